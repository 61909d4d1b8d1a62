/*
 * Waits for a number of seconds by polling a clock that counts from midnight, and supplies the
 * system clock. Both public waits end in EsperaComun, which works out the end time and passes a
 * stop condition to EsperaHasta; that one alternates the test with short pauses of the clock.
 * Event handlers may run during a pause when events are asked for.
 */
#include "core/base/Reloj.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kstr {

double RelojSistema::SegundosDelDia() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QDateTime RelojSistema::Ahora() const { return QDateTime::currentDateTime(); }

void RelojSistema::Pausa(double segundos, bool eventos) {
    // At least 1 ms, so a tiny wait still gives up the processor.
    int ms = std::max(1, int(segundos * 1000));
    if (eventos && QCoreApplication::instance()) {
        QEventLoop lazo;
        QTimer::singleShot(ms, &lazo, &QEventLoop::quit);
        lazo.exec();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

namespace {
RelojSistema relojSistema;

// Sleeps in slices of at most 50 ms until `listo` holds, so a clock change is seen quickly.
template <class F>
void EsperaHasta(Reloj& r, bool eventos, double restante, F listo) {
    while (!listo()) {
        r.Pausa(std::clamp(restante, 0.001, 0.05), eventos);
        restante = 0.05;
    }
}

void EsperaComun(double s, Reloj& r, bool eventos) {
    if (s <= 0 || s >= 86400) return;
    const double inicio = r.SegundosDelDia();
    const double fin = inicio + s;
    if (fin < 86400) {
        EsperaHasta(r, eventos, s, [&] {
            double t = r.SegundosDelDia();
            // A wrap past midnight while waiting means the end has passed as well.
            return t >= fin || t < inicio;
        });
        return;
    }
    // From 86390 a wait of 20 s ends at 86410: first the wrap, then until the clock reads 10.
    EsperaHasta(r, eventos, 86400 - inicio, [&] { return r.SegundosDelDia() < inicio; });
    const double resto = fin - 86400;
    EsperaHasta(r, eventos, resto, [&] { return r.SegundosDelDia() >= resto; });
}
}  // namespace

Reloj& RelojDelSistema() { return relojSistema; }

void Espera(double segundos, Reloj& reloj) { EsperaComun(segundos, reloj, false); }
void EsperaEventos(double segundos, Reloj& reloj) { EsperaComun(segundos, reloj, true); }

}  // namespace kstr
