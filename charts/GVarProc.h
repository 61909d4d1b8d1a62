#pragma once
// The computation of the X-R, X-S and individuals chart: from the rows of the analysis query
// of one characteristic it builds the limit segments, each segment's points, statistics,
// control limits, trend line and alarm bits, and the capability index of the newest segment.
// No widget and no database: the window reads the rows, the drawing unit paints the result.
#include "charts/Ranuras.h"
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

enum class ModoGVar { IRm, XR, XS };

// One row of the analysis query.
struct FilaGVar {
    int32_t N = 0;
    QVariant FechaV;                // FECHA as the query gives it (read by Fecha())
    QVariant Bitacora;              // null when the row has no log text
    std::optional<double> Valor;    // the characteristic's value
    QVariant Etiqueta;              // the label column's value (label kind "C")
    QDateTime Fecha() const;
    QString Log() const { return Bitacora.isNull() ? QString() : Bitacora.toString(); }
};

// The value a row gives a point: a finite number; null and any other value give none.
std::optional<double> ValorPunto(const QVariant& v);
// Rows of an open analysis query: `campo` is the characteristic's column; `campoEtiqueta`,
// when not empty, the label column. The record set ends at its end.
std::vector<FilaGVar> LeeFilasGVar(ado::Recordset& rs, const QString& campo, const QString& campoEtiqueta = QString());

// What the computation needs besides the rows.
struct ParamGVar {
    int Tag = 1;                    // chart number: 1 X-R, any other X-S (subgroups only)
    const ColCarac* Col = nullptr;  // TSubG, Etapa, Limit, Clave
    const TablaSpecsRec* Specs = nullptr;   // limit history, column ColAbs
    int ColAbs = 1;
    const GrafParmRec* Gp = nullptr;        // options and run-rule tables
    QDateTime FechaFin;             // specification limits of the capability index
    int32_t RenFin = 0;             // last sample of the slice (0: the last row's N)
    // Widest specification limits of the selection, taken into the upper scale when the
    // specification limits are drawn (the caller asks the history for them).
    std::optional<double> EspInfMin, EspSupMax;
};

struct TramoGVar {
    int32_t PuntoIni = 0, PuntoFin = 0;   // chart-wide point numbers (incomplete point included)
    int32_t NIni = 0, NFin = 0;           // first and last sample number
    size_t FilaIni = 0, FilaFin = 0;      // the same as indexes into the rows
    int Valores = 0;                      // non-null values
    int k = 0;                            // plotted points: values (I-Rm), complete subgroups
    bool Dibujable = false;               // k >= 2 (I-Rm) or k >= 1
    bool Incompleto = false;              // values not a multiple of the subgroup size
    // Statistics and limits.
    double Media = 0;                     // centre of the upper panel (catalog centre in stage "C")
    double MediaDatos = 0;                // mean of the points
    double Disp = 0;                      // centre of the lower panel: MR, R or S
    double LclX = 0, UclX = 0, LclD = 0, UclD = 0;
    double Ordenada = 0, Pendiente = 0;   // centre at point i: Ordenada + Pendiente i
    double Sigma = 0;                     // sigma of the capability index
    // Points 1..k (index 0 unused).
    std::vector<double> X, D, LSE, LIE;
    std::vector<size_t> FilaUltima;       // row of the point's last sample
    std::vector<std::vector<size_t>> FilasPunto;   // rows of the point's values
    std::vector<bool> Cap;                // last sample's note holds "CAP"
    std::vector<int32_t> BitsX, BitsD;
    int SobreX = 0, BajoX = 0, SobreD = 0, BajoD = 0;
    double MaxX = -1e38, MinX = 1e38, MaxD = -1e38, MinD = 1e38, MediaD = 0;

    double CentroEn(double i) const { return Ordenada + Pendiente * i; }
};

