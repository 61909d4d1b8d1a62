#pragma once
// The limits of each column in force at any date, from the dated rows of ESP, and the fixing
// of new control limits from a chart.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <functional>

namespace kstr {

// Replaces h.TablaSpecs with the history of every column for (machine, product), falling back
// to ("***", product), (machine, "***"), ("***", "***"); newest first, closed by an entry of
// 1 January 1900 (0, 0.5, 1, 0, 0.5, 1) unless the oldest row has that date. With `avisa`
// the keys without history are listed in one warning. Reads e.CnxConf and e.ui; database
// failures pass to the caller.
void LeeTablaSpecs(EstadoHoja& h, const QString& maquina, const QString& producto, bool avisa, const EntornoHoja& e);

// The same as LeeTablaSpecs, reading the rows of all the columns in one query (a batch of
// kColumnasPorConsulta columns each).
void LeeTablaSpecsDeUnaVez(EstadoHoja& h, const QString& maquina, const QString& producto, bool avisa,
                           const EntornoHoja& e);

namespace ado {
class Connection;
class Recordset;
}

// Columns of one catalog query of FilasCatalogo.
constexpr int kColumnasPorConsulta = 200;
// Opens on `rs` the rows of catalog table `tabla` (CXP or ESP, whose keys are <tabla>MAQUI,
// <tabla>PRODU and <tabla>CARAC) for the keys of columns desde..hasta of `h` and for
// (machine, product) or their wildcards "***", the keys bound, ended by `orden`; then calls
// `cada(col, rango)` on each row once for each column whose key the row holds. `rango` is the
// place of the row's (machine, product) among the fallbacks: 0 both its own, 1 machine "***",
// 2 product "***", 3 both "***". The catalog compares the keys as it always does.
void FilasCatalogo(ado::Connection& cnx, const QString& tabla, const EstadoHoja& h, int desde, int hasta,
                   const QString& maquina, const QString& producto, const QString& orden, ado::Recordset& rs,
                   const std::function<void(int col, int rango)>& cada);

// The ORDER BY that reads a history newest first: by date and, among rows of one date, the
// row added last first (the embedded engine knows the order rows were added in).
QString OrdenHistoriaReciente(const ado::Connection& cnx);

// The entry of column `col` in force at `fecha` (the newest not after it), or none (also when
// the column is out of range).
const HistEsp* Vigente(const TablaSpecsRec& t, int col, const QDateTime& fecha);

// The value of the entry in force at `fecha` for column `col`; the defaults 0, 0.5, 1 when no
// entry is (or the column is out of range).
double LInfE(const TablaSpecsRec& t, int col, const QDateTime& fecha);
double LMedE(const TablaSpecsRec& t, int col, const QDateTime& fecha);
double LSupE(const TablaSpecsRec& t, int col, const QDateTime& fecha);
double LInfN(const TablaSpecsRec& t, int col, const QDateTime& fecha);
double LMedN(const TablaSpecsRec& t, int col, const QDateTime& fecha);
double LSupN(const TablaSpecsRec& t, int col, const QDateTime& fecha);

// The smallest lower (largest upper) specification limit in force at any moment of
// desde..hasta. When no entry was in force at the start, a warning names the column and the
// period (through `ui` when given) and the default 0 (1) is answered.
double LInfEMin(const EstadoHoja& h, int col, const QDateTime& desde, const QDateTime& hasta,
                Interaccion* ui, const TablaIdioma* lang);
double LSupEMax(const EstadoHoja& h, int col, const QDateTime& desde, const QDateTime& hasta,
                Interaccion* ui, const TablaIdioma* lang);

// Makes (lower, central, upper) the control limits of column `col` from `fecha` on, once the
// user says Yes: CXP row updated with stage "C" (warning when it is gone), one ESP row
// appended whose specification limits are those of the newest ESP row of the same keys, or
// the column record's own when there is none; the history reloaded. The keys follow the
// column's Origen and the sheet's machine and product. Reads e.CnxConf, e.ui, e.Lang.
void FijarLimites(EstadoHoja& h, int col, const QDateTime& fecha, double inferior, double central, double superior,
                  const EntornoHoja& e);

// x rounded to `decimales` places, halves away from zero.
double RedondeaDecimales(double x, int decimales);

}  // namespace kstr
