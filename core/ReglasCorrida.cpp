#include "core/ReglasCorrida.h"

#include "core/Divide.h"
#include "platform/ErrorVB.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kstr {

namespace {

[[noreturn]] void FueraDeRango() { throw ErrorVB(9, "Subscript out of range", "kstr"); }

struct Prueba {
    bool activa = false;
    int k = 0;
    int m = 0;
};

// Every point carries ten yes/no marks, counted in 16-bit lanes of three words. The engine
// keeps running prefix sums of the words, so the count of a mark over any window of the
// last points is one subtraction: windows longer than 65535 points cannot occur (m is a
// 16-bit number), so the lanes never carry into each other within a window.
enum Marca {
    kArriba,       // above its centre
    kAbajo,        // below its centre
    kSobre1,       // above centre + sigma
    kBajo1,        // below centre - sigma
    kDentro1,      // within centre +- sigma
    kMitadSup,     // within [centre, centre + sigma]
    kMitadInf,     // within [centre - sigma, centre]
    kSube,         // the step that ends at the point rises
    kBaja,         // the step that ends at the point falls
    kRompe,        // the two steps that end at the point do not alternate
};
constexpr int kPalabras = 3;
using Sumas = std::array<uint64_t, kPalabras>;

inline void Pon(Sumas& s, Marca m, bool si) { s[size_t(m / 4)] += uint64_t(si) << (16 * (m % 4)); }

inline int Cuenta(const Sumas& hasta, const Sumas& antes, Marca m) {
    return int(((hasta[size_t(m / 4)] - antes[size_t(m / 4)]) >> (16 * (m % 4))) & 0xFFFF);
}

inline bool Entre(double x, double bajo, double alto) { return bajo <= x && x <= alto; }

// Prefix sums of the last points, indexed by point number modulo a power of two larger
// than the longest window.
class Anillo {
public:
    explicit Anillo(int ventanaMax) {
        size_t t = 8;
        while (t <= size_t(ventanaMax) + 2) t *= 2;
        if (t <= local_.size()) {
            d_ = local_.data();
        } else {
            grande_.assign(t, Sumas{});
            d_ = grande_.data();
        }
        local_.fill(Sumas{});
        mascara_ = t - 1;
    }
    Sumas& operator[](long i) { return d_[size_t(i) & mascara_]; }

private:
    std::array<Sumas, 64> local_;
    std::vector<Sumas> grande_;
    Sumas* d_;
    size_t mascara_;
};

struct Entrada {
    const double* v;          // series under test
    int32_t* b;               // its alarm bits
    long n;
    double centro0, pendiente;
    double hu, hl, s;         // "VAR": half widths and sigma
    bool simetrico;
    const double* lcs = nullptr;   // "ATR": per-point control limits
    const double* lci = nullptr;
    const double* es = nullptr;    // specification limits checked (null = not checked)
    const double* ei = nullptr;
    bool reinicia;
    std::array<Prueba, 13> p;
};

template <bool Atributos>
void Evalua(const Entrada& e) {
    int ventanaMax = 2;
    for (int t = 3; t <= 12; ++t)
        if (e.p[size_t(t)].activa) ventanaMax = std::max(ventanaMax, e.p[size_t(t)].m);
    Anillo anillo(ventanaMax);
    const auto& p = e.p;
    // Window lengths as the walks use them: points, steps (one point fewer), step pairs.
    int mPuntos[13];
    for (int t = 0; t <= 12; ++t) mPuntos[t] = std::max(p[size_t(t)].m, 0);
    const int m3 = std::max(p[3].m, 1), m7 = std::max(p[7].m, 2);
    // Tests 8..12 for attributes compare every window point with the current centre; with
    // a sloped centre that needs a walk over the window.
    const bool ladoPorRecorrido = Atributos && e.pendiente != 0;

    long inicio = 1;
    Sumas suma{};
    bool za1 = false, za2 = false;   // zone A at the two points before
    double v1 = 0, v2 = 0;           // the two values before
    for (long i = 1; i <= e.n; ++i) {
        const double v = e.v[i];
        const double c = e.centro0 + double(i) * e.pendiente;
        const double s = e.s;
        bool za = false;
        if (!Atributos) {
            const double U = c + e.hu, L = c - e.hl;
            za = Entre(v, c + 2 * s, U) || (e.simetrico && Entre(v, L, c - 2 * s));
        }
        const bool sube = i >= 2 && v1 < v, baja = i >= 2 && v1 > v;
        const bool rompe = i >= 3 && (v2 < v1 ? !(v1 > v) : !(v1 < v));
        Pon(suma, kArriba, v > c);
        Pon(suma, kAbajo, v < c);
        if (!Atributos) {
            Pon(suma, kSobre1, v > c + s);
            Pon(suma, kBajo1, v < c - s);
            Pon(suma, kDentro1, Entre(v, c - s, c + s));
            Pon(suma, kMitadSup, Entre(v, c, c + s));
            Pon(suma, kMitadInf, Entre(v, c - s, c));
        }
        Pon(suma, kSube, sube);
        Pon(suma, kBaja, baja);
        Pon(suma, kRompe, rompe);
        anillo[i] = suma;

        const long w = i - inicio + 1;
        auto antes = [&](long lo) -> const Sumas& { return anillo[lo - 1]; };
        int32_t bits = 0;
        if (e.es && v > e.es[i]) bits |= alarma::SobreEspec;
        if (e.ei && v < e.ei[i]) bits |= alarma::BajoEspec;
        if (p[1].activa) {
            if (Atributos) {
                if (v > e.lcs[i]) bits |= alarma::SobreLimite;
                if (v < e.lci[i]) bits |= alarma::BajoLimite;
            } else {
                if (v > c + e.hu) bits |= alarma::SobreLimite;
                if (e.simetrico && v < c - e.hl) bits |= alarma::BajoLimite;
            }
        }
        if (!Atributos && p[2].activa && za && ((w == 2 && za1) || (w > 2 && (za1 || za2)))) bits |= alarma::ZonaA;
        if (p[3].activa && w >= p[3].k && (sube || baja)) {
            const Sumas& a = antes(std::max(inicio + 1, i - m3 + 2));
            if (sube && 1 + Cuenta(suma, a, kSube) >= p[3].k) bits |= alarma::RachaSube;
            else if (baja && 1 + Cuenta(suma, a, kBaja) >= p[3].k) bits |= alarma::RachaBaja;
        }
        if (!Atributos) {
            const bool dentro = Entre(v, c - s, c + s);
            for (int t = 4; t <= 5; ++t) {
                if (!p[size_t(t)].activa || w < p[size_t(t)].k || dentro) continue;
                const Sumas& a = antes(std::max(inicio, i - mPuntos[t] + 1));
                const int arriba = Cuenta(suma, a, kSobre1), abajo = Cuenta(suma, a, kBajo1);
                if (t == 4 && arriba + abajo >= p[4].k && arriba > 0 && abajo > 0) bits |= alarma::Mezcla;
                if (t == 5 && (arriba >= p[5].k || abajo >= p[5].k)) bits |= alarma::FueraUnaSigma;
            }
            if (e.simetrico && p[6].activa && w >= p[6].k && dentro) {
                const Sumas& a = antes(std::max(inicio, i - mPuntos[6] + 1));
                if (Cuenta(suma, a, kDentro1) >= p[6].k && Cuenta(suma, a, kMitadSup) > 0 &&
                    Cuenta(suma, a, kMitadInf) > 0)
                    bits |= alarma::Estratificacion;
            }
        }
        if (p[7].activa && w >= p[7].k && Cuenta(suma, antes(std::max(inicio + 2, i - m7 + 3)), kRompe) == 0)
            bits |= alarma::Alternancia;
        if (v > c || v < c) {   // a point on the centre line counts for neither side
            const bool arriba = v > c;
            for (int t = 8; t <= 12; ++t) {
                if (!p[size_t(t)].activa || w < p[size_t(t)].k) continue;
                const long m = std::max(p[size_t(t)].m, 1);
                const long lo = std::max(inicio, i - m + 1);
                int cuenta;
                if (ladoPorRecorrido) {
                    cuenta = 1;
                    for (long l = lo; l < i; ++l) cuenta += arriba ? e.v[l] > c : e.v[l] < c;
                } else {
                    cuenta = Cuenta(suma, antes(lo), arriba ? kArriba : kAbajo);   // point i included
                }
                if (cuenta >= p[size_t(t)].k) bits |= alarma::LadoCentral(t);
            }
        }
        e.b[i] |= bits;
        if (e.reinicia && e.b[i] > 0) inicio = i + 1;
        za2 = za1;
        za1 = za;
        v2 = v1;
        v1 = v;
    }
}

}  // namespace

