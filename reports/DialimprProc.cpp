/*
 * Turns the stored print layout into editable texts, keeps those texts within the sheet, draws
 * them and turns them back into the record. A Diseno is filled by DesdeRegistro or refilled by
 * Arreglo. DibujaDiseno passes it through Limita, which computes the boxes in inches and also
 * rewrites the texts, so texts shown before a drawing may be out of date after it. Acepta and
 * Graba come last and read the texts as they then stand.
 */
#include "reports/DialimprProc.h"

#include "core/base/Rutinas.h"
#include "core/output/ObjSalida.h"
#include "core/settings/Configuracion.h"

#include <algorithm>
#include <cmath>

namespace kstr::impre {

namespace {

// Six significant digits hide the noise of Limita's division and multiplication by 100: a typed 29
// comes back as "29", not 28.999999999999996.
QString Numero(double v) { return QString::number(v, 'g', 6); }

struct Celda {
    double alto, arriba, ancho, izquierda;
};

// Height, top, width and left of each cell of the standard arrangements.
const Celda kArreglos[4][4] = {
    {{100, 0, 100, 0}},
    {{50, 0, 100, 0}, {50, 50, 100, 0}},
    {{33, 0, 100, 0}, {33, 33, 100, 0}, {33, 66, 100, 0}},
    {{50, 0, 50, 0}, {50, 0, 50, 50}, {50, 50, 50, 0}, {50, 50, 50, 50}},
};

}  // namespace

Diseno DesdeRegistro(const ParamImpreRec& p) {
    Diseno d;
    d.graficas = std::clamp<int>(p.Graficas, 1, 4);
    d.avanzar = p.Avanzar;
    for (int i = 1; i <= 4; ++i) {
        CeldaTextos& c = d.celdas[size_t(i)];
        // Cells beyond the chosen number keep empty texts, whatever the record holds for them.
        if (i > d.graficas) continue;
        c.alto = Numero(p.Alto[size_t(i)]);
        c.arriba = Numero(p.MargSup[size_t(i)]);
        c.ancho = Numero(p.Ancho[size_t(i)]);
        c.izquierda = Numero(p.MargIzq[size_t(i)]);
        c.grosor = QString::number(p.Grosor[size_t(i)]);
    }
    // ColorByN wins when several flags are set, and a record with no flag set also gives 0.
    d.color = p.ColorByN ? 0 : p.ColorFG ? 1 : p.ColorBG ? 2 : 0;
    return d;
}

void Arreglo(Diseno& d, int n) {
    d.graficas = std::clamp(n, 1, 4);
    for (int i = 1; i <= d.graficas; ++i) {
        const Celda& a = kArreglos[d.graficas - 1][i - 1];
        CeldaTextos& c = d.celdas[size_t(i)];
        c.alto = Numero(a.alto);
        c.arriba = Numero(a.arriba);
        c.ancho = Numero(a.ancho);
        c.izquierda = Numero(a.izquierda);
        c.grosor = "1";
    }
    d.vista = 1;
}

// A half-typed number gives false: "5" on the way to a height of "50" is below 20, so it does not
// start a drawing in which Limita would turn it into 20.
bool Redibuja(Campo c, const QString& texto) {
    const double v = ValNum(texto);
    switch (c) {
    case Campo::Alto:
    case Campo::Ancho:
        return v >= 20 && v <= 100;
    case Campo::Arriba:
    case Campo::Izquierda:
        return v >= 0 && v <= 80;
    case Campo::Grosor:
        break;
    }
    return false;
}

double AnchoHoja(const Diseno& d) { return d.apaisado ? 11 : 8.5; }
double AltoHoja(const Diseno& d) { return d.apaisado ? 8.5 : 11; }

std::vector<CeldaHoja> Limita(Diseno& d) {
    const double W = AnchoHoja(d), H = AltoHoja(d);
    std::vector<CeldaHoja> r;
    for (int i = 1; i <= std::clamp(d.graficas, 1, 4); ++i) {
        CeldaTextos& c = d.celdas[size_t(i)];
        const double alto = std::clamp(ValNum(c.alto) / 100, 0.2, 1.0);
        const double ancho = std::clamp(ValNum(c.ancho) / 100, 0.2, 1.0);
        double arriba = std::clamp(ValNum(c.arriba) / 100, 0.0, 0.8);
        double izquierda = std::clamp(ValNum(c.izquierda) / 100, 0.0, 0.8);
        // The size wins over the margin. With height 50 and top 80, the top becomes 50; in
        // portrait the cell then runs from 0.25 + 0.5 * 10.5 = 5.5 to 10.75 inches.
        if (alto + arriba > 1) arriba = 1 - alto;
        if (ancho + izquierda > 1) izquierda = 1 - ancho;
        const QPointF a(0.25 + izquierda * (W - 0.5), 0.25 + arriba * (H - 0.5));
        const QPointF b(0.25 + (izquierda + ancho) * (W - 0.5), 0.25 + (arriba + alto) * (H - 0.5));
        r.push_back({QRectF(a, b), i == d.vista});
        c.alto = Numero(alto * 100);
        c.arriba = Numero(arriba * 100);
        c.ancho = Numero(ancho * 100);
        c.izquierda = Numero(izquierda * 100);
    }
    return r;
}

void DibujaDiseno(Diseno& d, ObjSalida& o) {
    o.Escala(0, 0, AnchoHoja(d), AltoHoja(d));
    o.BackColor = RGBVB(255, 255, 255);
    o.Cls();
    o.DrawWidth = 1;
    // The edited cell last, so that it stands over the others.
    const std::vector<CeldaHoja> celdas = Limita(d);
    // The first pass draws the cells that are not edited, the second the edited one.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const CeldaHoja& c : celdas) {
            if (c.editada != (vuelta == 1)) continue;
            const QRectF& r = c.caja;
            if (c.editada) {
                o.CajaLlena(r.left(), r.top(), r.right(), r.bottom(), RGBVB(128, 128, 128));
            } else {
                o.FillColor = 0;
                o.FillStyle = 6;
                o.CajaTrama(r.left(), r.top(), r.right(), r.bottom(), 0);
                o.FillStyle = 1;
            }
        }
}

void Acepta(const Diseno& d, ParamImpreRec& p) {
    const int n = std::clamp(d.graficas, 1, 4);
    // Compared before p.Graficas is overwritten; afterwards the change could no longer be seen.
    if (n != p.Graficas) p.CeldaActual = 0;
    p.Graficas = int16_t(n);
    p.Avanzar = d.avanzar;
    for (int i = 1; i <= n; ++i) {
        const CeldaTextos& c = d.celdas[size_t(i)];
        p.Alto[size_t(i)] = std::round(ValNum(c.alto));
        p.MargSup[size_t(i)] = std::round(ValNum(c.arriba));
        p.Ancho[size_t(i)] = std::round(ValNum(c.ancho));
        p.MargIzq[size_t(i)] = std::round(ValNum(c.izquierda));
        // Clamped before the cast, because a double outside the range of int16_t has no defined
        // conversion.
        p.Grosor[size_t(i)] = int16_t(std::clamp(std::round(ValNum(c.grosor)), -32768.0, 32767.0));
    }
    p.ColorByN = d.color == 0;
    p.ColorFG = d.color == 1;
    p.ColorBG = d.color == 2;
}

void Graba(const Diseno& d, ParamImpreRec& p, const QString& dirParam) {
    Acepta(d, p);
    GrabaParamImpre(dirParam + "KTIMPRE.ZUL", p);
}

}  // namespace kstr::impre
