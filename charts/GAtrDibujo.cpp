#include "charts/GAtrDibujo.h"

#include "core/output/RichText.h"

#include "core/output/Series.h"
#include "core/stats/Divide.h"
#include "platform/ErrorVB.h"

#include <algorithm>
#include <cmath>

namespace kstr {

DisposicionAtr DisposicionAtr::De(bool monitor) {
    return monitor ? DisposicionAtr{68, 618, 24, 341} : DisposicionAtr{68, 616, 94, 365};
}

QString TextoEstadAtr(double v, const QString& formato, TipoAtr t) {
    const QString base = formato.trimmed().isEmpty() ? QString("0.000") : formato.trimmed();
    // Defects per unit are fractions of the column's counts: two more decimals than the
    // column, a whole-number column included.
    const QString f = t == TipoAtr::U ? base + (base.contains('.') ? "00" : ".00") : base + "0";
    if (t == TipoAtr::P) return FormatoNum(100 * v, f).trimmed() + " %";
    return FormatoNum(v, f).trimmed();
}

QString EtiquetaFila(const FilaPeriodo& f, const ColCarac& c, const GrafParmRec& gp, const QStringList& claves) {
    std::vector<QString> e(2);
    EtiquetaPunto(e, 1, [&](const QString& campo) -> QVariant {
        const QString k = campo.trimmed().toUpper();
        if (k == "N") return f.N;
        if (k == "FECHA") return f.Fecha;
        if (k == "TURNO") return f.Turno;
        if (k == "OPERADOR") return f.Operador;
        if (k == "BITACORA") return f.Bitacora;
        if (k == c.Clave.trimmed().toUpper()) return f.Valor;
        if (k == gp.ColTamano.trimmed().toUpper()) return f.Tamano;
        throw ErrorVB(3265, "Item not found in this collection", "kstr");
    }, gp, claves);
    return e[1];
}

namespace {

int Entero(double v) { return int(RedondeoVB(v)); }

QString T(const Salida& s, int i, int tabla) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, tabla); }

}  // namespace

void PaginaPeriodo(Salida& s, const DibujoAtr& d, int xMonitor, int yMonitor) {
    ObjSalida& o = s.O();
    o.CajaLlena(0, 0, 640, 480, s.Color(0));
    if (!d.Monitor && d.Encabezado) d.Encabezado();
    if (d.Monitor) s.RectanguloDegradado(64, 380, xMonitor, yMonitor, s.Color(5), true);
    else s.RectanguloDegradado(64, 398, 625, 475, s.Color(5), true);
    o.ForeColor = s.Color(10);
}

void AreasPeriodo(Salida& s, const SeriesGraf& g, int colSup, int colInf, int x1, int y1, int x2, int y2, int k,
                  double tope, double fondo, const QString& tipo, bool opacas) {
    if (tipo == "B" || tipo == "S") TrazaSerie(s, g, colSup, x1, y1, x2, y2, k, tope, fondo, 2, 0, opacas ? 4 : 2, 1);
    if (tipo == "B" || tipo == "I") TrazaSerie(s, g, colInf, x1, y1, x2, y2, k, tope, fondo, 2, 0, opacas ? 5 : 3, 1);
}

void EtiquetasPeriodo(Salida& s, GrafParmRec& gp, const std::vector<GrupoPeriodo>& grupos, const DibujoAtr& d,
                      int xIzq, int xUlt, int y, int top, int bottom) {
    const int k = int(grupos.size());
    const bool malla = gp.MallaVertical.trimmed() == "S";
    EtiquetasEje(s, gp, xIzq, xUlt, k, k, y, 636,
                 [&](int i) { return EtiquetaFila((*d.Filas)[grupos[size_t(i - 1)].Primera], *d.Col, gp, d.Claves); },
                 [&](int x) {
                     if (!malla) return;
                     s.EstiloLinea(2);
                     s.O().Linea(x, top - 7, x, bottom + 7, s.Color(11));
                     s.EstiloLinea(0);
                 });
}

