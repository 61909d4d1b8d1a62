/*
 * Turns the numbers of a chart into drawing on the current output object: series as lines, steps
 * or bands with their alarm markers, histogram bars, axis labels and bell curves. TrazaSerie and
 * LineasMinMax place points through one shared slot geometry, so what they draw over the same plot
 * area lines up. Markers go from an alarm bit to a stroke text, from that to an outline, and on
 * screen pictures to a cached stamp that is laid down in one batch at the end. The output object's
 * colours and fill style are shared state: the routines set them as they go and do not put the
 * caller's values back.
 */
#include "core/output/Series.h"

#include "core/output/HuecoEje.h"

#include "core/stats/ReglasCorrida.h"

#include "core/stats/Divide.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kstr {

namespace {

// Slot geometry shared by the series routines.
struct Geometria {
    // Slots count from 1 and are sx wide; tope is the value drawn at y1 and fondo the one at y1 +
    // h. With x1 = 100 and sx = 20, slot 3 runs from 140 to 160 and its centre is 150. Centres and
    // heights are rounded to whole page units, while the slot edges keep their fractions so that
    // neighbouring slots share exactly the same edge.
    double x1, y1, sx, h, tope, fondo;
    double Y(double v) const { return RedondeoVB(y1 + h * (1 - Divide(v - fondo, tope - fondo))); }
    double X(double slot) const { return RedondeoVB(x1 + sx * (slot - 0.5)); }
    double Izq(double slot) const { return x1 + sx * (slot - 1); }
    double Der(double slot) const { return x1 + sx * slot; }
};

// Division as the drawing formulas do it: by zero is an error.
double Div(double a, double b) {
    // Zero over zero is raised as an overflow and any other number over zero as a division by
    // zero. Normal depends on these exceptions to stop on an axis of no width or a range of no
    // height.
    if (b == 0) {
        if (a == 0) throw ErrorVB(err::Desbordamiento, "Overflow", "kstr");
        throw ErrorVB(err::DivisionPorCero, "Division by zero", "kstr");
    }
    return a / b;
}

// Up to 15 significant digits without trailing zeros, the exponent in capitals: 0.00001 gives
// "1E-05".
QString NumeroVB(double v) { return QString::number(v, 'g', 15).toUpper(); }

// Marker radius and symbol size by slot width.
void Marcador(double sx, double& radio, double& tamano) {
    // tamano is a divisor of the page size, so a larger number makes a smaller symbol: one step
    // across is 640 / 1100 = 0.58 units in wide slots and 640 / 1500 = 0.43 in the narrowest. The
    // limits are exclusive; a slot of exactly 15 takes the second row.
    if (sx > 15) radio = 1.5, tamano = 1100;
    else if (sx > 10) radio = 1.4, tamano = 1200;
    else if (sx > 6) radio = 1.2, tamano = 1300;
    else if (sx > 4) radio = 1.0, tamano = 1400;
    else radio = 0.85, tamano = 1500;
}

// The symbol a point gets: its lowest bit of 1..8192, 0 for the plain circle, -1 for none.
int32_t SimboloDe(int32_t bits) {
    // With several bits set the lowest wins: 24 is 8 + 16 and gives 8.
    for (int32_t b = 1; b <= 8192; b <<= 1)
        if (bits & b) return b;
    // The whole value is compared, so a point is left without a marker only when this is the one
    // thing set and the loop found nothing.
    return bits == alarma::Habilidad ? -1 : 0;
}

// The stamp of a figure drawn by `dibuja` around page point 0, 0, which falls `fraccion`
// of a pixel right of and below the stamp's centre pixel; made on first use.
const ObjSalida::Sello* SelloDe(Salida& s, const QString& clave, int semiPx, QPointF fraccion,
                                const std::function<void(Salida&)>& dibuja) {
    // The key must name whatever changes the pixels, because a stamp found under it is returned
    // without calling `dibuja`. TrazaSerie holds the returned pointers while it stores further
    // stamps, so storing one must leave the earlier ones where they are.
    ObjSalida& o = s.O();
    if (const ObjSalida::Sello* hecho = o.BuscaSello(clave)) return hecho;
    // The side is odd, so there is a true centre pixel with semiPx pixels on either side of it;
    // that pixel is the anchor handed to GuardaSello.
    QImage img(2 * semiPx + 1, 2 * semiPx + 1, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(o.Imagen()->dotsPerMeterX());
    img.setDotsPerMeterY(o.Imagen()->dotsPerMeterY());
    img.fill(Qt::transparent);
    {
        // The drawing goes through a copy of the layer whose Obj is the auxiliary object, so `s`
        // keeps its own target; `dibuja` has to use the layer it is given. The inner block ends
        // the auxiliary object, which draws into img, before img is moved into the store.
        auto aux = o.Auxiliar(&img, QPointF(semiPx, semiPx) + fraccion);
        Salida t(s);
        t.Obj = aux.get();
        dibuja(t);
    }
    return &o.GuardaSello(clave, std::move(img), QPoint(semiPx, semiPx));
}

// The part of a stamp's key that comes from the object: fill, pen and scale. ForeColor is not in
// it because symbols set it to a fixed colour and the circle's key names its colour itself. The
// bars keep neighbouring numbers from running together.
QString ClaveEstado(const ObjSalida& o) {
    return QString("%1|%2|%3|%4|%5|%6").arg(o.FillColor).arg(o.FillStyle).arg(o.DrawStyle).arg(o.DrawWidth)
        .arg(o.PxPorUnidadX()).arg(o.PxPorUnidadY());
}

}  // namespace

// Draws points `primero` to n of column `col` in slots of (x2 - x1) / n units. Mode 0 joins the
// slot centres, -1 draws steps, 2 and 4 fill from the top down to the value, 3 and 5 from the
// value down to the bottom; another mode draws markers alone. The markers come after the series so
// that they lie over it.
void TrazaSerie(Salida& s, const SeriesGraf& g, int col, int x1, int y1, int x2, int y2, int32_t n, double tope,
                double fondo, int colorNum, int marcas, int modo, int primero) {
    ObjSalida& o = s.O();
    const Geometria ge{double(x1), double(y1), Divide(x2 - x1, n), double(y2 - y1), tope, fondo};
    const uint32_t color = s.Color(colorNum);
    // With no points the code below would read the front of an empty list.
    if (primero > n) return;

    switch (modo) {
    case 0: {
        std::vector<QPointF> v;
        v.reserve(size_t(n - primero + 1));
        for (int32_t p = primero; p <= n; ++p) v.emplace_back(ge.X(g.PosSerie(p, col)), ge.Y(g.ValSerie(p, col)));
        // Sets the start point, and is the only thing drawn here for a series of one point, since
        // a polyline needs two.
        o.PSet(v.front().x(), v.front().y());
        if (v.size() > 1) o.Polilinea(v, color);
        break;
    }
    // Each point adds a riser at the current edge and a level up to the right edge of its slot.
    // The edge is carried over, so after slot 3 a point in slot 5 rises at the end of slot 3 and
    // its level also spans the empty slot 4.
    case -1: {
        double xe = ge.Izq(g.PosSerie(primero, col)), ye = ge.Y(g.ValSerie(primero, col));
        o.PSet(xe, ye);
        std::vector<QPointF> v{{xe, ye}};
        v.reserve(size_t(2 * (n - primero + 1) + 1));
        for (int32_t p = primero; p <= n; ++p) {
            double y = ge.Y(g.ValSerie(p, col));
            v.emplace_back(xe, y);
            xe = ge.Der(g.PosSerie(p, col));
            v.emplace_back(xe, y);
        }
        o.Polilinea(v, color);
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        double previo = 0;
        for (int32_t p = primero; p <= n; ++p) {
            double slot = g.PosSerie(p, col);
            double izq = ge.Izq(slot), der = ge.Der(slot);
            // The first point is exempt because previo is still 0: a series starting in slot 3
            // would otherwise be stretched back to the left end of the plot.
            if (p > primero && slot > previo + 1) izq = ge.Der(previo);   // covers the empty slots
            previo = slot;
            double y = ge.Y(g.ValSerie(p, col));
            bool arriba = modo == 2 || modo == 4;
            // The bands run past the plot area by 1.5 % of its height, 3 units for a height of
            // 200.
            double sup = arriba ? y1 - 0.015 * ge.h : y;
            double inf = arriba ? y : y2 + 0.015 * ge.h;
            if (modo >= 4) {
                s.RectanguloDegradado(izq, sup, der, inf, color, false);
            } else {
                // The edges are rounded, not the widths, so two touching slots meet on the same
                // pixel. A gap would show as a stripe, and an overlap would be blended twice and
                // look darker.
                int32_t l = int32_t(RedondeoVB(o.PxX(izq))), r = int32_t(RedondeoVB(o.PxX(der)));
                int32_t t = int32_t(RedondeoVB(o.PxY(sup))), b = int32_t(RedondeoVB(o.PxY(inf)));
                // A band rounded to nothing, or turned over by a value outside the scale, is
                // skipped.
                if (r > l && b > t) s.MezclaAlfa(o, l, t, r - l, b - t, s.Blend, 160);
            }
        }
        break;
    }
    default: break;
    }

    // Leaving here also leaves FillStyle as it was; with markers it ends as 1.
    if (marcas == 0) return;
    double radio, tamano;
    Marcador(ge.sx, radio, tamano);
    const bool alarmas = s.GrafParm.Alarmas == "S";
    const uint32_t c11 = s.Color(11);
    o.FillStyle = 0;
    // On a picture that records nothing, each kind of marker is drawn once and stamped.
    const bool sellos = !s.Imprimiendo && !o.EsImpresora() && !o.Registro && o.Imagen();
    // Pixels covered by one symbol step, taken from the axis where it is larger, so that a square
    // stamp holds the figure both ways.
    const double paso = std::max(640 / tamano * o.PxPorUnidadX(), 480 / tamano * o.PxPorUnidadY());
    // The strokes of TrazosAlarma reach at most 12 steps from the point; 13 leaves one to spare,
    // and the pen width and 2 pixels make room for the line itself. Longer strokes there need a
    // larger number here, or the stamp cuts them off.
    const int semiSimbolo = int(std::ceil(13 * paso)) + o.DrawWidth + 2;
    const int semiCirculo = int(std::ceil(radio * (o.PxPorUnidadX() + o.PxPorUnidadY()))) + o.DrawWidth + 2;
    // Symbols keep their place to an eighth of a pixel: one stamp for each bit and phase.
    constexpr int kFases = 8;
    // 14 bits times 8 x 8 phases. The table spares building a text key for each point; the
    // object's own store is asked only the first time a combination appears.
    std::array<const ObjSalida::Sello*, 14 * kFases * kFases> selloSimbolo{};
    const ObjSalida::Sello* selloCirculo = nullptr;
    std::vector<ObjSalida::Estampado> lote;
    int32_t ultimo = -1;
    for (int32_t p = primero; p <= n; ++p) {
        double x = ge.X(g.PosSerie(p, col)), y = ge.Y(g.ValSerie(p, col));
        int32_t bits = g.BitsAlarma(p, col);
        int32_t simbolo = (bits < 1 || !alarmas) ? 0 : SimboloDe(bits);
        // No marker at all, and `ultimo` stays at the last one really drawn.
        if (simbolo < 0) continue;
        ultimo = simbolo;
        if (sellos && simbolo > 0 && semiSimbolo <= 64) {
            double px = o.PxX(x), py = o.PxY(y);
            int ix = int(std::floor(px)), iy = int(std::floor(py));
            // The fraction is rounded to the nearest eighth and held at 7, since 8 would belong to
            // the next pixel. For px = 52.3 the pixel is 52 and the phase int(2.4 + 0.5) = 2, a
            // quarter of a pixel.
            int fx = std::min(kFases - 1, int((px - ix) * kFases + 0.5)), fy = std::min(kFases - 1, int((py - iy) * kFases + 0.5));
            // The index is (bit number * 8 + fx) * 8 + fy: symbol 8 is bit 3, so phases 2 and 5
            // give 213. The highest, bit 13 with phases 7 and 7, is 895, the last place in the
            // table.
            const ObjSalida::Sello*& se = selloSimbolo[size_t((std::countr_zero(uint32_t(simbolo)) * kFases + fx) * kFases + fy)];
            if (!se) {
                // The colours are set before the key is built, because ClaveEstado reads the fill
                // colour from the object.
                o.ForeColor = RGBVB(2, 1, 3);
                o.FillColor = s.Color(6);
                se = SelloDe(s, QString("S%1|%2|%3|%4|").arg(simbolo).arg(tamano).arg(fx).arg(fy) + ClaveEstado(o), semiSimbolo,
                             QPointF(double(fx) / kFases, double(fy) / kFases),
                             [&](Salida& t) { SimboloAlarma(t, 0, 0, simbolo, tamano); });
            }
            lote.push_back({se, ix, iy});
        } else if (sellos && simbolo == 0 && semiCirculo <= 64) {
            // Circles are placed on whole pixels, so a single stamp serves them all. The fill
            // colour is set first because it is part of the key and Circulo fills with it.
            if (!selloCirculo) {
                o.FillColor = c11;
                selloCirculo = SelloDe(s, "C" + QString::number(radio) + "|" + QString::number(c11) + "|" + ClaveEstado(o),
                                       semiCirculo, QPointF(), [&](Salida& t) { t.Circulo(0, 0, radio, c11); });
            }
            lote.push_back({selloCirculo, int(RedondeoVB(o.PxX(x))), int(RedondeoVB(o.PxY(y)))});
        } else if (simbolo > 0) {
            SimboloAlarma(s, x, y, simbolo, tamano);
        } else {
            o.FillColor = c11;
            s.Circulo(x, y, radio, c11);
        }
    }
    if (!lote.empty()) o.Estampa(lote);
    // Stamping skips the colour changes that drawing directly would make. They are repeated here
    // for the last marker, so the object is left with the same colours whichever way was taken.
    if (ultimo > 0) {
        o.ForeColor = RGBVB(2, 1, 3);
        o.FillColor = s.Color(6);
    } else if (ultimo == 0) {
        o.FillColor = c11;
    }
    o.FillStyle = 1;
}

// Joins the high and low value of each point with a line. The two columns supply their own slots,
// so the line slants if these differ. With `remate` 1 both ends get a bar 6 units wide, with 2 a
// cross 6 wide and 10 high, otherwise nothing.
void LineasMinMax(Salida& s, const SeriesGraf& g, int colAlto, int colBajo, int x1, int y1, int x2, int y2,
                  int32_t n, double tope, double fondo, int colorNum, int remate, int primero) {
    ObjSalida& o = s.O();
    const Geometria ge{double(x1), double(y1), Divide(x2 - x1, n), double(y2 - y1), tope, fondo};
    const uint32_t color = s.Color(colorNum);
    for (int32_t p = primero; p <= n; ++p) {
        double xa = ge.X(g.PosSerie(p, colAlto)), ya = ge.Y(g.ValSerie(p, colAlto));
        double xb = ge.X(g.PosSerie(p, colBajo)), yb = ge.Y(g.ValSerie(p, colBajo));
        o.Linea(xa, ya, xb, yb, color);
        for (auto [x, y] : {std::pair{xa, ya}, std::pair{xb, yb}}) {
            if (remate == 1) {
                o.Linea(x - 3, y, x + 3, y, color);
            } else if (remate == 2) {
                o.Linea(x - 3, y - 5, x + 3, y + 5, color);
                o.Linea(x + 3, y - 5, x - 3, y + 5, color);
            }
        }
    }
}

// Strokes are read in cells of five characters: two for the direction, two for the length, one
// blank. The blanks are therefore part of the format, and a missing one shifts all that follows.
// Each figure moves from the point to its outline, lowers the pen with PD and returns to that
// spot: for 1 the pen goes down at 2 steps left and the last stroke, N 10, ends there again. An
// unknown bit gives an empty text, which SimboloAlarma takes as nothing to draw.
QString TrazosAlarma(int32_t b) {
    switch (b) {
    case 1: return "W 2  PD   W 6  NE8  SE8  W 6  S 10 W 4  N 10";
    case 2: return "E 2  PD   E 6  SW8  NW8  E 6  N 10 E 4  S 10";
    case 4:
    case 4096: return "S 12 PD   NW8  E 6  N 8  W 6  NE8  SE8  W 6  S 8  E 6  SW8 ";
    case 8: return "W 2  PD   NW4  E 12 S 12 NW4  SW6  NW4  NE6 ";
    case 16: return "E 2  PD   NE4  S 12 W 12 NE4  NW6  NE4  SE6 ";
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048: return "N 3  PD   N 5  SE8  SW8  N 5  W 10 N 6  E 10";
    case 8192: return "N 3  PD   NW4  E 12 S 12 NW4  SW6  NW8  NE4  SE4  NE2 ";
    default: return {};
    }
}

// Walks the strokes from x, y, draws them, and returns the corners as a closed outline that the
// caller can fill. The first and last corner are the same point, even if the pen was never
// lowered.
std::vector<QPointF> DibujaSimbolo(Salida& s, double x, double y, const QString& trazos, double tamano) {
    ObjSalida& o = s.O();
    o.PSet(x, y, RGBVB(255, 255, 255));
    // One step in page units. With tamano 1200 it is 0.533 across and 0.4 down, so "SE8" moves
    // 4.27 right and 3.2 down.
    const double dv = 480.0 / tamano, dh = 640.0 / tamano;
    double cx = x, cy = y, ix = x, iy = y;
    bool pluma = false;
    std::vector<QPointF> figura;
    for (qsizetype i = 0; i < trazos.size(); i += 5) {
        QString orden = trazos.mid(i, 2);
        int largo = 0;
        for (QChar c : trazos.mid(i + 2, 2).trimmed()) {
            if (!c.isDigit()) break;
            largo = largo * 10 + c.digitValue();
        }
        double mx = 0, my = 0;
        if (orden == "N ") my = -1;
        else if (orden == "S ") my = 1;
        else if (orden == "E ") mx = 1;
        else if (orden == "W ") mx = -1;
        else if (orden == "NE") mx = 1, my = -1;
        else if (orden == "SE") mx = 1, my = 1;
        else if (orden == "SW") mx = -1, my = 1;
        else if (orden == "NW") mx = -1, my = -1;
        else if (orden == "PD") {
            // The outline starts afresh here, so the move that led from the point to the figure is
            // not part of the filled area.
            pluma = true;
            ix = cx, iy = cy;
            figura.assign(1, QPointF(cx, cy));
        } else if (orden == "PU") pluma = false;
        double nx = cx + mx * dh * largo, ny = cy + my * dv * largo;
        if (pluma) {
            o.Linea(cx, cy, nx, ny);
            // PD itself has length 0 and would repeat its corner, so only real moves are added.
            if (nx != cx || ny != cy) figura.emplace_back(nx, ny);
        } else {
            o.PSet(nx, ny);
        }
        cx = nx, cy = ny;
    }
    o.Linea(cx, cy, ix, iy);
    if (figura.empty()) figura.emplace_back(ix, iy);
    figura.emplace_back(ix, iy);
    return figura;
}

void SimboloAlarma(Salida& s, double x, double y, int32_t bitAlarma, double tamano) {
    ObjSalida& o = s.O();
    // Colours and fill style are set before the stroke text is checked, so they change even for a
    // bit without a figure.
    o.ForeColor = RGBVB(2, 1, 3);
    o.FillColor = s.Color(6);
    o.FillStyle = 0;
    QString t = TrazosAlarma(bitAlarma);
    if (t.isEmpty()) return;
    // These two figures are 24 steps high, from 12 above to 12 below, so a larger divisor makes
    // their steps smaller.
    if (bitAlarma == 4 || bitAlarma == 4096) tamano += 100;
    std::vector<QPointF> figura = DibujaSimbolo(s, x, y, t, tamano);
    // The inside, as a fill from the seed up to the outline would paint it.
    o.Poligono(figura, o.ForeColor, o.FillColor);
}

// ---------------------------------------------------------------------------------------

namespace {

// Weeks begin on Sunday and week 1 is the one holding January 1, however short. If that day is a
// Wednesday, dow is 3: Saturday the 4th gives (3 + 3) / 7 + 1 = 1 and Sunday the 5th (4 + 3) / 7 +
// 1 = 2.
int SemanaDelAnio(const QDate& d) {
    QDate ene1(d.year(), 1, 1);
    int dow = ene1.dayOfWeek() % 7;   // Sunday 0
    return (d.dayOfYear() - 1 + dow) / 7 + 1;
}

}  // namespace

// Writes the label of place i; an index outside the list is ignored. The old text is cleared
// first, so an unknown label mode or a field that cannot be read leaves it empty.
void EtiquetaPunto(std::vector<QString>& etiquetas, int32_t i, const CampoFila& fila, const GrafParmRec& gp,
                   const QStringList& columnas) {
    if (i < 0 || size_t(i) >= etiquetas.size()) return;
    QString& e = etiquetas[size_t(i)];
    e.clear();
    // An exception drops just the part being made and the label goes on with the next one.
    auto paso = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    auto fecha = [&]() {
        // A null or invalid date is made an exception so that `paso` leaves the part out instead
        // of writing numbers taken from no date.
        QVariant v = fila("FECHA");
        QDateTime d = v.toDateTime();
        if (v.isNull() || !d.isValid()) throw ErrorVB(err::UsoNoValidoDeNull, "Invalid use of Null", "kstr");
        return d;
    };
    const QString modo = gp.Etiqueta;
    if (modo == "F") {
        // Two parts that follow each other with no character between them get a separator,
        // so that numbers never run together: "/" between date parts, ":" between time
        // parts, a blank otherwise; an hour that no minute or second follows reads "7h".
        const QString patron = gp.PatronFecha.trimmed();
        // Capitals matter: M is the month and m the minute, S the shift field and s the second.
        // Other characters have class 0 and are copied as they stand.
        auto clase = [](QChar c) -> char {
            switch (c.unicode()) {
            case 'A': case 'Y': case 'M': case 'W': case 'D': return 'F';
            case 'H': case 'm': case 's': return 'H';
            case 'T': case 'S': return 'T';
            default: return 0;
            }
        };
        char previa = 0;   // class of the part just written, 0 after any other character
        for (qsizetype k = 0; k < patron.size(); ++k) {
            const QChar c = patron[k];
            const char cl = clase(c);
            if (!cl) {
                e += c;
                previa = 0;
                continue;
            }
            paso([&] {
                QString parte;
                switch (c.unicode()) {
                case 'A':
                case 'Y': parte = QString::number(fecha().date().year()).right(2); break;
                case 'M': parte = QString::number(fecha().date().month()); break;
                case 'W': parte = QString::number(SemanaDelAnio(fecha().date())); break;
                case 'D': parte = QString::number(fecha().date().day()); break;
                case 'T':
                case 'S': parte = fila("TURNO").toString(); break;
                case 'H': {
                    parte = QString::number(fecha().time().hour());
                    const QChar sig = k + 1 < patron.size() ? patron[k + 1] : QChar();
                    // The "h" is added at the end of the pattern or before a date or shift letter.
                    // Before another character the number stays bare, so "H:m" can read "7:04".
                    if (sig.isNull() || (clase(sig) && clase(sig) != 'H')) parte += 'h';
                    break;
                }
                case 'm': parte = QString::number(fecha().time().minute()).rightJustified(2, '0'); break;
                case 's': parte = QString::number(fecha().time().second()).rightJustified(2, '0'); break;
                }
                // The separator is written only once the part has been read, so a failed part
                // leaves no stray mark and `previa` still describes the last one written. For the
                // 5th of March at 7:04 the pattern "DMHm" gives "5/3 7:04".
                if (previa) e += previa == cl ? (cl == 'F' ? "/" : cl == 'H' ? ":" : " ") : " ";
                e += parte;
                previa = cl;
            });
        }
    } else if (modo == "A") {
        paso([&] { e = fila("N").toString(); });
    } else if (modo == "R") {
        e = QString::number(i);
    } else if (modo == "C") {
        paso([&] {
            QVariant v = fila(columnas.at(gp.ColEtiqueta));
            e = v.isNull() ? QString() : v.toString();
        });
    }
}

// Labels points `cada`, 2 * `cada` and so on up to k; k itself gets a label only when it is a
// multiple of the step. `marca`, if given, is called at each of these places, even where the label
// found no room.
void EtiquetasEje(Salida& s, GrafParmRec& gp, double xIzq, double xDer, int ranuras, int k, int y, double xMax,
                  const std::function<QString(int)>& etiqueta, const std::function<void(int)>& marca) {
    if (k < 1) return;
    HuecoEje hueco(3);   // least room between two labels
    ObjSalida& o = s.O();
    const QString ultima = etiqueta(k);
    // The last label stands for the width of them all, with a third added as spacing. A label 40
    // wide on an axis of 400 with 50 slots needs 40 / 400 * 50 * 1.33 = 6.65, so a step of 7.
    const int necesario = int(std::lround(Divide(o.TextWidth(ultima), xDer - xIzq) * ranuras * 1.33));
    // Raised for this chart only: the other charts and the stored settings keep the step chosen.
    const int cada = std::max({1, int(gp.MarcarCada), std::min(necesario, 32767)});
    const double w = Divide(xDer - xIzq, ranuras);
    for (int i = cada; i <= k; i += cada) {
        const int x = int(std::lround(xIzq + w * (i - 0.5)));
        const QString texto = i == k ? ultima : etiqueta(i);
        const double ancho = o.TextWidth(texto);
        // A label near the right end is moved left until its right half ends at xMax; the mark
        // below keeps the true place x.
        const int xc = std::min(x, int(std::lround(xMax - ancho / 2)));
        if (hueco.Toma(xc - ancho / 2, xc + ancho / 2)) {
            o.ForeColor = s.Color(15);
            s.TextoCen(xc, y, texto);
        }
        if (marca) marca(x);
    }
}

// ---------------------------------------------------------------------------------------

void Barras(Salida& s, const SeriesGraf& g, int x1, int y1, int x2, int y2, int n) {
    // Starting at 1 avoids dividing by zero when all frequencies are zero, and keeps values below
    // 1 from being stretched to full height.
    double m = 1;
    for (int i = 0; i < n; ++i) m = std::max(m, g.Frecuencias.at(size_t(i)));
    const double hueco = 1 + std::floor((x2 - x1) / 320.0);
    const uint32_t c = s.Color(11);
    for (int i = 0; i < n; ++i) {
        // The largest frequency reaches 4 units below y1 when it is at least 1. With y1 = 100, y2
        // = 300 and half the maximum, the top is 104 + 196 * 0.5 = 202. A zero lands on y2 and is
        // skipped by the next line.
        double tope = std::floor(y1 + 4 + (y2 - y1 - 4) * (1 - g.Frecuencias[size_t(i)] / m));
        if (tope >= y2 - 1) continue;
        double xa = RedondeoVB(hueco + x1 + double(i) / n * (x2 - x1));
        double xb = RedondeoVB(x1 - hueco + double(i + 1) / n * (x2 - x1));
        s.RectanguloDegradado(xa, tope, xb, y2 - 3, c, true);
    }
}

namespace {

// Half lengths of the ticks on a curve, by the width of its axis.
void Marcas(int ancho, double& vertical, double& horizontal) {
    // On an axis narrower than 150 units the ticks have no length, which keeps a small curve from
    // being crowded.
    if (ancho <= 149) vertical = 0, horizontal = 0;
    else if (ancho <= 299) vertical = 3, horizontal = 2;
    else vertical = 4, horizontal = 3;
}

void Cruz(ObjSalida& o, double x, double y, double hv, double hh, uint32_t c) {
    o.Linea(x, y - hv, x, y + hv, c);
    o.Linea(x - hh, y, x + hh, y, c);
}

// A vertical line across the plot with its label above it.
void LineaRotulada(Salida& s, double x, int yTop, double yFin, const QString& rotulo) {
    ObjSalida& o = s.O();
    o.Linea(x, yTop + 9, x, yFin, s.Color(14));
    o.ForeColor = s.Color(16);
    s.TextoCen(int(RedondeoVB(x)), yTop - 1, rotulo);
}

}  // namespace

// Draws a bell curve scaled to the height of the plot, not to an area: its peak touches yTop at
// the mean and it falls towards yBottom. Exceptions are shown through AvisoError with the
// arguments, and what was drawn before the error stays.
void Normal(Salida& s, int x1, int yTop, int x2, int yBottom, double vmin, double vmax, double media, double sigma) {
    try {
        ObjSalida& o = s.O();
        // Value per page unit. If vmax equals vmin this is 0 and the next division throws, so an
        // empty range ends in the warning.
        const double a = Div(vmax - vmin, x2 - x1);
        const double xm = x1 + Div(media - vmin, a);
        if (x1 <= xm && xm <= x2) LineaRotulada(s, xm, yTop, yBottom, "X");
        // Without spread the exponent would divide by zero or nearly so; the mean line drawn above
        // is then the whole picture.
        if (sigma < 1e-8) return;
        auto alto = [&](double v) {
            // Between 100 and 300, one sigma from the mean gives 100 + 200 * (1 - 0.607), about
            // 179.
            return yTop + (yBottom - yTop) * (1 - std::exp(-(v - media) * (v - media) / (2 * sigma * sigma)));
        };
        auto xDe = [&](double v) { return x1 + Div(v - vmin, a); };
        std::vector<QPointF> curva{{double(x1), alto(vmin)}};
        for (int x = x1; x <= x2; ++x) curva.emplace_back(x, alto(vmin + (x - x1) * a));
        o.Polilinea(curva, s.Color(12));

        double hv, hh;
        Marcas(x2 - x1, hv, hh);
        for (int k = -6; k <= 6; ++k) {
            if (k == 0) continue;
            double v = media + k * sigma, x = xDe(v);
            if (x >= x1 && x <= x2) Cruz(o, x, alto(v), hv, hh, s.Color(16));
        }
        const QString multiplo = NumeroVB(s.GrafParm.Sigmas) + "s";
        for (int signo : {-1, 1}) {
            double x = xDe(media + signo * s.GrafParm.Sigmas * sigma);
            if (x >= x1 && x <= x2) LineaRotulada(s, x, yTop, yBottom + 2, (signo < 0 ? "-" : "+") + multiplo);
        }
    } catch (const std::exception& e) {
        QStringList args;
        for (double v : {double(x1), double(yTop), double(x2), double(yBottom), vmin, vmax, media, sigma})
            args << NumeroVB(v);
        s.AvisoError("Salida. Normal(" + args.join(", ") + ").", e);
    }
}

// A bell curve with a different spread on each side of c. Unlike Normal it catches nothing, so an
// exception reaches the caller.
void NormalPearson(Salida& s, int x1, int yTop, int x2, int yBottom, double vmin, double vmax, double c, double lo,
                   double up) {
    ObjSalida& o = s.O();
    const double a = Divide(vmax - vmin, x2 - x1);
    const double xc = x1 + Divide(c - vmin, a);
    // lo and up are taken as three spreads from c. With lo = 7, c = 10 and up = 16 the spreads are
    // 1 and 2, and their mean, 1.5, is used at the centre.
    const double dl = (c - lo) / 3, dr = (up - c) / 3, dc = (dl + dr) / 2;
    // The spread slides from dl at lo to dc at the centre, and likewise from dc to dr on the
    // right, so the halves meet without a jump. In the same example it is 1.25 at 8.5 and 1.75 at
    // 13.
    auto dispIzq = [&](double v) { return dl + Divide(v - lo, c - lo) * (dc - dl); };
    auto dispDer = [&](double v) { return dr - Divide(up - v, up - c) * (dr - dc); };
    auto alto = [&](double v, double sd) {
        // Beyond lo or up the sliding goes on and can pass below zero: with the numbers above it
        // is 0 at 1. Since sd is squared, a negative one would lift the curve again, so it is held
        // on the base line.
        if (sd < 1e-8) return double(yBottom);
        return yTop + (yBottom - yTop) * (1 - std::exp(-(v - c) * (v - c) / (2 * sd * sd)));
    };
    auto xDe = [&](double v) { return x1 + Divide(v - vmin, a); };
    auto dentro = [&](double x) { return x >= x1 && x <= x2; };

    // Left half up to the centre, right half from it; neither leaves the axis.
    const int xcR = std::clamp(int(RedondeoVB(xc)), x1, x2);
    std::vector<QPointF> curva;
    for (int x = x1; x <= xcR; ++x) {
        double v = vmin + (x - x1) * a;
        curva.emplace_back(x, alto(v, dispIzq(v)));
    }
    for (int x = xcR; x <= x2; ++x) {
        double v = vmin + (x - x1) * a;
        curva.emplace_back(x, alto(v, dispDer(v)));
    }
    o.Polilinea(curva, s.Color(12));

    double hv, hh;
    Marcas(x2 - x1, hv, hh);
    for (int k = -6; k <= 6; ++k) {
        if (k == 0) continue;
        // Ticks step by the spread of their own side, so the third one falls on lo or up; their
        // height uses the sliding spread, which puts them on the curve.
        double v = k < 0 ? c + k * dl : c + k * dr;
        double x = xDe(v);
        if (dentro(x)) Cruz(o, x, alto(v, k < 0 ? dispIzq(v) : dispDer(v)), hv, hh, s.Color(16));
    }
    if (dentro(xDe(lo))) LineaRotulada(s, xDe(lo), yTop, yBottom, "Lp");
    if (dentro(xDe(up))) LineaRotulada(s, xDe(up), yTop, yBottom, "Up");
    if (dentro(xc)) LineaRotulada(s, xc, yTop, yBottom, "M");
}

}  // namespace kstr
