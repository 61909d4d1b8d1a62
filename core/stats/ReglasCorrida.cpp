#include "core/stats/ReglasCorrida.h"

#include "core/stats/Divide.h"
#include "core/output/Series.h"
#include "platform/ErrorVB.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kstr {

namespace {

[[noreturn]] void FueraDeRango() { throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range", "kstr"); }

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

inline int Cuenta(const Sumas& hasta, const Sumas& antes, Marca m) {
    return int(((hasta[size_t(m / 4)] - antes[size_t(m / 4)]) >> (16 * (m % 4))) & 0xFFFF);
}

// Both ends included; evaluated without a branch.
inline bool EntreSinRama(double x, double bajo, double alto) { return (bajo <= x) & (x <= alto); }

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
    Sumas* Datos() { return d_; }
    size_t Mascara() const { return mascara_; }

private:
    std::array<Sumas, 64> local_;
    std::vector<Sumas> grande_;
    Sumas* d_;
    size_t mascara_;
};

// One column of a chart array: point i at p[i * paso], whatever the array's layout.
template <class T>
struct Columna {
    T* p = nullptr;
    std::ptrdiff_t paso = 0;
    T& operator[](long i) const { return p[i * paso]; }
    explicit operator bool() const { return p != nullptr; }
};
template <class T, class M>
Columna<T> DeMatriz(M& m, int col) {
    Columna<T> c;
    c.p = &m(0, col);
    c.paso = m.Puntos() >= 1 ? &m(1, col) - &m(0, col) : 0;
    return c;
}

struct Entrada {
    Columna<const double> v;  // series under test
    Columna<int32_t> b;       // its alarm bits
    long n;
    double centro0, pendiente;
    double hu, hl, s;         // "VAR": half widths and sigma
    bool simetrico;
    Columna<const double> lcs, lci;   // "ATR": per-point control limits
    Columna<const double> es, ei;     // specification limits checked (empty = not checked)
    bool reinicia;
    std::array<Prueba, 13> p;
};

// One pass over the points. The decisions are written as arithmetic on yes/no values rather
// than as branches: on scattered data a branch per test would be mispredicted half the time.
// Near the start (and after a restart) windows are cut at the start and tests wait for k
// points; once every window lies wholly after the start (the steady state, a window length
// later) the windows are fixed offsets behind the point and a leaner loop runs.
template <bool Atributos>
class Evaluador {
public:
    explicit Evaluador(const Entrada& e) : e_(e), anillo_(VentanaMax(e)) {
        for (int t = 0; t <= 12; ++t) {
            on_[t] = e.p[size_t(t)].activa;
            k_[t] = e.p[size_t(t)].k;
            m_[t] = std::max<long>(e.p[size_t(t)].m, 0);   // points in the window
        }
        m_[3] = std::max(m_[3], 1L);
        m_[7] = std::max(m_[7], 2L);
        for (int t = 8; t <= 12; ++t) m_[t] = std::max(m_[t], 1L);
        if (!e.simetrico) on_[6] = false;
        // From start + estable on, every window starts after the start and w >= k.
        estable_ = 2;
        for (int t = 3; t <= 12; ++t)
            if (on_[t]) estable_ = std::max({estable_, m_[t] - 1, k_[t] - 1});
        ladoPorRecorrido_ = Atributos && e.pendiente != 0;
    }

    void Corre() {
        for (long i = 1; i <= e_.n;) {
            const long limite = inicio_ + estable_;
            bool reinicio = false;
            for (; i <= e_.n && i < limite && !reinicio; ++i) reinicio = Paso(i);
            if (reinicio || i > e_.n) continue;
            if (ladoPorRecorrido_) {
                for (; i <= e_.n && !reinicio; ++i) reinicio = Paso(i);
            } else {
                i = TramoEstable(i);
            }
        }
    }

private:
    static int VentanaMax(const Entrada& e) {
        int r = 2;
        for (int t = 3; t <= 12; ++t)
            if (e.p[size_t(t)].activa) r = std::max(r, e.p[size_t(t)].m);
        return r;
    }

    // The marks of point i, and what they add to the three running sums.
    struct Marcas {
        bool arr, aba, den, fuera, sube, baja;   // fuera: beyond centre +- sigma
        uint64_t inc[kPalabras];
    };
    static Marcas Marca(double v, double c, double s, double v1, double v2, long i) {
        Marcas r;
        r.arr = v > c;
        r.aba = v < c;
        const bool numero = v == v;
        const bool s1 = !Atributos && v > c + s, b1 = !Atributos && v < c - s;
        r.den = !Atributos && numero & !s1 & !b1;
        r.fuera = !r.den;
        const bool msup = !Atributos && numero & !r.aba & !s1, minf = !Atributos && numero & !r.arr & !b1;
        r.sube = (i >= 2) & (v1 < v);
        r.baja = (i >= 2) & (v1 > v);
        const bool rompe = (i >= 3) & (((v2 < v1) & !r.baja) | (!(v2 < v1) & !r.sube));
        r.inc[0] = uint64_t(r.arr) | uint64_t(r.aba) << 16 | uint64_t(s1) << 32 | uint64_t(b1) << 48;
        r.inc[1] = uint64_t(r.den) | uint64_t(msup) << 16 | uint64_t(minf) << 32 | uint64_t(r.sube) << 48;
        r.inc[2] = uint64_t(r.baja) | uint64_t(rompe) << 16;
        return r;
    }

