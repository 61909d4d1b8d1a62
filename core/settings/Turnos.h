#pragma once
// The shift table of KTTurn.ZUL: a count, then rows of (shift key, end time hhnn) ascending
// by end time, the last ending at 2400 and the first belonging to the shift that runs past
// midnight.
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

namespace kstr {

struct TurnoRec {
    QString Clave;
    int Fin = 0;        // end time as hhnn
    QString FinTexto;   // the same as "hh:nn"
};

struct TurnosRec {
    std::vector<TurnoRec> Filas;   // rows 1..n are Filas[0..n-1]
    int Numero() const { return int(Filas.size()); }
    // The daily start time of periods: the end time of row 1 ("" with no rows).
    QString Inicio() const { return Filas.empty() ? QString() : Filas.front().FinTexto; }
};

// "hh:nn" of an end time hhnn (630 gives 06:30, 5 gives 00:05).
QString HoraTurno(int hhnn);
// Reads KTTurn.ZUL; throws ErrorVB naming the file when it is missing, short or malformed.
void LeeTurnos(const QString& ruta, TurnosRec& t);
// Rewrites KTTurn.ZUL: the row count, then one line "key, hhnn" per row.
void GrabaTurnos(const QString& ruta, const TurnosRec& t);
// The key of the shift in force at `hora`: the first row whose end time is greater than the
// time as hhnn; a single blank when none is.
QString TurnoDe(const TurnosRec& t, const QTime& hora);
// The same for a time given as the number hhnn (2400 and later: a single blank).
QString TurnoDe(const TurnosRec& t, int hhnn);

}  // namespace kstr
