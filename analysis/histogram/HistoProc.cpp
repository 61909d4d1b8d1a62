#include "analysis/histogram/HistoProc.h"

#include "charts/GVarDibujo.h"
#include "charts/GVarProc.h"
#include "core/output/Series.h"
#include "platform/ado/Recordset.h"
#include "core/stats/Divide.h"
#include "core/stats/Estimadores.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kstr {

namespace {

constexpr double kSigmaMinima = 1e-7;
constexpr double kSinCola = 99.99;

QString Indice(double v) { return FormatoVB(v, "#0.000"); }

// Limits of the page: a one-sided specification mirrors its given limit about the nominal.
void Limites(ResultadoHisto& r, const ParamHisto& p) {
    r.LIE = p.LIE, r.NOM = p.NOM, r.LSE = p.LSE;
    if (r.Lado == 'S') {
        if (r.LSE - r.NOM < 1e-6) r.NOM = r.LSE - 1e-6;
        r.T = 2 * (r.LSE - r.NOM);
        r.LIE = r.LSE - r.T;
    } else if (r.Lado == 'I') {
        if (r.NOM - r.LIE < 1e-6) r.NOM = r.LIE + 1e-6;
        r.T = 2 * (r.NOM - r.LIE);
        r.LSE = r.LIE + r.T;
    } else {
        r.T = r.LSE - r.LIE;
        return;
    }
    if (p.Col->Anali.trimmed() == "A" && r.LIE < 0) {
        r.LIE = 0;
        r.T = r.LSE;
    }
}

double SigmaGlobal(double suma, double cuadrados, double n) {
    const double radicando = Divide(cuadrados - Divide(suma * suma, n), n - 1);
    return radicando > 0 ? std::sqrt(radicando) : 0.0;
}

// The table lookups (through the C library) can leave the upper halves of the vector
// registers in use; scalar arithmetic then runs several times slower until they are cleared.
void LimpiaRegistros() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) __asm__ volatile("vzeroupper");
#endif
}

// The values of one pass reach the computation in blocks, so that the work on them runs in
// plain loops and not once per call.
constexpr size_t kLote = 2048;

template <class F>
void PorLotes(const PasoValores& paso, F&& lote) {
    struct Bloque {
        std::array<double, kLote> x;
        size_t k = 0;
    } b;
    LimpiaRegistros();
    paso([&b, &lote](double x) {
        b.x[b.k] = x;
        if (++b.k == kLote) lote(std::span<const double>(b.x.data(), kLote)), b.k = 0;
    });
    if (b.k) lote(std::span<const double>(b.x.data(), b.k));
    LimpiaRegistros();
}

// Power sums about the first value, counts and sums, carried from block to block.
struct Sumas {
    long n = 0, sobre = 0, bajo = 0;
    double x0 = 0, suma = 0, cuadrados = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
};

// Two values at a time: their differences, powers, squares and comparisons side by side (in
// vector registers where the machine has them), then added one after the other in their
// order, as one value at a time would.
using Par = double __attribute__((vector_size(16)));
using ParEntero = int64_t __attribute__((vector_size(16)));

Sumas Suma(Sumas a, std::span<const double> xs, double lse, double lie) {
    if (a.n == 0) a.x0 = xs[0];
    const Par x0 = {a.x0, a.x0}, alto = {lse, lse}, bajo = {lie, lie};
    ParEntero sobre = {0, 0}, debajo = {0, 0};
    double s1 = a.s1, s2 = a.s2, s3 = a.s3, s4 = a.s4, suma = a.suma, cuadrados = a.cuadrados;
    size_t i = 0;
    for (; i + 2 <= xs.size(); i += 2) {
        Par x;
        std::memcpy(&x, xs.data() + i, sizeof x);
        const Par d = x - x0, d2 = d * d, d3 = d2 * d, d4 = d2 * d2, xx = x * x;
        sobre -= ParEntero(x > alto);   // -1 where true
        debajo -= ParEntero(x < bajo);
        s1 += d[0], s2 += d2[0], s3 += d3[0], s4 += d4[0], suma += x[0], cuadrados += xx[0];
        s1 += d[1], s2 += d2[1], s3 += d3[1], s4 += d4[1], suma += x[1], cuadrados += xx[1];
    }
    a.s1 = s1, a.s2 = s2, a.s3 = s3, a.s4 = s4, a.suma = suma, a.cuadrados = cuadrados;
    a.sobre += long(sobre[0] + sobre[1]);
    a.bajo += long(debajo[0] + debajo[1]);
    for (; i < xs.size(); ++i) {
        const double x = xs[i], d = x - a.x0, d2 = d * d;
        a.s1 += d, a.s2 += d2, a.s3 += d2 * d, a.s4 += d2 * d2;
        a.sobre += x > lse;
        a.bajo += x < lie;
        a.suma += x, a.cuadrados += x * x;
    }
    a.n += long(xs.size());
    return a;
}

