/*
 * Prepares what a customer report reads from each sheet: the scope of the walk, the row query and
 * the chosen columns. Query and column choice are worked out per sheet from its own field list and
 * column records, so one filter and one list serve sheets of different formats.
 */
#include "reports/HojaCliente.h"

#include "core/db/Dialecto.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/ado/Connection.h"

namespace kstr::cli {

AlcanceRecorrido AlcanceCliente(const EntornoCliente& e, const QStringList& formatos, const QStringList& maquinas,
                                const QStringList& productos) {
    AlcanceRecorrido a;
    a.Hoja = e.Hoja;
    a.Formatos = formatos, a.Maquinas = maquinas, a.Productos = productos;
    a.Avance = e.Hoja.Avance;
    return a;
}

ado::Recordset ConsultaCliente(HojaRecorrida& h, const QDateTime& desde, const QDateTime& hasta, bool caducidad,
                               const QString& filtro) {
    const QString tipo = h.Cnx.TipoCnx;
    QString sql = "Select " + h.Hoja.CamposHoja + " from " + h.Hoja.HojaDatos;
    QVariantList params;
    if (caducidad) {
        // The bounds are compared as text, "240305" for 5 March 2024, so their time of day plays
        // no part.
        sql += " where " + CampoSQL(tipo, "CADUCI") + " >= ? and " + CampoSQL(tipo, "CADUCI") + " <= ?";
        params << desde.toString("yyMMdd") << hasta.toString("yyMMdd");
    } else {
        sql += " where Fecha >= ? and Fecha <= ?";
        params << desde << hasta;
    }
    if (!filtro.trimmed().isEmpty()) {
        const CondicionFiltro f = TraduceFiltro(filtro.trimmed(), ColumnasDeLista(h.Hoja.CamposHoja), tipo);
        // The parentheses keep an "or" in the filter inside the date window; its parameters follow
        // the two dates, matching the placeholders' order.
        sql += " and (" + f.sql + ")";
        params += f.params;
    }
    sql += " order by Fecha,N";
    ado::Recordset rs;
    rs.Open(sql, h.Datos, params);
    return rs;
}

std::vector<int> ElegidasCliente(const EstadoHoja& h, const QString& lista) {
    const QString nombres = NombresColumnas(lista, h);
    std::vector<int> r;
    // Mark and space enclose the key, so "A1" is not found in "?A12 ".
    for (int i = 1; i <= h.NumColumnas(); ++i)
        if (nombres.contains("?" + h.Columnas[size_t(i)].Clave + " ")) r.push_back(i);
    return r;
}

}  // namespace kstr::cli
