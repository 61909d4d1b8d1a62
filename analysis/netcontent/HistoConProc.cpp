#include "analysis/netcontent/HistoConProc.h"

#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"
#include "core/stats/TablasEstadisticas.h"

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {
constexpr double kSigmaMinima = 1e-7;
}

ErrorTolerable TDe(double qn) {
    struct Fila { double hasta; bool porciento; double v; const char* etiqueta; };
    static const Fila filas[] = {
        {50, true, 9, "9,0%"},          {100, false, 4.5, "4,5 g ó ml"}, {200, true, 4.5, "4,5%"},
        {300, false, 9, "9 g ó ml"},    {500, true, 3, "3,0%"},          {1000, false, 15, "15 g ó ml"},
        {10000, true, 1.5, "1,5%"},     {15000, false, 150, "150 g ó ml"},
    };
    for (const Fila& f : filas)
        if (qn <= f.hasta) return {f.porciento ? qn * f.v / 100 : f.v, QString::fromUtf8(f.etiqueta)};
    return {qn / 100, QStringLiteral("1,0%")};
}

int AceptacionC(long n) {
    static const struct { long hasta; int c; } t[] = {{5, 0}, {13, 1}, {20, 2}, {32, 3}, {50, 5}, {80, 7}};
    for (const auto& f : t)
        if (n <= f.hasta) return f.c;
    return 10;
}

double FactorK(long n) {
    static const struct { long hasta; double k; } t[] = {{2, 9.92},  {3, 5.84},  {5, 4.03},  {8, 3.35},  {13, 3.01},
                                                        {20, 2.84}, {32, 2.73}, {50, 2.67}, {80, 2.64}};
    for (const auto& f : t)
        if (n <= f.hasta) return f.k;
    return 2.61;
}

ResultadoCon CalculaHistoCon(const PasoValores& paso, const ParamCon& p) {
    ResultadoCon r;
    GrafParmRec& gp = *p.Gp;
    const QString limite = p.Col->Limit.trimmed();
    r.Abajo = limite == "I" || limite == "B";
    r.Qn = r.Abajo ? p.LSL : p.USL;
    const ErrorTolerable et = TDe(r.Qn);
    r.T = et.T;
    r.EtiquetaT = et.Etiqueta;
    const double sentido = r.Abajo ? -1 : 1;   // the deficient side
    const double b1 = r.Qn + sentido * r.T, b2 = r.Qn + sentido * 2 * r.T;

    // Pass 1: the counts on the deficient side, the sums.
    double suma = 0, cuadrados = 0;
    paso([&](double x) {
        ++r.n;
        if (r.Abajo ? x < r.Qn : x > r.Qn) ++r.Mas;
        if (r.Abajo ? x < b1 : x > b1) ++r.T1;
        if (r.Abajo ? x < b2 : x > b2) ++r.T2;
        suma += x, cuadrados += x * x;
    });
    const double n = double(r.n);
    r.Media = Divide(suma, n);
    const double var = Divide(cuadrados - Divide(suma * suma, n), n - 1);
    r.Sigma = var > 0 ? std::sqrt(var) : 0;
    r.k = FactorK(r.n);
    r.c = AceptacionC(r.n);

    // Mean criterion. With no spread a mean beyond Qn fails (t would read 0).
    r.SigmaValida = r.Sigma >= kSigmaMinima;
    const double distancia = sentido * (r.Media - r.Qn);
    r.MediaMas = r.n > 0 && distancia > 0;
    r.t = std::abs(Divide(distancia, Divide(r.Sigma, std::sqrt(n))));
    r.FallaMedia = r.MediaMas && (r.SigmaValida ? r.t > r.k : true);
    r.FallaT1 = r.T1 > r.c;
    r.FallaT2 = r.T2 > 0;
    if (r.SigmaValida) {
        auto cola = [&](double limite) {
            // Tail beyond the bound on the deficient side.
            const double z = Divide(sentido * (limite - r.Media), r.Sigma);
            return Stat_AreasZ(99.99, z, p.Tablas).ColaB;
        };
        r.p0 = cola(r.Qn), r.p1 = cola(b1), r.p2 = cola(b2);
    }

    // Band and scale; attribute counts start at 0.
    double bandaDesde = r.Abajo ? r.Qn : r.Qn - r.T;
    const double bandaHasta = r.Abajo ? r.Qn + r.T : r.Qn;
    r.QnBanda = r.Qn;
    if (p.Col->Anali.trimmed() == "A" && bandaDesde < 0) {
        bandaDesde = 0;
        r.T = bandaHasta;
        if (r.Abajo) r.QnBanda = 0;
    }
    const int m = std::max<int>(3, gp.Intervalos);
    r.o = int(RedondeoVB(m / 2.0));
    r.tt = int(RedondeoVB(r.o / 2.0));
    r.u = r.o + r.tt;
    r.Frecuencias.assign(size_t(2 * r.u + 1), 0.0);
    if (gp.EscalaAuto.trimmed() == "S") {
        r.a = r.Abajo ? r.Qn - 2 * r.T : r.Qn - r.T;
        r.b = r.Abajo ? r.Qn + r.T : r.Qn + 2 * r.T;
        gp.EscalaInf = r.a;
        gp.EscalaSup = r.b;
    } else {
        r.a = gp.EscalaInf;
        r.b = gp.EscalaSup;
    }
    r.H = Divide(r.b - r.a, r.o) / 2;
    const double centro = (r.a + r.b) / 2, u = r.u;
    paso([&](double x) {
        const double z = std::clamp(Divide(x - centro, r.H), -u, u);
        r.Frecuencias[size_t(RedondeoVB(z) + r.u)] += 1;
    });
    return r;
}

