#pragma once
// What opening and closing a data sheet computes, without widgets: the format and its columns
// read from the catalog, the column records and the warning for characteristics without
// settings, the sheet's storage found or created on the engine in use, the remembered
// selection, and the messages of a failed opening or closing. Every key reaches SQL as a bound
// parameter. The main window's sheet part runs these steps in the opening's order.
#include "mainwin/Contexto.h"
#include "mainwin/Cascada.h"
#include "platform/ErrorVB.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kstr {

// The environment of the sheet routines for the main program's context.
EntornoHoja EntornoDe(KstrContexto& ctx);

// The format's row: true with ctx.DescFormato set; false after the message "EOF in " and the
// query when the format has no row.
bool LeeFormatoOK(KstrContexto& ctx);
// The format's columns in position order, with their layout from CXFANCHO, into ctx.Hoja
// (column records otherwise empty); answers their number.
int LeeColumnasFormato(KstrContexto& ctx);
// The characteristic list's rows: key and description in the current language.
ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx);
// Descriptions (40 characters) and unit of each column from CAR; a missing row gives twenty
// "?" in each description and the unit "?????".
void LeeDescripciones(KstrContexto& ctx);
// The limit history (with its warning) and, for each column, its record from the catalog;
// `antes` is called with each column's index before it is read. Answers the keys of the
// columns without any settings row, each followed by two blanks.
QString CargaColumnas(KstrContexto& ctx, const std::function<void(int)>& antes);
// The warning for those columns.
QString AvisoSinConfiguracion(const KstrContexto& ctx, const QString& lista);

// Finds or creates the sheet's storage for the kind in use, with its questions and checks;
// sets the table names and StrCnxDatos. False when it stops (a cancelled question, a failed
// check or creation: their messages have been shown); database failures of its own
// statements are thrown for the opening's handler.
bool UbicaAlmacenOK(KstrContexto& ctx);
// The statements that make a new server sheet, in order: the sample table, its index (none on
// "[INFORMIX10]"), the change log and the audit table.
QStringList SentenciasNuevaHoja(const QString& tipo, const EstadoHoja& h);
// The master database query and statement of SQL Server for data catalog `catalogo`.
ConsultaLista ConsultaBaseServidor(const QString& catalogo);
QString SentenciaCreaBase(const QString& catalogo);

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
