#pragma once
// Copying the grid's current column, over a range of samples, into the same characteristic
// of another sheet (CopiaColProc). A destination that cannot be used is named and the dialog
// stays open; a finished copy closes it, after naming the values the destination refused.
#include "mainwin/DialogoHoja.h"

class QGroupBox;
class QPushButton;

namespace kstr {

class CopiaCol : public DialogoHoja {
    Q_OBJECT
public:
    CopiaCol(KstrContexto& ctx, KSTRMain& principal);

    QLineEdit *RenIni, *RenFin;
    QGroupBox* Frame1;
    QLineEdit *Formato, *Maquina, *Producto, *Caracteristica;
    QPushButton* Aceptar;

    void Aceptar_Click();

private:
    int colAbs_ = 0;
};

}  // namespace kstr
