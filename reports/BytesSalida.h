#pragma once
// The rows of the long reports written as UTF-8 bytes into one reused buffer and from there
// straight to the stream's file, rather than as many small texts through the stream.
#include <QDateTime>
#include <QString>
#include <string>

class QIODevice;
class QTextStream;

namespace kstr {

// The 15 significant digits of |valor| (finite) rounded as Qt's conversion rounds them:
// `cifras` gets the digits without the trailing zeros (at least one), `expo` the decimal
// exponent of the first. Answers the number of digits.
int Cifras15(double valor, char cifras[20], int& expo);

// The value with `decimales` (0..15) fixed decimals written at `salida` (at least 72 bytes), as
// FormatoVB writes the pattern "0.00.."; answers the length, or -1 when the value is not finite
// or `decimales` is out of range (the caller then takes the general routine).
int FijoVBBytes(double valor, int decimales, char* salida);

// What QString::number(valor, 'g', 15) writes, when it is the plain decimal form of a value
// of magnitude 1 or more written with all its digits; -1 otherwise (or not finite).
int NumeroGBytes(double valor, char* salida);

class BytesSalida {
public:
    // Takes the stream's file when the stream writes plain UTF-8 to one (what the stream
    // holds is written first); otherwise everything goes through the stream.
    explicit BytesSalida(QTextStream& f);
    ~BytesSalida();   // writes what is left
    BytesSalida(const BytesSalida&) = delete;
    BytesSalida& operator=(const BytesSalida&) = delete;

    BytesSalida& operator<<(const char* s) {
        b_ += s;
        return *this;
    }
    BytesSalida& operator<<(const QString& s);   // as UTF-8
    void Bytes(const char* s, int n) { b_.append(s, size_t(n)); }
    void Html(const QString& s);                 // escaped as QString::toHtmlEscaped escapes
    void Entero(qint64 n);
    // "d/MM/yyyy hh:mm:ss" ("dd/MM/.." with `dia2`); nothing for an invalid date and time.
    void FechaHora(const QDateTime& d, bool dia2);
    // At the end of a row: writes out the buffer once it is large.
    void Fila() {
        if (b_.size() >= kTam) Vacia();
    }
    void Vacia();

private:
    static constexpr size_t kTam = 1 << 16;
    QTextStream& f_;
    QIODevice* dev_ = nullptr;
    std::string b_;
};

}  // namespace kstr
