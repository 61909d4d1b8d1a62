#include "platform/FinPorSenal.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kstr {

namespace {
int tubo[2] = {-1, -1};   // the handler writes the signal's number at [0]; the loop reads [1]
constexpr int kSenales[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void AlRecibirSenal(int senal) {
    const unsigned char b = static_cast<unsigned char>(senal);
    [[maybe_unused]] const ssize_t n = ::write(tubo[0], &b, 1);
}
}  // namespace

FinPorSenal::FinPorSenal(std::function<void(int)> alTerminar, QObject* parent)
    : QObject(parent), alTerminar_(std::move(alTerminar)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tubo) != 0) return;
    ::fcntl(tubo[0], F_SETFL, ::fcntl(tubo[0], F_GETFL) | O_NONBLOCK);
    aviso_ = new QSocketNotifier(tubo[1], QSocketNotifier::Read, this);
    connect(aviso_, &QSocketNotifier::activated, this, [this] {
        unsigned char b = 0;
        if (::read(tubo[1], &b, 1) == 1 && alTerminar_) alTerminar_(b);
    });
    struct sigaction sa = {};
    sa.sa_handler = AlRecibirSenal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSenales) ::sigaction(s, &sa, nullptr);
}

FinPorSenal::~FinPorSenal() {
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSenales) ::sigaction(s, &sa, nullptr);
    delete aviso_;
    for (int& fd : tubo) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace kstr
