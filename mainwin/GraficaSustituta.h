#pragma once
// A plain window standing in for a chart or analysis window that this build does not have
// yet: it shows its chart number, sub-type and characteristic, and counts its drawings. The
// modal stand-in (the capability summary) shows its number and waits for "Aceptar".
#include "mainwin/VentanaGrafica.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;

namespace kstr {

class GraficaSustituta : public QWidget, public VentanaGrafica {
    Q_OBJECT
public:
    GraficaSustituta(KstrContexto& ctx, QWidget* principal, int numero);

    QWidget* Ventana() override { return this; }
    void Muestra() override;

    QLabel* lblGrafica;
    int Dibujos = 0;   // times drawn

private:
    KstrContexto& ctx_;
};

class GraficaSustitutaModal : public QDialog {
    Q_OBJECT
public:
    GraficaSustitutaModal(KstrContexto& ctx, QWidget* principal, int numero);
    QLabel* lblGrafica;
    QPushButton* bAceptar;
};

// Puts a stand-in maker into every chart number of the table (modal numbers a modal one).
void RegistraSustitutas(TablaGraficas& t);

}  // namespace kstr
