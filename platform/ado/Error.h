#pragma once
// How the database layer raises its errors (numbers in `ado::err`, platform/ErrorVB.h).
// Every failure is thrown as ErrorVB(number, description, source); descriptions never hold
// a password (connection strings in them are masked).
#include "platform/ErrorVB.h"

#include <QVariant>

namespace kstr::ado {

// Source texts of the providers.
inline const QString kFuenteSqlite = "SQLite database engine";
inline const QString kFuenteOdbc = "ODBC driver manager";
inline const QString kFuenteAdo = "Database layer";

[[noreturn]] inline void Lanza(long numero, const QString& descripcion, const QString& fuente = kFuenteAdo) {
    throw ErrorVB(numero, descripcion, fuente);
}

// Two conditions a caller may pass over while the rest stops it, told apart by their kind (each
// keeps its number for messages): a name that the table or the record set does not have
// (-2147217904 from a statement, 3265 from a field), and a null where a value is required (94).
class ErrorSinColumna : public ErrorVB {
public:
    using ErrorVB::ErrorVB;
};
class ErrorNulo : public ErrorVB {
public:
    using ErrorVB::ErrorVB;
};

[[noreturn]] inline void LanzaSinColumna(long numero, const QString& descripcion, const QString& fuente = kFuenteAdo) {
    throw ErrorSinColumna(numero, descripcion, fuente);
}

// `valor` itself, or ErrorNulo naming `campo` when it is null.
inline const QVariant& Requerido(const QVariant& valor, const QString& campo) {
    if (valor.isNull())
        throw ErrorNulo(kstr::err::UsoNoValidoDeNull, "Invalid use of Null (" + campo + ").", kFuenteAdo);
    return valor;
}

}  // namespace kstr::ado