    bool ZonaA(double v, double c) const {
        const Entrada& e = e_;
        return EntreSinRama(v, c + 2 * e.s, c + e.hu) | (e.simetrico & EntreSinRama(v, c - e.hl, c - 2 * e.s));
    }

    int32_t Limites(long i, double v, double c) const {
        const Entrada& e = e_;
        int32_t bits = 0;
        if (e.es) bits |= int32_t(v > e.es[i]) * alarma::SobreEspec;
        if (e.ei) bits |= int32_t(v < e.ei[i]) * alarma::BajoEspec;
        if (on_[1]) {
            if constexpr (Atributos) {
                bits |= int32_t(v > e.lcs[i]) * alarma::SobreLimite | int32_t(v < e.lci[i]) * alarma::BajoLimite;
            } else {
                bits |= int32_t(v > c + e.hu) * alarma::SobreLimite |
                        int32_t(e.simetrico & (v < c - e.hl)) * alarma::BajoLimite;
            }
        }
        return bits;
    }

    // Evaluates point i with windows cut at the start; true when it restarts the windows.
    bool Paso(long i) {
        const Entrada& e = e_;
        const double v = e.v[i];
        const double c = e.centro0 + double(i) * e.pendiente;
        const Marcas mk = Marca(v, c, e.s, v1_, v2_, i);
        for (int p = 0; p < kPalabras; ++p) suma_[size_t(p)] += mk.inc[p];
        anillo_[i] = suma_;
        const long w = i - inicio_ + 1;
        // Sums before the window of m points that ends at i, for items that need d points
        // before them (0 points, 1 steps, 2 step pairs).
        auto antes = [&](long m, long d) -> const Sumas& {
            return anillo_[std::min(i + 1, std::max(inicio_ + d, i - m + 1 + d)) - 1];
        };
        int32_t bits = Limites(i, v, c);
        bool za = false;
        if constexpr (!Atributos) {
            za = ZonaA(v, c);
            if (on_[2]) bits |= int32_t(za & (((w == 2) & za1_) | ((w > 2) & (za1_ | za2_)))) * alarma::ZonaA;
        }
        if (on_[3] && w >= k_[3]) {
            const Sumas& a = antes(m_[3], 1);
            bits |= int32_t(mk.sube & (1 + Cuenta(suma_, a, kSube) >= k_[3])) * alarma::RachaSube;
            bits |= int32_t(mk.baja & (1 + Cuenta(suma_, a, kBaja) >= k_[3])) * alarma::RachaBaja;
        }
        if constexpr (!Atributos) {
            if (on_[4] && w >= k_[4]) {
                const Sumas& a = antes(m_[4], 0);
                const long up = Cuenta(suma_, a, kSobre1), down = Cuenta(suma_, a, kBajo1);
                bits |= int32_t(mk.fuera & (up + down >= k_[4]) & (up > 0) & (down > 0)) * alarma::Mezcla;
            }
            if (on_[5] && w >= k_[5]) {
                const Sumas& a = antes(m_[5], 0);
                const long up = Cuenta(suma_, a, kSobre1), down = Cuenta(suma_, a, kBajo1);
                bits |= int32_t(mk.fuera & ((up >= k_[5]) | (down >= k_[5]))) * alarma::FueraUnaSigma;
            }
            if (on_[6] && w >= k_[6]) {
                const Sumas& a = antes(m_[6], 0);
                bits |= int32_t(mk.den & (Cuenta(suma_, a, kDentro1) >= k_[6]) & (Cuenta(suma_, a, kMitadSup) > 0) &
                                (Cuenta(suma_, a, kMitadInf) > 0)) *
                        alarma::Estratificacion;
            }
        }
        if (on_[7] && w >= k_[7]) bits |= int32_t(Cuenta(suma_, antes(m_[7], 2), kRompe) == 0) * alarma::Alternancia;
        if (mk.arr | mk.aba) {   // a point on the centre line counts for neither side
            for (int t = 8; t <= 12; ++t) {
                if (!on_[t] || w < k_[t]) continue;
                long cuenta;
                if (ladoPorRecorrido_) {
                    cuenta = 1;
                    for (long l = std::max(inicio_, i - m_[t] + 1); l < i; ++l) cuenta += mk.arr ? e.v[l] > c : e.v[l] < c;
                } else {
                    cuenta = Cuenta(suma_, antes(m_[t], 0), mk.arr ? kArriba : kAbajo);   // point i included
                }
                bits |= int32_t(cuenta >= k_[t]) * alarma::LadoCentral(t);
            }
        }
        return Cierra(i, v, za, bits);
    }

    bool Cierra(long i, double v, bool za, int32_t bits) {
        e_.b[i] |= bits;
        za2_ = za1_;
        za1_ = za;
        v2_ = v1_;
        v1_ = v;
        if (e_.reinicia && e_.b[i] > 0) {
            inicio_ = i + 1;
            return true;
        }
        return false;
    }