// Complete subgroups and the sum of their ranges (moving ranges for subgroups of one).
struct Rangos {
    long g = 0, enSubgrupo = 0;
    double mn = 0, mx = 0, anterior = 0, suma = 0;
    bool nuevo = true;
};

Rangos Rango(Rangos a, std::span<const double> xs, int m) {
    if (m == 1) {
        for (const double x : xs) {
            if (a.g >= 1) a.suma += std::abs(x - a.anterior);
            a.anterior = x;
            ++a.g;
        }
        return a;
    }
    auto uno = [&a, m](double x) {
        if (a.nuevo) a.mn = a.mx = x, a.nuevo = false;
        else a.mn = std::min(a.mn, x), a.mx = std::max(a.mx, x);
        if (++a.enSubgrupo == m) {
            a.enSubgrupo = 0;
            ++a.g;
            a.suma += a.mx - a.mn;
            a.nuevo = true;
        }
    };
    // A subgroup begun in the last block is ended first; then whole subgroups two at a time,
    // side by side (min and max as std::min and std::max take them), their ranges added in
    // order; the rest one value at a time.
    const size_t n = xs.size(), M = size_t(m);
    const double* const x = xs.data();
    size_t i = 0;
    while (a.enSubgrupo != 0 && i < n) uno(x[i++]);
    for (; i + 2 * M <= n; i += 2 * M) {
        Par mn = {x[i], x[i + M]}, mx = mn;
        for (size_t j = 1; j < M; ++j) {
            const Par y = {x[i + j], x[i + M + j]};
            mn = y < mn ? y : mn;
            mx = mx < y ? y : mx;
        }
        const Par r = mx - mn;
        a.suma += r[0];
        a.suma += r[1];
        a.g += 2;
    }
    for (; i < n; ++i) uno(x[i]);
    return a;
}

}  // namespace

// z + n lies in [0, 2n], where adding and taking away 2^52 rounds to a whole number as
// RedondeoVB does.
size_t ClaseHisto(double x, int n, double c, double e) {
    constexpr double entero = 4503599627370496.0;
    const double N = n, z = std::clamp(Divide(x - c, e), -N, N) + N;
    return size_t(long((z + entero) - entero));
}

namespace {
// Doubles in their order as unsigned integers, and back.
uint64_t Orden(double x) {
    const uint64_t b = std::bit_cast<uint64_t>(x);
    return b >> 63 ? ~b : b | (uint64_t(1) << 63);
}
double DeOrden(uint64_t k) { return std::bit_cast<double>(k >> 63 ? k & ~(uint64_t(1) << 63) : ~k); }
}  // namespace

