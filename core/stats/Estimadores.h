#pragma once
// Estimators over the values of one sheet column: capability summary, least-squares trend,
// accepted/rejected counts, the Anderson-Darling statistic, and the sort they use.
// Callers pass the column's values in row order (taken from their record set).
#include "core/sheet/OpenDat.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace kstr {

struct ResultadoHabilidad {
    long n = 0;
    double Minimo = 1e39, Maximo = -1e39;   // stay so when there is no value
    double Media = 0;
    double SigmaN = 0;      // divisor n
    double SigmaN1 = 0;     // divisor n - 1
    double SigmaW = 0;      // within: mean range / d2
    double RangoMedio = 0;
    double Pp = 0, Ppk = 0;   // overall (SigmaN1)
    double Cp = 0, Cpk = 0;   // within (SigmaW)
    double Dentro = 0, Abajo = 0, Arriba = 0;   // normal fractions inside, below LSL, above USL
};

// Running sums of one column's values taken in row order, from which Stat_Habilidad and the
// capability reports take their figures; no value is kept. Subgroup size 1 uses moving
// ranges, a larger size the ranges of complete subgroups (a trailing incomplete one is not
// counted), a size below 1 no ranges. Sums are taken about the first value: the same
// figures, without losing digits when the spread is small against the level.
class SumasHabilidad {
public:
    SumasHabilidad() = default;
    explicit SumasHabilidad(int subgrupo) : subgrupo_(subgrupo) {}
    void Agrega(double x);
    long n() const { return n_; }
    double Minimo() const { return minimo_; }   // 1e39 without values
    double Maximo() const { return maximo_; }   // -1e39 without values
    double Media() const;
    double SigmaN() const;       // divisor n
    double SigmaN1() const;      // divisor n - 1; 0 when the variance is not positive
    double RangoMedio() const;   // 0 without a range
    double SigmaW() const;       // mean range / d2(subgroup size)

private:
    int subgrupo_ = 1;
    long n_ = 0;
    double x0_ = 0, sd_ = 0, sd2_ = 0;
    double minimo_ = 1e39, maximo_ = -1e39;
    double sumaRangos_ = 0, previo_ = 0, minSub_ = 0, maxSub_ = 0;
    long rangos_ = 0, enSub_ = 0;
};

// The indices of one sigma: P = (USL - LSL) / 6 sigma for kind "B", zU = (USL - mean) / sigma
// ("B", "S"), zL = (mean - LSL) / sigma ("B", "I"), K = the z of smaller size ("B"; zU when
// both are equal in size), zU or zL, over 3. Every division through Divide; other kinds 0.
struct IndicesHabilidad {
    double P = 0, K = 0, zU = 0, zL = 0;
};
IndicesHabilidad Stat_Indices(const QString& tipoLimite, double lse, double lie, double media, double sigma);

// Capability of the non-null values of a column, in row order. Subgroup size 1 uses moving
// ranges; a larger size the ranges of complete subgroups (a trailing incomplete one is not
// counted). Limit kind "B" both limits, "S" upper only, "I" lower only; any other kind leaves
// the indices at 0. The fractions read the normal table (which may throw ErrorInformado).
ResultadoHabilidad Stat_Habilidad(std::span<const double> valores, const QString& tipoLimite, double lse, double lie,
                                  int subgrupo, const EntornoDat& e);

struct FilaValor {
    int32_t N = 0;                  // sample number of the row
    std::optional<double> Valor;    // the column's value; empty when null
};
struct ResultadoTendencia {
    double Pendiente = 0, Ordenada = 0, Correlacion = 0;
};
// Least-squares line of the values against their subgroup number (1, 2 ...; a new subgroup
// every `subgrupo` non-null values), from the row with N = primero to the row with
// N = ultimo (or the end). No row with N = primero gives zeros.
ResultadoTendencia Stat_Tendencia(std::span<const FilaValor> filas, int32_t primero, int32_t ultimo, int subgrupo);

struct ConteoAR {
    long Valores = 0, Aceptados = 0, Rechazados = 0;
};
// Non-null texts, and those beginning "A" and "R" (case-sensitive).
ConteoAR Stat_CuentaAR(std::span<const std::optional<QString>> textos);

// A^2 of values sorted ascending against the normal with the given mean and sigma. The
// normal probabilities are kept inside (1e-12, 1 - 1e-12) so the answer is always finite.
double Stat_AndersonDarling(std::span<const double> ascendentes, double media, double sigma, const EntornoDat& e);

// Sorts a[lo..hi] ascending in place (indices inside the span; values that are not numbers
// go last).
void Ordena(std::span<double> a, std::ptrdiff_t lo, std::ptrdiff_t hi);

}  // namespace kstr
