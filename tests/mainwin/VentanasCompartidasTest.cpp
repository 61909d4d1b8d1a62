// The shared message windows and the shift and colour dialogs, driven offscreen on the sample
// catalog and a plant folder on disk: the reaction texts, the table message, the shift table
// written from four starts, and the grid colours stored in palette record 18.
#include "ApoyoVentanas.h"

#include "core/settings/Configuracion.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/Aviso.h"
#include "mainwin/Aviso2.h"
#include "mainwin/ColoText.h"
#include "mainwin/DialTurn.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasCompartidasProc.h"
#include "mainwin/Arranque.h"
#include "platform/Texto.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace kstr;
using test::AlMostrarse;
using test::Salvavidas;

namespace {

class Compartidas : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        ctx.Dir.DirParam = cat.Planta().Zul();
        InitIdioma(ctx.Dir.DirParam, "KT", ctx.Lang, ui);
        LeeTurnos(ctx.Dir.DirParam + "KTTurn.ZUL", ctx.Turnos);
        ctx.Cnx = cat.Cnx();
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
    }
    void Ejecuta(const QString& sql, const QVariantList& p = {}) { ctx.CnxConf.Execute(sql, p); }
    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

}  // namespace

// ---- reaction texts

TEST_F(Compartidas, ReactionTextsOfTheRaisedKinds) {
    Ejecuta("INSERT INTO TEX (TEXCLAVE, TEXLIN01, TEXLIN02, TEXLIN07) VALUES ('INF', ?, 'medio', 'fin')",
            {QString(198, 'x')});
    Ejecuta("INSERT INTO TEX (TEXCLAVE, TEXLIN01) VALUES ('O''K', 'con apóstrofo')");
    const ClavesAviso claves{" INF ", "O'K", "FALTA", "INF"};
    ctx.AvisoInfo = ctx.AvisoLimites = ctx.AvisoCorridas = true;
    const TextoAviso t = ArmaAviso(ctx, ctx.CnxConf, claves, "Avisos");
    EXPECT_EQ(t.Titulo, "Avisos INF O'K FALTA");
    EXPECT_EQ(t.Texto, QString(198, 'x') + "mediofin\r\n\r\n" + "con apóstrofo\r\n\r\n" + "TEX. NoMatch. FALTA\r\n\r\n");
    EXPECT_FALSE(ctx.AvisoInfo);   // lowered once shown; the others as the caller left them
    EXPECT_TRUE(ctx.AvisoLimites && ctx.AvisoCorridas);
    ctx.AvisoLimites = ctx.AvisoCorridas = false;
    EXPECT_EQ(ArmaAviso(ctx, ctx.CnxConf, claves, "Avisos").Texto, "");

    ctx.AvisoAdhesion = true;
    Aviso a(ctx, claves);
    a.ColAbs = 2;
    AlMostrarse<Aviso>([](Aviso* d) { d->accept(); });
    Salvavidas();
    a.exec();
    EXPECT_EQ(a.windowTitle(), ctx.Lang.T(0, 3) + " INF");
    EXPECT_TRUE(a.Text1->isReadOnly());
    EXPECT_EQ(a.Text1->font().pointSize(), 9);
    EXPECT_TRUE(a.Text1->font().fixedPitch() || QFontInfo(a.Text1->font()).fixedPitch());
}

// ---- table message

// Whatever families the machine has, the one chosen is drawn with a fixed pitch when any
// installed family is.
TEST(FuenteFija, ChoosesAFamilyDrawnWithAFixedPitch) {
    bool hay = false;
    for (const QString& f : QFontDatabase::families()) hay = hay || QFontDatabase::isFixedPitch(f);
    const QFont f = FuenteFija(9);
    EXPECT_EQ(f.pointSize(), 9);
    if (!hay) GTEST_SKIP() << "no fixed-pitch family on this machine";
    EXPECT_TRUE(QFontInfo(f).fixedPitch()) << f.family().toStdString();
    const QFontMetrics m(f);
    EXPECT_EQ(m.horizontalAdvance("iiii"), m.horizontalAdvance("MMMM")) << f.family().toStdString();
}

