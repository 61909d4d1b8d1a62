#pragma once
// The direction "de MDB a SQL" of the page "MDB <--> SQL": KSTR2012.MDB and its sheet files
// moved into a server configuration catalog and its data catalog ("<catalog>DATA").
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <optional>

namespace kstr {

// Runs the direction on the page's fields `p` (its sheet keys and FiltroFechas are written),
// showing progress through `progreso` and writing failures into `reporte`. True when the run
// reached its end (then "Process Completed." was shown).
bool MigrarMDBaSQL(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui);

// The orphan walk of "Convertir Huérfanos DEdo": asks the date range, then exports the sheet
// of every format, product of the format and machine of MAQ that has a file, without the
// product-on-machine links. True when the walk reached its end.
bool MigrarHuerfanosMDBaSQL(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte,
                            Interaccion& ui);

// What one run keeps between its exports.
struct CorridaMDBaSQL {
    ado::Connection cnConfMDB;   // KSTR2012.MDB, opened by the run
    ado::Connection cnConfSQL;   // the configuration catalog, opened by a "CONF" export
    // The user's answer, once asked, to adding rows again to server tables that hold some.
    std::optional<bool> reagregar;
    long rechazadas = 0;         // rows the server refused in this run
};

// One export: "CONF" the sixteen configuration tables of r.cnConfMDB into the configuration
// catalog; "DATOS" the sheet of p.txtFormato, p.txtMaquina, p.txtProceso (when its file
// exists and changed on or after `inicio`) into Datos_/Log_/Audit_<f>_<m>_<p> of the data
// catalog, rows limited by p.FiltroFechas. Failures go into the report.
void ExportarMDBaSQL(const QString& tipo, const QDateTime& inicio, const QDateTime& fin, PaginaMigracion& p,
                     CorridaMDBaSQL& r, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui);

// The sample-date filter of the Jet sheets between `inicio` and `fin` (both included).
QString FiltroFechasMDB(const QDateTime& inicio, const QDateTime& fin);

// A date and time as the page's date boxes take them ("2000-1-1 00:00:00", "2012-03-05" ...);
// invalid when the text is none.
QDateTime FechaDeCaja(const QString& texto);

// The sixteen configuration tables, in the order they are created and copied.
const QStringList& TablasConfiguracion();

}  // namespace kstr
