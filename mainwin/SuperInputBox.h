#pragma once
// An input box placed and coloured by its caller. Enter accepts the text into `Resultado`;
// Esc leaves `Resultado` empty. F6 in the entry puts the current date and time there.
#include "core/base/Reloj.h"
#include "core/settings/Idioma.h"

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
    Reloj* RelojPropio = nullptr;   // the clock F6 reads; nullptr: the system clock
    explicit SuperInputBox(const TablaIdioma* lang = nullptr, QWidget* parent = nullptr);

    QString Prompt;
    QString Title;
    QString Default;
    std::optional<double> XPos, YPos;   // twips; centred on the screen when absent
    std::optional<QColor> ColorFondo;
    QString PasswordChar;               // empty: plain text
    QString Resultado;

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* Command1;   // accept (default button)
    QPushButton* Command2;   // cancel

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Carga();
    const TablaIdioma* lang_;
    bool cargado_ = false;
};

}  // namespace kstr
