#pragma once
// Deleting a block of rows of the open sheet: from and to sample number and an optional
// filter; the rows are kept in the audit table and the deletion logged (DialBorrProc). A
// block without rows or a question answered Cancel leaves the dialog open as typed; a
// deletion closes it, and Renumerar then says whether the sheet is to be renumbered.
#include "mainwin/DialogoHoja.h"

class QCheckBox;
class QPushButton;

namespace kstr {

class DialBorr : public DialogoHoja {
    Q_OBJECT
public:
    DialBorr(KstrContexto& ctx, KSTRMain& principal);

    QLineEdit *Text1, *Text2, *Filt;
    QLabel *Label1, *Label2, *Label3;
    QCheckBox* chkRenum;
    QPushButton* cmdAceptar;
    bool Renumerar = false;

    void cmdAceptar_Click();
};

}  // namespace kstr
