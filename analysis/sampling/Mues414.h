#pragma once
// The MIL-STD-414 variables sampling window (chart 22) on the analysis frame; its options
// button opens DialMueV for MIL-STD-414. Each draw, DibujaMues414, takes the plan from the
// table file, sets the sample window of the newest n values up to the grid's row, estimates
// the percent defective beyond the limits in force at the window's end and draws the verdict
// and the OC curve (Mues414Proc).
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/sampling/Mues414Proc.h"

namespace kstr {

class Mues414 : public MarcoAnalisis {
    Q_OBJECT
public:
    Mues414(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw that reached the estimates left.
    ResultadoMues414 Res;
    int Dibujos = 0;
    // The rows of the last sample read and the selection naming them in the header; the data
    // selection of the other windows is never changed.
    std::vector<FilaMuestra> Filas;
    SeleDataRec SeleMuestra;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaMues414"); }
    bool AbreOpciones() override;
    Mues414(KstrContexto& ctx, QWidget* principal, int numero, bool z19);

private:
    const bool z19_ = false;
};

// The ANSI Z1.9 window (chart 25): the same page from the Z1.9 tables, against the limits in
// force at the sample window's end, as chart 22.
class MuesZ19 : public Mues414 {
    Q_OBJECT
public:
    MuesZ19(KstrContexto& ctx, QWidget* principal, int numero) : Mues414(ctx, principal, numero, true) {}

protected:
    QString NombreDibujo() const override { return QStringLiteral("DibujaMuesZ19"); }
};

}  // namespace kstr
