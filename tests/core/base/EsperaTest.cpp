/*
 * Checks the waiting functions mostly on a simulated clock that advances only inside Pausa, so
 * long waits and midnight crossings finish at once with a comparable end time. Calls without a
 * clock argument cover what simulation cannot show: a QTimer firing during the wait, and the
 * processor time used.
 */
#include "core/base/Reloj.h"

#include <QCoreApplication>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
// A clock that moves only when waited on, wrapping at midnight.
class RelojPrueba : public Reloj {
public:
    explicit RelojPrueba(double inicio) : t_(inicio) {}
    double SegundosDelDia() const override { return t_; }
    QDateTime Ahora() const override { return QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addMSecs(qint64(t_ * 1000)); }
    void Pausa(double s, bool eventos) override {
        t_ += s;
        // One subtraction is enough only while a single pause stays under a day.
        if (t_ >= 86400) t_ -= 86400;
        ++pausas;
        conEventos = conEventos || eventos;
    }
    double t_;
    int pausas = 0;
    bool conEventos = false;
};
}  // namespace

TEST(Espera, AcrossMidnightEndsAfterTheRemainder) {
    RelojPrueba r(86400 - 5);
    Espera(10, r);
    // 86395 + 10 - 86400 leaves 5; the upper bound limits the overshoot.
    EXPECT_GE(r.t_, 5.0);
    EXPECT_LT(r.t_, 5.1);
    EXPECT_FALSE(r.conEventos);
}

TEST(Espera, OrdinaryWaitAndImmediateReturns) {
    // A pausas of 0 demands that Pausa is never called, as for a full day's wait; -1 leaves the
    // count unchecked.
    struct Caso { double inicio, segundos, fin; int pausas; } casos[] = {
        {1000, 2, 1002, -1}, {1000, 0, 1000, 0}, {1000, -3, 1000, 0}, {1000, 86400, 1000, 0}, {86399.5, 0.25, 86399.75, -1},
    };
    for (const auto& c : casos) {
        RelojPrueba r(c.inicio);
        Espera(c.segundos, r);
        EXPECT_NEAR(r.t_, c.fin, 0.06) << c.inicio << " " << c.segundos;
        if (c.pausas == 0) {
            EXPECT_EQ(r.pausas, 0);
        }
    }
}

TEST(Espera, WithEventsLetsTheWindowsRun) {
    RelojPrueba r(86390);
    EsperaEventos(20, r);
    EXPECT_TRUE(r.conEventos);
    EXPECT_NEAR(r.t_, 10, 0.06);

    bool llego = false;
    QTimer::singleShot(10, [&] { llego = true; });
    EsperaEventos(0.2);
    EXPECT_TRUE(llego);
}

TEST(Espera, SleepsInsteadOfSpinning) {
    // Processor time barely grows during sleep, whereas a busy loop would use about 0.3 s.
    std::clock_t cpu = std::clock();
    Espera(0.3);
    double usado = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    EXPECT_LT(usado, 0.1);
}
