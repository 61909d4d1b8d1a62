// The capability summary window on the sample plant opened as the program opens it: chart 19
// is modal, walks the scope without touching the open sheet (which the main window opens
// again, with its chosen columns, so the next histogram draws as before), serves events while
// it walks, lists a bar segment on a click, and its options dialog keeps a minimum that is not
// a whole number out.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"

#include "analysis/capability/DialHabi.h"
#include "analysis/capability/HabilCol.h"
#include "analysis/histogram/Histo.h"
#include "charts/GrVar.h"
#include "mainwin/Aviso2.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "common/SelForm.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace kstr;

namespace {

// What the main program holds of its open sheet.
struct Huella {
    QString hoja, campos, ruta, cnx, elegidas, columnasSel, filtro;
    QStringList columnas;
    bool cnxAbierta = false;
    // Memberwise equality takes in each field above, so a field added to the struct joins the
    // comparison without further code.
    bool operator==(const Huella&) const = default;
};

// Fixture with the main window, its launcher and the sample sheet open. Abre19 and Abre14 open
// charts through the launcher, AlAbrir queues the answer to a dialog, and Toma photographs the
// sheet's state so that two moments can be compared.
class VentanaHabil : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        // Turns the column selection text into the list of chosen keys; a test that changes
        // SeleData.Columnas has to call it for ListaColumnas to follow.
        ctx.ExpandeColumnas = [](KstrContexto& c) { c.ListaColumnas = NombresColumnas(c.SeleData.Columnas, c.Hoja); };
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraAnalisis(l->Graficas());
        RegistraHabilCol(l->Graficas());
        Abre(*w);
        // The sample sheet's four weeks; the other periods off.
        ctx.SeleData.FechaIni = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
        ctx.SeleData.FechaFin = QDateTime(QDate(2024, 5, 2), QTime(0, 0));
        for (QDateTime* d : {&ctx.SeleData.FechaIni2, &ctx.SeleData.FechaFin2, &ctx.SeleData.FechaIni3, &ctx.SeleData.FechaFin3})
            *d = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        ctx.ListaFormatos = {"F1"}, ctx.ListaMaquinas = {"M1", "M2"}, ctx.ListaProductos = {"P1", "P2"};
        // Drops the messages recorded while the sheet was being opened, so a later check on
        // ui.Mostrados speaks only of the test itself.
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraConLanzador(l, w);
        test::HojaPrincipal::TearDown();
    }
    Huella Toma() const {
        // Filled by position: the values must keep the order in which Huella declares its fields.
        // The empty braces stand for the column list, which the loop below completes.
        Huella h{ctx.Hoja.HojaDatos, ctx.Hoja.CamposHoja, ctx.Hoja.RutaHoja, ctx.Cnx.StrCnxDatos, ctx.ListaColumnas,
                 ctx.SeleData.Columnas, ctx.SeleData.Filtro, {}, ctx.CnxDatos.IsOpen()};
        // Columns count from 1. A column beyond the end of TablaSpecs.Columna is written with 0
        // specification rows instead of being indexed.
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
            const ColCarac& c = ctx.Hoja.Columnas[size_t(i)];
            h.columnas << QString("%1 %2 %3 %4 %5 %6").arg(c.Clave).arg(c.TSubG).arg(c.LimSupE).arg(c.LimInfN).arg(c.Origen)
                              .arg(ctx.Hoja.TablaSpecs.Columna.size() > size_t(i) ? ctx.Hoja.TablaSpecs.Columna[size_t(i)].size() : 0);
        }
        return h;
    }
    // Chart 19 from the launcher; `accion` runs once the window has drawn, then it closes.
    void Abre19(std::function<void(HabilCol&)> accion) {
        QPointer<HabilCol> visto;
        // MuestraGraf does not return while the modal window is open, so the action has to come
        // from a timer running inside that window's event loop. The function queues itself again
        // every 10 ms until the window is ready; it may capture locals by reference because this
        // frame outlives the window.
        std::function<void()> espera = [&, accion] {
            // Being visible is not enough: the walk serves events, so this timer can fire in the
            // middle of it. The action waits for a finished drawing and no calculation under way.
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<HabilCol*>(v); h && h->isVisible() && h->Dibujos > 0 && !h->Calculando()) {
                    visto = h;
                    accion(*h);
                    // Closing ends the modal loop and lets MuestraGraf return; leaving without a
                    // new timer stops the polling.
                    h->close();
                    return;
                }
            QTimer::singleShot(10, espera);
        };
        QTimer::singleShot(0, espera);
        ctx.TipoGrafica = 19;
        l->MuestraGraf(1);
        EXPECT_TRUE(visto.isNull()) << "closed and gone when the launcher returns";
    }
    // Opens the histogram of column c and looks it up among the launcher's open windows by chart
    // type and column; null if it is not there.
    Histo* Abre14(int c) {
        ctx.TipoGrafica = 14;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == 14 && g->ColAbs == c) return dynamic_cast<Histo*>(g);
        return nullptr;
    }
    // Call it before the statement that opens the dialog: that statement blocks, and the zero
    // timer fires within the dialog's own loop. The action is captured by copy because this
    // function has returned by then. It runs once, on the first visible window of type D.
    template <class D>
    void AlAbrir(std::function<void(D&)> accion) {
        QTimer::singleShot(0, [accion] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(v); d && d->isVisible()) return accion(*d);
        });
    }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
};

