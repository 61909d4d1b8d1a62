#pragma once
// Text files as the suite keeps them: Windows-1252 sequential files (items separated by
// commas or line ends, texts in double quotes), UTF-16LE files with a byte-order mark, and
// file names looked up case-insensitively so files copied from older installations are found.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct stat;

namespace kstr {

QString Desde1252(const QByteArray& bytes);
QByteArray A1252(const QString& texto);  // characters outside the code page become '?'

// The existing path for `ruta`: the exact one when it exists, else the entry of its folder
// whose name matches case-insensitively; `ruta` itself when neither exists.
QString BuscaArchivo(const QString& ruta);

// Reads a whole file; throws ErrorVB 53 (missing) or 75 (unreadable).
QByteArray LeeArchivo(const QString& ruta);
// The same, for a file read on every redraw (a settings file, a template): kept after its
// first reading and read again whenever its version (MismaVersion) differs.
QByteArray LeeArchivoGuardado(const QString& ruta);
// Whether two statuses are of one version of a file: same device, inode, size and change times.
bool MismaVersion(const struct ::stat& a, const struct ::stat& b);
// Writes a whole file through a temporary file renamed over the old one once every byte of
// it has been written and flushed to disk, so a failure never leaves a short file: on any
// failure the old file is kept, the temporary file removed, and ErrorVB thrown (61 for a
// full disk or a file-size limit, 75 otherwise) naming the file.
void GrabaArchivo(const QString& ruta, const QByteArray& datos);
// Hidden temporary files of GrabaArchivo in `carpeta` (left by a program killed while writing).
QStringList TemporalesDeGrabacion(const QString& carpeta);

// Items of a sequential text file, read strictly in order.
class LectorSecuencial {
public:
    explicit LectorSecuencial(const QString& ruta);   // reads the file (Windows-1252)
    static LectorSecuencial DeTexto(const QString& texto, const QString& ruta = QString());

    bool Fin() const;           // no further item
    QString Texto();            // next item as text; ErrorVB 62 past the end
    long Entero();              // next item as a whole number; ErrorVB 13 when not numeric
    double Doble();             // next item as a number ('.' decimal point)
    bool Booleano();            // -1/#TRUE#/True is true, 0/#FALSE#/False is false
    QString Linea();            // rest of the current line, whole (Line Input)
    const QString& Ruta() const { return ruta_; }
    int ItemsLeidos() const { return items_; }
    // Line (from 1) on which the item read last starts.
    int LineaDelItem() const;

private:
    LectorSecuencial() = default;
    [[noreturn]] void NoNumerico() const;
    QString ruta_;
    QString t_;
    qsizetype p_ = 0, inicio_ = 0;
    int items_ = 0;
};

// Builds a sequential text file and writes it at once (atomically) with Graba().
class EscritorSecuencial {
public:
    // One line holding the given items: texts quoted, numbers bare, separated by commas.
    EscritorSecuencial& Texto(const QString& s);             // "s" on its own line
    EscritorSecuencial& Bare(const QString& s);              // s on its own line, unquoted
    EscritorSecuencial& Numero(double v);                    // shortest exact form
    EscritorSecuencial& Entero(long v);
    EscritorSecuencial& Booleano(bool b);                    // -1 or 0
    // Several items on one line; each entry is written as given (callers quote with Cita).
    EscritorSecuencial& Campos(const QStringList& items);
    static QString Cita(const QString& s) { return "\"" + s + "\""; }
    static QString Num(double v);

    QString Contenido() const { return t_; }
    void Graba(const QString& ruta) const;   // Windows-1252, CR LF

private:
    QString t_;
};

// UTF-16LE text with byte-order mark and CR LF line ends.
QByteArray CodificaUnicode(const QStringList& lineas);
// Splits UTF-16LE bytes (after a byte-order mark) into lines without CR/LF.
QStringList DecodificaUnicode(const QByteArray& bytes, qsizetype desde = 2);

}  // namespace kstr
