#pragma once
// The MIL-STD-105 attribute sampling window (chart 23) on the analysis frame: without a
// data-selection button; its options button opens DialMueA. Each draw, DibujaMues105, takes
// the plan from the table file, sets the sample window of the newest n values up to the
// grid's row, counts the defectives among them and draws the verdict and the OC curve
// (Mues105Proc).
#include "analysis/frame/MarcoAnalisis.h"
#include "analysis/sampling/Mues105Proc.h"

namespace kstr {

class Mues105 : public MarcoAnalisis {
    Q_OBJECT
public:
    Mues105(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw that reached the count left.
    ResultadoMues105 Res;
    int Dibujos = 0;
    // The rows of the last sample read and the selection naming them in the header; the data
    // selection of the other windows is never changed.
    std::vector<FilaMuestra> Filas;
    SeleDataRec SeleMuestra;

protected:
    void Dibuja(Salida& s) override;
    QString NombreDibujo() const override { return QStringLiteral("DibujaMues105"); }
    bool AbreOpciones() override;
};

// Puts the sampling-plan windows into the launcher's table.
void RegistraMuestreo(TablaGraficas& t);

}  // namespace kstr
