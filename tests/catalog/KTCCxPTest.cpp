// The characteristic settings editor driven offscreen on the sample catalog: the question
// about a general row and the row it leads to, the boxes written by accept with their limits
// ordered and a history row for a change, delete, a failure reported with nothing changed,
// the history editor's limits taken back, and the editor opened by name.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "catalog/KTCCxP.h"
#include "catalog/KTCESP.h"
#include "mainwin/ApoyoVentanas.h"
#include "mainwin/VentanasPrograma.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kstr;
using namespace kstr::test;

namespace {

// Each test drives the editor on the sample catalog for characteristic DIAM: Abre builds the
// dialog, the test fills boxes and clicks buttons, and Cxp and Historia then read tables CXP and
// ESP back, so the checks fall on what was stored and not only on what is shown. Answers and
// messages go through the shared ui object: an answer must be queued with Responde before the call
// that asks, and Limpia empties the recorded messages so that later counts start from zero.
class EditorCxP : public CatalogoKTC {
protected:
    std::unique_ptr<KTCCxP> Abre(const QString& maquina, const QString& producto) {
        return AbreEditorCxP(ctx, maquina, producto, "DIAM");
    }
    // The column name is joined into the SQL because a placeholder cannot stand for a column; the
    // keys are bound. CXPCARAC is also in the condition, so a null for that column means that
    // there is no row.
    QVariant Cxp(const QString& m, const QString& p, const QString& c) {
        return Valor("SELECT " + c + " FROM CXP WHERE CXPMAQUI = ? AND CXPPRODU = ? AND CXPCARAC = 'DIAM'", {m, p});
    }
    // Rows of the sample are counted too: the pair "***", "***" starts at 1, while M1 with P1
    // starts at 0.
    long long Historia(const QString& m, const QString& p) {
        return Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = ? AND ESPPRODU = ? AND ESPCARAC = 'DIAM'", {m, p});
    }
};

}  // namespace

TEST_F(EditorCxP, QuestionAboutTheGeneralRowDecidesTheRowEdited) {
    // 40 and 4 decimals differ from the defaults 1 and 2, so the boxes tell which row was loaded.
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE, CXPDECIM) VALUES ('***', 'P1', 'DIAM', 40, 4)");
    ui.Responde(Respuesta::No);
    auto w = Abre("M1", "P1");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "[44.90] (*P)\n[44.91]");
    // The second of the Yes and No buttons is No, so Enter alone leads to the general row and
    // creates nothing.
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::YesNo | mb::Question | mb::DefaultButton2);
    EXPECT_EQ(w->lblMaqui->text(), "***");
    EXPECT_EQ(w->KTCtxtMaqui, "***");
    EXPECT_EQ(w->cboDecim->currentText(), "4");
    EXPECT_TRUE(Cxp("M1", "P1", "CXPCARAC").isNull());

    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    // The new dialog is built before the assignment destroys the previous one, so both exist for a
    // moment.
    w = Abre("M1", "P1");
    EXPECT_EQ(w->lblMaqui->text(), "M1");
    // A row of its own with the defaults, not a copy of the general row; it stays on cancel.
    EXPECT_EQ(w->txtLSupE->text(), "1");
    EXPECT_EQ(w->txtLInfC->text(), "-999999");
    EXPECT_EQ(w->cboDecim->currentText(), "2");
    w->cmdCancel->click();
    EXPECT_EQ(Cxp("M1", "P1", "CXPLSUPE").toDouble(), 1.0);
    EXPECT_EQ(Cxp("M1", "P1", "CXPCPMIN").toDouble(), -1.0);
    // Machine "***" and no row: created without a question.
    ui.Limpia();
    w = Abre("***", "P2");
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_FALSE(Cxp("***", "P2", "CXPCARAC").isNull());
}

