// The main window's computations without the window: user menus read from a real Menu.ZUL,
// the two context strings, the program line of an entry, the refresh interval, the layout by
// size and rights, the cascade and the row the characteristic editor opens on.
#include "mainwin/KSTRMainProc.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

// The sample has an empty [GRAPH] directly before an unlisted [OTRA] section, so an entry that
// leaked from [OTRA] into the previous menu would show up in Graph. [RICHTEXT] holds a single
// field instead of three and must not upset the [REPORT] entries after it.
TEST(MenuZul, ReadsTheFourSectionsAndSkipsTheRest) {
    test::PlantaTemporal p(true);
    // Settings files are Windows-1252, as existing installations write them.
    p.Escribe("Menu.ZUL", A1252(QString::fromUtf8(
              "[MAIN]\r\n\"Calculadora\",\"gnome-calculator\",\"\"\r\n\r\n"
              "[GRAPH]\r\n"
              "[OTRA]\r\n\"No se ve\",\"nada\",\"PATH\"\r\n"
              "[TOOL]\r\n\"Editor\",\"gedit --new-window\",\"PATH\"\r\n\"Visor, rápido\",\"eog\",\"\"\r\n"
              "[RICHTEXT]\r\n\"xdg-open\"\r\n"
              "[REPORT]\r\n\"\",\r\n\"Informe\",\"/opt/informe\",\"path\"\r\n")));
    const MenuUsuario m = LeeMenuZul(p.Ruta("Menu.ZUL"));
    ASSERT_EQ(m.Main.size(), 1u);
    EXPECT_EQ(m.Main[0].Caption, "Calculadora");
    EXPECT_TRUE(m.Graph.empty());
    ASSERT_EQ(m.Tool.size(), 2u);
    EXPECT_EQ(m.Tool[0].Comando, "gedit --new-window");
    // The third field decides whether the context is passed. PATH matches in either letter case,
    // since the "path" of Informe below also counts, and an empty field means no.
    EXPECT_TRUE(PideContexto(m.Tool[0]));
    // A comma inside the quotes belongs to the caption and does not split the field.
    EXPECT_EQ(m.Tool[1].Caption, "Visor, rápido");
    EXPECT_FALSE(PideContexto(m.Tool[1]));
    ASSERT_EQ(m.Report.size(), 1u);   // the blank caption is skipped
    EXPECT_EQ(m.Report[0].Comando, "/opt/informe");
    EXPECT_TRUE(PideContexto(m.Report[0]));

    p.Escribe("Corto.ZUL", "[TOOL]\r\n\"Editor\",\"gedit\"\r\n");
    try {
        LeeMenuZul(p.Ruta("Corto.ZUL"));
        FAIL() << "an entry without its flag was accepted";
    } catch (const ErrorVB& e) {
        // The reader still wants the third field when the text runs out, so the failure is the
        // end-of-file error and not a half-filled entry.
        EXPECT_EQ(e.Numero(), err::FinDeArchivo);
    }
    EXPECT_THROW(LeeMenuZul(p.Ruta("NoEsta.ZUL")), ErrorVB);
}

TEST(MenuZul, EntryStartsItsProgramWithAnArgumentList) {
    const EntradaMenuUsuario conContexto{"x", "\"/opt/mis programas/ver\" -a 'b c'", "PATH"};
    const LineaPrograma l = LineaDeEntrada(conContexto, "OPER:ANA ESTA:E1 MAQI:M01");
    // Double quotes group words, so the path keeps its space and loses its quotes. Single quotes
    // have no meaning: 'b c' arrives as two arguments, each with its quote mark. The context is
    // split at its spaces, one argument per key.
    EXPECT_EQ(l.Programa, "/opt/mis programas/ver");
    EXPECT_EQ(l.Argumentos, (QStringList{"-a", "'b", "c'", "OPER:ANA", "ESTA:E1", "MAQI:M01"}));
    // The text form leaves the command as written, quotes included, and appends the context after
    // one space.
    EXPECT_EQ(TextoDeEntrada(conContexto, "OPER:ANA"), "\"/opt/mis programas/ver\" -a 'b c' OPER:ANA");
    // A key holding shell characters stays one argument: nothing is interpreted.
    const LineaPrograma s = LineaDeEntrada({"x", "ver", "PATH"}, "OPER:A;rm$(x)");
    EXPECT_EQ(s.Argumentos, QStringList{"OPER:A;rm$(x)"});
    const LineaPrograma sin = LineaDeEntrada({"x", "ver", ""}, "OPER:ANA");
    EXPECT_TRUE(sin.Argumentos.isEmpty());
}

