#include "charts/GroupDibujo.h"

#include "charts/EWMADibujo.h"
#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <cmath>

namespace kstr {

namespace {

int Entero(double v) { return int(std::lround(v)); }
constexpr int kXIzq = 60, kXDer = 502;

QString T(const Salida& s, int i, int tabla) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, tabla); }

struct Geometria {
    int SupTop, SupBottom, InfTop, InfBottom, EtiquetaY, MallaSup1, MallaSup2, MallaInf1, MallaInf2;
};

void PanelLateral(Salida& s, const ResultadoGroup& r, const DibujoGroup& d) {
    ObjSalida& o = s.O();
    const QString fmt = d.Col->FmtEstad.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtEstad.trimmed();
    auto num = [&](double v) { return FormatoNum(v, fmt).trimmed(); };
    auto pos = [&](int serie) { return TextoPosicion(r.MasVeces[size_t(serie)], r.Parte[size_t(serie)]); };
    const bool mon = d.Monitor;
    const int xEt = mon ? 519 : 520;
    if (!mon) {
        s.RectanguloDegradado(513, 85, 638, 475, s.Color(5), true);
        s.RectanguloDegradado(513, 254, 638, 314, s.Color(1), true);
    } else {
        s.RectanguloDegradado(514, 7, 638, 472, s.Color(5), true);
        s.RectanguloDegradado(514, 210, 638, 278, s.Color(1), true);
    }
    // Five lines per panel: largest, mean, smallest, then (a line lower on the full page) the
    // positions most often the largest and the smallest.
    const std::array<QString, 5> etiquetas{T(s, 10, 27), T(s, 11, 27), T(s, 12, 27), T(s, 4, 60), T(s, 5, 60)};
    auto bloque = [&](int yTitulo, int titulo, int y0, int paso, int y3, std::array<QString, 5> v) {
        BloqueLeyenda(s, yTitulo, T(s, titulo, 60), xEt, 636, y0, paso,
                      {{etiquetas[0], v[0]}, {etiquetas[1], v[1]}, {etiquetas[2], v[2]}});
        BloqueLeyenda(s, 0, QString(), xEt, 636, y3, paso, {{etiquetas[3], v[3]}, {etiquetas[4], v[4]}});
    };
    if (!mon) {
        bloque(93, 2, 112, 17, 180, {num(r.Mayor), num(r.MediaGeneral), num(r.Menor), pos(2), pos(3)});
        bloque(319, 3, 338, 17, 406, {num(r.EjeMaxInf), num(r.MediaCambio), num(r.EjeMinInf), pos(4), pos(5)});
        o.ForeColor = s.Color(9);
        s.TextoIzq(516, 276, T(s, 18, 27));
        s.TextoDer(636, 276, FormatoVB(r.m, "######0").trimmed() + " x " + QString::number(r.n));
    } else {
        bloque(20, 2, 52, 32, 148, {num(r.Mayor), num(r.MediaGeneral), num(r.Menor), pos(2), pos(3)});
        bloque(291, 3, 322, 31, 415, {num(r.EjeMaxInf), num(r.MediaCambio), num(r.EjeMinInf), pos(4), pos(5)});
        o.ForeColor = s.Color(9);
        s.TextoIzq(519, 235, T(s, 25, 27));
        s.TextoDer(636, 235, FormatoVB(r.m, "######0").trimmed());
    }
}

}  // namespace

QString TextoPosicion(int posicion, double parte) {
    return FormatoVB(posicion, "##0").trimmed() + " (" + FormatoVB(parte * 100, "##0.0").trimmed() + "%)";
}

