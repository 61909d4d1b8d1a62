#pragma once
// The end a session asks of a program (SIGTERM, SIGINT, SIGHUP) delivered as a call on the
// thread of the event loop, so the program closes its ports and files in order instead of
// being cut off. One instance per process.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kstr {

class FinPorSenal : public QObject {
public:
    // `alTerminar` runs from the event loop once per signal received, with its number.
    explicit FinPorSenal(std::function<void(int)> alTerminar, QObject* parent = nullptr);
    ~FinPorSenal() override;

private:
    std::function<void(int)> alTerminar_;
    QSocketNotifier* aviso_ = nullptr;
};

}  // namespace kstr
