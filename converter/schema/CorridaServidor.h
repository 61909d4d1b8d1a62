#pragma once
// What the runs of the server pages share: the labels they end with, and the question asked
// before rows are added to a target that holds some (the page kept busy: PaginaMigracion.h).
#include "converter/schema/PaginaMigracion.h"
#include "platform/Interaccion.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kstr {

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
