// The histogram options dialog: the groups each chart kind shows, the rules by which the typed
// values are stored, the numbers it refuses while staying open, and GRAFPARM.ZUL written only
// with "Guardar".
#include "analysis/histogram/DialHCol.h"
#include "core/settings/Configuracion.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

TEST(GruposDialHCol, ByCallingChartKind) {
    struct Caso { const char* tipo; bool stam, escala, dist, estratos, conocido; } casos[] = {
        {"HUNI", true, true, true, false, true},   {"HBIL", true, true, true, false, true},
        {"HNOR", true, true, false, false, true},  {"HCON", true, true, false, false, true},
        {"HCOL", false, false, true, false, true}, {"WBCOL", false, false, false, false, true},
        {"HEST", true, true, true, true, true},    {"WBEST", true, true, false, true, true},
        {"XYZ", true, true, true, false, false},
    };
    for (const Caso& c : casos) {
        const GruposDialHCol k = GruposDe(c.tipo);
        EXPECT_EQ(k.STam, c.stam) << c.tipo;
        EXPECT_EQ(k.Escala, c.escala) << c.tipo;
        EXPECT_EQ(k.Distribucion, c.dist) << c.tipo;
        EXPECT_EQ(k.Estratos, c.estratos) << c.tipo;
        EXPECT_EQ(k.Conocido, c.conocido) << c.tipo;
    }
}

TEST(ValoresDialHCol, LoadAndAcceptRules) {
    std::vector<ColCarac> columnas(3);
    columnas[1].Clave = "DIAM", columnas[2].Clave = "LARGO";
    ColCarac c;
    c.TSubG = 5;
    // Basis from the two controls.
    struct Base { bool pp, inve; const char* base; } bases[] = {
        {false, false, "CP"}, {false, true, "1/CP"}, {true, false, "PP"}, {true, true, "1/PP"}};
    for (const Base& b : bases) {
        GrafParmRec g;
        ValoresDialHCol v = CargaDialHCol(g, c, columnas, GruposDe("HBIL"));
        v.CapaPp = b.pp, v.CapaInve = b.inve;
        AplicaDialHCol(v, GruposDe("HBIL"), g, c, 1);
        EXPECT_EQ(g.IndiceHab, b.base);
        const ValoresDialHCol otra = CargaDialHCol(g, c, columnas, GruposDe("HBIL"));
        EXPECT_EQ(otra.CapaPp, b.pp);
        EXPECT_EQ(otra.CapaInve, b.inve);
    }
    // Typed texts.
    struct Texto { const char *stam, *inte, *inf, *sup; int tsubg, intervalos; double einf, esup; } textos[] = {
        {"0", "2", "1.5", "1.5", 1, 3, 1.5, 2.5},
        {"4.6", "12", "-2", "7", 5, 12, -2, 7},
        {"5", "10", "3", "1", 5, 10, 3, 4},
    };
    for (const Texto& t : textos) {
        GrafParmRec g;
        c.TSubG = 5;
        ValoresDialHCol v = CargaDialHCol(g, c, columnas, GruposDe("HBIL"));
        v.STam = t.stam, v.Inte = t.inte, v.EscalaManInf = t.inf, v.EscalaManSup = t.sup, v.Escalaman = true;
        AplicaDialHCol(v, GruposDe("HBIL"), g, c, 1);
        EXPECT_EQ(c.TSubG, t.tsubg) << t.stam;
        EXPECT_EQ(v.STam, QString::number(t.tsubg));
        EXPECT_EQ(g.Intervalos, t.intervalos) << t.inte;
        EXPECT_EQ(g.EscalaAuto, "N");
        EXPECT_DOUBLE_EQ(g.EscalaInf, t.einf);
        EXPECT_DOUBLE_EQ(g.EscalaSup, t.esup);
    }
    // Hidden distribution keeps the loaded choice; the scale ends show the stored ones.
    GrafParmRec g;
    g.DistNormal = "N";
    g.EscalaInf = 2.25;
    ValoresDialHCol v = CargaDialHCol(g, c, columnas, GruposDe("HNOR"));
    EXPECT_EQ(v.EscalaManInf, "2.25");
    EXPECT_EQ(v.Sigm, "3");
    AplicaDialHCol(v, GruposDe("HNOR"), g, c, 1);
    EXPECT_EQ(g.DistNormal, "N");
    EXPECT_EQ(g.EscalaAuto, "S");
    // Strata: a stored column no longer there becomes "FECHA"; grouping by the shared reader
    // (a first position out of range becomes 1).
    g.ColEstrato = "VIEJA";
    v = CargaDialHCol(g, c, columnas, GruposDe("HEST"));
    EXPECT_EQ(v.Caracs, (QStringList{"FECHA", "TURNO", "OPERADOR", "DIAM", "LARGO"}));
    EXPECT_EQ(v.Carac, 0);
    EXPECT_EQ(g.ColEstrato, "FECHA");
    v.Carac = 4;
    v.NivAgr = "20-3";
    AplicaDialHCol(v, GruposDe("HEST"), g, c, 1);
    EXPECT_EQ(g.ColEstrato, "LARGO");
    EXPECT_EQ(g.NivelAgrupaIni, 1);
    EXPECT_EQ(g.NivelAgrupaFin, 3);
    // The language row, or the interface language without one.
    v.Idioma = -1;
    AplicaDialHCol(v, GruposDe("HEST"), g, c, 2);
    EXPECT_EQ(g.IdiomaGraf, 2);
}

