#pragma once
// The data range dialog: where the samples of a chart, analysis or report start and end (by
// number, date, first or last sample, cursor, subgroups or calendar period), an optional
// second date window, a filter, the columns and the criticality levels. "Aceptar" writes
// the data selection (and, with "Guardar" ticked, SELEDATA.ZUL) and closes; closing it
// otherwise changes nothing.
#include "core/Contexto.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kstr {

struct FormaSeleDato;

class SeleDato : public QDialog {
    Q_OBJECT
public:
    explicit SeleDato(KstrContexto& ctx, QWidget* parent = nullptr);

    // Set before showing: offers the second date window.
    bool SegundaFecha = false;

    QGroupBox *fraDesde, *fraHasta, *fraNivel;
    std::array<QRadioButton*, 7> opDesde{}, opHasta{};
    QLineEdit *MnumI, *MNumF;
    QDateTimeEdit *dtpFecI, *dtpFecF, *dtpFecI2, *dtpFecF2;
    QCheckBox* opFecha2;
    QLineEdit *txtSDSg, *txtSHSG;
    QLabel *lblAtras, *lblAdelante, *lblCursorI, *lblCursorF;
    QComboBox *cboSDC1, *cboSHC1, *cboSDC2, *cboSHC2;
    QLabel* lblFiltro;
    QLineEdit* txtFiltro;
    QLabel* lblColu;
    QLineEdit* txtColu;
    QListWidget* lstColumns;
    std::array<QCheckBox*, 4> chkNivel{};   // 1 minor, 2 major, 3 critical
    QCheckBox* chkGuardar;
    QPushButton* bAceptar;

    void bAceptar_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Carga();
    void Habilita();
    void Nivel_Click();
    FormaSeleDato Forma() const;

    KstrContexto& ctx_;
    bool cargado_ = false;
    bool llenando_ = false;
    bool decideLista_ = false;
};

}  // namespace kstr
