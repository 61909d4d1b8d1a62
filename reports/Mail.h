#pragma once
// The mail window: recipient, subject, attachment and text from a template block of
// KTMail.xml, sent by the chosen method (MailProc). The caller sets the members and shows it
// modally; in "AUTO" mode it sends at once, shows nothing and closes.
#include "mainwin/Contexto.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kstr {

class Mail : public QDialog {
    Q_OBJECT
public:
    Mail(KstrContexto& ctx, QWidget* padre);

    QString Modo, Para, Content, Adjunto, Param1;

    QComboBox* ComboPara;
    QLineEdit *txtAsunto, *txtAdjunto;
    QPlainTextEdit* txtMensaje;
    QComboBox* ComboMetodo;
    QPushButton* cmdEnviar;
    QLabel* lblAvance;
    QPlainTextEdit* txtAvance;
    QString RutaKTMail() const;
    // What the last sending gave (for the caller of an "AUTO" window).
    bool Enviado = false;

    void Carga();
    void cmdEnviar_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    KstrContexto& ctx_;
    bool cargada_ = false;
};

// Shows the mail window modally for a report file (template block "<Content1>").
void MuestraMail(KstrContexto& ctx, QWidget* padre, const QString& adjunto);
// Registers the program's unattended sender (the lock-out notices) and ctx.AbreMail.
void RegistraMail(KstrContexto& ctx);

}  // namespace kstr