    // Points from i on in the steady state, until a restart or the end; answers the next point.
    // Everything the loop reads is held in plain local values: the ring's stores are 64-bit
    // integers, which the compiler must otherwise assume may overwrite any integer setting.
    long TramoEstable(long i) {
        const Entrada& e = e_;
        const long n = e.n;
        const Columna<const double> valor = e.v;
        const Columna<int32_t> salida = e.b;
        const double centro0 = e.centro0, pendiente = e.pendiente, s = e.s, hu = e.hu, hl = e.hl;
        const Columna<const double> es = e.es, ei = e.ei;
        const bool sim = e.simetrico, reinicia = e.reinicia, prueba1 = on_[1];
        Sumas* const anillo = anillo_.Datos();
        const size_t mascara = anillo_.Mascara();
        // Switched-off tests get a count they cannot reach, so every test is computed the
        // same way without a branch.
        constexpr long kNunca = 1L << 30;
        auto kDe = [&](int t) { return on_[t] ? k_[t] : kNunca; };
        const long k3 = kDe(3), k4 = kDe(4), k5 = kDe(5), k6 = kDe(6), k8 = kDe(8), k9 = kDe(9), k10 = kDe(10),
                   k11 = kDe(11), k12 = kDe(12);
        const bool prueba2 = !Atributos && on_[2], prueba7 = on_[7];
        const long o3 = m_[3] - 1, o4 = m_[4], o5 = m_[5], o6 = m_[6], o7 = m_[7] - 2, o8 = m_[8], o9 = m_[9],
                   o10 = m_[10], o11 = m_[11], o12 = m_[12];
        // The running sums stay in registers; each is stored on its own (a whole-array copy
        // would be read back before its halves are written).
        uint64_t s0 = suma_[0], s1 = suma_[1], s2 = suma_[2];
        bool za1 = za1_, za2 = za2_;
        double v1 = v1_, v2 = v2_;
        for (; i <= n; ++i) {
            const double v = valor[i];
            const double c = centro0 + double(i) * pendiente;
            const Marcas mk = Marca(v, c, s, v1, v2, i);
            s0 += mk.inc[0];
            s1 += mk.inc[1];
            s2 += mk.inc[2];
            Sumas& r = anillo[size_t(i) & mascara];
            r[0] = s0;
            r[1] = s1;
            r[2] = s2;
            auto dif = [&](long atras, int p) {
                const uint64_t ahora = p == 0 ? s0 : p == 1 ? s1 : s2;
                return ahora - anillo[size_t(i - atras) & mascara][size_t(p)];
            };
            auto carril = [](uint64_t x, int c) { return long((x >> (16 * c)) & 0xFFFF); };
            int32_t bits = 0;
            if (es) bits |= int32_t(v > es[i]) * alarma::SobreEspec;
            if (ei) bits |= int32_t(v < ei[i]) * alarma::BajoEspec;
            bool za = false;
            if constexpr (Atributos) {
                if (prueba1) bits |= int32_t(v > e.lcs[i]) * alarma::SobreLimite | int32_t(v < e.lci[i]) * alarma::BajoLimite;
            } else {
                if (prueba1) bits |= int32_t(v > c + hu) * alarma::SobreLimite | int32_t(sim & (v < c - hl)) * alarma::BajoLimite;
                za = EntreSinRama(v, c + 2 * s, c + hu) | (sim & EntreSinRama(v, c - hl, c - 2 * s));
                bits |= int32_t(prueba2 & za & (za1 | za2)) * alarma::ZonaA;
            }
            bits |= int32_t(mk.sube & (1 + carril(dif(o3, 1), 3) >= k3)) * alarma::RachaSube;
            bits |= int32_t(mk.baja & (1 + carril(dif(o3, 2), 0) >= k3)) * alarma::RachaBaja;
            if constexpr (!Atributos) {
                const uint64_t a4 = dif(o4, 0), a5 = dif(o5, 0), a6 = dif(o6, 1);
                const long up4 = carril(a4, 2), down4 = carril(a4, 3), up5 = carril(a5, 2), down5 = carril(a5, 3);
                bits |= int32_t(mk.fuera & (up4 + down4 >= k4) & (up4 > 0) & (down4 > 0)) * alarma::Mezcla;
                bits |= int32_t(mk.fuera & ((up5 >= k5) | (down5 >= k5))) * alarma::FueraUnaSigma;
                bits |= int32_t(mk.den & (carril(a6, 0) >= k6) & (carril(a6, 1) > 0) & (carril(a6, 2) > 0)) *
                        alarma::Estratificacion;
            }
            bits |= int32_t(prueba7 & (carril(dif(o7, 2), 1) == 0)) * alarma::Alternancia;
            const int lado = int(!mk.arr) << 4;   // above and below share the first word
            auto cuenta = [&](long atras) { return long((dif(atras, 0) >> lado) & 0xFFFF); };
            const int32_t lados = int32_t(cuenta(o8) >= k8) << 5 | int32_t(cuenta(o9) >= k9) << 6 |
                                  int32_t(cuenta(o10) >= k10) << 7 | int32_t(cuenta(o11) >= k11) << 8 |
                                  int32_t(cuenta(o12) >= k12) << 9;
            bits |= lados & -int32_t(mk.arr | mk.aba);   // a point on the centre counts for neither side
            salida[i] |= bits;
            za2 = za1;
            za1 = za;
            v2 = v1;
            v1 = v;
            if (reinicia && salida[i] > 0) {
                inicio_ = i + 1;
                ++i;
                break;
            }
        }
        suma_ = {s0, s1, s2};
        za1_ = za1;
        za2_ = za2;
        v1_ = v1;
        v2_ = v2;
        return i;
    }

