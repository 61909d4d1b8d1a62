#pragma once
// A message box that closes itself after `Duracion` seconds (0: only when the user closes
// it, by a click or a character key, Enter and Esc included). It beeps when shown.
#include "platform/Interaccion.h"

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QTimer;

namespace kstr {

class MensaBox : public QDialog {
    Q_OBJECT
public:
    explicit MensaBox(QWidget* parent = nullptr, Interaccion* ui = nullptr);

    QString Mensaje;
    int16_t Icono = 0;      // 16 critical, 32 question, 48 exclamation, 64 information; else none
    double Duracion = 0;    // seconds, fractions allowed

    QLabel* Label1;         // the message
    QLabel* Image1;         // the icon
    QTimer* Timer1;

    // Height in twips for a message of `largo` characters: 1200 + largo / 60 x 300.
    static double AltoTwips(qsizetype largo);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void Carga();
    Interaccion* ui_;
    bool cargado_ = false;
};

}  // namespace kstr
