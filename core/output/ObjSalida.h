#pragma once
// The surface every chart, analysis page and printed sheet is drawn on. It keeps the state a
// chart picture and the printer carry between calls (fore and fill colours, fill and draw
// styles, draw width, font, current position) and a user scale that maps page units onto
// device pixels. It paints through QPainter on a QImage (the persistent picture of a chart
// window, shown by its picture widget) or on a paged device (the PDF printer, a printer of
// the window side), and can record every call in
// page units so that a test reads back what was placed where.
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QLineF>
#include <QList>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;
class QFontMetricsF;

namespace kstr {

// Colours as the settings files keep them: red + 256 green + 65536 blue.
inline constexpr uint32_t RGBVB(int r, int g, int b) {
    return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
}
inline QColor ColorQt(uint32_t c) { return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)); }
inline uint32_t ColorVB(const QColor& c) { return RGBVB(c.red(), c.green(), c.blue()); }

// One recorded drawing call. Coordinates in the page units of the scale in force.
struct Trazo {
    enum class Tipo { Limpia, Punto, Linea, Polilinea, Caja, CajaLlena, Circulo, Poligono, Texto, Mezcla };
    Tipo tipo = Tipo::Linea;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Texto: left, top, right, bottom of the text
    uint32_t color = 0;                     // line or text colour
    uint32_t relleno = 0;                   // fill colour of Caja/Circulo/Poligono when lleno
    bool lleno = false;
    int estilo = 0;                         // draw style of lines
    double radio = 0;                       // Circulo: radius in device pixels
    int trama = 1;                          // Caja of CajaTrama: its fill style (as FillStyle)
    int alfa = 255;                         // Mezcla
    QString texto;
    QString fuente;
    double puntos = 0;
    bool negrita = false, cursiva = false;
    std::vector<QPointF> vertices;          // Polilinea, Poligono
};

namespace detalle {
// A text measured once: its advance in pixels and, after its first drawing on a picture, its
// glyph runs with the baseline at y = 0.
struct TextoMedido {
    double avance = 0;
    bool formado = false;
    Qt::LayoutDirection direccion = Qt::LayoutDirectionAuto;   // the painter's, when shaped
    QList<QGlyphRun> corridas;
};
}  // namespace detalle

class ObjSalida {
public:
    // Draws on `imagen`, which must outlive the object; the painter ends with the object.
    explicit ObjSalida(QImage* imagen);
    // Draws on the printer; `Impresora` keeps one such object for the whole document.
    explicit ObjSalida(QPagedPaintDevice* impresora);
    ~ObjSalida();
    ObjSalida(const ObjSalida&) = delete;
    ObjSalida& operator=(const ObjSalida&) = delete;

    // A surface of its own (an image of w x h pixels at 96 dpi) that records every call.
    static std::unique_ptr<ObjSalida> Grabadora(int w = 640, int h = 480);

    bool EsImpresora() const { return impresora_ != nullptr; }
    QImage* Imagen() const { return imagen_; }
    QPagedPaintDevice* Impresora() const { return impresora_; }

    // Recorded calls; recording is on when Registro is set.
    std::vector<Trazo>* Registro = nullptr;
    std::vector<Trazo> RegistroPropio;   // target of Grabadora()

    // State, as the pictures and the printer keep it.
    uint32_t ForeColor = 0;
    uint32_t BackColor = RGBVB(255, 255, 255);
    uint32_t FillColor = 0;
    int FillStyle = 1;                   // 0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward
                                         // and 5 downward diagonals, 6 cross, 7 diagonal cross
    int DrawStyle = 0;                   // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside solid
    int DrawWidth = 1;                   // device pixels
    double CurrentX = 0, CurrentY = 0;

    QString FontName = "Arial";
    double FontSize = 8;
    bool FontBold = false, FontItalic = false, FontUnderline = false;

    // User scale: the device's whole area spans `ancho` x `alto` units from (izq, arriba).
    void Escala(double izq, double arriba, double ancho, double alto);
    void EscalaPagina() { Escala(0, 0, 640, 480); }
    double ScaleLeft() const { return izq_; }
    double ScaleTop() const { return arriba_; }
    double ScaleWidth() const { return ancho_; }
    double ScaleHeight() const { return alto_; }