    const Entrada& e_;
    Anillo anillo_;
    bool on_[13];
    long k_[13], m_[13];
    long estable_ = 2;
    bool ladoPorRecorrido_ = false;
    long inicio_ = 1;
    Sumas suma_{};
    bool za1_ = false, za2_ = false;   // zone A at the two points before
    double v1_ = 0, v2_ = 0;           // the two values before
};

// ---------------------------------------------------------------------------------------
// The same rules evaluated 64 points at a time: every mark of a stretch of 64 points is one
// word with a bit per point, and a window count for all 64 points at once is a bit-sliced
// sum of the word shifted back over the window. Used whenever every window of a switched-on
// test fits in 64 points (and, for attributes, the centre is flat); otherwise Evaluador runs.
template <bool Atributos>
class PorPalabras {
public:
    static constexpr int kBits = 64;

    static bool Aplicable(const Entrada& e) {
        if (Atributos && e.pendiente != 0) return false;
        for (int t = 3; t <= 12; ++t) {
            const Prueba& p = e.p[size_t(t)];
            if (p.activa && Largo(t, p.m) > kBits) return false;
        }
        return true;
    }

    explicit PorPalabras(const Entrada& e) : e_(e) {
        for (int t = 1; t <= 12; ++t) {
            on_[t] = e.p[size_t(t)].activa;
            k_[t] = e.p[size_t(t)].k;
            L_[t] = t >= 3 ? Largo(t, e.p[size_t(t)].m) : 0;
        }
        if (Atributos) on_[2] = on_[4] = on_[5] = on_[6] = false;
        if (!e.simetrico) on_[6] = false;
        // Marks that no switched-on test reads are left clear (their words are not read).
        ladoC_ = on_[6] || on_[8] || on_[9] || on_[10] || on_[11] || on_[12];
        sigma1_ = on_[4] || on_[5] || on_[6];
        zona_ = on_[2];
        pasos_ = on_[3] || on_[7];
    }

    void Corre() {
        Palabras previa{};
        for (long i0 = 1; i0 <= e_.n; i0 += kBits) {
            const int cuantos = int(std::min<long>(kBits, e_.n - i0 + 1));
            const uint64_t validos = cuantos == kBits ? ~0ULL : (1ULL << cuantos) - 1;
            Palabras actual = Marca(i0, cuantos, previa);
            int desde = 0;   // positions before it are final
            while (desde < cuantos) {
                uint64_t disparo[17];
                Dispara(i0, actual, previa, disparo);
                uint64_t alguno = 0;
                for (uint64_t d : disparo) alguno |= d;
                const uint64_t pendientes = validos & (~0ULL << desde);
                alguno &= pendientes;
                if (!e_.reinicia) {   // no order to keep: each bit goes straight to its points
                    for (int j = 0; j < 17; ++j)
                        for (uint64_t d = disparo[j] & pendientes; d; d &= d - 1)
                            e_.b[i0 + __builtin_ctzll(d)] |= int32_t(1) << j;
                    break;
                }
                uint64_t candidatos = alguno;
                for (int q = desde; q < cuantos; ++q) candidatos |= uint64_t(e_.b[i0 + q] != 0) << q;
                bool reinicio = false;
                while (candidatos) {
                    const int q = __builtin_ctzll(candidatos);
                    candidatos &= candidatos - 1;
                    int32_t bits = 0;
                    if ((alguno >> q) & 1)
                        for (int j = 0; j < 17; ++j) bits |= int32_t((disparo[j] >> q) & 1) << j;
                    int32_t& salida = e_.b[i0 + q];
                    salida |= bits;
                    if (salida > 0) {
                        inicio_ = i0 + q + 1;
                        desde = q + 1;
                        reinicio = true;
                        break;
                    }
                }
                if (!reinicio) break;
            }
            previa = actual;
        }
    }

private:
    // Points in the window of test t: steps for test 3, step pairs for test 7.
    static long Largo(int t, long m) {
        if (t == 3) return std::max(m, 1L) - 1;
        if (t == 7) return std::max(m, 2L) - 2;
        if (t >= 8) return std::max(m, 1L);
        return std::max(m, 0L);
    }

    enum {
        kA, kB, kS1, kB1, kNum, kSobre2, kBajo2, kSobreU, kBajoL, kSube, kBaja, kEspS, kEspI, kLcs, kLci,
        kDentro, kMitadS, kMitadI, kZona, kRompe, kMarcas
    };
    using Palabras = std::array<uint64_t, kMarcas>;

