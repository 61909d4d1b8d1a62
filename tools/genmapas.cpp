// Draws the pictures of the plant map that a new installation ships into its image folder:
// the reception (user level), the plant (station level), a station, a machine and a product
// (the sample plant's levels), the blank map and the default user photo.
// Runs on the offscreen platform at build time.
//
// usage: genmapas <image-folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kAncho = 800, kAlto = 500;

void Piso(QPainter& p, QColor fondo) {
    p.fillRect(0, 0, kAncho, kAlto, fondo);
    p.setPen(QPen(fondo.darker(112), 1));
    for (int x = 0; x < kAncho; x += 40) p.drawLine(x, 0, x, kAlto);
    for (int y = 0; y < kAlto; y += 40) p.drawLine(0, y, kAncho, y);
}

void Titulo(QPainter& p, const QString& t) {
    QFont f("DejaVu Sans");
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRect(0, kAlto - 40, kAncho, 34), Qt::AlignCenter, t);
}

void Nave(QPainter& p, QRect r, QColor c) {
    p.setPen(QPen(c.darker(150), 3));
    p.setBrush(c);
    p.drawRect(r);
}

void Recepcion(QPainter& p) {
    Piso(p, QColor(236, 232, 222));
    Nave(p, QRect(200, 120, 400, 220), QColor(200, 215, 235));
    p.setBrush(QColor(150, 110, 80));
    p.drawRoundedRect(QRect(300, 260, 200, 50), 10, 10);   // the desk
    p.setBrush(QColor(120, 160, 120));
    p.drawEllipse(QRect(230, 150, 60, 60));                 // a plant pot
    Titulo(p, QString::fromUtf8("Recepción"));
}

void Planta(QPainter& p) {
    Piso(p, QColor(228, 232, 228));
    Nave(p, QRect(40, 40, 330, 190), QColor(210, 225, 240));
    Nave(p, QRect(430, 40, 330, 190), QColor(230, 220, 200));
    Nave(p, QRect(40, 270, 720, 170), QColor(215, 235, 215));
    p.setPen(QPen(QColor(180, 150, 60), 6, Qt::DashLine));
    p.drawLine(20, 250, 780, 250);                          // the main aisle
    Titulo(p, "Planta");
}

void Estacion(QPainter& p) {
    Piso(p, QColor(232, 236, 240));
    Nave(p, QRect(60, 60, 680, 360), QColor(245, 245, 245));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(QColor(170, 185, 205));
        p.drawRect(QRect(110 + i * 160, 130, 110, 80));      // machine footprints
        p.drawRect(QRect(110 + i * 160, 280, 110, 80));
    }
    Titulo(p, QString::fromUtf8("Estación"));
}

void Maquina(QPainter& p) {
    Piso(p, QColor(238, 238, 232));
    p.setPen(QPen(QColor(70, 80, 90), 3));
    p.setBrush(QColor(140, 160, 180));
    p.drawRect(QRect(120, 180, 560, 180));                  // the bed
    p.setBrush(QColor(110, 130, 150));
    p.drawRect(QRect(140, 110, 160, 90));                   // head stock
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRect(300, 140, 300, 30));                   // the work piece
    p.drawEllipse(QRect(600, 130, 50, 50));
    Titulo(p, QString::fromUtf8("Máquina"));
}

void Producto(QPainter& p) {
    Piso(p, QColor(244, 244, 244));
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(190, 195, 205));
    QPainterPath eje;
    eje.addRect(120, 200, 180, 80);
    eje.addRect(300, 170, 260, 140);
    eje.addRect(560, 215, 120, 50);
    p.drawPath(eje.simplified());
    p.setPen(QPen(QColor(200, 60, 60), 1, Qt::DashDotLine));
    p.drawLine(90, 240, 710, 240);                          // axis
    Titulo(p, "Producto");
}

void Blanco(QPainter& p) { Piso(p, QColor(250, 250, 250)); }

void Usuario(QPainter& p) {
    p.fillRect(0, 0, kAncho, kAlto, QColor(210, 220, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 135, 150));
    p.drawEllipse(QRect(310, 80, 180, 180));
    p.drawRoundedRect(QRect(220, 280, 360, 260), 90, 90);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: genmapas <image-folder>\n");
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(carpeta);
    const std::pair<const char*, std::function<void(QPainter&)>> dibujos[] = {
        {"Recepcion.JPG", Recepcion}, {"Planta.JPG", Planta},   {"Estacion.jpg", Estacion}, {"Maquina.jpg", Maquina},
        {"Producto.jpg", Producto},   {"Blank.jpg", Blanco},    {"User.jpg", Usuario},
    };
    for (const auto& [nombre, dibuja] : dibujos) {
        QImage img(kAncho, kAlto, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        dibuja(p);
        p.end();
        const QString ruta = carpeta + "/" + nombre;
        if (!img.save(ruta, "JPG", 90)) {
            std::fprintf(stderr, "genmapas: cannot write %s\n", qPrintable(ruta));
            return 1;
        }
    }
    return 0;
}