    // Device size and its conversions.
    int AnchoPx() const { return wpx_; }
    int AltoPx() const { return hpx_; }
    double TwipsPorPxX() const { return twx_; }
    double TwipsPorPxY() const { return twy_; }
    double AnchoTwips() const { return wpx_ * twx_; }
    double AltoTwips() const { return hpx_ * twy_; }
    double PxX(double x) const { return (x - izq_) * kx_; }
    double PxY(double y) const { return (y - arriba_) * ky_; }
    double PxPorUnidadX() const { return kx_; }
    double PxPorUnidadY() const { return ky_; }
    double UnidadX(double px) const { return px / kx_ + izq_; }
    double UnidadY(double px) const { return px / ky_ + arriba_; }

    // Drawing, in units of the scale in force. A colour of -1 means the fore colour.
    void Cls();
    // Cls as the first drawing call does it: not done at all when that call covers the whole
    // picture (a box, or a stamp without holes); AlLimpiar runs once the picture is no longer
    // waiting for it (cleared, covered, or the object ended).
    void ClsAlDibujar();
    bool LimpiezaPendiente() const { return pendiente_; }
    std::function<void()> AlLimpiar;
    void PSet(double x, double y, int64_t color = -1);
    void Linea(double x1, double y1, double x2, double y2, int64_t color = -1);
    void LineaHasta(double x, double y, int64_t color = -1);   // from the current position
    void Polilinea(const std::vector<QPointF>& p, int64_t color = -1);
    void Caja(double x1, double y1, double x2, double y2, int64_t color = -1);       // outline
    void CajaLlena(double x1, double y1, double x2, double y2, int64_t color = -1);  // filled, no outline
    // Lines as Linea draws them one by one, recorded so. On a picture the pixels of the same
    // lines, pen and picture size are worked out once a thread and copied in afterwards.
    void Lineas(const std::vector<QLineF>& lineas, int64_t color = -1);
    // Boxes from x1 to x2, each CajaLlena over the ones before it, recorded one by one. On a
    // picture every pixel row is filled once, in the colour its last box gives it.
    struct Banda { double y1, y2; uint32_t color; };
    void BandasLlenas(double x1, double x2, const std::vector<Banda>& bandas);
    // The same, where `clave` names the bands `bandas` makes: on a picture that does not
    // record, the pixel rows of the same key at the same scale and size are worked out once a
    // thread and `bandas` is not called again.
    void BandasLlenas(double x1, double x2, const QByteArray& clave, const std::function<std::vector<Banda>()>& bandas);
    // Outline, filled with FillColor in FillStyle (solid, transparent or one of the hatches).
    void CajaTrama(double x1, double y1, double x2, double y2, int64_t color = -1);
    void Circulo(double x, double y, double r, int64_t color = -1);   // radius in x units
    void CirculoPx(double xpx, double ypx, double rpx, int64_t color = -1);
    // A closed figure outlined in `contorno` and filled with `relleno`: the area a flood
    // fill from inside would paint.
    void Poligono(const std::vector<QPointF>& p, uint32_t contorno, uint32_t relleno);
    // Prints at the current position (top of the text at CurrentY) and advances CurrentX.
    void Imprime(const QString& texto);
    double TextWidth(const QString& texto);
    // Whether `texto` in the current font has been drawn here from glyphs shaped once.
    bool TextoFormado(const QString& texto);
    double TextHeight(const QString& texto);
    // Blends the whole of `fuente`, stretched, into a rectangle in device pixels.
    void Mezcla(const QRectF& destinoPx, const QImage& fuente, int alfa);

