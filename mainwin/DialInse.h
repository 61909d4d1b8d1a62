#pragma once
// Adding empty rows to the open sheet that carry the date, shift and operator of the grid's
// current row; they sort right after the rows of that date and time.
#include "mainwin/DialogoHoja.h"

class QPushButton;

namespace kstr {

class DialInse : public DialogoHoja {
    Q_OBJECT
public:
    DialInse(KstrContexto& ctx, KSTRMain& principal);

    QLineEdit* Text1;
    QLabel* Label1;
    QPushButton* Command2;

    void Command2_Click();
};

}  // namespace kstr
