#pragma once
// Installation settings (ZUL/KTInstal.ZUL): lines "Name=Value" in Windows-1252, "#" starts a
// comment line, names compared without case. A missing file leaves every default; an unknown
// name is ignored; a known name with a value it cannot take keeps its default and is listed
// in the answer so the start-up can say so. A file that is there but damaged is never read
// as defaults: an empty file, one in another encoding or holding bytes that are no text, one
// whose last line has no line end (cut), and one that does not set NivelSeguridad to 1 or 2
// (its default is the weaker policy) are refused.
#include "core/settings/Registros.h"

#include <QString>
#include <QStringList>

namespace kstr {

// Serial ports a COMn setting may name.
inline constexpr int kPuertosSerieInstalacion = 20;

// Reads `ruta` into `inst` (starting from the defaults). Answers one text per refused line:
// "line n: Name=Value". File errors other than a missing file throw ErrorVB, and so does a
// damaged file (13, naming the file and what is wrong with it).
QStringList LeeInstalacion(const QString& ruta, InstalacionRec& inst);
// Throws the damaged-file error (13) that names `archivo` ("The ... settings file") and
// `ruta` when `bytes` are no text file of whole lines (empty, another encoding, a byte that
// is not text, cut short).
void CompruebaArchivoAjustes(const QByteArray& bytes, const QString& ruta, const QString& archivo);

}  // namespace kstr
