#include "charts/G3DDibujo.h"

#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <algorithm>
#include <cmath>

namespace kstr {

DisposicionG3D DisposicionG3D::De(bool monitor) {
    if (monitor) return {{0, 13, 234, 361}, {0, 197, 342, 469}, 210};
    return {{0, 92, 265, 376}, {0, 233, 360, 471}, 243};
}

namespace {

int Entero(double v) { return int(std::lround(v)); }
constexpr std::array<int, 4> kDivisiones{0, 7, 4, 4};   // row ticks and scale intervals by panel
constexpr double kFinEtiquetas = 511;                    // point labels end short of the text column

struct Panel {
    int top = 0, bottom = 0;
    double max = 0, min = 0;
    int Y(double v) const { return YValor(v, top, bottom, max, min); }
    double a() const { return (bottom - top) * 0.005; }
};

QString T27(const Salida& s, int i) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, 27); }

// The text column of the newest segment: each panel's limits and counts, the subgroups and
// the two capability indices.
void ColumnaTextos(Salida& s, const ResultadoG3D& r, const TramoG3D& t, const DibujoG3D& d) {
    const bool m = d.Monitor, control = d.Col->Etapa.trimmed() == "C";
    const QString fmt = d.Col->FmtDato.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtDato.trimmed();
    auto num = [&](double v) { return FormatoNum(v, fmt).trimmed(); };
    auto cuenta = [](int v) { return FormatoVB(v, "######0").trimmed(); };
    const int item0 = m ? 20 : 13, paso = m ? 20 : 17, xDer = m ? 638 : 637;
    auto renglones = [&](double sup, double centro, double inf, int sobre, int bajo) {
        return std::vector<std::pair<QString, QString>>{{T27(s, item0), num(sup)},
                                                        {T27(s, item0 + 1), num(centro)},
                                                        {T27(s, item0 + 2), num(inf)},
                                                        {T27(s, item0 + 3), cuenta(sobre)},
                                                        {T27(s, item0 + 4), cuenta(bajo)}};
    };
    s.RectanguloDegradado(513, m ? 6 : 85, xDer, m ? 474 : 475, s.Color(5), true);
    s.RectanguloDegradado(513, m ? 144 : 199, xDer, m ? 222 : 259, s.Color(1), true);
    s.RectanguloDegradado(513, m ? 222 : 259, xDer, m ? 350 : 367, s.Color(5), true);
    BloqueLeyenda(s, m ? 16 : 90, T27(s, control ? 3 : 1), 520, 636, m ? 38 : 109, paso,
                  renglones(t.UclX, t.CentroX, t.LclX, t.SobreX, t.BajoX));
    BloqueLeyenda(s, m ? 228 : 263, T27(s, control ? 37 : 8), 520, 636, m ? 250 : 282, paso,
                  renglones(t.UclM, t.CentroM, t.LclM, t.SobreM, t.BajoM));
    BloqueLeyenda(s, m ? 355 : 370, T27(s, 2), 520, 636, m ? 377 : 389, paso,
                  renglones(t.UclR, t.CentroR, t.LclR, t.SobreR, t.BajoR));

    ObjSalida& o = s.O();
    o.ForeColor = s.Color(9);
    const QString ind = s.GrafParm.IndiceHab.trimmed().toUpper();
    const bool pp = ind == "PP" || ind == "1/PP";
    const QString aviso = s.Lang.T(33, 27);
    const int y1 = m ? 150 : 204, y2 = m ? 175 : 221, y3 = m ? 200 : 238;
    s.TextoIzq(516, y1, T27(s, 18));
    s.TextoDer(636, y1, cuenta(t.k) + " x " + QString::number(r.n));
    s.TextoIzq(516, y2, QString(pp ? "Pp: " : "Cp: ") + (t.SobreM + t.BajoM > 0 ? aviso : QString()));
    // Without spread the monitor layout leaves the first index empty.
    if (!r.TextoCp.isEmpty() && !(m && r.Hab.Plano)) s.TextoDer(636, y2, r.TextoCp);
    s.TextoIzq(516, y3, QString(pp ? "Ppk: " : "Cpk: ") + (t.SobreX + t.BajoX > 0 ? aviso : QString()));
    if (!r.TextoCpk.isEmpty()) s.TextoDer(636, y3, r.TextoCpk);
}

}  // namespace

