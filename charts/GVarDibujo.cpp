/*
 * Paints a computed control chart, two stacked panels with a side legend, from a ResultadoGVar
 * whose points, limits and alarm bits are already worked out. DibujaGVar takes the limit segments
 * from left to right: the first drawable one lays the background, frames and scales, and the last
 * one brings the legend and carries its limit lines to the right edge. Both panels turn values
 * into page heights through YValor. Colour, font size and line style are state of the output
 * object, so the order of calls matters. The closing functions handle pages or panels with nothing
 * to draw and fit titles to a width.
 */
#include "charts/GVarDibujo.h"

#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <algorithm>
#include <cmath>

namespace kstr {

// The numbers follow the field order, and in both layouts the label row falls in the gap between
// the panels, as 296 does between 285 and 312.
DisposicionGVar DisposicionGVar::De(bool monitor) {
    return monitor ? DisposicionGVar{15, 266, 320, 469, 290} : DisposicionGVar{92, 285, 312, 466, 296};
}

namespace {
int Entero(double v) { return int(std::lround(v)); }
constexpr double kFinEtiquetas = 511;    // point labels end short of the legend boxes

// The text cut at its end to at most `ancho` units.
QString Recorta(ObjSalida& o, QString texto, double ancho) {
    while (!texto.isEmpty() && o.TextWidth(texto) > ancho) texto.chop(1);
    return texto;
}
}  // namespace

void BloqueLeyenda(Salida& s, int yTitulo, const QString& titulo, int xEt, int xVal, int y0, int paso,
                   const std::vector<std::pair<QString, QString>>& renglones) {
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(10);
    if (!titulo.isEmpty()) s.TextoIzq(516, yTitulo, titulo);
    int y = y0;
    for (const auto& [etiqueta, valor] : renglones) {
        // A label too long for its line is written smaller, down to four fifths of the size,
        // and what still does not fit is cut short of its value.
        const double ancho = xVal - o.TextWidth(valor) - 3 - xEt;
        const double tam = o.FontSize;
        while (o.FontSize > tam * 0.8 && o.TextWidth(etiqueta) > ancho) o.FontSize = std::max(tam * 0.8, o.FontSize - 0.25);
        s.TextoIzq(xEt, y, Recorta(o, etiqueta, ancho));
        // The value's width was measured at the full size, so the size has to be back before the
        // value is written and the next line measured.
        o.FontSize = tam;
        s.TextoDer(xVal, y, valor);
        y += paso;
    }
}

void NotasBitacora(Salida& s, const QString& clave, double x1, double x2, int ranuras, int k,
                   const std::function<int(int)>& yPunto, const std::function<QStringList(int)>& bitacoras,
                   double xFin) {
    ObjSalida& o = s.O();
    // With x1 = 60, x2 = 502 and 10 slots the width is 44.2, so point 1 stands at 82.1 and its
    // note starts at 86.
    const double w = Divide(x2 - x1, ranuras);
    for (int i = 1; i <= k; ++i) {
        int e = 0;
        for (const QString& log : bitacoras(i)) {
            QString nota = BitacoraParen(log, clave);
            if (nota.isEmpty()) continue;
            const int x = Entero(x1 + w * (i - 0.5) + 4);
            const int y = yPunto(i) - 6 + 11 * e;
            const double ancho = o.TextWidth(nota);
            // The cut assumes characters of average width: 20 characters taking 100 units with 60
            // left become 12. The max matters when the start is already past xFin, because
            // QString::left returns the whole text for a negative length.
            if (ancho > 0 && x + ancho > xFin) nota = nota.left(std::max(0, Entero(nota.size() * (xFin - x) / ancho)));
            o.ForeColor = s.Color(16);
            s.TextoIzq(x, y, nota);
            ++e;
        }
    }
}

CampoFila CampoDeFila(const FilaGVar& f, const QString& clave) {
    // The returned function holds a reference to the row, not a copy, so the row must outlive it.
    // Upper case on both sides makes the comparison ignore case.
    return [&f, c0 = clave.toUpper()](const QString& campo) -> QVariant {
        const QString c = campo.toUpper();
        if (c == "N") return f.N;
        if (c == "FECHA") return f.Fecha();
        if (c == "BITACORA") return f.Bitacora;
        if (c == c0) return f.Valor ? QVariant(*f.Valor) : QVariant();
        return f.Etiqueta;
    };
}

int YValor(double v, int top, int bottom, double maximo, double minimo) {
    // Page y grows downwards, so maximo lands on top and minimo on bottom. With a panel from 92 to
    // 285 and a scale from 0 to 10, 7.5 gives 92 + 193 * 0.25 = 140.25, so 140. Values beyond the
    // scale are not clamped.
    return Entero(top + (bottom - top) * (1 - Divide(v - minimo, maximo - minimo)));
}

namespace {

struct Panel {
    int top, bottom;
    double max, min;
    int Y(double v) const { return YValor(v, top, bottom, max, min); }
};

QString T27(const Salida& s, int i) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, 27); }

