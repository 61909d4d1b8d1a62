#pragma once
// The routers' writer: one accepted value into the data sheet of its format, machine and
// product, into the newest row while it is young enough and its column empty, else into a
// new row. The sheet is located as the station locates it.
#include "routers/RuteadorContexto.h"

#include <QDateTime>
#include <QString>

namespace kstr {

struct Medida {
    QString Forma, Maqui, Produ, Carac, Fecha, Hora, Opera, Valor;
    double DTMP = 300;   // seconds within which the newest row is reused
};

// Outcome codes of a write.
namespace grabaRuteador {
constexpr int Grabado = 0, SinFormato = 1, SinMaquina = 2, SinHoja = 3;
constexpr int SinNumero = 4;   // a value without a leading number for a numeric column: nothing written
}  // namespace grabaRuteador

// Writes `m` at the moment `ahora` (whole seconds are kept): a new row takes that moment as
// its date, the shift of that same moment and the operator; a reused row keeps its own. A text
// column takes the value as read; a numeric one the number it begins with (blanks, tabs and
// line feeds ignored, "." as decimal point). Answers a code above; any other failure (the
// database, a missing column or table, a refused value) throws, nothing written.
int GrabaKSTR(RuteadorContexto& ctx, const Medida& m, const QDateTime& ahora);

// The number a value gives a numeric column, and whether it begins with one.
double NumeroDeValor(const QString& valor, bool* hay = nullptr);

}  // namespace kstr