TEST_F(EditorCxP, AcceptStoresOrderedLimitsAndOneHistoryRowPerChange) {
    ui.Responde(Respuesta::Yes);
    auto w = Abre("M1", "P1");
    ui.Limpia();
    w->chkLSup->setChecked(true);
    w->chkLInf->setChecked(true);
    // The three limits go in out of order, upper 5, middle 10 and lower 8, and accept must store
    // them sorted as 10, 8 and 5.
    w->txtLSupE->setText("5");
    w->txtLMedE->setText("10");
    w->txtLInfE->setText("8");
    w->txtLSupC->setText("20");
    w->txtLInfC->setText("-20");
    // Port 0 does not reach the table as typed: the row ends up with 1.
    w->cboPuert->setCurrentText("0");
    // The second capture option leaves only the connection box open among the three checked and is
    // stored as "A".
    w->optCaptu[1]->click();
    EXPECT_TRUE(w->txtConex->isEnabled());
    EXPECT_FALSE(w->txtCatal->isEnabled());
    EXPECT_FALSE(w->txtFormu->isEnabled());
    // The supervisors belong to the machine and product link, so this name is looked up in PXM and
    // not in CXP.
    w->txtSuperv[2]->setText("ANA");
    w->cmdAceptar->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(Cxp("M1", "P1", "CXPLSUPE").toDouble(), 10.0);
    EXPECT_EQ(Cxp("M1", "P1", "CXPLMEDE").toDouble(), 8.0);
    EXPECT_EQ(Cxp("M1", "P1", "CXPLINFE").toDouble(), 5.0);
    EXPECT_EQ(Cxp("M1", "P1", "CXPLSUPC").toDouble(), 20.0);
    EXPECT_EQ(Cxp("M1", "P1", "CXPPUERT").toString(), "1");
    EXPECT_EQ(Cxp("M1", "P1", "CXPCAPTU").toString(), "A");
    EXPECT_EQ(Valor("SELECT PXMSUPV2 FROM PXM WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P1'").toString(), "ANA");
    EXPECT_EQ(Historia("M1", "P1"), 1);
    // Unchanged: no row; changed again the same day: a second row of that date.
    w = Abre("M1", "P1");
    EXPECT_EQ(w->txtLSupE->text(), "10");
    EXPECT_EQ(w->txtSuperv[2]->text(), "ANA");
    w->cmdAceptar->click();
    EXPECT_EQ(Historia("M1", "P1"), 1);
    w = Abre("M1", "P1");
    w->txtLSupN->setText("9");
    w->cmdAceptar->click();
    EXPECT_EQ(Historia("M1", "P1"), 2);
    // Both rows carry the same midnight stamp, so the table must allow repeats of machine,
    // product, characteristic and date.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = 'M1' AND ESPFECHA = '2024-04-15 00:00:00'"), 2);
    // Covers the three accepts and the two reopenings since Limpia: once M1 has its own row,
    // opening it asks nothing.
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorCxP, DeleteAsksAndRemovesTheSettingsWithTheirHistory) {
    auto w = Abre("***", "***");
    w->cmdAceptar->click();
    ASSERT_EQ(Historia("***", "***"), 1);   // unchanged limits: the sample's own history row only
    w = Abre("***", "***");
    ui.Responde(Respuesta::No);
    // A No must leave both the row and the dialog in place, since the same window is clicked again
    // below.
    w->cmdEliminar->click();
    EXPECT_EQ(ui.Mostrados.back().texto, "[44.92]");
    EXPECT_FALSE(Cxp("***", "***", "CXPCARAC").isNull());
    ui.Responde(Respuesta::Yes);
    w->cmdEliminar->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_TRUE(Cxp("***", "***", "CXPCARAC").isNull());
    EXPECT_EQ(Historia("***", "***"), 0);
    // The link between form and characteristic is not part of the settings and outlives them.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'DIAM'"), 1);
}

TEST_F(EditorCxP, FailureMidwayIsReportedAndChangesNothing) {
    auto w = Abre("***", "***");
    const QVariant antes = Cxp("***", "***", "CXPLSUPE");
    w->txtLSupE->setText("77");
    // The abort comes from the CXF table, while the checks below look at CXP and ESP: they hold
    // only if no write to those two survives the failure.
    Sql("CREATE TRIGGER sin_cxf BEFORE UPDATE ON CXF BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    w->cmdAceptar->click();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KTCCxP. cmdAceptar_Click.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("bloqueado"));
    // The dialog stays open after a failure, so what was typed is not lost.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Cxp("***", "***", "CXPLSUPE"), antes);
    EXPECT_EQ(Historia("***", "***"), 1);
}

TEST_F(EditorCxP, HistoryEditorsRowsBecomeTheLimitsShown) {
    auto w = Abre("***", "***");
    bool visto = false;
    // The action has to be registered before Label1_Click, because the history editor opens and
    // closes within that call. If it never opened, visto would stay false.
    AlMostrarse<KTCESP>([&](KTCESP* h) {
        visto = h->Maquina == "***" && h->Proceso == "***" && h->Caracteristica == "DIAM";
        // Six different values make a swapped box visible: 1, 2, 3 for the E limits and 4, 5, 6
        // for the N limits, each from lower to upper, read back below from upper to lower.
        Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
            "ESPLSUPN) VALUES ('***', '***', 'DIAM', '2024-04-01 00:00:00', 1, 2, 3, 4, 5, 6)");
        h->close();
    });
    Salvavidas();
    w->Label1_Click(5);
    EXPECT_TRUE(visto);
    EXPECT_EQ(QStringList({w->txtLSupE->text(), w->txtLMedE->text(), w->txtLInfE->text(), w->txtLSupN->text(),
                           w->txtMedia->text(), w->txtLInfN->text()})
                  .join(' '),
              "3 2 1 6 5 4");
    // The remembered limits must follow the reload as well; position 3 is the upper N limit, 6.
    EXPECT_EQ(w->Recordadas()[3], 6.0);
    // These limits are in force already: accepting adds no row.
    w->cmdAceptar->click();
    // The sample's own row plus the one inserted by the action.
    EXPECT_EQ(Historia("***", "***"), 2);
}

TEST_F(EditorCxP, OpensByNameWithItsMembers) {
    RegistraCaracteristica(ctx.Ventanas);
    const auto* abre = ctx.Ventanas.BuscaConMiembros(kVentanaCaracteristica);
    // Stops here if the name was not registered, since the pointer is dereferenced below.
    ASSERT_TRUE(abre);
    QString maquina;
    AlMostrarse<KTCCxP>([&](KTCCxP* d) {
        maquina = d->lblMaqui->text();
        d->txtPosic->setText("4");
        d->cmdAceptar->click();
    });
    Salvavidas();
    (*abre)(ctx, {{"KTCtxtMaqui", "***"}, {"KTCtxtProdu", "***"}, {"KTCtxtForma", "F1"}, {"KTCtxtCarac", "DIAM"},
                  {"KTCPosic", "1"}, {"KTCAncho", "2"}, {"DirectoKestrion", true}});
    EXPECT_EQ(maquina, "***");
    // The 4 was typed in the dialog; the 2 is the width handed over in KTCAncho, which accept
    // writes back untouched.
    EXPECT_EQ(Valor("SELECT CXFPOSIC || '/' || CXFANCHO FROM CXF WHERE CXFCARAC = 'DIAM'").toString(), "4/2");
}
