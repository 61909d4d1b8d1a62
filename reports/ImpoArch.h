#pragma once
// The file import window: the sheets found two folder levels under a folder (format /
// machine / product.mdb) appended, each whole, to the local sheets of the same names, which
// are then renumbered by date; a sheet of another format or without a local sheet is named
// in one line and left alone.
#include "mainwin/DialogoHoja.h"

class QLabel;

namespace kstr {

class ImpoArch : public DialogoHoja {
    Q_OBJECT
public:
    ImpoArch(KstrContexto& ctx, KSTRMain& principal);
    QLineEdit* txtCarpeta;
    QPushButton *Examinar, *Aceptar;
    QLabel* lblEstado;
    QStringList Lista;   // paths relative to the folder

    void Examinar_Click();
    void Aceptar_Click();
};

}  // namespace kstr