TEST_F(VentanaHabil, ModalSummaryLeavesTheOpenSheetAsItWasAndTheNextHistogramDrawsTheSame) {
    ctx.SeleData.Columnas = "1-3";
    ctx.ExpandeColumnas(ctx);
    Histo* h = Abre14(1);
    ASSERT_NE(h, nullptr);
    // A deep copy, since the histogram is closed before the comparison at the end.
    const QImage antes = h->G1->Imagen().copy();
    h->close();
    QApplication::processEvents();
    const Huella huella = Toma();
    ASSERT_FALSE(huella.elegidas.isEmpty());
    ctx.SeleData.FechaIni = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    ctx.SeleData.FechaFin = QDateTime(QDate(2024, 5, 2), QTime(0, 0));

    bool modal = false;
    Abre19([&](HabilCol& v) {
        modal = QApplication::activeModalWidget() == &v || v.isModal();
        EXPECT_EQ(v.objectName(), "HabilCol");
        EXPECT_EQ(v.windowTitle(), ctx.Lang.T(0, 47));
        EXPECT_FALSE(v.bSele->isVisibleTo(&v));
        EXPECT_TRUE(v.lblProc->isVisibleTo(&v));
        EXPECT_TRUE(v.lblProc->text().isEmpty());
        EXPECT_EQ(v.Dibujos, 1);
        // The sample sheet is the scope's only one; its three numeric and chosen columns
        // count in both charts (RAYAS, upper limit only, in the right one).
        EXPECT_EQ(v.Res.Hojas, 1);
        double cp = 0, cpk = 0;
        // Class 0 is left out because drawing stores the period's total there; adding it would
        // give 6 instead of 3.
        for (int c = 1; c <= kClasesHabil; ++c) cp += v.Res.CuentaCp[1][size_t(c)], cpk += v.Res.CuentaCpk[1][size_t(c)];
        EXPECT_EQ(cp, 3);
        EXPECT_EQ(cpk, 3);
        EXPECT_EQ(Toma(), huella) << "the walk keeps to its own records";
        EXPECT_TRUE(v.G1->Imagen().save(test::CarpetaArtefactos() + "/HabilCol.png"));
    });
    EXPECT_TRUE(modal);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Toma(), huella);
    Histo* otra = Abre14(1);
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->G1->Imagen(), antes);
}

TEST_F(VentanaHabil, EventsAreServedWhileItWalksButThePageIsNotDrawnTwice) {
    Abre19([&](HabilCol& v) {
        bool servido = false, calculando = false;
        // Queued before Redibuja and with no event loop of the test's own in between, so it can
        // only run if the walk itself serves events. Calculando is read at that moment, not
        // afterwards.
        QTimer::singleShot(0, &v, [&] { servido = true, calculando = v.Calculando(); });
        const int antes = v.Dibujos;
        v.Redibuja();
        EXPECT_TRUE(servido);
        EXPECT_TRUE(calculando);
        EXPECT_EQ(v.Dibujos, antes + 1);
        // The refresh of the open windows does not walk again.
        v.Muestra();
        EXPECT_EQ(v.Dibujos, antes + 1);
    });
}

