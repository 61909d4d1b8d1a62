#include "charts/EWMAProc.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/stats/FactoresCarta.h"
#include "core/output/Series.h"
#include "core/stats/ReglasCorrida.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace kstr {

namespace {

struct Lectura {
    long total = 0, leidos = 0;   // values of all rows, values read
    double suma = 0, sumaR = 0, cuadrados = 0;
};

// Points go through the limits and the rules in blocks of this many.
constexpr int32_t kBloque = 4096;

// Extremes of the weighted averages and of the ranges of one block of points, as the pass
// over the rows found them.
struct Extremos {
    double maxZ = -1e38, minZ = 1e38, maxR = -1e38, minR = 1e38;
};

// The weighted averages run during the pass over the rows, before the centre they start from
// is known: from a trial start (the catalog centre, else the first point). Each is one step of
// the same recurrence, so once a trial average equals the true one, all those after it do too.
struct Ensayo {
    double lambda = 0;
    bool conInicio = false;   // the start is given (else the first point)
    double inicio = 0;
    std::vector<Extremos> bloques;   // by block of kBloque points
};

// Running state of the pass over the rows.
struct Pasada {
    long leidos = 0, puntos = 0;
    double suma = 0, sumaR = 0, cuadrados = 0, previo = 0;
    double sumaG = 0, cuadG = 0, minG = 0, maxG = 0;   // the open subgroup
    int enGrupo = 0;
    double z = 0;          // trial weighted average
    bool primero = false;  // the trial starts from the first point
    Extremos b;            // of the open block
};

// Where the pass writes: values, ranges and trial averages by point, the rows of the values
// (none while every row has a value: a value's row is then its own index), the block extremes.
struct Destinos {
    double* xs = nullptr;
    double* rs = nullptr;
    double* zs = nullptr;
    uint32_t* fs = nullptr;
    Extremos* bloques = nullptr;
    double lambda = 0;
    int n = 1;
};

// Point k (1-based) with value xk and range rk: its trial average and the block's extremes.
inline void Ensaya(Pasada& s, const Destinos& d, long k, double xk, double rk) {
    if (s.primero) s.z = xk, s.primero = false;
    s.z = d.lambda * xk + (1 - d.lambda) * s.z;
    d.zs[k] = s.z;
    s.b.maxZ = std::max(s.b.maxZ, s.z), s.b.minZ = std::min(s.b.minZ, s.z);
    s.b.maxR = std::max(s.b.maxR, rk), s.b.minR = std::min(s.b.minR, rk);
    if (k % kBloque == 0) d.bloques[k / kBloque - 1] = s.b, s.b = Extremos{};
}

// Value v of row i.
template <bool Individuales>
inline void Toma(Pasada& s, const Destinos& d, double v, size_t i) {
    if (d.fs) d.fs[s.leidos] = uint32_t(i);
    if constexpr (Individuales) {
        d.xs[s.leidos] = v;
        s.suma += v;
        s.cuadrados += v * v;
        // The first point's range stands on the panel's centre, not known yet: the first
        // block is evaluated in full in any case.
        const double rk = s.leidos > 0 ? std::fabs(v - s.previo) : 0;
        s.sumaR += rk;
        Ensaya(s, d, s.leidos + 1, v, rk);
        s.previo = v;
    } else {
        if (s.enGrupo == 0) s.sumaG = 0, s.cuadG = 0, s.minG = s.maxG = v;
        s.sumaG += v;
        s.cuadG += v * v;
        s.minG = std::min(s.minG, v);
        s.maxG = std::max(s.maxG, v);
        if (++s.enGrupo == d.n) {
            const double media = s.sumaG / d.n, rango = s.maxG - s.minG;
            d.xs[s.puntos] = media;
            d.rs[s.puntos] = rango;
            ++s.puntos;
            Ensaya(s, d, s.puntos, media, rango);
            s.suma += media;
            s.sumaR += rango;
            s.cuadrados += s.cuadG;   // single values of complete subgroups only
            s.enGrupo = 0;
        }
    }
    ++s.leidos;
}

// Rows from i on that need nothing but their value, up to the first that does (no value, a
// log text, the range's last sample); answers that row. Without a call in the loop the state
// stays in registers.
template <bool Individuales>
size_t Corre(Pasada& e, const Destinos& d, const std::vector<FilaGVar>& filas, size_t i, int32_t renFin) {
    Pasada s = e;
    const size_t fin = filas.size();
    for (; i < fin; ++i) {
        const FilaGVar& f = filas[i];
        if (!f.Valor || !f.Bitacora.data_ptr().is_null || (renFin > 0 && f.N == renFin)) break;
        Toma<Individuales>(s, d, *f.Valor, i);
    }
    e = s;
    return i;
}

// The pass over the rows (see CalculaEWMA), for individuals or for subgroups of n.
template <bool Individuales>
Lectura LeeValores(const std::vector<FilaGVar>& filas, int32_t renFin, int n, const QString& clave, ResultadoEWMA& r,
                   std::vector<uint32_t>& cap, Ensayo& en) {
    std::vector<double>& x = r.Valores;
    std::vector<uint32_t>& fv = r.FilaValor;
    // Written through pointers into storage sized for every row (kept from the last draw).
    // The storage keeps its size from the last draw, so only growth is cleared; the rows of
    // the values are only needed once a row without a value turns up.
    x.resize(Individuales ? filas.size() : filas.size() / size_t(n) + 1);
    if (Individuales) r.Rangos.clear();
    else r.Rangos.resize(x.size());
    r.Z.resize(x.size() + 1);
    en.bloques.assign(x.size() / size_t(kBloque) + 1, Extremos{});
    Destinos d;
    d.xs = x.data();
    d.rs = r.Rangos.data();
    d.zs = r.Z.data();
    d.bloques = en.bloques.data();
    d.lambda = en.lambda;
    d.n = n;
    Pasada s;
    s.z = en.inicio;
    s.primero = !en.conInicio;
    size_t i = 0;
    while ((i = Corre<Individuales>(s, d, filas, i, renFin)) < filas.size()) {
        const FilaGVar& f = filas[i];
        if (!f.Valor) {
            if (!d.fs) {
                fv.resize(filas.size());
                d.fs = fv.data();
                std::iota(d.fs, d.fs + s.leidos, 0u);
            }
        } else {
            if (!f.Bitacora.data_ptr().is_null && BitacoraParen(f.Log(), clave).contains("CAP"))
                cap.push_back(uint32_t(s.leidos));
            Toma<Individuales>(s, d, *f.Valor, i);
        }
        if (renFin > 0 && f.N == renFin) break;
        ++i;
    }
    Lectura l;
    l.leidos = l.total = s.leidos;
    l.suma = s.suma, l.sumaR = s.sumaR, l.cuadrados = s.cuadrados;
    for (++i; i < filas.size(); ++i)
        if (filas[i].Valor) ++l.total;
    const long puntos = Individuales ? s.leidos : s.puntos;
    en.bloques[size_t(puntos / kBloque)] = s.b;   // the last block, complete or not (or empty)
    x.resize(size_t(puntos));
    fv.resize(d.fs ? size_t(s.leidos) : 0);
    if (!Individuales) r.Rangos.resize(size_t(puntos));
    return l;
}

// Running state of the weighted averages over the points.
struct Recorrido {
    double z = 0, maxZ = -1e38, minZ = 1e38, maxR = -1e38, minR = 1e38;
    int sobreZ = 0, bajoZ = 0, sobreR = 0, bajoR = 0;
};

// Points k .. fin - 1 (k >= 2): the weighted averages into zs, the extremes and the counts
// beyond the limits; answers whether some point lies beyond a limit. Kept apart so that the
// whole state stays in registers.
template <bool Individuales>
bool Avanza(Recorrido& e, const double* xs, const double* rangos, double* zs, int32_t k, int32_t fin, double lambda,
            double lic, double lsc, double licR, double lscR) {
    double z = e.z, maxZ = e.maxZ, minZ = e.minZ, maxR = e.maxR, minR = e.minR;
    int sobreZ = e.sobreZ, bajoZ = e.bajoZ, sobreR = e.sobreR, bajoR = e.bajoR;
    bool fuera = false;
    double previo = xs[k - 2];
    for (; k < fin; ++k) {
        const double xk = xs[k - 1];
        z = lambda * xk + (1 - lambda) * z;
        double rk;
        if constexpr (Individuales) rk = std::fabs(xk - previo);
        else rk = rangos[k - 1];
        previo = xk;
        zs[k] = z;
        maxZ = std::max(maxZ, z), minZ = std::min(minZ, z);
        maxR = std::max(maxR, rk), minR = std::min(minR, rk);
        const bool sz = z > lsc, bz = z < lic, sr = rk > lscR, br = rk < licR;
        fuera |= sz | bz | sr | br;
        sobreZ += sz, bajoZ += bz, sobreR += sr, bajoR += br;
    }
    e.z = z, e.maxZ = maxZ, e.minZ = minZ, e.maxR = maxR, e.minR = minR;
    e.sobreZ = sobreZ, e.bajoZ = bajoZ, e.sobreR = sobreR, e.bajoR = bajoR;
    return fuera;
}

}  // namespace

