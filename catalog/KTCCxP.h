#pragma once
// The characteristic settings editor: the CXP row of one characteristic of one product on one
// machine (analysis kind, specification, control and capture limits, stage, capability,
// subgroup, decimals, criticality, cost, capture settings, texts), the newest limits of its
// history, its column place in the format and the supervisors of the product on the machine.
// At load it decides which row is edited: the row of the machine and product, or, after a
// question, a general row for any machine or product; a row it needs is created at once with
// the defaults. Accept and delete write all their rows in one transaction; a failure is shown
// and leaves the window open with the catalog as it was. The text editor and the paste dialog
// are found by name in the program's window registry; their buttons stay disabled without them.
#include "catalog/KTCCxPProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>
#include <array>
#include <random>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kstr {

class KTCCxP : public QDialog {
    Q_OBJECT
public:
    explicit KTCCxP(KstrContexto& ctx, QWidget* parent = nullptr);

    // Members the caller sets before Carga.
    QString KTCtxtMaqui, KTCtxtProdu, KTCtxtForma, KTCtxtCarac, KTCPosic, KTCAncho;
    bool DirectoKestrion = false;

    // The load: resolves the row (asking when a general row applies), creates it when
    // needed and fills the window. False when the catalog could not be opened.
    bool Carga();

    // Controls, named as the window names them.
    std::array<QLabel*, 23> Label1{};
    QLabel *lblMaqui, *lblProdu, *lblForma, *lblCarac;
    QLineEdit *txtPosic, *txtLSupE, *txtLMedE, *txtLInfE, *txtLSupN, *txtMedia, *txtLInfN, *txtLSupC, *txtLInfC;
    QLineEdit *txtCpMin, *txtTSubG, *txtCosto, *txtMuest, *txtCatal, *txtConex, *txtCanal, *txtFormu;
    std::array<QLineEdit*, 4> txtInfo{};
    std::array<QLineEdit*, 5> txtSuperv{};   // 1..4
    QComboBox *cboAncho, *cboDecim, *cboMover, *cboRetyp, *cboPuert;
    std::array<QRadioButton*, 4> optAnali{};
    std::array<QRadioButton*, 2> optEtapa{};
    std::array<QRadioButton*, 3> optCriti{};
    std::array<QRadioButton*, 3> optCaptu{};
    QCheckBox *chkLSup, *chkLInf, *chkBusca;
    QPushButton *cmdCat, *cmdCnx, *cmdTextos, *bCopiar, *bPegar, *cmdEliminar, *cmdCancel, *cmdAceptar;

    void cmdAceptar_Click();
    void cmdEliminar_Click();
    // The lookup list and instrument connection editors, found by name; a double click there
    // fills txtCatal, or txtConex with automatic capture chosen.
    void cmdCat_Click();
    void cmdCnx_Click();
    // Copy remembers the shown keys program-wide; paste opens the paste dialog for the shown
    // keys, then closes this editor without writing its boxes.
    void bCopiar_Click();
    void bPegar_Click();
    // Opens the text editor; a double-click there fills the first empty txtInfo box.
    void cmdTextos_Click();
    // A click on the heading of the specification limits (4) or the control limits (5) opens the history.
    void Label1_Click(int indice);
    void PrendeApagaCaptura();
    const ktccxp::Limites& Recordadas() const { return recordadas_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Construye();
    void Textos();
    void ACajas(const ktccxp::Ajustes& a);
    ktccxp::Ajustes DeCajas() const;
    ktccxp::Claves ClavesEtiquetas() const;
    ktccxp::Claves Copiadas() const;
    void Reporta(const QString& rutina, const std::exception& e);
    // Shows window `ventana` of the registry with this editor as its member "Editor".
    void AbrePorNombre(const QString& ventana, const QString& rutina);

    KstrContexto& ctx_;
    ktccxp::Limites recordadas_{};
    std::mt19937 azar_;
};

// Registers the editor in the program's window registry (KTCCxP, shown with its members).
void RegistraCaracteristica(VentanasPrograma& v);

}  // namespace kstr