ConteoClases::ConteoClases(int n, double c, double e) : n_(n), c_(c), e_(e), cuentas_(size_t(2 * n + 1), 0) {
    // Many classes (a thousand and more) are cheaper divided than their ends found.
    if (!(n >= 1 && n < 500 && std::isfinite(c) && std::isfinite(e) && e >= std::numeric_limits<double>::min())) return;
    // The lower end of class j: the least double whose class is j or more, by halving the
    // doubles between the two largest finite ones, which fall in the outermost classes.
    const size_t k = cuentas_.size();
    desde_.assign(k + 1, std::numeric_limits<double>::quiet_NaN());   // no value goes past 0 and 2n + 1
    const uint64_t menor = Orden(-std::numeric_limits<double>::max()), mayor = Orden(std::numeric_limits<double>::max());
    for (size_t j = 1; j < k; ++j) {
        uint64_t lo = menor, hi = mayor;   // class(lo) < j <= class(hi)
        while (hi - lo > 1) {
            const uint64_t medio = lo + (hi - lo) / 2;
            (ClaseHisto(DeOrden(medio), n, c, e) >= j ? hi : lo) = medio;
        }
        desde_[j] = DeOrden(hi);
    }
    inversa_ = 1 / e, medio_ = n + 0.5, ultima_ = 2.0 * n;
}

void ConteoClases::CuentaDividiendo(double x) { ++cuentas_[ClaseHisto(x, n_, c_, e_)]; }

PasoValores PasoRecordset(ado::Recordset& rs, const QString& campo) {
    return [&rs, campo](const std::function<void(double)>& valor) {
        const int i = rs.IndiceCampo(campo);
        if (i < 0) return;
        if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext())
            if (const std::optional<double> x = ValorPunto(rs.Value(i))) valor(*x);
    };
}