ResultadoEWMA CalculaEWMA(const std::vector<FilaGVar>& filas, const ParamEWMA& p, GrafParmRec& gp) {
    ResultadoEWMA r;
    CalculaEWMA(filas, p, gp, r);
    return r;
}

void CalculaEWMA(const std::vector<FilaGVar>& filas, const ParamEWMA& p, GrafParmRec& gp, ResultadoEWMA& r) {
    {
        // A fresh result on the storage of the last one.
        ResultadoEWMA nuevo;
        nuevo.Z = std::move(r.Z);
        nuevo.Rangos = std::move(r.Rangos);
        nuevo.BitsZ = std::move(r.BitsZ);
        nuevo.BitsR = std::move(r.BitsR);
        nuevo.FilaValor = std::move(r.FilaValor);
        nuevo.Valores = std::move(r.Valores);
        r = std::move(nuevo);
    }
    const ColCarac& c = *p.Col;
    const int n = std::max<int>(1, c.TSubG);
    r.n = n;
    r.Individuales = n == 1;
    r.Lambda = gp.LambdaEWMA;
    r.L = FactorLEWMA(r.Lambda);
    r.W = std::sqrt(r.Lambda / (2 - r.Lambda));

    // One pass over the rows, up to the range's last sample: the values (individuals) or the
    // subgroup means and ranges, their sums, the rows of the values, and the values whose note
    // for this characteristic holds "CAP". The values of all rows count the points begun.
    // The weighted averages are tried on the way, from the catalog centre when the limits come
    // from the catalog.
    std::vector<uint32_t> cap;   // value indexes, ascending
    const bool catalogo = c.Etapa.trimmed() == "C";
    Ensayo ensayo;
    ensayo.lambda = r.Lambda;
    ensayo.conInicio = catalogo;
    if (catalogo) ensayo.inicio = p.Specs ? LMedN(*p.Specs, p.ColAbs, p.FechaFin) : 0.5;
    Lectura l;
    if (n == 1) l = LeeValores<true>(filas, p.RenFin, 1, c.Clave.trimmed(), r, cap, ensayo);
    else l = LeeValores<false>(filas, p.RenFin, n, c.Clave.trimmed(), r, cap, ensayo);
    const std::vector<double>& x = r.Valores;
    const std::vector<double>& rangos = r.Rangos;
    const long total = l.total, leidos = l.leidos;
    const double suma = l.suma, sumaR = l.sumaR, cuadrados = l.cuadrados;
    r.Puntos = int32_t(n == 1 ? total : (total + n - 1) / n);
    r.PuntosEje = std::abs(EscalaH(gp.PuntosGrafica, r.Puntos));
    r.m = int32_t(x.size());
    // Points 1..m get their bits below; the slots past them (an incomplete subgroup) stay clear.
    for (auto* b : {&r.BitsZ, &r.BitsR}) {
        b->resize(size_t(r.Puntos) + 1);
        (*b)[0] = 0;
        std::fill(b->begin() + std::ptrdiff_t(std::min(b->size(), size_t(r.m) + 1)), b->end(), 0);
    }
    r.Incompleto = n > 1 && leidos % n != 0;
    r.HayDatos = n == 1 ? r.m >= 2 : r.m >= 1;
    if (!r.HayDatos) {
        std::fill(r.BitsZ.begin(), r.BitsZ.end(), 0);
        std::fill(r.BitsR.begin(), r.BitsR.end(), 0);
        return;
    }

    // Statistics of the data.
    const int32_t m = r.m;
    r.MediaDatos = suma / m;
    r.RangoMedioDatos = n == 1 ? sumaR / (m - 1) : sumaR / m;
    // On the overall basis the deviation of every value (of the complete subgroups), else the
    // within spread of the ranges.
    r.Sigma = BaseTotal(gp.IndiceHab) ? DesviacionTotal(suma * n, cuadrados, long(m) * n)
                                      : r.RangoMedioDatos / Stat_d2f(n);

    // Limits of constant width, from the data or from the catalog.
    const double d2 = Stat_d2f(n), lw = r.L * r.W;
    if (!catalogo) {
        r.Centro = r.MediaDatos;
        const double a = n == 1 ? lw / 1.128 * r.RangoMedioDatos : lw * r.RangoMedioDatos / (d2 * std::sqrt(double(n)));
        r.LIC = r.Centro - a, r.LSC = r.Centro + a;
        r.CentroR = r.RangoMedioDatos;
        r.LICR = n == 1 ? 0 : std::max(0.0, Stat_dd3(n) * r.RangoMedioDatos);
        r.LSCR = n == 1 ? 3.267 * r.RangoMedioDatos : Stat_dd4(n) * r.RangoMedioDatos;
    } else {
        const double li = p.Specs ? LInfN(*p.Specs, p.ColAbs, p.FechaFin) : 0;
        const double lm = p.Specs ? LMedN(*p.Specs, p.ColAbs, p.FechaFin) : 0.5;
        const double ls = p.Specs ? LSupN(*p.Specs, p.ColAbs, p.FechaFin) : 1;
        r.Centro = lm;
        if (n == 1) {
            const double s = (ls - li) / 6;
            r.LIC = lm - lw * s, r.LSC = lm + lw * s;
            r.CentroR = 1.128 * s;
            r.LICR = 0;
            r.LSCR = 3.267 * 1.128 * s;
        } else {
            const double sigma = (ls - li) * std::sqrt(double(n)) / 6;
            const double a = lw * sigma / std::sqrt(double(n));
            r.LIC = lm - a, r.LSC = lm + a;
            r.CentroR = d2 * sigma;
            r.LICR = std::max(0.0, Stat_dd3(n) * d2 * sigma);
            r.LSCR = Stat_dd4(n) * d2 * sigma;
        }
    }

    // The weighted averages from the centre, the ranges (the first moving range stands on its
    // centre), the counts beyond the limits and the alarm bits. The "EWMA" rules mark each
    // point by itself, so the points go through them in blocks that stay in the cache, and
    // only the blocks that hold a point beyond a limit. Once the trial averages have met the
    // true ones, a block whose extremes lie within the limits is already complete.
    r.Z.resize(size_t(m) + 1);
    r.Z[0] = 0;
    double z = r.Centro;
    const double lambda = r.Lambda, lic = r.LIC, lsc = r.LSC, licR = r.LICR, lscR = r.LSCR;
    double maxZ = -1e38, minZ = 1e38, maxR = -1e38, minR = 1e38;
    int sobreZ = 0, bajoZ = 0, sobreR = 0, bajoR = 0;
    const double* xs = x.data();
    double* zs = r.Z.data();
    const bool reglas = gp.Alarmas.trimmed() == "S";
    const QString limite = c.Limit.trimmed();
    Matriz<double> val;
    Matriz<int32_t> bits;
    bool iguales = false;   // the trial averages are the true ones from here on
    auto mismo = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    for (int32_t k0 = 1; k0 <= m; k0 += kBloque) {
        const int32_t cuantos = std::min(kBloque, m - k0 + 1);
        const Extremos& ex = ensayo.bloques[size_t((k0 - 1) / kBloque)];
        if (iguales && ex.maxZ <= lsc && ex.minZ >= lic && ex.maxR <= lscR && ex.minR >= licR) {
            z = zs[k0 + cuantos - 1];
            maxZ = std::max(maxZ, ex.maxZ), minZ = std::min(minZ, ex.minZ);
            maxR = std::max(maxR, ex.maxR), minR = std::min(minR, ex.minR);
            std::fill_n(r.BitsZ.data() + k0, cuantos, 0);
            std::fill_n(r.BitsR.data() + k0, cuantos, 0);
            continue;
        }
        const double ensayada = zs[k0 + cuantos - 1];
        bool fuera = false;   // some point of the block beyond a limit of its panel
        int32_t k = k0;
        if (k == 1) {   // the first moving range stands on its centre
            const double xk = xs[0];
            z = lambda * xk + (1 - lambda) * z;
            const double rk = n > 1 ? rangos[0] : r.CentroR;
            zs[1] = z;
            maxZ = std::max(maxZ, z), minZ = std::min(minZ, z);
            maxR = std::max(maxR, rk), minR = std::min(minR, rk);
            const bool sz = z > lsc, bz = z < lic, sr = rk > lscR, br = rk < licR;
            fuera |= sz | bz | sr | br;
            sobreZ += sz, bajoZ += bz, sobreR += sr, bajoR += br;
            ++k;
        }
        // Every point is counted here; those noted "CAP" are taken off below.
        Recorrido e{z, maxZ, minZ, maxR, minR, sobreZ, bajoZ, sobreR, bajoR};
        if (k < k0 + cuantos)
            fuera |= n == 1 ? Avanza<true>(e, xs, rangos.data(), zs, k, k0 + cuantos, lambda, lic, lsc, licR, lscR)
                            : Avanza<false>(e, xs, rangos.data(), zs, k, k0 + cuantos, lambda, lic, lsc, licR, lscR);
        z = e.z, maxZ = e.maxZ, minZ = e.minZ, maxR = e.maxR, minR = e.minR;
        sobreZ = e.sobreZ, bajoZ = e.bajoZ, sobreR = e.sobreR, bajoR = e.bajoR;
        iguales = iguales || mismo(z, ensayada);
        int32_t* bitsZ = r.BitsZ.data() + k0 - 1;
        int32_t* bitsR = r.BitsR.data() + k0 - 1;
        // The "EWMA" rules mark only points beyond the limits: a block without one keeps clear.
        if (!reglas || !fuera) {
            std::fill_n(bitsZ + 1, cuantos, 0);
            std::fill_n(bitsR + 1, cuantos, 0);
            continue;
        }
        val.Dimensiona(cuantos, 2);
        bits.Dimensiona(cuantos, 2);
        for (int32_t i = 1; i <= cuantos; ++i) val(i, 1) = zs[k0 + i - 1], val(i, 2) = r.Val(k0 + i - 1, 2);
        EvaluaReglas(gp, "EWMA", val, lic, r.Centro, lsc, r.Centro, 0, bits, 1, n == 1 ? 1 : 2, limite);
        EvaluaReglas(gp, "EWMA", val, licR, r.CentroR, lscR, r.CentroR, 0, bits, 2, n == 1 ? 3 : 4, QString());
        for (int32_t i = 1; i <= cuantos; ++i) bitsZ[i] = bits(i, 1), bitsR[i] = bits(i, 2);
    }
    // A point whose completing sample's note holds "CAP" is not counted.
    for (size_t j = 0; j < cap.size(); ++j) {
        if ((int64_t(cap[j]) + 1) % n != 0) continue;
        const int32_t k = int32_t((int64_t(cap[j]) + 1) / n);
        if (k < 1 || k > m || (j > 0 && cap[j - 1] == cap[j])) continue;
        const double zk = zs[k], rk = r.Val(k, 2);
        sobreZ -= zk > lsc, bajoZ -= zk < lic, sobreR -= rk > lscR, bajoR -= rk < licR;
    }
    r.MaxZ = maxZ, r.MinZ = minZ, r.MaxR = maxR, r.MinR = minR;
    r.SobreZ = sobreZ, r.BajoZ = bajoZ, r.SobreR = sobreR, r.BajoR = bajoR;
    r.EjeMinZ = std::min(r.MinZ, r.LIC), r.EjeMaxZ = std::max(r.MaxZ, r.LSC);
    r.EjeMinR = std::min(r.MinR, r.LICR), r.EjeMaxR = std::max(r.MaxR, r.LSCR);

    const double lse = p.Specs ? LSupE(*p.Specs, p.ColAbs, p.FechaFin) : 1;
    const double lie = p.Specs ? LInfE(*p.Specs, p.ColAbs, p.FechaFin) : 0;
    r.Hab = HabilidadDe(r.Sigma, r.MediaDatos, lse, lie, c.Limit.trimmed(), gp.Sigmas);
    TextosHabilidad(r.Hab, "##0.0##", "#0.000", r.TextoCp, r.TextoCpk);
}

int32_t PuntoAlarmaEWMA(ResultadoEWMA& r, double cpMin) {
    if (!r.HayDatos || r.m < 1) return 0;
    const int32_t p = r.m;
    if (cpMin > r.Hab.Indice) r.Bits(p, 1) |= alarma::Habilidad;
    return (r.Bits(p, 1) > 0 || r.Bits(p, 2) > 0) ? p : 0;
}

std::array<int, 2> TitulosEWMA(bool individuales, const QString& etapa) {
    const bool catalogo = etapa.trimmed() == "C";
    if (individuales) return {catalogo ? 9 : 7, 8};
    return catalogo ? std::array<int, 2>{3, 4} : std::array<int, 2>{1, 2};
}

}  // namespace kstr
