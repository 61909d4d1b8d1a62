#pragma once
// The computation of the box-and-whisker views, without widgets: the values of one box, its
// five order statistics (quartiles of at most the first 8003 values), mean and sigmas, and
// its capability indices with the texts the panels write.
#include <QString>
#include <array>
#include <span>

namespace kstr {

struct CajaValores {
    long e = 0;                 // values
    long i = 0;                 // complete subgroups
    double Media = 0;
    double SigmaDentro = 0, SigmaTotal = 0;
    double s = 0;               // the sigma of the indices
    std::array<double, 5> Q{};  // minimum, Q1, median, Q3, maximum
    // A box is drawn with at least 4 values and one complete subgroup.
    bool Dibujable() const { return e >= 4 && i >= 1; }
};
// The values in the record set's order; `n` the subgroup size; `indice` "CP", "1/CP", "PP"
// or "1/PP" ("PP" and "1/PP" take the overall sigma).
CajaValores CalculaCaja(std::span<const double> valores, int n, const QString& indice);

struct IndicesCaja {
    bool Plano = false;          // s below 1e-7
    double Cp = 0, Cpk = 0;      // shown values (inverted for "1/CP" and "1/PP")
};
// `tipo` "B" both limits, "S" upper only, "I" lower only; `k` the sigmas of each side.
IndicesCaja IndicesDeCaja(const CajaValores& c, double lie, double lse, const QString& tipo, double k,
                          const QString& indice);
// Names of the two indices: "Cp"/"Cpk", "Pp"/"Ppk", "Cr"/"Crk", "Pr"/"Prk".
std::array<QString, 2> NombresIndice(const QString& indice);
// The capability text of a column panel with both limits: "Cp=1.23 : Cpk=0.98" ... or
// "Cp:Cpk = -" for a flat box; with one limit "Cpk=0.98" (the index of its side, never "-").
QString TextoCajaBilateral(const IndicesCaja& x, const QString& indice);
QString TextoCajaUnilateral(const IndicesCaja& x, const QString& indice);

// The automatic ends of a one-sided column panel around its nominal: side "SUP" from the
// upper limit down, "INF" from the lower one up; an attribute column starts at 0.
struct EscalaCaja {
    double lo = 0, hi = 0, ancho = 0;
};
EscalaCaja EscalaUnilateral(bool superior, double limite, double nominal, bool atributo);

}  // namespace kstr
