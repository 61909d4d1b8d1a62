/*
 * Places texts, axis labels, frames, grids and filled shapes on the current output object, and
 * turns numbers and stored texts into what is printed there. The drawing methods reach the surface
 * through O(), so Obj must be set before they are called. The scales pass each value through
 * FormatoVB, drop labels that would collide, and hand the rest to the text placement methods.
 * Pieza wraps a whole drawing and replays it as a stamp of pixels once it has recurred unchanged.
 * Imprimiendo, with the print parameters, changes line widths and suppresses coloured backgrounds.
 * The free functions at the end work on values and strings alone.
 */
#include "core/output/Salida.h"

#include "core/output/FormatoEscala.h"
#include "core/output/HuecoEje.h"

#include "core/stats/Divide.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QHashFunctions>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace kstr {

Salida::Salida(const PaletaRec& paleta, const GrafParmRec& grafParm, const ParamImpreRec& paramImpre,
               const TablaIdioma& lang, Interaccion& ui)
    : Blend(10, 10, QImage::Format_RGB32), Paleta(paleta), GrafParm(grafParm), ParamImpre(paramImpre), Lang(lang), Ui(ui) {
    Blend.fill(QColor(255, 160, 160));
}


namespace {

// What a drawing call may leave in the output object's state.
struct EstadoSalida {
    uint32_t fore, back, fill;
    int fillStyle, drawStyle, drawWidth;
    double x, y;
    QString fuente;
    double puntos;
    bool negrita, cursiva, subrayado;
};

EstadoSalida EstadoDe(const ObjSalida& o) {
    // Filled by position, so the order must follow the fields of EstadoSalida. A field added there
    // has to be added here, in Pon and in ClaveEstado.
    return {o.ForeColor, o.BackColor, o.FillColor, o.FillStyle, o.DrawStyle, o.DrawWidth, o.CurrentX, o.CurrentY,
            o.FontName,  o.FontSize,  o.FontBold,  o.FontItalic, o.FontUnderline};
}

void Pon(ObjSalida& o, const EstadoSalida& e) {
    o.ForeColor = e.fore, o.BackColor = e.back, o.FillColor = e.fill;
    o.FillStyle = e.fillStyle, o.DrawStyle = e.drawStyle, o.DrawWidth = e.drawWidth;
    o.CurrentX = e.x, o.CurrentY = e.y;
    o.FontName = e.fuente, o.FontSize = e.puntos;
    o.FontBold = e.negrita, o.FontItalic = e.cursiva, o.FontUnderline = e.subrayado;
}

QString ClaveEstado(const ObjSalida& o) {
    const EstadoSalida e = EstadoDe(o);
    QStringList k;
    // Seventeen digits tell any two different doubles apart. Scale, size and resolution belong to
    // the key because they decide which pixels the same calls touch.
    for (double v : {double(e.fore), double(e.back), double(e.fill), double(e.fillStyle), double(e.drawStyle),
                     double(e.drawWidth), e.x, e.y, e.puntos, double(e.negrita), double(e.cursiva), double(e.subrayado),
                     o.ScaleLeft(), o.ScaleTop(), o.ScaleWidth(), o.ScaleHeight(), double(o.AnchoPx()), double(o.AltoPx()),
                     o.TwipsPorPxX(), o.TwipsPorPxY()})
        k << QString::number(v, 'g', 17);
    k << e.fuente;
    return k.join(',');
}

// A piece as last drawn on a picture: the pixels it touched (opaque in the stamp, the rest
// transparent) and the state it left.
struct PiezaHecha {
    ObjSalida::Sello sello;
    EstadoSalida tras;
};

}  // namespace

