/*
 * Turns numbers, dates and text into bytes for long reports without building a QString for each
 * value. The number writers share one base, the 15 significant digits of the magnitude: 128-bit
 * integer arithmetic gives them for ordinary sizes, std::to_chars or Qt for the others. They
 * answer a length and add no terminating zero, which is the form Bytes takes. The class gathers
 * its output in one string; Fila writes it out at a row's end once it holds 65536 bytes, and the
 * destructor writes the remainder.
 */
#include "reports/BytesSalida.h"

#include <QByteArray>
#include <QIODevice>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kstr {

namespace {

using U128 = unsigned __int128;

// Powers of five up to 5^32, built at compile time. 5^32 takes 75 bits, so its product with a
// 53-bit mantissa still fits in 128 bits; Quince refuses a larger k for that reason.
constexpr std::array<U128, 33> Cincos() {
    std::array<U128, 33> c{};
    c[0] = 1;
    for (size_t i = 1; i < c.size(); ++i) c[i] = c[i - 1] * 5;
    return c;
}
constexpr std::array<U128, 33> kCinco = Cincos();
constexpr uint64_t kDiez15 = 1000000000000000ULL, kDiez14 = 100000000000000ULL;

// |valor| as N * 10^(expo - 14), N of exactly 15 digits, rounded to nearest with halves
// upwards, in exact integer arithmetic; false outside the decimal exponents -18..14.
bool Quince(double a, uint64_t& n, int& expo) {
    // Zero has no first digit to scale by, so it is refused here and the callers take their other
    // route.
    if (!(a > 0) || !std::isfinite(a)) return false;
    int b = 0;
    const double f = std::frexp(a, &b);
    const U128 m = U128(std::ldexp(f, 53));   // a = m * 2^(b - 53), m exact
    const int e = b - 53;
    // A first estimate from the power of two, which can be one too low: 15 has b = 4 and gives 0,
    // the scaled value 1.5 * 10^15 has a digit too many, and the next turn settles on exponent 1.
    expo = int(std::floor((b - 1) * 0.30102999566398120));
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        const int k = 14 - expo;
        if (k < 0 || k > 32) return false;
        // a * 10^k equals m * 5^k * 2^(e + k), so after this product only a shift by s remains.
        U128 p = m * kCinco[size_t(k)];
        const int s = e + k;
        U128 q;
        if (s >= 0) {
            if (s > 60) return false;
            q = p << s;
        } else if (-s >= 127) {
            q = 0;
        } else {
            q = p >> -s;
            const U128 resto = p - (q << -s);
            // The dropped bits are compared with half of the last kept unit; an exact half goes
            // up.
            if (resto >= (U128(1) << (-s - 1))) ++q;
        }
        if (q >= U128(kDiez15)) {
            // Rounding can fill the value up to exactly 10^15. That is the same number as 10^14
            // with the next exponent, so it is answered without another turn.
            if (q == U128(kDiez15) && vuelta > 0) {
                n = kDiez14;
                ++expo;
                return true;
            }
            ++expo;
            continue;
        }
        if (q < U128(kDiez14)) {
            --expo;
            continue;
        }
        n = uint64_t(q);
        return true;
    }
    return false;
}

}  // namespace

int Cifras15(double valor, char cifras[20], int& expo) {
    const double a = std::fabs(valor);
    uint64_t q = 0;
    // For 2.5 Quince gives 250000000000000 and exponent 0, which leaves the digits 25. Zero comes
    // out of the text route below as the single digit 0 with exponent 0.
    if (Quince(a, q, expo)) {
        char t[24];
        std::to_chars(t, t + sizeof t, q);
        int n = 15;
        while (n > 1 && t[n - 1] == '0') --n;
        std::memcpy(cifras, t, size_t(n));
        return n;
    }
    char e[48];
    // The shortest form that reads back as the value is the correctly rounded one whenever it
    // has 15 digits or fewer. With 16 digits ending in 5 the value may lie exactly half-way,
    // where Qt rounds upwards and std::to_chars to even: Qt's conversion decides that case.
    char* fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific).ptr;
    int n = 0;
    const char* pe = std::find(e, fin, 'e');
    for (const char* c = e; c < pe; ++c)
        if (*c != '.') ++n;
    QByteArray qt;
    const char* ini = e;
    if (n > 15) {
        if (n == 16 && pe[-1] == '5') {
            qt = QByteArray::number(a, 'e', 14);
            ini = qt.constData();
            fin = qt.data() + qt.size();
        } else {
            // Fourteen decimals after the first digit make the 15 digits wanted.
            fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, 14).ptr;
        }
        pe = std::find(ini, static_cast<const char*>(fin), 'e');
    }
    n = 0;
    for (const char* c = ini; c < pe; ++c)
        if (*c != '.' && n < 15) cifras[n++] = *c;
    while (n > 1 && cifras[n - 1] == '0') --n;
    // Quince may have left an estimate in expo, hence the reset. std::from_chars takes a minus
    // sign but no plus, so the plus of e+20 is stepped over.
    expo = 0;
    std::from_chars(pe + 1 + (pe[1] == '+' ? 1 : 0), fin, expo);
    return n;
}

