#include "platform/Idiomas.h"

namespace kstr {

QString MesCorto(int mes, int idioma) {
    static const char* const meses[7][12] = {
        {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"},
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
        {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
        {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
        {"jan", "fév", "mar", "avr", "mai", "jun", "jul", "aoû", "sep", "oct", "nov", "déc"},
        {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
    };
    if (mes < 1 || mes > 12 || idioma < 1 || idioma > 7) return {};
    return QString::fromUtf8(meses[idioma - 1][mes - 1]);
}

QLocale LocaleIdioma(int idioma) {
    switch (idioma) {
        case 1: return QLocale(QLocale::Spanish, QLocale::Spain);
        case 2: return QLocale(QLocale::English, QLocale::UnitedStates);
        case 3: return QLocale(QLocale::Portuguese, QLocale::Portugal);
        case 4: return QLocale(QLocale::German, QLocale::Germany);
        case 5: return QLocale(QLocale::Dutch, QLocale::Netherlands);
        case 6: return QLocale(QLocale::French, QLocale::France);
        case 7: return QLocale(QLocale::Italian, QLocale::Italy);
        default: return QLocale::system();
    }
}

}  // namespace kstr