    // Marks of points i0 .. i0 + cuantos - 1, one bit per point.
    Palabras Marca(long i0, int cuantos, const Palabras& previa) const {
        const Entrada& e = e_;
        Palabras w{};
        const bool conEs = bool(e.es), conEi = bool(e.ei);
        int q = 0;
#if defined(__SSE2__)
        // Two points per step: the same comparisons on the same operands, so the same marks.
        const __m128d c0 = _mm_set1_pd(e.centro0), pend = _mm_set1_pd(e.pendiente), dos = _mm_set1_pd(2.0);
        const __m128d sv = _mm_set1_pd(e.s), s2 = _mm_set1_pd(2 * e.s), hu = _mm_set1_pd(e.hu), hl = _mm_set1_pd(e.hl);
        __m128d ii = _mm_set_pd(double(i0 + 1), double(i0));
        auto par = [](const Columna<const double>& col, long i) {   // points i and i + 1, wherever they lie
            return _mm_loadh_pd(_mm_load_sd(&col[i]), &col[i + 1]);
        };
        auto pon = [&](int marca, __m128d mascara) { w[size_t(marca)] |= uint64_t(_mm_movemask_pd(mascara)) << q; };
        __m128d antes = _mm_load_sd(&e.v[i0 - 1]);   // row 0 exists; its high half holds point i0 - 1
        antes = _mm_unpacklo_pd(antes, antes);
        for (; q + 1 < cuantos; q += 2, ii = _mm_add_pd(ii, dos)) {
            const long i = i0 + q;
            const __m128d v = par(e.v, i), v1 = _mm_shuffle_pd(antes, v, 1);
            antes = v;
            const __m128d c = _mm_add_pd(c0, _mm_mul_pd(ii, pend));
            if (ladoC_) {
                pon(kA, _mm_cmpgt_pd(v, c));
                pon(kB, _mm_cmplt_pd(v, c));
            }
            if constexpr (Atributos) {
                pon(kLcs, _mm_cmpgt_pd(v, par(e.lcs, i)));
                pon(kLci, _mm_cmplt_pd(v, par(e.lci, i)));
            } else {
                if (sigma1_) {
                    pon(kS1, _mm_cmpgt_pd(v, _mm_add_pd(c, sv)));
                    pon(kB1, _mm_cmplt_pd(v, _mm_sub_pd(c, sv)));
                    pon(kNum, _mm_cmpeq_pd(v, v));
                }
                if (zona_) {
                    pon(kSobre2, _mm_cmpge_pd(v, _mm_add_pd(c, s2)));
                    pon(kBajo2, _mm_cmple_pd(v, _mm_sub_pd(c, s2)));
                }
                pon(kSobreU, _mm_cmpgt_pd(v, _mm_add_pd(c, hu)));
                pon(kBajoL, _mm_cmplt_pd(v, _mm_sub_pd(c, hl)));
            }
            if (pasos_) {
                pon(kSube, _mm_cmplt_pd(v1, v));
                pon(kBaja, _mm_cmpgt_pd(v1, v));
            }
            if (conEs) pon(kEspS, _mm_cmpgt_pd(v, par(e.es, i)));
            if (conEi) pon(kEspI, _mm_cmplt_pd(v, par(e.ei, i)));
        }
#endif
        const double s = e.s;
        for (; q < cuantos; ++q) {
            const long i = i0 + q;
            const double v = e.v[i];
            const double c = e.centro0 + double(i) * e.pendiente;
            w[kA] |= uint64_t(v > c) << q;
            w[kB] |= uint64_t(v < c) << q;
            if constexpr (Atributos) {
                w[kLcs] |= uint64_t(v > e.lcs[i]) << q;
                w[kLci] |= uint64_t(v < e.lci[i]) << q;
            } else {
                w[kS1] |= uint64_t(v > c + s) << q;
                w[kB1] |= uint64_t(v < c - s) << q;
                w[kNum] |= uint64_t(v == v) << q;
                w[kSobre2] |= uint64_t(v >= c + 2 * s) << q;
                w[kBajo2] |= uint64_t(v <= c - 2 * s) << q;
                w[kSobreU] |= uint64_t(v > c + e.hu) << q;
                w[kBajoL] |= uint64_t(v < c - e.hl) << q;
            }
            const double v1 = e.v[i - 1];   // row 0 exists
            w[kSube] |= uint64_t(v1 < v) << q;
            w[kBaja] |= uint64_t(v1 > v) << q;
            if (conEs) w[kEspS] |= uint64_t(v > e.es[i]) << q;
            if (conEi) w[kEspI] |= uint64_t(v < e.ei[i]) << q;
        }
        // A step needs a point before it.
        w[kSube] &= Desde(i0, 2);
        w[kBaja] &= Desde(i0, 2);
        w[kDentro] = w[kNum] & ~w[kS1] & ~w[kB1];
        w[kMitadS] = w[kNum] & ~w[kB] & ~w[kS1];
        w[kMitadI] = w[kNum] & ~w[kA] & ~w[kB1];
        w[kZona] = (w[kSobre2] & ~w[kSobreU]) | (e.simetrico ? (w[kBajo2] & ~w[kBajoL]) : 0);
        // Two steps that end at the point fail to alternate: after a rise the next must fall,
        // otherwise the next must rise.
        const uint64_t subeAntes = (w[kSube] << 1) | (previa[kSube] >> 63);
        w[kRompe] = ((subeAntes & ~w[kBaja]) | (~subeAntes & ~w[kSube])) & Desde(i0, 3);
        if (cuantos < kBits)
            for (uint64_t& x : w) x &= (1ULL << cuantos) - 1;
        return w;
    }

    // Positions of the stretch starting at point base whose point is x or later.
    static uint64_t Desde(long base, long x) {
        if (x <= base) return ~0ULL;
        if (x >= base + kBits) return 0;
        return ~0ULL << (x - base);
    }

    // Bit q: the mark of the point d places before position q (d < 64).
    static uint64_t Atras(uint64_t actual, uint64_t previa, int d) {
        return d == 0 ? actual : (actual << d) | (previa >> (kBits - d));
    }

