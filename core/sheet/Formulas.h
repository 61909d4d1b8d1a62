#pragma once
// Calculated columns of a data sheet: the formula language, its compilation against the
// sheet's columns, the evaluation of one formula for one row and the rule by which a result
// becomes the stored value of the cell.
//
// A formula is INC(step), a horizontal function SUM/AVG/MAX/MIN/RNG(items), a vertical one
// SUMV/AVGV/MAXV/MINV/RNGV/TSTV(@column,k), DIS(@a,@b,...), WRD(@from,@to), IIF(condition,
// then,else), or any expression of the evaluator. "@key" (or "@[key]") names a column;
// compiled, it becomes "@" and the column's index in three digits. An empty referenced cell
// is substituted by "00", which the lists skip. A vertical function answers a not-computed
// marker on the rows it does not compute on, and any formula answers one where its
// arithmetic divides by zero or overflows: the storage rule stores those as empty.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kstr {

namespace ado {
class Recordset;
}

// Not-computed results, outside every capture limit.
constexpr double kNoCalculado = -1e100;        // sum, average, maximum, t statistic, expressions
constexpr double kNoCalculadoMinimo = 1e100;   // minimum
constexpr double kNoCalculadoRango = -2e100;   // range

// `formula` with every reference made "@nnn". A reference naming no column of `h` (its
// trimmed key, the first in column order) answers empty after a warning: text 67 of table 0,
// a blank, the formula, a line break and the name.
QString CompilaFormula(const QString& formula, const EstadoHoja& h, Interaccion& ui, const TablaIdioma& lang);
// Makes h.FormulaCompilada anew: the compiled formula of every calculated column (capture
// mode "C"), empty for the others. Each formula that cannot compile is warned about once.
void CompilaFormulas(EstadoHoja& h, Interaccion& ui, const TablaIdioma& lang);
// True when column i of the open sheet is calculated and its formula compiled.
bool EsCalculada(const EstadoHoja& h, int i);

// The rows a formula reads: the current row and those before it in the sheet's order.
class FilasFormula {
public:
    virtual ~FilasFormula() = default;
    // The stored value of characteristic c (1..NumColumnas) in the row `atras` rows before
    // the current one (0: the current row), 0 <= atras <= Anteriores(); null when empty.
    virtual QVariant Valor(int c, long atras) = 0;
    virtual long Anteriores() = 0;
    virtual long N() = 0;
    virtual QDateTime Fecha() = 0;   // invalid when the row has none
};

struct OpcionesFormula {
    bool Brevia = false;   // the customer profile whose t statistic is (nominal - mean)
};

struct ResultadoFormula {
    bool hayValor = false;   // some referenced cell has a value (an INC formula always has)
    QString T;               // the result as text
    double X = 0;            // and as a number; never infinite
    QString error;           // an evaluation error other than overflow or division by zero,
                             // as its box reads; the result is then 1E30
};

// The formula of column i (h.FormulaCompilada) for the current row of `filas`.
ResultadoFormula EvaluaFormula(const EstadoHoja& h, int i, FilasFormula& filas, const OpcionesFormula& o);

// What column i stores for result r: null (empty) or the value (a number for kinds V and A,
// read back from its display format; a text for the others).
QVariant ValorAlmacenado(const EstadoHoja& h, int i, const ResultadoFormula& r);
// True when two stored values are the same (null equals null; numbers by value).
bool MismoValor(const QVariant& a, const QVariant& b);

// The next code after `s`: its last digit or letter advanced, carrying over "9" and "Z"
// (A9 → B0, L-99 → M-00, ZZ → AA); a blank at the end becomes "1".
QString SiguienteCodigo(const QString& s);

// A row's FECHA as a date-time (stored as one or as text); invalid when empty.
QDateTime FechaDeCampo(const QVariant& v);

// The rows of a record set standing on the current row (fields N, FECHA, ... as the sheet
// reads them: characteristic c is field c + 5).
class FilasRecordset : public FilasFormula {
public:
    explicit FilasRecordset(ado::Recordset& rs) : rs_(rs) {}
    QVariant Valor(int c, long atras) override;
    long Anteriores() override;
    long N() override;
    QDateTime Fecha() override;

private:
    ado::Recordset& rs_;
};

}  // namespace kstr
