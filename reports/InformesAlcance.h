#pragma once
// The scope report windows of this library: the logbook report (RBitaco) and the defects report
// (RDefect), each a thin window on VentanaAlcance with its report in RBitacoProc / RDefectProc.
#include "reports/RBitacoProc.h"
#include "reports/VentanaAlcance.h"

#include <array>

class QCheckBox;

namespace kstr {

class VentanasPrograma;

class RBitaco : public VentanaAlcance {
    Q_OBJECT
public:
    RBitaco(KstrContexto& ctx, QWidget* padre);
    QGroupBox* FrameIncluir;
    std::array<QCheckBox*, 5> chkIncluir{};   // 1 logbook, 2 bad, 3 good, 4 missing
    // The choices of the run: set from the boxes by the report button, shown when an
    // interactive window loads.
    static IncluirMuestras& Elegidas();

protected:
    void showEvent(QShowEvent* e) override;
    std::unique_ptr<InformeAlcance> Informe() override;
    void AntesDeInforme() override;

private:
    bool cargada_ = false;
};

class RDefect : public VentanaAlcance {
    Q_OBJECT
public:
    RDefect(KstrContexto& ctx, QWidget* padre);

protected:
    std::unique_ptr<InformeAlcance> Informe() override;
};

// Registers RBitaco and RDefect (menu entries and command-line modes).
void RegistraInformesAlcance(VentanasPrograma& v);

}  // namespace kstr
