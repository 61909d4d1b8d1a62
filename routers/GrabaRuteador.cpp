/*
 * Stores one measured value in the sheet table found for its format, machine and product.
 * GrabaKSTR settles the table, the column and the converted value first, so that its outcome codes
 * are returned before a transaction begins. Inside the transaction it looks at the newest row and
 * either fills that row's empty column or inserts a new row. Failures there roll back and reach
 * the caller as exceptions.
 */
#include "routers/GrabaRuteador.h"

#include "acquisition/station/Tav.h"
#include "acquisition/station/VatLee.h"
#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "core/instrument/Decodifica.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

namespace kstr {

double NumeroDeValor(const QString& valor, bool* hay) {
    QString t;
    for (QChar c : valor)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
    // The leading run must hold a digit with "." as its decimal point (a comma ends it).
    const qsizetype coma = t.indexOf(',');
    // For "12,5" the test sees "12" and passes; for ",5" it sees an empty text. Blanks are gone by
    // now, so "1 2.5" counts as 12.5.
    if (hay) *hay = LecturaNumerica(coma < 0 ? t : t.left(coma));
    return Val(t);
}

int GrabaKSTR(RuteadorContexto& ctx, const Medida& m, const QDateTime& ahora) {
    QString conDat, tabla;
    if (const int code = DireccionHoja(ctx, m.Forma, m.Maqui, m.Produ, conDat, tabla); code != grabaRuteador::Grabado)
        return code;
    const QString tipo = ctx.Cnx.TipoCnx;
    if (conDat.isEmpty())
        throw ErrorVB(err::SinNumero, "No data sheet address for the database kind " + tipo, ctx.Datos.programa);
    ado::Connection cnx;
    OpenDBOK(ctx, conDat, cnx);   // a failure shows in the first statement
    const std::vector<ado::InfoColumna> cols = cnx.Columnas(tabla);
    if (cols.empty()) throw ErrorVB(-2147217865, "The table " + tabla + " does not exist.", ado::kFuenteAdo);
    // Points into cols, which must stay alive and unchanged while col is used.
    const ado::InfoColumna* col = nullptr;
    for (const auto& ci : cols)
        if (ci.nombre.compare(m.Carac, Qt::CaseInsensitive) == 0) col = &ci;
    if (!col || m.Carac.isEmpty())
        throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found in this collection: " + m.Carac, ado::kFuenteAdo);
    QVariant valor = m.Valor;
    // Column types other than the two text ones take the number, so a text such as "abc" ends here
    // with SinNumero.
    if (col->tipo != ado::adVarWChar && col->tipo != ado::adVarChar) {
        bool hay = false;
        valor = NumeroDeValor(m.Valor, &hay);
        if (!hay) return grabaRuteador::SinNumero;
    }
    const QString t = TablaSQL(tipo, tabla), k = CampoSQL(tipo, col->nombre);
    // Jet takes the row limit at the end of the statement, the other kinds right after SELECT; one
    // of the two texts is always empty.
    const QString top = tipo == kJet4 ? QString() : QString("TOP 1 ");
    const QString limite = tipo == kJet4 ? QString(" LIMIT 1") : QString();
    // Drops the milliseconds, so 10:15:30.750 is stored and compared as 10:15:30.
    const QDateTime momento = ahora.addMSecs(-ahora.time().msec());
    cnx.BeginTrans();
    try {
        // The newest row by date; one without a date counts as young.
        ado::Recordset rs;
        rs.Open("SELECT " + top + "N, FECHA, " + k + " FROM " + t + " ORDER BY FECHA DESC, N DESC" + limite, cnx);
        bool nueva = rs.Eof();
        qint64 n = 0;
        if (!nueva) {
            n = rs.Value(0).toLongLong();
            const QVariant fecha = rs.Value(1);
            const double edad = fecha.isNull() ? 0.0 : double(fecha.toDateTime().msecsTo(momento)) / 1000.0;
            // With DTMP at 300 a row 300 seconds old is still reused and one of 301 is not. A row
            // dated later than momento has a negative age and counts as young. A value already in
            // the column forces a new row, so nothing is overwritten.
            nueva = edad > m.DTMP || !rs.Value(2).isNull();
        }
        rs.Close();
        if (nueva) {
            const QString clave = BuscaTurno(ctx.Turnos, momento.time().toString("HHmm"));
            bool ok = false;
            const int turno = clave.trimmed().toInt(&ok);
            // A shift key that is not a whole number ends the write, since TURNO is stored as a
            // number.
            if (!ok) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: TURNO " + clave, ctx.Datos.programa);
            cnx.Execute("INSERT INTO " + t + " (FECHA, TURNO, OPERADOR, " + k + ") VALUES (?, ?, ?, ?)",
                        {momento, turno, m.Opera, valor});
        } else {
            // Touches the measured column alone; the row's date, shift and operator stay those of
            // its first value.
            cnx.Execute("UPDATE " + t + " SET " + k + " = ? WHERE N = ?", {valor, n});
        }
        cnx.CommitTrans();
    } catch (...) {
        // A rollback that fails as well is swallowed, so that the caller gets the first error,
        // which tells the cause.
        try {
            cnx.RollbackTrans();
        } catch (...) {
        }
        throw;
    }
    cnx.Close();
    return grabaRuteador::Grabado;
}

}  // namespace kstr
