/*
 * Turns a sample range and a filter into one SQL condition with parameters, and uses it to count,
 * audit and delete the same rows; it also adds blank rows. BloqueDe must come first, since its
 * donde and params go together into each later query on the block. BorraBloque reports database
 * errors itself and answers -1, whereas InsertaFilas rolls back and throws, so their callers
 * handle failures differently.
 */
#include "mainwin/DialBorrProc.h"

#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace kstr {

BloqueFilas BloqueDe(const EstadoHoja& h, const QString& tipo, long ini, long fin, const QString& filtro) {
    BloqueFilas b;
    b.ini = ini, b.fin = fin, b.filtro = filtro.trimmed();
    b.donde = "N >= ? AND N <= ?";
    b.params = {qlonglong(ini), qlonglong(fin)};
    if (!b.filtro.isEmpty()) {
        const CondicionFiltro c = TraduceFiltro(b.filtro, ColumnasDeLista(h.CamposHoja), tipo);
        // The parentheses keep an OR in the filter inside the range: without them, N >= 1 AND N <=
        // 5 AND a OR b would also take rows outside 1 to 5. The filter's parameters follow the two
        // limits, in the order of the question marks.
        b.donde += " AND (" + c.sql + ")";
        b.params += c.params;
    }
    return b;
}

ConteoBloque CuentaBloque(ado::Connection& cnx, const EstadoHoja& h, const BloqueFilas& b) {
    ConteoBloque r;
    ado::Recordset rs;
    rs.Open("SELECT COUNT(*) FROM " + h.HojaDatos + " WHERE " + b.donde, cnx, b.params);
    r.filas = rs.Value(0).toLongLong();
    rs.Close();
    if (r.filas > 0) {
        rs.Open("SELECT FECHA FROM " + h.HojaDatos + " WHERE " + b.donde + " ORDER BY FECHA, N", cnx, b.params);
        if (!rs.Eof()) r.primera = rs.Value(0);
    }
    return r;
}

QString TextoLogBorrado(const TablaIdioma& l, long k, const BloqueFilas& b) {
    QString t = k == 1 ? QString::number(k) + " " + l.T(1, 67) + " N=" + QString::number(b.ini)
                       : QString::number(k) + " " + l.T(2, 67) + " N=" + QString::number(b.ini) + "-" +
                             QString::number(b.fin);
    if (!b.filtro.isEmpty()) t += " (" + b.filtro + ")";
    return t;
}

long BorraBloque(ado::Connection& cnx, const EstadoHoja& h, const BloqueFilas& b, const EntornoHoja& e,
                 const QString& lugar) {
    PunteroOcupado ocupado(*e.ui);
    // Errors of the rollback itself are swallowed, so that the message the user sees is about the
    // first failure.
    auto deshace = [&] {
        try {
            if (cnx.EnTransaccion()) cnx.RollbackTrans();
        } catch (const ErrorVB&) {
        }
    };
    try {
        cnx.BeginTrans();
        // The audit copy must precede the DELETE, because it finds its rows by the same condition.
        if (!GrabaAudit(cnx, h, h.HojaDatos + " WHERE " + b.donde, b.params, e)) {
            deshace();
            return -1;
        }
        const long k = long(cnx.Execute("DELETE FROM " + h.HojaDatos + " WHERE " + b.donde, b.params));
        // The log comes after the DELETE because its text needs k, the number of rows really
        // deleted.
        if (!GrabaLog(cnx, h, TextoLogBorrado(*e.Lang, k, b), e)) {
            deshace();
            return -1;
        }
        cnx.CommitTrans();
        return k;
    } catch (const ErrorVB& x) {
        deshace();
        e.ui->Mensaje(TextoError(lugar, x), mb::Critical);
        return -1;
    }
}

long InsertaFilas(ado::Connection& cnx, const EstadoHoja& h, const QDateTime& fecha, int turno, const QString& operador,
                  long cuantas) {
    ado::Recordset rs;
    rs.Open("SELECT COUNT(*) FROM " + h.HojaDatos, cnx);
    if (rs.Value(0).toLongLong() == 0 || cuantas <= 0) return 0;
    rs.Close();
    // One commit serves the whole loop: if the third of 3 inserts fails, the first two are undone
    // as well.
    cnx.BeginTrans();
    try {
        for (long i = 0; i < cuantas; ++i)
            cnx.Execute("INSERT INTO " + h.HojaDatos + " (FECHA, TURNO, OPERADOR) VALUES (?, ?, ?)",
                        {fecha, turno, operador});
        cnx.CommitTrans();
    } catch (...) {
        if (cnx.EnTransaccion()) cnx.RollbackTrans();
        throw;
    }
    return cuantas;
}

}  // namespace kstr