    // Bit-sliced counts of 64 positions: plane b holds bit b of every position's count.
    struct Cifras {
        uint64_t plano[7] = {};
        int planos = 1;
        void Suma(uint64_t y) {
            for (int b = 0; b < planos; ++b) {
                const uint64_t t = plano[b] & y;
                plano[b] ^= y;
                y = t;
            }
        }
        // Positions whose count is at least k (1 <= k < 2^planos).
        uint64_t AlMenos(long k) const {
            uint64_t mayor = 0, igual = ~0ULL;   // count > k, count == k, from the top bit down
            for (int b = planos - 1; b >= 0; --b) {
                if ((k >> b) & 1) {
                    igual &= plano[b];
                } else {
                    mayor |= igual & plano[b];
                    igual &= ~plano[b];
                }
            }
            return mayor | igual;
        }
    };

    // Marked points among the last L up to each position: at least k of them.
    static uint64_t AlMenos(uint64_t actual, uint64_t previa, long L, long k) {
        if (k <= 0) return ~0ULL;
        if (k > L) return 0;
        if (k == L) {   // all of them
            uint64_t r = ~0ULL;
            for (int d = 0; d < L; ++d) r &= Atras(actual, previa, d);
            return r;
        }
        if (k == 1) return Alguno(actual, previa, L);
        Cifras c;
        c.planos = 64 - __builtin_clzll(uint64_t(L));
        for (int d = 0; d < L; ++d) c.Suma(Atras(actual, previa, d));
        return c.AlMenos(k);
    }

    // The same for several windows over one mark, counted once up to the longest.
    struct Umbral {
        long L, k;
        uint64_t* salida;
    };
    static void AlMenosVarios(uint64_t actual, uint64_t previa, Umbral* u, int cuantos) {
        if (cuantos <= 0) return;
        for (int j = 1; j < cuantos; ++j)   // at most five: by insertion
            for (int q = j; q > 0 && u[q].L < u[q - 1].L; --q) std::swap(u[q], u[q - 1]);
        Cifras c;
        c.planos = 64 - __builtin_clzll(uint64_t(std::max(u[cuantos - 1].L, 1L)));
        long d = 0;
        for (int j = 0; j < cuantos; ++j) {
            if (u[j].k <= 0 || u[j].k > u[j].L) {
                *u[j].salida = u[j].k <= 0 ? ~0ULL : 0;
                continue;
            }
            for (; d < u[j].L; ++d) c.Suma(Atras(actual, previa, int(d)));
            *u[j].salida = c.AlMenos(u[j].k);
        }
    }

    static uint64_t Alguno(uint64_t actual, uint64_t previa, long L) {
        uint64_t r = 0;
        for (int d = 0; d < L; ++d) r |= Atras(actual, previa, d);
        return r;
    }

    void Dispara(long i0, const Palabras& w, const Palabras& previa, uint64_t* f) const {
        const long inicio = inicio_;
        // Marks counted in windows: points from the start on (steps and pairs wholly after it).
        auto contado = [&](int marca, long d, uint64_t& ant) {
            ant = previa[size_t(marca)] & Desde(i0 - kBits, inicio + d);
            return w[size_t(marca)] & Desde(i0, inicio + d);
        };
        auto intenta = [&](int t) { return Desde(i0, inicio + std::max(k_[t], 1L) - 1); };
        for (int j = 0; j < 17; ++j) f[j] = 0;
        f[15] = w[kEspS];
        f[16] = w[kEspI];
        if (on_[1]) {
            f[0] = Atributos ? w[kLcs] : w[kSobreU];
            f[1] = Atributos ? w[kLci] : (e_.simetrico ? w[kBajoL] : 0);
        }
        uint64_t ant;
        if (on_[2]) {
            const uint64_t za = contado(kZona, 0, ant);
            f[2] = w[kZona] & (Atras(za, ant, 1) | Atras(za, ant, 2));
        }
        if (on_[3]) {
            uint64_t antB;
            const uint64_t su = contado(kSube, 1, ant), ba = contado(kBaja, 1, antB);
            const uint64_t g = intenta(3);
            f[3] = w[kSube] & g & AlMenos(su, ant, L_[3], k_[3] - 1);
            f[4] = w[kBaja] & g & AlMenos(ba, antB, L_[3], k_[3] - 1);
        }
        if (on_[4] || on_[5]) {
            uint64_t antB;
            const uint64_t s1 = contado(kS1, 0, ant), b1 = contado(kB1, 0, antB);
            const uint64_t fuera = ~w[kDentro];
            if (on_[4])
                f[10] = fuera & intenta(4) & AlMenos(s1 | b1, ant | antB, L_[4], k_[4]) & Alguno(s1, ant, L_[4]) &
                        Alguno(b1, antB, L_[4]);
            if (on_[5])
                f[11] = fuera & intenta(5) & (AlMenos(s1, ant, L_[5], k_[5]) | AlMenos(b1, antB, L_[5], k_[5]));
        }
        if (on_[6]) {
            uint64_t antS, antI;
            const uint64_t in = contado(kDentro, 0, ant), ms = contado(kMitadS, 0, antS), mi = contado(kMitadI, 0, antI);
            f[12] = w[kDentro] & intenta(6) & AlMenos(in, ant, L_[6], k_[6]) & Alguno(ms, antS, L_[6]) &
                    Alguno(mi, antI, L_[6]);
        }
        if (on_[7]) {
            const uint64_t ro = contado(kRompe, 2, ant);
            f[13] = intenta(7) & ~Alguno(ro, ant, L_[7]);
        }
        // Tests 8..12 count the same two marks over their own windows.
        uint64_t antB;
        const uint64_t a = contado(kA, 0, ant), b = contado(kB, 0, antB);
        uint64_t arriba[13], abajo[13];
        Umbral ua[5], ub[5];
        int n = 0;
        for (int t = 8; t <= 12; ++t) {
            if (!on_[t]) continue;
            ua[n] = {L_[t], k_[t], &arriba[t]};
            ub[n] = {L_[t], k_[t], &abajo[t]};
            ++n;
        }
        AlMenosVarios(a, ant, ua, n);
        AlMenosVarios(b, antB, ub, n);
        for (int t = 8; t <= 12; ++t)
            if (on_[t]) f[t - 3] = intenta(t) & ((w[kA] & arriba[t]) | (w[kB] & abajo[t]));
    }