ResultadoHisto CalculaHisto(const PasoValores& paso, const ParamHisto& p) {
    ResultadoHisto r;
    const GrafParmRec& gp = *p.Gp;
    const QString limite = p.Col->Limit.trimmed();
    r.Lado = limite == "S" ? QChar('S') : limite == "I" ? QChar('I') : QChar('B');
    r.Pearson = gp.DistNormal.trimmed() == "N";
    r.Base = gp.IndiceHab.trimmed().toUpper();
    if (r.Base != "PP" && r.Base != "1/CP" && r.Base != "1/PP") r.Base = "CP";
    r.Inversa = r.Base.startsWith("1/");
    r.k = gp.Sigmas;
    r.m = std::max<int>(1, p.Col->TSubG);
    Limites(r, p);
    if (r.Lado == 'B' && !(r.T > 0) && !p.RangoSigma) {
        r.Estado = EstadoHisto::SinTolerancia;
        return r;
    }

    // Classes.
    r.K = int(RedondeoVB(std::max<int>(3, gp.Intervalos) / 2.0));
    r.L = int(RedondeoVB(r.K / 2.0));
    r.N = r.K + r.L;
    r.Frecuencias.assign(size_t(2 * r.N + 1), 0.0);

    // First pass: subgroups and ranges, power sums about the first value, counts, sums; the
    // first values are kept.
    const int m = r.m;
    const double lse = r.LSE, lie = r.LIE;
    Sumas su;
    Rangos ra;
    std::vector<double> guardados;
    guardados.reserve(size_t(kValoresNormalidad));
    PorLotes(paso, [&](std::span<const double> xs) {
        if (guardados.size() < size_t(kValoresNormalidad))
            guardados.insert(guardados.end(), xs.begin(),
                             xs.begin() + std::ptrdiff_t(std::min(xs.size(), size_t(kValoresNormalidad) - guardados.size())));
        su = Suma(su, xs, lse, lie);
        ra = Rango(ra, xs, m);
    });
    r.n = su.n, r.g = ra.g, r.Sobre = su.sobre, r.Bajo = su.bajo;
    const double sumaRangos = ra.suma, suma = su.suma, cuadrados = su.cuadrados;
    const double s1 = su.s1, s2 = su.s2, s3 = su.s3, s4 = su.s4;
    if (r.g == 0) {
        r.Estado = EstadoHisto::SinSubgrupo;
        return r;
    }
    r.Incompleto = r.n % m != 0;
    const double n = double(r.n);

    // Mean and sigma of the basis.
    r.Media = suma / n;
    if (r.Base == "CP" || r.Base == "1/CP") {
        const double rMedio = Divide(sumaRangos, m == 1 ? double(r.g - 1) : double(r.g));
        r.Sigma = Divide(rMedio, Stat_d2f(m));
    } else {
        r.Sigma = SigmaGlobal(suma, cuadrados, n);
    }
    const double s = r.Sigma;

    // Shape from the raw moments.
    const double a1 = s1 / n, a2 = s2 / n, a3 = s3 / n, a4 = s4 / n;
    const double mu2 = std::max(0.0, a2 - a1 * a1);
    const double mu3 = a3 - 3 * a1 * a2 + 2 * a1 * a1 * a1;
    const double mu4 = a4 - 4 * a1 * a3 + 6 * a1 * a1 * a2 - 3 * a1 * a1 * a1 * a1;
    r.Asimetria = Divide(mu3, std::pow(mu2, 1.5));
    r.Curtosis = std::max(-3.0, Divide(mu4, mu2 * mu2) - 3);
    r.FormaValida = std::sqrt(mu2) >= kSigmaMinima;

    // Pearson percentiles; the tables limit copies of the measured shape.
    if (r.Pearson) {
        auto tabla = [&](const char* nombre, double asim) {
            double g = asim, c = r.Curtosis;
            return Stat_TablaPearson(nombre, g, c, p.Tablas);
        };
        const double ga = std::abs(r.Asimetria);
        const bool positiva = r.Asimetria >= 0;
        const double P1 = tabla(positiva ? "1A" : "1B", ga), P2 = tabla(positiva ? "1B" : "1A", ga);
        const double Pm = positiva ? -tabla("2", ga) : tabla("2", ga);
        r.Lp = r.Media - s * P1;
        r.Up = r.Media + s * P2;
        r.M = r.Media + s * Pm;
        r.CpPearson = Divide(r.T, r.Up - r.Lp);
        r.CpL = Divide(r.M - r.LIE, r.M - r.Lp);
        r.CpU = Divide(r.LSE - r.M, r.Up - r.M);
        r.CpkPearson = r.Lado == 'S' ? r.CpU : r.Lado == 'I' ? r.CpL : std::min(r.CpU, r.CpL);
    }

    // Scale: the side of a mirrored limit takes the nominal in its place.
    if (gp.EscalaAuto.trimmed() == "S" && p.RangoSigma) {
        const bool valida = s >= kSigmaMinima;
        r.F = valida ? r.Media - r.k * s : 0.99 * r.Media;
        r.G = valida ? r.Media + r.k * s : 1.01 * r.Media;
        p.Gp->EscalaInf = r.F;
        p.Gp->EscalaSup = r.G;
    } else if (gp.EscalaAuto.trimmed() == "S") {
        const double bajo = r.Pearson ? r.Lp : r.Media - 3 * s;
        const double alto = r.Pearson ? r.Up : r.Media + 3 * s;
        r.F = std::min(r.Lado == 'S' ? r.NOM : r.LIE, bajo);
        r.G = std::max(r.Lado == 'I' ? r.NOM : r.LSE, alto);
        p.Gp->EscalaInf = r.F;
        p.Gp->EscalaSup = r.G;
    } else {
        r.F = gp.EscalaInf;
        r.G = gp.EscalaSup;
    }
    r.E = (r.G - r.F) / (2 * r.K);
    r.C = (r.F + r.G) / 2;

    // Second pass: the classes, each value as it comes (no block: its counter would be one
    // more wait for every value); the counts are whole numbers until the end.
    {
        ConteoClases cl(r.N, r.C, r.E);
        LimpiaRegistros();
        paso([&cl](double x) { cl.Cuenta(x); });
        const std::vector<long>& cuentas = cl.Cuentas();
        for (size_t i = 0; i < cuentas.size(); ++i) r.Frecuencias[i] = double(cuentas[i]);
    }

    // Capability.
    r.SigmaValida = s >= kSigmaMinima;
    if (r.SigmaValida) {
        r.zU = (r.LSE - r.Media) / s;
        r.zL = (r.Media - r.LIE) / s;
        r.zN = (r.Media - r.NOM) / s;
    } else {
        r.zU = r.zL = 99.999;
    }
    if (r.Pearson) {
        r.ValorIndice1 = r.Inversa ? Divide(1, r.CpPearson) : r.CpPearson;
        r.ValorIndice2 = r.Inversa ? Divide(1, r.CpkPearson) : r.CpkPearson;
    } else if (r.SigmaValida) {
        const double cp = r.T / (2 * r.k * s);
        const double cpk = (r.Lado == 'S' ? r.zU : r.Lado == 'I' ? r.zL : std::min(r.zU, r.zL)) / r.k;
        r.ValorIndice1 = r.Inversa ? Divide(2 * r.k * s, r.T) : cp;
        r.ValorIndice2 = r.Inversa ? Divide(1, cpk) : cpk;
    } else {
        r.ValorIndice1 = r.Inversa ? Divide(2 * r.k * s, r.T) : 0;
        r.ValorIndice2 = 0;
    }
    const bool guion = !r.SigmaValida && !r.Inversa;
    r.Indice1 = guion ? QStringLiteral("-") : Indice(r.ValorIndice1);
    r.Indice2 = guion ? QStringLiteral("-") : Indice(r.ValorIndice2);

    // Expected fractions: normal areas of the z values, or of 3 CpL and 3 CpU for Pearson.
    double zl = r.Pearson ? 3 * r.CpL : r.zL, zu = r.Pearson ? 3 * r.CpU : r.zU;
    if (r.Lado == 'S') zl = kSinCola;
    if (r.Lado == 'I') zu = kSinCola;
    const AreasNormales a = Stat_AreasZ(zl, zu, p.Tablas);
    r.EspBajo = r.Lado == 'S' ? 0 : a.ColaA;
    r.EspSobre = r.Lado == 'I' ? 0 : a.ColaB;
    r.EspDentro = r.Lado == 'B' ? a.Dentro : 1 - r.EspBajo - r.EspSobre;

    // Observed: a one-sided page counts only beyond its given limit.
    const long bajo = r.Lado == 'S' ? 0 : r.Bajo, sobre = r.Lado == 'I' ? 0 : r.Sobre;
    r.ObsDentro = double(r.n - bajo - sobre) / n;
    r.ObsBajo = double(bajo) / n;
    r.ObsSobre = double(sobre) / n;

    // Normality of the kept values against their own mean and overall deviation.
    double sk = 0, sk2 = 0;
    for (double x : guardados) sk += x, sk2 += x * x;
    const double nk = double(guardados.size());
    Ordena(guardados, 0, std::ptrdiff_t(guardados.size()) - 1);
    r.A2 = Stat_AndersonDarling(guardados, sk / nk, SigmaGlobal(sk, sk2, nk), p.Tablas);
    r.Ordenados = std::move(guardados);
    return r;
}