int FijoVBBytes(double valor, int decimales, char* salida) {
    if (!std::isfinite(valor) || decimales < 0 || decimales > 15) return -1;
    static constexpr uint64_t kDiez[20] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
                                           100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL,
                                           1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
                                           1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
                                           1000000000000000000ULL, 10000000000000000000ULL};
    uint64_t q15 = 0;
    int e15 = 0;
    // The sum limit of 17 keeps r at 10^18 or less, within 64 bits. Larger sums, and values Quince
    // refuses, take the digit-by-digit route further down.
    if (Quince(std::fabs(valor), q15, e15) && e15 + decimales <= 17) {
        // The 15 digits rounded at the decimals, halves upwards: r / 10^decimales.
        const int corte = 14 - e15 - decimales;   // digits dropped (or zeros added when negative)
        // Rounding starts from the 15 digits and not from the binary value: 1.005 is stored
        // slightly below itself, yet with 2 decimals q15 is 100500000000000, corte is 12, and 100
        // plus the half gives 101, written 1.01.
        uint64_t r;
        if (corte <= 0) r = q15 * kDiez[-corte];
        else if (corte > 19) r = 0;
        else r = q15 / kDiez[corte] + (q15 % kDiez[corte] * 2 >= kDiez[corte] ? 1 : 0);
        char t[24];
        int n = int(std::to_chars(t, t + sizeof t, r).ptr - t);
        int m = 0;
        // The sign depends on the rounded result, so -0.004 with 2 decimals is written 0.00.
        if (valor < 0 && r != 0) salida[m++] = '-';
        // For 0.05 with 2 decimals r is 5, a single digit, so one zero goes between the point and
        // the 5.
        if (n <= decimales) {   // "0." and the zeros before the digits
            salida[m++] = '0';
            salida[m++] = '.';
            for (int i = n; i < decimales; ++i) salida[m++] = '0';
            std::memcpy(salida + m, t, size_t(n));
            return m + n;
        }
        std::memcpy(salida + m, t, size_t(n - decimales));
        m += n - decimales;
        if (decimales > 0) {
            salida[m++] = '.';
            std::memcpy(salida + m, t + n - decimales, size_t(decimales));
            m += decimales;
        }
        return m;
    }
    // The 15 significant digits of the value, then rounded at the decimals, halves upwards.
    char cifras[20];
    int expo = 0;
    const int n = Cifras15(valor, cifras, expo);
    const int punto = expo + 1;   // digits before the point
    // Digits of the integer part and of the decimals, zero-padded as needed.
    char todo[64];
    int largo = 0, enteros;
    if (punto <= 0) {
        todo[largo++] = '0';
        enteros = 1;
        for (int i = 0; i < -punto && largo < 60; ++i) todo[largo++] = '0';
        for (int i = 0; i < n && largo < 60; ++i) todo[largo++] = cifras[i];
    } else {
        // Cifras15 drops trailing zeros, so they are put back up to the point: 1e20 has one digit
        // and punto 21, hence twenty zeros.
        for (int i = 0; i < std::max(punto, n) && largo < 60; ++i) todo[largo++] = i < n ? cifras[i] : '0';
        enteros = std::min(punto, 60);
    }
    const int corte = std::min(enteros + decimales, 60);
    const bool sube = largo > corte && todo[corte] >= '5';
    // Pads the missing decimals. Zero with 2 decimals arrives as one digit and becomes 000,
    // written 0.00.
    for (int i = largo; i < corte; ++i) todo[i] = '0';
    largo = corte;
    bool acarreo = false;
    // Adds one to the last kept digit, turning nines into zeros on the way. A carry that passes
    // the first digit is remembered and written later as a leading 1.
    if (sube) {
        int i = largo - 1;
        for (; i >= 0; --i) {
            if (todo[i] == '9') todo[i] = '0';
            else {
                ++todo[i];
                break;
            }
        }
        acarreo = i < 0;
    }
    bool cero = !acarreo;
    for (int i = 0; i < largo; ++i) cero = cero && todo[i] == '0';
    // The integer part keeps one digit at least; no sign for a value written as zero.
    int m = 0;
    if (valor < 0 && !cero) salida[m++] = '-';
    int inicio = 0;
    if (acarreo) salida[m++] = '1';
    else
        while (inicio < enteros - 1 && todo[inicio] == '0') ++inicio;
    for (int i = inicio; i < enteros; ++i) salida[m++] = todo[i];
    if (decimales > 0) {
        salida[m++] = '.';
        for (int i = enteros; i < largo; ++i) salida[m++] = todo[i];
    }
    return m;
}

