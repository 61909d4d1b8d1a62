#include "analysis/pareto/PaginaPareto.h"

#include "core/output/Series.h"
#include "core/stats/Divide.h"

#include <cmath>

namespace kstr {

RankingPareto OrdenaPareto(const std::vector<double>& valores, int B) {
    RankingPareto r;
    const int n = int(valores.size()) - 1;
    std::vector<double> c(valores.begin(), valores.end());
    std::vector<int> idx(size_t(n + 1));
    for (int m = 0; m <= n; ++m) idx[size_t(m)] = m;
    for (int m = 1; m < n; ++m)
        for (int p = m + 1; p <= n; ++p)
            if (c[size_t(p)] > c[size_t(m)]) {
                std::swap(c[size_t(p)], c[size_t(m)]);
                std::swap(idx[size_t(p)], idx[size_t(m)]);
            }
    const int mostradas = std::min(n, B);
    if (n > B && c[size_t(B + 1)] > 0) {
        double suma = 0;
        for (int m = B; m <= n; ++m) suma += c[size_t(m)];
        c[size_t(B)] = suma;
        idx[size_t(B)] = 0;
        r.Otros = true;
    }
    r.Celdas.assign(1, 0.0);
    r.Indice.assign(1, 0);
    for (int m = 1; m <= mostradas; ++m) {
        if (!(c[size_t(m)] > 0)) continue;
        r.Celdas.push_back(c[size_t(m)]);
        r.Indice.push_back(idx[size_t(m)]);
    }
    r.Barras = int(r.Celdas.size()) - 1;
    if (r.Otros && r.Indice.back() != 0) r.Otros = false;
    return r;
}

RankingPareto RankingDe(const std::vector<CategoriaPareto>& categorias, bool costo, int B) {
    std::vector<double> v(categorias.size(), 0.0);
    double total = 0;
    for (size_t j = 1; j < categorias.size(); ++j) {
        v[j] = costo ? categorias[j].Costo : categorias[j].Cantidad;
        total += v[j];
    }
    RankingPareto r = OrdenaPareto(v, B);
    r.Celdas[0] = total;
    if (costo) {
        for (int paso = 1; paso <= 2 && r.Celdas[0] >= 10000; ++paso) {
            for (double& c : r.Celdas)
                if (c > 0) c /= 1000;
            r.Miles = paso;
        }
    }
    return r;
}

namespace {

struct Grafica {
    Salida& s;
    const DibujoPareto& d;
    const std::vector<CategoriaPareto>& cat;
    int x1, y1, x2, y2;

    QString T(int item) const { return s.Lang.Texto(d.Idioma, item, 32); }

    void Dibuja(const RankingPareto& r, bool costo) {
        ObjSalida& o = s.O();
        const int k = r.Barras;
        s.MarcoGraf(x1 - 4, y1, x2 + 4, y2 + 2, 0, 5);
        SeriesGraf g;
        g.Frecuencias = r.Celdas;
        Barras(s, g, x1, y1, x2, y2, k + 1);
        const double w = Divide(x2 - x1, k + 1);
        const double mayor = std::max(1.0, r.Celdas[0]);
        if (costo) s.Escala("V", 0, mayor, x1 - 10, y1, x1 - 10, y2 - 10, 9);
        else s.EscalaEntera("V", 0, mayor, x1 - 10, y1, x1 - 10, y2 - 10, 9);
        s.EscalaEntera("V", 0, 100, x2 + 28, y1, x2 + 28, y2 - 10, 5);

        // Cumulative line.
        const double total = r.Celdas[0];
        auto P = [&](double v) { return std::floor(y1 + 5 + (y2 - y1 - 7) * (1 - Divide(v, total))); };
        double cum = 0;
        for (int m = 1; m <= k; ++m) {
            const double c = r.Celdas[size_t(m)];
            cum += c;
            if (!(c > 0)) continue;
            const double px = RedondeoVB(x1 + (m + 0.5) * w), py = P(cum);
            const uint32_t color = s.Color(12);
            s.EstiloLinea(m == k ? 0 : 2);
            o.Linea(px, py, x2, py, color);
            s.EstiloLinea(2);
            o.Linea(px, P(c), px, py, color);
            s.EstiloLinea(0);
            if (m < k && r.Celdas[size_t(m + 1)] > 0)
                o.Linea(px, py, RedondeoVB(x1 + (m + 1.5) * w), P(cum + r.Celdas[size_t(m + 1)]), color);
        }
        s.EstiloLinea(0);

        // Positions under the bars.
        o.ForeColor = s.Color(15);
        s.TextoIzq(x1, y2 + 7, T(5));
        for (int m = 1; m <= k; ++m)
            s.TextoDer(int(RedondeoVB(x1 + w * m + w / 2 + 6)), y2 + 7, FormatoVB(m, "##"));

        // Table band.
        s.RectanguloDegradado(x1 - 30, y2 + 29, x2 + 24, 475, s.Color(5), true);
        o.ForeColor = s.Color(10);
        const int h = d.Monitor ? 17 : 14;
        for (int l = 1; l <= k; ++l) {
            int y = y2 + 14 + h * l, dx = 0;
            if (l > 10) y -= 10 * h, dx = 320;
            const int j = r.Indice[size_t(l)];
            const QString nombre = j == 0 ? d.Otros : cat[size_t(j)].Nombre.left(32);
            s.TextoDer(x1 - 12 + dx, y, FormatoVB(l, "##") + ".");
            s.TextoIzq(x1 - 8 + dx, y, nombre);
            s.TextoDer(x1 + 219 + dx, y, FormatoVB(r.Celdas[size_t(l)], "#######0"));
            s.TextoDer(x1 + 264 + dx, y, FormatoVB(Divide(r.Celdas[size_t(l)], total), "##0.0%"));
        }

        // Titles.
        o.ForeColor = s.Color(15);
        const int yt = d.Monitor ? y1 - 20 : y1 - 17;
        QString titulo = costo ? T(4) : T(3);
        if (costo && r.Miles > 0) titulo += " " + T(r.Miles);
        s.TextoIzq(x1, yt, titulo);
        s.TextoDer(x2 + 28, yt, "%");
    }
};

}  // namespace

void DibujaPareto(Salida& s, const std::vector<CategoriaPareto>& categorias, const DibujoPareto& d) {
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    const bool monitor = d.Monitor && !s.Imprimiendo;
    if (!monitor && d.Encabezado) d.Encabezado();
    const int y1 = monitor ? 21 : 94, y2 = monitor ? 259 : 302;
    const bool ambas = d.Defectos && d.Costos;
    const int B = BarrasPareto(d.Defectos, d.Costos);
    DibujoPareto dd = d;
    dd.Monitor = monitor;
    if (d.Defectos || !d.Costos) {
        Grafica g{s, dd, categorias, 44, y1, ambas ? 287 : 607, y2};
        g.Dibuja(RankingDe(categorias, false, B), false);
    }
    if (d.Costos) {
        Grafica g{s, dd, categorias, ambas ? 364 : 44, y1, 607, y2};
        g.Dibuja(RankingDe(categorias, true, B), true);
    }
}

}  // namespace kstr
