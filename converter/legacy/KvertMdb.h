#pragma once
// The upgrades from the old configuration databases: version 1.5 (Kvert15a12) and versions
// 2001 to 2008 (Kvert01_08a12). Each empties the 2012 catalog tables and fills them with the
// old rows whose keys are all given, column by column under the same names (a 2012 column
// the old table lacks keeps its default), merges the instrument connections, brings the
// users' rights to the 2012 layout (old passwords stored hashed), and then seeds or copies
// the limit history. The old database is only read; the run works on a copy of the target
// that replaces it only when the run completes.
#include "converter/legacy/CorridaKvert.h"

namespace kstr {

FinKvert Kvert15a12(const EntradaKvert& e);
// e.VersionAnterior: 2001, 2002, 2003, 2005 or 2008.
FinKvert Kvert01_08a12(const EntradaKvert& e);

}  // namespace kstr