// A piece goes through three stages: its first drawing notes the key, the second also captures its
// pixels, and later ones are stamped. Whatever `dibuja` depends on must be in `clave`, the
// object's state, the palette or Degradado, or an outdated picture would be stamped. When it
// answers false nothing is kept.
void Salida::Pieza(const QString& clave, const std::function<bool()>& dibuja) {
    ObjSalida& o = O();
    const QImage* im = o.Imagen();
    // A stamp would leave no recorded calls and no vector output for paper, and the comparison of
    // pixels below reads the RGB32 layout.
    if (!im || o.EsImpresora() || o.Registro || Imprimiendo || im->format() != QImage::Format_RGB32) {
        dibuja();
        return;
    }
    // Over a picture known to hold one colour, pixels left in that colour need no writing;
    // over one still to be cleared, every pixel is kept, so that the piece may stand for the
    // clear.
    const int64_t uniforme = o.LimpiezaPendiente() ? -2 : o.Uniforme();
    // The ground is part of the key because pixels equal to it are left out of the stamp: on
    // another ground they would be missing. -2 keeps a pending clear apart from -1, an unknown
    // ground.
    QStringList k{clave, ClaveEstado(o), QString::number(GrafParm.Degradado), QString::number(uniforme)};
    for (uint32_t c : Paleta.Color) k << QString::number(c);
    const QString llave = k.join(QChar(0x1f));
    thread_local std::unordered_map<QString, PiezaHecha> hechas;
    if (auto it = hechas.find(llave); it != hechas.end()) {
        o.Estampa({{&it->second.sello, 0, 0}});
        // The caller goes on from the colours, font and position the real drawing would have left.
        Pon(o, it->second.tras);
        return;
    }
    // Kept from its second drawing on: a piece whose texts change with every new sample (a
    // header's period) costs no more than its drawing.
    thread_local std::unordered_set<QString> vistas, sueltas;   // seen once; not to be kept
    // Erasing tells whether the key was noted before. A key in `sueltas` is noted again below but
    // not captured.
    const bool segunda = vistas.erase(llave) > 0 && !sueltas.count(llave);
    // Taken before `dibuja` changes it, since the two extra drawings must begin from the same
    // state.
    const EstadoSalida inicio = EstadoDe(o);
    if (!dibuja()) return;
    if (!segunda) {
        if (vistas.size() >= 64) vistas.clear();
        vistas.insert(llave);
        return;
    }
    const EstadoSalida tras = EstadoDe(o);
    // Drawn twice more, over two backgrounds: the pixels it touched are kept when the two
    // agree on every one of them.
    auto Sobre = [&](QRgb fondo) {
        QImage i(im->size(), QImage::Format_RGB32);
        // The resolution decides how many pixels a font size in points takes, so the copies need
        // that of the real picture.
        i.setDotsPerMeterX(im->dotsPerMeterX());
        i.setDotsPerMeterY(im->dotsPerMeterY());
        i.fill(fondo);
        {
            // The inner block ends the painter before the image is returned.
            ObjSalida a(&i);
            a.Escala(o.ScaleLeft(), o.ScaleTop(), o.ScaleWidth(), o.ScaleHeight());
            Pon(a, inicio);
            ObjSalida* real = Obj;
            // `dibuja` must draw through Obj to land on the copy. Obj is put back on an exception
            // too; otherwise it would point to an object that no longer exists.
            Obj = &a;
            try {
                dibuja();
            } catch (...) {
                Obj = real;
                throw;
            }
            Obj = real;
        }
        return i;
    };
    // The two grounds differ in every channel, so a pixel the piece blends with its ground comes
    // out different in each. Half-transparent black gives about (0, 127, 1) on one and (125, 1,
    // 125) on the other.
    const QRgb fa = qRgb(1, 254, 3), fb = qRgb(250, 2, 251);
    const QImage a = Sobre(fa), b = Sobre(fb);
    QImage tocados(a.size(), QImage::Format_ARGB32_Premultiplied);
    tocados.fill(Qt::transparent);
    QRect caja;   // of the pixels kept
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* pt = reinterpret_cast<QRgb*>(tocados.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] == fa && pb[x] == fb) continue;   // untouched
            if (pa[x] != pb[x]) {                       // shows what lies underneath
                if (sueltas.size() >= 64) sueltas.clear();
                // One such pixel rules out the whole piece. Smooth text edges therefore pass just
                // where the piece has painted its own opaque ground first.
                sueltas.insert(llave);
                return;
            }
            if (uniforme >= 0 && int64_t(pa[x] | 0xff000000u) == uniforme) continue;
            // Full alpha marks the pixel as part of the stamp; the ones passed over stay
            // transparent.
            pt[x] = pa[x] | 0xff000000u;
            caja |= QRect(x, y, 1, 1);
        }
    }
    if (hechas.size() >= 16) hechas.clear();
    // The stamp is cut to the pixels kept, and its centre is set so that stamping at (0, 0) puts
    // them back in place: a box starting at (30, 20) gets the centre (-30, -20). If nothing was
    // kept, `caja` is null and copy takes the whole transparent image.
    hechas[llave] = {ObjSalida::HazSello(tocados.copy(caja), -caja.topLeft()), tras};
}

ObjSalida& Salida::O() const {
    if (!Obj) throw ErrorVB(err::ObjetoNoEstablecido, "Object variable or With block variable not set", "kstr");
    return *Obj;
}

// An index outside the palette gives black.
uint32_t Salida::Color(int n) const { return (n >= 0 && n < int(Paleta.Color.size())) ? Paleta.Color[size_t(n)] : 0; }