TEST(Aviso2Filas, CellsByTabsAndLines) {
    struct Caso {
        const char* mensaje;
        size_t filas;
        std::vector<std::pair<size_t, FilaAviso2>> celdas;
    } casos[] = {
        {"a\tb\n", 2, {{0, {"", "a", "", "", "", "", "b"}}, {1, {}}}},
        {"", 2, {{0, {}}, {1, {}}}},
        {"sin salto", 2, {{0, {}}}},
        {"T\tN\tX\tR\tS\tCp\tCpk\n1\t2\n\t\t\t\t\t\tmas\tcosas\r\nresto", 4,
         {{0, {"", "T", "N", "X", "R", "S", "Cp\tCpk"}},
          {1, {"", "1", "", "", "", "", "2"}},
          {2, {"", "", "", "", "", "", "\tmas\tcosas"}},
          {3, {}}}},
    };
    for (const Caso& c : casos) {
        const auto f = FilasAviso2(QString::fromUtf8(c.mensaje));
        ASSERT_EQ(f.size(), c.filas) << c.mensaje;
        for (const auto& [n, fila] : c.celdas) EXPECT_EQ(f[n], fila) << c.mensaje << " row " << n;
    }
}

TEST(Aviso2Ventana, HeaderRowAndCentredColumns) {
    Aviso2 a;
    a.Titulo = "Resumen";
    a.Mensaje = "a\tb\nx\t\t\t\t\ty\n";
    a.show();
    EXPECT_EQ(a.windowTitle(), "Resumen  ");
    ASSERT_EQ(a.Grid1->columnCount(), 7);
    EXPECT_EQ(a.Grid1->horizontalHeaderItem(1)->text(), "a");
    EXPECT_EQ(a.Grid1->horizontalHeaderItem(6)->text(), "b");
    EXPECT_EQ(a.Grid1->rowCount(), 2);   // line 2 and the empty last row
    EXPECT_EQ(a.Grid1->item(0, 1)->text(), "x");
    EXPECT_EQ(a.Grid1->item(0, 6)->text(), "y");
    EXPECT_EQ(a.Grid1->item(1, 6)->text(), "");
    EXPECT_EQ(a.Grid1->item(0, 5)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(a.Grid1->horizontalHeaderItem(6)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(a.Grid1->columnWidth(3), 120);   // 1800 twips
    EXPECT_EQ(a.Grid1->currentColumn(), 0);
}

// ---- shift dialog

TEST_F(Compartidas, ShiftDialogWritesTheTableFromTheStarts) {
    DialTurn d(ctx);
    d.show();
    EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 54));
    EXPECT_EQ(d.txtInicia[1]->text(), "0600");   // the shipped table
    EXPECT_EQ(d.txtInicia[3]->text(), "2200");
    EXPECT_EQ(d.txtInicia[4]->text(), "");
    EXPECT_EQ(d.lblClave[4]->text(), "4");
    const QString ruta = ctx.Dir.DirParam + "KTTurn.ZUL";
    QFile::remove(ruta);
    d.txtInicia[1]->setText("0600");
    d.txtInicia[2]->setText("1400");
    d.txtInicia[3]->setText("2200");
    d.bAceptar->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(LeeArchivo(ruta), "4\r\n3, 600\r\n1, 1400\r\n2, 2200\r\n3, 2400\r\n");
    EXPECT_EQ(TurnoDe(ctx.Turnos, QTime(3, 0)), "3");
    EXPECT_EQ(TurnoDe(ctx.Turnos, QTime(15, 0)), "2");
    EXPECT_EQ(ctx.Turnos.Filas[1].FinTexto, "14:00");

    DialTurn uno(ctx);
    uno.txtInicia[1]->setText("0700");
    for (int i = 2; i <= 4; ++i) uno.txtInicia[size_t(i)]->clear();
    uno.bAceptar->click();
    EXPECT_EQ(LeeArchivo(ruta), "2\r\n1, 700\r\n1, 2400\r\n");
}

TEST_F(Compartidas, ShiftDialogRefusesWithABeepAndWritesNothing) {
    const QString ruta = ctx.Dir.DirParam + "KTTurn.ZUL";
    const QByteArray antes = LeeArchivo(ruta);
    const std::array<QString, 4> casos[] = {
        {"1400", "0600", "", ""}, {"", "", "", ""}, {"0600", "", "1400", ""},
        {"2500", "", "", ""},     {"06:0", "", "", ""}, {"0675", "", "", ""},
    };
    for (const auto& c : casos) {
        ui.Limpia();
        DialTurn d(ctx);
        d.show();
        for (size_t i = 1; i <= 4; ++i) d.txtInicia[i]->setText(c[i - 1]);
        d.bAceptar->click();
        EXPECT_TRUE(d.isVisible()) << c[0].toStdString();
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Beep);
        EXPECT_EQ(LeeArchivo(ruta), antes);
    }
    EXPECT_EQ(ctx.Turnos.Numero(), 4);
}

