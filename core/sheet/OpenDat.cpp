/*
 * Opens fixed-record files for shared reading and converts their text fields to numbers. OpenDat
 * takes a non-blocking shared lock, repeats the attempt while permission is denied and turns the
 * final failure into a message and an exception. OpenTabla goes through OpenDat for the first
 * reading, then serves later openings from a process-wide map of copies guarded by a mutex.
 * ArchivoDat hides the difference: Lee reads from the copy when there is one and from the
 * descriptor otherwise.
 */
#include "core/sheet/OpenDat.h"

#include "core/base/Reloj.h"
#include "platform/Texto.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kstr {

namespace {


// The number chosen here also decides whether OpenDat tries again: only PermisoDenegado is
// repeated, so a plain EACCES waits through the attempts just as a held lock does.
ErrorVB ErrorApertura(int codigo, const QString& ruta) {
    switch (codigo) {
    case ENOENT:
        if (!QFileInfo(ruta).dir().exists()) return ErrorVB(err::RutaNoEncontrada, "Path not found", "kstr");
        return ErrorVB(err::ArchivoNoEncontrado, "File not found", "kstr");
    case ENOTDIR: return ErrorVB(err::RutaNoEncontrada, "Path not found", "kstr");
    case ENAMETOOLONG:
    case EINVAL: return ErrorVB(err::NombreArchivoIncorrecto, "Bad file name or number", "kstr");
    case EACCES:
    case EPERM:
    case EWOULDBLOCK: return ErrorVB(err::PermisoDenegado, "Permission denied: the file is locked by another program", "kstr");
    case EMFILE:
    case ENFILE: return ErrorVB(err::DemasiadosArchivos, "Too many files", "kstr");
    default: return ErrorVB(err::AccesoDenegado, "Path/File access error", "kstr");
    }
}

// Never returns. Without `ui` nobody has seen the failure, so the exception carries the whole
// text; with `ui` the box is shown first and ErrorInformado tells the catcher to stay silent.
[[noreturn]] void Informa(const EntornoDat& e, const ErrorVB& fallo, const QString& ruta) {
    QString extra = ruta;
    const long n = fallo.Numero();
    if (n == err::ArchivoNoEncontrado || n == err::NumeroArchivoIncorrecto || n == err::RutaNoEncontrada) {
        QString t6 = e.Lang ? e.Lang->T(6, 5) : QString();
        QString t7 = e.Lang ? e.Lang->T(7, 5) : QString();
        extra += "\n" + t6 + "\n" + t7 + " " + e.DirParam + "KTDIREC.ZUL.";
    }
    const QString texto = TextoError("Index. OpenDat.", fallo, extra);
    if (!e.ui) throw ErrorVB(fallo.Numero(), texto, fallo.Fuente());
    e.ui->Mensaje(texto, mb::Critical);
    throw ErrorInformado(fallo.Numero(), fallo.Descripcion() + ": " + ruta, fallo.Fuente());
}

}  // namespace

ArchivoDat::ArchivoDat(ArchivoDat&& o) noexcept
    : fd_(o.fd_), ruta_(std::move(o.ruta_)), datos_(std::move(o.datos_)), lectura_(o.lectura_) {
    // The source must give up the descriptor, or its destructor would close the file that this
    // object now owns.
    o.fd_ = -1;
    o.lectura_ = 0;
}

ArchivoDat& ArchivoDat::operator=(ArchivoDat&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        ruta_ = std::move(o.ruta_);
        datos_ = std::move(o.datos_);
        lectura_ = o.lectura_;
        o.fd_ = -1;
        o.lectura_ = 0;
    }
    return *this;
}

ArchivoDat::~ArchivoDat() {
    if (fd_ >= 0) ::close(fd_);   // also releases the shared lock
}

QByteArray ArchivoDat::Lee(qint64 byte1, int largo) const {
    if (largo <= 0 || byte1 < 1) return {};
    // A copy has no descriptor (fd_ is -1), so this test must come before any pread.
    if (datos_) return byte1 > datos_->size() ? QByteArray() : datos_->mid(byte1 - 1, largo);
    QByteArray b(largo, '\0');
    qint64 leidos = 0;
    while (leidos < largo) {
        // pread may deliver less than asked, hence the loop; it takes its own offset and leaves
        // the file position alone. Byte 21 is offset 20, the start of record 3 when records are 10
        // bytes long.
        ssize_t r = ::pread(fd_, b.data() + leidos, size_t(largo - leidos), off_t(byte1 - 1 + leidos));
        if (r < 0) {
            if (errno == EINTR) continue;
            throw ErrorVB(err::ErrorES, "Device I/O error: " + ruta_, "kstr");
        }
        if (r == 0) break;
        leidos += r;
    }
    b.truncate(leidos);
    return b;
}