void DibujaAtr(Salida& s, const ResultadoAtr& r, const DibujoAtr& d, GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const int k = r.g;
    if (k < 1) return;
    const DisposicionAtr g = DisposicionAtr::De(d.Monitor);
    const int xIzq = g.XIzq, xDer = g.XDer, top = g.Top, bottom = g.Bottom;
    const int eje = std::max<int>(1, r.PuntosEje);
    const int xUlt = XUltimoPunto(xIzq, xDer, k, eje);
    const bool esP = r.Tipo == TipoAtr::P;
    const double h = bottom - top, a = 0.0025 * h;
    auto y = [&](double v) { return Entero(top + h * (1 - Divide(v - r.VMin, r.VMax - r.VMin))); };

    PaginaPeriodo(s, d, 625, 478);
    const int yT = d.Monitor ? 382 : 403;
    const std::array<int, 3> filas = d.Monitor ? std::array<int, 3>{406, 430, 454} : std::array<int, 3>{422, 439, 456};
    s.TextoIzq(88, yT, d.Titulo);
    const int xPeriodo = d.Monitor ? 490 : 480;
    if (!d.Tamano.isEmpty()) {
        // After the title, cut before the period's heading so that the two never touch.
        const double x = std::max<double>(d.Monitor ? 300 : 290, 88 + o.TextWidth(d.Titulo) + 12);
        const QString t = RecortaTexto(o, d.Tamano, xPeriodo - 8 - x);
        if (!t.isEmpty()) s.TextoIzq(int(std::lround(x)), yT, t);
    }
    if (const int p = TituloPeriodo(gp.AgrupaAtr)) s.TextoIzq(xPeriodo, yT, T(s, p, 12));
    const QString fmt = d.Col->FmtEstad;
    const std::array<double, 3> col1 = r.Columna1();
    const std::array<double, 3> col2{r.LimiteSup, r.LineaCentral, r.LimiteInf};
    const std::array<int, 3> col3{r.g, r.Sobre, r.Bajo};
    const int xE1 = 98, xE2 = d.Monitor ? 300 : 290, xE3 = d.Monitor ? 490 : 480;
    const int xV1 = d.Monitor ? 230 : 240, xV2 = d.Monitor ? 420 : 405, xV3 = d.Monitor ? 600 : 580;
    for (int i = 0; i < 3; ++i) {
        s.TextoIzq(xE1, filas[size_t(i)], T(s, 8 + i, 40));
        s.TextoIzq(xE2, filas[size_t(i)], T(s, 11 + i, 40));
        s.TextoIzq(xE3, filas[size_t(i)], T(s, 14 + i, 40));
        s.TextoDer(xV1, filas[size_t(i)], TextoEstadAtr(col1[size_t(i)], fmt, r.Tipo));
        s.TextoDer(xV2, filas[size_t(i)], TextoEstadAtr(col2[size_t(i)], fmt, r.Tipo));
        s.TextoDer(xV3, filas[size_t(i)], FormatoVB(col3[size_t(i)], "######0").trimmed());
    }

    // The series: 1 the statistic, 2 and 3 the control limits, 4 and 5 the specification limits.
    SeriesGraf sg;
    sg.PosSerie.Dimensiona(k, 5);
    sg.ValSerie.Dimensiona(k, 5);
    sg.BitsAlarma.Dimensiona(k, 1);
    for (int i = 1; i <= k; ++i) {
        for (int c = 1; c <= 5; ++c) sg.PosSerie(i, c) = i;
        sg.ValSerie(i, 1) = r.Val[size_t(i)];
        sg.ValSerie(i, 2) = r.Lsc[size_t(i)];
        sg.ValSerie(i, 3) = r.Lic[size_t(i)];
        sg.ValSerie(i, 4) = r.Lse[size_t(i)];
        sg.ValSerie(i, 5) = r.Lie[size_t(i)];
        sg.BitsAlarma(i, 1) = r.Bits[size_t(i)];
    }

    // Plot.
    s.MarcoGraf(xIzq - 2, Entero(top - 10 * a), xDer + 2, Entero(bottom + 10 * a), 0, 10);
    s.RectanguloDegradado(xIzq, top - 6 * a, xDer, bottom + 6 * a, s.Color(3), false);
    const double f = esP ? 100 : 1;
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    auto areas = [&](bool opacas) {
        AreasPeriodo(s, sg, 4, 5, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, d.Col->Limit.trimmed(), opacas);
    };
    if (espec && !s.Imprimiendo) areas(true);
    s.RectanguloDegradado(xIzq, y(f * r.LimiteSup), xDer, y(f * r.LimiteInf), s.Color(4), false);
    if (espec) areas(s.Imprimiendo);
    s.EstiloLinea(0);
    o.Linea(xIzq, y(f * r.LineaCentral), xDer, y(f * r.LineaCentral), s.Color(14));
    TrazaSerie(s, sg, 1, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 12, 1, 0, 1);
    TrazaSerie(s, sg, 2, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 13, 0, -1, 1);
    TrazaSerie(s, sg, 3, xIzq, top, xUlt, bottom, k, r.VMax, r.VMin, 13, 0, -1, 1);
    o.ForeColor = s.Color(14);
    s.Escala("V", r.VMin, r.VMax, xIzq - 11, top, xIzq - 11, bottom, 10);

    EtiquetasPeriodo(s, gp, r.Grupos, d, xIzq, xUlt, Entero(bottom + 18 * a), top, bottom);

    // Log notes beside the points, each piece on a line of its own, cut before x = 622.
    if (!d.Monitor && gp.Bitacoras.trimmed() == "S") {
        o.ForeColor = s.Color(16);
        const double w = Divide(xUlt - xIzq, k);
        for (int i = 1; i <= k; ++i) {
            int e = 0;
            for (const QString& pieza : r.Notas[size_t(i)].split('&')) {
                if (pieza.isEmpty()) continue;
                const int x = Entero(xIzq + w * (i - 0.5) + 4);
                const int yn = y(r.Val[size_t(i)]) - 6 + 11 * e;
                const double ancho = o.TextWidth(pieza);
                QString t = pieza;
                if (ancho > 0) t = pieza.left(std::max(0, Entero(pieza.size() * (622 - x) / ancho)));
                s.TextoIzq(x, yn, t);
                ++e;
            }
        }
    }
}

}  // namespace kstr
