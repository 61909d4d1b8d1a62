#pragma once
// How the database layer raises its errors (numbers in `ado::err`, platform/ErrorVB.h).
// Every failure is thrown as ErrorVB(number, description, source); descriptions never hold
// a password (connection strings in them are masked).
#include "platform/ErrorVB.h"

namespace kstr::ado {

// Source texts of the providers.
inline const QString kFuenteSqlite = "SQLite database engine";
inline const QString kFuenteOdbc = "ODBC driver manager";
inline const QString kFuenteAdo = "Database layer";

[[noreturn]] inline void Lanza(long numero, const QString& descripcion, const QString& fuente = kFuenteAdo) {
    throw ErrorVB(numero, descripcion, fuente);
}

}  // namespace kstr::ado
