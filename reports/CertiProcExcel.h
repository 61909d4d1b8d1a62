#pragma once
// The workbook certificate, without widgets: the user variables a workbook template declares
// by its defined names ("VU_" + variable), and the certificate's data in the form the
// workbook filler reads (InformeLibro): the special columns N, FECHA, HORA, TURNO, OPERADOR
// and BITACORA first, then the sheet's characteristics with their limits in force at the end
// of the data selection and their statistics.
#include "reports/CertiProc.h"
#include "reports/DialBuscGProc.h"

#include <QString>
#include <QStringList>

namespace kstr::cert {

inline constexpr int kEspeciales = 6;

// The variables of the workbook `ruta`, in its order of names; ErrorVB when it cannot be read.
QStringList VariablesLibro(const QString& ruta);
// A key as a defined name can hold it: upper case, only A-Z, 0-9, ".", "_", "?" and "\".
QString LimpiaNombreExcel(const QString& texto);
// The column of `r` a name's key part reaches: a special name (N ... BITACORA, case aside,
// trimmed) or the first characteristic whose cleaned key equals it in upper case; -99 none.
int UbicaColumna(const QString& parte, const ResultadoBusqueda& r);
// The certificate's data: `columnas` (1..n, as ColumnasCert makes them) and every record of
// `rsDatos`, which is left on its first row.
ResultadoBusqueda ResultadoCertificado(const std::vector<ColumnaCert>& columnas, ado::Recordset& rsDatos);
// Whether a save name asks for a workbook: it holds ".xls" in any case (".xlsx" too).
bool NombreDeLibro(const QString& nombre);

}  // namespace kstr::cert
