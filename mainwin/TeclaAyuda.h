#pragma once
// F1 asks for the help in every window of the program, modal ones and open menus included:
// one filter on the application's events, removed with its owner.
#include <QObject>
#include <functional>

namespace kstr {

class TeclaAyuda : public QObject {
public:
    TeclaAyuda(QObject* dueno, std::function<void()> ayuda);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::function<void()> ayuda_;
};

}  // namespace kstr
