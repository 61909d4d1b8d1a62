#pragma once
// What the customer reports share: the customer's calendar (weeks begin on Saturday, week 1
// is the week that holds 1 January), the check of a typed year and week against the calendar
// file before its date windows are taken, the report file's unique name, and the windows of
// one run as a list.
#include "core/settings/Registros.h"
#include "platform/Interaccion.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace kstr::cli {

// A week of the calendar.
struct SemanaRol {
    int Anio = 0, Semana = 0;
};
// The first day of week 1 of `anio`: the Saturday on or before 1 January.
QDate InicioAnioRol(int anio);
// The week that holds `d`; the days of late December that share a week with 1 January
// belong to week 1 of the next year.
SemanaRol SemanaDe(const QDate& d);

// One report period: a start and an end date-time, both included.
struct Ventana {
    QDateTime Inicio, Fin;
};
// The report's periods from the data selection's windows: 5 weekly (week, week before, month,
// quarter and year to the week's end), 4 monthly (month, month before, quarter and year to
// the month's end).
std::vector<Ventana> VentanasDe(const SeleDataRec& s, bool mensual);

// Sets the date windows of `s` for the typed year and week from the calendar file `ruta`
// (weekly, or the month that the calendar gives that week). Answers false, after one message
// and with `s` untouched, when the year or the week is not a whole number, the file cannot be
// read, one of its lines has fewer than 11 items (the file and line are named), or a window
// the report needs is missing from it.
bool PeriodosRol(const QString& ruta, const QString& anio, const QString& semana, bool mensual, SeleDataRec& s,
                 Interaccion& ui);

// A new, empty report file in `dirDatos`: the first three characters of the user key
// (trimmed) followed by the seconds since midnight, without extension; "_2", "_3" ... are
// added when that name is taken, so that two runs never share a file. Empty when the folder
// cannot take a file.
QString NuevoArchivoReporte(const QString& dirDatos, const QString& usuario, double segundos);
// Deletes `ruta` when it names a file in `dirDatos`; anything else is left alone.
void BorraArchivoReporte(QString& ruta, const QString& dirDatos);
// Writes the report lines (CR LF, the code page of the report files) into `ruta`.
void GrabaReporte(const QString& ruta, const QStringList& lineas);

}  // namespace kstr::cli
