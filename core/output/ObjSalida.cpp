#include "core/output/ObjSalida.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QThread>
#include <QTextLayout>
#include <QTextOption>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPagedPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kstr {

namespace {

Qt::PenStyle EstiloPluma(int s) {
    switch (s) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle EstiloRelleno(int s) {
    switch (s) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;   // upward: bottom left to top right
    case 5: return Qt::FDiagPattern;   // downward: top left to bottom right
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

}  // namespace

ObjSalida::ObjSalida(QImage* imagen) : imagen_(imagen) { Inicia(imagen); }

ObjSalida::ObjSalida(QPagedPaintDevice* impresora) : impresora_(impresora) { Inicia(impresora); }

ObjSalida::~ObjSalida() { Termina(); }

std::unique_ptr<ObjSalida> ObjSalida::Grabadora(int w, int h) {
    auto img = std::make_unique<QImage>(w, h, QImage::Format_RGB32);
    img->setDotsPerMeterX(3780);   // 96 dpi: 15 twips a pixel
    img->setDotsPerMeterY(3780);
    img->fill(Qt::white);
    auto o = std::make_unique<ObjSalida>(img.get());
    o->imagenPropia_ = std::move(img);
    o->Registro = &o->RegistroPropio;
    return o;
}

void ObjSalida::Inicia(QPaintDevice* d) {
    wpx_ = std::max(1, d->width());
    hpx_ = std::max(1, d->height());
    twx_ = 1440.0 / std::max(1, d->logicalDpiX());
    twy_ = 1440.0 / std::max(1, d->logicalDpiY());
    EscalaPagina();
}

void ObjSalida::SinPendiente() {
    if (!pendiente_) return;
    pendiente_ = false;
    uniforme_ = -1;
    if (AlLimpiar) AlLimpiar();
}

void ObjSalida::ClsAlDibujar() {
    if (!imagen_ || impresora_) {
        Cls();
        return;
    }
    pendiente_ = true;
    uniforme_ = ColorQt(BackColor).rgb();
    CurrentX = CurrentY = 0;
    Trazo t;
    t.tipo = Trazo::Tipo::Limpia;
    t.color = BackColor;
    Graba(std::move(t));
}

QPainter* ObjSalida::Pintor() {
    uniforme_ = -1;   // whatever is painted next
    if (pendiente_) {
        pendiente_ = false;
        Pintor()->fillRect(QRect(0, 0, wpx_, hpx_), ColorQt(BackColor));
        if (AlLimpiar) AlLimpiar();
        uniforme_ = -1;
    }
    if (!pintor_) {
        pintor_ = std::make_unique<QPainter>();
        QPaintDevice* d = impresora_ ? static_cast<QPaintDevice*>(impresora_) : static_cast<QPaintDevice*>(imagen_);
        pintor_->begin(d);
        pintor_->setRenderHint(QPainter::Antialiasing, false);
        pintor_->setRenderHint(QPainter::TextAntialiasing, true);
        pintor_->setBackgroundMode(Qt::TransparentMode);
        terminado_ = false;
    }
    return pintor_.get();
}

void ObjSalida::Termina() {
    if (pendiente_) Pintor();   // nothing drawn: the clear alone
    if (pintor_ && pintor_->isActive()) pintor_->end();
    pintor_.reset();
    if (!terminado_) {
        terminado_ = true;
        if (AlTerminar) AlTerminar();
    }
}

void ObjSalida::NuevaPagina() {
    if (impresora_) {
        Pintor();
        impresora_->newPage();
    }
}

void ObjSalida::Escala(double izq, double arriba, double ancho, double alto) {
    izq_ = izq;
    arriba_ = arriba;
    ancho_ = ancho == 0 ? 1 : ancho;
    alto_ = alto == 0 ? 1 : alto;
    kx_ = wpx_ / ancho_;
    ky_ = hpx_ / alto_;
}

void ObjSalida::Graba(Trazo t) {
    if (Registro) Registro->push_back(std::move(t));
}

void ObjSalida::PreparaPluma(QColor c) {
    QPen p(c);
    p.setCosmetic(true);
    int w = std::max(1, DrawWidth);
    p.setWidth(w);
    p.setStyle(w == 1 ? EstiloPluma(DrawStyle) : (DrawStyle == 5 ? Qt::NoPen : Qt::SolidLine));
    p.setCapStyle(Qt::SquareCap);
    Pintor()->setPen(p);
}

bool ObjSalida::CubreImagen(int l, int t, int r, int d, const QColor& c) const {
    if (!imagen_ || impresora_ || c.alpha() != 255 || l > 0 || t > 0 || r < wpx_ - 1 || d < hpx_ - 1) return false;
    const QPainter* p = pintor_.get();
    return !p || !p->isActive() ||
           (!p->hasClipping() && p->worldTransform().type() == QTransform::TxNone && p->opacity() == 1.0 &&
            p->compositionMode() == QPainter::CompositionMode_SourceOver);
}

void ObjSalida::Cls() {
    const QColor c = ColorQt(BackColor);
    const bool cubre = CubreImagen(0, 0, wpx_ - 1, hpx_ - 1, c);
    Pintor()->fillRect(QRect(0, 0, wpx_, hpx_), c);
    if (cubre) uniforme_ = c.rgb();
    CurrentX = CurrentY = 0;
    Trazo t;
    t.tipo = Trazo::Tipo::Limpia;
    t.color = BackColor;
    Graba(std::move(t));
}

void ObjSalida::GrabaSegmento(Trazo::Tipo tipo, double x1, double y1, double x2, double y2, int64_t color) {
    if (!Registro) return;
    Trazo t;
    t.tipo = tipo;
    t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
    t.color = ColorVB(ColorDe(color));
    t.estilo = DrawStyle;
    Graba(std::move(t));
}

void ObjSalida::PSet(double x, double y, int64_t color) {
    QPen p(ColorDe(color));
    p.setCosmetic(true);
    p.setWidth(std::max(1, DrawWidth));
    Pintor()->setPen(p);
    pintor_->drawPoint(QPointF(PxX(x), PxY(y)));
    CurrentX = x;
    CurrentY = y;
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Punto;
        t.x1 = x, t.y1 = y;
        t.color = ColorVB(ColorDe(color));
        Graba(std::move(t));
    }
}

void ObjSalida::Linea(double x1, double y1, double x2, double y2, int64_t color) {
    PreparaPluma(ColorDe(color));
    pintor_->drawLine(QPointF(PxX(x1), PxY(y1)), QPointF(PxX(x2), PxY(y2)));
    CurrentX = x2;
    CurrentY = y2;
    GrabaSegmento(Trazo::Tipo::Linea, x1, y1, x2, y2, color);
}

void ObjSalida::LineaHasta(double x, double y, int64_t color) { Linea(CurrentX, CurrentY, x, y, color); }

void ObjSalida::Polilinea(const std::vector<QPointF>& p, int64_t color) {
    if (p.empty()) return;
    PreparaPluma(ColorDe(color));
    QPolygonF q;
    q.reserve(qsizetype(p.size()));
    for (const auto& v : p) q << QPointF(PxX(v.x()), PxY(v.y()));
    pintor_->drawPolyline(q);
    CurrentX = p.back().x();
    CurrentY = p.back().y();
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Polilinea;
        t.vertices = p;
        t.color = ColorVB(ColorDe(color));
        t.estilo = DrawStyle;
        Graba(std::move(t));
    }
}

