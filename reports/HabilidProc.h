#pragma once
// The figures of the capability report over a scope and period, without widgets. For every
// sheet and chosen column: count, mean, s by the capability basis, CV, the limits in force at
// the last counted value, the two indices and the normal shares outside specification; the
// compliance counts ("Cumple") and the seven day columns ("Semanal"); for a product, the
// figures over all its machines. Rows are fed one value at a time in query order (date, then
// sample number); no value is kept, so memory does not grow with the rows.
#include "core/sheet/EstadoHoja.h"
#include "core/stats/Estimadores.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace kstr {

enum class TipoHabilid { Cps, CpsTabla, Cumple, Semanal };

// The capability basis (item 17 of the chart settings): "CP", "PP", "1/CP", "1/PP"; any other
// text reads as "CP".
struct BaseHabilid {
    QString Texto = "CP";
    bool Global = false;      // overall s ("PP", "1/PP"), else mean range over d2
    bool Reciproca = false;   // the indices are shown as their reciprocals
    static BaseHabilid De(const QString& item17);
};

// The minimum count of values a column needs for its row: the number the text begins with,
// 0 for an empty or non-numeric text.
double MinimoHabilid(const QString& texto);

// The six limits of a column: specification lower, nominal, upper; control lower, centre, upper.
struct LimitesHabilid {
    double LIE = 0, LME = 0, LSE = 0, LIN = 0, LMN = 0, LSN = 0;
};

// One chosen column of a sheet, with its record as the sheet's settings gave it.
struct ColumnaHabilid {
    int Col = 0;   // place in the sheet's column records
    ColCarac Carac;
};

// The chosen columns of sheet `h`, in position order: those whose "?key " entry occurs in
// `elegidas`, whose analysis kind is "V", "A" or "D" and whose critical level (1..3) is
// included by `criticidad` (indexed 1..3).
std::vector<ColumnaHabilid> ColumnasHabilid(const EstadoHoja& h, const QString& elegidas,
                                            const std::array<bool, 4>& criticidad);

// The day 1..7 of a value taken at `fecha` in the week that starts at `inicio`: day d holds
// the values from d - 1 whole days after the start (included) to d days after it (excluded);
// 0 before the start and from 7 days after it on. Calendar days on the clock's face, whatever
// the time zone does in between.
int DiaSemanal(const QDateTime& fecha, const QDateTime& inicio);

// Figures of one day of "Semanal".
struct DiaHabilid {
    long n = 0;
    double Media = 0, S = 0;
    double PEsp = 100;   // percent within specification
};

// Figures of one column on one sheet, or over all the machines of a product.
struct FiguraHabilid {
    ColCarac Carac;                  // key, descriptions, unit, kinds and formats
    long n = 0;
    double Media = 0, S = 0, CV = 0;
    LimitesHabilid Lim;              // in force at the last counted value
    // s > 0: the indices and expected shares mean something. With s = 0 they are not
    // computable and are shown as empty cells.
    bool Calculable = false;
    double Cp = 0, Cpk = 0;
    double Abajo = 0, Arriba = 0;    // percent below LSL and above USL (normal model)
    double Suma = 0;                 // the percent outside as the row shows it: both sides, or the one side
    // "Cumple" and "Semanal"
    long FueraEsp = 0, FueraCtl = 0;
    double Minimo = 1e38, Maximo = -1e38;
    double PCtl = 100, PEsp = 100;   // percent within control, within specification
    double E = 0;                    // percent within specification expected (kinds B, I, S)
    std::array<DiaHabilid, 8> Dias{};   // "Semanal": days 1..7
};

// Cp or Cpk as written: itself, or for a reciprocal basis 1 divided by it when its size
// exceeds 1E-6; empty when not computable or, for a reciprocal basis, when too small.
std::optional<double> IndiceMostrado(double indice, bool calculable, const BaseHabilid& b);

// The running figures of one sheet.
class HojaHabilid {
public:
    // `specs` is the sheet's limit history (copied); `inicio` the start of the date window
    // (the first day of "Semanal").
    HojaHabilid(std::vector<ColumnaHabilid> columnas, TipoHabilid tipo, TablaSpecsRec specs, const QDateTime& inicio);

    const std::vector<ColumnaHabilid>& Columnas() const { return columnas_; }
    // The value of chosen column j in a row of date `fecha` and log text `bitacora`. A null is
    // passed over; so is a value the log text withdraws ("@key <RA>"), except in "Semanal",
    // which passes over the values outside its seven days instead.
    void Agrega(size_t j, const QDateTime& fecha, const QString& bitacora, const QVariant& valor);
    // Counted values over all chosen columns: a sheet with none writes nothing and is no
    // machine with data.
    long Total() const { return total_; }
    // The figures of every chosen column. Reads the normal areas (may throw ErrorInformado).
    std::vector<FiguraHabilid> Figuras(const BaseHabilid& b, const EntornoDat& e) const;

private:
    struct Cuenta {
        SumasHabilidad Sumas;
        long FueraEsp = 0, FueraCtl = 0;
        QDateTime Ultima;            // date of the last counted value
        std::array<SumasHabilidad, 8> Dias;
        std::array<long, 8> FueraDia{};
    };
    // The history of a column as instants, newest first, and the entry last found in force:
    // rows come in date order, so the entry seldom changes from one value to the next.
    struct Vigencia {
        std::vector<qint64> Desde;
        size_t Actual = 0;
    };
    const HistEsp& EnVigor(size_t j, const QDateTime& fecha);
    std::vector<ColumnaHabilid> columnas_;
    std::vector<Cuenta> cuentas_;
    std::vector<Vigencia> vigencias_;
    TipoHabilid tipo_;
    TablaSpecsRec specs_;
    QDateTime inicio_;
    qint64 diaInicio_ = 0, msInicio_ = 0;   // the start on the clock's face
    long total_ = 0;
};

// The machines of one product with data, for the all-machines block.
class ProductoHabilid {
public:
    void Agrega(const std::vector<FiguraHabilid>& maquina) { maquinas_.push_back(maquina); }
    int Maquinas() const { return int(maquinas_.size()); }
    // Over the columns of the last machine added: mean, s (each machine's by the basis) and the six limits are the count-
    // weighted means of the machines' (a machine counts for a column by its key); the count,
    // the out counts, minimum and maximum the true ones over all values; the rest follows
    // from these. Empty with fewer than two machines.
    std::vector<FiguraHabilid> Bloque(const EntornoDat& e) const;

private:
    std::vector<std::vector<FiguraHabilid>> maquinas_;
};

// Figures that follow from count, mean, s, the limits and the out counts: CV, indices, shares,
// P_ctl, P_spec and E.
void CompletaFigura(FiguraHabilid& f, const EntornoDat& e);

// The total row of a "Cumple" section: over the columns with values, N, T_ctl and T_spec
// weighted by the counts; over those of kind V or A whose expected share is computable, T_E
// and T_k. A column below `minimo` (no row) enters with 0 for each figure.
struct TotalCumple {
    long N = 0;
    double TCtl = 0, TEsp = 0, TE = 0, Tk = 0;
};
TotalCumple TotalDeCumple(const std::vector<FiguraHabilid>& figuras, double minimo);

}  // namespace kstr
