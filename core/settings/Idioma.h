#pragma once
// The language table: texts by (language, item, table), loaded once at start from KTLang.ZUL.
// T(i, t) is "text i of table t" in the current language.
#include <QString>
#include <array>
#include <vector>

namespace kstr {

class TablaIdioma {
public:
    // Sizes the table; every text starts empty.
    void Dimensiona(int idiomas, int maxItem, int maxTabla);
    void Pon(int idioma, int item, int tabla, const QString& texto);

    // Text i of table t in language `idioma` (1-based); empty when out of range.
    QString Texto(int idioma, int item, int tabla) const;
    // Text i of table t in the current language.
    QString T(int item, int tabla) const { return Texto(Idioma, item, tabla); }

    int Idiomas() const { return idiomas_; }
    int MaxItem() const { return maxItem_; }
    int MaxTabla() const { return maxTabla_; }

    int Idioma = 1;                       // current language 1..7
    QString DigitoIdioma = "1";           // Idioma as one digit
    std::array<int, 6> OrdenIdiomas{};    // the other languages in fallback order (0 = unset)
    std::array<QString, 6> OrdenIdiomasTxt{};

private:
    int idiomas_ = 0, maxItem_ = -1, maxTabla_ = -1;
    std::vector<QString> t_;  // [idioma][tabla][item]
};

}  // namespace kstr
