/*
 * Writes server tables back into Jet files, either the configuration set or one data sheet per
 * call. ExportarSQLaMDB picks the branch and is the one place where failures become a report
 * entry, a message or a plain false; Conf and Datos undo their own work and rethrow. A new sheet
 * is built under a hidden work name and takes its real name only after the commit, while an
 * existing one is changed inside a transaction. The state object must arrive with cnConfSQL open
 * and the page's keys and date filter set, and it carries the append answer from one sheet to the
 * next.
 */
#include "converter/schema/ExportaSQLaMDB.h"

#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/CamposFormato.h"
#include "converter/schema/CopiaTabla.h"
#include "converter/schema/CorridaServidor.h"
#include "converter/schema/UtilidadesServidor.h"
#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/ImportaLegado.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kstr {

namespace {

// The core's sheet routines, set for one Jet sheet of the page.
struct Entorno {
    Entorno(const EstadoSQLaMDB& st, const QString& ruta) {
        const PaginaMigracion& pg = st.pg;
        lang.Dimensiona(1, 0, 0);
        c.TipoCnx = kJet4;
        c.ClaveBD = pg.txtMDBPass;
        c.DirDatos = Slash(pg.txtMDBRuta);
        // Names the file given by the caller, which for a new sheet is the work file.
        c.StrCnxDatos = ConnStrJET(ruta, pg.txtMDBPass);
        e.ui = &st.ui;
        e.Lang = &lang;
        e.Cnx = &c;
        e.DirPrograma = pg.dirPrograma;
        e.Usuario = "KVERT2012";
        e.Dat.ui = &st.ui;
        e.Dat.Lang = &lang;
    }
    TablaIdioma lang;
    ConexionRec c;
    EntornoHoja e;
};

// The hidden work name of a new sheet: never taken for a sheet, renamed once it is whole.
QString Trabajo(const QString& ruta) {
    const QFileInfo f(ruta);
    // The work file lies in the sheet's own folder, so the final rename does not cross volumes:
    // "F1/M1/P1.mdb" is built as "F1/M1/.P1.mdb.migra".
    return f.path() + "/." + f.fileName() + ".migra";
}

// A copy that stopped or left rows out; the row copy has written why into the report.
struct CopiaIncompleta {};

// The rows of `tabOri` of `ori` into `tabDes` of `des` by the row copy; throws
// CopiaIncompleta when not every row went in.
void Copia(EstadoSQLaMDB& st, ado::Connection& ori, const QString& tabOri, const QString& filtro, ado::Connection& des,
           const QString& tabDes) {
    const CuentaCopia c = CopyTabla(ori, tabOri, filtro, des, tabDes, st.pg.txtFecha, st.progreso, st.reporte);
    // One refused row is enough to throw, which makes Datos drop the whole sheet's transaction and
    // not keep part of the samples.
    if (!c.completa || c.rechazadas > 0) throw CopiaIncompleta{};
}

bool Agrega(EstadoSQLaMDB& st, const QString& destino) {
    return AgregaFilas(st.ui, st.agregar, destino, "Migración de SQL Server a MDB");
}

// The audit table of a sheet that has none: the columns of its Datos, N a plain integer.
void AseguraAudit(ado::Connection& cnx) {
    // An Audit table already there is kept with whatever columns it has; only a missing one is
    // derived from Datos.
    if (cnx.ExisteTabla("Audit")) return;
    QStringList cols;
    for (const auto& c : cnx.Columnas("Datos"))
        cols << CampoSQL(kJet4, c.nombre) + " " + (c.nombre.compare("N", Qt::CaseInsensitive) == 0 ? "INTEGER" : c.declarado);
    cnx.Execute("CREATE TABLE [Audit] (" + cols.join(", ") + ")");
}

void Conf(EstadoSQLaMDB& st) {
    const PaginaMigracion& pg = st.pg;
    const QString ruta = BuscaArchivo(Slash(pg.txtMDBRuta) + "KSTR2012.MDB");
    if (!QFileInfo(ruta).isFile()) {
        st.ui.Mensaje("Destination database not found\r\n" + ruta, mb::Critical);
        return;
    }
    ado::Connection mdb;
    if (!OpenDBOK(ConnStrJET(ruta, pg.txtMDBPass), mdb, st.ui, st.reporte)) return;
    // Asked before BeginTrans, so no transaction stays open while the dialog waits. One table with
    // rows is enough for the question, and the remaining tables are then not queried.
    if (!pg.chkDelete) {
        bool lleno = false;
        for (const QString& t : TablasConfiguracion()) lleno = lleno || TablaConFilas(mdb, t);
        if (lleno && !Agrega(st, ruta)) return;
    }
    mdb.BeginTrans();
    try {
        // All tables are emptied before the first is filled, inside the same transaction, so a
        // failure thrown along the way brings the old rows back.
        if (pg.chkDelete)
            for (const QString& t : TablasConfiguracion()) mdb.Execute("DELETE FROM " + TablaSQL(kJet4, t));
        for (const QString& t : TablasConfiguracion())
            CopyTabla(st.cnConfSQL, t, QString(), mdb, t, pg.txtFecha, st.progreso, st.reporte);
        mdb.CommitTrans();
    } catch (...) {
        // CommitTrans itself may have thrown, so the rollback runs only while a transaction is
        // still open. The rethrow leaves the reporting to ExportarSQLaMDB.
        if (mdb.EnTransaccion()) mdb.RollbackTrans();
        throw;
    }
}

bool Datos(EstadoSQLaMDB& st) {
    const PaginaMigracion& pg = st.pg;
    // The server name orders the keys as format, machine, product: F1, M2, P3 gives
    // "Datos_F1_M2_P3".
    const QString sufijo = pg.txtFormato + "_" + pg.txtMaquina + "_" + pg.txtProceso;
    const QString hojaDatos = "Datos_" + sufijo, hojaLog = "Log_" + sufijo, hojaAudit = "Audit_" + sufijo;
    ado::Connection datos;
    if (!OpenDBOK(ConnStrSQL(pg.cboProvider, pg.servidor, pg.txtSQLCatalog + "DATA", st.ui), datos, st.ui, st.reporte))
        return false;
    // Tested before any folder or file is made, so a sheet unknown to the server leaves no trace
    // on disk.
    if (!TablaExisteSQL(datos, hojaDatos)) return false;
    const QString carpeta = Slash(pg.txtMDBRuta);
    // Two calls, the format's folder first, because the machine's folder lies inside it.
    CreaDir(carpeta + pg.txtFormato, st.ui);
    CreaDir(carpeta + pg.txtFormato + "/" + pg.txtMaquina, st.ui);
    const QString ruta = ArchivoHojaSQLaMDB(pg, pg.txtFormato, pg.txtMaquina, pg.txtProceso);
    const QString existente = BuscaArchivo(ruta);
    const bool nueva = !QFileInfo(existente).isFile();
    // From here on `archivo` is the file being written and `ruta` the name the sheet must end up
    // with; they differ for a new sheet.
    const QString archivo = nueva ? Trabajo(ruta) : existente;
    Entorno en(st, archivo);
    ado::Connection hoja;
    // Captures by reference, so it acts on `hoja` in whatever state the failure left it; `nueva`
    // tells it whether the file was made here.
    auto deshaz = [&] { DeshazHoja(hoja, archivo, nueva); };
    try {
        if (nueva) {
            // Clears a work file left by an interrupted run before the model is copied to the same
            // name.
            BorraHoja(archivo);
            CopiaModelo(archivo, en.e);
            EstadoHoja h;
            h.Columnas = st.CamposFormato;
            AnalisisColumnas(st.cnConfSQL, h.Columnas, pg.txtProceso, pg.txtMaquina);
            // Written back so that the run's state holds the same columns the new sheet was built
            // with.
            st.CamposFormato = h.Columnas;
            UbicaHoja(h, en.c, pg.txtFormato, pg.txtMaquina, pg.txtProceso);
            // The sheet state names the final path while the connection string, set again after
            // UbicaHoja, names the work file, which is the one that exists now.
            h.RutaHoja = ruta;
            en.c.StrCnxDatos = ConnStrJET(archivo, pg.txtMDBPass);
            OpcionesEstructura oe;
            oe.pregunta = false;
            oe.compacta = false;
            oe.lugar = "Conver. VerifyStructOK.";
            if (!VerifyStructOK(archivo, h, hoja, en.e, oe)) {
                deshaz();
                return false;
            }
        }
        if (!OpenDBOK(ConnStrJET(archivo, pg.txtMDBPass), hoja, st.ui, st.reporte)) {
            deshaz();
            return false;
        }
        // Returns without `deshaz`: the file was there before, no transaction has begun, and
        // nothing has been written.
        if (!nueva && !pg.chkDelete && TablaConFilas(hoja, "Datos") && !Agrega(st, ruta)) return false;
        // Looked up before BeginTrans; a table the server lacks leaves the sheet's own Log or
        // Audit untouched.
        const bool log = TablaExisteSQL(datos, hojaLog), audit = TablaExisteSQL(datos, hojaAudit);
        hoja.BeginTrans();
        if (pg.chkDelete) hoja.Execute("DELETE FROM [Datos]");
        // The date filter applies to the samples alone. Log and Audit come over whole, which is
        // why they are emptied below even without chkDelete: a second run would otherwise double
        // them.
        Copia(st, datos, hojaDatos, pg.FiltroFechas, hoja, "Datos");
        if (log) {
            if (!hoja.ExisteTabla("Log")) hoja.Execute(SentenciaCreaLog(kJet4, "[Log]"));
            hoja.Execute("DELETE FROM [Log]");
            Copia(st, datos, hojaLog, QString(), hoja, "Log");
        }
        if (audit) {
            AseguraAudit(hoja);
            hoja.Execute("DELETE FROM [Audit]");
            Copia(st, datos, hojaAudit, QString(), hoja, "Audit");
        }
        hoja.CommitTrans();
        if (nueva) {
            // Follows the commit, and the file is closed before the rename because an open file
            // cannot be renamed on every platform.
            hoja.PonClaveArchivo(pg.txtMDBPass);
            hoja.Close();
            // QFile::rename does not overwrite, so a file that has appeared at `ruta` meanwhile
            // makes it fail; the throw then sends the work file through `deshaz`.
            if (!QFile::rename(archivo, ruta)) throw ErrorVB(err::AccesoDenegado, "Path/File access error", "Kvert2012");
        }
        return true;
    } catch (...) {
        deshaz();
        throw;
    }
}

}  // namespace

