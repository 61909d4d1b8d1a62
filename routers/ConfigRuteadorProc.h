#pragma once
// The chooser of the acquisition configuration database of a router, without its window: the
// paths TavDirec.ZUL lists (the station's file), the check that a chosen database holds the
// router's clock and channel tables, and the rewrite of TavDirec.ZUL with it first.
#include "routers/RuteadorContexto.h"

#include <QString>
#include <QStringList>

namespace kstr {

// The paths listed: every item (Excel router) or the first seven (SQL, DDE). Throws ErrorVB
// when TavDirec.ZUL cannot be read.
QStringList ListaConfRuteador(const RuteadorContexto& ctx);

// Accepts the chooser's text: the path it names (RutaElegida), opened with the suite's
// database password; both router tables must open. Then TavDirec.ZUL is replaced at once
// with that path first (LineasTavDirec; the Excel router keeps every other entry). False after
// the refusal's message (the path, two line feeds and the refusal text); the file unchanged.
// `ruta` receives the path taken.
bool AceptaConfRuteador(RuteadorContexto& ctx, const QString& texto, const QStringList& lista, QString& ruta);

// The refusal text of the router's chooser.
QString RechazoConfRuteador(const RuteadorContexto& ctx);
// Shows a message of the chooser as the router shows them (the Excel and SQL routers' close
// by themselves, the DDE router's waits).
void AvisoConfRuteador(RuteadorContexto& ctx, const QString& texto);

}  // namespace kstr
