// The data range dialog driven offscreen: numbers raised to their minimum on "Aceptar", the
// filter's fixed-column words, the columns by list, text or criticality, the second window,
// the inputs of each option, and SELEDATA.ZUL written only with "Guardar".
#include "core/settings/Configuracion.h"
#include "mainwin/SeleDato.h"
#include "mainwin/SeleDatoProc.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QTest>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Holds a context with four columns and a selection already saved to SELEDATA.ZUL, so a test can
// tell an untouched file from a rewritten one.
struct RangoDatos : ::testing::Test {
    RangoDatos() {
        ctx.Dir.DirParam = planta.Zul();
        ctx.Lang.Dimensiona(1, 100, 60);
        // Each text spells its own place as [table.index], so a control showing "[48.12]" proves
        // that it took text 12 of table 48.
        for (int t = 0; t <= 60; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, QString("[%1.%2]").arg(t).arg(i));
        // DIAM critical, LARGO major, NOTA without level, PESO critical.
        const std::pair<const char*, int> cols[] = {{"DIAM", 3}, {"LARGO", 2}, {"NOTA", 0}, {"PESO", 3}};
        for (auto [k, c] : cols) {
            ColCarac x;
            x.Clave = k;
            x.Criti = int16_t(c);
            ctx.Hoja.Columnas.push_back(x);
        }
        ctx.SeleData.FechaIni = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
        ctx.SeleData.FechaFin = QDateTime(QDate(2024, 3, 9), QTime(18, 30));
        GrabaSeleData(ctx);
    }
    // The dialog shown and filled, as its caller shows it.
    std::unique_ptr<SeleDato> Abre(bool segunda = false) {
        auto d = std::make_unique<SeleDato>(ctx);
        // Set before show(), because the dialog fills itself for one or two windows when it is
        // shown.
        d->SegundaFecha = segunda;
        d->show();
        return d;
    }
    QByteArray Archivo() const { return planta.Lee("ZUL/SELEDATA.ZUL"); }
    static QStringList Marcadas(QListWidget* l) {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked) r << l->item(i)->text();
        return r;
    }

    test::PlantaTemporal planta;
    InteraccionGuion ui;
    // Declared after `ui`, since the context is built on it and members are built in order of
    // declaration.
    KstrContexto ctx{ui};
};

}  // namespace

