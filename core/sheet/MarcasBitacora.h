#pragma once
// Point marks in the log text of a sample row: "*" + characteristic key, set and cleared from
// the charts and read by the status monitor. A mark is matched as a whole word: "*A1" is not
// found inside "*A10".
#include <QString>
#include <QVariant>

namespace kstr {

namespace ado {
class Recordset;
}

// Position of the first whole occurrence of `marca` in `texto`, -1 when there is none.
qsizetype BuscaMarca(const QString& texto, const QString& marca);
inline bool TieneMarca(const QString& texto, const QString& marca) { return BuscaMarca(texto, marca) >= 0; }

// True when the log text withdraws the value of column `clave` from a report's statistics:
// it holds "@" + key + " <RA>", or, when `tambienME`, "@" + key + " <ME>" (the compliance
// reports honour both). A null or empty text withdraws nothing.
bool RetiraDeEstadistica(const QString& bitacora, const QString& clave, bool tambienME = false);

// The log text with its first whole occurrence of `marca` removed (with the blank that
// joined it), or with the mark appended after a blank to the trimmed text when it had none.
// A null or empty text becomes the mark alone; an empty result is null.
QVariant AlternaMarca(const QVariant& bitacora, const QString& marca);

// In the analysed rows `rs`, the row of sample number `n` gets its mark toggled and is stored
// at once. Nothing happens when no row has that number; failures pass to the caller.
void BitaGrabaML(ado::Recordset& rs, long n, const QString& marca);

}  // namespace kstr
