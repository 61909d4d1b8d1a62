/*
 * Upgrades a server installation. For 2012 it opens the new catalog and adds the language columns;
 * otherwise it makes both new catalogs, opens the old configuration on the window connection,
 * copies the configuration and walks FRM, FXP and PXM, copying the tables of one sheet per link.
 * The walk hands each key set to Datos through the page's txtFormato, txtProceso and txtMaquina.
 * EstadoSQL carries the connection and the append answer through the run, and its ventana_ must be
 * set before ExportarSQLaSQL is called.
 */
#include "converter/schema/ConvierteSQL.h"

#include "converter/schema/ActualizaSQL.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/CopiaTabla.h"
#include "converter/schema/CorridaServidor.h"
#include "converter/schema/EstructuraServidor.h"
#include "converter/schema/UtilidadesServidor.h"
#include "converter/schema/Modelo2012.h"
#include "core/db/BaseDatos.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QFileInfo>

namespace kstr {

namespace {

QString Cadena(EstadoSQL& st, int i, const QString& catalogo) {
    return ConnStrSQL(st.pg.cboProvider, st.pg.servidor[size_t(i)], catalogo, st.ui);
}

bool Abre(EstadoSQL& st, int i, const QString& catalogo, ado::Connection& cnx) {
    return OpenDBOK(Cadena(st, i, catalogo), cnx, st.ui, st.reporte);
}

bool Agrega(EstadoSQL& st, const QString& destino) {
    return AgregaFilas(st.ui, st.agregar, destino, "Convertir desde la versión");
}

// The fields of page "MDB <--> SQL" the shared catalog utilities read, for the new server.
PaginaMigracion Migracion(const PaginaServidorSQL& pg) {
    PaginaMigracion m;
    m.dirPrograma = pg.dirPrograma;
    m.cboProvider = pg.cboProvider;
    m.chkDelete = pg.chkDelete;
    m.txtMDBPass = pg.txtMDBPass;
    // Only the new server's fields go in, so the shared utilities get no access data of the old
    // installation from here.
    m.servidor = pg.servidor[1];
    m.txtFecha = pg.txtFecha[1];
    return m;
}

bool CreaBase(EstadoSQL& st, const QString& catalogo) {
    // The catalog may not exist yet, so the connection goes to Master, which every SQL Server has.
    return CreaBaseSQL(Cadena(st, 1, "Master"), st.pg.servidor[1].servidor, catalogo, Migracion(st.pg), st.ui, st.reporte);
}

void Copia(EstadoSQL& st, ado::Connection& ori, const QString& tabla, ado::Connection& des) {
    // The empty filter takes the whole table. The count CopyTabla answers is not used, so a table
    // cut short does not keep the next ones from being copied.
    CopyTabla(ori, tabla, QString(), des, tabla, st.pg.txtFecha[1], st.progreso, st.reporte);
}

// ---- the copies ----

void Conf(EstadoSQL& st, QString& sentencia) {
    PaginaServidorSQL& pg = st.pg;
    const QString ruta = BuscaArchivo(pg.dirPrograma + kArchivoModelo2012);
    if (!QFileInfo(ruta).isFile()) {
        // A missing model is made on the spot; when that fails the copy ends before either
        // connection is opened.
        try {
            CreaModelo2012(ruta, pg.txtMDBPass);
        } catch (const ErrorVB&) {
            st.ui.Mensaje("Model structure not found\r\n" + ruta, mb::Critical);
            return;
        }
    }
    ado::Connection modelo, nueva;
    if (!OpenDBOK(ConnStrJET(ruta, pg.txtMDBPass), modelo, st.ui, st.reporte)) return;
    if (!Abre(st, 1, pg.txtSQLCatalog[1], nueva)) return;
    // Comes before the row copies because CopyTabla inserts into tables that must already exist.
    for (const QString& t : TablasConfiguracion()) {
        st.progreso.Archivo(t);
        CreaTablaConfSQL(modelo, t, nueva, t, Migracion(pg), st.ui);
    }
    if (!pg.chkDelete) {
        // The tables are checked before any row is copied, so a refusal adds no rows. Once one
        // table has rows, the "||" skips the query for the remaining ones.
        bool lleno = false;
        for (const QString& t : TablasConfiguracion()) lleno = lleno || TablaConFilas(nueva, t);
        if (lleno && !Agrega(st, pg.servidor[1].servidor + "/" + pg.txtSQLCatalog[1])) return;
    }
    // INS comes from the old catalog first and from the model later; CopyTabla passes over keys
    // INS already holds, so the old row stays and the model only adds the missing ones.
    for (const PasoCopia& p : PasosCopiaConf(pg.version))
        Copia(st, p.origen == OrigenCopia::Modelo ? modelo : st.ventana(), p.tabla, nueva);
    // Noted in sentencia before it runs, so that ExportarSQLaSQL can show the statement if the
    // server refuses it. It has no condition and must follow the copies, since it resets the users
    // just brought over.
    sentencia = "UPDATE USU SET USUSSTAT='0', USUTWMOD=0";
    st.progreso.Archivo(sentencia);
    nueva.Execute(sentencia);
    if (pg.version == 2005) {
        Copia(st, modelo, "AXC", nueva);
        // Runs after the steps above because ESP is filled from CXP. The marker is bound to 1
        // January 2000, 00:00, while the progress label gets the form built without a marker.
        sentencia = SQLTablaESP("?");
        st.progreso.Archivo(SQLTablaESP());
        nueva.Execute(sentencia, {QDateTime(QDate(2000, 1, 1), QTime(0, 0))});
    }
}

bool Datos(EstadoSQL& st, QString& sentencia) {
    PaginaServidorSQL& pg = st.pg;
    // The order is format, machine, process: F1, M2 and P3 give "Datos_F1_M2_P3", and the same
    // ending for Log_ and Audit_. txtProceso holds the product key of the link.
    const QString sufijo = pg.txtFormato + "_" + pg.txtMaquina + "_" + pg.txtProceso;
    const QString tablas[] = {"Datos_" + sufijo, "Log_" + sufijo, "Audit_" + sufijo};
    ado::Connection vieja, nueva;
    if (!Abre(st, 0, pg.txtSQLCatalog[0] + "DATA", vieja)) return false;
    if (!Abre(st, 1, pg.txtSQLCatalog[1] + "DATA", nueva)) return false;
    // A link whose old Datos_ table does not exist has nothing to copy; leaving here avoids
    // creating empty tables for it.
    if (!TablaExisteSQL(vieja, tablas[0])) return false;
    if (!TablaExisteSQL(nueva, tablas[0])) {
        for (const QString& t : tablas) {
            const QString cols = Estructura(vieja, t, st.ui);
            // A table without a usable structure is not created, and the last loop then passes
            // over it because it copies only what both sides hold.
            if (cols.isEmpty() || cols.endsWith("Error")) continue;
            sentencia = "CREATE TABLE [" + t + "] (" + cols + ")";
            nueva.Execute(sentencia);
            if (t == tablas[0]) {
                // The same index name serves all the sheets because SQL Server requires it to be
                // unique only within one table.
                sentencia = "CREATE INDEX FECHA_N ON [" + t + "] ([FECHA], [N])";
                nueva.Execute(sentencia);
            }
        }
    } else if (pg.chkDelete) {
        // The rows are deleted but the tables stay, so their columns and indexes are kept for the
        // copy that follows.
        for (const QString& t : tablas)
            if (TablaExisteSQL(nueva, t)) nueva.Execute("DELETE FROM " + TablaSQL(kSqlServer, t));
    } else if (TablaConFilas(nueva, tablas[0]) && !Agrega(st, pg.txtSQLCatalog[1] + "DATA/" + tablas[0])) {
        return false;
    }
    for (const QString& t : tablas)
        if (TablaExisteSQL(vieja, t) && TablaExisteSQL(nueva, t)) Copia(st, vieja, t, nueva);
    return true;
}

}  // namespace

bool ExportarSQLaSQL(const QString& modo, EstadoSQL& st) {
    PunteroOcupado ocupado(st.ui);
    if (modo != "CONF" && modo != "DATOS") return false;
    QString sentencia;
    try {
        if (modo == "CONF") {
            Conf(st, sentencia);
            return true;
        }
        return Datos(st, sentencia);
    } catch (const ErrorVB& x) {
        // These two failures end the copy without a message; the walk goes on with the next link.
        if (x.Numero() == ado::err::ValorDuplicado || x.Numero() == ado::err::ObjetoNoExiste) return false;
        if (x.Numero() == ado::err::ErrorEnComando)
            st.ui.Mensaje(TextoError("ExportarSQLaSQL.", x, sentencia + "\n"), mb::Exclamation);
        else
            st.ui.Mensaje(TextoError("ExportarSQLaSQL.", x), mb::Critical);
        return false;
    }
}

bool ConvertirSQL(PaginaServidorSQL& pg, ado::Connection& ventana, ProgresoMigracion& progreso, const ReporteKvert& reporte,
                  Interaccion& ui) {
    PaginaOcupada ocupada(progreso);
    CargaControladoresOdbc(pg.dirPrograma + "ZUL/KTOdbc.ZUL");
    EstadoSQL st(pg, progreso, reporte, ui);
    // The constructor leaves this pointer null and ventana() dereferences it, so it is set before
    // any copy.
    st.ventana_ = &ventana;
    try {
        if (pg.version == 2012) {
            {
                PunteroOcupado ocupado(ui);
                if (!Abre(st, 1, pg.txtSQLCatalog[1], ventana)) {
                    FinCorrida(progreso, false);
                    return false;
                }
                for (const QString& s : AgregaIdiomas2012(ventana)) progreso.Archivo(s);
            }
            FinCorrida(progreso, true);
            return true;
        }
        // The "||" stops at the first failure: the old catalog is opened only once both new ones
        // are there.
        if (!CreaBase(st, pg.txtSQLCatalog[1]) || !CreaBase(st, pg.txtSQLCatalog[1] + "DATA") ||
            !Abre(st, 0, pg.txtSQLCatalog[0], ventana)) {
            FinCorrida(progreso, false);
            return false;
        }
        // The answer is not used: the walk below reads its links from the old catalog, not from
        // the configuration just copied.
        ExportarSQLaSQL("CONF", st);
        long cuantos = 0;
        ado::Recordset frm;
        for (frm.Open("Select * from FRM Order by FRMCLAVE", ventana); !frm.Eof(); frm.MoveNext()) {
            pg.txtFormato = frm.Fields("FRMCLAVE").Value().toString().trimmed();
            ado::Recordset fxp;
            for (fxp.Open("Select * from FXP where FXPFORMA=? Order by FXPPRODU", ventana, {pg.txtFormato}); !fxp.Eof();
                 fxp.MoveNext()) {
                pg.txtProceso = fxp.Fields("FXPPRODU").Value().toString().trimmed();
                ado::Recordset pxm;
                for (pxm.Open("Select * from PXM where PXMPRODU=?", ventana, {pg.txtProceso}); !pxm.Eof(); pxm.MoveNext()) {
                    pg.txtMaquina = pxm.Fields("PXMMAQUI").Value().toString().trimmed();
                    progreso.Claves(pg.txtFormato, pg.txtProceso, pg.txtMaquina);
                    // Counted before the copy, so links without a data table count too. One format
                    // with two products on two machines each ends at 4.
                    progreso.Cuantos(QString::number(++cuantos));
                    progreso.Eventos();
                    ExportarSQLaSQL("DATOS", st);
                }
            }
        }
        ventana.Close();
        FinCorrida(progreso, true);
        return true;
    } catch (const std::exception& x) {
        // ExportarSQLaSQL handles the ErrorVB failures of a copy itself, so those caught here come
        // from the steps around it, such as reading the links.
        ui.Mensaje(TextoError("Conver. cmdConvertirSQL.", x), mb::Exclamation);
        FinCorrida(progreso, false);
        return false;
    }
}

}  // namespace kstr