void ObjSalida::Caja(double x1, double y1, double x2, double y2, int64_t color) {
    PreparaPluma(ColorDe(color));
    pintor_->setBrush(Qt::NoBrush);
    pintor_->drawRect(QRectF(QPointF(PxX(x1), PxY(y1)), QPointF(PxX(x2), PxY(y2))).normalized());
    CurrentX = x2;
    CurrentY = y2;
    GrabaSegmento(Trazo::Tipo::Caja, x1, y1, x2, y2, color);
}

void ObjSalida::CajaTrama(double x1, double y1, double x2, double y2, int64_t color) {
    PreparaPluma(ColorDe(color));
    pintor_->setBrush(QBrush(ColorQt(FillColor), EstiloRelleno(FillStyle)));
    pintor_->drawRect(QRectF(QPointF(PxX(x1), PxY(y1)), QPointF(PxX(x2), PxY(y2))).normalized());
    pintor_->setBrush(Qt::NoBrush);
    CurrentX = x2;
    CurrentY = y2;
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Caja;
        t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
        t.color = ColorVB(ColorDe(color));
        t.estilo = DrawStyle;
        t.lleno = FillStyle != 1;
        t.relleno = FillColor;
        t.trama = FillStyle;
        Graba(std::move(t));
    }
}

void ObjSalida::CajaLlena(double x1, double y1, double x2, double y2, int64_t color) {
    QColor c = ColorDe(color);
    double a = PxX(std::min(x1, x2)), b = PxX(std::max(x1, x2));
    double s = PxY(std::min(y1, y2)), i = PxY(std::max(y1, y2));
    if (impresora_) {
        Pintor()->fillRect(QRectF(QPointF(a, s), QPointF(b, i)), c);
    } else {
        // Both corner pixels belong to the box, as for a line of the same ends.
        int l = int(std::floor(a + 0.5)), r = int(std::floor(b + 0.5));
        int t = int(std::floor(s + 0.5)), d = int(std::floor(i + 0.5));
        const bool cubre = CubreImagen(l, t, r, d, c);
        if (cubre) SinPendiente();   // the box stands for the clear
        if (!cubre || uniforme_ != int64_t(c.rgb())) {
            Pintor()->fillRect(QRect(l, t, r - l + 1, d - t + 1), c);
            if (cubre) uniforme_ = c.rgb();
        }
    }
    CurrentX = x2;
    CurrentY = y2;
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::CajaLlena;
        t.x1 = x1, t.y1 = y1, t.x2 = x2, t.y2 = y2;
        t.color = t.relleno = ColorVB(c);
        t.lleno = true;
        Graba(std::move(t));
    }
}

