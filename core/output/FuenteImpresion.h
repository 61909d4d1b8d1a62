#pragma once
// The print font of a chart, analysis or report window: kept in table INFORME of the work
// database under the first 50 characters of the window's caption, put on the output object
// sized to the screen picture or to the printer cell, and shown on the font button.
#include "core/db/Conexion.h"
#include "core/output/ObjSalida.h"
#include "core/base/Rutinas.h"


namespace kstr {

// The font of the window captioned `titulo`, read through a connection of its own to the work
// database; Arial 8, neither bold nor italic, when the window has no row. Errors reach the
// caller.
void LeeFuente(const ConexionRec& cnx, const QString& titulo, FuenteVentana& f);
// Stores the window's font in its row, adding the row (margin 0, 60 lines, 100 columns)
// when there is none.
void GrabaFuente(const ConexionRec& cnx, const QString& titulo, const FuenteVentana& f);

// The window's font on a screen picture, sized to the picture (FuenteControl).
void AplicaFuente(const FuenteVentana& f, ObjSalida& picture);
// The window's font on the printer, sized to the cell the page is mapped onto.
void FuenteImpresora(const FuenteVentana& f, ObjSalida& impresora);
// Characters per line and rows per page of a text report in the printer's current font;
// 132 and 70 without a printer.
MedidasPagina MedidasHoja(ObjSalida* impresora, int paso, int renglonesMinimos);

}  // namespace kstr
