#pragma once
// The continuous gauge window: opens the column's serial port with its own control, starts
// and stops a series with one button, shows the last reading in large type with the running
// count, minimum, maximum and range, and leaves them in its public members for the caller
// once it closes. A missing background picture leaves a plain background.
#include "mainwin/Contexto.h"
#include "mainwin/IndicadorProc.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace kstr {

class PuertoSerie;

class Indicador : public QDialog {
    Q_OBJECT
public:
    explicit Indicador(KstrContexto& ctx, QWidget* parent = nullptr);
    ~Indicador() override;

    // In, set before the window is shown.
    int Puerto = 0;
    QString Params;
    int Canal = 0;
    QString Mux;
    int Decim = 0;
    // Out (n also in): kept after the window closed.
    long n = 0;
    double Min = 0, Max = 0, Rng = 0;

    PuertoSerie* Comm;
    QTimer* Timer1;
    QPushButton* cmdActuar;
    QLabel *lblDato, *lblN, *lblMin, *lblMax, *lblRng;

    // Loads the window (layout, picture, port, opening commands); exec and show call it.
    void Form_Load();
    void cmdActuar_Click();

    int exec() override;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void AbrirComm();
    void Comm_OnComm(int evento);
    void Envia(const QString& t);
    void Pintar();
    void PintarVacio();
    void Form_Unload(bool eventos);

    KstrContexto& ctx_;
    SerieIndicador serie_;
    QString formato_;
    bool cargado_ = false, descargado_ = false;
};

}  // namespace kstr
