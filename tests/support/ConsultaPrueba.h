#pragma once
// Direct reads and writes of a database file for checking what the programs stored.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kstr::test {

// The first value of the first row of `sql` on `c`; empty when there is no row.
inline QVariant PrimerValor(ado::Connection& c, const QString& sql, const QVariantList& p = {}) {
    ado::Recordset rs;
    rs.Open(sql, c, p);
    return rs.Eof() ? QVariant() : rs.Value(0);
}

// The same through a connection of its own to `cadena`.
inline QVariant PrimerValor(const QString& cadena, const QString& sql, const QVariantList& p = {}) {
    ado::Connection c;
    c.Open(cadena);
    return PrimerValor(c, sql, p);
}

// Runs `sql` through a connection of its own to `cadena`.
inline void Ejecuta(const QString& cadena, const QString& sql, const QVariantList& p = {}) {
    ado::Connection c;
    c.Open(cadena);
    c.Execute(sql, p);
}

}  // namespace kstr::test
