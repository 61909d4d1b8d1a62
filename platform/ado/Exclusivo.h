#pragma once
// Internal to platform/ado: holding an embedded file for one engine alone, and its integrity
// check.
#include "platform/ado/MotorSqlite.h"

#include <QString>

namespace kstr::ado::detalle {

// Leaves write-ahead mode on `m`'s file and keeps the file locked for `m` alone until it
// closes. Another connection open on the file refuses it (3045); with `esperaMs` > 0 it is
// tried again until that time has passed.
void TomaExclusivo(MotorSqlite& m, int esperaMs);
// Throws 3049 naming `que` when the file of `m` fails its integrity check.
void Comprueba(MotorSqlite& m, const QString& que);

}  // namespace kstr::ado::detalle