    const Entrada& e_;
    bool on_[13] = {};
    bool ladoC_ = true, sigma1_ = true, zona_ = true, pasos_ = true;
    long k_[13] = {}, L_[13] = {};
    long inicio_ = 1;
};

// ---------------------------------------------------------------------------------------
// With no test over a window switched on (only the limits and the specification check), each
// point is judged by itself, in one plain pass; a restart changes nothing then.
template <bool Atributos>
bool SoloLimites(const Entrada& e) {
    for (int t = 2; t <= 12; ++t) {
        const bool leida = !(Atributos && (t == 2 || (t >= 4 && t <= 6))) && !(t == 6 && !e.simetrico);
        if (e.p[size_t(t)].activa && leida) return false;
    }
    return true;
}

// Points desde..hasta of one series.
template <bool Atributos>
void Juzga(const Entrada& e, long desde, long hasta) {
    // Held in local values, so that the bits written cannot be taken to change them.
    const bool prueba1 = e.p[1].activa, sim = e.simetrico;
    const double centro0 = e.centro0, pendiente = e.pendiente, hu = e.hu, hl = e.hl;
    const Columna<const double> v = e.v, es = e.es, ei = e.ei, lcs = e.lcs, lci = e.lci;
    const Columna<int32_t> b = e.b;
    for (long i = desde; i <= hasta; ++i) {
        const double x = v[i];
        int32_t bits = 0;
        if (es) bits |= int32_t(x > es[i]) * alarma::SobreEspec;
        if (ei) bits |= int32_t(x < ei[i]) * alarma::BajoEspec;
        if (prueba1) {
            if constexpr (Atributos) {
                bits |= int32_t(x > lcs[i]) * alarma::SobreLimite | int32_t(x < lci[i]) * alarma::BajoLimite;
            } else {
                const double c = centro0 + double(i) * pendiente;
                bits |= int32_t(x > c + hu) * alarma::SobreLimite | int32_t(sim & (x < c - hl)) * alarma::BajoLimite;
            }
        }
        b[i] |= bits;
    }
}

// Series e[0 .. cuantas - 1] of one array, in stretches of points that stay in the cache
// while every series goes over them.
template <bool Atributos>
void PorPunto(const Entrada* e, size_t cuantas, const std::function<void(long, long)>& tras = {}) {
    constexpr long kTramo = 1024;
    const long n = e[0].n;
    for (long i0 = 1; i0 <= n; i0 += kTramo) {
        const long fin = std::min(n, i0 + kTramo - 1);
        for (size_t j = 0; j < cuantas; ++j) Juzga<Atributos>(e[j], i0, fin);
        if (tras) tras(i0, fin);
    }
}

template <bool Atributos>
void Evalua(const Entrada& e) {
    if (SoloLimites<Atributos>(e)) PorPunto<Atributos>(&e, 1);
    else if (PorPalabras<Atributos>::Aplicable(e)) PorPalabras<Atributos>(e).Corre();
    else Evaluador<Atributos>(e).Corre();
}

// The entry of one series of "VAR" or "ATR": false when the family is another or there are no
// points; throws ErrorVB 9 on a column, class or array shape outside what the family reads.
bool Prepara(const GrafParmRec& gp, bool atr, const Matriz<double>& valores, const SerieReglas& r,
             Matriz<int32_t>& bits, Entrada& e) {
    const long n = valores.Puntos();
    if (n < 1) return false;
    if (r.columna < 1 || r.columna > valores.Columnas() || r.columna > bits.Columnas() || bits.Puntos() < n)
        FueraDeRango();
    if (r.clase < 0 || EntradaRegla(r.clase, 12) >= kEntradasRegla) FueraDeRango();
    e = Entrada{};
    for (int t = 1; t <= 12; ++t) {
        const int k = EntradaRegla(r.clase, t);
        e.p[size_t(t)].activa = gp.ReglaActiva[size_t(k)] == 1;
        e.p[size_t(t)].k = gp.ReglaK[size_t(k)];
        e.p[size_t(t)].m = gp.ReglaM[size_t(k)];
    }
    e.p[1].k = e.p[1].m = 1;   // fixed counts: 1 of 1, 2 of 3
    e.p[2].k = 2;
    e.p[2].m = 3;
    e.b = DeMatriz<int32_t>(bits, r.columna);
    e.n = n;
    e.centro0 = r.centro0;
    e.pendiente = r.pendiente;
    e.reinicia = gp.ReiniciaAlarma;

    const bool espec = gp.LimEspec.endsWith('E');
    const bool sup = espec && (r.tipoLimite == QLatin1String("B") || r.tipoLimite == QLatin1String("S"));
    const bool inf = espec && (r.tipoLimite == QLatin1String("B") || r.tipoLimite == QLatin1String("I"));
    if (!atr) {
        if ((sup || inf) && valores.Columnas() < 4) FueraDeRango();
        e.v = DeMatriz<const double>(valores, r.columna);
        e.hu = r.ucl - r.cl;
        e.hl = r.cl - r.lcl;
        e.s = e.hu / 3;
        e.simetrico = Divide(e.hu - e.hl, r.ucl - r.lcl) < 0.02;
        if (sup) e.es = DeMatriz<const double>(valores, 3);
        if (inf) e.ei = DeMatriz<const double>(valores, 4);
    } else {
        if (valores.Columnas() < 5) FueraDeRango();
        e.v = DeMatriz<const double>(valores, 1);
        e.lcs = DeMatriz<const double>(valores, 2);
        e.lci = DeMatriz<const double>(valores, 3);
        if (sup) e.es = DeMatriz<const double>(valores, 4);
        if (inf) e.ei = DeMatriz<const double>(valores, 5);
    }
    return true;
}

}  // namespace

