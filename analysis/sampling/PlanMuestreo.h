#pragma once
// What the four sampling-plan windows share without widgets: the bounds of their settings in
// the chart parameters, the sample window they put into the data selection (the newest
// values up to the grid's row), and the common page: value panel, plot frame, OC curve,
// axes and titles, full or compact.
#include "core/output/Salida.h"
#include "core/settings/Registros.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// The level codes of each plan, in the order the dialogs list them.
const QStringList& Niveles105();    // S1 S2 S3 S4 I II III
const QStringList& Niveles414();    // I .. V
const QStringList& NivelesZ19();    // S3 S4 I II III
// A level stands only when it is one of the codes, exactly; anything else (an empty text,
// "1", "SII") becomes `omision`.
QString NivelAceptado(const QString& nivel, const QStringList& codigos, const QString& omision);

// The bounds of each plan's settings, in place. `ventana`: the window's bounds (ANSI Z1.9
// batch size at least 3 instead of 2; an unknown MIL-STD-1916 stage becomes "N").
void AjustaPlan105(GrafParmRec& g);
void AjustaPlan414(GrafParmRec& g);
void AjustaPlanZ19(GrafParmRec& g, bool ventana);
void AjustaPlan1916(GrafParmRec& g, bool ventana);

// The sample window of a plan of n values on a characteristic of subgroup size `subgrupo`:
// start mode 5 with k the smallest whole number such that k x subgroup >= n, end mode 3.
void VentanaMuestra(SeleDataRec& sd, long n, int subgrupo);

// One pass over the column's values in query order (nulls included, as null variants).
using PasoCampo = std::function<void(const std::function<void(const QVariant&)>& valor)>;

// One row of a sample window's query.
struct FilaMuestra {
    int32_t N = 0;
    QDateTime Fecha;
    QVariant Valor;
};
// The rows of an open query from its current row to its end: sample number, time stamp and
// the value of `campo` (null where the query has no such column).
std::vector<FilaMuestra> LeeFilasMuestra(ado::Recordset& rs, const QString& campo);
// The sample of a window, in row order: the rows numbered renIni..renFin (0 leaves that end
// open) that hold a value; with `ultimos` > 0 only the newest `ultimos` of them. The window's
// query reads by time stamp and can bring rows of the same second from outside the window:
// they are left out here.
std::vector<FilaMuestra> MuestraVentana(const std::vector<FilaMuestra>& filas, int32_t renIni, int32_t renFin,
                                        long ultimos);
// A walk over the values of `m`.
PasoCampo PasoDeMuestra(const std::vector<FilaMuestra>& m);
// `sd` naming the rows of sample `m` in a page's header: the time stamps of its first and last
// row (`sd` unchanged for an empty sample).
void NombraMuestra(SeleDataRec& sd, const std::vector<FilaMuestra>& m);

// The page all plan windows draw on, positions in the 640 x 480 page.
struct PaginaPlan {
    bool Compacta = false;      // monitor right on the screen: no header, no OC table
    int PanelArriba = 84, PanelAbajo = 470;
    int Arriba = 106, Abajo = 413;   // plot area, y
    int EjeDerecho = 360;            // x of the rejection labels
    double PMax = 1;                 // right end of the p axis (percent)
    std::vector<double> Marcas;      // values of the p-axis marks j = 0..8, at x = 53 + 35 j
    int PasoMarcas = 35;             // x step of the marks
    int DivisionesX = 16;            // grid divisions across
    int TituloPAbajo = 43;           // the p title below the plot, full page
    QString TituloP, TituloPa, TituloRechazo;
    std::function<void()> Encabezado;   // the header band (full page)
    // What the plan alone decides besides (its OC curve and table, its values in the panel),
    // drawn and kept with the page; `ClaveFijo` must name all it depends on.
    std::function<void()> Fijo;
    QString ClaveFijo;
};
// A key part for numbers: their bytes, hashed.
QString ClaveNumeros(const void* datos, size_t bytes);
// Background, header, panel, frame and grid, axes and titles.
void DibujaPaginaPlan(Salida& s, const PaginaPlan& p);
// The OC curve through (p, Pa) points, p in percent, Pa 0..1, in palette colour 10.
void CurvaOC(Salida& s, const PaginaPlan& p, const std::vector<std::pair<double, double>>& puntos);
// The table of five OC points (p in percent, Pa) below the verdict of the attributes pages:
// the black verdict frame, heads texts 12 to 16 of table 30, rows of p, rejection and Pa.
void TablaPuntosOC(Salida& s, int idioma, const std::array<std::pair<double, double>, 5>& filas);

}  // namespace kstr
