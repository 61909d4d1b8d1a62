// A sheet-like grid rendered offscreen to a PNG a person can look at: three panes (fixed
// columns, one frozen characteristic, the scrolling rest), rows coloured by status and
// cells by their limits.
#include "ApoyoGrid.h"

#include "support/Planta.h"

#include <QTableView>
#include <gtest/gtest.h>

using namespace kstr;

TEST(GridCaptura, SheetWithPanesAndStylesToPng) {
    test::VentanaGrid v(900, 360);
    FuenteMemoria hoja({{"N", TipoDato::Entero}, {"FECHA", TipoDato::Fecha}, {"TURNO", TipoDato::Entero},
                        {"OPERADOR", TipoDato::Texto}, {"BITACORA", TipoDato::Texto}, {"FLAGS", TipoDato::Entero},
                        {"DIAM", TipoDato::Doble}, {"LARGO", TipoDato::Doble}, {"PESO", TipoDato::Doble},
                        {"VISUAL", TipoDato::Texto}});
    for (int i = 1; i <= 40; ++i)
        hoja.Agrega({i, QDateTime(QDate(2024, 5, 2), QTime(6, 0)).addSecs(900 * i), 1 + (i > 24), "ANA", QVariant(),
                     i % 7 == 0 ? 1 : (i % 11 == 0 ? 2 : 0), 10.0 + (i % 9) * 0.05, 50.0 + (i % 5) * 0.3,
                     120 + (i % 4), i % 13 == 0 ? "R-golpe" : "A"});
    DBGrid& g = *v.grid;
    g.PonFuente(&hoja);
    const double anchos[] = {840, 2205, 315, 1155, 0, 945, 1237.95, 1237.95, 1237.95, 1925.7};
    for (int k = 0; k < 10; ++k) g.Col(k).PonAncho(anchos[k]);
    g.Col(1).PonFormatoNumero("yyyy-mm-dd  hh:mm:ss");
    for (int k = 6; k <= 8; ++k) {
        g.Col(k).PonFormatoNumero("##0.000");
        g.Col(k).PonPideEstilo(true);
    }
    g.Col(9).PonPideEstilo(true);
    g.PonColorFondo(QColor(255, 255, 255));
    g.PonColorTexto(QColor(0, 0, 0));
    g.PonPideEstiloFila(true);
    g.EstiloFila = [&](Marcador m, EstiloCelda& e) {
        const int s = hoja.Valor(hoja.FilaDe(m), 5).toInt() & 7;
        if (s == 1) e.fondo = QColor(255, 255, 128);
        if (s == 2) e.texto = QColor(255, 0, 0);
    };
    g.EstiloDeCelda = [&](Marcador m, int col, EstiloCelda& e) {
        const int f = hoja.FilaDe(m);
        if (col == 9) {
            e.texto = hoja.Valor(f, 9).toString().startsWith("R") ? QColor(255, 0, 0) : QColor(0, 128, 0);
            return;
        }
        const double x = hoja.Valor(f, col).toDouble();
        const double sup[] = {10.35, 51.0, 122.5};
        e.fondo = x > sup[col - 6] ? QColor(255, 160, 160) : QColor(190, 242, 197);
    };
    g.AgregaPanel();
    g.AgregaPanel();
    g.PonMascaraPanel(0, "111100");
    g.PonMascaraPanel(1, "000000" "1");
    g.PonMascaraPanel(2, "000000" "0111");
    g.PonPrimeraColumnaPanel(2, 7);
    g.MueveA(6, 6);
    v.ventana.repaint();
    const QImage img = v.ventana.grab().toImage();
    const QString ruta = test::CarpetaArtefactos() + "/grid_hoja.png";
    ASSERT_TRUE(img.save(ruta));
    // A few pixels of what was drawn: a row out of control in the fixed pane, a frozen cell
    // within its limit, a scrolling cell above its limit.
    auto pixel = [&](int panel, int fila, int col) {
        auto* p = g.findChild<QTableView*>("Panel" + QString::number(panel));
        const QRect r = p->visualRect(p->model()->index(fila, col));
        return img.pixelColor(p->viewport()->mapTo(&v.ventana, QPoint(r.right() - 2, r.center().y())));
    };
    EXPECT_EQ(pixel(0, 6, 3), QColor(255, 255, 128));   // N = 7, status 1
    EXPECT_EQ(pixel(1, 0, 6), QColor(190, 242, 197));   // DIAM 10.05
    EXPECT_EQ(pixel(1, 7, 6), QColor(255, 160, 160));   // DIAM 10.40
    EXPECT_EQ(pixel(2, 3, 7), QColor(255, 160, 160));   // LARGO 51.2
}
