#pragma once
// The language file KTLang.ZUL and the company file KTCompa.ZUL: UTF-16LE text with the
// byte-order mark FF FE and CR LF line ends. Programs open them read-only; only the language
// dialog opens the language file for writing, to change the current-language digit.
#include "core/settings/Idioma.h"
#include "platform/Interaccion.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>

namespace kstr {

// One open UTF-16 file.
class ArchivoUnicode {
public:
    // Opens `ruta` and reads its first two bytes: "OK" for the byte-order mark FF FE, else that
    // 16-bit value (low byte first) as decimal text ("0" for a file shorter than two bytes).
    // The file stays open either way. Throws ErrorVB 53 when missing, 75 when it cannot open.
    QString Abre(const QString& ruta, bool escritura = false);
    // Next line: 16-bit units up to LF or the end of the file, without CR and LF; "" at the end.
    QString LeeLinea();
    bool Fin() const;
    // Writes the text as 16-bit units, then CR LF (file opened for writing).
    void GrabaLinea(const QString& texto);
    // Writes raw bytes at `posicion` (file opened for writing).
    void GrabaBytes(qint64 posicion, const QByteArray& bytes);
    void Cierra();

private:
    QFile f_;
    QByteArray datos_;     // whole file when opened read-only
    qsizetype p_ = 0;
    bool escritura_ = false;
};

// OpenUnicode / LineInputUnicode / GrabaLineaUni in their usual spelling.
inline QString OpenUnicode(const QString& ruta, ArchivoUnicode& f, bool escritura = false) {
    return f.Abre(ruta, escritura);
}
inline QString LineInputUnicode(ArchivoUnicode& f) { return f.LeeLinea(); }
inline void GrabaLineaUni(ArchivoUnicode& f, const QString& texto) { f.GrabaLinea(texto); }

// The six other languages in fallback order for language 1..7 (all 0 outside).
std::array<int, 6> OrdenDeIdiomas(int idioma);

// Loads `dirParam` + "KTLang.ZUL" into `tabla` for edition "KT" or "KV" and sets Idioma,
// DigitoIdioma and OrdenIdiomas. A file without the byte-order mark, with a table number out
// of order, that ends inside a table or whose header does not fit is reported (fixed texts)
// and answered false: the caller ends the program.
bool InitIdioma(const QString& dirParam, const QString& edicion, TablaIdioma& tabla, Interaccion& ui);

// Makes `idioma` (1..7) the language of the next start: rewrites only the character after
// the byte-order mark. Throws ErrorVB on a file error or a file without the mark.
void GrabaIdiomaActual(const QString& rutaLang, int idioma);

}  // namespace kstr