ArchivoDat OpenDat(const QString& ruta, const EntornoDat& e) {
    const QString real = BuscaArchivo(ruta);
    const QByteArray nativo = QFile::encodeName(real);
    const int intentos = std::max(1, e.Intentos);
    for (int intento = 1;; ++intento) {
        int codigo = 0;
        int fd = ::open(nativo.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            codigo = errno;
        } else {
            struct stat st {};
            // Opening a directory read-only succeeds on POSIX systems, so it has to be refused
            // here; EISDIR then ends in the default error and is not retried.
            if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) codigo = EISDIR;
            // A writer replacing the file holds an exclusive lock; readers share.
            else if (::flock(fd, LOCK_SH | LOCK_NB) != 0) codigo = errno == EINTR ? EWOULDBLOCK : errno;
            // The object takes over the descriptor together with its lock; every other way out of
            // this branch closes it below.
            if (codigo == 0) return ArchivoDat(fd, real);
            ::close(fd);
        }
        ErrorVB fallo = ErrorApertura(codigo, real);
        // There is no pause after the last attempt: 50 attempts 200 ms apart wait 49 times, about
        // 9.8 seconds, before the failure is reported.
        if (fallo.Numero() != err::PermisoDenegado || intento >= intentos) Informa(e, fallo, ruta);
        EsperaEventos(e.EsperaMs / 1000.0, e.Hora());
    }
}

namespace {

// A table file as last read whole: its status then and its bytes.
struct CopiaTabla {
    struct stat st {};
    QString real;
    std::shared_ptr<const QByteArray> datos;
    uint64_t lectura = 0;
};

constexpr qint64 kMayorTabla = 1 << 22;   // the tables are a few kilobytes

}  // namespace

ArchivoDat OpenTabla(const QString& ruta, const EntornoDat& e) {
    static QMutex m;
    static QHash<QString, CopiaTabla> copias;   // by the path asked for
    static uint64_t lecturas = 0;
    auto DeCopia = [](const CopiaTabla& c) {
        ArchivoDat f(-1, c.real);
        f.datos_ = c.datos;
        f.lectura_ = c.lectura;
        return f;
    };
    struct stat st {};
    // Checked before opening, so an unchanged table costs one stat and no lock on the file. The
    // mutex covers the map only, not the reading from disk further down.
    if (::stat(QFile::encodeName(ruta).constData(), &st) == 0) {
        QMutexLocker l(&m);
        auto it = copias.constFind(ruta);
        if (it != copias.constEnd() && MismaVersion(it->st, st)) return DeCopia(*it);
    }
    ArchivoDat f = OpenDat(ruta, e);
    struct stat antes {}, despues {};
    // Anything but a regular file of at most 4 MiB is handed back as the open file; the bound also
    // keeps the size within the int that Lee takes.
    if (::fstat(f.fd_, &antes) != 0 || !S_ISREG(antes.st_mode) || antes.st_size > kMayorTabla) return f;
    QByteArray d = f.Lee(1, int(antes.st_size));
    // Changed while it was read: this time from disk, the copy with the next opening.
    if (d.size() != antes.st_size || ::fstat(f.fd_, &despues) != 0 || !MismaVersion(antes, despues)) return f;
    CopiaTabla c;
    c.st = antes;
    c.real = f.Ruta();
    c.datos = std::make_shared<const QByteArray>(std::move(d));
    QMutexLocker l(&m);
    c.lectura = ++lecturas;
    // The 65th path empties the map instead of evicting one entry. Objects already handed out keep
    // their bytes, because each shares ownership of them.
    if (copias.size() >= 64 && !copias.contains(ruta)) copias.clear();
    copias.insert(ruta, c);
    return DeCopia(c);
}

double ValCampo(const QByteArray& texto) {
    const char* p = texto.constData();
    const char* fin = p + texto.size();
    std::string limpio;
    limpio.reserve(size_t(texto.size()));
    for (; p < fin; ++p) {
        char c = *p;
        if (c == ' ' || c == '\t' || c == '\n') continue;   // blanks are skipped anywhere
        limpio += c;
    }
    // Longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    size_t i = 0, n = limpio.size();
    std::string num;
    if (i < n && (limpio[i] == '+' || limpio[i] == '-')) num += limpio[i++];
    bool cifras = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(limpio[i]))) { num += limpio[i++]; cifras = true; }
    if (i < n && limpio[i] == '.') {
        num += limpio[i++];
        while (i < n && std::isdigit(static_cast<unsigned char>(limpio[i]))) { num += limpio[i++]; cifras = true; }
    }
    if (!cifras) return 0.0;
    // The exponent counts only when digits follow: "1.5D+3" is rewritten as 1.5e+3 and gives 1500,
    // while "2E" stays 2.
    if (i < n && (limpio[i] == 'E' || limpio[i] == 'e' || limpio[i] == 'D' || limpio[i] == 'd')) {
        size_t j = i + 1;
        std::string ex = "e";
        if (j < n && (limpio[j] == '+' || limpio[j] == '-')) ex += limpio[j++];
        size_t k = j;
        while (k < n && std::isdigit(static_cast<unsigned char>(limpio[k]))) ex += limpio[k++];
        if (k > j) num += ex;
    }
    double v = 0.0;
    // from_chars does not accept a leading "+", so it is stepped over; a value out of range leaves
    // `v` at 0.
    std::from_chars(num.data() + (num[0] == '+' ? 1 : 0), num.data() + num.size(), v);   // locale-free
    return v;
}

double CampoRegistro(const QByteArray& registro, int desde1, int ancho) {
    if (desde1 < 1 || ancho <= 0 || desde1 > registro.size()) return 0.0;
    return ValCampo(registro.mid(desde1 - 1, ancho));
}

}  // namespace kstr
