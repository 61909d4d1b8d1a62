#pragma once
// The chooser of a router's acquisition configuration database (TavExcelConfig, TavSQLConfig
// or TavDDEConfig by its kind): the paths TavDirec.ZUL remembers, a browse button and
// "Aceptar". Shown modally by the router's window, which reloads its channels afterwards.
#include "routers/RuteadorContexto.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kstr {

class ConfigRuteador : public QDialog {
    Q_OBJECT
public:
    explicit ConfigRuteador(RuteadorContexto& ctx, QWidget* parent = nullptr);

    QComboBox* cboDBConf;
    QPushButton* cmdRuta;
    QPushButton* bAceptar;

    void Form_Load();
    void bAceptar_Click();
    void cmdRuta_Click();

private:
    RuteadorContexto& ctx_;
    QString dlgArchivo_;   // the file dialog's last name: kept when it is cancelled
};

}  // namespace kstr
