#pragma once
// The options dialog of the histogram family and the box plots: subgroup size and sigma
// multiplier, capability basis, chart language, scale and intervals, distribution and
// strata, by the calling chart kind. There is no cancel: closing accepts, and a sigma
// multiplier or manual scale end that is not a valid number keeps it open with a message.
// With "Guardar" ticked it also writes GRAFPARM.ZUL.
//
// Use: set TipGra and ColAbs, then exec(); the caller redraws afterwards.
#include "analysis/histogram/DialHColProc.h"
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

class DialHCol : public QDialog {
    Q_OBJECT
public:
    explicit DialHCol(KstrContexto& ctx, QWidget* parent = nullptr);

    QString TipGra = "HBIL";
    int ColAbs = 0;

    QGroupBox *Frame2, *Frame3, *Frame1, *fraEsca, *fraDist, *fraStrat;
    QLabel *Label9, *Label1_6, *Label1_7, *Label1_5, *Label1_8, *Label1_9, *lblStra1, *lblStra2;
    QLineEdit *STam, *Sigm, *Inte, *EscalaManInf, *EscalaManSup, *txtNivAgr;
    QRadioButton *CapaCp, *CapaPp, *EscalaAut, *Escalaman, *DistNor, *DistPea;
    QCheckBox *chkCapaInve, *Check1;
    QListWidget* lstIdioma;
    QComboBox* cboCarac;
    QPushButton* BAceptar;

    // Fills the controls (once, when first shown).
    void Form_Load();
    void BAceptar_Click();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Escala_Click();
    ColCarac& Columna();

    KstrContexto& ctx_;
    ValoresDialHCol v_;
    GruposDialHCol k_;
    bool cargada_ = false;
    bool aceptada_ = false;
};

// Shows the options dialog of chart kind `tipGra` for column `colAbs` over `padre` and waits
// for it to close (the analysis windows' options button).
void MuestraDialHCol(KstrContexto& ctx, QWidget* padre, const QString& tipGra, int colAbs);

}  // namespace kstr
