/*
 * Runs a router program from start to exit status: it sets up the application, the context for the
 * given kind and the start form, which builds the main window through the factory passed to it.
 * The objects live on the stack of ArrancaRuteador, so the context outlives the form that uses it.
 * The status comes straight from the start form before the event loop, or through
 * QCoreApplication::exit once the loop runs.
 */
#include "routers/Arranque.h"

#include "acquisition/station/TavCarat.h"
#include "core/base/Rutinas.h"
#include "mainwin/InteraccionKstr.h"
#include "platform/Disco.h"
#include "platform/FinPorSenal.h"
#include "platform/InstanciaUnica.h"
#include "routers/TavRuteador.h"

#include <QApplication>
#include <QTimer>
#include <memory>

namespace kstr {

VarianteArranque VarianteDe(const DatosRuteador& d) {
    VarianteArranque v;
    if (d.baseAntigua) v.BaseAlterna = "KSTR2001";
    v.AvisoCaracter = d.avisoCaracter;
    v.AvisoOtraInstancia = d.programa + " is already running on this plant folder.";
    v.IdiomaObligatorio = true;
    return v;
}

int ArrancaRuteador(TipoRuteador tipo, int argc, char** argv) {
    disco::LimiteTamanoComoError();
    QApplication app(argc, argv);
    const DatosRuteador& d = Datos(tipo);
    app.setApplicationName(d.programa);
    app.setApplicationVersion("1.0.0");
    // The router ends when its window goes, not when the splash does.
    app.setQuitOnLastWindowClosed(false);

    // Input boxes are the suite's own, timed messages the suite's timed message box.
    InteraccionKstr ui;
    RuteadorContexto ctx(ui, tipo);
    ui.PonIdioma(&ctx.Lang);
    const QString dir = DirProgramaInicial();
    std::unique_ptr<InstanciaUnica> instancia;
    if (d.instanciaUnica) instancia = std::make_unique<InstanciaUnica>(d.programa, dir);
    TavCarat carat(ctx, dir, instancia.get(), [](TavContexto& c) -> QWidget* {
        // The pointer owns the window until Form_Load returns, so an exception there destroys it.
        auto w = std::make_unique<TavRuteador>(static_cast<RuteadorContexto&>(c));
        w->Form_Load();
        return w.release();
    });
    carat.setObjectName(d.ventana + "Carat");
    carat.Timer1->setInterval(d.msPortada);
    carat.PonVariante(VarianteDe(d));
    QObject::connect(&carat, &TavCarat::Termina, &app, [](int estado) { QCoreApplication::exit(estado); });
    // Ended by the session: the window closes its files and goes.
    FinPorSenal fin([&carat](int) {
        // The cast gives null while there is no router window yet, and then only the exit is left
        // to do.
        if (auto* w = qobject_cast<TavRuteador*>(carat.Principal())) w->Termina();
        QCoreApplication::exit(salidaTav::Normal);
    });
    if (!carat.Form_Load()) return carat.Estado().value_or(salidaTav::Error);
    carat.Muestra();
    // An exit asked for before exec() has no effect on the loop, so a status already set is
    // returned here.
    if (carat.Estado()) return *carat.Estado();
    return app.exec();
}

}  // namespace kstr
