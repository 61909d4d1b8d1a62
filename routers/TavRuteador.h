#pragma once
// The main window of a router (named TavExcel, TavSQL or TavDDE after its kind): the channel
// grid of the acquisition configuration database, the clock buttons and their minute timers,
// the start/stop button, the button of the channel editor, the button of the database
// chooser and the monitor box. The grid is edited in place while polling is stopped; editing
// a cell holds the buttons back until the current row moves. Its work is TavRuteadorProc's.
#include "routers/GrabaRuteador.h"
#include "routers/Sondeo.h"
#include "routers/TavRuteadorProc.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kstr {

class DBGrid;

class TavRuteador : public QWidget {
    Q_OBJECT
public:
    explicit TavRuteador(RuteadorContexto& ctx, QWidget* parent = nullptr);
    ~TavRuteador() override;

    DBGrid* DBGrid1;
    QTabWidget* SSTab1;
    std::vector<QPushButton*> bReloj;   // 1..clocks; [0] unused
    std::vector<QTimer*> Reloj;         // 1..clocks; [0] unused
    QPushButton* cmdAbre;
    QPushButton* cmdConf;
    QPushButton* bArchConf;
    QPlainTextEdit* txtGraba;
    QLabel* lblHead;
    QLabel *lblDato, *lblFormato, *lblMaquina, *lblProducto, *lblControl;

    TavRuteadorProc& Proc() { return proc_; }

    // The caption, the key widths, the channel grid, and a test opening of the configuration
    // database (which may ask for its password). Throws FinEstacion when the router is to end.
    void Form_Load();
    // Reloads the channel grid (see TavRuteadorProc::Reinicia) and its captions and columns.
    void Reinicia();
    // The channel editor for the current row's channel; after it, the busy pointer for four
    // seconds while the window goes on, then the grid reloads on the row it was on.
    void cmdConf_Click();
    // The chooser of the acquisition configuration database, then the reload of the channels.
    void bArchConf_Click();
    // The channel editor (CanalRuteador by default); shown modally with the channel number.
    // Without one the button says that this version has none.
    std::function<void(int puerto)> EditorCanal;
    static constexpr int kEsperaEditorMs = 4000;
    static constexpr double kAltoGrabaTwips = 6570;   // the monitor box's designed height
    bool EsperandoEditor() const { return esperando_; }

    // Starts polling when the button shows the start text, else stops it. Starting takes the
    // channels the grid shows (CanalesSondeo), their capture limits, switches on the clocks
    // they name and makes the grid read-only with the running view; stopping switches every
    // clock off and gives the grid back. A failure is told in the router's error box; what was
    // done before it stays done.
    void cmdAbre_Click();
    // One minute of clock n: a due clock's read waits until no other clock's read runs.
    void Reloj_Timer(int n);
    // Clock n's read, by its button (also while another clock's read waits).
    void bReloj_Click(int n);
    // The router's reader of one clock; without one a clock's read reads nothing. It answers
    // false when its clock is to stay off after a failure.
    std::function<bool(int reloj)> Lector;
    // A clock left off by a failure of channel `canal`: its button and a monitor line say so
    // until the clock runs again (its button, or the start of polling).
    void MarcaRelojDetenido(int reloj, int canal);
    // Failure messages shown in this polling run: one is not shown twice.
    QSet<QString> AvisosDelSondeo;
    // Appends a line to the monitor box.
    void AnotaMonitor(const QString& linea);
    CanalesSondeo Canales;
    Relojes& Cuentas() { return relojes_; }

    // One value just read by clock `relox`'s read for entry `p` of the channels taken (the
    // value and any keys read from the source in lblDato, lblFormato, lblMaquina,
    // lblProducto): its monitor line, the capture check (outside: " !" and a beep, nothing
    // written) and the write of an accepted value through GrabaKSTR, whose error code is
    // told. The channel's row is found by the channel's own number, never by position.
    void LabelLee(int relox, int p);
    // The router's writer; answers its code (GrabaRuteador.h). The sheet writer by default.
    std::function<int(const Medida&)> GrabaKSTR;
    // Lines the monitor box holds at its present height, and its text (lines ending in CR LF).
    int CapacidadGraba() const;
    const QString& TextoGraba() const { return graba_; }

    // The end the session asks for: files closed, then the window goes.
    void Termina();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ColumnasGrid();
    void AplicaEstado();
    void CorreCola();
    void MuestraReloj(int n, bool detenido);
    void MuestraVista(const QString& consulta);

    RuteadorContexto& ctx_;
    TavRuteadorProc proc_;
    Relojes relojes_;
    QString graba_;
    bool terminando_ = false;
    bool esperando_ = false;
    bool monitorAtrasado_ = false;   // the box is behind graba_ while it is not shown
};

}  // namespace kstr