namespace {
// The pixels a set of lines covers: runs of rows, or none when the pen leaves some pixel
// partly covered.
struct MascaraLineas {
    struct Tramo { int fila, x0, largo; };
    std::vector<Tramo> tramos;
    bool binaria = true;
};
}  // namespace

void ObjSalida::Lineas(const std::vector<QLineF>& lineas, int64_t color) {
    const bool directo = imagen_ && !impresora_ && !lineas.empty() &&
                         (imagen_->format() == QImage::Format_RGB32 ||
                          imagen_->format() == QImage::Format_ARGB32_Premultiplied);
    if (!directo) {
        for (const QLineF& l : lineas) Linea(l.x1(), l.y1(), l.x2(), l.y2(), color);
        return;
    }
    std::vector<QLineF> px;
    px.reserve(lineas.size());
    for (const QLineF& l : lineas) px.emplace_back(PxX(l.x1()), PxY(l.y1()), PxX(l.x2()), PxY(l.y2()));
    QByteArray clave;
    {
        const int cabeza[] = {wpx_, hpx_, DrawWidth, DrawStyle};
        clave.append(reinterpret_cast<const char*>(cabeza), sizeof cabeza);
        clave.append(reinterpret_cast<const char*>(px.data()), qsizetype(px.size() * sizeof(QLineF)));
    }
    thread_local std::unordered_map<QByteArray, MascaraLineas> hechas;
    auto it = hechas.find(clave);
    if (it == hechas.end()) {
        if (hechas.size() >= 64) hechas.clear();
        QImage m(wpx_, hpx_, QImage::Format_ARGB32_Premultiplied);
        m.fill(Qt::transparent);
        {
            ObjSalida a(&m);
            a.DrawWidth = DrawWidth;
            a.DrawStyle = DrawStyle;
            a.PreparaPluma(Qt::black);
            for (const QLineF& l : px) a.pintor_->drawLine(l.p1(), l.p2());
        }
        MascaraLineas k;
        for (int y = 0; y < hpx_ && k.binaria; ++y) {
            const auto* f = reinterpret_cast<const QRgb*>(m.constScanLine(y));
            for (int x = 0; x < wpx_;) {
                const int alfa = qAlpha(f[x]);
                if (alfa != 0 && alfa != 255) k.binaria = false;
                if (alfa != 255) {
                    ++x;
                    continue;
                }
                int x1 = x + 1;
                while (x1 < wpx_ && qAlpha(f[x1]) == 255) ++x1;
                k.tramos.push_back({y, x, x1 - x});
                x = x1;
            }
        }
        it = hechas.emplace(std::move(clave), std::move(k)).first;
    }
    if (!it->second.binaria) {
        for (const QLineF& l : lineas) Linea(l.x1(), l.y1(), l.x2(), l.y2(), color);
        return;
    }
    // Covered pixels written straight into the picture; the painter starts again with the
    // next drawing call.
    if (pendiente_) Pintor();
    if (pintor_ && pintor_->isActive()) pintor_->end();
    pintor_.reset();
    uniforme_ = -1;
    const QRgb c = ColorDe(color).rgb();
    uchar* base = imagen_->bits();
    const qsizetype bpl = imagen_->bytesPerLine();
    for (const auto& t : it->second.tramos) std::fill_n(reinterpret_cast<QRgb*>(base + t.fila * bpl) + t.x0, t.largo, c);
    for (const QLineF& l : lineas) GrabaSegmento(Trazo::Tipo::Linea, l.x1(), l.y1(), l.x2(), l.y2(), color);
    CurrentX = lineas.back().x2();
    CurrentY = lineas.back().y2();
}

