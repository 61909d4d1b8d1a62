/*
 * Reads a source table's fields through an opened recordset and turns them into SQL text: column
 * definitions for a CREATE TABLE, or the column list of an INSERT. EstructuraDe serves both server
 * dialects: CabeceraDe supplies fixed leading columns and the index where reading goes on, the
 * loop adds the remaining fields, and Cierre appends a key constraint where the table has one. An
 * ErrorVB comes back as text and not as an exception, so callers must examine the result before
 * they use it as SQL.
 */
#include "converter/schema/EstructuraServidor.h"

#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QHash>

namespace kstr {

namespace {

struct Cabecera {
    // Must define exactly the source fields before index `desde`; otherwise a column is repeated
    // or lost.
    QString texto;
    int desde = 0;
};

// The fixed leading columns of table `t` and the first of its own columns read after them.
Cabecera CabeceraDe(const QString& t, bool sybase) {
    const QString texto = sybase ? "VARCHAR" : "NVARCHAR";
    // A prefix test, so "Datos_F1_M1_P1" counts as well. The text stands for fields 0 to 3, with N
    // as an identity column that the server numbers; a table of 8 fields then has fields 4 to 7
    // read from the source.
    if (t.left(5) == "Datos")
        return {" [N] INT IDENTITY PRIMARY KEY CLUSTERED, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
                "[OPERADOR] " + texto + "(10) NOT NULL, ",
                4};
    // N is a plain integer here, without identity or key, so audit rows can carry their own
    // numbers and repeat them.
    if (t.left(5) == "Audit") return {" [N] INT NOT NULL,", 1};
    if (t == "AXC") return {"[AXCTABLA] " + texto + "(8) NOT NULL, ", 1};
    // Key widths of the tables keyed by a single CLAVE column: "PRO" gives "[PROCLAVE]
    // NVARCHAR(16) PRIMARY KEY CLUSTERED, " and reading goes on at field 1.
    static const QHash<QString, int> maestras = {{"CAR", 8}, {"EST", 4}, {"FRM", 8}, {"INS", 8},
                                                 {"MAQ", 8}, {"PRO", 16}, {"TEX", 12}, {"USU", 8}};
    if (const auto it = maestras.find(t); it != maestras.end())
        return {"[" + t + "CLAVE] " + texto + "(" + QString::number(*it) + ") PRIMARY KEY CLUSTERED, ", 1};
    return {};
}

// The composite keys, which can only be declared after the columns they name. AXC appears here and
// in CabeceraDe: its first column is fixed there, its key here. A table in neither place, such as
// ESP, gets no primary key.
QString Cierre(const QString& t) {
    static const QHash<QString, QString> claves = {
        {"AXC", "[PK_AXC_TABLA_Clave] PRIMARY KEY CLUSTERED ([AXCTABLA], [AXCClave])"},
        {"CXF", "[PK_CXF_FORMA_CARAC] PRIMARY KEY CLUSTERED ([CXFFORMA], [CXFCARAC])"},
        {"CXP", "[PK_CXP_MAQUI_PRODU_CARAC] PRIMARY KEY CLUSTERED ([CXPMAQUI], [CXPPRODU], [CXPCARAC])"},
        {"EXU", "[PK_EXU_USUAR_ESTAC] PRIMARY KEY CLUSTERED ([EXUUSUAR], [EXUESTAC])"},
        {"FXP", "[PK_FXP_PRODU_FORMA] PRIMARY KEY CLUSTERED ([FXPPRODU], [FXPFORMA])"},
        {"MXE", "[PK_MXE_ESTAC_MAQUI] PRIMARY KEY CLUSTERED ([MXEESTAC], [MXEMAQUI])"},
        {"PXM", "[PK_PXM_MAQUI_PRODU] PRIMARY KEY CLUSTERED ([PXMMAQUI], [PXMPRODU])"}};
    const auto it = claves.find(t);
    return it == claves.end() ? QString() : ", Constraint " + *it;
}

QString EstructuraDe(ado::Connection& cnx, const QString& tabla, Interaccion& ui, bool sybase) {
    try {
        ado::Recordset rs;
        rs.Open("Select * from " + Corchetes(tabla), cnx);
        QHash<QString, bool> requeridos;
        // Whether a column is required comes from the connection's column list, not from the
        // recordset. Names are upper-cased on both sides so that the lookup ignores case; a name
        // not found counts as not required.
        for (const ado::InfoColumna& c : cnx.Columnas(tabla)) requeridos.insert(c.nombre.toUpper(), c.requerido);
        const Cabecera cab = CabeceraDe(tabla, sybase);
        QString r = cab.texto;
        for (int i = cab.desde; i < rs.FieldCount(); ++i) {
            const ado::Field f = rs.Fields(i);
            const QString nombre = f.Name();
            r += "[" + nombre + "] " + TipoColumnaServidor(f.Type(), f.DefinedSize(), sybase);
            const QString n = nombre.toUpper();
            // INSDTRA and INSRTSA stay nullable on the server even where the source requires them.
            if (requeridos.value(n) && n != "INSDTRA" && n != "INSRTSA") r += " NOT NULL";
            if (i < rs.FieldCount() - 1) r += ", ";
        }
        rs.Close();
        return r + Cierre(tabla);
    } catch (const ErrorVB& e) {
        const QString texto = QString(sybase ? "EstructuraSybase." : "Estructura.") + "\n\n\n" + tabla + "\n\n" +
                              e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion();
        switch (e.Numero()) {
        // The texts end in "Error" because ExportarMDBaSQL wraps the result in parentheses and
        // skips the statement when it ends in "Error)"; changing an ending would send the text to
        // the server as SQL.
        case ado::err::ObjetoNoExiste: return "No existe=Error";
        case ado::err::FalloNoEspecificado:
            if (tabla != "Audit") ui.Mensaje(texto, mb::Critical);
            return "RSOpen=Error";
        case ado::err::ErrorEnComando:
        case ado::err::TablaEnUso:
        case ado::err::TipoNoCoincide: return {};
        default: ui.Mensaje(texto, mb::Critical); return "Otros=Error";
        }
    }
}

}  // namespace

// The parameter is copied first because replace changes the string in place: a]b becomes [a]]b].
QString Corchetes(const QString& nombre) { return "[" + QString(nombre).replace("]", "]]") + "]"; }

QString Estructura(ado::Connection& cnx, const QString& tabla, Interaccion& ui) { return EstructuraDe(cnx, tabla, ui, false); }

QString EstructuraSybase(ado::Connection& cnx, const QString& tabla, Interaccion& ui) {
    return EstructuraDe(cnx, tabla, ui, true);
}

QString ListaCampos(ado::Connection& cnx, const QString& tabla, const ReporteKvert& reporte) {
    const QString sql = "Select * from " + Corchetes(tabla);
    try {
        ado::Recordset rs;
        rs.Open(sql, cnx);
        QString r;
        int desde = 0;
        // The fixed names stand for the first six source fields, so reading resumes at index 6 in
        // both cases. Datos leaves out N because an identity column takes no explicit value in an
        // ordinary INSERT.
        if (tabla.left(5) == "Datos") r = "[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS]", desde = 6;
        else if (tabla.left(5) == "Audit") r = "[N],[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS]", desde = 6;
        for (int i = desde; i < rs.FieldCount(); ++i) {
            // Tests the field index, not whether `r` is empty: from index 6 the first name read
            // needs a comma after the fixed list, from index 0 it must have none.
            if (i > 0) r += ",";
            r += Corchetes(rs.Fields(i).Name());
        }
        rs.Close();
        return r;
    } catch (const ErrorVB& e) {
        QString texto = "ListaCampos.\n\n\n" + tabla + "\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " +
                        e.Descripcion();
        // These two codes get advice for the user added to the text; the answer is "Error" for
        // them as for the others.
        if (e.Numero() == ado::err::ErrorEnComando || e.Numero() == ado::err::TablaEnUso)
            texto += "\n\nAsegúrese de que nadie esté usando esta hoja, reinicie Kestrion y reintente.";
        reporte.Error(texto, sql, kAccionExitFunction);
        return "Error";
    }
}

}  // namespace kstr
