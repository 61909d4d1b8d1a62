// The repair tool: its window on the plant's settings.
#include "core/base/Rutinas.h"
#include "platform/Disco.h"
#include "platform/TraduccionQt.h"
#include "acquisition/station/InteraccionTav.h"
#include "repair/Repair.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    kstr::disco::LimiteTamanoComoError();
    QApplication app(argc, argv);
    app.setApplicationName("Remendo2012");
    app.setApplicationVersion("1.0.0");

    kstr::InteraccionTav ui;
    kstr::ReparaContexto ctx(ui);
    ui.PonIdioma(&ctx.Lang);
    kstr::Repair w(ctx);
    if (auto fin = w.Form_Load(kstr::DirProgramaInicial())) return *fin;
    kstr::InstalaTraduccionQt(ctx.Lang.Idioma);
    w.show();
    w.raise();
    w.activateWindow();
    // A refused database kind is told over the shown window; then the program ends.
    int estado = kstr::salidaRepair::Normal;
    QTimer::singleShot(0, &w, [&] {
        if (auto fin = w.TrasMostrar()) {
            estado = *fin;
            QCoreApplication::exit(estado);
        }
    });
    const int r = app.exec();
    return estado != kstr::salidaRepair::Normal ? estado : r;
}
