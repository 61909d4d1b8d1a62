#pragma once
// Direct reads and writes of a database file for checking what the programs stored.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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

// The rows of `sql` on `c`, each as its values joined by "|" (dates as yyyy-MM-dd hh:mm:ss).
inline QStringList FilasTexto(ado::Connection& c, const QString& sql, const QVariantList& p = {}) {
    ado::Recordset rs;
    QStringList r;
    for (rs.Open(sql, c, p); !rs.Eof(); rs.MoveNext()) {
        QStringList v;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant& x = rs.Value(i);
            v << (x.typeId() == QMetaType::QDateTime ? x.toDateTime().toString("yyyy-MM-dd hh:mm:ss") : x.toString());
        }
        r << v.join("|");
    }
    return r;
}

// Runs `sql` through a connection of its own to `cadena`.
inline void Ejecuta(const QString& cadena, const QString& sql, const QVariantList& p = {}) {
    ado::Connection c;
    c.Open(cadena);
    c.Execute(sql, p);
}

}  // namespace kstr::test
