#pragma once
// The header template's rich text rendered on the current output object: font table, colour
// table, tab stops, font, size, bold, italic, underline and colour words. Lines are laid out
// from (x0, y0) downwards, the runs of a line sharing one bottom line.
#include "core/output/Salida.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kstr {

struct TablasRTF {
    std::vector<QString> Fuentes;    // font entries 0, 1, 2 ...
    std::vector<uint32_t> Colores;   // colours 1, 2, 3 ... (colour 0 is black)
    QString Resto;                   // the text after the tables
};

// The font and colour tables of a rich text and the text that follows them.
TablasRTF LeeTablasRTF(const QString& rtf);

// Renders the text; an error is reported with the line being drawn and leaves the drawing
// as far as it got. Text stays left of `xMax` and of the tab stop a following tab moves to
// (a longer run is cut, its end marked with "…"); when the lines would end below `yMax`,
// every font size shrinks alike until they do not. False when an error was reported.
bool RichTextaPicture(Salida& s, const QString& rtf, int x0, int y0, double xMax = 640, double yMax = 480);

// The text as it fits into `ancho` page units in the object's font: whole, or cut with "…"
// at its end (empty when not even that fits).
QString RecortaTexto(ObjSalida& o, const QString& texto, double ancho);

}  // namespace kstr