void Salida::AvisoError(const QString& lugar, const std::exception& e) {
    Ui.Mensaje(TextoError(lugar, e, Lang.T(78, 0)), mb::Exclamation);
}

// ---------------------------------------------------------------------------------------
// Text placement

void Salida::Texto(double x, int y, const QString& texto) {
    ObjSalida& o = O();
    o.CurrentX = x;
    o.CurrentY = y;
    o.Imprime(texto);   // the painter never fills behind text, on screen or on paper
}

void Salida::TextoIzq(int x, int y, const QString& texto) { Texto(x, y, texto); }

void Salida::TextoDer(int x, int y, const QString& texto) { Texto(x - O().TextWidth(texto), y, texto); }

void Salida::TextoCen(int x, int y, const QString& texto) { Texto(x - O().TextWidth(texto) / 2, y, texto); }

void Salida::TextoDerNivel(int x, double y, const QString& texto) {
    ObjSalida& o = O();
    // A label that would run past the page's left edge is written smaller (down to seven
    // tenths) before it is cut.
    const double tam = o.FontSize;
    while (o.FontSize > tam * 0.7 && o.TextWidth(texto) > x) o.FontSize = std::max(tam * 0.7, o.FontSize - 0.25);
    // Measured after any shrinking, so that the label is centred by the font it is drawn in.
    const double alto = o.TextHeight(texto);
    // Keeps the label on the 480 units of the page: at y = 475 a text 12 high starts at 468
    // instead of 469. The inner max is there because std::clamp needs a lower bound no greater
    // than the upper one.
    const double top = std::clamp(y - alto / 2, 0.0, std::max(0.0, 480 - alto));
    Texto(x - o.TextWidth(texto), int(std::lround(top)), texto);
    o.FontSize = tam;
}

void Salida::EstiloLinea(int estilo) {
    ObjSalida& o = O();
    // The width is touched when printing alone. Solid lines take the width set for the current
    // cell, at least 1; the other styles, and a cell outside the list, get 1.
    if (Imprimiendo) {
        int c = ParamImpre.CeldaActual;
        int g = (c >= 0 && c < int(ParamImpre.Grosor.size())) ? ParamImpre.Grosor[size_t(c)] : 1;
        o.DrawWidth = estilo == 0 ? std::max(1, g) : 1;
    }
    o.DrawStyle = estilo;
}

// ---------------------------------------------------------------------------------------
// Scales

namespace {

// The labels of one scale, taken in the order given, whose page coordinate along the axis
// grows (sentido 1) or shrinks (-1) from one to the next: a label that would touch the one
// taken before it is left out. "H" labels are centred at x with their top at y (3 units kept
// between them); "V" labels end at x, centred at the height y (their heights may meet).
class EtiquetasEscala {
public:
    EtiquetasEscala(ObjSalida& o, const QString& orientacion, int sentido)
        : o_(o), vertical_(orientacion == "V"), sentido_(sentido), hueco_(vertical_ ? 0 : 3) {}
    // True when the label at (x, y) is to be written.
    bool Cabe(double x, double y, const QString& texto) {
        const double mitad = (vertical_ ? o_.TextHeight(texto) : o_.TextWidth(texto)) / 2;
        // The sign turns a falling coordinate into a growing one. On a vertical axis read upwards,
        // a label 12 high at y = 100 covers -106 to -94 and the next one, at 80, covers -86 to
        // -74.
        const double d = sentido_ * (vertical_ ? y : x);
        return hueco_.Toma(d - mitad, d + mitad);
    }

private:
    ObjSalida& o_;
    bool vertical_;
    int sentido_;
    HuecoEje hueco_;
};

}  // namespace

QString FormatoEscala(double a, double b, int n) {
    if (a == b) b = a * 1.02;
    const double paso = std::fabs(b - a) / n;
    // A range of 0 to 0 stays so after the widening above and must leave here, before the
    // logarithm of a zero step.
    if (paso >= 2 || (a == 0 && b == 0)) return QStringLiteral("#######0");
    const int d = std::clamp(int(std::floor(1.7 - std::log10(paso))), 1, 6);
    // A window of eight characters slides over the pattern, and each place to the right trades a
    // "#" for a decimal. A step of 0.25 gives d = floor(1.7 + 0.602) = 2 and so "####0.00".
    return QStringLiteral("#####0.000000").mid(d - 1, 8);
}

