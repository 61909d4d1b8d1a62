#pragma once
// The print font of a chart, analysis or report window and how it reaches the screen picture,
// the printer and the font dialog. Each window keeps its own in the work database, under the
// first 50 characters of its caption.
#include "core/ObjSalida.h"
#include "platform/Interaccion.h"

#include <QString>

class QAbstractButton;

namespace kstr {

struct FuenteVentana {
    QString FuenteFont = "Arial";
    double FuentePtos = 8;
    bool FuenteNegr = false;
    bool FuenteItal = false;
};

// The window's font on a screen picture, sized to the picture: FuentePtos at 9195 x 6150
// twips, in proportion otherwise (the smaller of the two ratios).
void AplicaFuente(const FuenteVentana& f, ObjSalida& picture);
// The window's font on the printer, sized to the cell the page is mapped onto.
void FuenteImpresora(const FuenteVentana& f, ObjSalida& impresora);
// The font dialog preset with the window's font; the choice is stored back, cancel keeps it.
void EligeFuente(FuenteVentana& f, Interaccion& ui);
// Characters per line (a multiple of `paso`, at least `paso`) and rows per page (above
// `minFilas`) of a text report in the printer's current font; 132 and 70 without a printer.
void MedidasHoja(ObjSalida* impresora, int paso, int& caracteres, int minFilas, int& filas);
// The button shows the font in itself and names it ("Arial-8").
void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton);

}  // namespace kstr
