#pragma once
// The clock the suite waits on and stamps with. The system clock sleeps while it waits;
// tests give a clock of their own so waits across midnight run in no time.
#include <QDateTime>

namespace kstr {

class Reloj {
public:
    virtual ~Reloj() = default;
    // Seconds since midnight, with fractions.
    virtual double SegundosDelDia() const = 0;
    virtual QDateTime Ahora() const = 0;
    // Gives up the processor for about `segundos`; with `eventos` pending window events run
    // meanwhile.
    virtual void Pausa(double segundos, bool eventos) = 0;
};

class RelojSistema : public Reloj {
public:
    double SegundosDelDia() const override;
    QDateTime Ahora() const override;
    void Pausa(double segundos, bool eventos) override;
};

// The system clock; it keeps no state. A program's clock lives in its context (a test
// puts its own there).
Reloj& RelojDelSistema();

// Waits `segundos` on the clock of seconds since midnight (a wait whose end lies past midnight
// waits for the clock to wrap, then for the rest). Returns at once for s <= 0 or s >= 86400.
void Espera(double segundos, Reloj& reloj = RelojDelSistema());
// The same, letting window events run throughout.
void EsperaEventos(double segundos, Reloj& reloj = RelojDelSistema());

}  // namespace kstr