ObjSalida::FilasBandas ObjSalida::FilasDe(double x1, double x2, const std::vector<Banda>& bandas) const {
    FilasBandas f;
    const double a = PxX(std::min(x1, x2)), b = PxX(std::max(x1, x2));
    f.l = int(std::floor(a + 0.5)), f.r = int(std::floor(b + 0.5));
    f.y2 = bandas.empty() ? 0 : bandas.back().y2;
    // Pixel rows of each box, as CajaLlena rounds them; -1 marks a row no box covers.
    auto Filas = [&](const Banda& k) {
        const double s = PxY(std::min(k.y1, k.y2)), i = PxY(std::max(k.y1, k.y2));
        return std::pair<int, int>{int(std::floor(s + 0.5)), int(std::floor(i + 0.5))};
    };
    int arriba = hpx_, abajo = -1;
    f.simple = !impresora_ && f.r >= f.l;
    for (size_t k = 0; f.simple && k < bandas.size(); ++k) {
        const auto [t, d] = Filas(bandas[k]);
        f.simple = d >= t;
        arriba = std::min(arriba, std::max(t, 0));
        abajo = std::max(abajo, std::min(d, hpx_ - 1));
    }
    if (!f.simple || abajo < arriba) return f;
    std::vector<int64_t> fila(size_t(abajo - arriba + 1), -1);
    for (const Banda& k : bandas) {
        const auto [t, d] = Filas(k);
        for (int y = std::max(t, arriba); y <= std::min(d, abajo); ++y) fila[size_t(y - arriba)] = k.color;
    }
    for (size_t y = 0; y < fila.size();) {
        size_t h = y + 1;
        while (h < fila.size() && fila[h] == fila[y]) ++h;
        if (fila[y] >= 0) f.tramos.push_back({arriba + int(y), int(h - y), uint32_t(fila[y])});
        y = h;
    }
    return f;
}

