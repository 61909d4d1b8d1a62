#pragma once
// The converter's own settings, in Kvert2012.ZUL beside the program (lines "Name=Value",
// Windows-1252): the legacy database password of the upgrades, ClaveLegado, which opens the
// 2012 configuration database they fill, and the expert switch Experto, which shows the hidden
// buttons of page "MDB Data". A missing file or line gives the default. The password is never
// shown, written to the report or passed on a command line.
#include <QString>

namespace kstr {

inline const QString kArchivoAjustesKvert = "Kvert2012.ZUL";
inline const QString kClaveLegadoPredeterminada = "TULIPERO";

// The legacy password of program folder `dirPrograma` (ending in "/").
QString ClaveLegado(const QString& dirPrograma);

inline const QString kAjusteExperto = "Experto";
// True when the setting Experto is "1" (default off).
bool ModoExperto(const QString& dirPrograma);

// The value of setting `nombre` (case aside), trimmed; empty when the file or the line is missing.
QString AjusteKvert(const QString& dirPrograma, const QString& nombre);

}  // namespace kstr
