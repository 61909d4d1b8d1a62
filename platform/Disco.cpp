#include "platform/Disco.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kstr::disco {

namespace {
std::atomic<qint64> restante{-1};
}

bool EscribeTodo(int fd, const char* p, size_t n) {
    while (n > 0) {
        if (!ConsumeEscritura(qint64(n))) return false;
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

void LimiteTamanoComoError() { std::signal(SIGXFSZ, SIG_IGN); }

void LimitaEscritura(qint64 bytes) { restante.store(bytes); }

bool LimiteActivo() { return restante.load() >= 0; }

bool ConsumeEscritura(qint64 n) {
    qint64 r = restante.load();
    while (r >= 0) {
        if (n > r) {
            restante.store(0);
            errno = ENOSPC;
            return false;
        }
        if (restante.compare_exchange_weak(r, r - n)) return true;
    }
    return true;
}

int CopiaDurable(const QString& de, const QString& a) {
    QFile f(de);
    if (!f.open(QIODevice::ReadOnly)) return ENOENT;
    const QByteArray destino = QFile::encodeName(a);
    const int fo = ::open(destino.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fo < 0) return errno ? errno : EIO;
    int e = 0;
    while (e == 0 && !f.atEnd()) {
        const QByteArray b = f.read(1 << 20);
        if (b.isEmpty() && f.error() != QFile::NoError) e = EIO;
        else if (!EscribeTodo(fo, b.constData(), size_t(b.size()))) e = errno ? errno : EIO;
    }
    if (e == 0 && ::fsync(fo) != 0) e = errno;
    if (::close(fo) != 0 && e == 0) e = errno;
    if (e != 0) ::unlink(destino.constData());
    return e;
}

}  // namespace kstr::disco
