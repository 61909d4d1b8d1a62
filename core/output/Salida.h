#pragma once
// The drawing layer shared by screen and paper: every chart, analysis page and report header
// is drawn through it on the current output object, in the 640 x 480 page (origin top left,
// y downwards). Routines change the object's colours, styles and width and leave them
// changed; a caller that needs another colour sets it again.
#include "core/settings/Configuracion.h"
#include "core/settings/Idioma.h"
#include "core/output/ObjSalida.h"
#include "core/settings/Registros.h"
#include "platform/Interaccion.h"

#include <QImage>
#include <QString>
#include <functional>


namespace kstr {

class Salida {
public:
    Salida(const PaletaRec& paleta, const GrafParmRec& grafParm, const ParamImpreRec& paramImpre,
           const TablaIdioma& lang, Interaccion& ui);
    // From any program's context holding these records and `ui`.
    template <class Contexto>
        requires requires(Contexto& c) { c.Paleta; c.GrafParm; c.ParamImpre; c.Lang; *c.ui; }
    explicit Salida(Contexto& ctx) : Salida(ctx.Paleta, ctx.GrafParm, ctx.ParamImpre, ctx.Lang, *ctx.ui) {}

    ObjSalida* Obj = nullptr;    // the current output object; set by the window that draws
    bool Imprimiendo = false;    // true while Obj is the printer
    QImage Blend;                // source picture of every translucent area (10 x 10)

    const PaletaRec& Paleta;
    const GrafParmRec& GrafParm;
    const ParamImpreRec& ParamImpre;
    const TablaIdioma& Lang;
    Interaccion& Ui;

    // The current object; ErrorVB 91 when none is set.
    ObjSalida& O() const;
    // Palette colour n (0..20); black outside the palette.
    uint32_t Color(int n) const;

    // Text with its top at y: left edge, right edge or centre at x.
    void TextoIzq(int x, int y, const QString& texto);
    void TextoDer(int x, int y, const QString& texto);
    void TextoCen(int x, int y, const QString& texto);

    // Draw style 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside solid;
    // on the printer style 0 takes the current cell's line width, the others width 1.
    void EstiloLinea(int estilo);

    // n + 1 labels of an axis from a to b ("V": right-aligned at x1 from y2 up to y1, each
    // level with its value, kept inside the page; "H": centred from x1 to x2, top at y1); a
    // label that would touch the one written before it is left out. Reports its own errors.
    void Escala(const QString& orientacion, double a, double b, int x1, int y1, int x2, int y2, int n);
    // Whole-number labels from b down to a, at most about n of them; placed as by Escala.
    void EscalaEntera(const QString& orientacion, double a, double b, int x1, int y1, int x2, int y2, int n);

    // Background band, border and ticks of a plot area; ticks lie 4 units inside each end.
    void MarcoGraf(int x1, int y1, int x2, int y2, int nx, int ny);
    // Grid lines at the tick positions of MarcoGraf, in the current draw style.
    void Cuadricula(int x1, int y1, int x2, int y2, int nx, int ny);

    // Filled rectangle, flat or with the palette's gradient; optional black frame. On the
    // printer it is drawn only with colour backgrounds on.
    void RectanguloDegradado(double x1, double y1, double x2, double y2, uint32_t color, bool marco);
    // Filled parallelogram through three corners, outlined one red step away from the fill.
    void CajaRellena(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t color);
    // Point marker filled with the object's fill colour and style.
    void Circulo(double x, double y, double r, uint32_t color);
    // Blends the whole of `fuente`, stretched, into a rectangle of device pixels of `destino`.
    void MezclaAlfa(ObjSalida& destino, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& fuente, int alfa);

    // Draws what `dibuja` draws (false from it: an error the user was told of). On a picture
    // that does not record, the second time `clave` is drawn the pixels it touches are worked
    // out over two backgrounds and, when they do not show what lies underneath, laid down
    // from then on (a thread) with the state it left; `clave` must name whatever they depend
    // on besides the palette, the gradient, the surface's scale, size and state, which are
    // added to it.
    void Pieza(const QString& clave, const std::function<bool()>& dibuja);

    // The warning box of the layer's own error handlers.
    void AvisoError(const QString& lugar, const std::exception& e);

private:
    void Texto(double x, int y, const QString& texto);
    // Right edge at x, vertical centre at y (the top held inside the 480-unit page).
    void TextoDerNivel(int x, double y, const QString& texto);
};

// The printer scaled so that the 640 x 480 page lands in the cell SiguienteCelda chose; the
// draw width becomes the cell's line width.
void AplicaCelda(ObjSalida& impresora, const CeldaImpresion& c);

// Numbers as the Format function writes them, for patterns of 0, #, '.', ',' and E-/E+, with
// literal texts before and after ("##0.00 :", "######0 ppm"); a "%" among them writes the
// value times 100. Decimals are cut from the value written to 15 digits, halves away from
// zero (2.675 with "0.00" gives "2.68", -2.5 with "0" gives "-3").
QString FormatoVB(double valor, const QString& formato);
// The value with `formato` inside +-999,999,999, else in the form "0.000#E-#".
QString FormatoNum(double valor, const QString& formato);
// Rounding of whole-number conversions: halves to the even neighbour.
double RedondeoVB(double v);

QString Comillas(const QString& texto);
// One line: characters 32..254 kept, line feeds made blanks, everything else dropped.
QString LimpiaTexto(const QString& texto);
QString SoloNumeros(const QString& texto);
// Log text without signatures ("$...") and point marks ("*..."), each up to the next "@".
QString QuitaMarcas(const QString& texto);
// The log entry of the characteristic `clave` (text of "@clave " up to the next "@").
QString BitacoraCol(const QString& texto, const QString& clave);
// The text in parentheses of that entry.
QString BitacoraParen(const QString& texto, const QString& clave);
// Blanks inserted so that no word is cut at a multiple of `ancho`.
QString AjustaRenglon(const QString& texto, int ancho);

}  // namespace kstr
