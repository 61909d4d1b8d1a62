#pragma once
// What opening and closing a data sheet computes, without widgets: the format and its columns
// read from the catalog, the column records and the warning for characteristics without
// settings, the sheet's storage found or created on the engine in use, the remembered
// selection, and the messages of a failed opening or closing. Every key reaches SQL as a bound
// parameter. The main window's sheet part runs these steps in the opening's order.
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/Monitor.h"
#include "mainwin/Contexto.h"
#include "mainwin/Cascada.h"
#include "platform/ErrorVB.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kstr {

// The environment of the sheet routines for the main program's context, and its selection.
EntornoHoja EntornoDe(KstrContexto& ctx);
ClavesHoja ClavesDe(const KstrContexto& ctx);

// The shared sheet routines (core/sheet) on the context's sheet, connections and selection.
int LeeColumnasFormato(KstrContexto& ctx);
void LeeDescripciones(KstrContexto& ctx);
bool UbicaAlmacenOK(KstrContexto& ctx);
bool MonitorRangos(KstrContexto& ctx);
bool MonitorTotal(KstrContexto& ctx, const AvisosMonitor& avisos);

// The format's row: true with ctx.DescFormato set; false after the message "EOF in " and the
// query when the format has no row.
bool LeeFormatoOK(KstrContexto& ctx);
// The characteristic list's rows: key and description in the current language.
ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx);
// The limit history (with its warning) and, for each column, its record from the catalog;
// `antes` is called with each column's index before it is read. Answers the keys of the
// columns without any settings row, each followed by two blanks.
QString CargaColumnas(KstrContexto& ctx, const std::function<void(int)>& antes);
// The warning for those columns.
QString AvisoSinConfiguracion(const KstrContexto& ctx, const QString& lista);


// The remembered selection: the user's station, the station's machine, the machine's product
// and format, each row updated only when it exists.
void RecuerdaSeleccion(KstrContexto& ctx);

// The data selection reset for a new sheet.
void ReiniciaSeleData(KstrContexto& ctx);

// Failures of the opening: the numbers passed over (the step is skipped), and the message of
// any other, with its icon; `termina` when the program must end after it.
bool PasaPorAltoApertura(long numero);
struct FallaApertura {
    QString texto;
    int estilo = mb::Critical;
    bool termina = false;
};
FallaApertura MensajeFallaApertura(const ErrorVB& e, const KstrContexto& ctx);

// Failures of the closing: the numbers passed over, and the message of any other.
bool PasaPorAltoCierre(long numero);
QString MensajeFallaCierre(const ErrorVB& e, const KstrContexto& ctx);

}  // namespace kstr