void Salida::Escala(const QString& orientacion, double a, double b, int x1, int y1, int x2, int y2, int n) {
    try {
        if (a == b) b = a * 1.02;
        // Also needed after the line above: for a = b = -100 the widened end is -102, which is
        // below a.
        if (a > b) std::swap(a, b);
        // Floating point division would not throw by itself but fill the labels with infinities,
        // so both cases are raised here and reported by the catch.
        if (n == 0) throw ErrorVB(err::DivisionPorCero, "Division by zero", "kstr");
        if (!std::isfinite((b - a) / n)) throw ErrorVB(err::Desbordamiento, "Overflow", "kstr");
        const QString formato = FormatoEscala(a, b, n);
        ObjSalida& o = O();
        o.ForeColor = Color(15);
        // Values rise from label to label, which moves right on a horizontal axis but up, towards
        // smaller y, on a vertical one.
        EtiquetasEscala eje(o, orientacion, orientacion == "V" ? -1 : 1);
        for (int i = 0; i <= n; ++i) {
            const double f = double(i) / n;
            const QString t = FormatoVB(a + f * (b - a), formato);
            if (orientacion == "V") {
                // With 0 to 10 in 5 parts between y1 = 50 and y2 = 450, the value 2 has f = 0.2
                // and lands at 450 - 80 = 370.
                const double y = RedondeoVB(y2 - f * (y2 - y1));
                if (eje.Cabe(x1, y, t)) TextoDerNivel(x1, y, t);
            } else if (orientacion == "H") {
                const int x = int(RedondeoVB(x1 + f * (x2 - x1)));
                if (eje.Cabe(x, y1, t)) TextoCen(x, y1, t);
            }
        }
    } catch (const std::exception& e) {
        AvisoError("Salida. Escala.", e);
    }
}

void Salida::EscalaEntera(const QString& orientacion, double a, double b, int x1, int y1, int x2, int y2, int n) {
    const QString formato = "#######0";
    ObjSalida& o = O();
    o.ForeColor = Color(15);
    if (b - a != 0) {
        // The step is a whole number, rounded up: a range of 25 in 10 parts gives 3, while 20 in
        // 10 gives exactly 2, because the added fraction stays below 1.
        double paso = (b - a < n) ? 1.0 : std::floor((b - a) / n + 0.999999);
        if (paso < 1) paso = 1;
        double hasta = RedondeoVB(a);
        // The loop runs down from the top value, so that one gets its label first. The directions
        // are therefore the reverse of those in Escala.
        EtiquetasEscala eje(o, orientacion, orientacion == "V" ? 1 : -1);
        for (double v = RedondeoVB(b); v >= hasta; v -= paso) {
            double f = Divide(v - a, b - a);
            const QString t = FormatoVB(v, formato);
            if (orientacion == "H") {
                const int x = int(RedondeoVB(x1 + f * (x2 - x1)));
                if (eje.Cabe(x, y1, t)) TextoCen(x, y1, t);
            } else if (orientacion == "V") {
                const double y = RedondeoVB(y2 - f * (y2 - y1));
                if (eje.Cabe(x1, y, t)) TextoDerNivel(x1, y, t);
            }
        }
    } else if (orientacion == "H") {
        // With no range there is nothing to interpolate; the value goes to both ends without the
        // check for room.
        TextoCen(x1, y1, FormatoVB(a, formato));
        TextoCen(x2, y1, FormatoVB(b, formato));
    } else if (orientacion == "V") {
        TextoDerNivel(x1, y1, FormatoVB(b, formato));
        TextoDerNivel(x1, y2, FormatoVB(a, formato));
    }
}

// ---------------------------------------------------------------------------------------
// Frame, grid and shapes

void Salida::MarcoGraf(int x1, int y1, int x2, int y2, int nx, int ny) {
    // The background goes first, as it would cover the border and the ticks.
    RectanguloDegradado(x1 - 3, y1 - 2, x2 + 3, y2 + 2, Color(8), false);
    ObjSalida& o = O();
    uint32_t c = Color(7);
    o.Caja(x1 - 3, y1 - 2, x2 + 3, y2 + 2, c);
    if (ny != 0) {
        for (int i = 0; i <= ny; ++i) {
            // Ticks keep 4 units clear of both ends: from 50 to 258 with ny = 4 they stand at 54,
            // 104, 154, 204 and 254. Cuadricula uses the same formula, so the two must change
            // together for lines and ticks to meet.
            double y = y1 + Divide(i, ny) * (y2 - y1 - 8) + 4;
            o.Linea(x1 - 3, y, x1 + 1, y, c);
            o.Linea(x2 + 3, y, x2 - 1, y, c);
        }
    }
    if (nx != 0) {
        for (int i = 0; i <= nx; ++i) {
            double x = x1 + Divide(i, nx) * (x2 - x1 - 8) + 4;
            o.Linea(x, y1 - 2, x, y1 + 2, c);
            o.Linea(x, y2 + 2, x, y2 - 2, c);
        }
    }
}