TEST(ValoresDialHCol, RefusesSigmaAndScaleEndsThatAreNotValidNumbers) {
    struct Caso { const char *sigm, *inf, *sup; bool manual; RechazoDialHCol r; } casos[] = {
        {"3", "x", "y", false, RechazoDialHCol::Ninguno},  {"2.5", "1", "2", true, RechazoDialHCol::Ninguno},
        {"0", "1", "2", false, RechazoDialHCol::Sigma},    {"-1", "1", "2", false, RechazoDialHCol::Sigma},
        {"abc", "1", "2", false, RechazoDialHCol::Sigma},  {"", "1", "2", false, RechazoDialHCol::Sigma},
        {"3x", "1", "2", false, RechazoDialHCol::Sigma},   {"3", "1,5", "2", true, RechazoDialHCol::EscalaInf},
        {"3", "1", "", true, RechazoDialHCol::EscalaSup},  {"3", "-1e2", "+7", true, RechazoDialHCol::Ninguno},
    };
    for (const Caso& c : casos) {
        ValoresDialHCol v;
        v.Sigm = c.sigm, v.EscalaManInf = c.inf, v.EscalaManSup = c.sup, v.Escalaman = c.manual;
        EXPECT_EQ(RevisaDialHCol(v, GruposDe("HBIL")), c.r) << c.sigm << " " << c.inf << " " << c.sup;
    }
    // With the scale hidden its ends are not looked at.
    ValoresDialHCol v;
    v.Sigm = "3", v.EscalaManInf = "x", v.Escalaman = true;
    EXPECT_EQ(RevisaDialHCol(v, GruposDe("HCOL")), RechazoDialHCol::Ninguno);
}

