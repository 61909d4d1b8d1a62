#pragma once
// What the runs of the server pages share: the walk of the linked sheets, the labels they end
// with, and the questions asked before a run (the page kept busy: PaginaMigracion.h).
#include "converter/schema/PaginaMigracion.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace kstr {

// Every sheet the catalog open in `conf` links: the formats in key order, each format's
// products (FXP), each product's machines (PXM), the generic key "***" passed over. For each
// format `alFormato` (when given) is called once its key is in p.txtFormato; for each sheet its
// keys are written into `p` and echoed, lblCuantos counts it, and `hoja` is called. The query
// in hand is kept in `consulta` for the caller's message; errors reach the caller.
void RecorreHojasEnlazadas(ado::Connection& conf, PaginaMigracion& p, ProgresoMigracion& progreso,
                           const std::function<void()>& hoja, QString& consulta,
                           const std::function<void()>& alFormato = {});

// lblFile shows the time of day (the system's time form) and " FIN" after a run that reached
// its end, " Detenido" after one that stopped; lblRegs is emptied.
void FinCorrida(ProgresoMigracion& progreso, bool completa);

// True when the user confirms the sample dates of a run, shown with English month names
// ("Del 2000-Jan-1 00:00:00 al …"); the caller has checked that both are dates.
bool ConfirmaFechas(Interaccion& ui, const QDateTime& inicio, const QDateTime& fin, const QString& titulo);

// True when rows may be added to `destino`, which holds some (they would be doubled, the
// samples with new numbers): asked once per run, the answer kept in `respuesta`.
bool AgregaFilas(Interaccion& ui, std::optional<bool>& respuesta, const QString& destino, const QString& titulo);

}  // namespace kstr
