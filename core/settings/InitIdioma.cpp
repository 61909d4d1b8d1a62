/*
 * Reads and writes UTF-16LE text files and loads the language table from one of them. InitIdioma
 * opens the file, takes four header lines (current language, highest table, highest item, number
 * of languages), then fills one table after another up to its END line. It builds a local table
 * and hands it over only once the whole file has been read, so a failed load leaves the caller's
 * table as it was. GrabaIdiomaActual later changes the language digit in place. Reading works on
 * the whole file in memory, while writing goes through the open file and its position.
 */
#include "core/settings/InitIdioma.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QFileInfo>

namespace kstr {

// ---- ArchivoUnicode ----

QString ArchivoUnicode::Abre(const QString& ruta, bool escritura) {
    // Closing first resets the buffer and the read position, so one object can open several files
    // in turn.
    Cierra();
    const QString real = BuscaArchivo(ruta);
    if (!QFileInfo::exists(real)) throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + ruta, "kstr");
    escritura_ = escritura;
    f_.setFileName(real);
    if (!f_.open(escritura ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + ruta, "kstr");
    QByteArray bom;
    if (escritura) {
        bom = f_.read(2);
    } else {
        datos_ = f_.readAll();
        f_.close();
        bom = datos_.left(2);
        // Reading starts after the first two bytes, whether or not they are the mark; the caller
        // decides from the answer if the file is usable.
        p_ = bom.size();
    }
    unsigned v = 0;
    if (bom.size() > 0) v = static_cast<unsigned char>(bom[0]);
    if (bom.size() > 1) v |= unsigned(static_cast<unsigned char>(bom[1])) << 8;
    // The bytes FF FE combine low byte first to 0xFEFF. The mark in the other order, FE FF, gives
    // 0xFFFE and is answered as "65534".
    return v == 0xFEFF ? QString("OK") : QString::number(v);
}

bool ArchivoUnicode::Fin() const {
    if (escritura_) return !f_.isOpen() || f_.bytesAvailable() < 2;
    // At least two bytes must remain for one more unit, so a single odd byte at the end counts as
    // the end of the file.
    return p_ + 1 >= datos_.size();
}

QString ArchivoUnicode::LeeLinea() {
    QString r;
    if (!escritura_) {
        const char* d = datos_.constData();
        const qsizetype n = datos_.size();
        qsizetype inicio = p_;
        // Scan for LF as a 16-bit unit, then copy the line's units at once.
        while (p_ + 1 < n && !(d[p_] == '\n' && d[p_ + 1] == 0)) p_ += 2;
        r = QString::fromUtf16(reinterpret_cast<const char16_t*>(d + inicio), (p_ - inicio) / 2);
        // Steps over the LF just found; without one the position goes to the very end, which also
        // drops an odd last byte.
        if (p_ + 1 < n) p_ += 2;
        else p_ = n;
    } else {
        // Reads unit by unit so that the file position stays right after the LF, where a following
        // write continues.
        while (f_.isOpen() && f_.bytesAvailable() >= 2) {
            QByteArray u = f_.read(2);
            char16_t c = char16_t(static_cast<unsigned char>(u[0]) | (static_cast<unsigned char>(u[1]) << 8));
            if (c == '\n') break;
            r += QChar(c);
        }
    }
    // Removes every CR in the line, not just the one before the LF.
    r.remove(QChar('\r'));
    return r;
}

void ArchivoUnicode::GrabaLinea(const QString& texto) {
    if (!escritura_ || !f_.isOpen()) throw ErrorVB(err::NumeroArchivoIncorrecto, "Bad file mode", "kstr");
    QByteArray b;
    for (QChar c : texto) b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // The length is given because the literal contains zero bytes; without it the append would
    // stop after the CR.
    b.append("\r\0\n\0", 4);
    if (f_.write(b) != b.size()) throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + f_.fileName(), "kstr");
}

void ArchivoUnicode::GrabaBytes(qint64 posicion, const QByteArray& bytes) {
    if (!escritura_ || !f_.isOpen()) throw ErrorVB(err::NumeroArchivoIncorrecto, "Bad file mode", "kstr");
    // The flush makes a failed disk write show up here as an error instead of passing unnoticed at
    // closing.
    if (!f_.seek(posicion) || f_.write(bytes) != bytes.size() || !f_.flush())
        throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + f_.fileName(), "kstr");
}

void ArchivoUnicode::Cierra() {
    if (f_.isOpen()) f_.close();
    datos_.clear();
    p_ = 0;
}

// ---- language table ----

std::array<int, 6> OrdenDeIdiomas(int idioma) {
    // Languages 4 and 5 fall back to each other first, and the others start with 2, or with 1 for
    // language 2 itself. An unknown language gets six zeros.
    switch (idioma) {
        case 1: return {2, 3, 4, 5, 6, 7};
        case 2: return {1, 3, 4, 5, 6, 7};
        case 3: return {2, 1, 4, 5, 6, 7};
        case 4: return {5, 2, 1, 3, 6, 7};
        case 5: return {4, 2, 1, 3, 6, 7};
        case 6: return {2, 1, 3, 4, 5, 7};
        case 7: return {2, 1, 3, 4, 5, 6};
        default: return {};
    }
}

namespace {
// Carries a finished message to the catch at the end of InitIdioma, which shows it and answers
// false. An ErrorVB from opening the file is not caught there and reaches the caller.
struct FalloIdioma {
    QString texto;
};

long NumeroCabecera(const QString& linea, int n, const QString& ruta, long minimo, long maximo) {
    bool ok = false;
    long v = linea.trimmed().toLong(&ok);
    if (!ok || v < minimo || v > maximo)
        throw FalloIdioma{ruta + "\n\nline " + QString::number(n) + ": [" + linea + "] must be a number from " +
                          QString::number(minimo) + " to " + QString::number(maximo)};
    return v;
}
}  // namespace

