#pragma once
// The X-R, X-S and individuals chart window (chart numbers 1 and 5) on the chart frame: its
// draw reads the slice of the characteristic, computes it (GVarProc) and paints it
// (GVarDibujo); a filter drop takes the point's samples out of the data selection, a
// segment-mark drop toggles the mark in the first sample's log, and bFijar stores the
// newest segment's limits as catalog control limits.
#include "charts/GVarProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class GrVar : public MarcoGrafica {
    Q_OBJECT
public:
    GrVar(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw left: the result and the rows it was computed from.
    ResultadoGVar Res;
    std::vector<FilaGVar> Filas;
    QString TituloGraf;
    int Dibujos = 0;   // draws that reached the computation

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.Puntos; }
    int32_t Eje() const override { return Res.PuntosEje; }
    bool PuntoConDatos(int32_t p) const override { return Res.TramoDe(p) != nullptr; }
    void SueltaEnPunto(const QString& fuente, int32_t p) override;
    void FijaLimites() override;
    QString ColumnasConsulta() const override;
};

// Puts the makers of this library's chart windows into the launcher's table.
void RegistraGraficas(TablaGraficas& t);

}  // namespace kstr