TEST_F(VentanaHabil, AClickOnABarSegmentListsItsCharacteristics) {
    Abre19([&](HabilCol& v) {
        // The bottom of period 1's left bar: the class of the lowest segment counted.
        int clase = 0;
        // Going down from the highest class, the last assignment wins: with counts in classes 2
        // and 4 the result is 2, the segment drawn lowest.
        for (int c = kClasesHabil; c >= 1; --c)
            if (v.Res.CuentaCp[1][size_t(c)] > 0) clase = c;
        ASSERT_GT(clase, 0);
        QString titulo;
        QStringList filas;
        // Queued before the click, which returns only once the list is closed; accept closes it.
        AlAbrir<Aviso2>([&](Aviso2& a) {
            titulo = a.windowTitle();
            for (int r = 0; r < a.Grid1->rowCount(); ++r)
                if (a.Grid1->item(r, 4)) filas << a.Grid1->item(r, 4)->text();
            a.accept();
        });
        // Reset so that finding it true afterwards proves the click set it.
        ctx.SaltaRedibujo = false;
        // Period 1's left bar starts at x = 56 + 80 = 136 and is 55 wide, so 163 is near its
        // middle; 306 is just above its foot at 308.
        v.G1_MouseDown(Qt::LeftButton, 163, 306);
        EXPECT_TRUE(titulo.startsWith(ctx.Lang.T(1, 10) + " 1/04/2024 " + ctx.Lang.T(2, 10) + " 2/05/2024. Cp " +
                                      ctx.Lang.T(6 + clase, 47)))
            << titulo.toStdString();
        EXPECT_FALSE(filas.isEmpty());
        EXPECT_TRUE(ctx.SaltaRedibujo) << "the focus coming back does not draw again";
        // Off the bars nothing opens.
        const int antes = v.Dibujos;
        // x = 100 lies left of the bar's edge at 136.
        v.G1_MouseDown(Qt::LeftButton, 100, 200);
        EXPECT_EQ(v.Dibujos, antes);
    });
}

TEST_F(VentanaHabil, OptionsDialogRefusesAMinimumThatIsNoWholeNumberAndStoresTheRest) {
    struct Caso { const char* texto; bool acepta; } casos[] = {
        {"2.5", false}, {"abc", false}, {"-1", false}, {"", false}, {"40000", false}, {" 7 ", true}, {"0", true},
    };
    for (const Caso& c : casos) {
        DialHabi d(ctx, w.get());
        d.show();
        // Cleared after showing, so the warning looked for below can only come from the click on
        // accept.
        ui.Limpia();
        d.txtMinimo->setText(c.texto);
        d.cmdAceptar->click();
        // A refused minimum leaves the dialog open for correction; an accepted one closes it.
        EXPECT_EQ(d.isVisible(), !c.acepta) << c.texto;
        EXPECT_EQ(ui.Mostro(ctx.Lang.T(15, 47)), !c.acepta) << c.texto;
        if (c.acepta) {
            EXPECT_EQ(ctx.GrafParm.MinimoHab, QString(c.texto).trimmed().toInt());
        }
    }
    // Dates, the out-of-control class and the chart language; the scope buttons' counts.
    ctx.ListaMaquinas = {"M9"};
    DialHabi d(ctx, w.get());
    d.show();
    EXPECT_EQ(d.windowTitle(), ctx.Lang.T(0, 47));
    EXPECT_EQ(d.bFormatos->text(), ctx.Lang.T(4, 36) + " (1)");
    EXPECT_EQ(d.FecI[2]->date(), QDate(1900, 1, 1));
    EXPECT_EQ(d.FecI[2]->text().trimmed(), "") << "a period that is off shows no dummy date";
    // Selecting all in the scope list replaces the earlier choice: M9 goes, and the button's count
    // becomes 2.
    AlAbrir<SelForm>([](SelForm& f) {
        f.cmdTodo_Click();
        f.cmdAceptar_Click();
    });
    d.bMaquinas->click();
    EXPECT_EQ(ctx.ListaMaquinas, QStringList({"M1", "M2"}));
    EXPECT_EQ(d.bMaquinas->text(), ctx.Lang.T(5, 36) + " (2)");
    d.FecI[2]->setDate(QDate(2024, 4, 10));
    d.FecF[2]->setDate(QDate(2024, 4, 20));
    d.txtMinimo->setText("5");
    d.chkFuera->setChecked(true);
    d.lstIdioma->setCurrentRow(1);
    d.cmdAceptar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(ctx.SeleData.FechaIni2, QDateTime(QDate(2024, 4, 10), QTime(0, 0)));
    // The end day is stored up to its last second, while the start is stored at midnight.
    EXPECT_EQ(ctx.SeleData.FechaFin2, QDateTime(QDate(2024, 4, 20), QTime(23, 59, 59)));
    EXPECT_EQ(ctx.SeleData.FechaIni, QDateTime(QDate(2024, 4, 1), QTime(0, 0))) << "unchanged";
    EXPECT_EQ(ctx.GrafParm.MinimoHab, 5);
    EXPECT_EQ(ctx.GrafParm.HabFuera, 1);
    // List rows count from 0 and the stored language from 1: row 1 is kept as 2.
    EXPECT_EQ(ctx.GrafParm.IdiomaGraf, 2);
}

}  // namespace
