#include "platform/Disco.h"

#include <atomic>
#include <cerrno>
#include <csignal>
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

}  // namespace kstr::disco