void Salida::Cuadricula(int x1, int y1, int x2, int y2, int nx, int ny) {
    ObjSalida& o = O();
    std::vector<QLineF> l;
    // A negative count draws no lines; the max keeps it from turning into a huge size.
    l.reserve(size_t(std::max(0, nx + 1) + std::max(0, ny + 1)));
    for (int i = 0; i <= ny; ++i) {
        double y = y1 + Divide(i, ny) * (y2 - y1 - 8) + 4;
        l.emplace_back(x1 + 1, y, x2, y);
    }
    for (int i = 0; i <= nx; ++i) {
        double x = x1 + Divide(i, nx) * (x2 - x1 - 8) + 4;
        l.emplace_back(x, y1 + 2, x, y2 - 1);
    }
    o.Lineas(l, Color(7));
}

void Salida::RectanguloDegradado(double x1, double y1, double x2, double y2, uint32_t color, bool marco) {
    // Leaves before the outline as well, so `marco` has no effect on such a print.
    if (Imprimiendo && !ParamImpre.ColorBG) return;
    ObjSalida& o = O();
    if (y1 == y2) {
        o.Linea(x1, y1, x2, y1, color);
    } else {
        if (y1 > y2) std::swap(y1, y2);
        const int rojo = int(color & 255), verde = int((color >> 8) & 255), azul = int((color >> 16) & 255);
        const int g = GrafParm.Degradado;
        if (g == 0) {
            o.CajaLlena(x1, y1, x2, y2, color);
        } else {
            // Bands 0.4 units high, each in the colour of its top edge.
            const double paso = 0.4;
            // The key must hold every value the lambda uses. One left out would bring back bands
            // worked out for another value.
            const double clave[] = {x1, y1, x2, y2, double(color), double(g)};
            o.BandasLlenas(x1, x2, QByteArray(reinterpret_cast<const char*>(clave), sizeof clave), [&] {
                std::vector<ObjSalida::Banda> bandas;
                bandas.reserve(size_t((y2 - y1) / paso) + 2);
                for (int k = 0;; ++k) {
                    // Multiplied out from the top edge, not added up, so rounding errors do not
                    // build up over many bands.
                    double y = y1 + k * paso;
                    if (y > y2) break;
                    uint32_t c;
                    if (g < 0) {
                        // A negative g darkens downwards: with -40 the factor goes from 1 at the
                        // top to 0.6 at the bottom, and a red of 200 ends at 120. RGBVB keeps just
                        // the low eight bits, so g has to stay within -100 to 100.
                        float r = float(1.0 + g / 100.0 + (y2 - y) * std::abs(g) / 100.0 / (y2 - y1));
                        c = RGBVB(int(RedondeoVB(rojo * r)), int(RedondeoVB(verde * r)), int(RedondeoVB(azul * r)));
                    } else {
                        // A positive g lightens the top by scaling the distance to white: with 40,
                        // a red of 155 starts at 255 - 100 * 0.6 = 195 and reaches 155 at the
                        // bottom.
                        float r = float(1.0 - g / 100.0 + (y - y1) * g / 100.0 / (y2 - y1));
                        c = RGBVB(int(RedondeoVB(255 - (255 - rojo) * r)), int(RedondeoVB(255 - (255 - verde) * r)),
                                  int(RedondeoVB(255 - (255 - azul) * r)));
                    }
                    bandas.push_back({y, std::min(y + paso, y2), c});
                }
                return bandas;
            });
        }
    }
    if (marco) o.Caja(x1, std::min(y1, y2), x2, std::max(y1, y2), 0);
}

void Salida::CajaRellena(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t color) {
    if (Imprimiendo && !ParamImpre.ColorBG) return;
    ObjSalida& o = O();
    // The outline differs from the fill by one step of red. At red 0 it goes up, because
    // subtracting would borrow from green: 256 - 1 is 255, a full red.
    uint32_t contorno = (color & 255) == 0 ? color + 1 : color - 1;
    o.ForeColor = contorno;
    o.FillColor = color;
    o.FillStyle = 0;
    // Three corners are given and the fourth completes the parallelogram: (0, 0), (10, 0), (12, 5)
    // give (2, 5).
    std::vector<QPointF> v{{x1, y1}, {x2, y2}, {x3, y3}, {x3 - (x2 - x1), y3 - (y2 - y1)}, {x1, y1}};
    o.Poligono(v, contorno, color);
    o.CurrentX = x1;
    o.CurrentY = y1;
}