void DibujaG3D(Salida& s, const ResultadoG3D& r, const DibujoG3D& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const DisposicionG3D g = DisposicionG3D::De(d.Monitor);
    const std::array<Panel, 4> pan{Panel{}, Panel{g.Top[1], g.Bottom[1], r.MaxX, r.MinX},
                                   Panel{g.Top[2], g.Bottom[2], r.MaxM, r.MinM},
                                   Panel{g.Top[3], g.Bottom[3], r.MaxR, r.MinR}};
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const QString tipo = d.Col->Limit.trimmed(), clave = d.Col->Clave.trimmed();
    const int eje = std::max(1, r.PuntosEje);
    const TramoG3D* ultimo = nullptr;
    for (const TramoG3D& t : r.Tramos)
        if (t.k > 0) ultimo = &t;
    bool primero = true;
    for (const TramoG3D& t : r.Tramos) {
        if (t.k < 1) {
            o.ForeColor = s.Color(10);
            o.Imprime(s.Lang.T(27, 27));
            continue;
        }
        if (primero) {
            s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
            if (!d.Monitor && d.Encabezado) d.Encabezado();
        }
        if (&t == ultimo) ColumnaTextos(s, r, t, d);
        // The last segment's bands and lines reach the right edge of the plot.
        const bool alFinal = &t == &r.Tramos.back();
        int xL = Entero(60 + (442.0 * t.PuntoIni - 442) / eje + 1);
        int xR = Entero(60 + 442.0 * t.PuntoFin / eje - 1);
        if (primero) --xL;
        if (alFinal) ++xR;
        const int xFin = alFinal ? 502 : xR;
        const int ranuras = t.PuntoFin - t.PuntoIni + 1;
        // The subgroups fill their slots; an incomplete last subgroup has a slot and no point.
        const int xS = Entero(xL + double(xR - xL) * t.k / ranuras);
        const int e = alFinal ? eje - (t.PuntoIni - 1) : t.k;

        SeriesGraf sg;
        sg.PosSerie.Dimensiona(t.k, 5);
        for (int v = 1; v <= t.k; ++v)
            for (int c = 1; c <= 5; ++c) sg.PosSerie(v, c) = v;
        sg.ValSerie = t.Serie;
        sg.BitsAlarma = t.Bits;
        auto linea = [&](const Panel& p, double a, double b, int estilo, int color) {
            s.EstiloLinea(estilo);
            o.Linea(xL, p.Y(a), xFin, p.Y(b), s.Color(color));
        };
        // Panels: 1 means (series 1), 2 moving ranges (series 5), 3 ranges (series 2).
        for (int i = 1; i <= 3; ++i) {
            const Panel& p = pan[size_t(i)];
            const double a = p.a();
            if (primero) {
                s.MarcoGraf(58, Entero(p.top - 5 * a), 504, Entero(p.bottom + 5 * a), 0, kDivisiones[size_t(i)]);
                s.RectanguloDegradado(60, p.top - 3 * a, 502, p.bottom + 3 * a, s.Color(3), false);
            }
            if (i == 1) {
                auto areas = [&](bool opacas) {
                    if (tipo == "B" || tipo == "S")
                        TrazaSerie(s, sg, 3, xL, p.top, xS, p.bottom, t.k, p.max, p.min, 2, 0, opacas ? 4 : 2, 1);
                    if (tipo == "B" || tipo == "I")
                        TrazaSerie(s, sg, 4, xL, p.top, xS, p.bottom, t.k, p.max, p.min, 2, 0, opacas ? 5 : 3, 1);
                };
                if (espec && !s.Imprimiendo) areas(true);
                const double du = t.UclX - t.CentroX, dl = t.CentroX - t.LclX;
                const double c1 = t.CentroEn(1), c2 = t.CentroEn(e);
                if (gp.AjustaLimites && t.Pendiente != 0)
                    s.CajaRellena(xL, p.Y(c1 + du), xFin, p.Y(c2 + du), xL, p.Y(c1 - dl), s.Color(4));
                else
                    s.RectanguloDegradado(xL, p.Y(t.UclX), xFin, p.Y(t.LclX), s.Color(4), false);
                if (espec) areas(s.Imprimiendo);
                for (double f : {2.0 / 3, 1.0 / 3, -1.0 / 3, -2.0 / 3}) linea(p, c1 - dl * f, c2 - dl * f, 2, 13);
                linea(p, c1, c2, 0, 14);
                linea(p, c1 + du, c2 + du, 3, 14);
                linea(p, c1 - dl, c2 - dl, 3, 14);
            } else {
                const double lcl = i == 2 ? t.LclM : t.LclR, cl = i == 2 ? t.CentroM : t.CentroR,
                             ucl = i == 2 ? t.UclM : t.UclR;
                s.RectanguloDegradado(xL, p.Y(ucl), xFin, p.Y(lcl), s.Color(4), false);
                linea(p, cl, cl, 0, 14);
                linea(p, ucl, ucl, 3, 13);
                linea(p, lcl, lcl, 3, 13);
            }
            s.EstiloLinea(0);
            const int serie = i == 1 ? 1 : i == 2 ? 5 : 2;
            TrazaSerie(s, sg, serie, xL, p.top, xS, p.bottom, t.k, p.max, p.min, 12, 1, 0, i == 2 ? 2 : 1);
            if (primero) s.Escala("V", p.min, p.max, xL - 11, p.top, xL - 11, p.bottom, kDivisiones[size_t(i)]);
            if (i == 1 && gp.Bitacoras.trimmed() == "S")
                NotasBitacora(
                    s, clave, xL, xR, ranuras, t.k, [&](int v) { return p.Y(t.X(v)); },
                    [&](int v) {
                        QStringList l;
                        for (size_t f : r.FilasDe(*d.Filas, t.PuntoIni - 1 + v))
                            if (!(*d.Filas)[f].Bitacora.isNull()) l << (*d.Filas)[f].Log();
                        return l;
                    });
        }

        // Point labels between the mean and the moving-range panels, with the grid lines.
        std::vector<QString> etiquetas(size_t(t.k + 1));
        auto etiqueta = [&](int v) {
            EtiquetaPunto(etiquetas, v, CampoDeFila((*d.Filas)[r.FilaUltima[size_t(t.PuntoIni - 1 + v)]], clave), gp, d.Claves);
            return etiquetas[size_t(v)];
        };
        // The row stands no lower than the middle of the gap between the two panels' frames,
        // so that a tall font touches neither.
        const double hueco = (pan[1].bottom + 5 * pan[1].a() + pan[2].top - 5 * pan[2].a()) / 2;
        const int yEt = std::min(g.EtiquetaY, Entero(hueco - o.TextHeight("0") / 2));
        const bool malla = gp.MallaVertical.trimmed() == "S";
        const Panel& pr = pan[3];
        EtiquetasEje(s, gp, xL, xR, ranuras, t.k, yEt, kFinEtiquetas, etiqueta, [&](int x) {
            if (!malla) return;
            s.EstiloLinea(2);
            const uint32_t c = s.Color(11);
            if (d.Monitor) {
                o.Linea(x, 9, x, 201, c);
                o.Linea(x, 230, x, 346, c);
            } else {
                o.Linea(x, 88, x, 237, c);
                o.Linea(x, 261, x, 364, c);
            }
            o.Linea(x, pr.top - 4, x, pr.bottom + 4, c);
            s.EstiloLinea(0);
        });
        primero = false;
    }
}

}  // namespace kstr
