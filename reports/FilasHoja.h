#pragma once
// What the export and the sheet reports share of the main window: its characteristic (the
// grid's current column less the five fixed ones, 0 on a fixed column) and the selected rows
// of the open sheet (the selection's slice for that characteristic, read by the analysis
// query in date and N order).
#include "mainwin/Contexto.h"

namespace kstr {

class KSTRMain;

// The main window of the program; nullptr when there is none.
KSTRMain* VentanaPrincipal();
int CaracteristicaActual(KSTRMain& w);
// Opens the selected rows of characteristic `col` with `columnas` ("*" or quoted names);
// false when there are none or the query failed (IniDataProcOK has told the user).
bool AbreFilasHoja(KstrContexto& ctx, KSTRMain* w, int col, const QString& columnas, ado::Connection& cnx,
                   ado::Recordset& rs);

}  // namespace kstr
