/*
 * Copies a server configuration catalog back to Jet files in one pass. The page's dates are
 * checked and become the sample filter, the catalog connection is opened, and the configuration
 * and sheet exports then run as their boxes are ticked. Both exports share one state object, which
 * holds that connection and the field list of the format in hand.
 */
#include "converter/schema/MigraSQLaMDB.h"

#include "converter/schema/CamposFormato.h"
#include "converter/schema/CopiaTabla.h"
#include "converter/schema/CorridaServidor.h"
#include "converter/schema/ExportaSQLaMDB.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "core/db/BaseDatos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <tuple>

namespace kstr {

namespace {

const QString kTituloSQLaMDB = "Migración de SQL Server a MDB";

}  // namespace

bool MigrarSQLaMDB(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui) {
    PaginaOcupada ocupada(progreso);
    if (p.chkDatos) {
        const QDateTime ini = FechaDeCaja(p.txtFecIni), fin = FechaDeCaja(p.txtFecFin);
        // Checked before any connection is opened, so a bad date ends the run with nothing
        // touched; the message names the first box that fails.
        for (const auto& [fecha, texto, cual] : {std::tuple{ini, p.txtFecIni, "primera"}, {fin, p.txtFecFin, "última"}})
            if (!fecha.isValid()) {
                ui.Mensaje(QString("Capturados entre: la ") + cual + " fecha no es una fecha (" + texto + ").",
                           mb::Exclamation, kTituloSQLaMDB);
                return false;
            }
        if (!ConfirmaFechas(ui, ini, fin, kTituloSQLaMDB)) return false;
        // Rewritten only when sheets are migrated; a run with just chkConfi leaves the previous
        // filter in the page.
        p.FiltroFechas =
            "Fecha >= '" + FechaConFormato(ini, p.txtFecha) + "' and Fecha <= '" + FechaConFormato(fin, p.txtFecha) + "'";
    }
    CargaControladoresOdbc(p.dirPrograma + "ZUL/KTOdbc.ZUL");
    EstadoSQLaMDB st(p, progreso, reporte, ui);
    if (!OpenDBOK(ConnStrSQL(p.cboProvider, p.servidor, p.txtSQLCatalog, ui), st.cnConfSQL, ui, reporte)) {
        FinCorrida(progreso, false);
        return false;
    }
    try {
        if (p.chkConfi) ExportarSQLaMDB("CONF", st);
        if (p.chkDatos) {
            QString consulta;
            // The walk's last callback loads the field list of p.txtFormato into st, so it depends
            // on the walk having put the format there first.
            RecorreHojasEnlazadas(
                st.cnConfSQL, p, progreso, [&] { ExportarSQLaMDB("DATOS", st); }, consulta,
                [&] { st.CamposFormato = CamposFormato(st.cnConfSQL, p.txtFormato); });
        }
    } catch (const std::exception& x) {
        // An exception from either export ends the whole run; nothing here undoes what was already
        // written.
        ui.Mensaje(TextoError("Conver. MigrarSQLaMDB_Click()", x), mb::Exclamation);
        FinCorrida(progreso, false);
        return false;
    }
    st.cnConfSQL.Close();
    FinCorrida(progreso, true);
    return true;
}

}  // namespace kstr