void Leyenda(Salida& s, const ResultadoGVar& r, const TramoGVar& t, const DibujoGVar& d) {
    ObjSalida& o = s.O();
    const QString fmt = d.Col->FmtEstad.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtEstad.trimmed();
    auto num = [&](double v) { return FormatoNum(v, fmt).trimmed(); };
    auto cuenta = [](int v) { return FormatoVB(v, "######0").trimmed(); };
    const std::array<int, 2> tit = TitulosPaneles(r.Modo, d.Col->Etapa);
    const QString ind = s.GrafParm.IndiceHab.trimmed().toUpper();
    const bool pp = ind == "PP" || ind == "1/PP";
    const bool fueraD = t.SobreD + t.BajoD > 0, fueraX = t.SobreX + t.BajoX > 0;
    // One panel's block: its title, then a line per value and the two counts.
    auto bloque = [&](int yTitulo, int titulo, int xEt, int xVal, int y0, int paso, int item0,
                      std::initializer_list<double> valores, int sobre, int bajo) {
        // The text number advances with the lines already in this list, which hides the outer r.
        // The order of valores must therefore match table 27: with item0 = 10, six values use
        // items 10 to 15 and the two counts 16 and 17.
        std::vector<std::pair<QString, QString>> r;
        for (double v : valores) r.emplace_back(T27(s, item0 + int(r.size())), num(v));
        for (int c : {sobre, bajo}) r.emplace_back(T27(s, item0 + int(r.size())), cuenta(c));
        BloqueLeyenda(s, yTitulo, T27(s, titulo), xEt, xVal, y0, paso, r);
    };
    if (!d.Monitor) {
        s.RectanguloDegradado(513, 85, 637, 254, s.Color(5), true);
        s.RectanguloDegradado(513, 254, 637, 314, s.Color(1), true);
        s.RectanguloDegradado(513, 314, 637, 475, s.Color(5), true);
        bloque(93, tit[0], 520, 634, 112, 17, 10, {t.MaxX, t.MediaDatos, t.MinX, t.UclX, t.Media, t.LclX}, t.SobreX,
               t.BajoX);
        bloque(319, tit[1], 520, 634, 338, 17, 10, {t.MaxD, t.MediaD, t.MinD, t.UclD, t.Disp, t.LclD}, t.SobreD,
               t.BajoD);
        o.ForeColor = s.Color(9);
        s.TextoIzq(516, 259, T27(s, 18));
        s.TextoDer(634, 259, cuenta(t.k) + " x " + QString::number(r.n));
        s.TextoIzq(516, 276, QString(pp ? "Pp: " : "Cp: ") + (fueraD ? T27(s, 33) : QString()));
        if (!r.TextoCp.isEmpty()) s.TextoDer(r.TextoCp == "-" ? 636 : 634, 276, r.TextoCp);
        s.TextoIzq(516, 293, QString(pp ? "Ppk: " : "Cpk: ") + (fueraX ? T27(s, 33) : QString()));
        if (!r.TextoCpk.isEmpty()) s.TextoDer(r.TextoCpk == "-" ? 636 : 634, 293, r.TextoCpk);
    } else {
        s.RectanguloDegradado(514, 7, 638, 211, s.Color(5), true);
        s.RectanguloDegradado(514, 211, 638, 279, s.Color(1), true);
        s.RectanguloDegradado(514, 279, 638, 473, s.Color(5), true);
        bloque(20, tit[0], 519, 636, 51, 31, 20, {t.UclX, t.Media, t.LclX}, t.SobreX, t.BajoX);
        bloque(292, tit[1], 519, 636, 323, 31, 20, {t.UclD, t.Disp, t.LclD}, t.SobreD, t.BajoD);
        o.ForeColor = s.Color(9);
        s.TextoIzq(519, 222, T27(s, 25));
        s.TextoDer(636, 222, cuenta(t.k));
        s.TextoIzq(519, 257, pp ? "Ppk:" : "Cpk:");
        s.TextoDer(636, 257, r.TextoCpk);
    }
}

