#pragma once
// The max-min chart window (chart 8) on the chart frame: its draw reads the slice of the
// characteristic, computes it (MinMaxProc) and paints it (MinMaxDibujo). It runs no run
// rules and has no alarm check: a left click does nothing but pick a colour in colour-edit
// mode, and the chart takes no drops.
#include "charts/MinMaxProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class MinMax : public MarcoGrafica {
    Q_OBJECT
public:
    MinMax(KstrContexto& ctx, QWidget* principal, int numero);

    ResultadoMinMax Res;
    std::vector<FilaPeriodo> Filas;
    QString TituloGraf;
    int Dibujos = 0;

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return 0; }
    int32_t Eje() const override { return Res.PuntosEje; }
    void SueltaEnPunto(const QString&, int32_t) override {}
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void MinMaxProc(Salida& s);
};

}  // namespace kstr
