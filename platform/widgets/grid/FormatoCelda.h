#pragma once
// How a grid column shows a value: the classic format patterns of number and date columns
// ("##0.000", "#,##0.00", "0.0%", "0.00E+00", "d-mmm-yyyy  hh:mm:ss", sections split by ';')
// and the classic input masks turned into Qt's. The decimal point is always '.', as in
// the suite's files; month and day names come from the interface language.
#include <QString>
#include <QVariant>

namespace kstr {

// The value formatted with the pattern. A null value gives "" (or the fourth section).
// A text that does not read as a number is shown unchanged under a number pattern; a
// text that reads as a date is formatted under a date pattern. An empty pattern gives the
// plain form: numbers in their shortest exact form, dates "yyyy-mm-dd hh:nn:ss".
QString FormatoCelda(const QVariant& valor, const QString& patron);

// The interface language (1..7) whose names mmm/mmmm/ddd/dddd write: mmm as every date of
// the suite writes the month (`MesCorto`). Until set, or for another number, the system's.
void PonIdiomaFechas(int idioma);

// True when the pattern formats dates (holds d, m, y, h, n or s outside quotes).
bool EsPatronFecha(const QString& patron);

// A classic input mask (# digit, 9 optional digit, ? letter, A alphanumeric, a optional
// alphanumeric, & any character, C optional character, < > case, \ literal) written in Qt's
// QLineEdit notation. Other characters stay literal.
QString MascaraQt(const QString& mascara);

}  // namespace kstr
