/*
 * Prepares the places a migration writes to and answers whether tables exist or hold rows.
 * CreaBaseSQL secures the catalog through a connection of its own, while the table functions work
 * on connections the caller has opened. Names go into statements in brackets, or as bound values
 * when they are looked up in the system tables.
 */
#include "converter/schema/UtilidadesServidor.h"

#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/EstructuraServidor.h"
#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QRegularExpression>

namespace kstr {

bool NombreCatalogoValido(const QString& catalogo) {
    // One mandatory first character plus up to 127 more gives the limit of 128; an empty name or
    // one such as "2012DATA" is refused.
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]{0,127}$");
    return re.match(catalogo).hasMatch();
}

bool CreaBaseSQL(const QString& conn, const QString& servidor, const QString& catalogo, const PaginaMigracion& p,
                 Interaccion& ui, const ReporteKvert& reporte) {
    if (!NombreCatalogoValido(catalogo)) {
        ui.Mensaje("CreaBaseSQL\nInvalid catalog name: " + catalogo, mb::Exclamation);
        return false;
    }
    // Every provider other than SQL Server takes this branch, so no connection is opened and the
    // user's answer is the result.
    if (p.cboProvider != kProveedorSqlServer)
        return ui.Mensaje("Confirme que ha creado la base de datos " + servidor + " " + catalogo +
                              " y los permisos del usuario " + p.servidor.usuario + "\n",
                          mb::YesNo | mb::Question) == Respuesta::Yes;
    ado::Connection cnx;
    if (!OpenDBOK(conn, cnx, ui, reporte)) {
        ui.Mensaje("CreaBaseSQL(" + CnxSinClave(conn) + ", " + servidor + ", " + catalogo + ")\n\nNo hubo conexión para crear " +
                       catalogo,
                   mb::Exclamation);
        return false;
    }
    bool existe = false;
    {
        // The inner block destroys the recordset before the connection is used again to create the
        // database or is closed.
        ado::Recordset rs;
        rs.Open("Select name from sysdatabases where name=?", cnx, {catalogo});
        existe = !rs.Eof();
    }
    if (!existe) {
        if (ui.Mensaje(servidor + "/" + catalogo + "\n\nCreate New Database?", mb::YesNo | mb::Question) != Respuesta::Yes) {
            cnx.Close();
            return false;
        }
        // CREATE DATABASE takes no bound parameter for the name, so it is concatenated; the name
        // check at the top must stay ahead of this.
        cnx.Execute("CREATE DATABASE " + Corchetes(catalogo));
    }
    cnx.Close();
    return true;
}

QString CreaTablaConfSQL(ado::Connection& CnxOri, const QString& TabOri, ado::Connection& CnxDes, const QString& TabDes,
                         const PaginaMigracion& p, Interaccion& ui) {
    // An existing table keeps its structure, which is not compared with the source; the empty
    // result tells the caller that nothing was created.
    if (TablaExisteSQL(CnxDes, TabDes)) {
        if (p.chkDelete) CnxDes.Execute("DELETE FROM " + Corchetes(TabDes));
        return {};
    }
    QString sql;
    if (p.cboProvider == kProveedorSqlServer)
        sql = "CREATE TABLE " + Corchetes(TabDes) + " (" + Estructura(CnxOri, TabOri, ui) + ")";
    else if (p.cboProvider == kProveedorSybase)
        sql = "CREATE TABLE " + Corchetes(TabDes) + " (" + EstructuraSybase(CnxOri, TabOri, ui) + ")";
    else {
        ui.Mensaje("CreaTablaConfSQL\nInvalid Provider name!", mb::Exclamation);
        sql = "Error)";
    }
    // A structure text ending in "Error" becomes "...Error)" once the bracket is added, so this
    // one test covers both a failed structure and an invalid provider.
    if (!sql.endsWith("Error)")) CnxDes.Execute(sql);
    return sql;
}

bool TablaExisteSQL(ado::Connection& BD, const QString& Tabla) {
    ado::Recordset rs;
    rs.Open("Select name from sysobjects where name=?", BD, {Tabla});
    return !rs.Eof();
}

bool TablaExisteMDB(ado::Connection& BD, const QString& Tabla, Interaccion& ui) {
    try {
        ado::Recordset rs;
        rs.Open("Select * from " + Corchetes(Tabla), BD);
        // An existing table without rows answers false, just like a missing one, so false does not
        // prove that the name is free.
        return !rs.Eof();
    } catch (const ErrorVB& e) {
        if (e.Numero() == ado::err::ObjetoNoExiste) return false;
        ui.Mensaje("TablaExisteMDB.\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion(),
                   mb::Critical);
        return false;
    }
}

bool TablaConFilas(ado::Connection& cnx, const QString& tabla) {
    try {
        ado::Recordset rs;
        rs.Open("Select * from " + Corchetes(tabla), cnx);
        return !rs.Eof();
    } catch (const ErrorVB&) {
        // Silent, unlike TablaExisteMDB: a missing table, a failed read and an empty table all
        // look the same to the caller.
        return false;
    }
}

}  // namespace kstr
