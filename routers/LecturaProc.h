#pragma once
// What a router does with one value a reader has just read, without the window: the monitor
// line, the capture check, the bounded monitor box, and the writer's error messages.
#include "routers/Ruteador.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <exception>

namespace kstr {

class ErrorVB;
class TablaIdioma;

// A reader's failure with its number: an ErrorVB as it is, anything else without a number.
ErrorVB ComoErrorVB(const std::exception& e);

// The number a reading stands for in the capture check: blanks ignored, "." as decimal
// point, the number the text begins with; 0 when it begins with none.
double NumeroLectura(const QString& valor);

// The keys a reading is written under, as found (untrimmed).
struct ClavesLectura {
    QString Opera, Forma, Maqui, Produ, Carac;
};

// The monitor line of a reading of clock `relox` on channel `canal` at `cuando`, keys fitted
// to `anchos` (operator, station, machine, product, format, characteristic): always 97
// characters. `fuera` marks a value outside the capture limits.
QString LineaMonitor(int relox, int canal, const QDateTime& cuando, const ClavesLectura& k,
                     const std::array<int, 6>& anchos, const QString& valor, bool fuera);
// The line of a reading whose channel has no row in the channels taken.
QString LineaSinCanal(int relox, int canal, const QString& valor);
// A line that tells `texto` about clock `relox` and channel `canal`.
QString LineaAviso(int relox, int canal, const QString& texto);
// The line of a value the writer refused because it is no number: `aviso` and the value.
QString LineaSinNumero(int relox, int canal, const QString& valor, const QString& aviso);

// The monitor box's text after `linea`: with fewer than `capacidad` lines the line is
// appended, otherwise the oldest line goes first (a capacity of zero or less keeps only the
// newest line). Every line ends in CR LF.
QString AgregaLinea(const QString& texto, const QString& linea, int capacidad);
// Lines a box of `altoTwips` holds: Int((height - 90) / 210).
int CapacidadMonitor(double altoTwips);

// The writer's message for error code `codigo` (1 to 3) of channel `canal`; empty for 0.
QString MensajeGrabacion(const TablaIdioma& lang, int tabla, int codigo, int canal, const QString& dirDatos,
                         const QString& forma, const QString& maqui, const QString& produ);

}  // namespace kstr
