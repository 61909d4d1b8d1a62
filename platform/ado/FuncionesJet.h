#pragma once
// The functions of the classic desktop engine's SQL that the suite's statements use, added to
// an SQLite connection: Year, Month, Day, Hour, Minute, Second, Mid, Left, Right, Len, Val,
// Nz, Int, CStr, CDbl, CLng, CInt, UCase, LCase, InStr (three arguments), Now, Date, Time
// (no argument), Format (a number or a date with a pattern), Str, Space.
#include <QString>

struct sqlite3;

namespace kstr::ado::detalle {
void RegistraFuncionesJet(sqlite3* db);
// The statement with the calls Left(...) and Right(...), which SQLite's grammar reserves for
// joins, turned into calls it accepts. Quoted texts and names are left alone.
QString AdaptaSql(const QString& sql);
}
