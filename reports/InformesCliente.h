#pragma once
// The customer report windows of the Brevia profile: the tonnage report (RTonelaje), the
// compliance indices (RIndices) and the pallet list (RTarimas, by SSCC or by machine). Each
// writes its report file in the data folder, shows it in the print preview with the
// characters and lines its print font gives, and deletes the file when the preview closes;
// the print font is kept in INFORME under the window's caption. Their work is done by the
// widget-free units of reports/RTonelajeProc, RIndicesProc and RTarimasProc.
#include "core/base/Rutinas.h"

#include <QDialog>
#include <functional>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kstr {

struct AlcanceInforme;
struct KstrContexto;
class Preview;
class VentanasPrograma;

class InformeCliente : public QDialog {
    Q_OBJECT
public:
    enum class Tipo { Tonelaje, Indices, Tarimas };
    // `ordenado` ("SSCC" or "MAQUINA") is the pallet list's order.
    InformeCliente(KstrContexto& ctx, Tipo tipo, const QString& ordenado = QString(), QWidget* parent = nullptr);
    ~InformeCliente() override;

    const Tipo Clase;
    QString Ordenado;
    FuenteVentana Fuente;

    // Controls; those a report lacks are null.
    QLineEdit *txtAno = nullptr, *txtSemana = nullptr, *Filt = nullptr, *Colu = nullptr;
    QRadioButton *TipoS = nullptr, *TipoM = nullptr;
    QRadioButton *opFabricacion = nullptr, *opCaducidad = nullptr, *opLimAmar = nullptr, *opLimRojo = nullptr;
    QPushButton *bFormato = nullptr, *bMaquina = nullptr, *bProceso = nullptr;
    QDateTimeEdit *dtpFecI = nullptr, *dtpFecF = nullptr;
    QPushButton *Letra = nullptr, *Preparar = nullptr;
    QLabel* Label4 = nullptr;

    void Preparar_Click();
    void Letra_Click();
    // The report file of the last run (deleted once its preview has closed).
    QString Reporte() const { return reporte_; }
    // Called with the preview set up, before it is shown (tests look at it there).
    std::function<void(Preview&)> AntesDeVista;

protected:
    void done(int r) override;

private:
    // Writes the report file; false when there is nothing to show (the user has been told).
    bool Escribe();
    QStringList Apertura() const;
    QString Fecha(const QDateTime& d) const;
    void EligeAmbito(const QString& tipo);
    AlcanceInforme Alcance() const;
    void Captions();
    void MuestraVista();

    KstrContexto& ctx_;
    QString reporte_;
};

void RegistraInformesCliente(VentanasPrograma& v);

}  // namespace kstr
