#pragma once
// The EWMA options dialog: the weight lambda, the limit stage and subgroup size of the
// characteristic (in memory only), the horizontal scale and its labels, alarm and log marks
// and the chart language; with "Guardar" checked it also writes GRAFPARM.ZUL. Its button is
// the only way out and always applies it.
//
// Use: set ColAbs, then exec(); the caller redraws its chart afterwards.
#include "charts/DialEWMAProc.h"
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

class DialEWMA : public QDialog {
    Q_OBJECT
public:
    explicit DialEWMA(KstrContexto& ctx, QWidget* parent = nullptr);

    int ColAbs = 0;

    QGroupBox *Frame3, *Frame4, *Frame5, *Frame1;
    QRadioButton *LimH, *LimN, *EscF, *EscC, *EscR, *EscA;
    QLabel *Label1, *Label9, *Label4, *Label5;
    QComboBox* cboLambda;
    QLineEdit *STam, *EscFec, *EscCol, *txtPxGr, *EscMarca;
    QCheckBox *EscGri, *OpcAla, *OpcBit, *Check1;
    QListWidget* lstIdioma;
    QPushButton* BGVarConfOk;

    // Fills the controls from the parameters (done once, when first shown).
    void Form_Load();
    void BGVarConfOk_Click();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ColCarac& Columna();

    KstrContexto& ctx_;
    bool cargada_ = false;
    bool aceptada_ = false;
};

}  // namespace kstr