// The first number is at least 1, the last at least the first, and the subgroup counts at least 2:
// "50" and "20" give 50 and 50. Text is read up to where the number ends, so "12xyz" gives 12 and
// "3.9" gives 3, while text without a number falls to the minimum.
TEST_F(RangoDatos, AcceptRaisesNumbersAndCountsToTheirMinimum) {
    struct Caso {
        const char *ini, *fin, *atras, *adelante;
        int32_t numIni, numFin, sgAtras, sgAdelante;
    } casos[] = {
        {"50", "20", "0", "1", 50, 50, 2, 2},
        {"0", "7", "5", "12", 1, 7, 5, 12},
        {"abc", "-3", "x", "3.9", 1, 1, 2, 3},
        {"12xyz", "40", "", "9999", 12, 40, 2, 9999},
    };
    for (const Caso& c : casos) {
        auto d = Abre();
        d->MnumI->setText(c.ini);
        d->MNumF->setText(c.fin);
        d->txtSDSg->setText(c.atras);
        d->txtSHSG->setText(c.adelante);
        d->bAceptar->click();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(ctx.SeleData.NumIni, c.numIni) << c.ini;
        EXPECT_EQ(ctx.SeleData.NumFin, c.numFin) << c.fin;
        EXPECT_EQ(ctx.SeleData.SubgruposAtras, c.sgAtras) << c.atras;
        EXPECT_EQ(ctx.SeleData.SubgruposAdelante, c.sgAdelante) << c.adelante;
    }
    // The numbers are raised without telling the user.
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(RangoDatos, OpensOnTheSelectionAndEnablesOnlyTheChosenInputs) {
    // Option 6 at the start uses the two period lists, and option 1 at the end uses the date; the
    // checks on enabled inputs follow from this pair.
    ctx.SeleData.ModoIni = 6, ctx.SeleData.ModoFin = 1;
    ctx.SeleData.PeriodoIniDesp = 3, ctx.SeleData.PeriodoIniUnidad = 4;
    ctx.SeleData.PeriodoFinDesp = 120;   // hand-edited: opens on its default
    ctx.SeleData.Filtro = "  TURNO = 1  ";
    auto d = Abre();
    EXPECT_EQ(d->windowTitle(), "[48.0]");
    EXPECT_EQ(d->opDesde[6]->text(), "[48.12]");
    EXPECT_EQ(d->opHasta[2]->text(), "[48.5]");
    EXPECT_TRUE(d->opDesde[6]->isChecked());
    EXPECT_TRUE(d->opHasta[1]->isChecked());
    // Entry 0 is a text and entries 1 to 99 are the offsets, -1 to -99 at the start and +1 to +99
    // at the end, so an entry's index is the offset's size.
    ASSERT_EQ(d->cboSDC1->count(), 100);
    EXPECT_EQ(d->cboSDC1->itemText(0), "[48.15]");
    EXPECT_EQ(d->cboSDC1->itemText(1), "-1");
    EXPECT_EQ(d->cboSHC1->itemText(99), "+99");
    EXPECT_EQ(d->cboSDC2->count(), 6);
    EXPECT_EQ(d->cboSDC2->itemText(5), "[48.21]");
    EXPECT_EQ(d->cboSDC1->currentIndex(), 3);
    EXPECT_EQ(d->cboSDC2->currentIndex(), 4);
    EXPECT_EQ(d->cboSHC1->currentIndex(), 0);
    EXPECT_EQ(d->txtFiltro->text(), "TURNO = 1");
    EXPECT_EQ(d->dtpFecF->dateTime(), QDateTime(QDate(2024, 3, 9), QTime(18, 30)));
    EXPECT_TRUE(d->cboSDC1->isEnabled() && d->cboSDC2->isEnabled() && d->dtpFecF->isEnabled());
    EXPECT_FALSE(d->MnumI->isEnabled() || d->dtpFecI->isEnabled() || d->txtSDSg->isEnabled());
    EXPECT_FALSE(d->cboSHC1->isEnabled() || d->MNumF->isEnabled());
    ASSERT_TRUE(d->grab().toImage().save(test::CarpetaArtefactos() + "/seledato.png"));
    // Moving to option 5 must switch the inputs at once: the subgroup count on, the period list
    // off.
    d->opDesde[5]->click();
    EXPECT_TRUE(d->txtSDSg->isEnabled());
    EXPECT_FALSE(d->cboSDC1->isEnabled());
    // Without the second window its controls are hidden and Ventana2 stays as it was.
    EXPECT_FALSE(d->opFecha2->isVisibleTo(d.get()));
    // Set while the dialog is open, so accepting would lose it if the hidden controls were read.
    ctx.SeleData.Ventana2 = true;
    d->bAceptar->click();
    EXPECT_TRUE(ctx.SeleData.Ventana2);
    EXPECT_EQ(ctx.SeleData.ModoIni, 5);
    // The 120 was outside the list, which opened on entry 0; accepting stores that entry.
    EXPECT_EQ(ctx.SeleData.PeriodoFinDesp, 0);
}

TEST_F(RangoDatos, SecondWindowIsTakenOnlyWhenOffered) {
    auto d = Abre(true);
    EXPECT_TRUE(d->opFecha2->isVisibleTo(d.get()));
    // The second window's dates are taken along with its tick, which this test sets by hand.
    d->opFecha2->setChecked(true);
    d->dtpFecI2->setDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    d->dtpFecF2->setDateTime(QDateTime(QDate(2024, 2, 5), QTime(0, 0)));
    d->bAceptar->click();
    EXPECT_TRUE(ctx.SeleData.Ventana2);
    EXPECT_EQ(ctx.SeleData.FechaFin2, QDateTime(QDate(2024, 2, 5), QTime(0, 0)));
}

// From 10 May to 1 May is an empty window: one exclamation is shown, the dialog still accepts, and
// the end is moved to the start, 10 May at 8:00.
TEST_F(RangoDatos, DateWindowEndingBeforeItStartsIsToldAndEndsAtItsStart) {
    auto d = Abre();
    d->opDesde[1]->click();
    d->opHasta[1]->click();
    d->dtpFecI->setDateTime(QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
    d->dtpFecF->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    d->bAceptar->click();
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_EQ(ctx.SeleData.FechaFin, QDateTime(QDate(2024, 5, 10), QTime(8, 0)));
}

// The bracketed words are matched whatever their case and lose their brackets, and blanks around
// the filter are dropped. A word that is also the key of a column keeps its form, as [shift] does
// on the second sheet, while [Operator] there is still replaced.
TEST(SeleDatoProc, FilterWordsBecomeTheSheetsColumnsUnlessAKeyIsNamedSo) {
    EstadoHoja h;
    ColCarac c;
    c.Clave = "DIAM";
    h.Columnas.push_back(c);
    // Copied before `c` changes, so only the second sheet has the SHIFT column. Its key is padded
    // with blanks, which must not hinder the match.
    EstadoHoja conShift = h;
    c.Clave = "SHIFT   ";
    conShift.Columnas.push_back(c);
    struct Caso {
        const EstadoHoja* hoja;
        const char *escrito, *guardado;
    } casos[] = {
        {&h, "  [shift] = 2 and [Operator] = 'X' ", "TURNO = 2 and OPERADOR = 'X'"},
        {&conShift, "[shift] = 2 and [Operator] = 'X'", "[shift] = 2 and OPERADOR = 'X'"},
        {&h, "[DateTime] >= #2024-01-01# or [LOG] like '*a*' or [SHIFT] = [shift]",
         "FECHA >= #2024-01-01# or BITACORA like '*a*' or TURNO = TURNO"},
        {&h, "DIAM > 3", "DIAM > 3"},
    };
    for (const Caso& k : casos) EXPECT_EQ(TraduceFiltro(k.escrito, *k.hoja), k.guardado) << k.escrito;
}

TEST_F(RangoDatos, ColumnsByListTextOrCriticality) {
    ctx.SeleData.Columnas = "2-3";
    // Starts with the level boxes unticked, so the clicks below begin from a known state.
    ctx.GrafParm.NivelCritico = {0, 0, 0, 0};
    auto d = Abre();
    ASSERT_EQ(d->lstColumns->count(), 4);
    EXPECT_EQ(d->lstColumns->item(0)->text(), "1. DIAM");
    EXPECT_EQ(Marcadas(d->lstColumns), QStringList({"2. LARGO", "3. NOTA"}));
    EXPECT_EQ(d->txtColu->text(), "2-3");
    EXPECT_EQ(d->chkNivel[3]->text(), "[37.23]");
    // "Crítica" ticks the critical columns; the major one follows its unticked box, the one
    // without level stays; the list decides.
    d->chkNivel[3]->click();
    EXPECT_EQ(Marcadas(d->lstColumns), QStringList({"1. DIAM", "3. NOTA", "4. PESO"}));
    d->chkNivel[2]->click();
    EXPECT_EQ(Marcadas(d->lstColumns), QStringList({"1. DIAM", "2. LARGO", "3. NOTA", "4. PESO"}));
    // The second click unticks the box and takes LARGO out again, leaving columns 1, 3 and 4,
    // stored as "1,3-4".
    d->chkNivel[2]->click();
    d->bAceptar->click();
    EXPECT_EQ(ctx.SeleData.Columnas, "1,3-4");
    // The same choice as keys, each with a "?" before it and a blank after it.
    EXPECT_EQ(ctx.ListaColumnas, "?DIAM ?NOTA ?PESO ");
    EXPECT_EQ(ctx.GrafParm.NivelCritico[3], 1);
    EXPECT_EQ(ctx.GrafParm.NivelCritico[2], 0);
    auto d2 = Abre();
    // Typing in the column box afterwards makes the text decide again.
    d2->lstColumns->item(1)->setCheckState(Qt::Checked);
    d2->txtColu->setText("4");
    d2->bAceptar->click();
    EXPECT_EQ(ctx.SeleData.Columnas, "4");
    EXPECT_EQ(ctx.ListaColumnas, "?PESO ");
}

// Three ways out of the dialog are compared: closing changes neither memory nor file, accepting
// changes memory only, and accepting with "Guardar" ticked changes both.
TEST_F(RangoDatos, FileIsWrittenOnlyWithGuardarAndClosingChangesNothing) {
    const QByteArray antes = Archivo();
    const SeleDataRec previo = ctx.SeleData;
    {
        auto d = Abre();
        d->MnumI->setText("77");
        d->opDesde[0]->click();
        d->reject();   // the frame's close button
    }
    EXPECT_EQ(Archivo(), antes);
    EXPECT_EQ(ctx.SeleData.NumIni, previo.NumIni);
    EXPECT_EQ(ctx.SeleData.ModoIni, previo.ModoIni);
    {
        auto d = Abre();
        d->MnumI->setText("77");
        d->bAceptar->click();
    }
    EXPECT_EQ(Archivo(), antes);   // accepted, not saved
    EXPECT_EQ(ctx.SeleData.NumIni, 77);
    {
        auto d = Abre();
        d->txtFiltro->setText("[shift] = 3");
        d->chkGuardar->setChecked(true);
        d->bAceptar->click();
    }
    EXPECT_NE(Archivo(), antes);
    SeleDataRec leido;
    LeeSeleData(planta.Zul() + "SELEDATA.ZUL", leido);
    // 77 was not typed in this last dialog: it came from the selection accepted before, so the
    // whole selection is saved and not just the new filter.
    EXPECT_EQ(leido.NumIni, 77);
    EXPECT_EQ(leido.Filtro, "TURNO = 3");
}

// Types whole dates key by key into both fields. The day "9" has a single digit, so the separator
// after it has to move the entry on to the month.
TEST_F(RangoDatos, DateFieldsTakeADateTypedInFull) {
    struct Caso {
        const char* tecleado;
        QDateTime fecha;
    } casos[] = {
        {"01-01-2027 00:00:00", QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
        {"15-06-2026 14:30:05", QDateTime(QDate(2026, 6, 15), QTime(14, 30, 5))},
        {"9-12-2025 23:59:59", QDateTime(QDate(2025, 12, 9), QTime(23, 59, 59))},
    };
    for (const Caso& c : casos) {
        auto d = Abre();
        d->opDesde[1]->click();
        d->opHasta[1]->click();
        for (QDateTimeEdit* e : {d->dtpFecI, d->dtpFecF}) {
            e->setFocus(Qt::MouseFocusReason);
            // Lets the focus change take effect before the click.
            QApplication::processEvents();
            // The click lands near the left edge, so typing starts at the day and not in the
            // section that was last in use.
            QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(8, e->height() / 2));   // into the day
            // As a keyboard sends them: the Shift of ":" pressed on its own first.
            for (QChar ch : QString(c.tecleado)) {
                if (ch == ':') QTest::keyPress(e, Qt::Key_Shift, Qt::ShiftModifier);
                QTest::keyClick(e, ch.toLatin1(), ch == ':' ? Qt::ShiftModifier : Qt::NoModifier);
            }
            EXPECT_EQ(e->dateTime(), c.fecha) << c.tecleado << " -> " << e->text().toStdString();
        }
    }
}

// The order is day, month, year, with "-" or "/" between them and blanks around the text allowed.
// Parts of the time left out count as zero, so "9/12/2025" is 9 December at midnight. Anything
// that is not a real day or time gives no value, and is not carried over: 24:00:00 does not become
// the next day.
TEST(SeleDatoProc, ATypedDateIsReadWhenItNamesARealDayAndTime) {
    struct Caso {
        const char* texto;
        std::optional<QDateTime> fecha;
    } casos[] = {
        {"01-01-2027 00:00:00", QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
        {"9/12/2025", QDateTime(QDate(2025, 12, 9), QTime(0, 0))},
        {"15-06-2026 14:30", QDateTime(QDate(2026, 6, 15), QTime(14, 30))},
        {" 29-02-2024 23:59:59 ", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {"29-02-2025", std::nullopt},   // no such day
        {"31-04-2026", std::nullopt},
        {"01-13-2026", std::nullopt},
        {"01-01-2027 24:00:00", std::nullopt},
        {"01-01-27", std::nullopt},      // the year in full
        {"01-01-2027 0", QDateTime(QDate(2027, 1, 1), QTime(0, 0))},
        {"abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(FechaTecleada(c.texto), c.fecha) << c.texto;
}
