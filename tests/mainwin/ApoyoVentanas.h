#pragma once
// Helpers for driving modal windows offscreen: act on a dialog once it is shown, and close
// whatever is still open after a few seconds so a fault cannot hang a test. Both act only
// within the test that armed them: a timer left over from an earlier test does nothing.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace kstr::test {

inline const ::testing::TestInfo* PruebaActual() { return ::testing::UnitTest::GetInstance()->current_test_info(); }

// Runs `accion` on the modal dialog of type T once it is shown.
template <class T, class F>
void AlMostrarse(F accion) {
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, accion, prueba = PruebaActual()] {
        if (PruebaActual() != prueba) {
            t->stop();
            t->deleteLater();
            return;
        }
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
    QTimer::singleShot(5000, [prueba = PruebaActual()] {
        if (PruebaActual() != prueba) return;
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(99);
    });
}

}  // namespace kstr::test