void EvaluaReglas(const GrafParmRec& gp, const QString& familia, const Arreglo2D<double>& valores, double lcl,
                  double cl, double ucl, double centro0, double pendiente, Arreglo2D<int32_t>& bits, int columna,
                  int clase, const QString& tipoLimite) {
    const bool var = familia == QLatin1String("VAR"), atr = familia == QLatin1String("ATR");
    const bool ewma = familia == QLatin1String("EWMA");
    if (!var && !atr && !ewma) return;
    const long n = valores.Puntos();
    if (n < 1) return;
    if (columna < 1 || columna > valores.Columnas() || columna > bits.Columnas() || bits.Puntos() < n)
        FueraDeRango();

    if (ewma) {
        const double* v = valores.Columna(columna);
        int32_t* b = bits.Columna(columna);
        for (long i = 1; i <= n; ++i) {
            if (v[i] > ucl) b[i] |= alarma::SobreLimite;
            if (v[i] < lcl) b[i] |= alarma::BajoLimite;
        }
        return;
    }

    if (clase < 0 || EntradaRegla(clase, 12) >= kEntradasRegla) FueraDeRango();
    Entrada e{};
    for (int t = 1; t <= 12; ++t) {
        const int k = EntradaRegla(clase, t);
        e.p[size_t(t)].activa = gp.ReglaActiva[size_t(k)] == 1;
        e.p[size_t(t)].k = gp.ReglaK[size_t(k)];
        e.p[size_t(t)].m = gp.ReglaM[size_t(k)];
    }
    e.p[1].k = e.p[1].m = 1;   // fixed counts: 1 of 1, 2 of 3
    e.p[2].k = 2;
    e.p[2].m = 3;
    e.b = bits.Columna(columna);
    e.n = n;
    e.centro0 = centro0;
    e.pendiente = pendiente;
    e.reinicia = gp.ReiniciaAlarma;

    const bool espec = gp.LimEspec.endsWith('E');
    const bool sup = espec && (tipoLimite == QLatin1String("B") || tipoLimite == QLatin1String("S"));
    const bool inf = espec && (tipoLimite == QLatin1String("B") || tipoLimite == QLatin1String("I"));
    if (var) {
        if ((sup || inf) && valores.Columnas() < 4) FueraDeRango();
        e.v = valores.Columna(columna);
        e.hu = ucl - cl;
        e.hl = cl - lcl;
        e.s = e.hu / 3;
        e.simetrico = Divide(e.hu - e.hl, ucl - lcl) < 0.02;
        if (sup) e.es = valores.Columna(3);
        if (inf) e.ei = valores.Columna(4);
        Evalua<false>(e);
    } else {
        if (valores.Columnas() < 5) FueraDeRango();
        e.v = valores.Columna(1);
        e.lcs = valores.Columna(2);
        e.lci = valores.Columna(3);
        if (sup) e.es = valores.Columna(4);
        if (inf) e.ei = valores.Columna(5);
        Evalua<true>(e);
    }
}

}  // namespace kstr
