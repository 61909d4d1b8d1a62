#include "charts/GVarColDibujo.h"

#include "charts/GVarDibujo.h"
#include "core/output/FormatoEscala.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <algorithm>
#include <cmath>

namespace kstr {

int Cercano(double v) { return int(RedondeoVB(v)); }

void LineasRejilla(Salida& s, const RejillaPaneles& g, int top) {
    ObjSalida& o = s.O();
    for (int j = 1; j < g.Columnas; ++j) o.Linea(j * 640.0 / g.Columnas, top, j * 640.0 / g.Columnas, 478, s.Color(19));
    for (int j = 1; j < g.Filas; ++j) {
        const double y = top + j * (480.0 - top) / g.Filas;
        o.Linea(0, y, 639, y, s.Color(19));
    }
}

RectPanel RectPanelXR(const RejillaPaneles& g, int top, int k, bool porColumnas) {
    const int col = (k - 1) % std::max(1, g.Columnas), fila = (k - 1) / std::max(1, g.Columnas);
    const double w = 640.0 / std::max(1, g.Columnas), h = (480.0 - top) / std::max(1, g.Filas);
    RectPanel r{};
    r.CeldaX1 = Cercano(col * w), r.CeldaX2 = Cercano((col + 1) * w);
    r.y1 = Cercano(top + 23 + fila * h);
    r.y2 = Cercano(r.y1 + h - 48 + 16);
    if (porColumnas) {
        r.x1 = Cercano(41 + col * w);
        r.x2 = Cercano(r.x1 + w - 47 - 6);
    } else {
        const int a = Cercano(col * w), b = Cercano(a + w), d = b - a;
        r.x1 = Cercano(a + 0.18 * d);
        r.x2 = Cercano(b - 0.05 * d);
    }
    return r;
}

namespace {
int IntervalosX(int filas) { return filas <= 2 ? 6 : filas == 3 ? 5 : filas == 4 ? 4 : 3; }
int IntervalosR(int filas) { return filas <= 1 ? 5 : filas <= 3 ? 4 : filas == 4 ? 3 : 2; }
}  // namespace

void DibujaPanelXR(Salida& s, int x1, int y1, int x2, int y2, const PanelXR& r, const DibujoPanel& d,
                   GrafParmRec& gp) {
    ObjSalida& o = s.O();
    const TablaCol& t = *d.Tabla;
    const ColCarac& col = *d.Col;
    const QString tipo = col.Limit.trimmed();
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const int t1 = y1, u1 = Cercano(y1 + 0.51 * (y2 - y1));
    const int t2 = Cercano(y1 + 0.65 * (y2 - y1)), u2 = y2;
    const double a1 = 0.005 * (u1 - t1), a2 = 0.005 * (u2 - t2);
    const double P = std::max(1, r.P);
    if (std::all_of(r.Tramos.begin(), r.Tramos.end(), [](const TramoCol& g) { return g.Omitido; })) {
        // Nothing to draw: the place says why, where the title would stand.
        MotivoEnPanel(s, x1 - 20, y1 - 20, x2 + 25 - x1, col.Clave, MotivoPaginaVacia(r.Puntos, r.n));
        return;
    }
    {
        // Room for the value scales' widest labels, 8 units left of the plot, within the cell.
        double etiquetas = 0;
        const auto mide = [&](double a, double b, int n) {
            const QString f = FormatoEscala(a, b, n);
            etiquetas = std::max({etiquetas, o.TextWidth(FormatoVB(a, f)), o.TextWidth(FormatoVB(b, f))});
        };
        mide(r.MinX, r.MaxX, IntervalosX(d.FilasRejilla));
        mide(r.MinR, r.MaxR, IntervalosR(d.FilasRejilla));
        x1 = std::clamp(int(std::ceil(d.CeldaX1 + 2 + etiquetas + 8)), x1, std::max(x1, x2 - 20));
    }
    for (size_t m = 0; m < r.Tramos.size(); ++m) {
        const TramoCol& g = r.Tramos[m];
        if (g.Omitido) continue;
        const bool primero = m == 0, ultimo = m + 1 == r.Tramos.size();
        int xs = Cercano(x1 + (x2 - x1) * (g.PuntoIni - 1) / P + 1);
        int xe = Cercano(x1 + (x2 - x1) * g.PuntoFin / P - 1);
        if (primero) --xs;
        if (ultimo) ++xe;
        const int xFin = ultimo ? x2 : xe;
        const int k = g.k;
        SeriesGraf sg;
        sg.PosSerie.Dimensiona(k, 4);
        sg.ValSerie.Dimensiona(k, 4);
        sg.BitsAlarma.Dimensiona(k, 2);
        for (int i = 1; i <= k; ++i) {
            for (int c = 1; c <= 4; ++c) sg.PosSerie(i, c) = i;
            sg.ValSerie(i, 1) = g.X[size_t(i)], sg.ValSerie(i, 2) = g.R[size_t(i)];
            sg.ValSerie(i, 3) = g.LSE[size_t(i)], sg.ValSerie(i, 4) = g.LIE[size_t(i)];
            sg.BitsAlarma(i, 1) = g.BitsX[size_t(i)], sg.BitsAlarma(i, 2) = g.BitsR[size_t(i)];
        }
        if (ultimo && r.ConTitulo) {
            const double fuente = o.FontSize;
            const int izq = std::max(x1 - 20, d.CeldaX1 + 2), der = std::min(x2 + 5, d.CeldaX2 - 2);
            const QString prefijo = r.n > 1 ? "X-R   " : "I-Rm   ";
            QString titulo;
            for (double f = 1;; f -= 0.05) {
                o.FontSize = fuente * f;
                titulo = prefijo + TituloEnAncho(o, d.Titulo, d.Fijo,
                                                 der - izq - 6 - o.TextWidth(r.TextoCap) - o.TextWidth(prefijo));
                if (o.TextWidth(titulo) + 6 + o.TextWidth(r.TextoCap) <= der - izq || f <= 0.7 + 1e-9) break;
            }
            o.ForeColor = s.Color(10);
            s.TextoIzq(izq, y1 - 20, titulo);
            o.ForeColor = s.Color(9);
            s.TextoDer(der, y1 - 20, r.TextoCap);
            o.FontSize = fuente;
        }
        // X area.
        const auto yX = [&](double v) { return YValor(v, t1, u1, r.MaxX, r.MinX); };
        if (primero) {
            s.MarcoGraf(x1 - 1, Cercano(t1 - 5 * a1), x2, Cercano(u1 + 5 * a1), 0, 6);
            s.RectanguloDegradado(x1, t1 - 3 * a1, x2, u1 + 3 * a1, s.Color(3), false);
        }
        auto areas = [&](bool opacas) {
            if (tipo == "B" || tipo == "S") TrazaSerie(s, sg, 3, xs, t1, xe, u1, k, r.MaxX, r.MinX, 2, 0, opacas ? 4 : 2, 1);
            if (tipo == "B" || tipo == "I") TrazaSerie(s, sg, 4, xs, t1, xe, u1, k, r.MaxX, r.MinX, 2, 0, opacas ? 5 : 3, 1);
        };
        if (espec && !s.Imprimiendo) areas(true);
        const double du = g.UCL - g.CL, dl = g.CL - g.LCL;
        const double c1 = g.CentroEn(1), c2 = g.CentroEn(g.kFin);
        if (gp.AjustaLimites && g.Pendiente != 0)
            s.CajaRellena(xs, yX(c1 + du), xFin, yX(c2 + du), xs, yX(c1 - dl), s.Color(4));
        else
            s.RectanguloDegradado(xs, yX(g.UCL), xFin, yX(g.LCL), s.Color(4), false);
        if (espec) areas(!s.Imprimiendo ? false : true);
        s.EstiloLinea(0);
        o.Linea(xs, yX(c1), xFin, yX(c2), s.Color(14));
        s.EstiloLinea(3);
        o.Linea(xs, yX(c1 + du), xFin, yX(c2 + du), s.Color(14));
        o.Linea(xs, yX(c1 - dl), xFin, yX(c2 - dl), s.Color(14));
        s.EstiloLinea(0);
        TrazaSerie(s, sg, 1, xs, t1, xe, u1, k, r.MaxX, r.MinX, 12, 1, 0, 1);
        if (primero) {
            o.ForeColor = s.Color(15);
            s.Escala("V", r.MinX, r.MaxX, xs - 8, Cercano(t1 - 10 * a1), xs - 8, Cercano(u1 - 15 * a1),
                     IntervalosX(d.FilasRejilla));
        }
        // Range area.
        const auto yR = [&](double v) { return YValor(v, t2, u2, r.MaxR, r.MinR); };
        if (primero) {
            s.MarcoGraf(x1 - 1, Cercano(t2 - 5 * a2), x2, Cercano(u2 + 5 * a2), 0, 4);
            s.RectanguloDegradado(x1, t2 - 3 * a2, x2, u2 + 3 * a2, s.Color(3), false);
        }
        s.RectanguloDegradado(xs, yR(g.UCLR), xFin, yR(g.LCLR), s.Color(4), false);
        o.Linea(xs, yR(g.CLR), xFin, yR(g.CLR), s.Color(14));
        s.EstiloLinea(3);
        o.Linea(xs, yR(g.UCLR), xFin, yR(g.UCLR), s.Color(13));
        o.Linea(xs, yR(g.LCLR), xFin, yR(g.LCLR), s.Color(13));
        s.EstiloLinea(0);
        TrazaSerie(s, sg, 2, xs, t2, xe, u2, k, r.MaxR, r.MinR, 12, 1, 0, r.n == 1 ? 2 : 1);
        if (primero) {
            o.ForeColor = s.Color(15);
            s.Escala("V", r.MinR, r.MaxR, xs - 8, Cercano(t2 - 13 * a2), xs - 8, Cercano(u2 - 22 * a2),
                     IntervalosR(d.FilasRejilla));
        }
        // Point labels and grid lines.
        std::vector<QString> etiquetas(size_t(k + 1));
        const QString clave = col.Clave.trimmed();
        auto etiqueta = [&](int i) {
            const size_t f = g.Fila[size_t(i)];
            FilaGVar fila;
            fila.N = t.N[f];
            fila.FechaV = t.Fecha[f];
            fila.Bitacora = t.Log[f].isEmpty() ? QVariant() : QVariant(t.Log[f]);
            fila.Valor = g.X[size_t(i)];
            if (f < t.Etiqueta.size()) fila.Etiqueta = t.Etiqueta[f];
            EtiquetaPunto(etiquetas, i, CampoDeFila(fila, clave), gp, d.Claves);
            return etiquetas[size_t(i)];
        };
        const bool malla = gp.MallaVertical.trimmed() == "S";
        EtiquetasEje(s, gp, xs, xe, k, k, Cercano(y1 + 0.54 * (y2 - y1)), x2, etiqueta, [&](int x) {
            if (!malla) return;
            s.EstiloLinea(2);
            o.Linea(x, y1 - 1, x, y1 + 0.5 * (y2 - y1) + 3, s.Color(11));
            o.Linea(x, t2 - 1, x, u2 + 1, s.Color(11));
            s.EstiloLinea(0);
        });
    }
}

}  // namespace kstr
