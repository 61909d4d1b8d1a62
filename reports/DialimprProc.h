#pragma once
// The work of the print layout dialog, without widgets: the texts of its boxes, the standard
// arrangements of 1 to 4 cells, the sheet with its cells as drawn (values limited and written
// back), and what OK stores in the print layout record and in KTIMPRE.ZUL.
#include "core/settings/Registros.h"

#include <QRectF>
#include <QString>
#include <array>
#include <vector>

namespace kstr {

class ObjSalida;

namespace impre {

// The five boxes of a cell, as typed.
struct CeldaTextos {
    QString alto, arriba, ancho, izquierda, grosor;
};

enum class Campo { Alto, Arriba, Ancho, Izquierda, Grosor };

// What the dialog shows.
struct Diseno {
    int graficas = 1;                   // chosen in the list, 1..4
    bool avanzar = true;
    std::array<CeldaTextos, 5> celdas;  // 1..4
    int color = 0;                      // 0 black and white, 1 coloured lines, 2 lines and backgrounds
    int vista = 1;                      // the cell being edited
    bool apaisado = false;              // the printer's orientation
};

// The dialog as it opens on the record: its cells, advance flag and colour mode, cell 1 shown.
Diseno DesdeRegistro(const ParamImpreRec& p);
// The standard arrangement of `n` cells (1..4) with line width 1; cell 1 shown.
void Arreglo(Diseno& d, int n);
// Whether a typed value of a box redraws the sheet: heights and widths from 20 to 100, top
// and left margins from 0 to 80 (never the line width).
bool Redibuja(Campo c, const QString& texto);

// One cell as drawn, in inches of the sheet.
struct CeldaHoja {
    QRectF caja;
    bool editada = false;
};
// Limits every cell 1..graficas (heights and widths to 20..100 percent, margins to 0..80, a
// cell that would leave the sheet moved back onto it), writes the limited values back into
// its boxes and answers the boxes inside a quarter-inch border of the sheet (8.5 x 11 inches,
// or 11 x 8.5 in landscape).
std::vector<CeldaHoja> Limita(Diseno& d);
double AnchoHoja(const Diseno& d);
double AltoHoja(const Diseno& d);
// Draws the sheet on `o` (its whole area spans the sheet in inches): the edited cell solid
// dark grey, the others outlined and cross-hatched.
void DibujaDiseno(Diseno& d, ObjSalida& o);

// OK: a changed number of cells sends the next chart to the first cell of a new sheet; the
// values are the boxes' numbers rounded. Cells beyond the number chosen keep their values.
void Acepta(const Diseno& d, ParamImpreRec& p);
// OK into the record and KTIMPRE.ZUL of `dirParam`; errors reach the caller after the record
// holds the new values (the file keeps its old content).
void Graba(const Diseno& d, ParamImpreRec& p, const QString& dirParam);

}  // namespace impre
}  // namespace kstr
