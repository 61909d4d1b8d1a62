/*
 * Copies the Jet configuration and the sheet files into two server catalogs, the second named like
 * the first plus "DATA". MigrarMDBaSQL follows the links in the configuration, while
 * MigrarHuerfanosMDBaSQL tries each machine for each product of a format; both put the current
 * keys and the date filter into the page and hand each sheet to ExportarMDBaSQL. The filter must
 * therefore be set, the catalogs created and cnConfMDB opened before that call. The CorridaMDBaSQL
 * object carries the configuration connections, the count of refused rows and the single answer
 * about appending.
 */
#include "converter/schema/MigraMDBaSQL.h"

#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/CopiaTabla.h"
#include "converter/schema/CorridaServidor.h"
#include "converter/schema/EstructuraServidor.h"
#include "converter/schema/UtilidadesServidor.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>

namespace kstr {

namespace {

const QString kLF = "\n";


// Gives "<donde><source><tras><number>.- <description>"; `tras` lets the report text use CR LF
// where the message boxes use LF.
QString Error(const QString& donde, const ErrorVB& e, const QString& tras = "\n") {
    return donde + e.Fuente() + tras + QString::number(e.Numero()) + ".- " + e.Descripcion();
}

// The result may name a file that does not exist; MigrarMDBaSQL and the "CONF" export test it
// before opening.
QString RutaConfiguracion(const PaginaMigracion& p) { return BuscaArchivo(Slash(p.txtMDBRuta) + "KSTR2012.MDB"); }

// The page's dates, checked; a box that holds no date is named to the user.
bool FechasDePagina(const PaginaMigracion& p, QDateTime& inicio, QDateTime& fin, Interaccion& ui) {
    inicio = FechaDeCaja(p.txtFecIni);
    fin = FechaDeCaja(p.txtFecFin);
    // Points at the caller's variables, which were filled just above, so the loop checks the very
    // values handed back.
    const QDateTime* malas[] = {&inicio, &fin};
    const QString textos[] = {p.txtFecIni, p.txtFecFin};
    const char* nombres[] = {"inicial", "final"};
    for (int i = 0; i < 2; ++i)
        if (!malas[i]->isValid()) {
            ui.Mensaje(QString("La fecha ") + nombres[i] + " de \"Capturados entre\" no es una fecha: \"" + textos[i] +
                           "\"\n\nEscríbala como yyyy-m-d hh:mm:ss.",
                       mb::Exclamation, "Migración de MDB a SQL");
            // Only the first bad box is named: with both wrong the user hears of the initial date,
            // and of the final one on the next try.
            return false;
        }
    return true;
}

// Whether rows may be added to `tabla` of `cnx`, which held rows before this run copied any:
// always with chkDelete (it was emptied), else as the user answers once per run.
bool PuedeAgregar(ado::Connection& cnx, const QString& tabla, const PaginaMigracion& p, CorridaMDBaSQL& r,
                  Interaccion& ui) {
    // With chkDelete the test ends here and the table is not queried.
    if (p.chkDelete || !TablaConFilas(cnx, tabla)) return true;
    // The answer lives in the run object, so a No given for one table holds for later tables that
    // have rows, in the configuration and the sheets alike. Tables without rows are still filled.
    if (!r.reagregar)
        r.reagregar = ui.Mensaje("La tabla " + tabla + " del servidor ya tiene filas y \"Eliminar datos previos\" no está "
                                                       "marcado.\n\n¿Agregar las filas otra vez a las tablas que ya las "
                                                       "tienen?",
                                 mb::YesNo | mb::Question | mb::DefaultButton2, "Migración de MDB a SQL") == Respuesta::Yes;
    return *r.reagregar;
}

void Copia(ado::Connection& ori, const QString& tabOri, const QString& filtro, ado::Connection& des,
           const QString& tabDes, PaginaMigracion& p, CorridaMDBaSQL& r, ProgresoMigracion& progreso,
           const ReporteKvert& reporte) {
    // Adds to the run's total, which MigrarMDBaSQL shows in its closing message.
    r.rechazadas += CopyTabla(ori, tabOri, filtro, des, tabDes, p.txtFecha, progreso, reporte).rechazadas;
}

}  // namespace

// The one list of configuration tables, used in this order to create and fill them on the server
// and to empty and refill them on the way back to Jet, so a change here affects both directions.
const QStringList& TablasConfiguracion() {
    static const QStringList t = {"AXC", "CAR", "CXF", "CXP", "ESP", "EST", "EXU", "FRM",
                                  "FXP", "INS", "MAQ", "MXE", "PRO", "PXM", "TEX", "USU"};
    return t;
}

QDateTime FechaDeCaja(const QString& texto) {
    const QString s = texto.trimmed();
    // Tried from the longest form to the shortest, since fromString must match the whole text:
    // "2000-1-1" fails the first two and gives midnight of that day with the third. Other
    // spellings fall to FechaDeTexto.
    for (const char* f : {"yyyy-M-d H:mm:ss", "yyyy-M-d H:mm", "yyyy-M-d"}) {
        const QDateTime d = QDateTime::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return FechaDeTexto(s);
}

QString FiltroFechasMDB(const QDateTime& inicio, const QDateTime& fin) {
    // Both ends are included. A final date typed without a time means 00:00:00, so samples taken
    // later on that day fall outside.
    return "Fecha >= " + FechaHoraSQL(kJet4, inicio, inicio) + " and Fecha <= " + FechaHoraSQL(kJet4, fin, fin);
}

void ExportarMDBaSQL(const QString& tipo, const QDateTime& inicio, const QDateTime& /*fin*/, PaginaMigracion& p,
                     CorridaMDBaSQL& r, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui) {
    // The last CREATE statement sent, which `paso` writes beside a refused command in the report;
    // a single blank stands in while there is none.
    QString ultimaCreacion;
    // One statement of the export: a refused command is reported and passed over, a repeated
    // key passed over; any other failure ends the export.
    const auto paso = [&](const std::function<void()>& haz) {
        // True lets the export go on, false tells the caller to return at once. Only ErrorVB is
        // handled; other exceptions pass through to the caller.
        try {
            haz();
            return true;
        } catch (const ErrorVB& e) {
            const QString texto = Error("ExportarMDBaSQL.\n\n", e, "\r\n");
            // A refused command is not fatal: the entry is marked as resumed and the next
            // statement runs.
            if (e.Numero() == ado::err::ErrorEnComando) {
                reporte.Error(texto, ultimaCreacion.isEmpty() ? QString(" ") : ultimaCreacion, kAccionResumeNext);
                return true;
            }
            // Goes on like the case above but leaves no entry in the report.
            if (e.Numero() == ado::err::ValorDuplicado) return true;
            reporte.Error(texto, QString(), kAccionExitSub);
            return false;
        }
    };
    const bool sybase = p.cboProvider == kProveedorSybase;
    if (tipo == "CONF") {
        const QString ruta = RutaConfiguracion(p);
        if (!QFileInfo::exists(ruta)) {
            ui.Mensaje("Source database not found\r\n" + ruta, mb::Critical);
            return;
        }
        // Opens only the server side; the source, r.cnConfMDB, must already have been opened by
        // the caller.
        const QString cs = ConnStrSQL(p.cboProvider, p.servidor, p.txtSQLCatalog, ui);
        if (!OpenDBOK(cs, r.cnConfSQL, ui, reporte)) return;
        PunteroOcupado ocupado(ui);
        // A first pass creates the tables and a second fills them, so a creation failure that ends
        // the export comes before any row is copied.
        for (const QString& t : TablasConfiguracion())
            if (!paso([&] { CreaTablaConfSQL(r.cnConfMDB, t, r.cnConfSQL, t, p, ui); })) return;
        for (const QString& t : TablasConfiguracion()) {
            bool agrega = true;
            // `agrega` is set inside the lambda because the check queries the server and can fail
            // like any other statement. A No skips this table and goes on with the next.
            if (!paso([&] { agrega = PuedeAgregar(r.cnConfSQL, t, p, r, ui); })) return;
            if (agrega) Copia(r.cnConfMDB, t, QString(), r.cnConfSQL, t, p, r, progreso, reporte);
        }
        return;
    }
    if (tipo != "DATOS") return;
    // Format, machine, product: F1, M2, P3 gives "Datos_F1_M2_P3", the same names the copy back to
    // Jet looks for.
    const QString claves = p.txtFormato + "_" + p.txtMaquina + "_" + p.txtProceso;
    const QString datos = "Datos_" + claves, log = "Log_" + claves, audit = "Audit_" + claves;
    ConexionRec c;
    c.DirDatos = Slash(p.txtMDBRuta);
    const QString archivo = BuscaArchivo(ArchivoHoja(c, p.txtFormato, p.txtMaquina, p.txtProceso));
    const QFileInfo fi(archivo);
    // A missing file is passed over silently, which lets the orphan run try combinations that have
    // no sheet. A file last written before `inicio` is taken to hold no samples of the period and
    // is not even opened.
    if (!fi.isFile() || fi.lastModified() < inicio) return;
    ado::Connection hoja, servidor;
    if (!OpenDBOK(ConnStrJET(archivo, p.txtMDBPass), hoja, ui, reporte)) return;
    const QString cs = ConnStrSQL(p.cboProvider, p.servidor, p.txtSQLCatalog + "DATA", ui);
    if (!OpenDBOK(cs, servidor, ui, reporte)) return;
    bool existe = false;
    // Only the sample table is looked up; when it exists, Log and Audit are taken as created along
    // with it.
    if (!paso([&] { existe = TablaExisteSQL(servidor, datos); })) return;
    if (!existe) {
        const auto estructura = [&](const QString& t) {
            return sybase ? EstructuraSybase(hoja, t, ui) : Estructura(hoja, t, ui);
        };
        // Each statement runs unless its column list came back as an error; false only when
        // a failure ended the export.
        const auto crea = [&](const QString& sql) {
            ultimaCreacion = sql;
            return sql.endsWith("Error)") || paso([&] { servidor.Execute(sql); });
        };
        const QString s1 = "CREATE TABLE " + Corchetes(datos) + " (" + estructura("Datos") + ")";
        // The closing parenthesis is already in place, so a failed read of the source shows as,
        // for example, "(RSOpen=Error)". `crea` then skips the statement but still answers true,
        // and this flag keeps the index from being built on a table that was not made.
        const bool conDatos = !s1.endsWith("Error)");
        if (!crea(s1)) return;
        if (conDatos && !crea("CREATE INDEX FECHA_N ON " + Corchetes(datos) + " ([FECHA], [N])")) return;
        // On SQL Anywhere the Log and Audit tables are attempted even when the sample table could
        // not be described; on SQL Server they depend on it.
        if (conDatos || sybase) {
            if (!crea("CREATE TABLE " + Corchetes(log) + " (" + estructura("Log") + ")")) return;
            if (!crea("CREATE TABLE " + Corchetes(audit) + " (" + estructura("Audit") + ")")) return;
        }
    }
    PunteroOcupado ocupado(ui);
    const auto vacia = [&](const QString& t) {
        // True also when there is nothing to empty, so false means only that the DELETE ended the
        // export.
        return !p.chkDelete || paso([&] { servidor.Execute("DELETE FROM " + Corchetes(t)); });
    };
    const auto exporta = [&](const QString& origen, const QString& destino, const QString& filtro) {
        // Emptying comes before the append check, and the copy after both. A table the user
        // declines to fill still answers true, so Log and Audit get their turn; false is kept for
        // a failure.
        if (!vacia(destino)) return false;
        bool agrega = true;
        if (!paso([&] { agrega = PuedeAgregar(servidor, destino, p, r, ui); })) return false;
        if (agrega) Copia(hoja, origen, filtro, servidor, destino, p, r, progreso, reporte);
        return true;
    };
    if (!exporta("Datos", datos, p.FiltroFechas)) return;
    // The log is copied without the entries whose ACCION contains "Creado". The parentheses keep
    // the date condition whole whatever operators it holds. A sheet without a Log table goes
    // straight on to Audit.
    if (TablaExisteMDB(hoja, "Log", ui) &&
        !exporta("Log", log, "(" + p.FiltroFechas + ") and (ACCION not like '%Creado%')"))
        return;
    if (TablaExisteMDB(hoja, "Audit", ui)) exporta("Audit", audit, p.FiltroFechas);
}

// Validates the dates, the catalog name and the provider first, so that a refusal comes before a
// catalog is created or a file opened. False means the run was refused or broken off; true means
// it reached its end, even with rows refused on the way.
bool MigrarMDBaSQL(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte, Interaccion& ui) {
    PaginaOcupada ocupada(progreso);
    CargaControladoresOdbc(p.dirPrograma + "ZUL/KTOdbc.ZUL");
    QDateTime inicio, fin;
    if (p.chkDatos) {
        if (!FechasDePagina(p, inicio, fin, ui)) return false;
        if (!ConfirmaFechas(ui, inicio, fin, "Migración de MDB a SQL")) return false;
        // ExportarMDBaSQL reads the filter from the page, not from its date arguments, so it must
        // be set before the walk begins.
        p.FiltroFechas = FiltroFechasMDB(inicio, fin);
    }
    // Checked because the name goes into the creation of the catalogs and into their connection
    // strings; it does not matter when neither copy is chosen.
    if ((p.chkConfi || p.chkDatos) && !NombreCatalogoValido(p.txtSQLCatalog)) {
        ui.Mensaje("El nombre de la base de datos no es válido: \"" + p.txtSQLCatalog +
                       "\"\n\nUse sólo letras, dígitos y \"_\", empezando por una letra.",
                   mb::Exclamation, "Migración de MDB a SQL");
        return false;
    }
    QString master;
    if (p.chkConfi || p.chkDatos) {
        // Creating a catalog needs a connection to one that already exists, hence Master.
        master = ConnStrSQL(p.cboProvider, p.servidor, "Master", ui);
        if (master == kSinProveedor) return false;
    }
    reporte.Progreso("MigrarMDBaSQL Started");
    CorridaMDBaSQL r;
    const QString ruta = RutaConfiguracion(p);
    if (!QFileInfo::exists(ruta)) {
        ui.Mensaje("Source database not found\r\n" + ruta, mb::Critical);
        return false;
    }
    // Needed by both copies: as the source of the configuration tables and as the list of linked
    // sheets.
    if (!OpenDBOK(ConnStrJET(ruta, p.txtMDBPass), r.cnConfMDB, ui, reporte)) return false;
    // Declared outside the try so that the handler can show the query the walk had in hand.
    QString consulta;
    try {
        if (p.chkConfi) {
            if (!CreaBaseSQL(master, p.servidor.servidor, p.txtSQLCatalog, p, ui, reporte)) return false;
            // The dates are left empty because the configuration branch does not read them.
            ExportarMDBaSQL("CONF", {}, {}, p, r, progreso, reporte, ui);
        }
        if (p.chkDatos) {
            if (!CreaBaseSQL(master, p.servidor.servidor, p.txtSQLCatalog + "DATA", p, ui, reporte)) return false;
            // ExportarMDBaSQL returns nothing, so a sheet whose export ended early does not stop
            // the walk; only an exception that leaves it does.
            RecorreHojasEnlazadas(
                r.cnConfMDB, p, progreso, [&] { ExportarMDBaSQL("DATOS", inicio, fin, p, r, progreso, reporte, ui); },
                consulta);
        }
    } catch (const ErrorVB& e) {
        ui.Mensaje(Error("Conver. MigrarMDBaSQL_Click()\n\n", e) + "\n\n" + consulta, mb::Exclamation);
        return false;
    }
    r.cnConfMDB.Close();
    r.cnConfSQL.Close();
    FinCorrida(progreso, true);
    reporte.Progreso("MigrarMDBaSQL Finished");
    QString fin_ = "Process Completed." + kLF + kLF + "Please check the conversion report at " + Slash(p.dirPrograma) +
                   kArchivoReporte;
    // Refused rows do not turn the run into a failure; their total is added to the closing
    // message.
    if (r.rechazadas > 0)
        fin_ += kLF + kLF + QString::number(r.rechazadas) + " row(s) refused by the server, each one in the report.";
    ui.Mensaje(fin_, mb::Information);
    return true;
}

// Reaches sheets whose machine is no longer linked to the product, by trying each machine of MAQ
// and not those in PXM. Two formats with 3 products each and 5 machines give 2 x 3 x 5 = 30 tries;
// the count shown is of tries, not of files found. The configuration is read for its keys but not
// copied.
bool MigrarHuerfanosMDBaSQL(PaginaMigracion& p, ProgresoMigracion& progreso, const ReporteKvert& reporte,
                            Interaccion& ui) {
    PaginaOcupada ocupada(progreso);
    CargaControladoresOdbc(p.dirPrograma + "ZUL/KTOdbc.ZUL");
    SolicitudEntrada s;
    s.prompt = "Convert from Initial Date Time of MDB data files (yyyy-m-d hh:mm:ss):";
    s.predeterminado = "2000-1-1 00:00:00";
    const QDateTime inicio = FechaDeCaja(ui.Entrada(s).texto);
    // An answer that gives no date ends the run without a message, before the page's filter is
    // changed.
    if (!inicio.isValid()) return false;
    s.prompt = "Convert to Final Date Time of MDB data files (yyyy-m-d hh:mm:ss):";
    // The same request object serves the second question, so both its prompt and its default must
    // be replaced; the default is the present moment.
    s.predeterminado = QDateTime::currentDateTime().toString("yyyy-M-d hh:mm:ss");
    const QDateTime fin = FechaDeCaja(ui.Entrada(s).texto);
    if (!fin.isValid()) return false;
    p.FiltroFechas = FiltroFechasMDB(inicio, fin);
    if (!NombreCatalogoValido(p.txtSQLCatalog)) {
        ui.Mensaje("El nombre de la base de datos no es válido: \"" + p.txtSQLCatalog + "\"", mb::Exclamation);
        return false;
    }
    const QString master = ConnStrSQL(p.cboProvider, p.servidor, "Master", ui);
    if (master == kSinProveedor) return false;
    CorridaMDBaSQL r;
    try {
        // Only the "DATA" catalog is made, since this run writes sheets alone.
        if (!CreaBaseSQL(master, p.servidor.servidor, p.txtSQLCatalog + "DATA", p, ui, reporte)) return false;
        if (!OpenDBOK(ConnStrJET(RutaConfiguracion(p), p.txtMDBPass), r.cnConfMDB, ui, reporte)) return false;
        long cuantos = 0;
        ado::Recordset frm;
        frm.Open("Select * from FRM Order by FRMCLAVE", r.cnConfMDB);
        for (; !frm.Eof(); frm.MoveNext()) {
            p.txtFormato = frm.Value("FRMCLAVE").toString().trimmed();
            ado::Recordset fxp;
            fxp.Open("Select * from FXP where FXPFORMA=?", r.cnConfMDB, {p.txtFormato});
            for (; !fxp.Eof(); fxp.MoveNext()) {
                p.txtProceso = fxp.Value("FXPPRODU").toString().trimmed();
                ado::Recordset maq;
                // Opened anew for each product, because the previous cursor has been read to its
                // end.
                maq.Open("Select * from MAQ", r.cnConfMDB);
                for (; !maq.Eof(); maq.MoveNext()) {
                    p.txtMaquina = maq.Value("MAQCLAVE").toString().trimmed();
                    progreso.Claves(p.txtFormato, p.txtProceso, p.txtMaquina);
                    progreso.Cuantos(QString::number(++cuantos));
                    progreso.Eventos();
                    // Combinations without a file return from here at once; for those found, the
                    // page's chkDelete decides as in the linked run whether the server tables are
                    // emptied first.
                    ExportarMDBaSQL("DATOS", inicio, fin, p, r, progreso, reporte, ui);
                }
            }
        }
    } catch (const ErrorVB& e) {
        ui.Mensaje(Error("Conver. cmdMDBaSQLPRex_Click()\n\n", e), mb::Exclamation);
        return false;
    }
    // cnConfSQL is not closed here because only the "CONF" export opens it.
    r.cnConfMDB.Close();
    FinCorrida(progreso, true);
    return true;
}

}  // namespace kstr