TEST(ContextoPrincipal, BothFormsOfTheSelection) {
    const LargosClaveRec largos;
    struct Caso {
        ClavesContexto c;
        const char* usuario;
        const char* configurador;
    } casos[] = {
        {{"ANA", "E1", "M01", "", "", std::nullopt}, "OPER:ANA ESTA:E1 MAQI:M01", "OPER:ANA     ESTA:E1  MAQI:M01     "},
        {{"ANA", "E1", "M01", "P-7", "F1", QString("DIAM")},
         "OPER:ANA ESTA:E1 MAQI:M01 PART:P-7 FORM:F1 CARA:DIAM",
         "OPER:ANA     ESTA:E1  MAQI:M01     PART:P-7             FORM:F1      CARA:DIAM    "},
        {{"SUPERVISOR1", "E12345", "", "  ", "", std::nullopt}, "OPER:SUPERVISOR1 ESTA:E12345", "OPER:SUPERVISESTA:E123"},
        {{"", "", "", "", "", std::nullopt}, "", ""},
    };
    // The user form joins the filled keys with one space and drops blank ones, including a product
    // of only spaces. The configurator form pads or cuts each key to a fixed width with no
    // separator: SUPERVISOR1 becomes the eight characters SUPERVIS, directly followed by ESTA:,
    // and E12345 becomes E123.
    for (const Caso& k : casos) {
        EXPECT_EQ(ArmaComando(k.c), k.usuario);
        EXPECT_EQ(ComandoConfigurador(k.c, largos), k.configurador);
    }
}

TEST(RefrescoTemporizado, IntervalFromTheAnswer) {
    const std::pair<double, int> casos[] = {{3, 5000},    {5, 5000},   {5.5, 5000},    {30.7, 30000}, {64.9, 64000},
                                            {65, 65000},  {100, 65000}, {0, 5000},     {-8, 5000}};
    // The answer is cut to whole seconds, held between 5 and 65 and turned into milliseconds: 30.7
    // gives 30000, while 0 and -8 give 5000.
    for (auto [s, ms] : casos) EXPECT_EQ(IntervaloRefrescoMs(s), ms) << s;
}

TEST(DisposicionPrincipal, ListsAndGridAtTheMinimumSize) {
    EXPECT_EQ(TamanoPermitido(9000, 3000), QSizeF(11940, 5400));
    EXPECT_EQ(TamanoPermitido(20000, 9000), QSizeF(20000, 9000));
    const DisposicionPrincipal d = Disposicion(11940, 5400, false, "");
    // Measures are in twips. The list width is (11940 - 3810) / 2 = 4065.
    EXPECT_DOUBLE_EQ(d.anchoListas, 4065);
    // Index 1 is the right-hand column: its labels start at 840 + 5370 + 120 = 6330 and its lists
    // at 7590.
    EXPECT_DOUBLE_EQ(d.izquierdaEtiquetas[1], 840 + (11940 - 1200) / 2.0 + 120);
    EXPECT_DOUBLE_EQ(d.izquierdaListas[1], d.izquierdaEtiquetas[1] + 1260);
    EXPECT_DOUBLE_EQ(d.reservaDerecha, 870);
    EXPECT_DOUBLE_EQ(d.anchoGrid, 11940 - 870 - 60);
    EXPECT_DOUBLE_EQ(d.altoGrid, 5400 - 3045);
    EXPECT_DOUBLE_EQ(d.anchoBitacora, d.anchoGrid - 4500);
    EXPECT_DOUBLE_EQ(d.topLabelBita, 5400 - 1830);
    EXPECT_DOUBLE_EQ(d.topBitacora, 5400 - 1880);
    EXPECT_DOUBLE_EQ(d.topPie, 5400 - 1530);
    EXPECT_DOUBLE_EQ(d.topBConf, 5400 - 1500);
    // The grid never gets narrower than 4545 twips.
    EXPECT_DOUBLE_EQ(Disposicion(3000, 5400, true, "").anchoGrid, 4545);
}

