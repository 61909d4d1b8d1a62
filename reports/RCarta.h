#pragma once
// The customer letter window: a letter template of the customer folder, its user variables
// kept in CERTIFI of the work database and edited in the grid, the scope and period, and the
// letter workbook filled with the counts and saved under a name the user confirms.
#include "platform/widgets/grid/EnlaceDatos.h"
#include "reports/RCartaProc.h"
#include "reports/RCumplen.h"

class QComboBox;

namespace kstr {

class DBGrid;

class RCarta : public VentanaBrevia {
    Q_OBJECT
public:
    explicit RCarta(KstrContexto& ctx, QWidget* parent = nullptr);
    ~RCarta() override;

    QRadioButton *opLimAmar, *opLimRojo;
    QComboBox* ComboCCC;
    DBGrid* TG;
    EnlaceDatos Data1;

    void ComboCCC_Click();
    void Preparar_Click();
    // The customer folder: the configuration database's folder + "Brevia/".
    QString Carpeta() const;
    // The letter written by the last run; empty when none.
    const QString& Guardada() const { return guardada_; }

private:
    void CargaFilas();
    void CertiProcExcel(const std::vector<carta::ValorCarta>& valores);
    QString guardada_;
};

// Puts the window in the program's registry under "RCarta".
void RegistraRCarta(VentanasPrograma& v);

}  // namespace kstr
