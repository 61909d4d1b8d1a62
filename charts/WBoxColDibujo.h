#pragma once
// The drawing of the box-and-whisker views through the output layer: a horizontal box of a
// column against both or one of its specification limits, and a vertical box of one stratum
// on the common scale of the stratified chart.
#include "charts/WBoxColProc.h"
#include "core/output/Salida.h"
#include "core/settings/Registros.h"

namespace kstr {

struct PanelCaja {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int FilasRejilla = 1;
    QString Titulo;
    bool Atributo = false;   // an attribute column: a one-sided scale does not go below 0
};

// DibujaCajaBilateral: nothing when USL - LSL <= 0; "<4" when the box has too few values.
// `gp`'s scale ends are set from the limits with the automatic scale.
void DibujaCajaBilateral(Salida& s, const PanelCaja& p, const CajaValores& c, double lie, double lse, GrafParmRec& gp);
// DibujaCajaUnilateral: `superior` for an upper limit only; `nominal` the column's nominal.
void DibujaCajaUnilateral(Salida& s, bool superior, const PanelCaja& p, const CajaValores& c, double limite,
                          double nominal, GrafParmRec& gp);
// DibujaCajaEstrato: one vertical box on the scale min..max, its stratum and indices under it.
void DibujaCajaEstrato(Salida& s, int x1, int y1, int x2, int y2, const CajaValores& c, double lie, double lse,
                       double minimo, double maximo, const QString& tipo, const QString& estrato,
                       const GrafParmRec& gp);

}  // namespace kstr
