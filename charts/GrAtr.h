#pragma once
// The attribute chart window (charts 10 to 13: p, np, c and u) on the chart frame: its draw
// reads the slice of the characteristic with its size column, computes it (GAtrProc) and
// paints it (GAtrDibujo); a click on a point opens the logbook of the point's group, a filter
// drop on a chart of single samples takes that sample out of the data selection, and bFijar
// stores the computed limits as catalog control limits.
#include "charts/GAtrProc.h"
#include "charts/MarcoGrafica.h"

namespace kstr {

class GrAtr : public MarcoGrafica {
    Q_OBJECT
public:
    GrAtr(KstrContexto& ctx, QWidget* principal, int numero);

    // What the last draw left: the result, the rows and the plot's slots.
    ResultadoAtr Res;
    std::vector<FilaPeriodo> Filas;
    QString TituloGraf, Titulo;
    int XIzq = 68, XDer = 616, XUltimo = 68;
    int ColTamano = 1;
    QString Tamano;   // what the last page said of the units' column (empty for c and verdicts)
    int Dibujos = 0;   // draws that reached the computation

    // The logbook report of point p from the open query (a click, or the newest point by
    // itself after a screen draw).
    void SacaAlarma(int32_t p, bool automatico);
    // A left click at page x outside colour-edit mode; a drop of `fuente` at page x.
    void Clic(double x);
    void Suelta(const QString& fuente, double x);

protected:
    void Dibuja(Salida& s) override;
    int32_t UltimoPunto() const override { return Res.g; }
    int32_t Eje() const override { return Res.PuntosEje; }
    void SueltaEnPunto(const QString&, int32_t) override {}
    void FijaLimites() override;
    QString ColumnasConsulta() const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void GAtrProc(Salida& s);
    TipoAtr Tipo() const { return TipoAtrDe(TipGra); }
    bool FiltroPosible() const;
};

// Puts the makers of the attribute and max-min chart windows into the launcher's table
// (charts 8 and 10 to 13).
void RegistraGraficasAtributos(TablaGraficas& t);

// The column index (1..) whose key is `clave`; 0 when none.
int ColumnaDeClave(const EstadoHoja& h, const QString& clave);

}  // namespace kstr
