#include "platform/Texto.h"

#include "platform/Disco.h"
#include "platform/ErrorVB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kstr {

namespace {
// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the code page leaves a hole).
constexpr char16_t k1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

QString Desde1252(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && k1252[b - 0x80]) s += QChar(k1252[b - 0x80]);
        else s += QChar(char16_t(b));
    }
    return s;
}

QByteArray A1252(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size());
    for (QChar ch : texto) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            r += char(u);
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i)
            if (k1252[i] == u) { out = char(0x80 + i); break; }
        r += out;
    }
    return r;
}

QString BuscaArchivo(const QString& ruta) {
    QFileInfo fi(ruta);
    if (fi.exists()) return ruta;
    QDir dir = fi.dir();
    if (!dir.exists()) return ruta;
    const QString nombre = fi.fileName();
    const auto entradas = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& e : entradas)
        if (e.compare(nombre, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return ruta;
}

QByteArray LeeArchivo(const QString& ruta) {
    QFile f(BuscaArchivo(ruta));
    if (!f.exists()) throw ErrorVB(err::ArchivoNoEncontrado, "File not found: " + ruta, "kstr");
    if (!f.open(QIODevice::ReadOnly)) throw ErrorVB(err::AccesoDenegado, "Path/File access error: " + ruta, "kstr");
    return f.readAll();
}

bool MismaVersion(const struct ::stat& a, const struct ::stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

QByteArray LeeArchivoGuardado(const QString& ruta) {
    struct Copia {
        struct stat st {};
        QByteArray datos;
    };
    static QMutex m;
    static QHash<QString, Copia> copias;
    struct stat antes {};
    if (::stat(QFile::encodeName(ruta).constData(), &antes) != 0 || !S_ISREG(antes.st_mode)) return LeeArchivo(ruta);
    {
        QMutexLocker l(&m);
        auto it = copias.constFind(ruta);
        if (it != copias.constEnd() && MismaVersion(it->st, antes)) return it->datos;
    }
    QByteArray d = LeeArchivo(ruta);
    struct stat despues {};
    // Changed while it was read: kept with the next reading.
    if (::stat(QFile::encodeName(ruta).constData(), &despues) != 0 || !MismaVersion(antes, despues) || d.size() != antes.st_size)
        return d;
    QMutexLocker l(&m);
    if (copias.size() >= 64 && !copias.contains(ruta)) copias.clear();
    copias.insert(ruta, {antes, d});
    return d;
}

void GrabaArchivo(const QString& ruta0, const QByteArray& datos) {
    const QString ruta = QFileInfo(BuscaArchivo(ruta0)).absoluteFilePath();
    const QFileInfo fi(ruta);
    const QByteArray destino = QFile::encodeName(ruta);
    QByteArray temporal = QFile::encodeName(fi.absolutePath() + "/." + fi.fileName() + ".graba-XXXXXX");
    auto falla = [&](int e) {
        const bool lleno = e == ENOSPC || e == EFBIG || e == EDQUOT;
        throw ErrorVB(lleno ? err::DiscoLleno : err::AccesoDenegado,
                      QString(lleno ? "Disk full" : "Path/File access error") + ": " + ruta + " (" +
                          QString::fromLocal8Bit(std::strerror(e)) + "). The file was not changed.",
                      "kstr");
    };
    int fd = ::mkstemp(temporal.data());
    if (fd < 0) falla(errno);
    struct stat st {};
    mode_t modo;
    if (::stat(destino.constData(), &st) == 0) {
        modo = st.st_mode & 07777;
    } else {
        mode_t m = ::umask(0);
        ::umask(m);
        modo = 0666 & ~m;
    }
    bool ok = ::fchmod(fd, modo) == 0 && disco::EscribeTodo(fd, datos.constData(), size_t(datos.size())) &&
              ::fsync(fd) == 0;
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(temporal.constData(), destino.constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(temporal.constData());
        falla(e);
    }
    // The new name reaches the disk with the folder.
    int dfd = ::open(QFile::encodeName(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

QStringList TemporalesDeGrabacion(const QString& carpeta) {
    // The name GrabaArchivo gives them: "." + file name + ".graba-" + six characters of mkstemp.
    static const QRegularExpression patron(R"(^\..+\.graba-[A-Za-z0-9]{6}$)");
    QStringList r;
    const QDir d(carpeta);
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (patron.match(n).hasMatch()) r << d.filePath(n);
    return r;
}

// ---- LectorSecuencial ----

LectorSecuencial::LectorSecuencial(const QString& ruta) : ruta_(ruta), t_(Desde1252(LeeArchivo(ruta))) {}

LectorSecuencial LectorSecuencial::DeTexto(const QString& texto, const QString& ruta) {
    LectorSecuencial l;
    l.t_ = texto;
    l.ruta_ = ruta;
    return l;
}

bool LectorSecuencial::Fin() const {
    qsizetype p = p_;
    while (p < t_.size() && (t_[p] == ' ' || t_[p] == '\t' || t_[p] == '\r' || t_[p] == '\n')) ++p;
    return p >= t_.size();
}

QString LectorSecuencial::Texto() {
    // Skip blanks and empty line ends before the item.
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) ++p_;
    inicio_ = p_;
    if (p_ >= t_.size()) throw ErrorVB(err::FinDeArchivo, "Input past end of file: " + ruta_, "kstr");
    QString r;
    if (t_[p_] == '"') {
        qsizetype q = t_.indexOf('"', p_ + 1);
        qsizetype eol = t_.indexOf('\n', p_ + 1);
        if (q < 0 || (eol >= 0 && q > eol)) q = eol < 0 ? t_.size() : eol;  // unterminated: to the line end
        r = t_.mid(p_ + 1, q - p_ - 1);
        if (r.endsWith('\r')) r.chop(1);
        p_ = q < t_.size() && t_[q] == '"' ? q + 1 : q;
        while (p_ < t_.size() && t_[p_] != ',' && t_[p_] != '\n') ++p_;
    } else {
        qsizetype q = p_;
        while (q < t_.size() && t_[q] != ',' && t_[q] != '\n') ++q;
        r = t_.mid(p_, q - p_);
        if (r.endsWith('\r')) r.chop(1);
        r = r.trimmed();
        p_ = q;
    }
    if (p_ < t_.size()) {
        if (t_[p_] == ',') {
            ++p_;
            // a comma at the end of a line closes the line as well
            qsizetype q = p_;
            while (q < t_.size() && (t_[q] == ' ' || t_[q] == '\t' || t_[q] == '\r')) ++q;
            if (q < t_.size() && t_[q] == '\n') p_ = q + 1;
        } else if (t_[p_] == '\n') {
            ++p_;
        }
    }
    ++items_;
    return r;
}

long LectorSecuencial::Entero() {
    QString s = Texto();
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok) {
        if (s.isEmpty()) return 0;
        NoNumerico();
    }
    return long(std::llround(v));
}

double LectorSecuencial::Doble() {
    QString s = Texto();
    if (s.isEmpty()) return 0;
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok) NoNumerico();
    return v;
}

bool LectorSecuencial::Booleano() {
    QString s = Texto().toUpper();
    if (s == "#TRUE#" || s == "TRUE" || s == "VERDADERO") return true;
    if (s == "#FALSE#" || s == "FALSE" || s == "FALSO" || s.isEmpty()) return false;
    bool ok = false;
    double v = s.toDouble(&ok);
    if (!ok) NoNumerico();
    return v != 0;
}

int LectorSecuencial::LineaDelItem() const { return int(QStringView(t_).left(inicio_).count('\n')) + 1; }

void LectorSecuencial::NoNumerico() const {
    // The item itself is not shown: a damaged file may hold anything.
    throw ErrorVB(err::TipoNoCoincide,
                  "Type mismatch: item " + QString::number(items_) + " on line " + QString::number(LineaDelItem()) +
                      " of " + ruta_ + " is not a number.",
                  "kstr");
}

QString LectorSecuencial::Linea() {
    if (p_ >= t_.size()) throw ErrorVB(err::FinDeArchivo, "Input past end of file: " + ruta_, "kstr");
    qsizetype q = t_.indexOf('\n', p_);
    if (q < 0) q = t_.size();
    QString r = t_.mid(p_, q - p_);
    if (r.endsWith('\r')) r.chop(1);
    p_ = q < t_.size() ? q + 1 : q;
    ++items_;
    return r;
}

// ---- EscritorSecuencial ----

QString EscritorSecuencial::Num(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

EscritorSecuencial& EscritorSecuencial::Texto(const QString& s) { t_ += Cita(s) + "\r\n"; return *this; }
EscritorSecuencial& EscritorSecuencial::Bare(const QString& s) { t_ += s + "\r\n"; return *this; }
EscritorSecuencial& EscritorSecuencial::Numero(double v) { t_ += Num(v) + "\r\n"; return *this; }
EscritorSecuencial& EscritorSecuencial::Entero(long v) { t_ += QString::number(v) + "\r\n"; return *this; }
EscritorSecuencial& EscritorSecuencial::Booleano(bool b) { t_ += (b ? "-1" : "0") + QString("\r\n"); return *this; }
EscritorSecuencial& EscritorSecuencial::Campos(const QStringList& items) { t_ += items.join(',') + "\r\n"; return *this; }

void EscritorSecuencial::Graba(const QString& ruta) const { GrabaArchivo(ruta, A1252(t_)); }

// ---- UTF-16 ----

QByteArray CodificaUnicode(const QStringList& lineas) {
    QByteArray r;
    r.append(char(0xFF)).append(char(0xFE));
    for (const QString& l : lineas) {
        for (QChar c : l) {
            char16_t u = c.unicode();
            r.append(char(u & 0xFF)).append(char(u >> 8));
        }
        r.append("\r\0\n\0", 4);
    }
    return r;
}

QStringList DecodificaUnicode(const QByteArray& bytes, qsizetype desde) {
    QStringList out;
    QString cur;
    bool pendiente = false;
    for (qsizetype i = desde; i + 1 < bytes.size(); i += 2) {
        char16_t u = char16_t(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        pendiente = true;
        if (u == '\n') {
            out << cur;
            cur.clear();
            pendiente = false;
        } else if (u != '\r') {
            cur += QChar(u);
        }
    }
    if (pendiente && !cur.isEmpty()) out << cur;
    return out;
}

}  // namespace kstr