TEST(DisposicionPrincipal, ChartButtonsFillColumnsFromTheRight) {
    const double W = 15000, H = 6000;   // H - 2550 = 3450 holds six buttons
    // The position in the mask is the chart number, counted from 1.
    const QString mascara = "1011111100000000000000000001";   // charts 1, 3..8 and 28
    const DisposicionPrincipal d = Disposicion(W, H, false, mascara);
    // Eight buttons need two columns, so the first one moves 615 twips left to 13515 and the
    // second takes 14130.
    const double primera = W - 870 - 615;
    const int orden[] = {1, 3, 4, 5, 6, 7, 8, 28};
    for (int k = 0; k < 8; ++k) {
        const auto& b = d.botones[size_t(orden[k])];
        ASSERT_TRUE(b) << orden[k];
        // Hidden charts leave no gap: chart 7 is the seventh shown, so it heads the second column
        // at y 1095.
        EXPECT_DOUBLE_EQ(b->x(), k < 6 ? primera : primera + 615) << orden[k];
        EXPECT_DOUBLE_EQ(b->y(), 540 + 555.0 * (k % 6 + 1)) << orden[k];
    }
    EXPECT_FALSE(d.botones[2]);
    // Chart 29 lies beyond the 28 characters of the mask and counts as not allowed.
    EXPECT_FALSE(d.botones[29]);
    EXPECT_DOUBLE_EQ(d.reservaDerecha, 870 + 615);
    EXPECT_DOUBLE_EQ(d.anchoGrid, W - 1485 - 60);

    // Monitor mode drops the buttons whatever the mask says, and the right margin shrinks to 90
    // twips.
    const DisposicionPrincipal monitor = Disposicion(W, H, true, mascara);
    EXPECT_DOUBLE_EQ(monitor.reservaDerecha, 90);
    for (const auto& b : monitor.botones) EXPECT_FALSE(b);
}

TEST(CascadaPrincipal, EachWindowStepsRightAndDown) {
    EXPECT_EQ(PosicionCascada(0), QPointF(0, 0));
    EXPECT_EQ(PosicionCascada(1), QPointF(270, 315));
    EXPECT_EQ(PosicionCascada(2), QPointF(540, 630));
}

TEST(EditorCaracteristica, RowByOriginAndAnswer) {
    struct Caso {
        const char* origen;
        bool propia;
        const char* maquina;
        const char* producto;
    } casos[] = {
        {"MP", false, "M01", "P1"}, {"*P", false, "***", "P1"}, {"M*", false, "M01", "***"},
        {"**", false, "***", "***"}, {"*P", true, "M01", "P1"},  {"", false, "M01", "P1"},
    };
    for (const Caso& c : casos) {
        // The first letter of the origin stands for the machine and the second for the product; an
        // asterisk turns that key into ***. Asking for the own row overrides this, so *P with true
        // gives M01 and P1, and an empty origin also keeps both keys.
        const FilaCxP f = DestinoCxP(c.origen, c.propia, "M01", "P1");
        EXPECT_EQ(f.Maquina, c.maquina) << c.origen << c.propia;
        EXPECT_EQ(f.Producto, c.producto) << c.origen << c.propia;
    }
    EXPECT_TRUE(OrigenGeneral("M*"));
    EXPECT_FALSE(OrigenGeneral("MP"));
}
