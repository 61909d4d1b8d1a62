#pragma once
// The group chart window (chart number 7) on the chart frame, without the filter, segment
// and fix buttons: its draw reads the subgroups of the characteristic, consecutive values of
// its column or, with horizontal subgroups, one sample's n adjacent columns, computes them
// (GroupProc) and paints them (GroupDibujo). Its options are those of DialGVar for "GROUP";
// a click on a point opens the logbook on the subgroup's samples, with no alarm text and no
// reaction document. There is no automatic check.
#include "charts/GroupProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class Group : public MarcoGrafica {
    Q_OBJECT
public:
    Group(KstrContexto& ctx, QWidget* principal, int numero);

    ResultadoGroup Res;
    std::vector<FilaGVar> Filas;
    QString TituloGraf;
    int Dibujos = 0;   // draws that reached the computation

    // The query of the draw and of a click: with horizontal subgroups the n columns from the
    // chart's on, else the column (and the label column). False when refused or empty.
    bool AbreConsultaGrupo();

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.Puntos; }
    int32_t Eje() const override { return Res.PuntosEje; }
    bool PuntoConDatos(int32_t p) const override { return p >= 1 && p <= Res.m; }
    void SueltaEnPunto(const QString&, int32_t) override {}
    QString ColumnasConsulta() const override;
};

// The logbook road of point p of the group window: the subgroup's samples and statistics.
void SacaAlarma(Group& w, int32_t p);

// Puts the group window into chart number 7 of the launcher's table and its road into the
// frame's seam, ahead of the road already there (call after RegistraRutaAlarma).
void RegistraGroup(TablaGraficas& t);

}  // namespace kstr
