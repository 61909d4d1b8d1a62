// The chart options dialog and the run-rule editor driven offscreen: numbers typed into the
// options become usable values, the controls follow the chart kind, GRAFPARM.ZUL is written
// only with "Guardar", and the rule editor writes each tab's own rules at once.
#include "charts/DialGVar.h"
#include "charts/Weco.h"
#include "mainwin/CuadroImagen.h"
#include "core/settings/Configuracion.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Shared setup for the options and rule-editor tests: a temporary settings folder, a context whose
// dialogs report through a scripted interface, and three columns of different analysis kinds. The
// columns land at indexes 1 to 3 of Columnas, so DIAM is column 1, the one Abre uses unless told
// otherwise.
struct OpcionesGrafica : ::testing::Test {
    OpcionesGrafica() {
        ctx.Dir.DirParam = planta.Zul();
        ctx.Lang.Dimensiona(1, 100, 60);
        // Every text gets its own mark built from its two indexes, so a check can tell which one a
        // control shows: "[12.32]" is the entry with t = 12 and i = 32.
        for (int t = 0; t <= 60; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        const std::pair<const char*, const char*> cols[] = {{"DIAM", "V"}, {"NOTA", "L"}, {"DEF", "A"}};
        for (auto [k, a] : cols) {
            ColCarac x;
            x.Clave = k;
            x.Anali = a;
            x.TSubG = 5;
            x.Etapa = "H";
            ctx.Hoja.Columnas.push_back(x);
        }
        GrabaConf(ctx);
    }
    // The chart kind and column are set before show(), because the tests read the filled controls
    // as soon as this returns. The caller owns the dialog; assigning a second Abre() to the same
    // pointer destroys the first one only after the new one is built.
    std::unique_ptr<DialGVar> Abre(const char* tipGra = "VAR", int colAbs = 1) {
        auto d = std::make_unique<DialGVar>(ctx);
        d->TipGra = tipGra;
        d->ColAbs = colAbs;
        d->show();
        return d;
    }
    QByteArray Archivo() const { return planta.Lee("ZUL/GRAFPARM.ZUL"); }

    test::PlantaTemporal planta;
    // Must stay declared before ctx, which is constructed from it. The tests also read the
    // messages shown to the user back from here.
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

// For the points count, negative or unreadable text gives 0, leading digits count ("12xyz" gives
// 12) and a number too large stops at INT32_MAX. The marking interval never falls below 1, so "0",
// "-2" and "abc" all store 1.
TEST_F(OpcionesGrafica, TypedNumbersBecomeUsableValues) {
    struct Caso {
        const char *pxgr, *stam, *marca;
        int32_t puntos;
        int16_t subgrupo, cada;
        const char* stamMostrado;
    } casos[] = {
        {"-5", "1", "0", 0, 1, 1, "1"},
        {"abc", "3", "-2", 0, 3, 1, "3"},
        {"25", "4", "10", 25, 4, 10, "4"},
        {"12xyz", "2", "abc", 12, 2, 1, "2"},
        {"99999999999", "999", "9999", INT32_MAX, 999, 9999, "999"},
    };
    for (const Caso& c : casos) {
        auto d = Abre();
        d->txtPxGr->setText(c.pxgr);
        d->STam->setText(c.stam);
        d->EscMarca->setText(c.marca);
        d->bAceptar->click();
        EXPECT_EQ(ctx.GrafParm.PuntosGrafica, c.puntos) << c.pxgr;
        EXPECT_EQ(ctx.Hoja.Columnas[1].TSubG, c.subgrupo) << c.stam;
        EXPECT_EQ(d->STam->text(), c.stamMostrado);
        EXPECT_EQ(ctx.GrafParm.MarcarCada, c.cada) << c.marca;
    }
}

// One bad subgroup size must block the whole acceptance: the dialog stays open, one message
// appears, and neither the records nor the file change.
TEST_F(OpcionesGrafica, ASubgroupSizeThatIsNoWholeNumberInRangeIsRefused) {
    // The fixture's bracketed mark has no %1, %2 or %3, so a real template is needed for the
    // message to carry the field name and limits checked below.
    ctx.Lang.Pon(1, 91, 13, "%1: entero de %2 a %3");
    for (const char* stam : {"abc", "0", "-3", "2.5", "", "1e"}) {
        ui.Limpia();
        const QByteArray antes = Archivo();
        const int16_t subgrupo = ctx.Hoja.Columnas[1].TSubG;
        const QString limites = ctx.GrafParm.LimEspec;
        auto d = Abre();
        // A second, valid change is left pending, so an unchanged LimEspec shows that the size is
        // checked before other choices are stored. Check1 is ticked for the same reason: an
        // acceptance would have written the file.
        d->LimE->setChecked(!d->LimE->isChecked());
        d->Check1->setChecked(true);
        d->STam->setText(stam);
        d->bAceptar->click();
        EXPECT_TRUE(d->isVisible()) << stam;   // the dialog stays open
        EXPECT_EQ(ctx.Hoja.Columnas[1].TSubG, subgrupo) << stam;
        EXPECT_EQ(ctx.GrafParm.LimEspec, limites) << stam;   // nothing else applied either
        EXPECT_EQ(Archivo(), antes) << stam;
        ASSERT_EQ(ui.Textos().size(), 1) << stam;
        EXPECT_TRUE(ui.Textos()[0].startsWith(d->Label9->text().trimmed())) << ui.Textos()[0].toStdString();
        EXPECT_TRUE(ui.Textos()[0].contains("32767")) << ui.Textos()[0].toStdString();
        // Offscreen there may be no focus window at all, in which case where the focus went cannot
        // be judged and the check passes.
        EXPECT_TRUE(d->STam->hasFocus() || !QApplication::focusWindow());
        // Mended, the same dialog accepts.
        d->STam->setText("7");
        // This acceptance goes through with Check1 still ticked and LimE still toggled, so the
        // file and LimEspec may differ afterwards. That is why each round reads its reference
        // values afresh.
        d->bAceptar->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(ctx.Hoja.Columnas[1].TSubG, 7);
        // Puts the size back so that each bad text starts from the same stored value, 5.
        ctx.Hoja.Columnas[1].TSubG = 5;
    }
}

// The result is empty unless the whole text is a number in range. Surrounding spaces and a decimal
// comma are accepted, and the upper limit itself counts as inside: with 0.02 to 1, "1" stands and
// "1.01" does not. When a whole number is asked for, "2.5" is refused rather than rounded.
TEST(NumeroEnRango, OnlyANumberWithinTheRangeStands) {
    struct Caso {
        const char* texto;
        double lo, hi;
        bool entero;
        std::optional<double> v;
    } casos[] = {
        {"5", 1, 10, true, 5},     {" 7 ", 1, 10, true, 7},    {"abc", 1, 10, true, {}},  {"", 1, 10, true, {}},
        {"0", 1, 10, true, {}},    {"-5", 3, 99, true, {}},    {"2.5", 1, 10, true, {}},  {"2.5", 1, 10, false, 2.5},
        {"0,5", 0.02, 1, false, 0.5}, {"1", 0.02, 1, false, 1}, {"1.01", 0.02, 1, false, {}}, {"3x", 1, 10, true, {}},
        {"nan", 0, 10, false, {}}, {"inf", 0, 1e9, false, {}},  {"0", 0.01, 1000, false, {}}, {"9", 1, 7, true, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(NumeroEnRango(c.texto, c.lo, c.hi, c.entero), c.v) << c.texto;
}

TEST_F(OpcionesGrafica, AcceptStoresTheChoicesAndOnlyGuardarWritesTheFile) {
    const QByteArray antes = Archivo();
    ctx.GrafParm.PuntosGrafica = -30;   // automatic: shown as 0
    auto d = Abre();
    EXPECT_EQ(d->txtPxGr->text(), "0");
    EXPECT_TRUE(d->LimH->isChecked());
    d->LimN->setChecked(true);
    d->LimE->setChecked(true);
    // Choosing labels from a column enables the column field and disables the date pattern, so
    // only the field that matches the label choice can be edited.
    d->EscC->click();
    EXPECT_TRUE(d->EscCol->isEnabled());
    EXPECT_FALSE(d->EscFec->isEnabled());
    d->EscCol->setText("3");
    d->OpcAla->setChecked(false);
    d->lstIdioma->setCurrentRow(1);
    const GrafParmRec previo = ctx.GrafParm;
    const QString etapa = ctx.Hoja.Columnas[1].Etapa;
    d->reject();   // Escape and the close box change nothing
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ctx.Hoja.Columnas[1].Etapa, etapa);
    EXPECT_EQ(ctx.GrafParm.LimEspec, previo.LimEspec);
    EXPECT_EQ(ctx.GrafParm.Etiqueta, previo.Etiqueta);
    EXPECT_EQ(ctx.GrafParm.ColEtiqueta, previo.ColEtiqueta);
    EXPECT_EQ(ctx.GrafParm.Alarmas, previo.Alarmas);
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, previo.IdiomaGraf);
    EXPECT_EQ(Archivo(), antes);

    // The same choices accepted: applied, the file still untouched without "Guardar".
    d = Abre();
    // The reopened dialog fills itself from the context, so LimN being clear again confirms that
    // the cancelled choice was not kept.
    EXPECT_FALSE(d->LimN->isChecked());
    d->LimN->setChecked(true);
    d->LimE->setChecked(true);
    d->EscC->click();
    d->EscCol->setText("3");
    d->OpcAla->setChecked(false);
    // List rows count from 0 and stored languages from 1, so row 1 is stored as 2.
    d->lstIdioma->setCurrentRow(1);
    d->bAceptar->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(ctx.Hoja.Columnas[1].Etapa, "C");
    EXPECT_EQ(ctx.GrafParm.LimEspec, "E");
    EXPECT_EQ(ctx.GrafParm.Etiqueta, "C");
    EXPECT_EQ(ctx.GrafParm.ColEtiqueta, 3);
    EXPECT_EQ(ctx.GrafParm.Alarmas, "N");
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, 2);
    EXPECT_EQ(Archivo(), antes);

    d = Abre();
    EXPECT_TRUE(d->LimN->isChecked());
    EXPECT_FALSE(d->OpcAla->isChecked());
    d->Check1->setChecked(true);
    d->bAceptar->click();
    GrafParmRec leido;
    // Reading into a fresh record makes the checks below depend on the file and not on what ctx
    // still holds in memory.
    LeeGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", leido);
    EXPECT_EQ(leido.Alarmas, "N");
    EXPECT_EQ(leido.LimEspec, "E");
    EXPECT_EQ(leido.IdiomaGraf, 2);
}

// Each row gives the expected state of five controls for one chart kind. XRCOL is the only kind
// here that locks the subgroup size, and XREST the only one that opens stratification. Visibility
// can be tested because Abre has already shown the dialog.
TEST_F(OpcionesGrafica, ControlsFollowTheChartKind) {
    struct Caso {
        const char* tipo;
        bool stam, sbgHor, opcBit, atr, strat;
    } casos[] = {
        {"VAR", true, false, true, false, false},    {"ARCOIRIS", true, false, true, false, false},
        {"XRCOL", false, false, false, false, false}, {"XREST", true, false, false, false, true},
        {"GROUP", true, true, true, false, false},   {"MINMAX", true, false, true, true, false},
        {"ATU", true, false, true, true, false},
    };
    for (const Caso& c : casos) {
        auto d = Abre(c.tipo);
        EXPECT_EQ(d->STam->isEnabled(), c.stam) << c.tipo;
        EXPECT_EQ(d->chkSbgHor->isVisible(), c.sbgHor) << c.tipo;
        EXPECT_EQ(d->OpcBit->isEnabled(), c.opcBit) << c.tipo;
        EXPECT_EQ(d->fraAtr->isEnabled(), c.atr) << c.tipo;
        EXPECT_EQ(d->fraStrat->isEnabled(), c.strat) << c.tipo;
        d->bAceptar->click();
    }
}

TEST_F(OpcionesGrafica, AttributeAndStratificationListsSettleUnknownChoices) {
    ctx.GrafParm.ColTamano = "NADA";
    ctx.GrafParm.AgrupaAtr = "S";   // a letter the list does not offer
    auto d = Abre("ATP");
    ASSERT_EQ(d->cboCarac->count(), 2);   // the "V" and "A" columns
    EXPECT_EQ(d->cboCarac->currentText(), "DIAM");
    // The replacement is already in the record here, before any button is pressed: opening the
    // dialog is enough to swap a column name that matches nothing for the first entry of the list.
    EXPECT_EQ(ctx.GrafParm.ColTamano, "DIAM");
    EXPECT_EQ(d->cboDspGr->currentText(), "D [12.32]");
    EXPECT_EQ(ctx.GrafParm.AgrupaAtr, "D");
    d->cboCarac->setCurrentIndex(1);
    d->cboDspGr->setCurrentIndex(0);
    d->bAceptar->click();
    EXPECT_EQ(ctx.GrafParm.ColTamano, "DEF");
    EXPECT_EQ(ctx.GrafParm.AgrupaAtr, "M");

    ctx.GrafParm.ColEstrato = "OTRA";
    d = Abre("XREST");
    EXPECT_EQ(d->cboCarac2->count(), 6);
    // FECHA is not one of the fixture's columns, yet it is in the list and is what an unknown
    // stratification name falls back to.
    EXPECT_EQ(ctx.GrafParm.ColEstrato, "FECHA");
    d->cboCarac2->setCurrentText("NOTA");
    // One field carries both ends of the level range; "3-7" is split into a first level of 3 and a
    // last level of 7.
    d->txtNivAgr->setText("3-7");
    d->bAceptar->click();
    EXPECT_EQ(ctx.GrafParm.ColEstrato, "NOTA");
    EXPECT_EQ(ctx.GrafParm.NivelAgrupaIni, 3);
    EXPECT_EQ(ctx.GrafParm.NivelAgrupaFin, 7);
}

// The stored letter is the first character of the chosen row. "H hora" gives H, while an unknown
// letter, an empty row and no selection (-1) all give D.
TEST(PeriodoAtributos, LetterOutsideTheKnownPeriodsBecomesD) {
    GrafParmRec g;
    ColCarac c;
    ValoresDialGVar v;
    v.Periodos = {"X rara", "H hora", ""};
    const ControlesDialGVar k = ControlesDe("ATC");
    for (auto [fila, letra] : {std::pair{0, "D"}, {1, "H"}, {2, "D"}, {-1, "D"}}) {
        v.Periodo = fila;
        AplicaDialGVar(v, k, g, c, 1);
        EXPECT_EQ(g.AgrupaAtr, letra) << fila;
    }
}

// ---- run-rule editor

struct EditorReglas : OpcionesGrafica {
    // Seeds K with the class number and M with 10 plus it, so any value seen later tells which
    // class it came from: 14 in an M field can only be class 4.
    EditorReglas() {
        GrafParmRec& g = ctx.GrafParm;
        for (int clase = 1; clase <= 4; ++clase)
            for (int t = 1; t <= 12; ++t) {
                g.ReglaActiva[size_t(EntradaRegla(clase, t))] = 1;
                g.ReglaK[size_t(EntradaRegla(clase, t))] = int16_t(clase);
                g.ReglaM[size_t(EntradaRegla(clase, t))] = int16_t(10 + clase);
            }
    }
};

TEST_F(EditorReglas, KTypedOnATabSetsThatClassAtOnce) {
    Weco w(ctx);
    w.show();
    EXPECT_EQ(w.SSTab1->tabText(0), "I, c, np");
    w.txtRuleN1[8]->clear();
    // Real key presses are sent, and the record holds 12 straight afterwards without any button:
    // the editor has no separate apply step.
    QTest::keyClicks(w.txtRuleN1[8], "12");
    EXPECT_EQ(ctx.GrafParm.ReglaK[size_t(EntradaRegla(1, 8))], 12);
    for (int clase = 2; clase <= 4; ++clase) EXPECT_EQ(ctx.GrafParm.ReglaK[size_t(EntradaRegla(clase, 8))], clase);
    w.txtRuleM1[4]->setText("x");
    // Text that is no number is stored as 0 and does not leave the earlier value, 11, in place.
    EXPECT_EQ(ctx.GrafParm.ReglaM[size_t(EntradaRegla(1, 4))], 0);

    // Tabs keep their own values.
    w.SSTab1->setCurrentIndex(1);
    // Tab indexes are one below the class numbers, so index 1 shows class 2 with its seeded K of
    // 2.
    EXPECT_EQ(w.txtRuleN1[8]->text(), "2");
    w.txtRuleM1[8]->setText("30");
    w.SSTab1->setCurrentIndex(3);
    EXPECT_EQ(w.txtRuleM1[8]->text(), "14");
    w.SSTab1->setCurrentIndex(1);
    EXPECT_EQ(w.txtRuleM1[8]->text(), "30");
    w.SSTab1->setCurrentIndex(0);
    EXPECT_EQ(w.txtRuleN1[8]->text(), "12");
    EXPECT_EQ(ctx.GrafParm.ReglaM[size_t(EntradaRegla(4, 8))], 14);

    // The first two tests show their fixed parameters, locked, and write nothing.
    EXPECT_EQ(w.txtRuleN1[2]->text(), "2");
    EXPECT_EQ(w.txtRuleM1[2]->text(), "3");
    EXPECT_TRUE(w.txtRuleN1[1]->isReadOnly());
    // The field shows the fixed 2, but the record still has the seeded 1, so showing the fixed
    // parameters does not overwrite what is stored.
    EXPECT_EQ(ctx.GrafParm.ReglaK[size_t(EntradaRegla(1, 2))], 1);
}

TEST_F(EditorReglas, UntickingATestKeepsItsParameters) {
    Weco w(ctx);
    w.show();
    w.SSTab1->setCurrentIndex(2);
    w.chkRule[5]->click();
    // Only the active flag of class 3 is cleared; K and M stay, so ticking the test again finds
    // its old parameters. Class 2 keeps its own flag for the same test.
    EXPECT_EQ(ctx.GrafParm.ReglaActiva[size_t(EntradaRegla(3, 5))], 0);
    EXPECT_EQ(ctx.GrafParm.ReglaK[size_t(EntradaRegla(3, 5))], 3);
    EXPECT_EQ(ctx.GrafParm.ReglaM[size_t(EntradaRegla(3, 5))], 13);
    EXPECT_EQ(ctx.GrafParm.ReglaActiva[size_t(EntradaRegla(2, 5))], 1);
    w.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(w.chkRule[5]->isChecked());
    w.SSTab1->setCurrentIndex(2);
    EXPECT_FALSE(w.chkRule[5]->isChecked());
    EXPECT_EQ(w.txtRuleN1[5]->text(), "3");
}

TEST_F(EditorReglas, LastPointOptionGatesSignatureAndForcedEntryWithoutChangingThem) {
    ctx.GrafParm.UltimoPunto = true;
    ctx.GrafParm.VistoBueno = true;
    ctx.GrafParm.BitacoraForzosa = false;
    Weco w(ctx);
    w.show();
    w.chkBI->click();
    EXPECT_TRUE(ctx.GrafParm.BitacoraForzosa);
    w.chkUP->click();
    EXPECT_FALSE(ctx.GrafParm.UltimoPunto);
    // With the last-point option off the two dependent boxes are only disabled. Their stored
    // values survive, so turning the option on again brings the signature box back ticked.
    EXPECT_FALSE(w.chkVB->isEnabled());
    EXPECT_FALSE(w.chkBI->isEnabled());
    EXPECT_TRUE(ctx.GrafParm.VistoBueno);
    EXPECT_TRUE(ctx.GrafParm.BitacoraForzosa);
    w.chkUP->click();
    EXPECT_TRUE(w.chkVB->isEnabled() && w.chkVB->isChecked());
    w.chkRC->click();
    EXPECT_TRUE(ctx.GrafParm.ReiniciaAlarma);
}

TEST_F(EditorReglas, OpenedFromTheOptionsDialogAndSavedWithIt) {
    auto d = Abre();
    bool abierto = false;
    // The click on bWeco does not return while the modal editor is open, so the work inside it is
    // queued beforehand and runs from the editor's own event loop. The lambda must close the
    // editor, or the test would hang there.
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<Weco*>(QApplication::activeModalWidget())) {
            abierto = true;
            EXPECT_EQ(w->Clase(), 2);   // subgroup means of the X-R chart
            w->txtRuleN1[8]->setText("7");
            w->bAceptar->click();
        }
    });
    d->bWeco->click();
    EXPECT_TRUE(abierto);
    d->Check1->setChecked(true);
    d->bAceptar->click();
    GrafParmRec leido;
    LeeGrafParm(ctx.Dir.DirParam + "GRAFPARM.ZUL", leido);
    // The editor changed the shared record at once, but the value reaches the file through the
    // options dialog, which was accepted with Check1 ticked.
    EXPECT_EQ(leido.ReglaK[size_t(EntradaRegla(2, 8))], 7);
}

