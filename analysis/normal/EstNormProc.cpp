#include "analysis/normal/EstNormProc.h"

#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {
// Text of table 27: complete subgroups hold fewer values than the plot needs.
constexpr int kPocosParaNormal = 93;
}  // namespace

double CriticoR(int c) {
    static const struct { int desde; double r; } tabla[] = {
        {75, 0.9865}, {60, 0.9835}, {50, 0.9807}, {40, 0.9767}, {30, 0.9707},
        {25, 0.9662}, {20, 0.96},   {15, 0.9506}, {10, 0.9347}, {5, 0.9033},
    };
    for (const auto& f : tabla)
        if (c >= f.desde) return f.r;
    return 0;
}

void Cuartiles(const std::vector<double>& v, long n, double q[5]) {
    if (v.empty()) return;
    q[0] = v.front();
    q[4] = v.back();
    const long k = long(v.size());
    if (k >= kValoresNormalidad) {
        q[1] = v[2000], q[2] = v[4001], q[3] = v[6002];
        return;
    }
    (void)n;
    for (int j = 1; j <= 3; ++j) {
        const double p = k % 2 ? double(k + 1) * j / 4 : double(k) * j / 4 + 0.5;
        const long i = std::clamp(long(std::floor(p)), 1L, k);
        const double a = v[size_t(i - 1)], b = v[size_t(std::min(i + 1, k) - 1)];
        q[j] = Interpola2(a, b, 0, 0, p - std::floor(p), 0);
    }
}

ResultadoNormal CalculaEstNorm(const PasoValores& paso, const ColCarac& col, GrafParmRec& gp, const EntornoDat& tablas) {
    ResultadoNormal r;
    ColCarac c = col;
    c.Limit = "B";
    ParamHisto p;
    p.Col = &c;
    p.LIE = 0, p.NOM = 0.5, p.LSE = 1;
    p.Gp = &gp;
    p.Tablas = tablas;
    p.RangoSigma = true;
    r.H = CalculaHisto(paso, p);
    const ResultadoHisto& h = r.H;
    if (h.Estado != EstadoHisto::Pagina || h.g * h.m <= 4) {
        r.SinDatos = true;
        return r;
    }
    Cuartiles(h.Ordenados, h.n, r.Cuartil);

    // Cumulative shares on the normal-quantile axis, and their correlation with the class.
    double acumulado = 0, su = 0, sv = 0, suv = 0, su2 = 0, sv2 = 0;
    for (size_t i = 0; i < h.Frecuencias.size(); ++i) {
        acumulado += h.Frecuencias[i];
        const double parte = acumulado / double(h.n);
        const double z = parte <= 0 ? -6.0 : parte >= 1 ? 6.0 : Stat_NormInv(parte, tablas);
        if (z >= -3 && z <= 3) r.Puntos.push_back({int(i), z});
        if (z > -6 && z < 6) {
            const double u = double(i) + 0.5;
            ++r.c;
            su += u, sv += z, suv += u * z, su2 += u * u, sv2 += z * z;
        }
    }
    const double c2 = r.c;
    const double producto = (su2 - Divide(su * su, c2)) * (sv2 - Divide(sv * sv, c2));
    r.r = producto > 0 ? Divide(suv - Divide(su * sv, c2), std::sqrt(producto)) : 0;
    r.Critico = CriticoR(r.c);
    if (r.Critico > 0) {
        r.RechazaR = r.r < r.Critico;
        r.RechazaAD = h.FormaValida && h.A2 > kCriticoAD5;
    }
    return r;
}

QString TituloEstNorm(const TablaIdioma& lang, int idioma) { return lang.Texto(idioma, 53, 28); }

namespace {

constexpr int kX1 = 48, kX2 = 435;

struct PaginaNormal {
    Salida& s;
    const ResultadoNormal& r;
    const ResultadoHisto& h;
    const DibujoHisto& d;
    QString fe;

    QString T(int item) const { return s.Lang.Texto(d.Idioma, item, 28); }
    QString Es(double v) const { return FormatoNum(v, fe); }
    // The axis of the classes: F - L E .. G + L E centred on 242.
    double XClase(double v, int hh) const {
        const double desde = h.F - h.L * h.E, hasta = h.G + h.L * h.E;
        return 242 - hh + Divide(v - desde, hasta - desde) * 2 * hh;
    }
    // The box-plot and probability axis: half a class wider, onto 48..435.
    double XCaja(double v) const {
        const double desde = h.F - h.L * h.E - h.E / 2, hasta = h.G + h.L * h.E + h.E / 2;
        return std::clamp(kX1 + Divide(v - desde, hasta - desde) * (kX2 - kX1), double(kX1), double(kX2));
    }