// ---------------------------------------------------------------------------------------
// The page

double EjeHisto::X(double v) const { return 340 - h + Divide(v - Desde, Hasta - Desde) * 2 * h; }

EjeHisto EjeDe(const ResultadoHisto& r) {
    EjeHisto e;
    e.Desde = r.F - r.L * r.E;
    e.Hasta = r.G + r.L * r.E;
    e.h = int(RedondeoVB(double(r.N) / (2 * r.N + 1) * 561));
    return e;
}

QString TituloHisto(const TablaIdioma& lang, int idioma, bool pearson) { return lang.Texto(idioma, pearson ? 1 : 0, 28); }

namespace {

// Writes the texts of one page in palette colour 10 and the chart language.
struct Pagina {
    Salida& s;
    const ResultadoHisto& r;
    const DibujoHisto& d;
    QString fv, fe;   // formats of values and of statistics

    QString T(int item) const { return s.Lang.Texto(d.Idioma, item, 28); }
    QString V(double v) const { return FormatoNum(v, fv); }
    QString Es(double v) const { return FormatoNum(v, fe); }
    static QString Num(double v) { return FormatoVB(v, QString()); }
    void Izq(int x, int y, const QString& t) { s.TextoIzq(x, y, t); }
    void Der(int x, int y, const QString& t) { s.TextoDer(x, y, t); }

