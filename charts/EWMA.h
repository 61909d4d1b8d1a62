#pragma once
// The EWMA chart window (chart number 6) on the chart frame, without the filter, segment and
// fix buttons: its draw reads the slice of the characteristic, computes it (EWMAProc) and
// paints it (EWMADibujo); its options are those of DialEWMA, and a click on a point, or the
// newest complete point in alarm after a screen draw, opens the logbook road with the EWMA
// chart's texts.
#include "charts/EWMAProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class EWMA : public MarcoGrafica {
    Q_OBJECT
public:
    EWMA(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw left: the result and the rows it was computed from.
    ResultadoEWMA Res;
    std::vector<FilaGVar> Filas;
    QString TituloGraf;
    int Dibujos = 0;   // draws that reached the computation

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.Puntos; }
    int32_t Eje() const override { return Res.PuntosEje; }
    bool PuntoConDatos(int32_t p) const override { return p >= 1 && p <= Res.m; }
    void SueltaEnPunto(const QString&, int32_t) override {}
    QString ColumnasConsulta() const override;
};

// Shared by the chart windows that have no drops and no fixing: the column list of the query
// (the characteristic, and the label column when the labels are a column's values); the
// frame without bFiltrar and bFijar, captioned with text 0 of `tabla`, its font read under
// that caption, whose bConf shows `opciones` and then redraws the chart; and the sheet's
// column keys (entry 0 empty) for the point labels.
QString ColumnasConEtiqueta(KstrContexto& ctx, const ColCarac& col);
void PreparaVentanaSinArrastres(MarcoGrafica& w, KstrContexto& ctx, int tabla, const std::function<void()>& opciones);
QStringList ClavesColumnas(const KstrContexto& ctx);

// The logbook road of point p of the EWMA window (its query open): the report with the texts
// of table 57, panel titles without a leading blank, no mean test.
void SacaAlarma(EWMA& w, int32_t p, bool automatico);

// Puts the EWMA window into chart number 6 of the launcher's table and its alarm road into
// the frame's seam, ahead of the road already there (call after RegistraRutaAlarma).
void RegistraEWMA(TablaGraficas& t);

}  // namespace kstr
