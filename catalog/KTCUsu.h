#pragma once
// The user dialog: one USU row (name, password, its begin date, status, profile, e-mail, the
// rights, the charts and reports offered, the change minutes and the column range). It
// opens its own connection to load and to save and keeps the last active administrator: his
// status and administrator right cannot be changed.
#include "catalog/KTCUsuProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class KTCUsu : public QDialog {
    Q_OBJECT
public:
    // `clave` is the user's key (the first key-width characters of the configurator's box).
    KTCUsu(KstrContexto& ctx, const QString& clave, QWidget* parent = nullptr);
    // Fills the dialog from the catalog; false (after a warning) when the user is not found
    // or the catalog cannot be read: the dialog is then not shown.
    bool Carga();

    QLabel* lblClave;
    QLineEdit *txtDescr, *txtContr, *txtBegin, *txtProfi, *txtEmail, *txtTWMod, *txtRColI, *txtRColF;
    QComboBox* cboStatus;
    std::array<QCheckBox*, ktcusu::kDerechos> Check2{};
    std::array<QCheckBox*, ktcusu::kGraficas> Check1{};
    std::array<QCheckBox*, ktcusu::kReportes> CheckR{};
    QPushButton *cmdAceptar, *cmdCancel;

    void cmdAceptar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Construye();
    void Textos();
    void ReglaPerfil();
    void Bloquea(QWidget* w);
    ktcusu::FichaUsuario DeCajas() const;
    void ACajas(const ktcusu::FichaUsuario& f);

    KstrContexto& ctx_;
    QString clave_;
    ktcusu::FichaUsuario ficha_;
    bool estadoFijo_ = false;            // the status list cannot be changed
    bool ultimoAdministrador_ = false;   // no other active administrator
};

// Registers the user dialog in the program's window registry (KTCUsu, member "txtOpera").
void RegistraUsuario(VentanasPrograma& v);

}  // namespace kstr
