#pragma once
// The catalog listings window: the caller names the listing (`Reporte`); the user edits two
// titles, chooses two sort fields with their directions, the range of the first and up to
// two conditions, and BPreparar shows the listing in the report preview. The window stays
// open so that another listing can be prepared; nothing is stored when it closes.
#include "catalog/KTCRepProc.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kstr {

struct KstrContexto;
class PreviewCR9;
class VentanasPrograma;

class KTCRep : public QDialog {
    Q_OBJECT
public:
    KTCRep(KstrContexto& ctx, const QString& reporte, QWidget* parent = nullptr);
    ~KTCRep() override;

    const QString Reporte;
    const ktcrep::Listado* Listado() const { return listado_; }

    QGroupBox *Frame3, *Frame1_0, *Frame1_1, *Frame2;
    QLineEdit *Titulo1, *Titulo2, *ClaIni, *ClaFin, *SelCondi1, *SelCondi2;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *cboSelComp1, *cboSelComp2;
    QRadioButton *Option1, *Option2, *Option3, *Option4, *Option5, *Option6;
    QLabel *Label1, *Label2;
    QPushButton* BPreparar;

    // What the controls hold, as the preparation reads it.
    ktcrep::Pedido Pedido() const;
    void Combo1_Click();
    void Combo3_Click();
    void Combo4_Click();
    void BPreparar_Click();

    // How the prepared preview is shown: modally by default; tests look at it instead.
    std::function<void(PreviewCR9&)> MuestraVista;

private:
    void Construye();

    KstrContexto& ctx_;
    const ktcrep::Listado* listado_ = nullptr;
};

// Registers the listings window in the program's window registry (KTCRep, member Reporte).
void RegistraListados(VentanasPrograma& v);

}  // namespace kstr
