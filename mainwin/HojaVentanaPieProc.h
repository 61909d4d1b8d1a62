#pragma once
// The sheet's footer, colours and review marks as data: what each footer label shows for the
// current column at the current row's date (its limits in force then, coloured by how they lie
// to each other), the status colours of rows and the colours of characteristic cells by their
// values, and the review bit a supervisor's click sets or clears. Colours are numbers of the
// colour code: backgrounds 1 to 5, text colours 11 to 15.
#include "mainwin/Contexto.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kstr {

// The colour of code `codigo` in the context's colour code; an invalid colour for any other.
QColor ColorDeCodigo(const KstrContexto& ctx, int codigo);

struct EtiquetaPie {
    QString texto;
    std::optional<bool> visible;   // unchanged when absent
    int frente = 0;   // 11..15, 0 = unchanged
    int fondo = 0;    // 1..5, 0 = unchanged
};

struct PieHoja {
    QString Nume, Nomb, Capt, Form, Anal, Etap, Crit, TMue;
    EtiquetaPie USpL, LSpL, UCoL, LCoL, UInL, LInL;
    std::optional<QString> TextoCara;   // the characteristic list's text
    std::optional<QString> Origen;      // caption of the settings button
};

// The footer for a change to grid column `k` at date `d` (the whole footer). With
// `capturaDirecta` off an automatic column says so.
PieHoja PieColumna(const KstrContexto& ctx, int k, const QDateTime& d, bool capturaDirecta);
// The part a row change refreshes for characteristic `c`: name line and limits, into `p`.
void PieFila(PieHoja& p, const KstrContexto& ctx, int c, const QDateTime& d);

// Status colours of a row: text colour and background for the three status bits of FLAGS.
struct ColoresEstado {
    int frente, fondo;
};
// `celda` selects the sample-number cell's text colour for a row without status.
ColoresEstado ColoresDeEstado(int flags, bool celda);

// The style of a row for the current user: none (the grid's own) when the user has no
// review bit or has reviewed the row.
std::optional<ColoresEstado> EstiloFilaHoja(int flags, int bitRevision);
// The style of the cell of grid column `k` with text `texto` in a row of FLAGS `flags` dated
// `fecha` (invalid when FECHA is not a date); none keeps the grid's own style.
std::optional<ColoresEstado> EstiloCeldaHoja(const KstrContexto& ctx, int k, const QString& texto, int flags,
                                             const QDateTime& fecha);

// The FLAGS a supervisor's click leaves: the review bit set on a row with status, cleared on a
// reviewed row; nullopt when nothing changes (a row without status).
std::optional<int> FlagsTrasRevision(int flags, int bitRevision);

}  // namespace kstr