void Salida::Circulo(double x, double y, double r, uint32_t color) {
    ObjSalida& o = O();
    if (Imprimiendo) {
        o.Circulo(x, y, 2 * r, color);
        return;
    }
    // On a picture the centre is moved to a whole pixel. The radius sums both scales, which equals
    // the 2 * r of the printer when they are the same; r = 2 at 1.5 and 1 pixels per unit gives 5.
    double cx = RedondeoVB(o.PxX(x)), cy = RedondeoVB(o.PxY(y));
    o.CirculoPx(cx, cy, r * o.PxPorUnidadX() + r * o.PxPorUnidadY(), color);
}

void Salida::MezclaAlfa(ObjSalida& destino, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& fuente, int alfa) {
    destino.Mezcla(QRectF(x, y, w, h), fuente, alfa);
}

void AplicaCelda(ObjSalida& o, const CeldaImpresion& c) {
    o.Escala(c.escalaIzquierda, c.escalaArriba, c.escalaAncho, c.escalaAlto);
    o.DrawWidth = std::max(1, c.grosor);
}

// ---------------------------------------------------------------------------------------
// Numbers

double RedondeoVB(double v) { return std::nearbyint(v); }

namespace {

bool EsMarcador(QChar c) { return c == '0' || c == '#' || c == '.' || c == ','; }

// |v| written to 15 significant digits, then rounded to `decimales` places with halves away
// from zero: the digits a user reads decide, not the binary value behind them (2.675 with
// two places gives 2.68). Answers the whole and the decimal digits.
std::pair<QString, QString> Redondea15(double v, int decimales) {
    const QString e = QString::number(std::abs(v), 'e', 14);   // d.dddddddddddddde+XX
    const qsizetype pe = e.indexOf('e');
    QString cifras = e.left(pe);
    cifras.remove('.');
    // For 0.0456 the text is 4.56...e-02 and `punto` is -1, so one zero goes before the digits: 0
    // and "0456...". With two places the third digit, 5, rounds it up to 0.05.
    const int punto = e.mid(pe + 1).toInt() + 1;   // digits before the point
    QString ent, dec;
    if (punto <= 0) {
        ent = "0";
        dec = QString(-punto, '0') + cifras;
    } else if (punto >= cifras.size()) {
        ent = cifras + QString(punto - cifras.size(), '0');
    } else {
        ent = cifras.left(punto);
        dec = cifras.mid(punto);
    }
    const bool sube = dec.size() > decimales && dec[decimales] >= '5';
    dec = dec.left(decimales).leftJustified(decimales, '0');
    if (sube) {
        // Whole and decimal digits are joined so that a carry can cross the point: 9.996 with two
        // places turns "999" into "000", gets a 1 in front and splits into 10 and 00.
        QString todo = ent + dec;
        qsizetype i = todo.size() - 1;
        for (; i >= 0; --i) {
            if (todo[i] == '9') {
                todo[i] = '0';
            } else {
                todo[i] = QChar(todo[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) todo.prepend('1');
        ent = todo.left(todo.size() - decimales);
        dec = todo.right(decimales);
    }
    while (ent.size() > 1 && ent[0] == '0') ent.remove(0, 1);
    return {ent, dec};
}

QString Agrupa(const QString& entero) {
    QString r;
    int n = int(entero.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes where the digits left are a multiple of three: 1234567 gets one with six
        // left and one with three left.
        if (i > 0 && (n - i) % 3 == 0) r += ',';
        r += entero[i];
    }
    return r;
}

}  // namespace

namespace {
QString FormatoVBCalculado(double valor, const QString& formato);
}  // namespace

// Scale labels and table cells repeat on every redraw: the texts made are kept per thread,
// keyed by the value's bits and the pattern.
QString FormatoVB(double valor, const QString& formato) {
    struct Clave {
        uint64_t bits;
        QString formato;
        // Comparing bits lets a NaN find its own entry, which comparing doubles would not, and
        // keeps 0 and -0 apart.
        bool operator==(const Clave& o) const { return bits == o.bits && formato == o.formato; }
    };
    struct Hash {
        size_t operator()(const Clave& c) const { return std::hash<uint64_t>{}(c.bits) ^ size_t(qHash(c.formato)); }
    };
    thread_local std::unordered_map<Clave, QString, Hash> hechos;
    Clave k{std::bit_cast<uint64_t>(valor), formato};
    auto it = hechos.find(k);
    if (it != hechos.end()) return it->second;
    if (hechos.size() >= 4096) hechos.clear();   // a bound for pages of ever new numbers
    QString r = FormatoVBCalculado(valor, formato);
    hechos.emplace(std::move(k), r);
    return r;
}

namespace {
QString FormatoVBCalculado(double valor, const QString& formato) {
    // Just the section before the first semicolon is used, for negative values and zero as well.
    QString f = formato.section(';', 0, 0);
    if (f.isEmpty()) return QString::number(valor, 'g', 15).toUpper();
    if (!std::isfinite(valor)) return QString::number(valor);

    // Literal text before and after the number pattern.
    qsizetype ini = 0;
    while (ini < f.size() && !EsMarcador(f[ini])) ++ini;
    qsizetype fin = f.size();
    qsizetype pe = -1;
    // "0.000#E-#" splits into the mantissa "0.000#" and the exponent "E-#". With it 12345678901
    // becomes 1.2346E10.
    for (qsizetype i = ini; i + 1 < f.size(); ++i)
        if ((f[i] == 'E' || f[i] == 'e') && (f[i + 1] == '-' || f[i + 1] == '+')) { pe = i; break; }
    QString mantisaF = pe >= 0 ? f.mid(ini, pe - ini) : f.mid(ini);
    QString expoF;
    if (pe >= 0) {
        qsizetype k = pe + 2;
        while (k < f.size() && (f[k] == '0' || f[k] == '#')) ++k;
        expoF = f.mid(pe, k - pe);
        fin = k;
    } else {
        fin = ini;
        while (fin < f.size() && EsMarcador(f[fin])) ++fin;
        mantisaF = f.mid(ini, fin - ini);
    }
    QString prefijo = f.left(ini), sufijo = f.mid(fin);
    // A percent sign among the literal texts writes the value times 100.
    if (prefijo.contains('%') || sufijo.contains('%')) valor *= 100;

    qsizetype pp = mantisaF.indexOf('.');
    QString enteroF = pp >= 0 ? mantisaF.left(pp) : mantisaF;
    QString decimalF = pp >= 0 ? mantisaF.mid(pp + 1) : QString();
    int minEntero = int(enteroF.count('0'));
    bool miles = enteroF.contains(',');
    // A "0" demands a digit and a "#" allows one. The number is rounded to decMax places and then
    // loses trailing zeros down to decReq: 2.5 under "0.00#" goes from 2.500 to 2.50.
    int decReq = int(decimalF.count('0'));
    int decMax = decReq + int(decimalF.count('#'));

    auto recorta = [&](QString& dec) {
        while (dec.size() > decReq && dec.endsWith('0')) dec.chop(1);
    };

    bool negativo = valor < 0;
    double av = std::abs(valor);
    QString cuerpo;
    if (pe >= 0) {
        QString e = QString::number(av, 'e', decMax);   // d.ddde+XX
        qsizetype pE = e.indexOf('e');
        QString man = e.left(pE);
        int expo = e.mid(pE + 1).toInt();
        QString ent = man.section('.', 0, 0), dec = man.section('.', 1, 1);
        recorta(dec);
        negativo = negativo && (man.toDouble() != 0);
        if (av == 0) expo = 0;
        int minExpo = int(expoF.count('0'));
        QString ex = QString::number(std::abs(expo)).rightJustified(minExpo, '0');
        // "E-" writes a sign for negative exponents alone, "E+" for both.
        QString signo = expo < 0 ? "-" : (expoF[1] == '+' ? "+" : "");
        cuerpo = ent + (dec.isEmpty() ? QString() : "." + dec) + expoF.left(1) + signo + ex;
    } else {
        auto [ent, dec] = Redondea15(av, decMax);
        recorta(dec);
        // Decided after rounding, so that -0.004 under "0.00" reads 0.00 without a minus.
        negativo = negativo && (ent.toDouble() != 0 || dec.toDouble() != 0);
        // Without a "0" before the point the lone zero goes: 0.5 under "#.00" reads .50.
        if (ent == "0" && minEntero == 0) ent.clear();
        if (ent.size() < minEntero) ent = ent.rightJustified(minEntero, '0');
        // Comes after the padding, so filled-in zeros are grouped too: 12 under "0,000" reads
        // 0,012.
        if (miles) ent = Agrupa(ent);
        cuerpo = ent + (dec.isEmpty() ? QString() : "." + dec);
    }
    return (negativo ? "-" : "") + prefijo + cuerpo + sufijo;
}
}  // namespace

QString FormatoNum(double valor, const QString& formato) {
    // A NaN fails both comparisons and takes the second path together with the large values.
    if (valor >= -999999999.0 && valor <= 999999999.0) return FormatoVB(valor, formato);
    return FormatoVB(valor, "0.000#E-#");
}

// ---------------------------------------------------------------------------------------
// Text routines

QString Comillas(const QString& texto) { return "\"" + texto + "\""; }

QString LimpiaTexto(const QString& texto) {
    QByteArray b = A1252(texto), r;
    r.reserve(b.size());
    for (char ch : b) {
        auto c = static_cast<unsigned char>(ch);
        // A line feed becomes a blank while a carriage return and the other control codes vanish:
        // "a", CR LF, "b" gives "a b". Code 255 is dropped as well.
        if (c == 10) r += ' ';
        else if (c >= 32 && c <= 254) r += ch;
    }
    return Desde1252(r);
}

QString SoloNumeros(const QString& texto) {
    static const QString validos = "-.0123456789";
    QString r;
    // Characters are kept wherever they stand, so the result need not be a number: "1,234.5 kg"
    // gives 1234.5 but "3-4" stays "3-4".
    for (QChar c : texto)
        if (validos.contains(c)) r += c;
    return r;
}

QString QuitaMarcas(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    bool saltando = false;
    for (QChar c : texto) {
        // The "@" that ends a skipped stretch is itself kept: "@A uno$x@B dos" becomes "@A uno@B
        // dos".
        if (c == '@') saltando = false;
        else if (c == '$' || c == '*') saltando = true;
        if (!saltando) r += c;
    }
    return r;
}

namespace {

// Position (0-based) of the "@" that opens the entry of `clave`, or -1. A key only
// matches when a blank or the end of the text follows it, so "@A" never finds "@AB".
qsizetype BuscaEntrada(const QString& t, const QString& clave) {
    QString marca = "@" + clave.trimmed();
    qsizetype p = 0;
    while ((p = t.indexOf(marca, p)) >= 0) {
        qsizetype tras = p + marca.size();
        if (tras >= t.size() || t[tras] == ' ') return p;
        p = tras;
    }
    return -1;
}

}  // namespace

QString BitacoraCol(const QString& texto, const QString& clave) {
    QString t = QuitaMarcas(texto).trimmed();
    qsizetype p = BuscaEntrada(t, clave);
    // In "@A uno@B dos" the key B is found at 6 and its text starts at 9. A key that is not found
    // starts at 0 and so answers the text before the first "@", which is empty when the text opens
    // with one.
    qsizetype ini = p >= 0 ? p + 1 + clave.trimmed().size() + 1 : 0;   // after the blank
    if (ini >= t.size()) return {};
    qsizetype sig = t.indexOf('@', ini);
    if (sig >= 0) return t.mid(ini, sig - ini);
    // The last entry ends at position 1000 counted from the start of the whole text, not of the
    // entry.
    return ini >= 1000 ? QString() : t.mid(ini, 1000 - ini);
}

QString BitacoraParen(const QString& texto, const QString& clave) {
    QString t = QuitaMarcas(texto).trimmed();
    qsizetype p = BuscaEntrada(t, clave);
    qsizetype ini = p >= 0 ? p + 1 : 0;
    qsizetype sig = t.indexOf('@', ini);
    qsizetype limite = sig >= 0 ? sig : std::min<qsizetype>(t.size(), 1000);
    qsizetype abre = t.indexOf('(', ini);
    // The first bracket has to open inside the entry; otherwise one from a later entry would be
    // read.
    if (abre < 0 || abre >= limite) return {};
    QString r;
    bool dentro = true;
    // The contents of several brackets are joined: "@A uno (x) dos (y)" gives "xy". One left open
    // runs to the next "@" or the end of the text.
    for (qsizetype i = abre + 1; i < t.size() && t[i] != '@'; ++i) {
        if (t[i] == ')') dentro = false;
        else if (t[i] == '(') dentro = true;
        else if (dentro) r += t[i];
    }
    return r;
}

QString AjustaRenglon(const QString& texto, int ancho) {
    if (ancho <= 0 || ancho >= texto.size()) return texto;
    QString t = texto;
    for (qsizetype p = ancho; p <= t.size(); p += ancho) {   // p: 1-based end of a line
        if (t[p - 1] == ' ') continue;
        qsizetype inicio = p - ancho + 1;
        for (qsizetype q = p - 1; q > inicio; --q) {
            if (t[q - 1] == ' ') {
                // Blanks push the word that would be split to the next line: "uno dos tres" at
                // width 6 becomes "uno   dos   tres". Each insertion lengthens t, which is why the
                // loop reads its size anew. A word with no blank before it in its line stays
                // split.
                t.insert(q, QString(p - q, ' '));
                break;
            }
        }
    }
    return t;
}

}  // namespace kstr
