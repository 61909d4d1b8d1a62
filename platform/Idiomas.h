#pragma once
// The suite's interface languages by number (1 Spanish, 2 English, 3 Portuguese, 4 German,
// 5 Dutch, 6 French, 7 Italian) as the platform's own parts need them: month names as the
// suite writes dates, and the locale for Qt's names of days and months.
#include <QLocale>
#include <QString>

namespace kstr {

// The three-letter name of month `mes` (1..12) in language `idioma` ("dic", "Dec", "dez" …),
// as every date of the interface and of the printed pages writes it; "" for a month or a
// language outside the table.
QString MesCorto(int mes, int idioma);

// The locale of language `idioma`; the system's for a number outside 1..7.
QLocale LocaleIdioma(int idioma);

}  // namespace kstr
