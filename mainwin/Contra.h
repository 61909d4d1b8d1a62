#pragma once
// The password dialog shown when a user with a password is chosen. The caller sets Clave,
// Pass (the stored form of USU.USUCONTR) and Begin (USU.USUBEGIN) and shows it modally;
// afterwards Pass is "CANCELAR" when the choice is refused (cancelled, or locked out) and
// unchanged when the user is accepted, also after a change of password. The user may change
// the password here and must when it is still the initial one or, under strict security,
// older than three months.
#include "mainwin/Contexto.h"
#include "mainwin/ContraProc.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>

namespace kstr {

class Contra : public QDialog {
    Q_OBJECT
public:
    explicit Contra(KstrContexto& ctx, QWidget* parent = nullptr);
    ~Contra() override;

    QString Clave;
    QString Pass;
    QDateTime Begin;

    QLineEdit* txtContra;
    QCheckBox* chkCambiar;
    QLineEdit* txtNew;
    QLineEdit* txtRepeat;
    std::array<QLabel*, 3> Label1;
    QPushButton* bAceptar;
    QPushButton* bCancelar;

    // True once the user has been accepted (Pass then keeps its value).
    bool Aceptado() const { return aceptado_; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void txtContra_Change();
    void chkCambiar_Click();
    void bAceptar_Click();

    KstrContexto& ctx_;
    std::unique_ptr<ControlClave> control_;
    bool cargado_ = false;
    bool forzado_ = false;
    bool aceptado_ = false;
};

}  // namespace kstr
