#pragma once
// What the repair tool's benchmarks share: one temporary folder for the whole run and the
// connection string of an embedded file there without a database password.
#include <QString>
#include <QTemporaryDir>

namespace kstr::banco {

inline QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}
inline QString Carpeta() { return Dir().path() + "/"; }
inline QString Cadena(const QString& ruta) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;";
}

}  // namespace kstr::banco
