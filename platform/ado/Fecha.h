#pragma once
// Dates as the embedded engine keeps them: local wall time as text "yyyy-mm-dd hh:mm:ss",
// which sorts and compares in date order.
#include <QDateTime>
#include <QString>

namespace kstr::ado {

// "yyyy-mm-dd hh:mm:ss" of the local wall time of `d` (a date alone gives 00:00:00).
QString TextoFecha(const QDateTime& d);
// The local date-time written in `texto` ("yyyy-mm-dd", "yyyy-mm-dd hh:mm", "yyyy-mm-dd
// hh:mm:ss", a 'T' in place of the blank allowed); invalid when it is none of these.
QDateTime FechaDeTexto(const char* texto, int largo);
QDateTime FechaDeTexto(const QString& texto);
// The date-time of a day count since 30 December 1899 (the classic serial date).
QDateTime FechaDeSerie(double serie);

}  // namespace kstr::ado
