#pragma once
// The print font of a chart, analysis or report window on the output object: sized to the
// screen picture or to the printer cell, and shown on the font button.
#include "core/ObjSalida.h"
#include "core/Rutinas.h"

class QAbstractButton;

namespace kstr {

// The window's font on a screen picture, sized to the picture (FuenteControl).
void AplicaFuente(const FuenteVentana& f, ObjSalida& picture);
// The window's font on the printer, sized to the cell the page is mapped onto.
void FuenteImpresora(const FuenteVentana& f, ObjSalida& impresora);
// Characters per line and rows per page of a text report in the printer's current font;
// 132 and 70 without a printer.
MedidasPagina MedidasHoja(ObjSalida* impresora, int paso, int renglonesMinimos);
// The button shows the font in itself and names it ("Arial-8").
void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton);

}  // namespace kstr