    void Histograma(int top) {
        const int clases = 2 * h.N + 1;
        s.MarcoGraf(46, top - 2, 437, 439, 8, 0);
        SeriesGraf g;
        g.Frecuencias = h.Frecuencias;
        Barras(s, g, kX1, top, kX2, 439, clases);
        const int hh = int(RedondeoVB(double(h.N) / clases * 387));
        Normal(s, 242 - hh, top + 1, 242 + hh, 437, h.F - h.L * h.E, h.G + h.L * h.E, h.Media, h.Sigma);
        const double mayor = std::max(1.0, *std::max_element(h.Frecuencias.begin(), h.Frecuencias.end()));
        s.EscalaEntera("V", 0, mayor, 38, top - 3, 38, 428, 10);
        const double w = 387.0 / clases;
        const double desde = h.F - h.L * h.E, hasta = h.G + h.L * h.E;
        s.Escala("H", desde, hasta, 57, 444, 428, 444, h.N);
        s.Escala("H", desde + h.E, hasta - h.E, int(RedondeoVB(57 + w)), 458, int(RedondeoVB(428 - w)), 458, h.N - 1);
    }

    void Caja(int top, int bottom) {
        s.MarcoGraf(46, top - 5, 437, bottom + 5, 0, 0);
        ObjSalida& o = s.O();
        const uint32_t c14 = s.Color(14);
        double x[5];
        for (int i = 0; i < 5; ++i) x[i] = XCaja(r.Cuartil[i]);
        o.Linea(x[0], top + 7, x[0], top + 17, c14);
        o.Linea(x[4], top + 7, x[4], top + 17, c14);
        o.Linea(x[0], top + 12, x[1], top + 12, c14);
        o.Linea(x[3], top + 12, x[4], top + 12, c14);
        for (int i = 1; i <= 2; ++i) {
            s.RectanguloDegradado(x[i], top, x[i + 1], bottom, s.Color(16), false);
            o.Caja(x[i], top, x[i + 1], bottom, c14);
        }
    }

    void Probabilidad(int top, int bottom, const EntornoDat& tablas) {
        (void)tablas;
        s.MarcoGraf(46, top - 2, 437, bottom, 6, 0);
        ObjSalida& o = s.O();
        const int clases = 2 * h.N + 1;
        auto y = [&](double z) { return top + (bottom - top) * (1 - (z + 3) / 6); };
        for (const auto& p : r.Puntos) {
            const double px = kX1 + (p.Clase + 1) * 387.0 / clases;
            o.PSet(px, y(p.z), s.Color(11));
            s.Circulo(px, y(p.z), 1.6, s.Color(11));
        }
        // The fitted normal: from (x of mean - 3s, bottom) to (x of mean + 3s, top), cut at the frame.
        const double xa = XSinLimite(h.Media - 3 * h.Sigma), xb = XSinLimite(h.Media + 3 * h.Sigma);
        double ax = xa, ay = bottom, bx = xb, by = top;
        if (bx - ax > 1e-9) {
            const double pendiente = (by - ay) / (bx - ax);
            if (ax < kX1) ay += (kX1 - ax) * pendiente, ax = kX1;
            if (bx > kX2) by -= (bx - kX2) * pendiente, bx = kX2;
            o.Linea(ax, ay, bx, by, s.Color(12));
        } else {
            o.Linea(xa, bottom, xa, top, s.Color(12));
        }
        s.EstiloLinea(2);
        for (int z = -3; z <= 3; ++z) {
            const double xz = XSinLimite(h.Media + z * h.Sigma);
            if (xz < kX1 || xz > kX2) continue;
            o.Linea(xz, top, xz, bottom, s.Color(14));
            const char* rotulo = z == -3 ? "-3s" : z == 0 ? "X" : z == 3 ? "+3s" : nullptr;
            if (rotulo) {
                o.ForeColor = s.Color(15);
                s.TextoCen(int(RedondeoVB(xz)), top, QString::fromLatin1(rotulo));
            }
        }
        s.EstiloLinea(0);
        o.ForeColor = s.Color(15);
        s.Escala("V", -3, 3, 38, top - 6, 38, bottom - 11, 6);
        EscalaACN(s, 429, top + 5, bottom - 1);
    }
    double XSinLimite(double v) const {
        const double desde = h.F - h.L * h.E - h.E / 2, hasta = h.G + h.L * h.E + h.E / 2;
        return kX1 + Divide(v - desde, hasta - desde) * (kX2 - kX1);
    }

