// The Pareto and regression windows on the sample sheet opened as the program opens it: charts
// 26, 27 and 28 come from the launcher, the lists of the key column give descriptions and
// costs from the catalog, and the options dialogs store what they are given.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"

#include "analysis/histogram/Histo.h"
#include "analysis/pareto/DialPare.h"
#include "analysis/pareto/Pareto.h"
#include "analysis/regression/DialRegr.h"
#include "analysis/regression/Regre.h"
#include "charts/GrVar.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/Planta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace kstr;

namespace {

class VentanasPareto : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraAnalisis(l->Graficas());
        RegistraPareto(l->Graficas());
        RegistraRegre(l->Graficas());
        Abre(*w);
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 400;
        ctx.SeleData.Filtro.clear();
        ctx.ListaColumnas = "?DIAM ?LARGO ?PESO ?RAYAS ";
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraGraficas(l);
        w.reset();
        test::HojaPrincipal::TearDown();
    }
    template <class T>
    T* Abre(int numero, int c) {
        ctx.TipoGrafica = numero;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == numero) return dynamic_cast<T*>(g);
        return nullptr;
    }
    template <class D>
    void AlAbrir(std::function<void(D&)> accion) {
        QTimer::singleShot(0, [accion] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<D*>(v); d && d->isVisible()) return accion(*d);
        });
    }
    void Foto(QWidget* v, const char* nombre) {
        auto* m = dynamic_cast<MarcoBase*>(v);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/" + nombre));
    }
    using test::HojaPrincipal::Abre;
    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
};

TEST_F(VentanasPareto, ChartTwentySixRanksTheSheetAndItsDialogSetsBothCharts) {
    Pareto* p = Abre<Pareto>(26, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->objectName(), "Pareto");
    EXPECT_EQ(p->Dibujos, 1);
    ASSERT_EQ(p->Categorias.size(), 5u);
    double total = 0;
    for (const CategoriaPareto& c : p->Categorias) total += c.Cantidad;
    EXPECT_GT(total, 0) << "the sample sheet has values out of specification";
    Foto(p, "Pareto.png");
    // Single instance: chart 26 again on another column is the same window.
    EXPECT_EQ(Abre<Pareto>(26, 2), p);
    AlAbrir<DialPare>([](DialPare& d) {
        EXPECT_TRUE(d.Frame2->isEnabled());
        EXPECT_FALSE(d.Frame3->isEnabled());
        d.chkDefec->setChecked(false);
        d.chkCosto->setChecked(false);
        d.AcuT->setChecked(true);
        d.BPareConfOk->click();
    });
    p->bConf_Click();
    EXPECT_TRUE(ctx.GrafParm.ParetoDefectos) << "neither chart ticked: the defects chart";
    EXPECT_EQ(ctx.GrafParm.AcumPareto, "T");
    ctx.GrafParm.ParetoCosto = true;
    p->Redibuja();
    Foto(p, "Pareto-dos.png");
}

