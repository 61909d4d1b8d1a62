#include "reports/BytesSalida.h"

#include <QByteArray>
#include <QIODevice>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace kstr {

int Cifras15(double valor, char cifras[20], int& expo) {
    const double a = std::fabs(valor);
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
            fin = std::to_chars(e, e + sizeof e, a, std::chars_format::scientific, 14).ptr;
        }
        pe = std::find(ini, static_cast<const char*>(fin), 'e');
    }
    n = 0;
    for (const char* c = ini; c < pe; ++c)
        if (*c != '.' && n < 15) cifras[n++] = *c;
    while (n > 1 && cifras[n - 1] == '0') --n;
    expo = 0;
    std::from_chars(pe + 1 + (pe[1] == '+' ? 1 : 0), fin, expo);
    return n;
}

int FijoVBBytes(double valor, int decimales, char* salida) {
    if (!std::isfinite(valor) || decimales < 0 || decimales > 15) return -1;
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
        for (int i = 0; i < std::max(punto, n) && largo < 60; ++i) todo[largo++] = i < n ? cifras[i] : '0';
        enteros = std::min(punto, 60);
    }
    const int corte = std::min(enteros + decimales, 60);
    const bool sube = largo > corte && todo[corte] >= '5';
    for (int i = largo; i < corte; ++i) todo[i] = '0';
    largo = corte;
    bool acarreo = false;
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
    if (punto <= 0 || punto > n) return -1;
    int m = 0;
    if (std::signbit(valor)) salida[m++] = '-';
    for (int i = 0; i < n; ++i) {
        if (i == punto) salida[m++] = '.';
        salida[m++] = cifras[i];
    }
    return m;
}

BytesSalida::BytesSalida(QTextStream& f) : f_(f) {
    if (f.device() && f.encoding() == QStringConverter::Utf8 && !f.generateByteOrderMark()) {
        f.flush();
        dev_ = f.device();
    }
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