struct DialogoHCol : ::testing::Test {
    DialogoHCol() {
        ctx.Dir.DirParam = planta.Zul();
        ctx.Lang.Dimensiona(1, 100, 60);
        for (int t = 0; t <= 60; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        ColCarac x;
        x.Clave = "DIAM";
        x.Anali = "V";
        x.TSubG = 5;
        ctx.Hoja.Columnas.push_back(x);
        GrabaConf(ctx);
    }
    std::unique_ptr<DialHCol> Abre(const char* tipGra) {
        auto d = std::make_unique<DialHCol>(ctx);
        d->TipGra = tipGra;
        d->ColAbs = 1;
        d->show();
        return d;
    }
    test::PlantaTemporal planta;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

TEST_F(DialogoHCol, StaysOpenOnABadSigmaAndStoresOnceItIsValid) {
    auto d = Abre("HBIL");
    EXPECT_TRUE(d->grab().save(test::CarpetaArtefactos() + "/DialHCol.png"));
    EXPECT_FALSE(d->fraStrat->isVisible());
    EXPECT_TRUE(d->fraDist->isVisible());
    EXPECT_EQ(d->Sigm->text(), "3");
    for (const char* malo : {"0", "-2", "tres"}) {
        d->Sigm->setText(malo);
        ui.Limpia();
        d->BAceptar->click();
        EXPECT_TRUE(d->isVisible()) << malo;
        EXPECT_TRUE(ui.Mostro("[13.23]")) << malo;
        EXPECT_DOUBLE_EQ(ctx.GrafParm.Sigmas, 3);
    }
    d->Escalaman->click();
    EXPECT_TRUE(d->EscalaManInf->isEnabled());
    d->EscalaManInf->setText("a");
    d->Sigm->setText("2");
    d->BAceptar->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(ui.Mostro("[13.24]"));
    d->EscalaManInf->setText("1");
    d->EscalaManSup->setText("4");
    d->CapaPp->click();
    d->chkCapaInve->setChecked(true);
    d->BAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_DOUBLE_EQ(ctx.GrafParm.Sigmas, 2);
    EXPECT_EQ(ctx.GrafParm.IndiceHab, "1/PP");
    EXPECT_EQ(ctx.GrafParm.EscalaAuto, "N");
    // Not saved without "Guardar".
    GrafParmRec leido;
    LeeGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", leido);
    EXPECT_DOUBLE_EQ(leido.Sigmas, 3);
    EXPECT_EQ(leido.IndiceHab, "CP");
}

TEST_F(DialogoHCol, EscapeChangesNothingAndGuardarWritesTheFile) {
    auto lee = [&] {
        QFile f(ctx.Dir.DirParam + "GRAFPARM.ZUL");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QByteArray archivo = lee();
    const int16_t intervalos = ctx.GrafParm.Intervalos;
    auto d = Abre("HEST");
    EXPECT_TRUE(d->fraStrat->isVisible());
    EXPECT_FALSE(d->Check1->isChecked());
    d->Inte->setText("2");
    d->Check1->setChecked(true);
    d->reject();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ctx.GrafParm.Intervalos, intervalos);
    EXPECT_EQ(lee(), archivo);
    // Aceptar refuses intervals out of 3..99 and keeps the dialog open; with Guardar and a
    // number of the range it applies and writes.
    d = Abre("HEST");
    d->Check1->setChecked(true);
    for (const char* malo : {"2", "0", "-5", "x", ""}) {
        ui.Limpia();
        d->Inte->setText(malo);
        d->BAceptar->click();
        EXPECT_TRUE(d->isVisible()) << malo;
        EXPECT_TRUE(ui.Mostro("[13.91]")) << malo;
        EXPECT_EQ(ctx.GrafParm.Intervalos, intervalos) << malo;
        EXPECT_EQ(lee(), archivo) << malo;
    }
    d->Inte->setText("3");
    d->BAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ctx.GrafParm.Intervalos, 3);
    GrafParmRec leido;
    LeeGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", leido);
    EXPECT_EQ(leido.Intervalos, 3);
    EXPECT_EQ(leido.ColEstrato, "FECHA");
}

TEST_F(DialogoHCol, UnknownKindIsToldAndShowsEveryGroup) {
    auto d = Abre("RARO");
    EXPECT_TRUE(ui.Mostro("DialHCol. TipGra desconocido = RARO"));
    EXPECT_TRUE(d->fraStrat->isVisible());
    EXPECT_TRUE(d->fraDist->isVisible());
    d->BAceptar->click();
    EXPECT_FALSE(d->isVisible());
}

}  // namespace
