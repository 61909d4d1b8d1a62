#pragma once
// Find in a column: a condition on one field of the open sheet and three buttons that move the
// sheet's grid to the first, previous or next row meeting it. Shown beside the main window
// without blocking it; when its box is empty it offers a condition for the grid's current
// column, with the caret where the value goes.
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>

class QLineEdit;
class QPushButton;

namespace kstr {

class PrincipalHoja;

class DialBusc : public QDialog {
    Q_OBJECT
public:
    DialBusc(KstrContexto& ctx, PrincipalHoja& principal);

    QLineEdit* Text1;
    std::array<QPushButton*, 3> bFind{};   // first, previous, next

    void bFind_Click(int i);
    // Offers the current column's condition when the box is empty.
    void Form_Activate();

protected:
    bool event(QEvent* e) override;

private:
    KstrContexto& ctx_;
    PrincipalHoja& w_;
};

}  // namespace kstr