bool ObjSalida::PintaFilas(const FilasBandas& f) {
    const int64_t antes = uniforme_;
    QPainter* p = Pintor();
    if (!f.simple || p->opacity() != 1.0 || p->compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    for (const auto& t : f.tramos) {
        const QColor c = ColorQt(t.color);
        const bool cubre = CubreImagen(f.l, t.y, f.r, t.y + t.alto - 1, c);
        if (!cubre || antes != int64_t(c.rgb())) p->fillRect(QRect(f.l, t.y, f.r - f.l + 1, t.alto), c);
        if (cubre) uniforme_ = c.rgb();
    }
    return true;
}

void ObjSalida::BandasLlenas(double x1, double x2, const std::vector<Banda>& bandas) {
    if (bandas.empty()) return;
    if (!PintaFilas(FilasDe(x1, x2, bandas))) {
        for (const Banda& k : bandas) CajaLlena(x1, k.y1, x2, k.y2, k.color);
        return;
    }
    CurrentX = x2;
    CurrentY = bandas.back().y2;
    if (Registro) {
        for (const Banda& k : bandas) {
            Trazo t;
            t.tipo = Trazo::Tipo::CajaLlena;
            t.x1 = x1, t.y1 = k.y1, t.x2 = x2, t.y2 = k.y2;
            t.color = t.relleno = k.color;
            t.lleno = true;
            Graba(std::move(t));
        }
    }
}

void ObjSalida::BandasLlenas(double x1, double x2, const QByteArray& clave,
                             const std::function<std::vector<Banda>()>& bandas) {
    if (Registro || !imagen_ || impresora_) {
        BandasLlenas(x1, x2, bandas());
        return;
    }
    QByteArray k = clave;
    {
        const double escala[] = {x1, x2, izq_, arriba_, kx_, ky_};
        const int tam[] = {wpx_, hpx_};
        k.append(reinterpret_cast<const char*>(escala), sizeof escala);
        k.append(reinterpret_cast<const char*>(tam), sizeof tam);
    }
    thread_local std::unordered_map<QByteArray, FilasBandas> hechas;
    auto it = hechas.find(k);
    if (it == hechas.end()) {
        const std::vector<Banda> b = bandas();
        if (b.empty()) return;
        if (hechas.size() >= 256) hechas.clear();
        it = hechas.emplace(std::move(k), FilasDe(x1, x2, b)).first;
    }
    if (!PintaFilas(it->second)) {
        BandasLlenas(x1, x2, bandas());
        return;
    }
    CurrentX = x2;
    CurrentY = it->second.y2;
}

void ObjSalida::Circulo(double x, double y, double r, int64_t color) {
    CirculoPx(PxX(x), PxY(y), r * kx_, color);
    CurrentX = x;
    CurrentY = y;
}

void ObjSalida::CirculoPx(double xpx, double ypx, double rpx, int64_t color) {
    PreparaPluma(ColorDe(color));
    QBrush b(ColorQt(FillColor), EstiloRelleno(FillStyle));
    pintor_->setBrush(b);
    pintor_->drawEllipse(QPointF(xpx, ypx), rpx, rpx);
    pintor_->setBrush(Qt::NoBrush);
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Circulo;
        t.x1 = UnidadX(xpx), t.y1 = UnidadY(ypx);
        t.radio = rpx;
        t.color = ColorVB(ColorDe(color));
        t.lleno = FillStyle != 1;
        t.relleno = FillColor;
        Graba(std::move(t));
    }
}

void ObjSalida::Poligono(const std::vector<QPointF>& p, uint32_t contorno, uint32_t relleno) {
    if (p.size() < 2) return;
    QPolygonF q;
    q.reserve(qsizetype(p.size()));
    for (const auto& v : p) q << QPointF(PxX(v.x()), PxY(v.y()));
    QPen pl(ColorQt(contorno));
    pl.setCosmetic(true);
    pl.setWidth(1);
    QPainter* pi = Pintor();
    pi->setPen(pl);
    pi->setBrush(QBrush(ColorQt(relleno)));
    pi->drawPolygon(q, Qt::WindingFill);
    pi->setBrush(Qt::NoBrush);
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Poligono;
        t.vertices = p;
        t.color = contorno;
        t.relleno = relleno;
        t.lleno = true;
        Graba(std::move(t));
    }
}

