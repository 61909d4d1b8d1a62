#pragma once
// The general search window: a column and a text (or a free condition), a period and a scope;
// the log of the sheets examined, the records found with the catalog rows above and the
// statistic rows below, a copy of the grid and the report on a workbook template. Its work is
// DialBuscGProc and InformeLibro.
#include "mainwin/Contexto.h"
#include "reports/DialBuscGProc.h"

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kstr {

class VentanasPrograma;

class DialBuscG : public QDialog {
    Q_OBJECT
public:
    explicit DialBuscG(KstrContexto& ctx, QWidget* parent = nullptr);

    QLineEdit* txtBuscar;
    QComboBox* cboCarac;
    QDateTimeEdit* dtpFecI;
    QDateTimeEdit* dtpFecF;
    QGroupBox* Frame3;
    QPushButton* bFormato;
    QPushButton* bMaquina;
    QPushButton* bProceso;
    QPlainTextEdit* txtFilter;
    QPushButton* cmdBuscar;
    QPushButton* cmdStop;
    QPushButton* cmdClip;
    QPushButton* cmdReport;
    QPlainTextEdit* txtKSTR;
    QLabel* Label4;
    QLabel* lblName;
    QTableWidget* MemGrid;

    void cmdBuscar_Click();
    void cmdClip_Click();
    // The report on `plantilla` (the file dialog when empty); answers the copy saved, empty when none.
    QString cmdReport_Click(const QString& plantilla = QString());
    const ResultadoBusqueda& Resultado() const { return r_; }
    // The column key chosen in cboCarac (characters 12 to 19 of its item).
    QString Columna() const;

private:
    void Alcance_Click(const QString& tipo);
    void Captions();
    void CambiaCondicion();
    void Llena();

    KstrContexto& ctx_;
    ResultadoBusqueda r_;
    bool detener_ = false;
    bool buscando_ = false;
};

// Puts the window in the program's registry under "DialBuscG".
void RegistraBusqueda(VentanasPrograma& v);

}  // namespace kstr
