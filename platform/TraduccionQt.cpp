#include "platform/TraduccionQt.h"

#include "platform/Idiomas.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace kstr {

namespace {
// Texts of the file dialog that Qt's Spanish translation lacks (the kinds of entry).
class TraduccionFaltante : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* contexto, const char* texto, const char*, int) const override {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0) return {};
        static const QHash<QByteArray, QString> textos = {
            {"Folder", "Carpeta"}, {"Drive", "Unidad"}, {"Shortcut", "Acceso directo"}, {"Unknown", "Desconocido"}};
        return textos.value(texto);
    }
};
}  // namespace

bool InstalaTraduccionQt(int idioma) {
    static QTranslator* actual = nullptr;
    static TraduccionFaltante faltante;
    auto nueva = std::make_unique<QTranslator>();
    const QLocale l(idioma == 1 ? QLocale::Spanish : QLocale::English);
    if (!nueva->load(l, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    if (actual) {
        QCoreApplication::removeTranslator(actual);
        delete actual;
    }
    QCoreApplication::removeTranslator(&faltante);
    actual = nueva.release();
    if (idioma == 1) QCoreApplication::installTranslator(&faltante);
    QCoreApplication::installTranslator(actual);
    QLocale::setDefault(LocaleIdioma(idioma));
    return true;
}

}  // namespace kstr
