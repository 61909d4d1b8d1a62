#pragma once
// The limits of each column in force at any date, from the dated rows of ESP, and the fixing
// of new control limits from a chart.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>

namespace kstr {

// Replaces h.TablaSpecs with the history of every column for (machine, product), falling back
// to ("***", product), (machine, "***"), ("***", "***"); newest first, closed by an entry of
// 1 January 1900 (0, 0.5, 1, 0, 0.5, 1) unless the oldest row has that date. With `avisa`
// the keys without history are listed in one warning. Reads e.CnxConf and e.ui; database
// failures pass to the caller.
void LeeTablaSpecs(EstadoHoja& h, const QString& maquina, const QString& producto, bool avisa, const EntornoHoja& e);

namespace ado {
class Connection;
}

// The ORDER BY that reads a history newest first: by date and, among rows of one date, the
// row added last first (the embedded engine knows the order rows were added in).
QString OrdenHistoriaReciente(const ado::Connection& cnx);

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
