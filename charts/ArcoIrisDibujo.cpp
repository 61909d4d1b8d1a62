#include "charts/ArcoIrisDibujo.h"

#include "charts/GVarDibujo.h"
#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <cmath>

namespace kstr {

DisposicionArcoIris DisposicionArcoIris::De(bool monitor) {
    return monitor ? DisposicionArcoIris{52, 626, 18, 402} : DisposicionArcoIris{60, 624, 95, 401};
}

namespace {

int Entero(double v) { return int(std::lround(v)); }

// The tops of the five rows under the plot: 14, 26, 41, 53 and 65 units below it, moved up,
// and closed up when they must, so that the last one ends inside the page and the first
// stays below the frame.
std::array<int, 5> FilasBajo(int bottom, double bajoMarco, double alto) {
    constexpr std::array<double, 5> kDesde{0, 12, 27, 39, 51};
    const double tope = 479 - alto;   // the last row's top at most
    double y0 = std::min<double>(bottom + 14, tope - kDesde[4]), paso = 1;
    if (y0 < bajoMarco) {
        y0 = bajoMarco;
        paso = std::max(0.0, (tope - y0) / kDesde[4]);
    }
    std::array<int, 5> r{};
    for (size_t i = 0; i < r.size(); ++i) r[i] = Entero(y0 + kDesde[i] * paso);
    return r;
}

// A row of texts centred under their pairs, right of its caption that ends at `desde`; a
// text that would touch the one before it is left out, so that a crowded row stays readable.
void FilaTextos(Salida& s, int y, double desde, int pares, const std::function<int(int)>& x,
                const std::function<QString(int)>& texto) {
    ObjSalida& o = s.O();
    constexpr double kHueco = 2;
    double fin = desde;
    for (int k = 1; k <= pares; ++k) {
        const QString t = texto(k);
        const double ancho = o.TextWidth(t);
        if (x(k) - ancho / 2 < fin + kHueco) continue;
        s.TextoCen(x(k), y, t);
        fin = x(k) + ancho / 2;
    }
}

}  // namespace

void DibujaArcoIris(Salida& s, const ResultadoArcoIris& r, const DibujoArcoIris& d, GrafParmRec& gp) {
    const int p = r.NumPares();
    if (p < 1) return;
    ObjSalida& o = s.O();
    const DisposicionArcoIris g = DisposicionArcoIris::De(d.Monitor);
    const double a = 0.005 * (g.Bottom - g.Top);
    auto Y = [&](double v) { return YValor(v, g.Top, g.Bottom, r.Max, r.Min); };
    auto T52 = [&](int i) { return s.Lang.Texto(gp.IdiomaGraf, i, 52); };
    const std::array<int, 5> filas = FilasBajo(g.Bottom, g.Bottom + 5 * a + 1, o.TextHeight("0"));

    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (!d.Monitor && d.Encabezado) d.Encabezado();
    o.ForeColor = s.Color(10);
    std::array<double, 5> rotulos{};
    for (size_t i = 0; i < 5; ++i) {
        s.TextoIzq(4, filas[i], T52(2 + int(i)));
        rotulos[i] = 4 + o.TextWidth(T52(2 + int(i)));
    }
    const int divisiones = d.Monitor ? 8 : 10;
    s.MarcoGraf(g.XIzq - 2, Entero(g.Top - 5 * a), g.XDer + 2, Entero(g.Bottom + 5 * a), 0, divisiones);

    // Zones: caution background, the target zone between the pre-control lines, and beyond
    // each limit.
    s.RectanguloDegradado(g.XIzq, g.Top - 3 * a, g.XDer, g.Bottom + 3 * a, s.Color(3), false);
    s.RectanguloDegradado(g.XIzq, Y(r.LineaSup), g.XDer, Y(r.LineaInf), s.Color(4), false);
    s.RectanguloDegradado(g.XIzq, Y(r.LIE), g.XDer, g.Bottom + 4 * a, s.Color(2), false);
    s.RectanguloDegradado(g.XIzq, g.Top - 4 * a, g.XDer, Y(r.LSE), s.Color(2), false);
    o.Linea(g.XIzq, Y(r.LIE), g.XDer, Y(r.LIE), s.Color(15));
    o.Linea(g.XIzq, Y(r.LSE), g.XDer, Y(r.LSE), s.Color(15));
    s.Escala("V", r.Min, r.Max, g.XIzq - (d.Monitor ? 10 : 11), g.Top, g.XIzq - (d.Monitor ? 10 : 11), g.Bottom,
             divisiones);

    // Under each pair: number and label every MarcarCada pairs, then both values and the
    // decision.
    const double w = double(g.XDer - g.XIzq) / p;
    // Halves to the even neighbour, as the bars stand.
    auto x = [&](int k) { return int(RedondeoVB(g.XIzq + w * (k - 0.5))); };
    const QString clave = d.Col->Clave.trimmed();
    std::vector<QString> etiquetas(size_t(p + 1));
    auto etiqueta = [&](int k) {
        // The label is read from the row just before the pair's second sample.
        const size_t f = r.Pares[size_t(k)].Fila2 - 1;
        EtiquetaPunto(etiquetas, k, CampoDeFila((*d.Filas)[f], clave), gp, d.Claves);
        return etiquetas[size_t(k)];
    };
    const bool malla = gp.MallaVertical.trimmed() == "S";
    int marcados = 0;
    EtiquetasEje(s, gp, g.XIzq, g.XDer, p, p, filas[1], 636, etiqueta, [&](int xm) {
        const int k = ++marcados * std::max<int>(1, gp.MarcarCada);
        o.ForeColor = s.Color(15);
        s.TextoCen(xm, filas[0], QString::number(k));
        if (!malla) return;
        s.EstiloLinea(2);
        o.Linea(xm, g.Top - (d.Monitor ? 8 : 7), xm, g.Bottom + (d.Monitor ? 8 : 7), s.Color(11));
        s.EstiloLinea(0);
    });
    const QString fmt = d.Col->FmtDato.trimmed().isEmpty() ? QString("0.000") : d.Col->FmtDato.trimmed();
    o.ForeColor = s.Color(15);
    FilaTextos(s, filas[2], rotulos[2], p, x, [&](int k) { return FormatoNum(r.Pares[size_t(k)].Mayor, fmt).trimmed(); });
    FilaTextos(s, filas[3], rotulos[3], p, x, [&](int k) { return FormatoNum(r.Pares[size_t(k)].Menor, fmt).trimmed(); });
    FilaTextos(s, filas[4], rotulos[4], p, x, [&](int k) { return T52(r.Pares[size_t(k)].Decision.Texto); });

    o.Linea(g.XIzq, Y(r.CentroTol), g.XDer, Y(r.CentroTol), s.Color(14));
    SeriesGraf sg;
    sg.PosSerie.Dimensiona(p, 2);
    sg.ValSerie.Dimensiona(p, 2);
    for (int k = 1; k <= p; ++k) {
        sg.PosSerie(k, 1) = sg.PosSerie(k, 2) = k;
        sg.ValSerie(k, 1) = r.Pares[size_t(k)].Mayor;
        sg.ValSerie(k, 2) = r.Pares[size_t(k)].Menor;
    }
    LineasMinMax(s, sg, 1, 2, g.XIzq, g.Top, g.XDer, g.Bottom, p, r.Max, r.Min, 12, 2, 1);
    if (gp.Bitacoras.trimmed() == "S")
        NotasBitacora(
            s, clave, g.XIzq, g.XDer, p, p, [&](int k) { return Y(r.Pares[size_t(k)].Mayor); },
            [&](int k) {
                QStringList l;
                for (size_t f : {r.Pares[size_t(k)].Fila1, r.Pares[size_t(k)].Fila2})
                    if (!(*d.Filas)[f].Bitacora.isNull()) l << (*d.Filas)[f].Log();
                return l;
            },
            622);
}

}  // namespace kstr
