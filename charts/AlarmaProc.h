#pragma once
// The report of one chart point for the logbook, without widgets: the point's samples with
// date, shift, operator, value and log notes, the subgroup statistics, the customer-profile
// test of the subgroup mean against the nominal, the run rules that fired (one line per
// alarm bit, under the title of its panel), and the reaction the bits call for: which
// reaction flags are raised and which document the highest class raised names.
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

// One row of the analysis query as the report reads it.
struct FilaAlarma {
    int32_t N = 0;
    QDateTime Fecha;
    QString Turno, Operador;
    QVariant Bitacora;   // null when the row has no log text
    std::optional<double> Valor;   // none when the row has no numeric value of the characteristic
};
// The rows of an open analysis query from its first row; `campo` is the characteristic's
// column; values that are not numbers count as none, as in the chart. The record set is
// left at its end.
std::vector<FilaAlarma> LeeFilasAlarma(ado::Recordset& rs, const QString& campo);

// Flags and document of the reaction to a point's bits (panel 1 and 2).
struct ReaccionAlarma {
    bool Limites = false, Corridas = false, Adhesion = false;
    QString Documento;   // trimmed; empty: nothing to open
};
// Limits: bits 1, 2 on either panel or 32768, 65536 on panel 1; runs: 0x2FF8; adherence:
// 0x1004. The document is that of the highest class raised (limits over runs over
// adherence), also when that one is empty.
ReaccionAlarma ReaccionDe(int32_t bits1, int32_t bits2, const ColCarac& c);

// What the report needs besides the rows.
struct EntradaAlarma {
    int32_t Punto = 0;                    // 1-based, as plotted
    int32_t Bits1 = 0, Bits2 = 0;         // alarm bits of the point on panel 1 and 2
    const ColCarac* Col = nullptr;
    const GrafParmRec* Gp = nullptr;      // rule tables (k and m of each line)
    int Tag = 1;                          // chart number: 1 X-R, any other X-S
    int32_t RenIni = 0;                   // first sample of the analysis range
    bool PerfilBrevia = false;            // the customer profile with the mean test
    bool SangraTitulos = true;            // a blank before each panel title of the alarm text
    std::function<QString(int item, int tabla)> Texto;   // interface-language texts
    std::function<QString(const QDateTime&)> Fecha;      // date in the language's form
    std::function<double(int32_t gl, double p)> TStudent;   // Student t quantile
};

struct InformeAlarma {
    // False when the point's samples could not be read whole (no such row, or a subgroup
    // running past the last row): nothing is to be shown.
    bool Completo = false;
    QString Titulo, Mensaje, Alarma;
    int32_t nReg = 0;                     // sample the log entry goes to
    ReaccionAlarma Reaccion;
};
// Pieces of the report shared by the chart windows. A sample line: N right-aligned in 7,
// TAB, date, TAB, five blanks, shift, TAB, operator, TAB, value (no line break).
QString LineaMuestra(int32_t n, const QString& fecha, const QString& turno, const QString& operador,
                     const QString& valor);
// The characteristic's log entry of a row, one line, in blocks of 40 characters, each on a
// line of its own after a TAB.
QString LineasNota(const QString& bitacora, const QString& clave);
// The line of alarm bit `bit`: a run rule with its k and m of rule class `clase`, or the
// capability or specification line ending in `valor`; empty for a bit that names no rule.
QString LineaRegla(int32_t bit, int clase, const GrafParmRec& gp, const std::function<QString(int item, int tabla)>& texto,
                   const QString& valor);

InformeAlarma ArmaAlarma(const std::vector<FilaAlarma>& filas, const EntradaAlarma& e);

// The rule class of a panel (1 the values, 2 the dispersion) for subgroup size n.
int ClaseRegla(int panel, int n);
// Test of the class that sets alarm bit `bit` (0 for the capability and specification bits)
// and the item of table 45 that names it.
int PruebaDeBit(int32_t bit);
int TextoDeBit(int32_t bit);
// The panel's title item of table 27.
int TituloPanel(int panel, int n, int tag, const QString& etapa);

}  // namespace kstr
