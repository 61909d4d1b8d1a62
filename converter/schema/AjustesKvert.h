#pragma once
// The converter's own settings, in Kvert2012.ZUL beside the program (lines "Name=Value",
// Windows-1252): only the legacy database password of the upgrades, ClaveLegado, which opens
// the 2012 configuration database they fill. A missing file or line gives the default. The
// value is never shown, written to the report or passed on a command line.
#include <QString>

namespace kstr {

inline const QString kArchivoAjustesKvert = "Kvert2012.ZUL";
inline const QString kClaveLegadoPredeterminada = "TULIPERO";

// The legacy password of program folder `dirPrograma` (ending in "/").
QString ClaveLegado(const QString& dirPrograma);

}  // namespace kstr
