#include "charts/MinMaxDibujo.h"

#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <algorithm>

namespace kstr {

DisposicionMinMax DisposicionMinMax::De(bool monitor) {
    return monitor ? DisposicionMinMax{16, 343} : DisposicionMinMax{100, 362};
}

namespace {
int Entero(double v) { return int(RedondeoVB(v)); }
QString T(const Salida& s, int i, int tabla) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, tabla); }
}  // namespace

void DibujaMinMax(Salida& s, const ResultadoMinMax& r, const DibujoAtr& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const int k = r.g;
    if (k < 1) return;
    const DisposicionMinMax g = DisposicionMinMax::De(d.Monitor);
    constexpr int xIzq = DisposicionMinMax::XIzq, xDer = DisposicionMinMax::XDer;
    const int top = g.Top, bottom = g.Bottom;
    const int xUlt = XUltimoPunto(xIzq, xDer, k, std::max<int>(1, r.PuntosEje));
    const double h = bottom - top, a = 0.005 * h;
    auto y = [&](double v) { return Entero(top + h * (1 - Divide(v - r.VMin, r.VMax - r.VMin))); };

    PaginaPeriodo(s, d, 624, 475);
    const int yT = d.Monitor ? 382 : 403;
    if (const int p = TituloPeriodo(gp.AgrupaAtr)) s.TextoIzq(98, yT, T(s, p, 12));
    if (!d.Monitor)
        for (int i = 0; i < 3; ++i) s.TextoIzq(180 + 60 * i, yT, T(s, 1 + i, 51));
    const std::array<int, 3> filas = d.Monitor ? std::array<int, 3>{406, 430, 454} : std::array<int, 3>{422, 439, 456};
    const QString fmt = d.Col->FmtEstad.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtEstad.trimmed();
    auto num = [&](double v) { return FormatoNum(v, fmt).trimmed(); };
    const std::array<double, 3> limites{r.LimiteSup, r.LineaCentral, r.LimiteInf};
    const std::array<int, 3> cuentas{r.g, r.Sobre, r.Bajo};
    for (int i = 0; i < 3; ++i) {
        const size_t q = size_t(i);
        const int yf = filas[q];
        s.TextoIzq(98, yf, T(s, 8 + i, 51));
        s.TextoIzq(d.Monitor ? 284 : 380, yf, T(s, 11 + i, 51));
        s.TextoIzq(d.Monitor ? 480 : 520, yf, T(s, 14 + i, 51));
        if (!d.Monitor) {
            s.TextoDer(210, yf, num(r.Maximos[q]));
            s.TextoDer(330, yf, num(r.Minimos[q]));
        }
        s.TextoDer(d.Monitor ? 246 : 270, yf, num(r.Medias[q]));
        s.TextoDer(d.Monitor ? 427 : 490, yf, num(limites[q]));
        s.TextoDer(600, yf, FormatoVB(cuentas[q], "######0").trimmed());
    }

    // The series: 1 mean, 2 and 3 control limits, 4 largest, 5 smallest, 6 and 7 specification.
    SeriesGraf sg;
    sg.PosSerie.Dimensiona(k, 7);
    sg.ValSerie.Dimensiona(k, 7);
    sg.BitsAlarma.Dimensiona(k, 1);
    for (int i = 1; i <= k; ++i) {
        const size_t q = size_t(i);
        for (int c = 1; c <= 7; ++c) sg.PosSerie(i, c) = i;
        const double v[] = {0, r.Media[q], r.Lsc[q], r.Lic[q], r.Max[q], r.Min[q], r.Lse[q], r.Lie[q]};
        for (int c = 1; c <= 7; ++c) sg.ValSerie(i, c) = v[c];
    }

    s.MarcoGraf(66, Entero(top - 5 * a), 620, Entero(bottom + 5 * a), 0, 10);
    s.RectanguloDegradado(68, top - 3 * a, 618, bottom + 3 * a, s.Color(3), false);
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    auto areas = [&](bool opacas) {
        AreasPeriodo(s, sg, 6, 7, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, d.Col->Limit.trimmed(), opacas);
    };
    if (espec && !s.Imprimiendo) areas(true);
    s.RectanguloDegradado(xIzq, y(r.LimiteSup), xDer, y(r.LimiteInf), s.Color(4), false);
    if (espec) areas(s.Imprimiendo);
    o.ForeColor = s.Color(14);
    s.Escala("V", r.VMin, r.VMax, 57, top, 57, bottom, 10);

    EtiquetasPeriodo(s, gp, r.Grupos, d, xIzq, xUlt, bottom + 16, top, bottom);

    s.EstiloLinea(0);
    o.Linea(xIzq, y(r.LineaCentral), xDer, y(r.LineaCentral), s.Color(14));
    TrazaSerie(s, sg, 2, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 13, 0, -1, 1);
    TrazaSerie(s, sg, 3, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 13, 0, -1, 1);
    LineasMinMax(s, sg, 4, 5, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 12, 1, 1);
    TrazaSerie(s, sg, 1, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 12, 1, 0, 1);
}

}  // namespace kstr
