#pragma once
// The pre-control chart window (chart number 9) on the chart frame, without the filter,
// segment-mark and fix buttons: its draw reads the slice of the characteristic, takes the
// samples in pairs (ArcoIrisProc) and paints them (ArcoIrisDibujo); when the newest pair
// alarms its logbook opens after every screen draw, and a click on a pair opens that pair's.
#include "charts/ArcoIrisProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class ArcoIris : public MarcoGrafica {
    Q_OBJECT
public:
    ArcoIris(KstrContexto& ctx, QWidget* principal, int numero);

    ResultadoArcoIris Res;
    std::vector<FilaGVar> Filas;
    int Dibujos = 0;   // draws that reached the computation
    // The plot's ends of the last screen draw (the normal and the monitor layout differ from
    // the frame's).
    int XIzq = 60, XDer = 624;

    // A left click at page x: the pair under it, when there is one, gets its logbook.
    void Clic(double x);
    // The logbook of pair q with the query open, then the reaction document of its code.
    void SacaAlarma(int32_t q, bool automatico);
    void bConf_Click();

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.NumPares(); }
    int32_t Eje() const override { return Res.PuntosEje; }
    void SueltaEnPunto(const QString&, int32_t) override {}
    QString ColumnasConsulta() const override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Puts the maker of the pre-control window (chart 9) into the launcher's table.
void RegistraArcoIris(TablaGraficas& t);

}  // namespace kstr
