#pragma once
// The three-way chart window (chart number 4) on the chart frame: its draw reads the slice
// of the characteristic, computes it (G3DProc) and paints it (G3DDibujo), and when the
// newest subgroup alarms and the options ask for it opens that subgroup's logbook; a click
// on a subgroup opens its logbook; a filter drop takes the subgroup's samples out of the
// data selection, a segment-mark drop toggles the mark in its first sample's log, and
// bFijar stores the newest segment's mean limits as catalog control limits.
#include "charts/G3DProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class Gr3D : public MarcoGrafica {
    Q_OBJECT
public:
    Gr3D(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw left: the result and the rows it was computed from.
    ResultadoG3D Res;
    std::vector<FilaGVar> Filas;
    QString TituloGraf;
    int Dibujos = 0;   // draws that reached the computation

    // The logbook of chart-wide subgroup s with the query open: its samples and statistics,
    // the rules its three words report, then the reaction document. `automatico` is the
    // check after a screen draw (the logbook then needs an entry and a signature as the
    // options say). Reports its own failures.
    void SacaAlarma(int32_t s, bool automatico);

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.Subgrupos; }
    int32_t Eje() const override { return Res.PuntosEje; }
    bool PuntoConDatos(int32_t p) const override { return Res.TramoDe(p) != nullptr; }
    void SueltaEnPunto(const QString& fuente, int32_t p) override;
    void FijaLimites() override;
    QString ColumnasConsulta() const override;
};


// Puts the maker of the three-way window (chart 4) into the launcher's table and its alarm
// check into the frame's seam, ahead of the road already there (call after
// RegistraRutaAlarma).
void RegistraGr3D(TablaGraficas& t);

}  // namespace kstr
