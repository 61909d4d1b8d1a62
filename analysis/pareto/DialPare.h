#pragma once
// The options dialog of both Pareto windows: the two charts, the counting mode (chart 26),
// the key column and grouping level (chart 27) and the chart language; with "Guardar" ticked
// it also writes GRAFPARM.ZUL. The chart number comes from the current chart of the context.
// Closing accepts.
#include "analysis/pareto/DialPareProc.h"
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

class DialPare : public QDialog {
    Q_OBJECT
public:
    DialPare(KstrContexto& ctx, int numero, QWidget* parent = nullptr);

    QGroupBox *Frame5, *Frame1, *Frame2, *Frame3;
    QCheckBox *chkDefec, *chkCosto, *Check1;
    QRadioButton *AcuR, *AcuT;
    QLabel *Label1, *Label2;
    QComboBox* cboClave;
    QLineEdit* txtNivAgru;
    QListWidget* lstIdioma;
    QPushButton* BPareConfOk;

    void BPareConfOk_Click();

public slots:
    void reject() override;

private:
    KstrContexto& ctx_;
    ValoresDialPare v_;
    bool aceptada_ = false;
};

}  // namespace kstr
