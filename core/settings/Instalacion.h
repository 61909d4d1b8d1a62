#pragma once
// Installation settings (ZUL/KTInstal.ZUL): lines "Name=Value" in Windows-1252, "#" starts a
// comment line, names compared without case. A missing file leaves every default; an unknown
// name is ignored; a known name with a value it cannot take keeps its default and is listed
// in the answer so the start-up can say so.
#include "core/settings/Registros.h"

#include <QString>
#include <QStringList>

namespace kstr {

// Serial ports a COMn setting may name.
inline constexpr int kPuertosSerieInstalacion = 20;

// Reads `ruta` into `inst` (starting from the defaults). Answers one text per refused line:
// "line n: Name=Value". File errors other than a missing file throw ErrorVB.
QStringList LeeInstalacion(const QString& ruta, InstalacionRec& inst);

}  // namespace kstr