    QString Muestras(int item) const {
        return T(item) + "  (" + QString::number(r.n / r.m) + " x " + QString::number(r.m) + ")";
    }
    // "Cp =", "Ppk =", ... by basis.
    QString Igual(bool segundo) const {
        static const char* const nombres[4][2] = {{"Cp =", "Cpk ="}, {"Pp =", "Ppk ="}, {"Cr =", "Crk ="}, {"Pr =", "Prk ="}};
        const int b = r.Base == "PP" ? 1 : r.Base == "1/CP" ? 2 : r.Base == "1/PP" ? 3 : 0;
        return QString::fromLatin1(nombres[b][segundo ? 1 : 0]);
    }
    // Full-layout labels of the two index rows.
    QString Etiqueta(bool segundo) const {
        const int b = r.Base == "PP" ? 1 : r.Base == "1/CP" ? 2 : r.Base == "1/PP" ? 3 : 0;
        if (r.Pearson) {
            static const int c[4][2] = {{39, 40}, {58, 59}, {56, 57}, {60, 61}};
            return T(c[b][segundo ? 1 : 0]);
        }
        static const int a[4][2] = {{9, 10}, {27, 28}, {11, 12}, {29, 30}};
        static const char* const cierre[4][2] = {{"s)", ")"}, {"s)", ")"}, {"s/Tol)", "/Z)"}, {"s/Tol)", "/Z)"}};
        return T(a[b][segundo ? 1 : 0]) + Num(segundo ? r.k : 2 * r.k) + QString::fromLatin1(cierre[b][segundo ? 1 : 0]);
    }

    void Fondo() {
        s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
        if (!d.Monitor && d.Encabezado) d.Encabezado();
    }

    void Grafica(int t) {
        const bool uni = r.Lado != 'B';
        s.MarcoGraf(57, t, 622, 302, uni ? 9 : 8, 0);
        SeriesGraf g;
        g.Frecuencias = r.Frecuencias;
        const int clases = 2 * r.N + 1;
        Barras(s, g, 59, t, 620, 302, clases);
        const EjeHisto e = EjeDe(r);
        ObjSalida& o = s.O();
        auto linea = [&](double v, int texto) {
            const double x = e.X(v);
            if (!(x > 59 && x < 620)) return;
            o.Linea(x, t, x, 302, s.Color(13));
            o.ForeColor = s.Color(15);
            s.TextoCen(int(RedondeoVB(x)), t - 19, T(texto));
        };
        if (r.Lado != 'S') linea(r.LIE, 2);
        if (r.Lado != 'I') linea(r.LSE, 3);
        linea(r.NOM, 8);
        if (r.Pearson) NormalPearson(s, 340 - e.h, t + 2, 340 + e.h, 300, e.Desde, e.Hasta, r.M, r.Lp, r.Up);
        else Normal(s, 340 - e.h, t + 2, 340 + e.h, 300, e.Desde, e.Hasta, r.Media, r.Sigma);
        const double mayor = std::max(1.0, *std::max_element(r.Frecuencias.begin(), r.Frecuencias.end()));
        if (uni) s.EscalaEntera("V", 0, mayor, 49, t - 3, 49, 292, 10);
        else s.EscalaEntera("V", 0, mayor, 49, t - 4, 49, 290, 10);
        const double w = 561.0 / clases;
        s.Escala("H", e.Desde, e.Hasta, 79, 307, 603, 307, r.N);
        s.Escala("H", e.Desde + r.E, e.Hasta - r.E, int(RedondeoVB(79 + w)), 321, int(RedondeoVB(603 - w)), 321, r.N - 1);
    }

    void Banda(int y1, int y2) {
        s.RectanguloDegradado(7, y1, 632, y2, s.Color(5), true);
        s.O().ForeColor = s.Color(10);
    }
    void Caja(int x1, int y1, int x2, int y2) { s.O().Caja(x1, y1, x2, y2, 0); }

    QString MasMenos() const { return "-" + Num(r.k) + "s : +" + Num(r.k) + "s"; }
    QString Rango() const { return Es(r.Media - r.k * r.Sigma) + " : " + Es(r.Media + r.k * r.Sigma); }