int NumeroGBytes(double valor, char* salida) {
    if (!std::isfinite(valor)) return -1;
    char cifras[20];
    int expo = 0;
    const int n = Cifras15(valor, cifras, expo);
    const int punto = expo + 1;
    // Refuses magnitudes below 1, except zero, and whole numbers whose trailing zeros were
    // dropped: 12.5 and 125 are written, 120 has two digits for three places and answers -1.
    if (punto <= 0 || punto > n) return -1;
    int m = 0;
    // signbit also holds for negative zero, which is therefore written -0.
    if (std::signbit(valor)) salida[m++] = '-';
    for (int i = 0; i < n; ++i) {
        if (i == punto) salida[m++] = '.';
        salida[m++] = cifras[i];
    }
    return m;
}

BytesSalida::BytesSalida(QTextStream& f) : f_(f) {
    // The stream is flushed first so that its earlier text precedes the bytes written straight to
    // the device. Text put into the stream while this object is in use needs Vacia before it and a
    // flush after it to keep its place.
    if (f.device() && f.encoding() == QStringConverter::Utf8 && !f.generateByteOrderMark()) {
        f.flush();
        dev_ = f.device();
    }
    // The extra 4096 bytes leave room for the row that crosses the limit, as Fila looks at the
    // size only between rows.
    b_.reserve(kTam + 4096);
}

BytesSalida::~BytesSalida() { Vacia(); }

void BytesSalida::Vacia() {
    if (b_.empty()) return;
    if (dev_) dev_->write(b_.data(), qint64(b_.size()));
    else f_ << QString::fromUtf8(b_.data(), qsizetype(b_.size()));
    b_.clear();
}

BytesSalida& BytesSalida::operator<<(const QString& s) {
    const qsizetype n = s.size();
    const ushort* u = s.utf16();
    qsizetype i = 0;
    // ASCII units are their own UTF-8 bytes. From the first other unit on, the whole tail is
    // converted at once, which keeps surrogate pairs together.
    for (; i < n && u[i] < 0x80; ++i) b_ += char(u[i]);
    if (i < n) {
        const QByteArray r = QStringView(s).mid(i).toUtf8();
        b_.append(r.constData(), size_t(r.size()));
    }
    return *this;
}

void BytesSalida::Html(const QString& s) {
    const qsizetype n = s.size();
    const ushort* u = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const ushort c = u[i];
        // Qt escapes and converts the tail from here, and the return ends the loop; the part
        // before it is already in the buffer and must not be written twice.
        if (c >= 0x80) {
            const QByteArray r = QStringView(s).mid(i).toString().toHtmlEscaped().toUtf8();
            b_.append(r.constData(), size_t(r.size()));
            return;
        }
        switch (c) {
        case '<': b_ += "&lt;"; break;
        case '>': b_ += "&gt;"; break;
        case '&': b_ += "&amp;"; break;
        case '"': b_ += "&quot;"; break;
        default: b_ += char(c);
        }
    }
}

void BytesSalida::Entero(qint64 n) {
    char t[24];
    const char* fin = std::to_chars(t, t + sizeof t, n).ptr;
    b_.append(t, size_t(fin - t));
}

}  // namespace kstr

namespace kstr {

void BytesSalida::FechaHora(const QDateTime& d, bool dia2) {
    if (!d.isValid()) return;
    const QDate f = d.date();
    const QTime h = d.time();
    // Writes the last two digits of x, with a leading zero where needed.
    auto dos = [&](int x) {
        b_ += char('0' + x / 10 % 10);
        b_ += char('0' + x % 10);
    };
    if (dia2 || f.day() >= 10) dos(f.day());
    else b_ += char('0' + f.day());
    b_ += '/';
    dos(f.month());
    b_ += '/';
    const int y = f.year();
    // Four-digit years go out as two pairs, so 987 becomes 0987; years outside that range are
    // written as plain integers.
    if (y < 0 || y > 9999) Entero(y);
    else dos(y / 100), dos(y % 100);
    b_ += ' ';
    dos(h.hour());
    b_ += ':';
    dos(h.minute());
    b_ += ':';
    dos(h.second());
}

}  // namespace kstr
