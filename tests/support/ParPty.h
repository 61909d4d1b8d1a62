#pragma once
// Two linked pseudo terminals made by socat, for tests of real serial ports: the program
// opens end A, the test plays the instrument at end B. Benchmarks use it too.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QThread>
#include <fcntl.h>
#include <unistd.h>

namespace kstr::test {

// Two linked pseudo terminals; what is written to one end is read at the other.
class ParPty {
public:
    ParPty() {
        socat_.setProgram("socat");
        socat_.setArguments({"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
        socat_.start();
        if (!socat_.waitForStarted(5000)) return;
        QByteArray salida;
        QRegularExpression re("PTY is (\\S+)");
        QElapsedTimer t;
        t.start();
        while (rutas_.size() < 2 && t.elapsed() < 5000) {
            socat_.waitForReadyRead(100);
            salida += socat_.readAllStandardError();
            rutas_.clear();
            for (auto it = re.globalMatch(QString::fromLocal8Bit(salida)); it.hasNext();)
                rutas_ << it.next().captured(1);
        }
        // socat reports the ptys before it starts transferring; wait for that too.
        while (!salida.contains("starting data transfer") && t.elapsed() < 5000) {
            socat_.waitForReadyRead(100);
            salida += socat_.readAllStandardError();
        }
    }
    ~ParPty() {
        if (fd_ >= 0) ::close(fd_);
        socat_.kill();
        socat_.waitForFinished(2000);
    }
    bool Listo() const { return rutas_.size() == 2; }
    QString A() const { return rutas_.value(0); }
    QString B() const { return rutas_.value(1); }
    // Writes raw bytes at end B, as an instrument would.
    bool EscribeB(const QByteArray& d) {
        if (fd_ < 0) fd_ = ::open(B().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        return fd_ >= 0 && ::write(fd_, d.constData(), size_t(d.size())) == d.size();
    }
    // Reads what end B has received within `ms`.
    QByteArray LeeB(int ms) {
        if (fd_ < 0) fd_ = ::open(B().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        QByteArray r;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            char b[256];
            const ssize_t n = ::read(fd_, b, sizeof b);
            if (n > 0) r.append(b, n);
            else {
                QCoreApplication::processEvents();
                QThread::msleep(10);
            }
        }
        return r;
    }

private:
    QProcess socat_;
    QStringList rutas_;
    int fd_ = -1;
};

}  // namespace kstr::test
