#pragma once
// The column records the converter makes a format's sheets with, read from the catalog on
// any engine: the characteristics of the format that CAR holds, in column order, with the
// width their CXFANCHO gives and the analysis kind their CXP row gives. Keys are bound.
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

// Characters of a text column for a CXFANCHO value: 14 for 2, 30 for 3, 9 for 1, empty or
// any other value.
int16_t LargoDeAncho(const QVariant& cxfAncho);

// The columns of format `formato` (trimmed by the caller): CXF joined with CAR by key, in
// CXFPOSIC order; Clave trimmed, Ancho as stored (1 when empty), Largo by LargoDeAncho and
// no analysis kind yet. Element 0 is unused, as in EstadoHoja::Columnas.
std::vector<ColCarac> CamposFormato(ado::Connection& conf, const QString& formato);

// The analysis kind of column `clave` on (`producto`, `maquina`): the first character of
// CXPANALI of the first CXP row found for (product, machine), (product, "***"), ("***",
// machine), ("***", "***"); "L" when none of them exists.
QString AnalisisCxp(ado::Connection& conf, const QString& producto, const QString& maquina, const QString& clave);

// Sets Anali of columns 1.. of `columnas` by AnalisisCxp.
void AnalisisColumnas(ado::Connection& conf, std::vector<ColCarac>& columnas, const QString& producto,
                      const QString& maquina);

}  // namespace kstr
