#pragma once
// The quality certificate window: the templates of the exchange folder, the chosen
// template's user variables kept in CERTIFI of the work database and edited in the grid,
// the data selection, and the certificate of the open sheet: a text template shown in the
// print preview (not printable while an alarm rule holds). Its work is CertiProc.
#include "mainwin/Contexto.h"
#include "platform/widgets/grid/EnlaceDatos.h"
#include "reports/CertiProc.h"

#include <QDialog>
#include <QPageLayout>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kstr {

class DBGrid;
class Preview;
class VentanasPrograma;

class Certifi : public QDialog {
    Q_OBJECT
public:
    Certifi(KstrContexto& ctx, const QPageLayout::Orientation* orientacion, QWidget* parent = nullptr);
    ~Certifi() override;

    QComboBox* ComboCCC;
    DBGrid* TG;
    EnlaceDatos Data1;
    QPushButton* bSelDato;
    QCheckBox* chkSaveAs;
    QLineEdit* txtSaveAs;
    QPushButton* Preparar;
    QLabel* lblName;

    void ComboCCC_Click();
    void bSelDato_Click();
    void Preparar_Click();
    // The last text certificate written; empty when none stands.
    QString ArchivoCert() const { return archivoCert_; }
    // Called with the preview set up, before it is shown (tests look at it there).
    std::function<void(Preview&)> AntesDeVista;
    // The workbook certificate of the chosen template: filled, saved under txtSaveAs when
    // chkSaveAs is ticked (else as the certificate's file), and opened; answers the file
    // written, empty when none.
    QString CertificadoLibro(const QString& plantilla);

protected:
    void done(int r) override;

private:
    void CargaFilas();
    void BorraCertificado();
    bool CertificadoTexto(const QString& plantilla, bool& alarma);
    // The first shared steps of both kinds: the slice of the current characteristic, the
    // analysis query of all columns and the statistics; false when there is no data (told).
    bool PreparaDatos(ado::Connection& cnxDatos, ado::Recordset& rsDatos, std::vector<cert::ColumnaCert>& columnas);

    KstrContexto& ctx_;
    const QPageLayout::Orientation* orientacion_;
    QString archivoCert_;
};

// Puts the window in the program's registry under "Certifi"; `orientacion` is the printer's.
void RegistraCertifi(VentanasPrograma& v, const QPageLayout::Orientation* orientacion);

}  // namespace kstr