QFont ObjSalida::FuenteQt() const {
    QFont f(FontName.isEmpty() ? QStringLiteral("Arial") : FontName);
    f.setPointSizeF(std::max(1.0, FontSize));
    f.setBold(FontBold);
    f.setItalic(FontItalic);
    f.setUnderline(FontUnderline);
    return f;
}

namespace {
// Text without line ends, tabs, controls or embedded objects: one run of glyphs on one line.
bool UnRenglon(const QString& texto) {
    return std::none_of(texto.cbegin(), texto.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || u == 0xfffc;
    });
}

// Texts measured on this thread, per font and device. The glyphs hold font engines: the
// application's thread lets them go while its fonts are still there.
using MedidasFuente = std::unordered_map<QString, detalle::TextoMedido>;
struct MedidasHilo {
    std::unordered_map<QString, MedidasFuente> porFuente;
    bool conRutina = false;
};
MedidasHilo& Medidas() {
    thread_local MedidasHilo m;
    const QCoreApplication* app = QCoreApplication::instance();
    if (!m.conRutina && app && QThread::currentThread() == app->thread()) {
        m.conRutina = true;
        qAddPostRoutine([] {
            MedidasHilo& h = Medidas();
            for (auto& f : h.porFuente) f.second.clear();   // the maps stay: surfaces point at them
            h.conRutina = false;
        });
    }
    return m;
}
}  // namespace

const QFontMetricsF& ObjSalida::Metricas() {
    if (!metricas_ || FontName != medida_.nombre || FontSize != medida_.puntos || FontBold != medida_.negrita ||
        FontItalic != medida_.cursiva || FontUnderline != medida_.subrayado) {
        QPaintDevice* d = impresora_ ? static_cast<QPaintDevice*>(impresora_) : static_cast<QPaintDevice*>(imagen_);
        medida_ = {FontName, FontSize, FontBold, FontItalic, FontUnderline};
        fuente_ = FuenteQt();
        metricas_ = std::make_unique<QFontMetricsF>(fuente_, d);
        ascenso_ = metricas_->ascent();
        altoTexto_ = metricas_->height();
        // Advances depend on the font and the device's resolution only.
        const QString clave = fuente_.key() + '|' + QString::number(d->devType()) + '|' +
                              QString::number(d->logicalDpiX()) + '|' + QString::number(d->logicalDpiY());
        auto& porFuente = Medidas().porFuente;
        if (porFuente.size() >= 64 && !porFuente.count(clave))
            for (auto& f : porFuente) f.second.clear();   // many fonts: start again (surfaces keep their maps)
        avances_ = &porFuente[clave];
    }
    return *metricas_;
}

detalle::TextoMedido& ObjSalida::Medido(const QString& texto) {
    const QFontMetricsF& m = Metricas();
    auto it = avances_->find(texto);
    if (it != avances_->end()) return it->second;
    if (avances_->size() >= 4096) avances_->clear();   // a bound for pages of ever new numbers
    detalle::TextoMedido t;
    t.avance = m.horizontalAdvance(texto);
    return avances_->emplace(texto, std::move(t)).first->second;
}

double ObjSalida::Avance(const QString& texto) { return Medido(texto).avance; }

bool ObjSalida::TextoFormado(const QString& texto) { return Medido(texto).formado; }

double ObjSalida::TextWidth(const QString& texto) { return Avance(texto) / kx_; }

double ObjSalida::TextHeight(const QString&) {
    Metricas();
    return altoTexto_ / ky_;
}

