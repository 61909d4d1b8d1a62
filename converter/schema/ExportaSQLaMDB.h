#pragma once
// The copy from a server catalog pair back into Jet files: the sixteen configuration tables
// into KSTR2012.MDB of the page's folder, or the three tables of one data sheet into its file
// <folder><format>/<machine>/<product>.mdb, made from the model sheet when missing. The rows
// move through the converter's row copy; every key reaches SQL bound.
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "core/sheet/EstadoHoja.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <optional>
#include <vector>

namespace kstr {

// What a run keeps between the copies of one migration.
struct EstadoSQLaMDB {
    EstadoSQLaMDB(PaginaMigracion& p, ProgresoMigracion& g, const ReporteKvert& r, Interaccion& i)
        : pg(p), progreso(g), reporte(r), ui(i) {}
    PaginaMigracion& pg;             // the sheet keys and FiltroFechas are read there
    ProgresoMigracion& progreso;
    const ReporteKvert& reporte;
    Interaccion& ui;
    ado::Connection cnConfSQL;       // the server configuration catalog, open
    std::vector<ColCarac> CamposFormato = std::vector<ColCarac>(1);   // 1..; 0 unused
    // The answer to appending rows to a target that holds some: asked once per run.
    std::optional<bool> agregar;
};

// "CONF" or "DATOS" (exactly; any other text does nothing). "CONF": with no KSTR2012.MDB in
// the folder the critical "Destination database not found" CR LF path; otherwise the sixteen
// tables from st.cnConfSQL, emptied first when chkDelete. "DATOS": the sheet of the page's keys,
// nothing at all when the server has no sample table for it; a new file takes the format's
// columns (analysis kinds by AnalisisCxp) checked with the page's password, and is removed
// when that or the copy fails. The sample rows of pg.FiltroFechas are added (after emptying
// Datos when chkDelete), Log and Audit replaced whole when the server has them, all in one
// transaction: a failure leaves the sheet as it was. Without chkDelete, a target that holds
// rows is appended to only when the user agrees. A failure is shown and written into the
// report, naming the file. Answers true when the copy was made.
bool ExportarSQLaMDB(const QString& Tipo, EstadoSQLaMDB& st);

// The sheet file of (format, machine, product) under the page's folder.
QString ArchivoHojaSQLaMDB(const PaginaMigracion& pg, const QString& formato, const QString& maquina,
                           const QString& producto);

}  // namespace kstr
