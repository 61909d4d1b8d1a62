#include "charts/WBoxColDibujo.h"

#include "charts/GVarColDibujo.h"
#include "core/stats/Divide.h"

#include <algorithm>

namespace kstr {

namespace {

int DivisionesX(int filas) { return filas <= 2 ? 14 : filas == 3 ? 10 : filas <= 5 ? 6 : 4; }
int IntervalosEscala(int filas) { return filas <= 2 ? 6 : filas == 3 ? 4 : filas <= 5 ? 2 : 1; }
QString T59(const Salida& s, int i) { return s.Lang.Texto(s.GrafParm.IdiomaGraf, i, 59); }

// The five statistics as a horizontal box along yc (`x` maps a value to the page).
template <class F>
void CajaHorizontal(Salida& s, const CajaValores& c, double yc, double hh, F x) {
    ObjSalida& o = s.O();
    const uint32_t linea = s.Color(14);
    o.Linea(x(c.Q[0]), yc - hh, x(c.Q[0]), yc + hh, linea);
    o.Linea(x(c.Q[0]), yc, x(c.Q[1]), yc, linea);
    for (int j : {1, 2}) {
        s.RectanguloDegradado(x(c.Q[size_t(j)]), yc - hh, x(c.Q[size_t(j + 1)]), yc + hh, s.Color(16), false);
        o.Caja(x(c.Q[size_t(j)]), yc - hh, x(c.Q[size_t(j + 1)]), yc + hh, linea);
    }
    o.Linea(x(c.Q[3]), yc, x(c.Q[4]), yc, linea);
    o.Linea(x(c.Q[4]), yc - hh, x(c.Q[4]), yc + hh, linea);
}

// The column panel between its scale ends: frame, limit lines, box, scale, title and text.
void PanelColumna(Salida& s, const PanelCaja& p, const CajaValores& c, double lo, double hi, double hc, int t, int u,
                  const std::vector<std::pair<double, int>>& limites, double escA, double escB, const QString& texto) {
    ObjSalida& o = s.O();
    const double smin = lo - (u + 0.5) * hc, smax = hi + (u + 0.5) * hc;
    const auto x = [&](double v) {
        return std::clamp(p.x1 + Divide(v - smin, smax - smin) * (p.x2 - p.x1), double(p.x1), double(p.x2));
    };
    s.MarcoGraf(p.x1 - 2, p.y1, p.x2 + 2, p.y2, DivisionesX(p.FilasRejilla), 0);
    const int xm = Cercano((p.x1 + p.x2) / 2.0);
    const int g = Cercano(Divide(t + u, 2.0 * (t + u) + 1) * (p.x2 - p.x1));
    const double a = lo - u * hc, b = hi + u * hc;
    const auto xl = [&](double v) { return xm - g + Divide(v - a, b - a) * 2 * g; };
    for (const auto& [l, item] : limites) {
        const double xv = xl(l);
        if (xv <= p.x1 || xv >= p.x2) continue;
        o.Linea(xv, p.y1, xv, p.y2, s.Color(13));
        o.ForeColor = s.Color(9);
        s.TextoCen(Cercano(xv), p.y1 - 14, T59(s, item));
    }
    CajaHorizontal(s, c, (p.y1 + p.y2) / 2.0, 0.4 * (p.y2 - p.y1) / 2, x);
    o.ForeColor = s.Color(15);
    // Fewer intervals where the labels of the font in use would run into each other.
    const int xa = Cercano(xl(escA)), xb = Cercano(xl(escB));
    const double etiqueta = std::max(o.TextWidth(FormatoVB(escA, "0.00")), o.TextWidth(FormatoVB(escB, "0.00"))) + 4;
    int d2 = IntervalosEscala(p.FilasRejilla);
    while (d2 > 1 && double(xb - xa) / d2 < etiqueta) --d2;
    s.Escala("H", escA, escB, xa, p.y2 + 4, xb, p.y2 + 4, d2);
    o.ForeColor = s.Color(10);
    s.TextoIzq(p.x1 - 17, p.y2 + 17, p.Titulo);
    s.TextoDer(p.x2 + 15, p.y2 + 17, texto);
}

void PocosValores(Salida& s, int x, int y, bool centrado) {
    s.O().ForeColor = s.Color(10);
    if (centrado) s.TextoCen(x, y, "<4");
    else s.TextoIzq(x, y, "<4");
}

}  // namespace

void DibujaCajaBilateral(Salida& s, const PanelCaja& p, const CajaValores& c, double lie, double lse, GrafParmRec& gp) {
    if (lse - lie <= 0) return;
    const int t = Cercano(gp.Intervalos / 2.0), u = Cercano(t / 2.0);
    if (gp.EscalaAuto.trimmed() == "S") gp.EscalaInf = lie, gp.EscalaSup = lse;
    const double lo = gp.EscalaInf, hi = gp.EscalaSup, hc = Divide(hi - lo, t) / 2;
    if (!c.Dibujable()) return PocosValores(s, p.x1, p.y1, true);
    const IndicesCaja x = IndicesDeCaja(c, lie, lse, "B", gp.Sigmas, gp.IndiceHab);
    PanelColumna(s, p, c, lo, hi, hc, t, u, {{lie, 1}, {lse, 2}}, lie, lse, TextoCajaBilateral(x, gp.IndiceHab));
}

void DibujaCajaUnilateral(Salida& s, bool superior, const PanelCaja& p, const CajaValores& c, double limite,
                          double nominal, GrafParmRec& gp) {
    if (c.i < 1) return;
    const int t = Cercano(gp.Intervalos / 2.0), u = Cercano(t / 2.0);
    const EscalaCaja e = EscalaUnilateral(superior, limite, nominal, p.Atributo);
    if (gp.EscalaAuto.trimmed() == "S") gp.EscalaInf = e.lo, gp.EscalaSup = e.hi;
    const double lo = gp.EscalaInf, hi = gp.EscalaSup, hc = Divide(e.ancho, t) / 2;
    if (c.e < 4) return PocosValores(s, p.x1, p.y1, true);
    const IndicesCaja x = IndicesDeCaja(c, limite, limite, superior ? "S" : "I", gp.Sigmas, gp.IndiceHab);
    PanelColumna(s, p, c, lo, hi, hc, t, u, {{superior ? hi : lo, superior ? 2 : 1}}, lo, hi,
                 TextoCajaUnilateral(x, gp.IndiceHab));
}

void DibujaCajaEstrato(Salida& s, int x1, int y1, int x2, int y2, const CajaValores& c, double lie, double lse,
                       double minimo, double maximo, const QString& tipo, const QString& estrato,
                       const GrafParmRec& gp) {
    ObjSalida& o = s.O();
    if (!c.Dibujable()) return PocosValores(s, x1 + 2, y1 + 2, false);
    const auto y = [&](double v) { return y1 + (y2 - y1) * (1 - Divide(v - minimo, maximo - minimo)); };
    const double xc = (x1 + x2) / 2.0, hw = 0.45 * (x2 - x1) / 2;
    const uint32_t linea = s.Color(14);
    o.Linea(xc - hw, y(c.Q[0]), xc + hw, y(c.Q[0]), linea);
    o.Linea(xc, y(c.Q[0]), xc, y(c.Q[1]), linea);
    for (int j : {1, 2}) {
        s.RectanguloDegradado(xc - hw, y(c.Q[size_t(j + 1)]), xc + hw, y(c.Q[size_t(j)]), s.Color(16), false);
        o.Caja(xc - hw, y(c.Q[size_t(j + 1)]), xc + hw, y(c.Q[size_t(j)]), linea);
    }
    o.Linea(xc, y(c.Q[3]), xc, y(c.Q[4]), linea);
    o.Linea(xc - hw, y(c.Q[4]), xc + hw, y(c.Q[4]), linea);
    const double r = 0.005 * (y2 - y1);
    o.ForeColor = s.Color(10);
    s.TextoCen(Cercano(xc), Cercano(y2 + 10 * r), estrato);
    if (tipo == "N") return;
    const IndicesCaja x = IndicesDeCaja(c, lie, lse, tipo, gp.Sigmas, gp.IndiceHab);
    QString a = "-", b = "-";
    if (!x.Plano) {
        if (tipo == "B") a = FormatoVB(x.Cp, "#0.00").trimmed();
        b = FormatoVB(x.Cpk, "#0.00").trimmed();
    }
    s.TextoCen(Cercano(xc), Cercano(y2 + 18 * r), a);
    s.TextoCen(Cercano(xc), Cercano(y2 + 26 * r), b);
}

}  // namespace kstr
