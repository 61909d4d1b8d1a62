#pragma once
// Whether a stratified view would split its column by that column's own values.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

namespace kstr {

// The stored stratification column, as the stratified views settle it, is column `colAbs`
// itself. Nothing is written.
bool EstratificaPorSiMisma(const GrafParmRec& gp, const EstadoHoja& h, int colAbs);

}  // namespace kstr