    // Monitor mode on the screen with the normal curve.
    void Compacta() {
        const bool uni = r.Lado != 'B';
        Banda(341, 475);
        const int xl = uni ? 20 : 50, xd = uni ? 320 : 350;
        Izq(xl, 343, Muestras(23));
        Der(250, 343, FormatoVB(double(r.n), "###,###"));
        Izq(xl, 377, T(24));
        Der(250, 377, Es(r.Media));
        Izq(xl, 411, T(25));
        Der(250, 411, Es(r.Sigma));
        if (!uni) {
            Izq(xd, 343, Igual(false));
            Der(600, 343, r.Indice1);
        }
        Izq(xd, 377, Igual(true));
        Der(600, 377, r.Indice2);
        Izq(xd, 411, MasMenos());
        Der(600, 411, Rango());
        const double fuera = r.EspBajo + r.EspSobre;
        Izq(uni ? 270 : 350, 445, T(26));
        Der(uni ? 500 : 490, 445, FormatoVB(fuera, "##0.00 %"));
        Der(uni ? 630 : 624, 445, FormatoVB(fuera * 1e6, "######0 ppm"));
    }

    // The left block of the full layout.
    void Izquierda() {
        const bool uni = r.Lado != 'B';
        Izq(15, 341, Muestras(4));
        Der(240, 341, FormatoVB(double(r.n), "###,###"));
        Izq(15, 358, T(5));
        Der(240, 358, Es(r.Media));
        Izq(15, 375, T(6));
        Der(240, 375, Es(r.Sigma));
        if (uni) {
            const int y = r.Pearson ? 408 : 410;
            Izq(15, y, Etiqueta(true));
            Der(240, y, r.Indice2);
        } else {
            Izq(15, 391, Etiqueta(false));
            Der(240, 391, r.Indice1);
            Izq(15, 408, Etiqueta(true));
            Der(240, 408, r.Indice2);
        }
        Izq(15, 437, T(15));
        Der(116, 437, TextoForma(r, r.Asimetria, "##0.00"));
        Izq(126, 437, T(22));
        Der(219, 437, TextoForma(r, r.Curtosis, "##0.00"));
        Izq(15, 454, T(16));
        Der(116, 454, TextoForma(r, r.A2, "#0.00"));
    }

    // The upper right block: limits, sigma multiples or percentiles, z values.
    void Derecha() {
        const bool bil = r.Lado == 'B';
        if (bil || r.Lado == 'I') Der(345, 341, T(2) + ": " + V(r.LIE));
        Der(438, 341, T(8) + ": " + V(r.NOM));
        if (bil || r.Lado == 'S') Der(531, 341, T(3) + ": " + V(r.LSE));
        if (bil) Der(624, 341, T(13) + ": " + V(r.T));
        if (r.Pearson) {
            Der(345, 358, "Lp: " + Es(r.Lp));
            Der(438, 358, "M: " + Es(r.M));
            Der(531, 358, "Up: " + Es(r.Up));
            Der(624, 358, "Up-Lp: " + Es(r.Up - r.Lp));
            const int y = bil ? 375 : 374;
            if (r.Lado != 'S') Der(345, y, "CpL:  " + Indice(r.CpL));
            if (r.Lado != 'I') Der(531, y, "CpU:  " + Indice(r.CpU));
            return;
        }
        Der(345, 358, "-" + Num(r.k) + "s: " + Es(r.Media - r.k * r.Sigma));
        Der(438, 358, "X: " + Es(r.Media));
        Der(531, 358, "+" + Num(r.k) + "s: " + Es(r.Media + r.k * r.Sigma));
        Der(624, 358, Num(2 * r.k) + "s: " + Es(2 * r.k * r.Sigma));
        if (!r.SigmaValida) return;
        if (r.Lado != 'S') Der(345, 374, T(36) + ":  " + Indice(r.zL));
        Der(438, 374, T(44) + ":  " + Indice(r.zN));
        if (r.Lado != 'I') Der(531, 374, T(38) + ":  " + Indice(r.zU));
    }