    // Small pictures drawn once and stamped many times: the markers of long series on a
    // picture. A stamp keeps the pixel that stands for its centre.
    struct Sello {
        QImage imagen;
        QPoint centro;
        struct Tramo {
            int fila, x0, largo;
            bool liso = false;   // every pixel of the run in one colour
            QRgb color = 0;
        };
        std::vector<Tramo> tramos;   // runs of opaque pixels
        bool binario = true;         // every pixel opaque or transparent
        bool completo = false;       // every pixel opaque
    };
    struct Estampado {
        const Sello* sello;
        int xpx, ypx;                // pixel of the stamp's centre
    };
    static Sello HazSello(const QImage& imagen, QPoint centro);
    const Sello* BuscaSello(const QString& clave) const;
    const Sello& GuardaSello(const QString& clave, QImage imagen, QPoint centro);
    // Stamps in order; later stamps cover earlier ones.
    void Estampa(const std::vector<Estampado>& lote);
    // A surface over `imagen` with this one's units, page point (0, 0) at pixel position
    // `centro`, and this one's colours, styles and width.
    std::unique_ptr<ObjSalida> Auxiliar(QImage* imagen, QPointF centro) const;

    // Printer only: ends the page; the next drawing goes on a new one.
    void NuevaPagina();
    // Ends the painter (the image is complete; the PDF is written) and runs AlTerminar.
    void Termina();
    std::function<void()> AlTerminar;

    // The colour (as QRgb) every pixel of the picture holds right after Cls or a box over the
    // whole picture, before any other drawing; -1 when not known.
    int64_t Uniforme() const { return uniforme_; }

    QFont FuenteQt() const;
    // Begins the painter on first use. What is painted through it must be painted before the
    // next drawing call of this object.
    QPainter* Pintor();

private:
    void Inicia(QPaintDevice* d);
    void Graba(Trazo t);
    void GrabaSegmento(Trazo::Tipo tipo, double x1, double y1, double x2, double y2, int64_t color);
    QColor ColorDe(int64_t c) const { return ColorQt(c < 0 ? ForeColor : uint32_t(c)); }
    void PreparaPluma(QColor c);
    // Metrics of the current font on this device; the advance of a text in pixels, kept per
    // font and resolution for the thread's later drawings (labels repeat on every redraw).
    const QFontMetricsF& Metricas();
    double Avance(const QString& texto);
    // A text measured once (and shaped once, on pictures), kept per font and device.
    detalle::TextoMedido& Medido(const QString& texto);

    QImage* imagen_ = nullptr;
    QPagedPaintDevice* impresora_ = nullptr;
    std::unique_ptr<QImage> imagenPropia_;
    std::unique_ptr<QPainter> pintor_;
    bool terminado_ = false;
    // The colour every pixel of the picture holds, right after Cls or a box over the whole
    // picture and before any other drawing (-1: not known). A box over the whole picture in
    // that colour changes nothing then and is not painted again.
    int64_t uniforme_ = -1;
    bool pendiente_ = false;   // ClsAlDibujar not yet done
    void SinPendiente();       // no longer waiting: covered
    // The box of pixels l..r x t..d in an opaque colour covers the whole picture, painted as
    // it stands (no clip, no transform, full opacity).
    bool CubreImagen(int l, int t, int r, int d, const QColor& c) const;
    // The pixel rows of bands and their colours, runs of equal rows merged.
    struct FilasBandas {
        struct Tramo { int y, alto; uint32_t color; };
        int l = 0, r = -1;
        double y2 = 0;          // bottom of the last band, for CurrentY
        bool simple = false;    // on a picture, every band at least one row high
        std::vector<Tramo> tramos;
    };
    FilasBandas FilasDe(double x1, double x2, const std::vector<Banda>& bandas) const;
    // Paints the rows; false (nothing painted) when they must go box by box.
    bool PintaFilas(const FilasBandas& f);
    int wpx_ = 0, hpx_ = 0;
    double twx_ = 15, twy_ = 15;
    double izq_ = 0, arriba_ = 0, ancho_ = 1, alto_ = 1, kx_ = 1, ky_ = 1;
    std::unique_ptr<QFontMetricsF> metricas_;
    struct FuenteMedida {
        QString nombre;
        double puntos = 0;
        bool negrita = false, cursiva = false, subrayado = false;
    } medida_;                     // the font of metricas_ and fuente_
    QFont fuente_;
    double ascenso_ = 0, altoTexto_ = 0;   // of metricas_, in pixels
    std::unordered_map<QString, detalle::TextoMedido>* avances_ = nullptr;
    std::unordered_map<QString, Sello> sellos_;
};

}  // namespace kstr
