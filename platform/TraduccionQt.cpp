#include "platform/TraduccionQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace kstr {

bool InstalaTraduccionQt(int idioma) {
    static QTranslator* actual = nullptr;
    auto nueva = std::make_unique<QTranslator>();
    const QLocale l(idioma == 1 ? QLocale::Spanish : QLocale::English);
    if (!nueva->load(l, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    if (actual) {
        QCoreApplication::removeTranslator(actual);
        delete actual;
    }
    actual = nueva.release();
    QCoreApplication::installTranslator(actual);
    return true;
}

}  // namespace kstr
