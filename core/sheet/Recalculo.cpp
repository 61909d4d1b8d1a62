/*
 * Walks the sheet's rows in date order, keeps the last few in a sliding window, evaluates the
 * calculated columns against it and updates just the cells whose stored value differs. Rows ahead
 * of the range are loaded too, so that the first recalculated row finds its predecessors. A new
 * value goes back into the window before the next column or row is evaluated, which is how a
 * change travels down the sheet. The updates and the log line share one transaction.
 */
#include "core/sheet/Recalculo.h"

#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "core/sheet/HojaDatos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QHash>
#include <algorithm>
#include <deque>

namespace kstr {

namespace {

// The last rows walked, with the values they were given, as the formulas read them.
class Ventana : public FilasFormula {
public:
    struct Fila {
        long n = 0;
        QDateTime fecha;
        std::vector<QVariant> v;   // 1..NumColumnas
    };
    explicit Ventana(size_t atras) : max_(atras + 1) {}

    // Once the window is full, the oldest row is moved to the back and handed out again with its
    // old contents, so its vector is reused. The caller must overwrite n, fecha and the slots of v
    // before a formula reads them.
    Fila& Agrega() {
        if (filas_.size() == max_) {
            Fila f = std::move(filas_.front());
            filas_.pop_front();
            filas_.push_back(std::move(f));
        } else {
            filas_.emplace_back();
        }
        return filas_.back();
    }
    // `atras` counts back from the current row, which is 0. Nothing checks the bound: it must not
    // exceed Anteriores(), and Agrega must have run first.
    QVariant Valor(int c, long atras) override { return filas_[filas_.size() - 1 - size_t(atras)].v[size_t(c)]; }
    long Anteriores() override { return long(filas_.size()) - 1; }
    long N() override { return filas_.back().n; }
    QDateTime Fecha() override { return filas_.back().fecha; }

private:
    std::deque<Fila> filas_;
    size_t max_;
};

// The rows before the current one that the formulas of `columnas` read.
size_t FilasAtras(const EstadoHoja& h, const std::vector<int>& columnas) {
    // One earlier row is kept whatever the formulas. A compiled text with "V(" at position 3 has
    // its count read from position 10: a count of 5 gives 4 here, and the window then holds 5 rows
    // with the current one. The cap of 1e6 bounds the window.
    size_t r = 1;
    for (int i : columnas) {
        const QString& f = h.FormulaCompilada[size_t(i)];
        if (f.size() > 10 && f[3] == 'V' && f[4] == '(') {
            const double k = std::floor(ValNum(f.mid(10)));
            if (k > 1) r = std::max(r, size_t(std::min(k, 1e6)) - 1);
        }
    }
    return r;
}

}  // namespace

QString AccionRecalculo(const TablaIdioma& lang, const EstadoHoja& h, const std::vector<int>& columnas, long renIni,
                        long renFin, long celdas) {
    QStringList claves;
    for (int i : columnas) claves << h.Columnas[size_t(i)].Clave.trimmed();
    return lang.T(0, 53) + " N=" + QString::number(renIni) + "-" + QString::number(renFin) + " " + claves.join(' ') +
           ": " + QString::number(celdas);
}

ResultadoRecalculo RecalculaRango(ado::Connection& cnx, const EstadoHoja& h, const std::vector<int>& columnas,
                                  long renIni, long renFin, const OpcionesFormula& o, const EntornoHoja& e) {
    ResultadoRecalculo r;
    std::vector<int> cols;
    for (int i : columnas)
        if (EsCalculada(h, i)) cols.push_back(i);
    // With no calculated column left, no transaction is opened and the result stays at zero.
    if (cols.empty()) return r;
    const QString tipo = e.Cnx ? e.Cnx->TipoCnx : QString(kJet4);
    const int n = h.NumColumnas();
    std::vector<QString> campos(size_t(n + 1));
    for (int i : cols) campos[size_t(i)] = CampoSQL(tipo, h.Columnas[size_t(i)].Clave.trimmed());
    std::vector<bool> avisada(size_t(n + 1), false);

    cnx.BeginTrans();
    try {
        ado::Recordset rs;
        rs.Open("SELECT " + h.CamposHoja + " FROM " + h.HojaDatos + " ORDER BY FECHA, N", cnx);
        // Every row is read before the first is written.
        if (!rs.Eof()) {
            rs.MoveLast();
            rs.MoveFirst();
        }
        Ventana filas(FilasAtras(h, cols));
        bool dentro = false;
        // The statement for each set of changed columns (character j: the j-th of `cols`).
        QHash<QByteArray, QString> sentencias;
        QByteArray cambiadas(qsizetype(cols.size()), '0');
        QVariantList params;
        for (; !rs.Eof(); rs.MoveNext()) {
            Ventana::Fila& f = filas.Agrega();
            f.n = long(NullCero(rs.Value(0)));
            f.fecha = FechaDeCampo(rs.Value(1));
            f.v.resize(size_t(n + 1));
            for (int c = 1; c <= n; ++c) f.v[size_t(c)] = rs.Value(c + 5);
            // The test on renIni stops once a row has qualified, because N need not rise with the
            // date: with renIni = 10 and rows 8, 10, 9, 11, row 8 serves as history and row 9 is
            // recalculated.
            if (!dentro && f.n < renIni) continue;
            dentro = true;
            ++r.filas;
            cambiadas.fill('0');
            params.clear();
            for (size_t j = 0; j < cols.size(); ++j) {
                const int i = cols[j];
                const ResultadoFormula x = EvaluaFormula(h, i, filas, o);
                if (!x.error.isEmpty() && !avisada[size_t(i)]) {
                    avisada[size_t(i)] = true;
                    r.errores << x.error;
                }
                const bool inc = h.FormulaCompilada[size_t(i)].startsWith(QLatin1String("INC"));
                // A formula without a value stores null, except the INC ones, which go through the
                // storage rule even then.
                const QVariant v = x.hayValor || inc ? ValorAlmacenado(h, i, x) : QVariant();
                if (MismoValor(v, f.v[size_t(i)])) continue;
                // Later columns of this row and the rows after it must read the new value, not the
                // one the record set still holds.
                f.v[size_t(i)] = v;
                cambiadas[qsizetype(j)] = '1';
                params << v;
            }
            if (!params.isEmpty()) {
                // With three columns, "101" stands for an update of the first and third; the text
                // is built once and reused. Its markers follow the order of `cols`, the same order
                // in which `params` was filled.
                QString& sql = sentencias[cambiadas];
                if (sql.isEmpty()) {
                    QStringList sets;
                    for (size_t j = 0; j < cols.size(); ++j)
                        if (cambiadas[qsizetype(j)] == '1') sets << campos[size_t(cols[j])] + "=?";
                    sql = "UPDATE " + h.HojaDatos + " SET " + sets.join(',') + " WHERE N=?";
                }
                // Counted before N joins the list, or each updated row would add one cell too
                // many.
                r.celdas += long(params.size());
                params << qlonglong(f.n);
                cnx.Execute(sql, params);
                if (f.fecha.isValid() && (!r.primeraFecha.isValid() || f.fecha < r.primeraFecha)) r.primeraFecha = f.fecha;
            }
            // Tested after the work, so the row that reaches renFin is included.
            if (f.n >= renFin) break;
        }
        rs.Close();
        // The log line is written before the commit so that it stands or falls with the updates.
        // When it fails, `filas` and `errores` keep what the walk found.
        if (r.celdas > 0 && !GrabaLog(cnx, h, AccionRecalculo(*e.Lang, h, cols, renIni, renFin, r.celdas), e)) {
            cnx.RollbackTrans();
            r.celdas = 0;
            r.primeraFecha = QDateTime();
            return r;
        }
        cnx.CommitTrans();
    } catch (...) {
        if (cnx.EnTransaccion()) cnx.RollbackTrans();
        throw;
    }
    return r;
}

}  // namespace kstr
