#pragma once
// Error numbers core raises on top of the platform's (platform/ErrorVB.h: run-time, ports,
// and the database provider's in `ado::err`). Code and tests use the names.
#include "platform/ErrorVB.h"

namespace kstr::err {
constexpr long NombreNoDefinido = 500;   // a formula names no known variable
constexpr long SintaxisFormula = 1002;   // a formula that does not parse
}  // namespace kstr::err
