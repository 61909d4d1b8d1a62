#pragma once
// The station window. It stays up for the whole run and cannot be closed from its close box.
// One page per port with its monitor lines, a column of port lamps, the buttons that open,
// close and set up the shown port, and the button that chooses the acquisition configuration
// database; the port table behind them is VatProc's.
#include "acquisition/station/TavContexto.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kstr {

class Brevia;
class ClienteTcp;
class PuertoSerie;
class Reproductor;
class VatProc;

class Vat : public QWidget {
    Q_OBJECT
public:
    explicit Vat(TavContexto& ctx, QWidget* parent = nullptr);
    ~Vat() override;

    QGroupBox* Frame2;
    QPushButton* bArchConf;
    QGroupBox* Frame1;
    QPushButton* cmdAbre;
    QPushButton* cmdConf;
    QLabel* lblRec;
    QLabel* lblGra;
    QLabel* lblHead;
    QTabWidget* SSTab1;
    std::array<QPlainTextEdit*, MAXPUERTO + 1> Text1{};   // 1..20
    std::array<QLabel*, MAXPUERTO + 1> lblEnvase{}, lblPeso{};   // 3 and 4
    std::array<QFrame*, MAXPUERTO + 1> LED{};
    std::array<QLabel*, MAXPUERTO + 1> lblPuerto{};
    QLabel* lblBarCode;
    QLineEdit* txtKeyb;
    QCheckBox* chkEspecial;
    QPlainTextEdit* txtGrabaKSTR;
    QPushButton* cmdSave;
    // The serial and TCP controls of ports 1 to 20.
    std::array<PuertoSerie*, MAXPUERTO + 1> Comm{};
    std::array<ClienteTcp*, MAXPUERTO + 1> Socket{};

    VatProc& Proc() { return *proc_; }
    // The customer profile Brevia: its tables, label input and spoken values.
    Brevia& Perfil() { return *brevia_; }
    // The port shown: the tab index + 1.
    int PuertoActual = 1;

    // The load: title, the database in use (made when missing) and the set-up. A failure
    // that ends the station during start-up throws FinEstacion after its message.
    void Form_Load();
    // Reloads the whole configuration and reopens the ports stored open.
    void Reinicia();
    void SSTab1_Click();
    void cmdAbre_Click();
    void cmdConf_Click();
    void bArchConf_Click();
    void cmdSave_Click();
    // Enter in the keyboard box (Brevia profile): the channel, then the label.
    void txtKeyb_KeyPress();
    // The end of the station (a signal from the session): ports closed, files closed, then
    // the window goes.
    void Termina();

    // The lamp colours of a closed and an open port.
    static QColor Rojo();
    static QColor Verde();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Activate();
    void Frame1Texto();
    void Contadores();
    void AlCambiar(int p);
    void MuestraLinea(int p, const QString& linea);
    void Contadores(int p, bool grabada);
    QString T(int item, const QString& porDefecto) const { return ctx_.TextoO(item, 43, porDefecto); }

    TavContexto& ctx_;
    VatProc* proc_;
    std::unique_ptr<Reproductor> reproductor_;
    std::unique_ptr<Brevia> brevia_;
};

}  // namespace kstr