bool InitIdioma(const QString& dirParam, const QString& edicion, TablaIdioma& tabla, Interaccion& ui) {
    const QString ruta = dirParam + "KTLang.ZUL";
    ArchivoUnicode f;
    try {
        if (OpenUnicode(ruta, f) != "OK") {
            f.Cierra();
            ui.Mensaje(ruta + " must be Unicode", mb::Critical);
            return false;
        }
        const QString l1 = LineInputUnicode(f);
        bool idiomaOk = false;
        long idioma = l1.trimmed().toLong(&idiomaOk);
        const long maxTabla = NumeroCabecera(LineInputUnicode(f), 2, ruta, 0, 9999);
        const long maxItem = NumeroCabecera(LineInputUnicode(f), 3, ruta, 0, 99999);
        // n is also the number of consecutive lines that make up one item, one line per language.
        const long n = NumeroCabecera(LineInputUnicode(f), 4, ruta, 1, 7);
        // A header that asks for more texts than any language file holds is a damaged file,
        // not a reason to exhaust the memory.
        if (double(n) * double(maxTabla + 1) * double(maxItem + 1) > 2e7)
            throw FalloIdioma{ruta + "\n\nlines 2 to 4 ask for " + QString::number(maxTabla + 1) + " tables of " +
                              QString::number(maxItem + 1) + " items in " + QString::number(n) +
                              " languages: the file is damaged"};
        TablaIdioma t;
        t.Dimensiona(int(n), int(maxItem), int(maxTabla));
        const bool kv = edicion.trimmed().toUpper() == "KV";
        QStringList grupo;
        for (long nt = 0; nt <= maxTabla; ++nt) {
            const QString linea = LineInputUnicode(f);
            bool ok = false;
            long num = linea.trimmed().toLong(&ok);
            // Each table opens with its own number, counted from 0, so a lost or extra line in an
            // earlier table is noticed here.
            if (!ok || num != nt) {
                f.Cierra();
                ui.Mensaje(dirParam + "KTLANG.ZUL Incorrecto\n\n" + QString::number(nt) + " <> " + linea, mb::Critical);
                return false;
            }
            long item = 0;
            for (;;) {
                if (f.Fin())
                    throw FalloIdioma{ruta + "\n\nthe file ends inside table " + QString::number(nt) +
                                      " (no END line)"};
                grupo.clear();
                grupo << LineInputUnicode(f);
                // Only the first line of a group is tested for END; the lines of the other
                // languages are taken as they come.
                if (grupo[0].startsWith("END")) break;
                for (long k = 1; k < n; ++k) {
                    if (f.Fin())
                        throw FalloIdioma{ruta + "\n\nthe file ends inside table " + QString::number(nt) +
                                          " (no END line)"};
                    grupo << LineInputUnicode(f);
                }
                // The tag is characters 3 and 4 of the group's first line, and the text starts at
                // character 8: "001KT   Peso" has tag KT and text "Peso".
                const QString tag = grupo[0].mid(3, 2);
                // With groups tagged KT, KV, KT, edition KT stores the first and third as items 0
                // and 1. Edition KV stores the first as item 0, replaces it with the second, and
                // stores the third as item 1. Other tags are skipped by KT but take an item number
                // in KV.
                long destino;
                if (!kv) {
                    if (tag != "KT") continue;
                    destino = item++;
                } else if (tag == "KV") {
                    if (item == 0) continue;   // nothing before it to replace
                    destino = item - 1;
                } else {
                    destino = item++;
                }
                if (destino > maxItem)
                    throw FalloIdioma{ruta + "\n\ntable " + QString::number(nt) + " has more items than " +
                                      QString::number(maxItem + 1) + " (line 3)"};
                for (long k = 0; k < n; ++k) t.Pon(int(k + 1), int(destino), int(nt), grupo[k].mid(8));
            }
        }
        f.Cierra();
        if (!idiomaOk || idioma < 1 || idioma > 7 || idioma > n) {
            ui.Mensaje(ruta + "\n\nline 1: [" + l1 + "] is not a language number from 1 to " + QString::number(n) +
                           "; language 1 is used",
                       mb::Exclamation);
            idioma = 1;
        }
        t.Idioma = int(idioma);
        t.DigitoIdioma = QString::number(idioma);
        t.OrdenIdiomas = OrdenDeIdiomas(int(idioma));
        for (size_t i = 0; i < 6; ++i)
            t.OrdenIdiomasTxt[i] = t.OrdenIdiomas[i] ? QString::number(t.OrdenIdiomas[i]) : QString();
        // The caller's table is replaced only here, after every check has passed.
        tabla = std::move(t);
        return true;
    } catch (const FalloIdioma& e) {
        f.Cierra();
        ui.Mensaje(e.texto, mb::Critical);
        return false;
    }
}

void GrabaIdiomaActual(const QString& rutaLang, int idioma) {
    if (idioma < 1 || idioma > 7) idioma = 1;
    ArchivoUnicode f;
    if (OpenUnicode(rutaLang, f, true) != "OK") {
        f.Cierra();
        throw ErrorVB(err::TipoNoCoincide, rutaLang + " must be Unicode", "kstr");
    }
    QByteArray b;
    b.append(char('0' + idioma)).append('\0');
    f.GrabaBytes(2, b);
    f.Cierra();
}

}  // namespace kstr