struct ResultadoGVar {
    ModoGVar Modo = ModoGVar::XR;
    int n = 1;                             // subgroup size
    int32_t Puntos = 0;                    // point starts of the whole chart (incomplete included)
    int32_t PuntosEje = 0;                 // slots across the plot (|PuntosGrafica|)
    std::vector<TramoGVar> Tramos;         // drawn and skipped segments, in order
    // Alarm bits by chart-wide point 0..Puntos and panel 1 (X), 2 (dispersion).
    std::vector<std::array<int32_t, 3>> Alarma2;
    bool Incompleto = false;               // some segment ends in an incomplete subgroup
    // Scales of the two panels over every segment.
    double MaxX = -1e38, MinX = 1e38, MaxD = -1e38, MinD = 1e38;
    // The window's values of the last segment computed.
    double MediaX = 0, RangoMedio = 0, LInfXR = 0, LSupXR = 0, LInfXS = 0, LSupXS = 0;
    // Capability of the last drawn segment: texts for the legend and the index that the
    // automatic alarm check compares with the minimum.
    QString TextoCp, TextoCpk;             // TextoCp empty: no Cp written
    double Indice = 0;
    bool HayTramo = false;

    // Number of the last point of the last drawn segment (0 when none): the newest complete point.
    int32_t UltimoPuntoCompleto() const;
    // The drawn segment that holds chart-wide point p, or nullptr.
    const TramoGVar* TramoDe(int32_t p) const;
};

// The whole computation; `gp` is left unchanged.
ResultadoGVar CalculaGVar(const std::vector<FilaGVar>& filas, const ParamGVar& p, GrafParmRec& gp);

// The automatic check after a screen draw: the newest complete point gets the capability bit
// when the index is below `cpMin`; answers that point when it carries any bit, else 0.
int32_t PuntoAlarmaAutomatica(ResultadoGVar& r, double cpMin);

// The row (index into `filas`) of the first sample of chart-wide point p (1..), counting only
// rows with a value; nullopt when there is none.
std::optional<size_t> FilaInicioPunto(const std::vector<FilaGVar>& filas, int n, int32_t p);
// Sample numbers of point p: its sample (n = 1) or the next n samples with a value from its
// first one.
std::vector<int32_t> MuestrasPunto(const std::vector<FilaGVar>& filas, int n, int32_t p);

// The filter text after the points of `muestras` are dropped from the chart: the numbers go
// first into an existing "N not in(" list, or a new list is joined to the filter.
QString FiltroSinMuestras(const QString& filtro, const std::vector<int32_t>& muestras);

// Capability index of a chart's data from its sigma and mean and the specification limits
// in force: kind "B" Cp and the index from the nearer limit over 3 sigma, "S" and "I" the
// index from their one limit over `sigmas` sigma (Cp shown "-"), any other kind index 0 and
// no Cp. A sigma below 1e-7 shows "-" for both and gives the index 9.99.
struct HabilidadGrafica {
    bool Plano = false;             // sigma below 1e-7
    bool ConCp = false;             // kind "B": Cp holds a value
    bool CpGuion = false;           // kinds "S" and "I": Cp shown "-"
    double Cp = 0, Indice = 0;
};
// The capability basis `indiceHab` (GrafParm.IndiceHab) is the overall one: "PP" or "1/PP".
bool BaseTotal(const QString& indiceHab);
// Sample standard deviation (divisor cuenta - 1) of `cuenta` values of sum `suma` and sum of
// squares `cuadrados`; 0 below two values or for a variance not above 0.
double DesviacionTotal(double suma, double cuadrados, long cuenta);
HabilidadGrafica HabilidadDe(double sigma, double media, double lse, double lie, const QString& tipo, double sigmas);
// The legend's texts of `h` in the chart's formats (`cp` empty: no Cp written).
void TextosHabilidad(const HabilidadGrafica& h, const QString& fmtCp, const QString& fmtCpk, QString& cp, QString& cpk);

// Panel titles (items of table 27) by mode and stage.
std::array<int, 2> TitulosPaneles(ModoGVar m, const QString& etapa);

}  // namespace kstr