void EvaluaReglas(const GrafParmRec& gp, const QString& familia, const Matriz<double>& valores, double lcl,
                  double cl, double ucl, double centro0, double pendiente, Matriz<int32_t>& bits, int columna,
                  int clase, const QString& tipoLimite) {
    const bool var = familia == QLatin1String("VAR"), atr = familia == QLatin1String("ATR");
    const bool ewma = familia == QLatin1String("EWMA");
    if (!var && !atr && !ewma) return;
    if (ewma) {
        const long n = valores.Puntos();
        if (n < 1) return;
        if (columna < 1 || columna > valores.Columnas() || columna > bits.Columnas() || bits.Puntos() < n)
            FueraDeRango();
        const Columna<const double> v = DeMatriz<const double>(valores, columna);
        const Columna<int32_t> b = DeMatriz<int32_t>(bits, columna);
        for (long i = 1; i <= n; ++i) {
            if (v[i] > ucl) b[i] |= alarma::SobreLimite;
            if (v[i] < lcl) b[i] |= alarma::BajoLimite;
        }
        return;
    }
    Entrada e;
    if (!Prepara(gp, atr, valores, SerieReglas{lcl, cl, ucl, centro0, pendiente, columna, clase, tipoLimite}, bits, e))
        return;
    if (atr) Evalua<true>(e);
    else Evalua<false>(e);
}

void EvaluaReglas(const GrafParmRec& gp, const QString& familia, const Matriz<double>& valores,
                  Matriz<int32_t>& bits, const std::vector<SerieReglas>& series,
                  const std::function<void(long desde, long hasta)>& tras) {
    const bool var = familia == QLatin1String("VAR"), atr = familia == QLatin1String("ATR");
    std::vector<Entrada> e(series.size());
    bool juntas = (var || atr) && !series.empty();
    for (size_t j = 0; juntas && j < series.size(); ++j) {
        try {
            juntas = Prepara(gp, atr, valores, series[j], bits, e[j]) &&
                     (atr ? SoloLimites<true>(e[j]) : SoloLimites<false>(e[j]));
        } catch (const ErrorVB&) {
            juntas = false;   // refused below, after the series before it, as one by one
        }
    }
    if (!juntas) {
        for (const SerieReglas& r : series)
            EvaluaReglas(gp, familia, valores, r.lcl, r.cl, r.ucl, r.centro0, r.pendiente, bits, r.columna, r.clase,
                         r.tipoLimite);
        if (tras && valores.Puntos() >= 1) tras(1, valores.Puntos());
        return;
    }
    if (atr) PorPunto<true>(e.data(), e.size(), tras);
    else PorPunto<false>(e.data(), e.size(), tras);
}

bool SinAlarmas(const GrafParmRec& gp, const QString& familia, const SerieReglas& r, double minimo, double maximo) {
    if (familia != QLatin1String("VAR") || r.pendiente != 0) return false;
    if (r.clase < 0 || EntradaRegla(r.clase, 12) >= kEntradasRegla) return false;
    const bool espec = gp.LimEspec.endsWith('E');
    if (espec && (r.tipoLimite == QLatin1String("B") || r.tipoLimite == QLatin1String("S") ||
                  r.tipoLimite == QLatin1String("I")))
        return false;
    Entrada e{};
    for (int t = 1; t <= 12; ++t) e.p[size_t(t)].activa = gp.ReglaActiva[size_t(EntradaRegla(r.clase, t))] == 1;
    e.hu = r.ucl - r.cl;
    e.hl = r.cl - r.lcl;
    e.simetrico = Divide(e.hu - e.hl, r.ucl - r.lcl) < 0.02;
    if (!SoloLimites<false>(e)) return false;
    if (!e.p[1].activa) return true;
    // The limit test's own arithmetic, with the centre flat.
    const double c = r.centro0 + 1.0 * r.pendiente;
    return !(maximo > c + e.hu) && !(e.simetrico && minimo < c - e.hl);
}

}  // namespace kstr
