#pragma once
// The converter's row copy: every row of one source table (or those a condition selects)
// inserted into a target table that already exists, one statement per row, each value bound
// as it is (texts unchanged, yes/no as 1/0, numbers, dates). Progress goes to the page's
// labels; failures go to the report and never reach the caller.
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QVariantList>

namespace kstr {

struct CuentaCopia {
    long leidas = 0;       // source rows reached
    long copiadas = 0;     // rows the target took
    long rechazadas = 0;   // rows the target refused (each with its block in the report)
    bool completa = false; // the copy reached the last source row
};

// Copies `TabOri` of `CnxOri` ("where (" + `Filtro` + ")" when given, its "?" markers bound to
// `parametrosFiltro`; a Jet sheet's "Datos" in FECHA, N order) into `TabDes` of `CnxDes` with
// the column list of ListaCampos, leaving N out of a "Datos" table. A blank shift is written
// as shift 0. A refused row is reported ("Action: Resume Next") and skipped, except a key
// that INS already holds, skipped unreported; a missing target table or the provider's
// failure, and any failure reading the source, end the copy with one block naming the target
// ("Action: Exit Sub"). Unless the caller holds a transaction on `CnxDes`, the rows are
// confirmed in groups of a few thousand; a refused row leaves the rest of its group, and
// every row taken before a stop stays. `FechaFormato` only shapes the date texts of the
// report's statements.
CuentaCopia CopyTabla(ado::Connection& CnxOri, const QString& TabOri, const QString& Filtro, ado::Connection& CnxDes,
                      const QString& TabDes, const QString& FechaFormato, ProgresoMigracion& progreso,
                      const ReporteKvert& reporte, const QVariantList& parametrosFiltro = {});

// A date written with a pattern of y, m (month, or minute after an hour), n, d, h, s runs,
// as the row copy's date format text gives it ("yyyymmdd hh:mm:ss").
QString FechaConFormato(const QDateTime& fecha, const QString& formato);

}  // namespace kstr
