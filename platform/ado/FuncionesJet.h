#pragma once
// The functions of the classic desktop engine's SQL that the suite's statements use, added to
// an SQLite connection: Year, Month, Day, Hour, Minute, Second, Mid, Left, Right, Len, Val,
// Nz, Int, CStr, CDbl, CLng, CInt, UCase, LCase, InStr (three arguments), Now, Date, Time
// (no argument), Format (a number or a date with a pattern), Str, Space.
struct sqlite3;

namespace kstr::ado::detalle {
void RegistraFuncionesJet(sqlite3* db);
}
