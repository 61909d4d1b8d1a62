#pragma once
// The status bits of the open sheet: the out-of-control and out-of-specification bits of a
// row (FLAGS 1 and 2) from its values, the range bit (FLAGS 4) of the rows changed since the
// last range monitor, and the DISPO bits of the sheet's characteristics rolled up to the
// product on the machine, the machine on its stations and the station for its users. Keys and
// dates reach SQL as bound parameters. A monitor whose date says nothing changed reads
// nothing.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}

// 31 December 2999: nothing changed since the last monitor.
QDateTime SinCambios();

// Bits 1 and 2 of a row dated `fecha`; `valor(c)` answers the row's value of characteristic c.
int BitsFila(const EstadoHoja& h, const std::function<QVariant(int)>& valor, const QDateTime& fecha);
// The FLAGS a row takes for those bits: bit 4 and the review bits kept; nullopt when unchanged.
std::optional<int> FlagsFila(const QVariant& flags, int bits);
// Recomputes bits 1 and 2 of the current row of `rs` (a record set over the sheet's columns)
// and stores the row when they change; true when stored. Failures reach the caller.
bool MonitorRow(ado::Recordset& rs, const EstadoHoja& h);

// The rows whose subgroup (or moving range, for subgroups of one) lies outside the range
// limits, among values in time order (absent values take no part).
std::vector<bool> RangosFuera(const std::vector<std::optional<double>>& valores, int subgrupo, double infR,
                              double supR);

// What the sheet's DISPO bits of one characteristic come to over rows in time order.
struct FilaMonitor {
    QDateTime fecha;
    std::optional<double> numero;   // kinds V, A
    QString texto;                  // the value as text (kind D)
    QVariant bitacora;
    int flags = 0;
};
struct ResultadoDispo {
    int dispo = 0;
    int revision = 240;   // review bits common to every status row seen
};
ResultadoDispo DispoColumna(const EstadoHoja& h, int c, const std::vector<FilaMonitor>& filas, int revision);

// The three counts of out-of-control, out-of-specification and range bits of `tabla`
// ("CXP", "PXM", "MXE") for kind `tipo`, followed by the caller's where clause.
QString ConsultaSumaDispo(const QString& tipo, const QString& tabla);

// The range monitor (every 20 minutes and at closing) and the status roll-up (at closing).
// False after their message when they fail: the date is kept, so the next run does it all.
struct AvisosMonitor {
    std::function<void(const QString&)> Caracteristica;   // the key being looked at, or the caption back
    std::function<void(bool)> Listas;                       // selection lists off while it works, on after a failure
};
// Both read the sheet `h` through `cnxDatos` (opened and closed here) and, for the roll-up,
// the catalog through e.CnxConf; `fechaCambio` is the earliest changed row date, set to
// SinCambios() when done. `pesoProm` starts the average-weight program first.
bool MonitorRangos(const EstadoHoja& h, const ClavesHoja& claves, ado::Connection& cnxDatos, QDateTime& fechaCambio,
                   bool pesoProm, const EntornoHoja& e);
bool MonitorTotal(const EstadoHoja& h, const ClavesHoja& claves, ado::Connection& cnxDatos, QDateTime& fechaCambio,
                  const EntornoHoja& e, const AvisosMonitor& avisos);

}  // namespace kstr
