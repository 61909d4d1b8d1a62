// Draws the splash pictures CARATULA1.JPG ... CARATULA7.JPG, one per language, into a folder.
// Runs on the offscreen platform at build time.
//
// usage: genportada <output-folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: genportada <output-folder>\n");
        return 2;
    }
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(carpeta);
    const char* lemas[7] = {
        "Control Estadístico de Procesos", "Statistical Process Control", "Controle Estatístico de Processos",
        "Statistische Prozesslenkung", "Statistische Procesbeheersing", "Maîtrise Statistique des Procédés",
        "Controllo Statistico di Processo",
    };
    for (int n = 1; n <= 7; ++n) {
        QImage img(480, 300, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fondo(0, 0, 0, 300);
        fondo.setColorAt(0, QColor(20, 50, 100));
        fondo.setColorAt(1, QColor(70, 120, 180));
        p.fillRect(img.rect(), fondo);

        // A control chart: centre line, limits and a series of points.
        const QRectF area(40, 150, 400, 110);
        p.fillRect(area, QColor(255, 255, 255, 40));
        p.setPen(QPen(QColor(255, 120, 100), 1.5, Qt::DashLine));
        p.drawLine(QPointF(area.left(), area.top() + 10), QPointF(area.right(), area.top() + 10));
        p.drawLine(QPointF(area.left(), area.bottom() - 10), QPointF(area.right(), area.bottom() - 10));
        p.setPen(QPen(QColor(180, 255, 180), 1.5));
        p.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
        QPainterPath serie;
        for (int i = 0; i < 25; ++i) {
            double x = area.left() + 8 + i * (area.width() - 16) / 24.0;
            double y = area.center().y() + 30 * std::sin(i * 1.7) * std::cos(i * 0.6);
            if (i == 0) serie.moveTo(x, y);
            else serie.lineTo(x, y);
        }
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(serie);
        for (int i = 0; i < serie.elementCount(); ++i) {
            p.setBrush(QColor(255, 220, 90));
            p.drawEllipse(QPointF(serie.elementAt(i).x, serie.elementAt(i).y), 3, 3);
        }

        p.setPen(Qt::white);
        QFont titulo("DejaVu Sans", 30, QFont::Bold);
        p.setFont(titulo);
        p.drawText(QRectF(0, 30, 480, 50), Qt::AlignCenter, "KSTR 2012");
        QFont lema("DejaVu Sans", 13);
        p.setFont(lema);
        p.drawText(QRectF(0, 85, 480, 40), Qt::AlignCenter, QString::fromUtf8(lemas[n - 1]));
        p.end();
        const QString ruta = carpeta + "/CARATULA" + QString::number(n) + ".JPG";
        if (!img.save(ruta, "JPG", 85)) {
            std::fprintf(stderr, "genportada: cannot write %s\n", qPrintable(ruta));
            return 1;
        }
    }
    return 0;
}
