#pragma once
// The shift dialog: the start times of up to four shifts (keys 1 to 4). Accepting rewrites
// KTTurn.ZUL and the program's shift table; starts that are missing in between, not times of
// day or out of order are refused with a beep and the dialog stays open.
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class DialTurn : public QDialog {
    Q_OBJECT
public:
    explicit DialTurn(KstrContexto& ctx, QWidget* parent = nullptr);

    std::array<QLabel*, 5> lblClave{};      // 1..4
    std::array<QLineEdit*, 5> txtInicia{};  // 1..4
    QLabel* Label1;                         // column headings
    QLabel* Label2;
    QPushButton* bAceptar;

    // The write error of the last accept, for the menu's handler to report (the dialog has
    // closed); null when none.
    std::exception_ptr Fallo;

    void bAceptar_Click();

private:
    KstrContexto& ctx_;
};

}  // namespace kstr
