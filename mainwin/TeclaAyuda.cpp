#include "mainwin/TeclaAyuda.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace kstr {

TeclaAyuda::TeclaAyuda(QObject* dueno, std::function<void()> ayuda) : QObject(dueno), ayuda_(std::move(ayuda)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TeclaAyuda::eventFilter(QObject* o, QEvent* e) {
    // The press is taken where it is first seen (the window, else the widget), so it asks once.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F1 && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (!k->isAutoRepeat()) ayuda_();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace kstr
