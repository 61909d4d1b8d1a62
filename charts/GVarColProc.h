#pragma once
// The computation of the collective views, without widgets: the grid of panels by panel
// count, one read of the analysis rows that serves every panel, the small X-R (or I-Rm)
// panel of one column with its limit segments, limits, scales, alarm bits and capability
// text, and the strata of a grouping expression: their query (the filter checked, every value
// bound) and the query of one stratum's rows (the stratum value bound as a parameter).
#include "charts/GVarProc.h"
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/RangoAnalisis.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// Columns and rows of the grid for e panels (0 x 0 for none; 16 x 16 past 256).
struct RejillaPaneles {
    int Columnas = 0, Filas = 0;
};
RejillaPaneles RejillaDe(int paneles);

// The rows of one read of the analysis query, with the values of the chosen columns.
struct TablaCol {
    std::vector<int32_t> N;
    std::vector<QDateTime> Fecha;
    std::vector<QString> Log;
    std::vector<QVariant> Etiqueta;                          // label column (empty when none)
    std::vector<std::vector<std::optional<double>>> Valores;  // [column of `claves`][row]
    size_t Filas() const { return N.size(); }
};
// Reads `rs` to its end once: N, FECHA, BITACORA, the columns `claves` (as numbers) and,
// when not empty, the label column.
TablaCol LeeTablaCol(ado::Recordset& rs, const QStringList& claves, const QString& claveEtiqueta = QString());

// One limit segment of a panel.
struct TramoCol {
    int32_t NIni = 0, NFin = 0;
    int32_t PuntoIni = 0, PuntoFin = 0;
    size_t FilaIni = 0, FilaFin = 0;
    bool Omitido = true;         // too few values (n = 1) or no complete subgroup
    int k = 0;                   // points: values or complete subgroups
    double Media = 0, RangoMedio = 0, Sigma = 0;
    double CL = 0, UCL = 0, LCL = 0;            // X area; centre at point i: Ordenada + Pendiente i
    double Ordenada = 0, Pendiente = 0;
    double CLR = 0, UCLR = 0, LCLR = 0;         // range area
    int kFin = 0;                // point at which the drawn centre line ends (k, or k' of the last)
    // Points 1..k (index 0 unused): value or mean, range, USL and LSL at the point's date, its
    // last row, alarm bits of both areas.
    std::vector<double> X, R, LSE, LIE;
    std::vector<size_t> Fila;
    std::vector<int32_t> BitsX, BitsR;
    double CentroEn(double i) const { return Ordenada + Pendiente * i; }
};

struct PanelXR {
    int n = 1;
    int32_t Puntos = 0;          // points begun
    int32_t P = 1;               // slots across the panel
    std::vector<TramoCol> Tramos;
    double MaxX = -1e38, MinX = 1e38, MaxR = -1e38, MinR = 1e38;
    bool ConTitulo = false;      // the last segment is drawn: title and capability text
    QString TextoCap;            // "Cpk: 1.234", "Ppk: -" ...
    // The alarm bits of the whole panel by point 1..Puntos, area 1 (X) and 2 (range).
    std::vector<std::array<int32_t, 3>> Alarma2;
};

// What a panel needs besides the rows.
struct ParamPanel {
    const ColCarac* Col = nullptr;
    const TablaSpecsRec* Specs = nullptr;
    int ColAbs = 1;
    QDateTime FechaFin;                         // limits of the capability text and catalog limits
    int32_t RenFin = 0;                         // last sample of the slice
    std::optional<double> EspInfMin, EspSupMax;   // widen the X scale when the limits are drawn
};

// The panel of column `valores` (a column of `t`); `gp` is read only.
PanelXR CalculaPanelXR(const TablaCol& t, const std::vector<std::optional<double>>& valores, const ParamPanel& p,
                       const GrafParmRec& gp);

// The capability text of a segment's mean and sigma by limit kind.
QString TextoCapacidadPanel(double media, double sigma, double lse, double lie, const QString& tipo,
                            const QString& indice);

// ---- strata ----

// The stratification column as the views settle it: FECHA, TURNO and OPERADOR count as text;
// a key naming no column of the sheet becomes column 1's (written into `gp`).
struct ColumnaEstrato {
    QString Clave;
    QString Anali;   // "" for the fixed columns
};
ColumnaEstrato SettleEstrato(GrafParmRec& gp, const EstadoHoja& h);

struct Estrato {
    QVariant Valor;   // ESTRATO, as the query gives it
    long Cuenta = 0;
    QVariant Maxi, Mini;
};
// The strata query of the slice: the analysis query's date window and checked filter, the
// sample numbers ren, the stratification column not null; grouped and ordered by the
// expression `expr`. With `columnaMaxMin` also the largest and smallest value of that column.
// Throws ErrorVB -2147217900 when the filter does not pass the check.
ConsultaAnalisis ArmaConsultaEstratos(const QString& tipo, const EstadoHoja& h, const SeleDataRec& s,
                                      const Renglones& ren, const QString& expr, const QString& columnaEstrato,
                                      const QString& columnaMaxMin = QString());
std::vector<Estrato> LeeEstratos(ado::Recordset& rs);
// The analysis query of `columnas` limited to the rows whose expression equals `valor`.
ConsultaAnalisis ArmaConsultaDeEstrato(const QString& columnas, const EstadoHoja& h, const QString& tipo,
                                       const SeleDataRec& s, const QString& expr, const QVariant& valor);
// The stratum's value as the titles show it.
QString TextoEstrato(const QVariant& v);

}  // namespace kstr
