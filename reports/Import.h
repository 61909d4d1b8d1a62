#pragma once
// The paste window: spreadsheet text from the clipboard, shown for checking, pasted into the
// open sheet from the grid's current row and column (ImportProc), with a change-log line
// before and after and the count of refused cells.
#include "mainwin/DialogoHoja.h"

class QPlainTextEdit;

namespace kstr {

class Import : public DialogoHoja {
    Q_OBJECT
public:
    Import(KstrContexto& ctx, KSTRMain& principal);
    QPlainTextEdit* txtTexto;
    QPushButton* cmdPegar;
    void Aceptar_Click();
};

// The operation MImpPorta of the main window (the paste window) and the file import window.
void RegistraImport(VentanasPrograma& v);

}  // namespace kstr
