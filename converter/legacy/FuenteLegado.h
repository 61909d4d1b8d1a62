#pragma once
// An old configuration database as the upgrades read it, whatever stores it: its tables, the
// columns of each (name, type, size) and its rows as values in column order. A source is only
// ever read: it is opened without taking its password off, compacting it or copying it.
#include "platform/ado/Tipos.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace kstr {

class FuenteLegado {
public:
    virtual ~FuenteLegado() = default;
    virtual const QString& Ruta() const = 0;
    // The tables, in the source's order.
    virtual QStringList Tablas() = 0;
    // True when a table of that name (case aside) exists.
    bool TieneTabla(const QString& tabla);
    // The columns of `tabla` in table order; empty when it does not exist.
    virtual std::vector<ado::InfoColumna> Columnas(const QString& tabla) = 0;
    // Calls `fila` with every row of `tabla`, its values in the order of Columnas. A failure
    // throws ErrorVB.
    virtual void Filas(const QString& tabla, const std::function<void(const QVariantList&)>& fila) = 0;
};

// The old database at `ruta`, opened by what the file is: an Access (Jet) file through
// mdbtools' library, read-only (it needs no password to be read); a file of the embedded
// engine (the stand-in of an old Jet database) through the database layer with `clave`. Any
// other file is refused with ErrorVB naming it.
std::unique_ptr<FuenteLegado> AbreFuenteLegado(const QString& ruta, const QString& clave);

}  // namespace kstr
