#pragma once
// The chart options dialog: limits and subgroup size, horizontal scale and point labels,
// alarm and log marks, the chart language, the attribute and stratification choices, and
// the run-rule editor. It edits the program's chart parameters and, for the characteristic
// shown, its subgroup size and limit stage in memory; with "Guardar" checked it also writes
// GRAFPARM.ZUL. There is no cancel: closing the dialog applies it.
//
// Use: set TipGra and ColAbs, then exec(); the caller redraws its chart afterwards.
#include "charts/DialGVarProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kstr {

class DialGVar : public QDialog {
    Q_OBJECT
public:
    explicit DialGVar(KstrContexto& ctx, QWidget* parent = nullptr);

    QString TipGra = "VAR";
    int ColAbs = 0;

    QGroupBox *Frame3, *Frame4, *Frame5, *Frame1, *fraAtr, *fraStrat;
    QRadioButton *LimH, *LimN, *EscF, *EscR, *EscA, *EscC;
    QCheckBox *LimE, *AjuLimit, *chkSbgHor, *EscGri, *OpcAla, *OpcBit, *Check1;
    QLabel *Label9, *Label4, *Label5, *Label8, *Label1, *lblStra1, *lblStra2;
    QLineEdit *STam, *EscFec, *EscCol, *txtPxGr, *EscMarca, *txtNivAgr;
    QListWidget* lstIdioma;
    QComboBox *cboCarac, *cboDspGr, *cboCarac2;
    QPushButton *bWeco, *bAceptar;

    // Fills the controls from the parameters (done once, when first shown).
    void Form_Load();
    void bAceptar_Click();
    void bWeco_Click();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void EscTipo_Click();
    ColCarac& Columna();

    KstrContexto& ctx_;
    ValoresDialGVar v_;
    bool cargada_ = false;
    bool aceptada_ = false;
};

}  // namespace kstr
