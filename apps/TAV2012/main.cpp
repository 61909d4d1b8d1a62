// The acquisition station: the start form reads the suite's settings and hands over to the
// station window.
#include "acquisition/station/InteraccionTav.h"
#include "acquisition/station/TavCarat.h"
#include "acquisition/station/TavContexto.h"
#include "acquisition/station/Vat.h"
#include "core/base/Rutinas.h"
#include "platform/Disco.h"
#include "platform/FinPorSenal.h"
#include "platform/InstanciaUnica.h"

#include <QApplication>

int main(int argc, char** argv) {
    kstr::disco::LimiteTamanoComoError();
    QApplication app(argc, argv);
    app.setApplicationName("TAV2012");
    app.setApplicationVersion("1.0.0");
    // The station ends when its window is closed by the program, not when the splash goes.
    app.setQuitOnLastWindowClosed(false);

    kstr::InteraccionTav ui;
    kstr::TavContexto ctx(ui);
    ui.PonIdioma(&ctx.Lang);
    const QString dir = kstr::DirProgramaInicial();
    kstr::InstanciaUnica instancia("TAV2012", dir);
    kstr::TavCarat carat(ctx, dir, &instancia, [](kstr::TavContexto& c) -> QWidget* {
        auto* w = new kstr::Vat(c);
        w->Form_Load();
        return w;
    });
    QObject::connect(&carat, &kstr::TavCarat::Termina, &app, [](int estado) { QCoreApplication::exit(estado); });
    // Ended by the session: the ports and files are closed in order, the open flags kept. A
    // box of the start is closed, and the start ends where it stands.
    bool pedido = false;
    kstr::FinPorSenal fin([&carat, &ui, &pedido](int) {
        pedido = true;
        ui.Termina();
        if (auto* w = qobject_cast<kstr::Vat*>(carat.Principal())) w->Termina();
        QCoreApplication::exit(kstr::salidaTav::Normal);
    });
    if (!carat.Form_Load()) return pedido ? kstr::salidaTav::Normal : carat.Estado().value_or(kstr::salidaTav::Error);
    if (pedido) return kstr::salidaTav::Normal;
    carat.Muestra();
    if (pedido) {
        if (auto* w = qobject_cast<kstr::Vat*>(carat.Principal())) w->Termina();
        return kstr::salidaTav::Normal;
    }
    if (carat.Estado()) return *carat.Estado();
    return app.exec();
}
