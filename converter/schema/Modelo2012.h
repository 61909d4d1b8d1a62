#pragma once
// The 2012 model configuration database that the upgrade of server catalogs copies from:
// KSTR2012.MDB of the program folder, with the sixteen catalog tables of the 2012 structure,
// one instrument connection per device code the suite decodes and no lookup lists (the suite
// ships none). It is made by this code when missing, never shipped as a file.
#include <QString>
#include <QStringList>

namespace kstr {

inline const QString kArchivoModelo2012 = "KSTR2012.MDB";

// The device codes the model holds an INS row for: every code that the main program or the
// station decodes by a rule of its own and that fits the key (8 characters), in order.
QStringList CodigosModelo2012();

// Makes the model at `ruta` (which must not exist) with `clave` as its database password.
// Throws ErrorVB on failure; a half-made file is removed.
void CreaModelo2012(const QString& ruta, const QString& clave);

// The statement that seeds the limit history ESP with one row per CXP row. `fecha` is the
// date item as it stands in the statement: the quoted literal by default, "?" where the
// date is bound.
QString SQLTablaESP(const QString& fecha = "'1-1-2000'");

}  // namespace kstr
