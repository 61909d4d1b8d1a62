#pragma once
// The logbook window: a chart shows it modally for one characteristic of one sample after an
// alarm, with the chart's message and the alarm description (its "<RGB(r,g,b)>" tags
// colour what follows them); the user writes the entry and, when asked to, signs it with the
// key and password of a user who may sign. Closing the window (close box, or Enter in the
// password box) is the confirmation: the closing rules may keep it open with a message, and
// then the entry and the signature are written into the row of `RsDatos`. A window that needs
// a signature has no way out without a valid one: Esc does nothing there (elsewhere it closes,
// as the close box does).
//
// Use: set the members, then exec(); QDialog::Accepted when the window was confirmed (the
// entry written, or unchanged), QDialog::Rejected when the write failed (after its message)
// and the alarm is still unanswered.
#include "mainwin/Contexto.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace kstr {

class Bitacora : public QDialog {
    Q_OBJECT
public:
    explicit Bitacora(KstrContexto& ctx, QWidget* parent = nullptr);

    // ---- members the caller sets before exec()
    QString Titulo;
    QString Mensaje;
    QString Alarma;
    bool NeedsPass = false;
    bool NeedsLog = false;
    int ColAbs = 0;               // the characteristic, index into ctx.Hoja.Columnas
    long nReg = 0;                // the sample number N of the row
    ado::Recordset* RsDatos = nullptr;   // the caller's analysed rows; left on the row

    // ---- controls
    QPlainTextEdit* Text1;
    QTextEdit* rtbAlarm;
    QLabel *Label1, *Label2;
    QPlainTextEdit* txtLOG;
    QLineEdit *txtClave, *txtContra;

    // Closing rules: false (after the message) keeps the window open; true once the entry
    // is written, nothing had to be, or the write failed (after its message).
    bool Form_QueryUnload();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

public slots:
    void reject() override;

private:
    void Form_Load();
    QString Clave() const;

    KstrContexto& ctx_;
    bool cargada_ = false;
    QString cargado_;        // the entry text as loaded
    QString firmante_;       // the entry's signer as loaded
    bool fallo_ = false;     // the last write failed
};

}  // namespace kstr
