#pragma once
// The chooser of the acquisition configuration database: one of the files TavDirec.ZUL
// remembers, or another one browsed for; accepting checks and upgrades it and puts it first
// in TavDirec.ZUL. Shown modally by the station window, which reloads its set-up afterwards.
#include "acquisition/station/TavContexto.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kstr {

class TavConfig : public QDialog {
    Q_OBJECT
public:
    explicit TavConfig(TavContexto& ctx, QWidget* parent = nullptr);

    QComboBox* cboDBConf;
    QPushButton* cmdRuta;
    QPushButton* bAceptar;
    QPushButton* cmdDetalle;

    void Form_Load();
    void bAceptar_Click();
    void cmdRuta_Click();
    void cmdDetalle_Click();

private:
    TavContexto& ctx_;
    QString dlgArchivo_;   // the file dialog's last name: kept when it is cancelled
};

}  // namespace kstr