void DibujaGroup(Salida& s, const ResultadoGroup& r, const DibujoGroup& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const bool mon = d.Monitor;
    const Geometria g = mon ? Geometria{15, 264, 314, 466, 280, 10, 271, 307, 473}
                            : Geometria{96, 282, 323, 466, 296, 90, 288, 317, 472};
    o.CajaLlena(0, 0, 640, 480, s.Color(0));
    if (!mon && d.Encabezado) d.Encabezado();
    PanelLateral(s, r, d);

    const int eje = std::max(1, r.PuntosEje), ranuras = std::max(1, r.Puntos), m = r.m;
    const int left = 60, right = Entero(59 + 442.0 * ranuras / eje) + 1;
    const int xS = Entero(left + double(right - left) * m / ranuras);
    SeriesGraf sg;
    sg.PosSerie.Dimensiona(m, 7);
    sg.ValSerie.Dimensiona(m, 7);
    sg.BitsAlarma.Dimensiona(m, 7);
    for (int k = 1; k <= m; ++k)
        for (int c = 1; c <= 7; ++c) {
            sg.PosSerie(k, c) = k;
            sg.ValSerie(k, c) = r.Val(k, c);
        }
    // Positions of the extremes of series `serie` beside its points, in colour 11.
    auto rotula = [&](int serie, int top, int bottom, double max, double min, int dx, int dy) {
        o.ForeColor = s.Color(11);
        for (int k = 1; k <= m; ++k) {
            const int p = r.Posicion[size_t(k)][size_t(serie)];
            if (p <= 0) continue;
            const int x = Entero(left + double(xS - left) / m * (k - 0.5)) + dx;
            s.TextoCen(x, YValor(r.Val(k, serie), top, bottom, max, min) + dy, QString::number(p));
        }
    };
    auto marco = [&](int top, int bottom, int divisiones) {
        const double u = (bottom - top) * 0.005;
        s.MarcoGraf(kXIzq - 2, Entero(top - 5 * u), kXDer + 2, Entero(bottom + 5 * u), 0, divisiones);
        s.RectanguloDegradado(kXIzq, top - 3 * u, kXDer, bottom + 3 * u, s.Color(3), false);
    };

    // Upper panel.
    const int st = g.SupTop, sb = g.SupBottom;
    const double smax = r.EjeMaxSup, smin = r.EjeMinSup;
    marco(st, sb, 8);
    if (gp.LimEspec.trimmed().endsWith('E')) {
        const QString k = d.Col->Limit.trimmed();
        const bool opacas = s.Imprimiendo;
        if (k == "B" || k == "S") TrazaSerie(s, sg, 6, left, st, xS, sb, m, smax, smin, 2, 0, opacas ? 4 : 2, 1);
        if (k == "B" || k == "I") TrazaSerie(s, sg, 7, left, st, xS, sb, m, smax, smin, 2, 0, opacas ? 5 : 3, 1);
    }
    s.EstiloLinea(0);
    LineasMinMax(s, sg, 2, 3, left, st, xS, sb, m, smax, smin, 13, 1, 1);
    TrazaSerie(s, sg, 1, left, st, xS, sb, m, smax, smin, 12, 1, 0, 1);
    TrazaSerie(s, sg, 2, left, st, xS, sb, m, smax, smin, 12, 0, 0, 1);
    TrazaSerie(s, sg, 3, left, st, xS, sb, m, smax, smin, 12, 0, 0, 1);
    s.Escala("V", smin, smax, left - 11, st, left - 11, sb, 8);
    const QString clave = d.Col->Clave.trimmed();
    if (!mon && gp.Bitacoras.trimmed() == "S")
        NotasBitacora(
            s, clave, left, right, ranuras, m, [&](int i) { return YValor(r.Val(i, 1), st, sb, smax, smin); },
            [&](int i) { return BitacorasPunto(*d.Filas, r.FilaValor, r.n, i); });
    rotula(2, st, sb, smax, smin, 0, -14);
    rotula(3, st, sb, smax, smin, 0, 1);

    // Lower panel.
    const int it = g.InfTop, ib = g.InfBottom;
    const double imax = r.EjeMaxInf, imin = r.EjeMinInf;
    marco(it, ib, 6);
    s.EstiloLinea(0);
    if (m > 1) {
        TrazaSerie(s, sg, 4, left, it, xS, ib, m, imax, imin, 12, 1, 0, 2);
        TrazaSerie(s, sg, 5, left, it, xS, ib, m, imax, imin, 12, 1, 0, 2);
    }
    s.Escala("V", imin, imax, left - 11, it, left - 11, ib, 6);
    rotula(4, it, ib, imax, imin, 0, -16);
    rotula(5, it, ib, imax, imin, 0, 3);

    // Point labels and the grid.
    EtiquetasPuntos(s, gp, left, right, ranuras, m, g.EtiquetaY, *d.Filas, [&](int k) { return r.FilaPunto(k); }, clave,
                    d.Claves, {g.MallaSup1, g.MallaSup2, g.MallaInf1, g.MallaInf2});
}

}  // namespace kstr
