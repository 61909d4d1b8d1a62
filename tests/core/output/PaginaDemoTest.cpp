// A whole chart page drawn by the output layer on a printed page image and into a PDF with
// two charts a page.
#include "core/output/Impresora.h"
#include "core/PaginaDemo.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <array>
#include <cmath>

using namespace kstr;
using namespace kstr::test::demo;


TEST(PaginaDemo, TwoChartsShareOnePrintedPage) {
    ParamImpreRec pi;
    pi.Graficas = 2;
    pi.Alto = {0, 50, 50, 0, 0};
    pi.MargSup = {0, 0, 50, 0, 0};
    pi.Ancho = {0, 100, 100, 0, 0};
    pi.MargIzq = {0, 0, 0, 0, 0};
    pi.Grosor = {0, 2, 1, 0, 0};

    // The page as an image, to see where each cell lands.
    for (bool blancoYNegro : {false, true}) {
        Demo d;
        QImage pagina(800, 1130, QImage::Format_RGB32);
        pagina.setDotsPerMeterX(3780);
        pagina.setDotsPerMeterY(3780);
        pagina.fill(Qt::white);
        ObjSalida o(&pagina);
        pi.ColorByN = blancoYNegro;
        pi.ColorBG = !blancoYNegro;
        if (blancoYNegro) d.base.paleta.Color.fill(0);   // the all-black palette record
        Salida s(d.base.paleta, d.base.graf, pi, d.base.lang, d.base.ui);
        s.Obj = &o;
        s.Imprimiendo = true;
        pi.CeldaActual = 0;
        for (int celda = 1; celda <= 2; ++celda) {
            AplicaCelda(o, SiguienteCelda(pi));
            FuenteImpresora(FuenteVentana{}, o);
            d.Dibuja(s);
        }
        o.Termina();
        pagina.save(test::CarpetaArtefactos() + (blancoYNegro ? "/pagina-impresa-byn.png" : "/pagina-impresa.png"));
        // The histogram's empty plot area of each cell: x 445 of 640, y 110 of 480.
        QPoint enCelda1(445 * 800 / 640, 110 * 565 / 480), enCelda2(445 * 800 / 640, 565 + 110 * 565 / 480);
        const QColor fondo = ColorQt(PaletaDemo()[8]);
        if (!blancoYNegro) {
            EXPECT_EQ(pagina.pixelColor(enCelda1), fondo);
            EXPECT_EQ(pagina.pixelColor(enCelda2), fondo);
            EXPECT_EQ(pagina.pixelColor(400, 560), QColor(Qt::white));   // between the cells
        } else {
            // No backgrounds, bands or bars; lines and texts stay, in black.
            EXPECT_EQ(pagina.pixelColor(enCelda2), QColor(Qt::white));
            int negros = Cuenta(pagina, QRect(0, 565, 800, 565), Qt::black);
            EXPECT_GT(negros, 2000);
            EXPECT_EQ(Cuenta(pagina, QRect(0, 0, 800, 1130), fondo), 0);
            int barras = Cuenta(pagina, QRect(440 * 800 / 640, 565 + 300 * 565 / 480, 190 * 800 / 640, 10), Qt::black);
            EXPECT_LT(barras, 190 * 800 / 640 * 10 / 4);
        }
    }

    // The same two charts through the PDF printer: one page holds both.
    Demo d;
    Impresora imp;
    imp.ArchivoPDF = test::CarpetaArtefactos() + "/pagina-demo.pdf";
    QFile::remove(imp.ArchivoPDF);
    pi.ColorByN = false;
    pi.ColorBG = true;
    pi.CeldaActual = 0;
    for (int celda = 1; celda <= 2; ++celda) {
        ObjSalida& o = imp.Salida();
        AplicaCelda(o, SiguienteCelda(pi));
        EXPECT_NEAR(o.PxY(0), (celda - 1) * o.AltoPx() / 2.0, 1e-6);
        FuenteImpresora(FuenteVentana{}, o);
        Salida s(d.base.paleta, d.base.graf, pi, d.base.lang, d.base.ui);
        s.Obj = &o;
        s.Imprimiendo = true;
        d.Dibuja(s);
        EXPECT_EQ(imp.Paginas(), 1);
    }
    const QString archivo = imp.EndDoc();
    EXPECT_TRUE(imp.ArchivoPDF.isEmpty()) << "the named file is taken by its document";
    QByteArray pdf = LeeArchivo(archivo);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_GT(pdf.size(), 2000);
    EXPECT_TRUE(pdf.contains("/Count 1")) << "one page";
    EXPECT_TRUE(d.base.ui.Mostrados.empty());
}

TEST(Impresora, ABadFileIsAnError) {
    Impresora imp;
    EXPECT_THROW(imp.Salida(), ErrorVB);
    imp.ArchivoPDF = "/no/existe/carpeta/x.pdf";
    EXPECT_THROW(imp.Salida(), ErrorVB);
    EXPECT_FALSE(imp.Abierta());
}

// Without a named file every document is a new dated file of the folder: an existing file of
// that name, or the document before it in the same second, is never written over.
TEST(Impresora, EachDocumentIsADatedFileOfItsOwn) {
    QTemporaryDir dir;
    const QString carpeta = dir.path() + "/CCC/";   // made when missing
    const QDateTime t(QDate(2026, 12, 27), QTime(8, 5, 9));
    EXPECT_EQ(Impresora::ArchivoFechado(carpeta, t), carpeta + "Graficas_261227_080509.pdf");
    QDir().mkpath(carpeta);
    for (const char* n : {"Graficas_261227_080509.pdf", "Graficas_261227_080509_2.pdf"}) {
        QFile f(carpeta + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    EXPECT_EQ(Impresora::ArchivoFechado(carpeta, t), carpeta + "Graficas_261227_080509_3.pdf");

    QDir(carpeta).removeRecursively();
    Impresora imp;
    imp.Carpeta = carpeta;
    QStringList escritos;
    for (int i = 0; i < 3; ++i) {
        imp.Salida();
        EXPECT_TRUE(imp.DeviceName().endsWith(imp.Archivo()));
        escritos << imp.EndDoc();
    }
    escritos.removeDuplicates();
    EXPECT_EQ(escritos.size(), 3);
    for (const QString& a : escritos) EXPECT_TRUE(LeeArchivo(a).startsWith("%PDF-")) << a.toStdString();
    EXPECT_EQ(imp.EndDoc(), QString());   // nothing open: nothing written
    EXPECT_EQ(imp.DeviceName(), "PDF");
}