TEST_F(VentanasPareto, ChartTwentySevenTakesDescriptionsAndCostsFromTheCatalog) {
    // RAYAS, an attribute column, as the key: with a lookup list of codes 0..2 (3 missing).
    Sql("UPDATE CXP SET CXPCATAL = 'RAY' WHERE CXPCARAC = 'RAYAS'");
    for (auto [clave, desc, valor] : std::initializer_list<std::tuple<const char*, const char*, double>>{
             {"0", "Sin rayas", 0.5}, {"1", "Una raya", 2}, {"2", "Dos rayas", 7}})
        Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('RAY', ?, ?, ?)", {clave, desc, valor});
    ctx.GrafParm.ParetoClave = "RAYAS";
    ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 16;
    int diam = 0, rayas = 0;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") diam = i;
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "RAYAS") rayas = i;
    }
    ASSERT_GT(diam, 0);
    ctx.Hoja.Columnas[size_t(rayas)].Catal = "RAY";
    ParetoL* p = Abre<ParetoL>(27, diam);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Clave, "RAYAS");
    EXPECT_EQ(ctx.GrafParm.NivelAgrupaFin, 14) << "the level is clamped";
    bool sin = false, una = false;
    for (const CategoriaPareto& c : p->Categorias) {
        if (c.Nombre == "Sin rayas") {
            sin = true;
            EXPECT_NEAR(c.Costo, c.Cantidad * 0.5, 1e-9);
        }
        if (c.Nombre == "Una raya") {
            una = true;
            EXPECT_NEAR(c.Costo, c.Cantidad * 2, 1e-9);
        }
        if (c.Nombre == "3") {
            EXPECT_EQ(c.Costo, 0) << "a code missing from the list";
        }
    }
    EXPECT_TRUE(sin && una);
    ctx.GrafParm.ParetoCosto = true;
    p->Redibuja();
    Foto(p, "ParetoL.png");

    // A characteristic key without list: CXPCOSTO of the characteristic whose key is the value,
    // own keys before machine "***", product "***" and both.
    ctx.Hoja.Columnas[size_t(rayas)].Catal.clear();
    Sql("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('1', 'Clave uno')");
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPCOSTO) VALUES ('***', '***', '1', 3)");
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPCOSTO) VALUES ('M1', '***', '1', 4)");
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPCOSTO) VALUES ('***', 'P1', '1', 5)");
    struct Caso { const char* quita; double costo; } casos[] = {{"", 5}, {"P1", 4}, {"M1", 3}};
    for (const Caso& c : casos) {
        if (*c.quita) Sql("DELETE FROM CXP WHERE CXPCARAC = '1' AND (CXPPRODU = ? OR CXPMAQUI = ?)", {c.quita, c.quita});
        p->Redibuja();
        bool hallada = false;
        for (const CategoriaPareto& k : p->Categorias)
            if (k.Nombre == "Clave uno") {
                hallada = true;
                EXPECT_NEAR(k.Costo, k.Cantidad * c.costo, 1e-9) << c.quita;
            }
        EXPECT_TRUE(hallada) << c.quita;
    }

    // A text characteristic ranks its own values, each row counting 1.
    ctx.Hoja.Columnas[size_t(rayas)].Anali = "D";
    p->ColAbs = int16_t(rayas);
    ctx.GrafParm.ParetoClave = "FECHA";
    p->Redibuja();
    EXPECT_EQ(p->Clave, "RAYAS");
    double filas = 0;
    for (const CategoriaPareto& c : p->Categorias) filas += c.Cantidad;
    EXPECT_EQ(filas, double(ctx.RsHoja.RecordCount()));

    // The dialog of chart 27: the key column and level, the counting mode left alone.
    ctx.GrafParm.AcumPareto = "R";
    AlAbrir<DialPare>([](DialPare& d) {
        EXPECT_FALSE(d.Frame2->isEnabled());
        EXPECT_TRUE(d.AcuT->isChecked());
        EXPECT_EQ(d.cboClave->itemText(0), "FECHA");
        d.cboClave->setCurrentIndex(0);
        d.txtNivAgru->setText("1-7");
        d.BPareConfOk->click();
    });
    ctx.Hoja.Columnas[size_t(rayas)].Anali = "A";
    p->bConf_Click();
    EXPECT_EQ(ctx.GrafParm.ParetoClave, "FECHA");
    EXPECT_EQ(ctx.GrafParm.NivelAgrupaFin, 7);
    EXPECT_EQ(ctx.GrafParm.AcumPareto, "R");
    for (size_t i = 1; i < p->Categorias.size(); ++i) EXPECT_EQ(p->Categorias[i].Nombre.size(), 7) << "yyyy-mm";
}