QString TituloHistoCon(const TablaIdioma& lang, int idioma) { return lang.Texto(idioma, 45, 28); }

namespace {

struct PaginaCon {
    Salida& s;
    const ResultadoCon& r;
    const DibujoHisto& d;
    QString fv;

    QString T(int item) const { return s.Lang.Texto(d.Idioma, item, 28); }
    QString V(double v) const { return FormatoNum(v, fv); }
    QString Veredicto(bool falla) const { return "[" + T(falla ? 47 : 48) + "]"; }
    QString EtiquetaMedia() const { return r.MediaMas ? T(5) : T(5) + " [" + T(48) + "]"; }

    void Grafica(int top, int bottom) {
        s.MarcoGraf(57, top, 622, bottom, 0, 9);
        SeriesGraf g;
        g.Frecuencias = r.Frecuencias;
        const int celdas = 2 * r.u + 1;
        Barras(s, g, 59, top, 620, bottom, celdas);
        const int K = 340, L = int(RedondeoVB(double(r.u) / celdas * 561));
        const double desde = r.a - r.tt * r.H, hasta = r.b + r.tt * r.H;
        auto x = [&](double v) { return K - L + Divide(v - desde, hasta - desde) * 2 * L; };
        ObjSalida& o = s.O();
        const QString t13 = T(13);
        struct Linea { double v; QString rotulo; };
        const double sg = r.Abajo ? -1 : 1;
        const Linea lineas[] = {
            {r.QnBanda, T(r.Abajo ? 2 : 3)},
            {r.QnBanda + sg * r.T, QString(r.Abajo ? "-1 " : "+1 ") + t13},
            {r.QnBanda + sg * 2 * r.T, QString(r.Abajo ? "-2 " : "+2 ") + t13},
        };
        for (const Linea& l : lineas) {
            const double lx = x(l.v);
            if (!(lx > 59 && lx < 620)) continue;
            o.Linea(lx, top, lx, bottom, s.Color(13));
            o.ForeColor = s.Color(15);
            s.TextoCen(int(RedondeoVB(lx)), top - 19, l.rotulo);
        }
        Normal(s, K - L, top + 2, K + L, bottom - 2, desde, hasta, r.Media, r.Sigma);
        const double mayor = std::max(1.0, *std::max_element(r.Frecuencias.begin(), r.Frecuencias.end()));
        s.EscalaEntera("V", 0, mayor, 49, top, 49, bottom - 10, 10);
        const int w = int(RedondeoVB(Divide(561, celdas)));
        s.Escala("H", desde, hasta, 79, bottom + 5, 603, bottom + 5, r.u);
        s.Escala("H", desde + r.H, hasta - r.H, 79 + w, bottom + 19, 603 - w, bottom + 19, r.u - 1);
    }

