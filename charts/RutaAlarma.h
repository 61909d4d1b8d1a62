#pragma once
// The road from a chart point into the logbook: the point's report is built from the open
// analysis query, the logbook window is shown modally on the point's sample (forced and
// signed as the caller asks), and afterwards the characteristic's reaction document for
// the class of alarm is opened: a file with the desktop's program, or the reaction texts.
// Also the options dialog of the chart windows. A missing document or text is told and
// never stops the chart.
#include "charts/AlarmaProc.h"
#include "mainwin/Contexto.h"

class QWidget;

namespace kstr {

class GrVar;
class MarcoGrafica;

// Puts the alarm road and the options dialog into the chart frame's seams.
void RegistraRutaAlarma();

// The report of point p of `w` (its query open): logbook and reaction. `automatico` is the
// check of the newest point after a screen draw: the logbook then needs a signature and an
// entry as the run-rule options say; a click asks for neither.
void SacaAlarma(GrVar& w, int32_t p, bool automatico);

// The road of point p of any chart window `w` (its query open): the report of `e` on the
// rows of the query (the column record, rule tables, first sample and date and t routines
// are filled here; a missing `e.Texto` takes the interface language), the logbook and its
// change-log entry, and, when `reaccion`, the reaction document. Reports its own failures
// with the window's name.
void MuestraAlarma(MarcoGrafica& w, EntradaAlarma e, bool automatico, bool reaccion = true);
// The logbook of a report built for window `w` (its query open) on the report's sample, then,
// when `reaccion`, the reaction document; a changed entry goes to the sheet's change log. Errors pass to the
// caller.
void AbreBitacora(MarcoGrafica& w, const InformeAlarma& inf, bool automatico, bool reaccion = true);

// Raises the context's reaction flags as `r` says and opens its document for column
// `colAbs` (nothing when colAbs < 1 or the document is empty).
void AbreReaccion(KstrContexto& ctx, const ReaccionAlarma& r, int colAbs, QWidget* padre);

}  // namespace kstr
