#pragma once
// Helpers for driving modal windows offscreen: act on a dialog once it is shown, and close
// whatever is still open after a few seconds so a fault cannot hang a test.
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace kstr::test {

// Runs `accion` on the modal dialog of type T once it is shown.
template <class T, class F>
void AlMostrarse(F accion) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, accion] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            t->stop();
            t->deleteLater();
            accion(d);
        }
    });
    t->start();
}

// Closes the modal dialog still open after five seconds with the result 99.
inline void Salvavidas() {
    QTimer::singleShot(5000, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(99);
    });
}

}  // namespace kstr::test
