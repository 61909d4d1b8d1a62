#include "charts/EWMADibujo.h"

#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <cmath>

namespace kstr {

DisposicionEWMA DisposicionEWMA::De(bool monitor) {
    return monitor ? DisposicionEWMA{14, 261, 314, 466, 282, 7, 269, 308, 472}
                   : DisposicionEWMA{96, 282, 323, 466, 296, 90, 288, 317, 472};
}

namespace {

int Entero(double v) { return int(std::lround(v)); }
constexpr double kFinEtiquetas = 511;   // point labels end short of the side panel
constexpr int kXIzq = 60, kXDer = 502;   // the plot area, where clicks find points

QString T57(const Salida& s, int i) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, 57); }

void PanelLateral(Salida& s, const ResultadoEWMA& r, const DibujoEWMA& d) {
    ObjSalida& o = s.O();
    const QString fmt = d.Col->FmtEstad.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtEstad.trimmed();
    auto num = [&](double v) { return FormatoNum(v, fmt).trimmed(); };
    auto cuenta = [](double v) { return FormatoVB(v, "######0").trimmed(); };
    const std::array<int, 2> tit = TitulosEWMA(r.Individuales, d.Col->Etapa);
    using Renglones = std::vector<std::pair<QString, QString>>;
    auto renglones = [&](int item0, std::initializer_list<QString> valores) {
        Renglones l;
        for (const QString& v : valores) l.emplace_back(T57(s, item0 + int(l.size())), v);
        return l;
    };
    if (!d.Monitor) {
        s.RectanguloDegradado(513, 85, 637, 475, s.Color(5), true);
        s.RectanguloDegradado(513, 254, 637, 314, s.Color(1), true);
        BloqueLeyenda(s, 93, T57(s, tit[0]), 520, 636, 112, 17,
                      renglones(10, {num(r.MaxZ), num(r.MediaDatos), num(r.MinZ), num(r.LSC), num(r.Centro),
                                     num(r.LIC), cuenta(r.SobreZ), cuenta(r.BajoZ)}));
        BloqueLeyenda(s, 319, T57(s, tit[1]), 520, 636, 338, 17,
                      renglones(10, {num(r.MaxR), num(r.RangoMedioDatos), num(r.MinR), num(r.LSCR), num(r.CentroR),
                                     num(r.LICR), cuenta(r.SobreR), cuenta(r.BajoR)}));
        const QString ind = s.GrafParm.IndiceHab.trimmed().toUpper();
        const bool pp = ind == "PP" || ind == "1/PP";
        o.ForeColor = s.Color(9);
        s.TextoIzq(516, 259, T57(s, 18));
        s.TextoDer(636, 259, cuenta(r.m) + " x " + cuenta(r.n));
        s.TextoIzq(516, 276, QString(pp ? "Pp:" : "Cp:") + (r.SobreR + r.BajoR > 0 ? T57(s, 33) : QString()));
        if (!r.TextoCp.isEmpty()) s.TextoDer(636, 276, r.TextoCp);
        s.TextoIzq(516, 293, QString(pp ? "Ppk:" : "Cpk:") + (r.SobreZ + r.BajoZ > 0 ? T57(s, 33) : QString()));
        if (!r.TextoCpk.isEmpty()) s.TextoDer(636, 293, r.TextoCpk);
    } else {
        s.RectanguloDegradado(514, 6, 638, 472, s.Color(5), true);
        s.RectanguloDegradado(514, 221, 638, 269, s.Color(1), true);
        BloqueLeyenda(s, 20, T57(s, tit[0]), 519, 636, 52, 32,
                      renglones(20, {num(r.LSC), num(r.Centro), num(r.LIC), cuenta(r.SobreZ), cuenta(r.BajoZ)}));
        BloqueLeyenda(s, 286, T57(s, tit[1]), 519, 636, 317, 31,
                      renglones(20, {num(r.LSCR), num(r.CentroR), num(r.LICR), cuenta(r.SobreR), cuenta(r.BajoR)}));
        o.ForeColor = s.Color(9);
        s.TextoIzq(519, 235, T57(s, 25));
        s.TextoDer(636, 235, cuenta(r.m));
    }
}

}  // namespace

QStringList BitacorasPunto(const std::vector<FilaGVar>& filas, const std::vector<uint32_t>& filaValor, int n, int i) {
    QStringList l;
    for (int q = 0; q < n; ++q) {
        const size_t j = size_t(i - 1) * size_t(n) + size_t(q);
        const FilaGVar& f = filas[filaValor.empty() ? j : filaValor[j]];
        if (!f.Bitacora.isNull()) l << f.Log();
    }
    return l;
}

