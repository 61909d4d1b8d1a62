#pragma once
// The capability report window (RHabilid): the scope report window with the report kind
// ("Cp's", "Cp's Tabla", "Cumple", "Semanal") and the minimum count of values; its report is
// InformeHabilid (RHabilidProc).
#include "reports/RHabilidProc.h"
#include "reports/VentanaAlcance.h"

class QLineEdit;
class QRadioButton;

namespace kstr {

class VentanasPrograma;

class RHabilid : public VentanaAlcance {
    Q_OBJECT
public:
    RHabilid(KstrContexto& ctx, QWidget* padre);
    QGroupBox* FrameTipo;
    QRadioButton *TipoA, *TipoAT, *TipoB, *TipoC;
    QLabel* Label5;               // "Datos Mínimo:"
    QLineEdit* txtMinimo;
    // The kind the options choose.
    TipoHabilid Tipo() const;

protected:
    void showEvent(QShowEvent* e) override;
    std::unique_ptr<InformeAlcance> Informe() override;

private:
    bool cargada_ = false;
};

// Registers RHabilid (the report menu's entry and the command-line mode RHABILID).
void RegistraHabilid(VentanasPrograma& v);

}  // namespace kstr