// Log notes of each point's samples beside the point.
void Notas(Salida& s, const TramoGVar& t, const DibujoGVar& d, int x1, int x2, const Panel& p) {
    // The slots cover every point number of the segment, t.k only the complete subgroups, so an
    // incomplete last subgroup keeps its room and gets no note.
    NotasBitacora(
        s, d.Col->Clave.trimmed(), x1, x2, t.PuntoFin - t.PuntoIni + 1, t.k,
        [&](int i) { return p.Y(t.X[size_t(i)]); },
        [&](int i) {
            QStringList l;
            for (size_t fila : t.FilasPunto[size_t(i)])
                if (!(*d.Filas)[fila].Bitacora.isNull()) l << (*d.Filas)[fila].Log();
            return l;
        });
}

}  // namespace

// The segments hold row indexes, so d.Filas must be the same rows the result was computed from,
// and both Filas and Col must be set.
void DibujaGVar(Salida& s, const ResultadoGVar& r, const DibujoGVar& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const DisposicionGVar g = DisposicionGVar::De(d.Monitor);
    const Panel sup{g.SupTop, g.SupBottom, r.MaxX, r.MinX};
    const Panel inf{g.InfTop, g.InfBottom, r.MaxD, r.MinD};
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const int eje = std::max(1, r.PuntosEje);
    // Found before drawing starts, because the legend and the longer limit lines belong to the
    // last drawable segment, which need not be the last in the list.
    const TramoGVar* ultimo = nullptr;
    for (const TramoGVar& t : r.Tramos)
        if (t.Dibujable) ultimo = &t;
    bool primero = true;
    for (const TramoGVar& t : r.Tramos) {
        // A segment with too few points leaves only a message. It does not clear primero, so the
        // background and frames still come with the next drawable segment.
        if (!t.Dibujable) {
            o.ForeColor = s.Color(10);
            o.Imprime(s.Lang.T(27, 27));
            continue;
        }
        const bool esUltimo = &t == ultimo;
        if (primero) {
            o.CajaLlena(0, 0, 640, 480, s.Color(0));
            if (!d.Monitor && d.Encabezado) d.Encabezado();
        }
        if (esUltimo) Leyenda(s, r, t, d);
        // The plot is 442 units wide from x = 60, shared by eje slots. With 20 slots, points 1 to
        // 10 span 61 to 280 and points 11 to 20 span 282 to 501, which leaves a narrow gap where
        // the limits change; the corrections below move the outer ends to 60 and 502.
        int xL = Entero(60 + 442.0 * (t.PuntoIni - 1) / eje + 1);
        int xR = Entero(60 + 442.0 * t.PuntoFin / eje - 1);
        if (primero) --xL;
        if (esUltimo) ++xR;
        const int xFin = esUltimo ? 502 : xR;
        const int ranuras = t.PuntoFin - t.PuntoIni + 1;
        // The series fill the slots of their points (an incomplete last subgroup has a slot, no point).
        const int xS = Entero(xL + double(xR - xL) * t.k / ranuras);
        // Slot, counted within the segment, where the centre and limit lines end: 10 for a last
        // segment that starts at point 11 of 20. CalculaGVar uses the same formula to fit those
        // ends into the scale.
        const int ult = esUltimo ? eje - (t.PuntoIni - 1) : t.k;

        SeriesGraf sg;
        // One row per point, counted from 1. The value columns are upper panel, dispersion, upper
        // and lower specification, and TrazaSerie is told which one to trace by that number.
        sg.PosSerie.Dimensiona(t.k, 4);
        sg.ValSerie.Dimensiona(t.k, 4);
        sg.BitsAlarma.Dimensiona(t.k, 2);
        for (int i = 1; i <= t.k; ++i) {
            for (int c = 1; c <= 4; ++c) sg.PosSerie(i, c) = i;
            sg.ValSerie(i, 1) = t.X[size_t(i)];
            sg.ValSerie(i, 2) = t.D[size_t(i)];
            sg.ValSerie(i, 3) = t.LSE[size_t(i)];
            sg.ValSerie(i, 4) = t.LIE[size_t(i)];
            sg.BitsAlarma(i, 1) = t.BitsX[size_t(i)];
            sg.BitsAlarma(i, 2) = t.BitsD[size_t(i)];
        }

        // Upper panel.
        const double bd = (sup.bottom - sup.top) * 0.005;
        if (primero) {
            s.MarcoGraf(58, Entero(sup.top - 5 * bd), 504, Entero(sup.bottom + 5 * bd), 0, 8);
            s.RectanguloDegradado(60, sup.top - 3 * bd, 502, sup.bottom + 3 * bd, s.Color(3), false);
        }
        auto areas = [&](bool opacas) {
            const QString k = d.Col->Limit.trimmed();
            if (k == "B" || k == "S") TrazaSerie(s, sg, 3, xL, sup.top, xS, sup.bottom, t.k, sup.max, sup.min, 2, 0, opacas ? 4 : 2, 1);
            if (k == "B" || k == "I") TrazaSerie(s, sg, 4, xL, sup.top, xS, sup.bottom, t.k, sup.max, sup.min, 2, 0, opacas ? 5 : 3, 1);
        };
        // On screen the areas are traced twice, here under the control band and again over it in
        // the other mode; on paper they are traced once, after the band.
        if (espec && !s.Imprimiendo) areas(true);
        // The limits are kept as distances from the centre, so that they run parallel to it when
        // it slopes.
        const double du = t.UclX - t.Media, dl = t.Media - t.LclX;
        const double c1 = t.CentroEn(1), c2 = t.CentroEn(ult);
        if (gp.AjustaLimites && t.Pendiente != 0)
            s.CajaRellena(xL, sup.Y(c1 + du), xFin, sup.Y(c2 + du), xL, sup.Y(c1 - dl), s.Color(4));
        else
            s.RectanguloDegradado(xL, sup.Y(t.UclX), xFin, sup.Y(t.LclX), s.Color(4), false);
        if (espec) areas(!s.Imprimiendo ? false : true);
        // Leaves its line style set, hence the EstiloLinea(0) after each group of calls.
        auto linea = [&](const Panel& p, double a, double b, int estilo, int color) {
            s.EstiloLinea(estilo);
            o.Linea(xL, p.Y(a), xFin, p.Y(b), s.Color(color));
        };
        for (double z : {1.0 / 3, 2.0 / 3, -1.0 / 3, -2.0 / 3}) linea(sup, c1 + z * dl, c2 + z * dl, 2, 13);
        linea(sup, c1, c2, 0, 14);
        linea(sup, c1 + du, c2 + du, 3, 14);
        linea(sup, c1 - dl, c2 - dl, 3, 14);
        s.EstiloLinea(0);
        TrazaSerie(s, sg, 1, xL, sup.top, xS, sup.bottom, t.k, sup.max, sup.min, 12, 1, 0, 1);
        if (primero) s.Escala("V", sup.min, sup.max, xL - 11, sup.top, xL - 11, sup.bottom, 8);
        if (!d.Monitor && gp.Bitacoras.trimmed() == "S") Notas(s, t, d, xL, xR, sup);

        // Lower panel.
        const double bi = (inf.bottom - inf.top) * 0.005;
        if (primero) {
            s.MarcoGraf(58, Entero(inf.top - 5 * bi), 504, Entero(inf.bottom + 5 * bi), 0, 6);
            s.RectanguloDegradado(60, inf.top - 3 * bi, 502, inf.bottom + 3 * bi, s.Color(3), false);
        }
        s.RectanguloDegradado(xL, inf.Y(t.UclD), xFin, inf.Y(t.LclD), s.Color(4), false);
        linea(inf, t.Disp, t.Disp, 0, 14);
        linea(inf, t.UclD, t.UclD, 3, 13);
        linea(inf, t.LclD, t.LclD, 3, 13);
        s.EstiloLinea(0);
        // For individuals the last argument is 2 instead of 1: D[1] is no measured range but the
        // centre value that CalculaTramo puts there.
        TrazaSerie(s, sg, 2, xL, inf.top, xS, inf.bottom, t.k, inf.max, inf.min, 12, 1, 0,
                   r.Modo == ModoGVar::IRm ? 2 : 1);
        if (primero) s.Escala("V", inf.min, inf.max, xL - 11, inf.top, xL - 11, inf.bottom, 6);

        // Point labels and grid.
        std::vector<QString> etiquetas(size_t(t.k + 1));
        auto etiqueta = [&](int i) {
            const FilaGVar& f = (*d.Filas)[t.FilaUltima[size_t(i)]];
            EtiquetaPunto(etiquetas, i, CampoDeFila(f, d.Col->Clave.trimmed()), gp, d.Claves);
            return etiquetas[size_t(i)];
        };
        // In the normal layout the row of labels stands in the middle of the gap between the
        // two panels' frames, so that a tall font touches neither.
        const double hueco = (sup.bottom + 5 * bd + 2 + inf.top - 5 * bi - 2) / 2;
        // EtiquetaY is the lowest place allowed. In the normal layout the middle of the gap is
        // near 299, so text 10 units high starts at 294, while text 4 units high would start at
        // 297 and is held at 296.
        const int yEt = d.Monitor ? inf.top - 30 : std::min(g.EtiquetaY, Entero(hueco - o.TextHeight("0") / 2));
        const bool malla = gp.MallaVertical.trimmed() == "S";
        EtiquetasEje(s, gp, xL, xR, ranuras, t.k, yEt, kFinEtiquetas, etiqueta, [&](int x) {
            if (!malla) return;
            s.EstiloLinea(2);
            if (d.Monitor) {
                o.Linea(x, 8, x, 273, s.Color(11));
                o.Linea(x, inf.top - 6, x, inf.bottom + 6, s.Color(11));
            } else {
                o.Linea(x, 88, x, 289, s.Color(11));
                o.Linea(x, inf.top - 4, x, inf.bottom + 4, s.Color(11));
            }
            s.EstiloLinea(0);
        });
        primero = false;
    }
}

