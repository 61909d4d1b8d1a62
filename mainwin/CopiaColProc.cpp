/*
 * Finds the destination of a column copy and moves the values across. UbicaDestino and
 * BuscaColumnaDestino fill one DestinoCopia in two steps, the first without a connection and the
 * second on an open one; the caller must look at falta after each, because CopiaColumna builds its
 * SQL from hoja and columna without checking them. CopiaColumna then passes each non-empty source
 * value through ValorParaColumna and either updates a free cell, inserts a row or lists the value
 * as refused.
 */
#include "mainwin/CopiaColProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "core/output/Salida.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>

namespace kstr {

DestinoCopia UbicaDestino(const ConexionRec& origen, const TablaIdioma& l, const QString& formato,
                          const QString& maquina, const QString& producto) {
    DestinoCopia d;
    d.cnx = origen;
    UbicaHoja(d.hoja, d.cnx, formato, maquina, producto);
    if (d.cnx.TipoCnx != kJet4) return d;
    const QString carpeta = origen.DirDatos + formato.trimmed();
    // Checked from the outside in, so the message names the first level that is missing: without
    // the format folder, the machine folder and the file are not looked at.
    if (!QFileInfo(carpeta).isDir()) d.falta = formato.trimmed() + " " + l.T(4, 9);
    else if (!QFileInfo(carpeta + "/" + maquina.trimmed()).isDir()) d.falta = maquina.trimmed() + " " + l.T(5, 9);
    else if (!QFileInfo::exists(BuscaArchivo(d.hoja.RutaHoja)))
        d.falta = l.T(8, 9) + " " + l.T(7, 9) + " " + d.hoja.RutaHoja + "\r";
    return d;
}

void BuscaColumnaDestino(DestinoCopia& d, ado::Connection& cnx, const TablaIdioma& l, const QString& clave) {
    const QString tipo = d.cnx.TipoCnx;
    if (tipo != kJet4 && !TablaExiste(cnx, tipo, d.hoja.HojaDatos)) {
        d.falta = l.T(8, 9) + " " + l.T(7, 9) + " " + d.hoja.HojaDatos + "\r";
        return;
    }
    const auto cols = cnx.Columnas(TablaSQLReverse(d.hoja.HojaDatos));
    for (size_t i = 1; i < cols.size(); ++i)
        if (cols[i].nombre.trimmed().toUpper() == clave.trimmed().toUpper()) {
            // Names are compared without regard to case or outer blanks, but columna keeps the
            // table's own spelling, since that goes into the SQL.
            d.columna = cols[i].nombre;
            return;
        }
    d.falta = l.T(10, 9) + " " + l.T(9, 9) + " " + clave.trimmed() + "\r";
}

QVariant ValorParaColumna(const ColCarac& c, const QVariant& valor) {
    const QString t = NullVacio(valor).trimmed();
    if (t.isEmpty()) return QVariant();
    const double x = valor.typeId() == QMetaType::Double ? valor.toDouble() : ValNum(t);
    // Both limits are included: with 0 and 10, a 10 is kept and a 10.5 is refused for kinds V, A
    // and L.
    const bool dentro = x >= c.LimInfC && x <= c.LimSupC;
    if (c.Anali == "V" || c.Anali == "A") return dentro ? QVariant(x) : QVariant();
    if (c.Anali == "D") {
        // Only the first letter is tested and the whole text is kept, so "rojo" passes and "no" is
        // refused.
        const QChar a = t.at(0).toUpper();
        return a == 'A' || a == 'R' ? QVariant(t) : QVariant();
    }
    if (c.Anali == "L") {
        if (!dentro) return QVariant();
        if (x != 0 && !c.Formu.trimmed().toUpper().startsWith("INC") && c.Decim != 0)
            return FormatoNum(x, c.FmtDato).trimmed();
        return t;
    }
    return t;
}

ResultadoCopia CopiaColumna(ado::Connection& origen, const EstadoHoja& hoja, const QString& campo, long ini, long fin,
                            ado::Connection& destino, const DestinoCopia& d, const ColCarac& c,
                            const std::function<QString(long)>& accion, const EntornoHoja& e) {
    const QString tipo = d.cnx.TipoCnx;
    const QString col = CampoSQL(tipo, d.columna);
    const QString tabla = d.hoja.HojaDatos;
    ResultadoCopia r;
    ado::Recordset rs;
    rs.Open("SELECT N, FECHA, TURNO, OPERADOR, BITACORA, " + CampoSQL(e.Cnx->TipoCnx, campo) + " FROM " +
                hoja.HojaDatos + " WHERE N >= ? AND N <= ? ORDER BY FECHA, N",
            origen, {qlonglong(ini), qlonglong(fin)});
    destino.BeginTrans();
    try {
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant& fuente = rs.Value(5);
            if (NullVacio(fuente).trimmed().isEmpty()) continue;
            const QVariant v = ValorParaColumna(c, fuente);
            if (!v.isValid() || v.isNull()) {
                r.omitidas << "N=" + rs.Value(0).toString() + " " + NullVacio(fuente).trimmed();
                continue;
            }
            ado::Recordset libre;
            // The search runs inside the transaction, so it sees the cells already filled by this
            // copy. Two source values with the same FECHA and one free destination row give one
            // update and then one insert, not two writes to the same cell.
            libre.Open("SELECT N FROM " + tabla + " WHERE FECHA = ? AND (" + col + " IS NULL OR " + col +
                           " = '') ORDER BY N",
                       destino, {rs.Value(1)});
            if (!libre.Eof()) {
                destino.Execute("UPDATE " + tabla + " SET " + col + " = ? WHERE N = ?", {v, libre.Value(0)});
                ++r.llenadas;
            } else {
                destino.Execute("INSERT INTO " + tabla + " (FECHA, TURNO, OPERADOR, BITACORA, FLAGS, " + col +
                                    ") VALUES (?, ?, ?, ?, 0, ?)",
                                {rs.Value(1), rs.Value(2), rs.Value(3), rs.Value(4), v});
                ++r.agregadas;
            }
        }
        // A copy that moved nothing leaves no log line. A failed log throws so that the handler
        // below undoes the copied values too.
        if (r.llenadas + r.agregadas > 0 &&
            !GrabaLog(destino, d.hoja, accion(r.llenadas + r.agregadas), e))
            throw ErrorVB(kLogNoEscrito, "The change log of the destination could not be written.", "kstr");
        destino.CommitTrans();
    } catch (...) {
        if (destino.EnTransaccion()) destino.RollbackTrans();
        throw;
    }
    return r;
}

}  // namespace kstr
