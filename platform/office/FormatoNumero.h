#pragma once
// Number format codes of a workbook and the text they show for a value: "General", fixed
// decimals ("0.00"), thousands ("#,##0"), percent ("0.0%"), scientific ("0.00E+00"), dates and
// times ("yyyy-mm-dd", "d-mmm-yy", "h:mm:ss", "[h]:mm"), text ("@"), literal texts and up to four
// sections. Colours, conditions and locale tags are passed over; fractions ("# ?/?") and any
// other code the suite does not know show the value as "General" does. Month and day names
// are English, as the file format's own default locale.
#include <QDateTime>
#include <QString>

namespace kstr::office {

// The code of a built-in format number (0..49); empty for a number that has none.
QString FormatoIntegrado(int id);
// Whether `formato` shows a date or a time.
bool EsFormatoFecha(const QString& formato);
// The text `formato` shows for the number `v`.
QString FormateaNumero(double v, const QString& formato);
// The text `formato` shows for the text `t` (its text section, else the text as it is).
QString FormateaTexto(const QString& t, const QString& formato);

// Day numbers of the 1900 date system (1 = 1900-01-01, with its phantom 29 February 1900).
double NumeroDeFecha(const QDateTime& f);
QDateTime FechaDeNumero(double n);

}  // namespace kstr::office
