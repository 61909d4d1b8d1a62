// The converter: one window, no command line, none of the suite's settings files; its
// report and its own settings stand in its program folder.
#include "converter/legacy/Conver.h"
#include "converter/schema/AjustesKvert.h"
#include "core/base/Rutinas.h"
#include "platform/Disco.h"
#include "platform/TraduccionQt.h"
#include "platform/widgets/InteraccionQt.h"

#include <QApplication>

int main(int argc, char** argv) {
    kstr::disco::LimiteTamanoComoError();
    QApplication app(argc, argv);
    app.setApplicationName("Kvert2012");
    app.setApplicationVersion("1.0.0");
    kstr::InstalaTraduccionQt(1);   // the window speaks Spanish; Qt's buttons too
    kstr::InteraccionQt ui;
    const QString dir = kstr::DirProgramaInicial();
    kstr::Conver w(ui, dir, kstr::ClaveLegado(dir));
    w.Form_Load();
    w.resize(720, 560);
    w.show();
    w.raise();
    w.activateWindow();
    return app.exec();
}
