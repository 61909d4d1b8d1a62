// The EWMA options dialog: the weight typed or chosen is kept within 0.02 .. 1, an automatic
// points count is shown and stored as 0, the other choices reach the chart parameters and
// the column record, and only "Guardar" writes the settings file.
#include "charts/DialEWMA.h"
#include "core/settings/Configuracion.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct OpcionesEWMA : ::testing::Test {
    OpcionesEWMA() {
        ctx.Dir.DirParam = planta.Zul();
        ColCarac x;
        x.Clave = "DIAM";
        x.Anali = "V";
        x.TSubG = 5;
        x.Etapa = "H";
        ctx.Hoja.Columnas.push_back(x);
        ctx.GrafParm.LambdaEWMA = 0.2;
        GrabaConf(ctx);
    }
    // The dialog on column 1 with the weight typed as `lambda`, accepted by its button.
    double Acepta(const QString& lambda) {
        DialEWMA d(ctx);
        d.ColAbs = 1;
        d.Form_Load();
        d.cboLambda->setEditText(lambda);
        d.BGVarConfOk->click();
        return ctx.GrafParm.LambdaEWMA;
    }

    test::PlantaTemporal planta;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

}  // namespace

TEST_F(OpcionesEWMA, AWeightOutsideItsRangeIsRefusedAndNothingStored) {
    // A refused weight leaves the one before (0.35 after the first case) and tells the field
    // and its range; the dialog is not accepted.
    ctx.Lang.Dimensiona(1, 100, 60);
    ctx.Lang.Pon(1, 34, 57, "Ponderación");
    ctx.Lang.Pon(1, 90, 13, "%1: de %2 a %3");
    const struct {
        QString texto;
        double lambda;
        bool rechazo;
    } casos[] = {{"0.35", 0.35, false}, {"0.01", 0.35, true}, {"1.5", 0.35, true}, {"abc", 0.35, true},
                 {"", 0.35, true},      {"0.1x", 0.35, true}, {"0,5", 0.5, false}, {"1", 1, false},
                 {"0.02", 0.02, false}};
    for (const auto& c : casos) {
        ui.Limpia();
        DialEWMA d(ctx);
        d.ColAbs = 1;
        d.Form_Load();
        d.cboLambda->setEditText(c.texto);
        const QByteArray antes = planta.Lee("ZUL/GRAFPARM.ZUL");
        d.Check1->setChecked(true);
        d.BGVarConfOk->click();
        EXPECT_DOUBLE_EQ(ctx.GrafParm.LambdaEWMA, c.lambda) << c.texto.toStdString();
        EXPECT_EQ(d.result() == QDialog::Accepted, !c.rechazo) << c.texto.toStdString();
        if (c.rechazo) {
            ASSERT_EQ(ui.Textos().size(), 1) << c.texto.toStdString();
            EXPECT_TRUE(ui.Textos()[0].contains(d.Label1->text().trimmed())) << ui.Textos()[0].toStdString();
            EXPECT_TRUE(ui.Textos()[0].contains("0.02") && ui.Textos()[0].contains(" 1")) << ui.Textos()[0].toStdString();
            EXPECT_EQ(planta.Lee("ZUL/GRAFPARM.ZUL"), antes);
        }
    }
    ctx.GrafParm.LambdaEWMA = 0.35;
    GrabaConf(ctx);
    // The list offers the usual weights; choosing one is the same as typing it.
    DialEWMA d(ctx);
    d.ColAbs = 1;
    d.Form_Load();
    EXPECT_EQ(d.cboLambda->currentText(), "0.35");
    d.cboLambda->setCurrentIndex(d.cboLambda->findText("0.10"));
    d.BGVarConfOk->click();
    EXPECT_DOUBLE_EQ(ctx.GrafParm.LambdaEWMA, 0.1);
}

TEST_F(OpcionesEWMA, AutomaticPointsCountShowsAndStoresZeroAndTheChoicesReachTheRecords) {
    ctx.GrafParm.PuntosGrafica = -25;
    ctx.GrafParm.Etiqueta = "F";
    ctx.GrafParm.PatronFecha = "MDH";
    ctx.GrafParm.ColEtiqueta = 3;
    ColCarac& c = ctx.Hoja.Columnas[1];
    c.Etapa = "H";
    DialEWMA d(ctx);
    d.ColAbs = 1;
    d.Form_Load();
    EXPECT_EQ(d.txtPxGr->text(), "0");
    EXPECT_TRUE(d.EscF->isChecked());
    d.STam->setText("1");
    d.LimN->setChecked(true);
    d.EscR->setChecked(true);
    d.EscFec->setText("DH");   // not stored: the labels are relative
    d.EscMarca->setText("-3");
    d.OpcAla->setChecked(false);
    d.lstIdioma->setCurrentRow(1);
    d.BGVarConfOk->click();
    EXPECT_EQ(ctx.GrafParm.PuntosGrafica, 0);
    EXPECT_EQ(c.TSubG, 1);
    EXPECT_EQ(d.STam->text(), "1");
    EXPECT_EQ(c.Etapa, "C");
    EXPECT_EQ(ctx.GrafParm.Etiqueta, "R");
    EXPECT_EQ(ctx.GrafParm.PatronFecha, "MDH");
    EXPECT_EQ(ctx.GrafParm.ColEtiqueta, 3);
    EXPECT_EQ(ctx.GrafParm.MarcarCada, 1);
    EXPECT_EQ(ctx.GrafParm.Alarmas, "N");
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, 2);

    // No language chosen: the chart speaks the interface language.
    DialEWMA e(ctx);
    e.ColAbs = 1;
    e.Form_Load();
    e.lstIdioma->setCurrentRow(-1);
    e.BGVarConfOk->click();
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, ctx.Lang.Idioma);
}

TEST_F(OpcionesEWMA, OnlyGuardarWritesTheSettingsFile) {
    const QString ruta = ctx.Dir.DirParam + "GRAFPARM.ZUL";
    auto lee = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray antes = lee();
    Acepta("0.05");
    EXPECT_EQ(lee(), antes);
    DialEWMA d(ctx);
    d.ColAbs = 1;
    d.Form_Load();
    d.cboLambda->setEditText("0.5");
    d.Check1->setChecked(true);
    d.BGVarConfOk->click();
    const QByteArray despues = lee();
    EXPECT_NE(despues, antes);
    GrafParmRec leido;
    LeeGrafParm(ruta, leido);
    EXPECT_DOUBLE_EQ(leido.LambdaEWMA, 0.5);
}
