/*
 * Keeps the texts of all languages in one flat vector sized by Dimensiona; Pon and Texto share the
 * same bounds test and index formula, so a position outside the table is ignored on writing and
 * reads as empty.
 */
#include "core/settings/Idioma.h"

namespace kstr {

void TablaIdioma::Dimensiona(int idiomas, int maxItem, int maxTabla) {
    idiomas_ = std::max(0, idiomas);
    maxItem_ = std::max(-1, maxItem);
    maxTabla_ = std::max(-1, maxTabla);
    t_.assign(size_t(idiomas_) * size_t(maxTabla_ + 1) * size_t(maxItem_ + 1), QString());
}

void TablaIdioma::Pon(int idioma, int item, int tabla, const QString& texto) {
    if (idioma < 1 || idioma > idiomas_ || item < 0 || item > maxItem_ || tabla < 0 || tabla > maxTabla_) return;
    // With maxTabla 1 and maxItem 2, language 2, item 1, table 1 lands at (1 * 2 + 1) * 3 + 1 =
    // 10.
    t_[(size_t(idioma - 1) * size_t(maxTabla_ + 1) + size_t(tabla)) * size_t(maxItem_ + 1) + size_t(item)] = texto;
}

QString TablaIdioma::Texto(int idioma, int item, int tabla) const {
    if (idioma < 1 || idioma > idiomas_ || item < 0 || item > maxItem_ || tabla < 0 || tabla > maxTabla_) return {};
    return t_[(size_t(idioma - 1) * size_t(maxTabla_ + 1) + size_t(tabla)) * size_t(maxItem_ + 1) + size_t(item)];
}

}  // namespace kstr