QString ArchivoHojaSQLaMDB(const PaginaMigracion& pg, const QString& formato, const QString& maquina,
                           const QString& producto) {
    ConexionRec c;
    c.DirDatos = Slash(pg.txtMDBRuta);
    // ArchivoHoja takes its folder from a connection record, so one is filled with just that
    // field.
    return ArchivoHoja(c, formato, maquina, producto);
}

bool ExportarSQLaMDB(const QString& Tipo, EstadoSQLaMDB& st) {
    PunteroOcupado ocupado(st.ui);
    const PaginaMigracion& pg = st.pg;
    if (Tipo != "CONF" && Tipo != "DATOS") return false;
    try {
        if (Tipo == "CONF") {
            Conf(st);
            return true;
        }
        return Datos(st);
    } catch (const CopiaIncompleta&) {
        // Goes into the report without a message box, so a long run is not halted at each
        // incomplete sheet.
        st.reporte.Error("ExportarSQLaMDB.\n\n" + ArchivoHojaSQLaMDB(pg, pg.txtFormato, pg.txtMaquina, pg.txtProceso) +
                             "\nNot every row was copied: the sheet is left as it was.",
                         QString(), kAccionExitSub);
        return false;
    } catch (const ErrorVB& x) {
        // A repeated key or a missing object gives a plain false, with neither report entry nor
        // message.
        if (x.Numero() == ado::err::ValorDuplicado || x.Numero() == ado::err::ObjetoNoExiste) return false;
        const QString hoja = Tipo == "DATOS" ? ArchivoHojaSQLaMDB(pg, pg.txtFormato, pg.txtMaquina, pg.txtProceso)
                                             : Slash(pg.txtMDBRuta) + "KSTR2012.MDB";
        const QString texto = TextoError("ExportarSQLaMDB.", x, hoja);
        st.reporte.Error(texto, QString(), kAccionExitSub);
        st.ui.Mensaje(texto, mb::Critical);
        return false;
    } catch (const std::exception& x) {
        st.ui.Mensaje(TextoError("ExportarSQLaMDB.", x), mb::Critical);
        return false;
    }
}

}  // namespace kstr
