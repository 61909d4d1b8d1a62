// The start form and the station window offscreen: the splash and its three ways out, the
// hand-over, the window's load and its chooser button.
#include "acquisition/processing/TavConfig.h"
#include "acquisition/station/TavCarat.h"
#include "acquisition/station/Vat.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/db/Esquema.h"
#include "mainwin/ApoyoVentanas.h"
#include "support/EsperaQue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Inicio : ::testing::Test, test::PlantaEstacion {
    // The start form over the plant with a station window that records it was made.
    TavCarat& Forma(TavCarat::Ventana v = {}) {
        if (!v)
            v = [this](TavContexto& c) -> QWidget* {
                enArranque = c.EnArranque;
                auto* w = new Vat(c);
                w->Form_Load();
                return w;
            };
        forma = std::make_unique<TavCarat>(k, p.Dir(), nullptr, v);
        QObject::connect(forma.get(), &TavCarat::Termina, [this](int e) { termina = e; });
        return *forma;
    }
    TavContexto k{ui};
    std::unique_ptr<TavCarat> forma;
    std::optional<int> termina;
    bool enArranque = false;
};

}  // namespace

TEST_F(Inicio, TheSplashClosesOnAKeyAClickOrItsTimerAndHandsOver) {
    CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
    for (int via = 0; via < 3; ++via) {
        TavCarat& f = Forma();
        ASSERT_TRUE(f.Form_Load());
        f.Muestra();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Timer1->interval(), 2500);
        EXPECT_TRUE(f.Timer1->isActive() && f.Timer1->isSingleShot());
        EXPECT_EQ(f.size(), f.Image1->pixmap().size() + QSize(6, 6));
        EXPECT_EQ(f.Principal(), nullptr);
        if (via == 0) QTest::keyClick(&f, Qt::Key_Q);
        else if (via == 1) QTest::mouseClick(&f, Qt::LeftButton);
        else f.Timer1->setInterval(1), f.Timer1->start();
        ESPERA_QUE(f.Principal() != nullptr);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(f.Principal()->isVisible());
        EXPECT_TRUE(enArranque);        // the window loads during the start-up
        EXPECT_FALSE(k.EnArranque);     // which ends once it is shown
        k.EnArranque = true;
        EXPECT_FALSE(termina.has_value());
        delete f.Principal();
        EXPECT_EQ(termina, salidaTav::Normal);
        termina.reset();
    }
}

TEST_F(Inicio, WithoutAPictureTheWindowComesAtOnce) {
    CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
    QFile::remove(Ruta("ZUL/CARATULA1.JPG"));
    TavCarat& f = Forma();
    ASSERT_TRUE(f.Form_Load());
    f.Muestra();
    EXPECT_FALSE(f.isVisible());
    ASSERT_NE(f.Principal(), nullptr);
    EXPECT_TRUE(f.Principal()->isVisible());
    delete f.Principal();
}

TEST_F(Inicio, AWindowThatEndsTheStartEndsTheStation) {
    TavCarat& f = Forma([](TavContexto&) -> QWidget* { throw FinEstacion{salidaTav::Error}; });
    ASSERT_TRUE(f.Form_Load());
    f.Muestra();
    QTest::keyClick(&f, Qt::Key_Space);
    EXPECT_EQ(termina, salidaTav::Error);
    EXPECT_EQ(f.Principal(), nullptr);
}

TEST_F(Inicio, TheWindowMakesAMissingDatabaseAndItsButtonOpensTheChooser) {
    QCoreApplication::setApplicationVersion("1.0.3");
    const QString a = Ruta("TavConf2012.mdb"), b = Ruta("Segunda.mdb");
    p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({a, b}));
    CreaBaseAdquisicion(b, "");
    Vat v(ctx);
    v.Form_Load();
    EXPECT_EQ(v.windowTitle(), ctx.Lang.T(0, 43) + " v.1.3");
    EXPECT_TRUE(QFile::exists(a));
    ASSERT_EQ(ui.Mostrados.size(), 1u);   // told once that it was made
    EXPECT_EQ(v.bArchConf->text(), "TavConf2012.mdb");
    EXPECT_EQ(ctx.ConnConf, ConnStr(ctx.Cnx, kJet4, a));
    v.show();
    EXPECT_EQ(v.Frame2->title(), ctx.Lang.T(13, 43));

    test::AlMostrarse<TavConfig>([](TavConfig* t) {
        t->cboDBConf->setCurrentIndex(1);
        t->bAceptar->click();
    });
    test::Salvavidas();
    v.bArchConf->click();
    EXPECT_EQ(v.bArchConf->text(), "Segunda.mdb");
    EXPECT_EQ(ctx.ConnConf, ConnStr(ctx.Cnx, kJet4, b));
    EXPECT_EQ(ui.Mostrados.size(), 1u);

    // Closed without accepting: the set-up is reloaded from the file TavDirec.ZUL names.
    test::AlMostrarse<TavConfig>([](TavConfig* t) { t->reject(); });
    test::Salvavidas();
    v.bArchConf->click();
    EXPECT_EQ(v.bArchConf->text(), "Segunda.mdb");
}