// The editor opens on the tab of the rule class the calling chart's upper panel uses, for
// the subgroup size the options dialog shows at that moment.
TEST_F(EditorReglas, OpensOnTheTabOfTheCallingChartsClass) {
    struct Caso {
        const char* tipGra;
        const char* stam;
        int clase;
    };
    // VAR and GROUP sizes above 1 lead to class 2, while VAR with 1 or 0 leads to class 1. The
    // attribute kinds ignore the size in these cases: ATP is class 2 even with 1, and ATN is class
    // 1 even with 5.
    const Caso casos[] = {{"VAR", "5", 2},    {"VAR", "1", 1},    {"VAR", "0", 1}, {"GROUP", "4", 2},
                          {"MINMAX", "1", 1}, {"ATP", "1", 2},    {"ATU", "5", 2}, {"ATN", "5", 1},
                          {"ATC", "1", 1},    {"ARCOIRIS", "3", 2}};
    for (const Caso& c : casos) {
        auto d = Abre(c.tipGra);
        d->STam->setText(c.stam);
        // 0 is no rule class, so a round in which the editor never opened fails the comparison
        // below.
        int clase = 0;
        QString valor;
        QTimer::singleShot(0, [&] {
            if (auto* w = qobject_cast<Weco*>(QApplication::activeModalWidget())) {
                clase = w->Clase();
                valor = w->txtRuleN1[9]->text();
                w->bAceptar->click();
            }
        });
        // Set after the timer is armed but before the click, which is early enough because the
        // lambda runs only once the editor is open. Class 2 then shows 42 and class 1 shows 41.
        ctx.GrafParm.ReglaK[size_t(EntradaRegla(c.clase, 9))] = int16_t(40 + c.clase);
        d->bWeco->click();
        EXPECT_EQ(clase, c.clase) << c.tipGra << " " << c.stam;
        EXPECT_EQ(valor, QString::number(40 + c.clase)) << "the tab shows its own class's values";
    }
}