void EtiquetasPuntos(Salida& s, GrafParmRec& gp, int left, int right, int ranuras, int k, int y,
                     const std::vector<FilaGVar>& filas, const std::function<size_t(int)>& filaPunto,
                     const QString& clave, const QStringList& claves, const std::array<int, 4>& malla) {
    ObjSalida& o = s.O();
    std::vector<QString> etiquetas(size_t(k + 1));
    auto etiqueta = [&](int i) {
        EtiquetaPunto(etiquetas, i, CampoDeFila(filas[filaPunto(i)], clave), gp, claves);
        return etiquetas[size_t(i)];
    };
    const bool conMalla = gp.MallaVertical.trimmed() == "S";
    EtiquetasEje(s, gp, left, right, ranuras, k, y, kFinEtiquetas, etiqueta, [&](int x) {
        if (!conMalla) return;
        s.EstiloLinea(2);
        o.Linea(x, malla[0], x, malla[1], s.Color(11));
        o.Linea(x, malla[2], x, malla[3], s.Color(11));
        s.EstiloLinea(0);
    });
}

void DibujaEWMA(Salida& s, const ResultadoEWMA& r, const DibujoEWMA& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const DisposicionEWMA g = DisposicionEWMA::De(d.Monitor);
    o.CajaLlena(0, 0, 640, 480, s.Color(0));
    if (!d.Monitor && d.Encabezado) d.Encabezado();
    PanelLateral(s, r, d);

    const int eje = std::max(1, r.PuntosEje), ranuras = std::max(1, r.Puntos), m = r.m;
    const int left = 60, right = Entero(59 + 442.0 * ranuras / eje) + 1;
    // The points fill the slots of the complete ones (an incomplete last subgroup has a slot).
    const int xS = Entero(left + double(right - left) * m / ranuras);
    SeriesGraf sg;
    sg.PosSerie.Dimensiona(m, 2);
    sg.ValSerie.Dimensiona(m, 2);
    sg.BitsAlarma.Dimensiona(m, 2);
    for (int k = 1; k <= m; ++k)
        for (int c = 1; c <= 2; ++c) {
            sg.PosSerie(k, c) = k;
            sg.ValSerie(k, c) = r.Val(k, c);
            sg.BitsAlarma(k, c) = r.Bits(k, c);
        }

    // One plot: frame, background, band, centre and limit lines, series and scale.
    auto plot = [&](int top, int bottom, double max, double min, int col, int divisiones, double centro, double lic,
                    double lsc, int alargue, int primero) {
        const double u = (bottom - top) * 0.005;
        auto y = [&](double v) { return YValor(v, top, bottom, max, min); };
        s.MarcoGraf(kXIzq - 2, Entero(top - 5 * u), kXDer + 2, Entero(bottom + 5 * u), 0,
                    divisiones);
        s.RectanguloDegradado(kXIzq, top - 3 * u, kXDer, bottom + 3 * u, s.Color(3), false);
        s.RectanguloDegradado(left, y(lic), kXDer, y(lsc), s.Color(4), false);
        s.EstiloLinea(0);
        o.Linea(left - alargue, y(centro), kXDer + alargue, y(centro), s.Color(14));
        s.EstiloLinea(3);
        o.Linea(left - alargue, y(lsc), kXDer + alargue, y(lsc), s.Color(13));
        o.Linea(left - alargue, y(lic), kXDer + alargue, y(lic), s.Color(13));
        s.EstiloLinea(0);
        TrazaSerie(s, sg, col, left, top, xS, bottom, m, max, min, 12, 1, 0, primero);
        s.Escala("V", min, max, left - 11, top, left - 11, bottom, divisiones);
    };
    plot(g.SupTop, g.SupBottom, r.EjeMaxZ, r.EjeMinZ, 1, 8, r.Centro, r.LIC, r.LSC, 0, 1);
    const QString clave = d.Col->Clave.trimmed();
    if (!d.Monitor && gp.Bitacoras.trimmed() == "S")
        NotasBitacora(
            s, clave, left, right, ranuras, m,
            [&](int i) { return YValor(r.Val(i, 1), g.SupTop, g.SupBottom, r.EjeMaxZ, r.EjeMinZ); },
            [&](int i) { return BitacorasPunto(*d.Filas, r.FilaValor, r.n, i); });
    plot(g.InfTop, g.InfBottom, r.EjeMaxR, r.EjeMinR, 2, 6, r.CentroR, r.LICR, r.LSCR, d.Monitor ? 0 : 2,
         r.Individuales ? 2 : 1);

    EtiquetasPuntos(s, gp, left, right, ranuras, m, g.EtiquetaY, *d.Filas, [&](int k) { return r.FilaPunto(k); }, clave,
                    d.Claves, {g.MallaSup1, g.MallaSup2, g.MallaInf1, g.MallaInf2});
}

}  // namespace kstr