TEST_F(VentanasPareto, ChartTwentyEightAndItsDialog) {
    ctx.GrafParm.ColY = 99;
    // Without the options right the window draws at once (the first options are a later test).
    const bool conf = ctx.Poder.ConfGraf;
    ctx.Poder.ConfGraf = false;
    Regre* r = Abre<Regre>(28, 1);
    ctx.Poder.ConfGraf = conf;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ctx.GrafParm.ColY, 1) << "out of range: X against itself";
    EXPECT_NEAR(r->Res.b, 1, 1e-9);
    EXPECT_NEAR(r->Res.r, 1, 1e-9);
    Foto(r, "Regre.png");
    // A lag that is not a number keeps the dialog open; a negative one is 0; the lag is not saved.
    const QString archivo = ctx.Dir.DirParam + "GRAFPARM.ZUL";
    bool abierta = false;
    AlAbrir<DialRegr>([&](DialRegr& d) {
        EXPECT_EQ(d.txtLagX->text(), "0");
        d.txtLagX->setText("x");
        d.BConfOk->click();
        abierta = d.isVisible();
        d.cboCarac->setCurrentIndex(1);
        d.txtLagX->setText("-3");
        d.Check1->setChecked(true);
        d.BConfOk->click();
    });
    r->bConf_Click();
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(4, 20)));
    EXPECT_EQ(ctx.GrafParm.RetrasoX, 0);
    EXPECT_EQ(ctx.GrafParm.ColY, 2);
    AlAbrir<DialRegr>([&](DialRegr& d) {
        d.txtLagX->setText("7");
        d.BConfOk->click();
    });
    r->bConf_Click();
    EXPECT_EQ(ctx.GrafParm.RetrasoX, 7);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray guardado = f.readAll();
    f.close();
    GrabaConf(ctx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), guardado) << "the lag never reaches the file";
    Foto(r, "Regre-lag.png");
}

}  // namespace

namespace {

// A stored Y outside the sheet or equal to X: a user who may change the options chooses Y
// before the first page; a stored Y of another column, reopening, no right or the monitor
// draw at once.
TEST_F(VentanasPareto, RegressionOfAColumnWithItselfAsksForYFirst) {
    const bool conf = ctx.Poder.ConfGraf;
    struct C { int y; bool conf, monitor; bool pide; };
    for (const C& c : {C{99, true, false, true}, C{1, true, false, true}, C{0, true, false, true},
                       C{2, true, false, false}, C{99, false, false, false}, C{99, true, true, false}}) {
        test::CierraGraficas(l);
        ctx.Poder.ConfGraf = c.conf, ctx.Poder.Monitor = c.monitor;
        ctx.GrafParm.ColY = c.y;
        int dibujosAlPedir = -1;
        AlAbrir<DialRegr>([&](DialRegr& d) {
            Regre* r = nullptr;
            for (VentanaGrafica* v : l->Abiertas()) r = dynamic_cast<Regre*>(v);
            dibujosAlPedir = r ? r->Dibujos : -2;
            d.cboCarac->setCurrentIndex(2);
            d.BConfOk->click();
        });
        Regre* r = Abre<Regre>(28, 1);
        QCoreApplication::processEvents();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(dibujosAlPedir, c.pide ? 0 : -1) << c.y << c.conf << c.monitor;
        EXPECT_EQ(r->Dibujos, 1) << c.y;
        EXPECT_EQ(ctx.GrafParm.ColY, c.pide ? 3 : c.y == 2 ? 2 : 1) << c.y;
        if (c.y == 99 && c.pide) {
            EXPECT_LT(r->Res.r, 1 - 1e-6) << "drawn against the chosen Y";
            Foto(r, "Regre-elegida.png");
            // Shown again while open: no dialog.
            ctx.GrafParm.ColY = 1;
            bool otra = false;
            AlAbrir<DialRegr>([&](DialRegr& d) { otra = true, d.reject(); });
            Abre<Regre>(28, 1);
            QCoreApplication::processEvents();
            EXPECT_FALSE(otra);
        }
    }
    ctx.Poder.ConfGraf = conf, ctx.Poder.Monitor = false;
}

}  // namespace