// The count is tested first, so no value at all gives 90 whatever the subgroup size; three values
// with m = 5 give 92.
int MotivoPaginaVacia(long valores, int m) { return valores == 0 ? 90 : m <= 1 ? 91 : 92; }

void LineaPaginaVacia(Salida& s, const QString& clave, int item) {
    s.O().ForeColor = 0;
    s.TextoIzq(0, 0, clave.trimmed().isEmpty() ? T27(s, item) : clave.trimmed() + ": " + T27(s, item));
}

void MotivoEnPanel(Salida& s, int x, int y, int ancho, const QString& clave, int item) {
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(10);
    const QString texto = clave.trimmed().isEmpty() ? T27(s, item) : clave.trimmed() + ": " + T27(s, item);
    const QStringList palabras = texto.split(' ', Qt::SkipEmptyParts);
    QString linea;
    double top = y;
    // The running height keeps its fraction and is rounded only for writing, so rounding errors do
    // not add up over several lines.
    auto escribe = [&] {
        s.TextoIzq(x, int(std::lround(top)), linea);
        top += o.TextHeight(linea);
        linea.clear();
    };
    for (const QString& p : palabras) {
        const QString mas = linea.isEmpty() ? p : linea + " " + p;
        // The test for an empty line lets a word wider than ancho stand alone on its line, without
        // a blank line before it.
        if (!linea.isEmpty() && o.TextWidth(mas) > ancho) escribe();
        linea = linea.isEmpty() ? p : linea + " " + p;
    }
    if (!linea.isEmpty()) escribe();
}

QString TituloEnAncho(ObjSalida& o, const QString& texto, const QString& fijo, double ancho) {
    if (o.TextWidth(texto) <= ancho) return texto;
    // The tail is protected only if the text really ends with it; otherwise the whole text is open
    // to cutting.
    const QString cola = !fijo.isEmpty() && texto.endsWith(fijo) ? fijo : QString();
    QString parte = texto.left(texto.size() - cola.size()).trimmed();
    const QString separa = cola.isEmpty() ? QString() : QStringLiteral(" ");
    while (!parte.isEmpty()) {
        // One character goes before each try, so "Temperatura Norte" with the tail "Norte" can
        // become "Temper… Norte". The last try is the ellipsis with the tail alone.
        parte.chop(1);
        const QString t = parte.trimmed() + QChar(0x2026) + separa + cola;
        if (o.TextWidth(t) <= ancho) return t;
    }
    return cola.isEmpty() ? QString(QChar(0x2026)) : cola;
}

QString MotivoSinEstratos(const Salida& s, const QString& columna, int valores) {
    // Qt's arg fills the lowest-numbered place marker first, so the column goes into the text
    // before the count.
    return T27(s, 94).arg(columna.trimmed()).arg(valores);
}

}  // namespace kstr