void ObjSalida::Imprime(const QString& texto) {
    const double ancho = Avance(texto) / kx_;
    if (!texto.isEmpty()) {
        QPainter* p = Pintor();
        p->setFont(fuente_);
        p->setPen(ColorQt(ForeColor));
        const QPointF base(PxX(CurrentX), PxY(CurrentY) + ascenso_);
        // On a picture a one-line text without underline is drawn from its glyphs shaped once;
        // the glyphs and their positions are those drawText would shape.
        if (imagen_ && !impresora_ && !FontUnderline && p->worldTransform().type() == QTransform::TxNone &&
            UnRenglon(texto)) {
            detalle::TextoMedido& t = Medido(texto);
            if (!t.formado || t.direccion != p->layoutDirection()) {
                QTextLayout l(texto, fuente_, imagen_);
                QTextOption opcion;
                opcion.setTextDirection(p->layoutDirection());   // as the painter lays out its texts
                l.setTextOption(opcion);
                l.beginLayout();
                QTextLine linea = l.createLine();
                l.endLayout();
                const double ascenso = linea.ascent();
                t.corridas = l.glyphRuns();
                for (QGlyphRun& g : t.corridas) {
                    QList<QPointF> pos = g.positions();
                    for (QPointF& q : pos) q.ry() -= ascenso;
                    g.setPositions(pos);
                }
                t.formado = true;
                t.direccion = p->layoutDirection();
            }
            // The painter takes the start in 1/64 pixel, cut towards zero, before it adds the
            // advances; so here, lest a start just below a step land on the next.
            const QPointF inicio(std::trunc(base.x() * 64) / 64, std::trunc(base.y() * 64) / 64);
            for (const QGlyphRun& g : t.corridas) p->drawGlyphRun(inicio, g);
        } else {
            p->drawText(base, texto);
        }
    }
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Texto;
        t.x1 = CurrentX, t.y1 = CurrentY;
        t.x2 = CurrentX + ancho, t.y2 = CurrentY + altoTexto_ / ky_;
        t.color = ForeColor;
        t.texto = texto;
        t.fuente = FontName;
        t.puntos = FontSize;
        t.negrita = FontBold;
        t.cursiva = FontItalic;
        Graba(std::move(t));
    }
    CurrentX += ancho;
}

void ObjSalida::Mezcla(const QRectF& destinoPx, const QImage& fuente, int alfa) {
    QPainter* p = Pintor();
    p->save();
    p->setOpacity(std::clamp(alfa, 0, 255) / 255.0);
    p->drawImage(destinoPx, fuente);
    p->restore();
    if (Registro) {
        Trazo t;
        t.tipo = Trazo::Tipo::Mezcla;
        t.x1 = UnidadX(destinoPx.left()), t.y1 = UnidadY(destinoPx.top());
        t.x2 = UnidadX(destinoPx.right()), t.y2 = UnidadY(destinoPx.bottom());
        t.alfa = alfa;
        Graba(std::move(t));
    }
}

const ObjSalida::Sello* ObjSalida::BuscaSello(const QString& clave) const {
    auto it = sellos_.find(clave);
    return it == sellos_.end() ? nullptr : &it->second;
}

ObjSalida::Sello ObjSalida::HazSello(const QImage& imagen, QPoint centro) {
    Sello s;
    s.imagen = imagen.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    s.centro = centro;
    for (int y = 0; y < s.imagen.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(s.imagen.constScanLine(y));
        for (int x = 0; x < s.imagen.width();) {
            int a = qAlpha(fila[x]);
            if (a != 0 && a != 255) s.binario = false;
            if (a == 0) { ++x; continue; }
            int x0 = x;
            while (x < s.imagen.width() && qAlpha(fila[x]) != 0) ++x;
            // Long runs of one colour are filled rather than copied.
            constexpr int kLiso = 16;
            for (int i = x0; i < x;) {
                int j = i + 1;
                while (j < x && fila[j] == fila[i]) ++j;
                if (j - i >= kLiso && qAlpha(fila[i]) == 255) {
                    if (i > x0) s.tramos.push_back({y, x0, i - x0});
                    s.tramos.push_back({y, i, j - i, true, fila[i]});
                    x0 = j;
                }
                i = j;
            }
            if (x > x0) s.tramos.push_back({y, x0, x - x0});
        }
    }
    qsizetype opacos = 0;
    for (const auto& t : s.tramos) opacos += t.largo;
    s.completo = s.binario && !s.imagen.isNull() && opacos == qsizetype(s.imagen.width()) * s.imagen.height();
    return s;
}

