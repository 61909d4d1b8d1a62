#pragma once
// Backing up the open sheet into a database file of its own (RespaldoProc): a range of
// samples, with the change log and the audit table, under a folder the user chooses (the
// documents folder at first). An existing back-up is replaced only when the user says Yes
// and the new one is complete.
#include "mainwin/DialogoHoja.h"

class QGroupBox;
class QPushButton;

namespace kstr {

class Respaldo : public DialogoHoja {
    Q_OBJECT
public:
    Respaldo(KstrContexto& ctx, KSTRMain& principal);

    QGroupBox* Frame1;
    QLineEdit *RenIni, *RenFin, *RespRuta;
    QPushButton* Aceptar;

    void Aceptar_Click();
};

}  // namespace kstr