    // Expected and observed fractions, two-sided.
    void FraccionesBil() {
        const int y = 394;
        Izq(264, y, T(14));
        Der(444, y, T(18));
        Der(506, y, T(19));
        Der(568, y, T(20));
        Der(624, y, T(21));
        struct Fila { int item; const char* unidad; double dentro, bajo, sobre; bool ppm; };
        const Fila filas[] = {{17, " (%)", r.EspDentro, r.EspBajo, r.EspSobre, false},
                              {17, " (ppm)", r.EspDentro, r.EspBajo, r.EspSobre, true},
                              {43, " (%)", r.ObsDentro, r.ObsBajo, r.ObsSobre, false},
                              {43, " (ppm)", r.ObsDentro, r.ObsBajo, r.ObsSobre, true}};
        int fy = 411;
        for (const Fila& f : filas) {
            Izq(264, fy, T(f.item) + QString::fromLatin1(f.unidad));
            const double esc = f.ppm ? 1e6 : 100;
            const QString fmt = f.ppm ? "######0" : "##0.00";
            if (!f.ppm) Der(444, fy, FormatoVB(f.dentro * esc, fmt + " :"));
            Der(506, fy, FormatoVB(f.bajo * esc, fmt + " :"));
            Der(568, fy, FormatoVB(f.sobre * esc, fmt + " :"));
            Der(624, fy, FormatoVB((f.bajo + f.sobre) * esc, fmt));
            fy += 17;
        }
    }

    // Expected and observed fractions beyond the given limit.
    void FraccionesUni() {
        const int y = r.Pearson ? 394 : 393;
        Izq(264, y, T(14));
        Der(464, y, T(18));
        Der(604, y, T(21));
        const double esperado = r.EspBajo + r.EspSobre, observado = r.ObsBajo + r.ObsSobre;
        struct Fila { int item; const char* unidad; double dentro, fuera; bool ppm; };
        const Fila filas[] = {{17, " (%)", 1 - esperado, esperado, false},
                              {17, " (ppm)", 1 - esperado, esperado, true},
                              {43, " (%)", r.ObsDentro, observado, false},
                              {43, " (ppm)", r.ObsDentro, observado, true}};
        int fy = y + 17;
        for (const Fila& f : filas) {
            Izq(264, fy, T(f.item) + QString::fromLatin1(f.unidad));
            if (!f.ppm) Der(464, fy, FormatoVB(f.dentro * 100, "##0.00"));
            Der(604, fy, f.ppm ? FormatoVB(f.fuera * 1e6, "######0") : FormatoVB(f.fuera * 100, "##0.00"));
            fy += 17;
        }
    }

    void Completa() {
        const bool uni = r.Lado != 'B';
        Banda(338, 478);
        Caja(7, 338, 251, uni ? 429 : 430);
        Caja(7, uni ? 429 : 430, 251, 478);
        Caja(251, 391, 632, 478);
        Izquierda();
        Derecha();
        if (uni) FraccionesUni();
        else FraccionesBil();
    }
};

}  // namespace

void DibujaHisto(Salida& s, const ResultadoHisto& r, const DibujoHisto& d) {
    if (r.Estado == EstadoHisto::SinTolerancia) return;
    if (r.Estado == EstadoHisto::SinSubgrupo) {
        // Told on the screen and on paper alike: no value, a single one, no complete subgroup.
        LineaPaginaVacia(s, d.Col ? d.Col->Clave : QString(), MotivoPaginaVacia(r.n, r.m));
        return;
    }
    Pagina p{s, r, d, d.Col ? d.Col->FmtDato : QString("0.000"), d.Col ? d.Col->FmtEstad : QString("0.0000")};
    if (p.fv.trimmed().isEmpty()) p.fv = "0.000";
    if (p.fe.trimmed().isEmpty()) p.fe = "0.0000";
    p.Fondo();
    p.Grafica(d.Monitor ? 34 : 98);
    if (d.Monitor && !s.Imprimiendo && !r.Pearson) p.Compacta();
    else p.Completa();
}

QString TextoForma(const ResultadoHisto& r, double v, const QString& formato) {
    return r.FormaValida ? FormatoVB(v, formato) : QStringLiteral("-");
}

}  // namespace kstr