    void Completa() {
        s.RectanguloDegradado(7, 338, 632, 478, s.Color(5), true);
        s.O().Caja(7, 338, 221, 478, 0);
        s.O().ForeColor = s.Color(10);
        auto izq = [&](int y, const QString& e, const QString& v) {
            s.TextoIzq(15, y, e);
            s.TextoDer(210, y, v);
        };
        izq(344, T(68), FormatoVB(double(r.n), "###,###"));
        izq(365, T(69), V(r.Qn));
        izq(386, EtiquetaMedia(), V(r.Media));
        izq(407, T(6), V(r.Sigma));
        if (r.MediaMas) {
            izq(428, T(70), FormatoVB(r.k, "0.00"));
            izq(449, T(71) + " [" + T(r.FallaMedia ? 47 : 48) + "]", FormatoVB(r.t, "0.00"));
        }
        const double sg = r.Abajo ? -1 : 1;
        s.TextoIzq(234, 344, T(49) + " (" + r.EtiquetaT + ")");
        s.TextoDer(480, 344, V(r.T));
        s.TextoDer(552, 344, V(r.Qn + sg * r.T));
        s.TextoDer(624, 344, V(r.Qn + sg * 2 * r.T));
        // The first two columns are the shares on either side of Qn, and say so.
        const QStringList cabeceras = r.Abajo ? QStringList{"> Qn", "< Qn", "< 1 " + T(13), "< 2 " + T(13)}
                                              : QStringList{"< Qn", "> Qn", "> 1 " + T(13), "> 2 " + T(13)};
        const int xc[4] = {405, 477, 549, 621};
        for (int i = 0; i < 4; ++i) s.TextoDer(xc[i], 365, cabeceras[i]);
        s.TextoIzq(234, 386, T(17) + " (%)");
        s.TextoIzq(234, 407, T(43) + " (%)");
        s.TextoIzq(234, 428, T(43) + " (" + QString::number(r.c) + ", 0)");
        s.TextoIzq(234, 449, T(46));
        const int xv[4] = {408, 480, 552, 624};
        if (r.SigmaValida) {
            const double esperado[4] = {1 - r.p0, r.p0, r.p1, r.p2};
            for (int i = 0; i < 4; ++i) s.TextoDer(xv[i], 386, FormatoVB(esperado[i], "##0.0 %"));
        }
        // Observed fractions, counts and verdicts do not depend on the spread.
        const long cuentas[4] = {r.n - r.Mas, r.Mas, r.T1, r.T2};
        const int xn[4] = {400, 472, 544, 616};
        for (int i = 0; i < 4; ++i) {
            s.TextoDer(xv[i], 407, FormatoVB(Divide(double(cuentas[i]), double(r.n)), "##0.0 %"));
            s.TextoDer(xn[i], 428, FormatoVB(double(cuentas[i]), "##0"));
        }
        s.TextoDer(552, 449, Veredicto(r.FallaT1));
        s.TextoDer(624, 449, Veredicto(r.FallaT2));
    }

    void Compacta() {
        s.RectanguloDegradado(7, 337, 632, 471, s.Color(5), true);
        s.O().ForeColor = s.Color(10);
        auto izq = [&](int y, const QString& e, const QString& v) {
            s.TextoIzq(25, y, e);
            s.TextoDer(235, y, v);
        };
        izq(344, T(68), FormatoVB(double(r.n), "###,###"));
        izq(369, T(69), V(r.Qn));
        izq(394, EtiquetaMedia(), V(r.Media));
        izq(419, T(25), V(r.Sigma));
        if (r.MediaMas)
            izq(444, T(71) + (r.t > r.k ? " > " : " < ") + FormatoVB(r.k, "0.00") + " [" + T(r.FallaMedia ? 47 : 48) + "]",
                FormatoVB(r.t, "0.00"));
        const double n = double(r.n);
        const double bajo = r.Abajo ? double(r.Mas) : double(r.n - r.Mas);
        auto der = [&](int y, const QString& e, const QString& v, const QString& veredicto) {
            s.TextoIzq(335, y, e);
            s.TextoDer(525, y, v);
            if (!veredicto.isEmpty()) s.TextoDer(620, y, veredicto);
        };
        der(344, "< Qn :", FormatoVB(Divide(bajo, n), "##0.00 %"), QString());
        der(369, "> Qn :", FormatoVB(Divide(n - bajo, n), "##0.00 %"), QString());
        const double sg = r.Abajo ? -1 : 1;
        const QString signo = r.Abajo ? "< " : "> ";
        der(394, signo + "1 " + T(13) + " (" + V(r.Qn + sg * r.T) + ", " + QString::number(r.c) + ")",
            FormatoVB(double(r.T1), "##0"), Veredicto(r.FallaT1));
        der(419, signo + "2 " + T(13) + " (" + V(r.Qn + sg * 2 * r.T) + ", 0)", FormatoVB(double(r.T2), "##0"),
            Veredicto(r.FallaT2));
    }
};

}  // namespace

void DibujaHistoCon(Salida& s, const ResultadoCon& r, const DibujoHisto& d) {
    if (r.n == 0) {
        LineaPaginaVacia(s, d.Col ? d.Col->Clave : QString(), MotivoPaginaVacia(0, 1));
        return;
    }
    PaginaCon p{s, r, d, d.Col ? d.Col->FmtDato : QString()};
    if (p.fv.trimmed().isEmpty()) p.fv = "0.000";
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (!d.Monitor && d.Encabezado) d.Encabezado();
    if (d.Monitor) p.Grafica(22, 293);
    else p.Grafica(98, 302);
    if (d.Monitor && !s.Imprimiendo) p.Compacta();
    else p.Completa();
}

}  // namespace kstr
