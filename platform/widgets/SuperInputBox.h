#pragma once
// An input box placed and coloured by its caller. Enter accepts the text into `Resultado`;
// Esc leaves `Resultado` empty. F6 in the entry puts the current date and time there.
#include "platform/Interaccion.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class SuperInputBox : public QDialog {
    Q_OBJECT
public:
    explicit SuperInputBox(QWidget* parent = nullptr);

    QString Prompt;
    QString Title;
    QString Default;
    std::optional<double> XPos, YPos;   // twips; centred on the screen when absent
    std::optional<QColor> ColorFondo;
    QString PasswordChar;               // empty: plain text
    QString Resultado;
    // Captions of the two buttons (the program's language texts); empty: the Spanish defaults.
    QString TextoAceptar, TextoCancelar;

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;   // accept (default button)
    QPushButton* Command2;   // cancel

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Carga();
    bool cargado_ = false;
};

// Shows the box for request `s` with the given button captions; the answer as the seam gives
// it (cancel: aceptado false, empty text).
ResultadoEntrada PideEntrada(const SolicitudEntrada& s, const QString& aceptar, const QString& cancelar);

}  // namespace kstr
