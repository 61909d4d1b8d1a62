#pragma once
// The computation of the attribute charts (p, np, c and u) of one characteristic, and the
// grouping of the analysis query's rows into period groups that the max-min chart shares:
// each group's defectives (or defects) and units, the centre line from the data or the
// catalog, every point's control and specification limits, the counts beyond them, the
// vertical range and the run-rule bits; and the logbook report of one point. No widget and
// no database: the window reads the rows, the drawing unit paints the result.
#include "charts/AlarmaProc.h"
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// One row of the analysis query of a chart grouped by period.
struct FilaPeriodo {
    int32_t N = 0;
    QDateTime Fecha;
    QVariant Turno, Operador;       // as read (null when empty)
    QVariant Bitacora;              // null when the row has no log text
    QVariant Valor, Tamano;         // the characteristic's and the size column's values as read
    std::optional<double> Numero;   // Valor as a finite number
    bool ConValor = false;          // the row counts: any value of a verdict column, a number otherwise
    QString Llave;                  // the row's group key (LlavePeriodo)
    QString Log() const { return Bitacora.isNull() ? QString() : Bitacora.toString(); }
};

// The rows of an open analysis query from its current row to its end, each with its group key
// for `periodo`. `campoTamano` may be empty; `veredictos`: the characteristic holds text
// verdicts. The record set ends at its end.
std::vector<FilaPeriodo> LeeFilasPeriodo(ado::Recordset& rs, const QString& campo, const QString& campoTamano,
                                         const QString& periodo, bool veredictos);

// A period group. Rows without a value are passed over by the grouping and belong to the
// group of the rows before them (the first group also holds those before its first value).
struct GrupoPeriodo {
    size_t Desde = 0, Hasta = 0;      // every row of the group
    size_t Primera = 0, Ultima = 0;   // its first and its last row with a value
};
// A row with a value whose key differs from the current group's opens the next group. No
// group when no row has a value.
std::vector<GrupoPeriodo> AgrupaPeriodos(const std::vector<FilaPeriodo>& filas);

// The item of table 12 that heads the period of `letra` ("M" 30, "W" 31, "D" 32, "T" 33,
// "H" 34, "I" 35); 0 for "S" and any other letter: no heading.
int TituloPeriodo(const QString& letra);

// Right edge of the last of k points' slots when `eje` slots span xIzq..xDer.
int XUltimoPunto(int xIzq, int xDer, int k, int32_t eje);

enum class TipoAtr { P, NP, C, U };
// "ATP", "ATN", "ATC" or "ATU"; any other text is the p chart.
TipoAtr TipoAtrDe(const QString& tipGra);
// Item of table 40 of the chart's title.
int TituloAtr(TipoAtr t);

struct ParamAtr {
    TipoAtr Tipo = TipoAtr::P;
    const ColCarac* Col = nullptr;      // Anali "A" or "D", Etapa, LimMedN, Limit
    const TablaSpecsRec* Specs = nullptr;
    int ColAbs = 1, ColTamano = 1;      // the history's columns of the characteristic and the size
    // Ends of the widest specification of the analysis period, in the chart's units (the
    // caller asks the history; used when the specification limits are drawn).
    std::optional<double> EspSupMax, EspInfMin;
};

struct ResultadoAtr {
    TipoAtr Tipo = TipoAtr::P;
    int g = 0;                                 // groups: points 1..g
    std::vector<GrupoPeriodo> Grupos;          // of point i at i - 1
    // By point 1..g (entry 0 unused): defectives or defects, units, their ratio; the plotted
    // value, upper and lower control limit, upper and lower specification limit; alarm bits;
    // log notes joined by "&".
    std::vector<double> d, m, r, Val, Lsc, Lic, Lse, Lie;
    std::vector<int32_t> Bits;
    std::vector<QString> Notas;
    double DMax = 0, DMin = 0, DMedia = 0, RMax = 0, RMin = 0, RMedia = 0;
    // The box and bFijar: centre line and limits (for the p chart fractions); c and np take
    // the first point's limits, p and u the mean of the points'.
    double LineaCentral = 0, LimiteSup = 0, LimiteInf = 0;
    int Sobre = 0, Bajo = 0;                   // points above and below their limits
    double VMax = 0, VMin = 1e38;              // vertical range
    int32_t PuntosEje = 0;                     // slots across the plot (|PuntosGrafica|)
    // The p chart of stage "C" whose catalog centre line exceeds 1: nothing is drawn.
    bool CentroSobre100 = false;

    // The box's first column: largest, mean and smallest d (c, np) or r (p, u).
    std::array<double, 3> Columna1() const;
};

// The whole computation. `gp` is changed only in PuntosGrafica (AjustaEscalaH). Stage "C"
// limits and the specification limits of a group are those in force at its last row with a
// value.
ResultadoAtr CalculaAtr(const std::vector<FilaPeriodo>& filas, const ParamAtr& p, GrafParmRec& gp);

// What the logbook report of point p needs besides the rows and the groups.
struct EntradaAlarmaAtr {
    int32_t Punto = 0;
    int32_t Bits = 0;
    TipoAtr Tipo = TipoAtr::P;
    const ColCarac* Col = nullptr;          // the characteristic
    const ColCarac* ColTam = nullptr;       // the size column (its specification limits)
    QString ClaveTamano;                    // GrafParm.ColTamano
    const GrafParmRec* Gp = nullptr;
    std::function<QString(int item, int tabla)> Texto;   // interface-language texts
    std::function<QString(const QDateTime&)> Fecha;      // date in the language's form
};
// Every row of the point's group with its value (and size, for a count column) and notes,
// the rules of its bits (rule class 1 for c and np, 2 for p and u), and the reaction: limits
// by bits 1, 2, 32768 and 65536, runs by 0x2FF8, no adherence. The entry goes to the group's
// first row. Not complete when p names no group.
InformeAlarma ArmaAlarmaAtr(const std::vector<FilaPeriodo>& filas, const std::vector<GrupoPeriodo>& grupos,
                            const EntradaAlarmaAtr& e);

}  // namespace kstr
