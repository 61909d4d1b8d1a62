#pragma once
// What the customer reports read of each sheet of the scope walk (core/sheet/RecorridoAlcance):
// its sample query over a manufacturing or an expiry window with the data selection's filter,
// and the chosen columns of the data selection's list by that sheet's own format.
#include "core/settings/Registros.h"
#include "core/sheet/RecorridoAlcance.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace kstr::cli {

// What the reports need of the program. `Hoja` gives ui, Lang, the configuration connection
// and the program folder; its Cnx is copied by the walk, never changed.
struct EntornoCliente {
    EntornoHoja Hoja;
    const SeleDataRec* SeleData = nullptr;   // filter and column list
};

// The walk over `formatos`, `maquinas` and `productos` (already adjusted) with the
// environment's records and progress line.
AlcanceRecorrido AlcanceCliente(const EntornoCliente& e, const QStringList& formatos, const QStringList& maquinas,
                                const QStringList& productos);

// The sheet's rows with Fecha from `desde` to `hasta` (or, by expiry, CADUCI from the "yymmdd"
// text of `desde` to that of `hasta`), the filter as a checked condition, ordered by Fecha, N.
// A filter the sheet cannot take throws ErrorVB -2147217900.
ado::Recordset ConsultaCliente(HojaRecorrida& h, const QDateTime& desde, const QDateTime& hasta, bool caducidad,
                               const QString& filtro);

// The chosen columns of `lista` (every column when it is empty) by the columns of `h`, in
// position order.
std::vector<int> ElegidasCliente(const EstadoHoja& h, const QString& lista);

}  // namespace kstr::cli
