#pragma once
// The options dialog of the regression: the Y characteristic, the lag of X and the chart
// language; with "Guardar" ticked it also writes GRAFPARM.ZUL (the lag is never stored). A lag
// that is not a number keeps it open with a message. Closing accepts.
#include "analysis/regression/DialRegrProc.h"
#include "mainwin/Contexto.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kstr {

class DialRegr : public QDialog {
    Q_OBJECT
public:
    explicit DialRegr(KstrContexto& ctx, QWidget* parent = nullptr);

    QLabel *Label1, *Label2;
    QComboBox* cboCarac;
    QLineEdit* txtLagX;
    QGroupBox* Frame1;
    QListWidget* lstIdioma;
    QCheckBox* Check1;
    QPushButton* BConfOk;

    void BConfOk_Click();

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    KstrContexto& ctx_;
    ValoresDialRegr v_;
    bool aceptada_ = false;
};

}  // namespace kstr
