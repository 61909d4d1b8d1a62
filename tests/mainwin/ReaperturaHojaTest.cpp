// The main window closed by the user while it opens its sheet again after a window of the menu
// (the program's own window: deleted when it closes): the opening ends on a whole window, then
// the window closes, closes its sheet and goes; nothing is used after it has gone.
#include "ApoyoHoja.h"

#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasPrograma.h"
#include "support/EsperaQue.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

class ReaperturaHoja : public test::HojaPrincipal {
protected:
    // The sheet open in the program's main window, then `entrada` chosen with the main window's
    // close already on its way (`antes` runs just before, with the window): the opening ends on a
    // whole window, which then closes and goes.
    void CierraAlReabrir(QAction* KSTRMain::*entrada, const std::function<void(KSTRMain*)>& antes) {
        auto* w = principal = new KSTRMain(ctx);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<KSTRMain> viva(w);
        HojaVentana::Adjunta(*w, ctx);
        Abre(*w);
        ASSERT_TRUE(w->Table2->isVisible()) << ui.Textos().join("|").toStdString();
        QAction* a = w->*entrada;
        ASSERT_TRUE(a->isEnabled());
        // Chosen from the running event loop, as the menu does.
        QEventLoop bucle;
        QTimer::singleShot(0, &bucle, [&] {
            antes(w);
            a->trigger();
            bucle.quit();
        });
        bucle.exec();
        ASSERT_TRUE(viva) << "the window went while its sheet was being opened";
        // The sheet opened again whole, the close waiting for it.
        EXPECT_TRUE(w->Table2->isVisible());
        EXPECT_TRUE(w->Data2.TieneRecordset());
        EXPECT_TRUE(w->ComboOper->isEnabled());
        ESPERA_QUE(!viva);
        EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    }

    KSTRMain* principal = nullptr;
};

}  // namespace

// The search window: modal, the sheet opened again when it closes; the user closes the main
// window right after it.
TEST_F(ReaperturaHoja, TheMainWindowClosedAfterAModalWindowClosesOnceItsSheetIsOpenAgain) {
    ctx.Ventanas.Registra("DialBuscG", [this](KstrContexto&, const QString&) {
        QDialog d(principal);
        QTimer::singleShot(0, &d, &QDialog::accept);
        d.exec();
        QTimer::singleShot(0, principal, &QWidget::close);
    });
    CierraAlReabrir(&KSTRMain::MbuscarG, [](KSTRMain*) {});
}

// The audit view's entry opens the sheet again at once.
TEST_F(ReaperturaHoja, TheMainWindowClosedWhileTheAuditViewOpensClosesOnceTheSheetIsOpen) {
    CierraAlReabrir(&KSTRMain::MAuditoria, [](KSTRMain* w) { QTimer::singleShot(0, w, &QWidget::close); });
}