    void Cifras() {
        const int bandas[4][2] = {{84, 202}, {202, 286}, {286, 386}, {386, 475}};
        for (const auto& b : bandas) s.RectanguloDegradado(504, b[0], 638, b[1], s.Color(5), true);
        s.O().Caja(504, 202, 638, 286, 0);
        s.O().Caja(504, 286, 638, 386, 0);
        s.O().ForeColor = s.Color(10);
        const QString k = FormatoVB(h.k, QString());
        auto fila = [&](int y, const QString& etiqueta, const QString& valor) {
            s.TextoIzq(507, y, etiqueta);
            if (!valor.isEmpty()) s.TextoDer(636, y, valor);
        };
        fila(94, T(23), FormatoVB(double(h.n), "###,###"));
        fila(111, T(24), "X = " + Es(h.Media));
        fila(128, T(25), "s = " + Es(h.Sigma));
        fila(144, "X-" + k + "s:", Es(h.Media - h.k * h.Sigma));
        fila(161, "X:", Es(h.Media));
        fila(178, "X+" + k + "s:", Es(h.Media + h.k * h.Sigma));
        fila(211, T(54), FormatoVB(double(r.c), "#####0"));
        fila(228, T(55), "r = " + FormatoVB(r.r, "#0.0000"));
        if (r.Critico > 0) {
            fila(245, T(62), FormatoVB(r.Critico, "#0.0000"));
            // Not normal: the tests that reject, in brackets.
            QStringList rechazan;
            if (r.RechazaR) rechazan << "r";
            if (r.RechazaAD) rechazan << T(16);
            fila(262, r.EsNormal() ? T(33) : T(34) + " (" + rechazan.join(", ") + ")", QString());
        }
        for (int i = 0; i < 5; ++i) fila(295 + 17 * i, T(63 + i), Es(r.Cuartil[i]));
        fila(396, T(15), TextoForma(h, h.Asimetria, "##0.00"));
        fila(413, T(22), TextoForma(h, h.Curtosis, "##0.00"));
        fila(430, T(16), TextoForma(h, h.A2, "#0.00"));
    }
};

}  // namespace

void EscalaACN(Salida& s, int x, int top, int bottom) {
    static const double probabilidades[7] = {0.00135, 0.0228, 0.1587, 0.5, 0.8413, 0.9773, 0.99865};
    s.O().ForeColor = s.Color(15);
    for (int j = 0; j <= 6; ++j)
        s.TextoDer(x + 64, int(RedondeoVB(bottom - (j / 6.0) * (bottom - top) - 10)),
                   FormatoVB(probabilidades[j], "#0.000 %"));
}

void DibujaEstNorm(Salida& s, const ResultadoNormal& r, const DibujoHisto& d, const EntornoDat& tablas) {
    if (r.SinDatos) {
        // Told on the screen and on paper alike: no value, a single one, no complete
        // subgroup, or too few values in the complete ones.
        const ResultadoHisto& h = r.H;
        LineaPaginaVacia(s, d.Col ? d.Col->Clave : QString(),
                         h.Estado == EstadoHisto::Pagina ? kPocosParaNormal : MotivoPaginaVacia(h.n, h.m));
        return;
    }
    PaginaNormal p{s, r, r.H, d, d.Col ? d.Col->FmtEstad : QString()};
    if (p.fe.trimmed().isEmpty()) p.fe = "0.0000";
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (!d.Monitor && d.Encabezado) d.Encabezado();
    const bool m = d.Monitor;
    p.Probabilidad(m ? 10 : 89, m ? 197 : 238, tablas);
    p.Caja(m ? 211 : 252, m ? 235 : 276);
    p.Histograma(m ? 252 : 293);
    p.Cifras();
}

}  // namespace kstr