TEST_F(Compartidas, ShiftWriteErrorReachesTheMenu) {
    Arranque a(ctx);
    ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr));
    KSTRMain w(ctx);
    ui.Limpia();
    const QString ruta = ctx.Dir.DirParam + "KTTurn.ZUL";
    QFile::remove(ruta);
    ASSERT_TRUE(QDir().mkpath(ruta + "/no-es-archivo"));   // a folder where the file should go
    AlMostrarse<DialTurn>([](DialTurn* d) { d->bAceptar->click(); });
    Salvavidas();
    w.MTurnos->trigger();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. MTurnos_Click\n\n")) << ui.Textos()[0].toStdString();
    EXPECT_EQ(ctx.Turnos.Numero(), 4);   // the table in use stays as it was
}

// ---- grid colours

TEST_F(Compartidas, ColourCodeResetAndOkStoresTheTable) {
    const QString ruta = ctx.Dir.DirParam + "ColoresV.ZUL";
    PaletaRec antes;
    int16_t brillo = 0;
    LeePaleta(ruta, 18, antes, brillo);
    const QByteArray archivo = LeeArchivo(ruta);
    ctx.Paleta = antes;
    {
        ColoText d(ctx);
        EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 71));
        EXPECT_EQ(d.lblBack[2]->text(), ctx.Lang.T(4, 71));
        d.show();
        d.cmdReset_Click();
        d.cmdCancel->click();
        EXPECT_EQ(LeeArchivo(ruta), archivo);
    }
    ColoText d(ctx);
    d.show();
    d.cmdReset->click();
    EXPECT_EQ(d.lblBack[2]->palette().color(QPalette::Window), QColor(190, 242, 197));
    d.cmdOK->click();
    PaletaRec p;
    int16_t b2 = 0;
    LeePaleta(ruta, 18, p, b2);
    EXPECT_EQ(ColorQt(p.Color[2]), QColor(190, 242, 197));
    EXPECT_EQ(ColorQt(p.Color[12]), QColor(0, 143, 0));
    for (size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(p.Color[i], kFondosIniciales[i]);
        EXPECT_EQ(p.Color[10 + i], kFrentesIniciales[i]);
        EXPECT_EQ(ctx.ColoresFondo[i], kFondosIniciales[i]);
        EXPECT_EQ(ctx.ColoresFrente[i], kFrentesIniciales[i]);
    }
    for (size_t i : {0u, 6u, 10u, 16u, 20u}) EXPECT_EQ(p.Color[i], 0u) << i;
    EXPECT_EQ(b2, brillo);
    EXPECT_EQ(ctx.Paleta.Color[2], kFondosIniciales[2]);
    // The other records of the file are untouched.
    const QByteArray despues = LeeArchivo(ruta);
    EXPECT_EQ(despues.left(17 * kLargoRegistroPaleta), archivo.left(17 * kLargoRegistroPaleta));
    EXPECT_EQ(despues.mid(18 * kLargoRegistroPaleta), archivo.mid(18 * kLargoRegistroPaleta));
}

TEST_F(Compartidas, ColourCodeSampleTakesTheChosenColour) {
    ColoText d(ctx);
    d.show();
    const uint32_t antes = d.Fondos()[4];
    ui.EligeColor(std::nullopt);   // cancelled: nothing changes
    QTest::mouseDClick(d.lblBack[4], Qt::LeftButton);
    EXPECT_EQ(d.Fondos()[4], antes);
    ui.EligeColor(QColor(1, 2, 3));
    QTest::mouseDClick(d.lblFore[3], Qt::LeftButton);
    EXPECT_EQ(d.Frentes()[3], ColorVB(QColor(1, 2, 3)));
    EXPECT_EQ(d.lblFore[3]->palette().color(QPalette::WindowText), QColor(1, 2, 3));
    d.cmdOK->click();
    PaletaRec p;
    int16_t b = 0;
    LeePaleta(ctx.Dir.DirParam + "ColoresV.ZUL", 18, p, b);
    EXPECT_EQ(p.Color[13], ColorVB(QColor(1, 2, 3)));
}
