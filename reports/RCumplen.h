#pragma once
// The customer report windows of the Brevia profile over a scope and a period: the compliance
// report (RCumplen), which fills BR5 of the work database and shows it in the report preview,
// and the customer letter (RCarta, on the same controls). Their work is CumplenProc and
// RCartaProc; the program's open sheet is left as it was.
#include "mainwin/Contexto.h"
#include "reports/CumplenProc.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kstr {

class PreviewCR9;
class VentanasPrograma;

// The controls both windows share: scope, period of manufacture or expiry, filter and
// columns, criticality levels, the report button and the progress line.
class VentanaBrevia : public QDialog {
    Q_OBJECT
public:
    VentanaBrevia(KstrContexto& ctx, const char* nombre, QWidget* parent);

    QGroupBox *fraAmbito, *fraFecha, *fraNivel;
    QPushButton *bFormato, *bMaquina, *bProceso, *Preparar;
    QDateTimeEdit *dtpFecI, *dtpFecF;
    QRadioButton *opFabricacion, *opCaducidad;
    QLineEdit *Filt, *Colu;
    std::array<QCheckBox*, 4> chkNivel{};   // 1 Menor, 2 Mayor, 3 Crítica
    QLabel* Label4;

    void Alcance_Click(const QString& tipo);

protected:
    // The period, filter and columns into the data selection (not written to its file), and
    // the walk's request for `idioma`.
    cumplen::PedidoRecorrido Pedido(int idioma);
    void CaptionsAlcance();
    QGridLayout* Raiz() { return raiz_; }
    KstrContexto& ctx_;

private:
    QGridLayout* raiz_;
};

class RCumplen : public VentanaBrevia {
    Q_OBJECT
public:
    explicit RCumplen(KstrContexto& ctx, QWidget* parent = nullptr);

    QListWidget* lstIdioma;
    QLineEdit* txtMinimo;
    QCheckBox* chkTotalTipo;

    void Preparar_Click();
    // Called with the preview set up in place of showing it (tests look at it there).
    std::function<void(PreviewCR9&)> MuestraVista;
};

// Puts the window in the program's registry under "RCumplen".
void RegistraRCumplen(VentanasPrograma& v);

}  // namespace kstr
