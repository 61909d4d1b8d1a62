#pragma once
// The SQL router's reader: for every channel of a clock it runs the channel's query on the
// database its connection string reaches (any ODBC data source), takes the first column of
// the first row as the value and, where the channel names them, its keys from columns of that
// row, and hands them to the window's reading check. The query's placeholders are replaced
// first.
#include <QDateTime>
#include <QString>
#include <array>
#include <functional>

namespace kstr {

class TavRuteador;
struct RuteadorContexto;

// The newest file of folder `ruta` matching `patron` ("?" any one character; plain files
// only; a tie keeps the first listed): its name without the folder, or empty. When none
// matches, `avisa` is told which were looked for where.
QString ArchivoMasReciente(const QString& ruta, const QString& patron, const std::function<void(const QString&)>& avisa);

// `cadena` with the first "*NOWTIME*" replaced by the time three minutes before `ahora`
// (hh:mm:ss), the first "*NOWDATE*" by the date of `ahora` itself (yymmdd: at 00:01:30 the
// time is the day before's and the date already today's), and the first "*RSVIEW1*" to
// "*RSVIEW3*" by the first 8 characters of the newest day file (yymmdd?W.DBF of `ahora`'s
// date) in that production line's folder of `carpetas` (empty without a folder). Later
// occurrences stay as they are.
QString Interpreta(const QString& cadena, const QDateTime& ahora, const std::array<QString, 3>& carpetas,
                   const std::function<void(const QString&)>& avisa);

// Clock `reloj`'s read in the SQL router's window: each of its channels in order; a channel
// that fails is told in the router's timed box (its connection string's password masked) and
// the next one is read.
void LeeRelojSQL(TavRuteador& w, RuteadorContexto& ctx, int reloj);

}  // namespace kstr
