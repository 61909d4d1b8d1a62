#pragma once
// The recalculation dialog: the first and last sample number of the range (both starting at
// the current row's N) and whether every calculated column is recalculated or only the
// current one. Accepting sets Rango; closing it any other way leaves Rango at 0, 0.
#include "core/Contexto.h"
#include "mainwin/DialRCalProc.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class DialRCal : public QDialog {
    Q_OBJECT
public:
    DialRCal(KstrContexto& ctx, long nActual, QWidget* parent = nullptr);

    QLabel *lblRenIni, *lblRenFin;
    QLineEdit *txtRenIni, *txtRenFin;
    QCheckBox* chkAllCols;
    QPushButton* bAceptar;

    RangoRecalculo Rango;

    void bAceptar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

}  // namespace kstr
