#pragma once
// The export window: the selected rows of the open sheet to the clipboard (tab text) or to a
// text file (ExportProc), with the title block, the sample number and the identification
// when chosen, and the separator chosen.
#include "mainwin/DialogoHoja.h"
#include "reports/ExportProc.h"

class QCheckBox;
class QRadioButton;

namespace kstr {

class Export : public DialogoHoja {
    Q_OBJECT
public:
    Export(KstrContexto& ctx, KSTRMain& principal);

    QPushButton* cmdRango;
    QCheckBox *chkTitulos, *chkN, *chkIdent;
    std::array<QRadioButton*, 4> optSeparador;   // tabs, commas, blanks, Enter
    QRadioButton *optPortapapeles, *optArchivo;
    QLineEdit* txtArchivo;
    QPushButton* Aceptar;
    int ColAbs = 0;

    OpcionesExport Opciones() const;
    TextosExport Textos(bool archivo) const;
    void Aceptar_Click();
    // The two exports; false when nothing was written (the user has been told why).
    bool CopyPortapapeles();
    bool ExportArchivo();
};

void RegistraExport(VentanasPrograma& v);

}  // namespace kstr