const ObjSalida::Sello& ObjSalida::GuardaSello(const QString& clave, QImage imagen, QPoint centro) {
    return sellos_.insert_or_assign(clave, HazSello(imagen, centro)).first->second;
}

void ObjSalida::Estampa(const std::vector<Estampado>& lote) {
    bool directo = imagen_ && !impresora_ &&
                   (imagen_->format() == QImage::Format_RGB32 || imagen_->format() == QImage::Format_ARGB32_Premultiplied);
    for (const auto& e : lote) directo = directo && e.sello->binario;
    if (!directo) {
        QPainter* p = Pintor();
        for (const auto& e : lote)
            p->drawImage(QPoint(e.xpx - e.sello->centro.x(), e.ypx - e.sello->centro.y()), e.sello->imagen);
        return;
    }
    // Opaque pixels copied straight into the picture; the painter starts again with the next
    // drawing call.
    if (pendiente_) {
        // One stamp without holes over the whole picture stands for the clear.
        const bool cubre = lote.size() == 1 && lote[0].sello->completo &&
                           lote[0].xpx - lote[0].sello->centro.x() <= 0 && lote[0].ypx - lote[0].sello->centro.y() <= 0 &&
                           lote[0].xpx - lote[0].sello->centro.x() + lote[0].sello->imagen.width() >= imagen_->width() &&
                           lote[0].ypx - lote[0].sello->centro.y() + lote[0].sello->imagen.height() >= imagen_->height();
        if (cubre) SinPendiente();
        else Pintor();
    }
    if (pintor_ && pintor_->isActive()) pintor_->end();
    pintor_.reset();
    uniforme_ = -1;
    const int w = imagen_->width(), h = imagen_->height();
    uchar* base = imagen_->bits();
    const qsizetype bpl = imagen_->bytesPerLine();
    for (const auto& e : lote) {
        const Sello& s = *e.sello;
        const int ox = e.xpx - s.centro.x(), oy = e.ypx - s.centro.y();
        if (s.completo && ox == 0 && s.imagen.width() == w) {
            // Whole rows: copied a row at a time.
            for (int f = std::max(0, -oy); f < s.imagen.height() && oy + f < h; ++f)
                std::memcpy(base + (oy + f) * bpl, s.imagen.constScanLine(f), size_t(w) * 4);
            continue;
        }
        for (const auto& t : s.tramos) {
            int y = oy + t.fila;
            if (y < 0 || y >= h) continue;
            int x0 = std::max(ox + t.x0, 0), x1 = std::min(ox + t.x0 + t.largo, w);
            if (x1 <= x0) continue;
            if (t.liso) std::fill_n(reinterpret_cast<QRgb*>(base + y * bpl) + x0, x1 - x0, t.color);
            else
                std::memcpy(base + y * bpl + qsizetype(x0) * 4, s.imagen.constScanLine(t.fila) + qsizetype(x0 - ox) * 4,
                            size_t(x1 - x0) * 4);
        }
    }
}

std::unique_ptr<ObjSalida> ObjSalida::Auxiliar(QImage* imagen, QPointF centro) const {
    auto o = std::make_unique<ObjSalida>(imagen);
    o->Escala(-centro.x() / kx_, -centro.y() / ky_, imagen->width() / kx_, imagen->height() / ky_);
    o->ForeColor = ForeColor;
    o->FillColor = FillColor;
    o->FillStyle = FillStyle;
    o->DrawStyle = DrawStyle;
    o->DrawWidth = DrawWidth;
    return o;
}

}  // namespace kstr