// Texts are cut to the range 0 to 99: "-5" gives 0, "150" gives 99, and "4.5" keeps only its whole
// part.
TEST(ParametrosRegla, TextsOutOfRangeStayWithinTwoDigits) {
    GrafParmRec g;
    for (auto [texto, valor] : {std::pair{"", 0}, {"-5", 0}, {"7", 7}, {"99", 99}, {"150", 99}, {"4.5", 4}}) {
        PonK(g, 2, 9, texto);
        EXPECT_EQ(g.ReglaK[size_t(EntradaRegla(2, 9))], valor) << texto;
    }
    PonK(g, 5, 9, "3");   // no such class: nothing written
    PonM(g, 1, 13, "3");
    EXPECT_EQ(g.ReglaM[size_t(EntradaRegla(1, 13))], 0);
}

}  // namespace

namespace {

TEST_F(EditorReglas, LegendDrawsTheMarkOfEachTestBesideItsRow) {
    Weco w(ctx);
    w.show();
    const QImage& im = w.Picture1->Imagen();
    ASSERT_FALSE(im.isNull());
    // Rows of the picture holding drawn pixels, by the 200-unit scale of the legend.
    auto marcada = [&](double yDesde, double yHasta) {
        // Scales legend units to pixel rows: in a picture 400 pixels high, units 104 to 112 are
        // rows 208 to 224. The extra height test keeps the scan inside the image. Any pixel that
        // is not pure white counts, across the full width.
        for (int y = int(yDesde * im.height() / 200); y <= int(yHasta * im.height() / 200) && y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (im.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    };
    EXPECT_TRUE(marcada(4, 12));      // test 1
    EXPECT_TRUE(marcada(104, 112));   // test 7, alternation
    EXPECT_TRUE(marcada(186, 194));   // test 12
    EXPECT_FALSE(marcada(196, 199));  // nothing below the last row
    EXPECT_TRUE(im.save(test::CarpetaArtefactos() + "/Weco_leyenda.png"));
}

}  // namespace
