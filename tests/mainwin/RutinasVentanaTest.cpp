/*
 * Checks the small window helpers on real widgets: bringing forward a window by its title, with
 * the message when there is none, filling the language list, and showing a font on a button.
 */
#include "mainwin/RutinasVentana.h"

#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kstr;

// "kestrion" finds "Kestrion - Gráfica X-R" by the start of its title, whatever the case, though
// another window was activated last. Failures are told with texts from the table, so those entries
// are set first.
TEST(Activacion, OnlyTheSuitesOwnWindows) {
    TablaIdioma lang;
    lang.Dimensiona(1, 10, 40);
    lang.Pon(1, 7, 39, "no está abierta.");
    lang.Pon(1, 6, 6, "No hay hoja de cálculo.");
    InteraccionGuion ui;
    QWidget grafica;
    grafica.setWindowTitle("Kestrion - Gráfica X-R");
    grafica.show();
    QWidget otra;
    otra.setWindowTitle("Otra");
    otra.show();
    otra.activateWindow();
    EXPECT_TRUE(AppActivaOK("kestrion", lang, ui));
    EXPECT_TRUE(ui.Mostrados.empty());

    EXPECT_FALSE(AppActivaOK("Bloc de notas", lang, ui));
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Salida. AppActivaOK.\n\nBloc de notas no está abierta.\n\n5.-"));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);

    ui.Limpia();
    EXPECT_FALSE(ActivaExcel(lang, ui));
    EXPECT_EQ(ui.Textos(), QStringList{"No hay hoja de cálculo."});
}

TEST(ListaIdiomas, SevenNamesAndTheChartLanguageSelected) {
    TablaIdioma lang;
    lang.Dimensiona(1, 20, 1);
    for (int i = 8; i <= 14; ++i) lang.Pon(1, i, 0, QString("L%1").arg(i));
    QListWidget lista;
    lista.addItem("viejo");
    // The earlier entry must go, leaving texts 8 to 14. Languages count from 1 and rows from 0, so
    // language 3 selects row 2.
    ListaIdiomas(lista, lang, 3);
    ASSERT_EQ(lista.count(), 7);
    EXPECT_EQ(lista.item(0)->text(), "L8");
    EXPECT_EQ(lista.item(6)->text(), "L14");
    EXPECT_EQ(lista.currentRow(), 2);
}

TEST(MuestraFuente, TheButtonShowsAndNamesTheFont) {
    QPushButton b;
    MuestraFuente(FuenteVentana{}, b);
    EXPECT_EQ(b.text(), "Arial-8");
    EXPECT_EQ(b.font().pointSizeF(), 8);
}
