#pragma once
// What the station window does with its port table, without its widgets: opening the
// acquisition configuration database and its three record sets, numbering the sequences,
// loading each port's connection key, and opening and closing the ports on their serial or TCP
// controls (one of each per port) with their instrument's settings, initialisation texts,
// record template and limits. The window shows what changed through AlCambiar.
#include "acquisition/station/TavContexto.h"

#include <QObject>
#include <array>
#include <functional>

namespace kstr {

class ClienteTcp;
class PuertoSerie;
class VatLee;

class VatProc : public QObject {
    Q_OBJECT
public:
    explicit VatProc(TavContexto& ctx, QObject* parent = nullptr);
    ~VatProc() override;

    // Controls of ports 1 to 20 (none for port 0).
    std::array<PuertoSerie*, MAXPUERTO + 1> Comm{};
    std::array<ClienteTcp*, MAXPUERTO + 1> Socket{};
    // What the open ports receive: cut, decoded, processed and written.
    VatLee* Lee = nullptr;

    // The database TavDirec.ZUL names first, with its record sets of COMPUERTOS, COMCANALES
    // and COMCONFI; false after its message (the former ones are then kept).
    bool IniArch();
    // Numbers the sequences of every channel of COMCANALES 1, 2, 3 ... in their order and
    // counts them in NumSecues; channels out of range are left out and named once.
    void IniSecue();
    // The connection key of every port 1 to 20 of COMPUERTOS.
    void IniMux();
    // Closes every port first (no flag stored), then opens those whose Open flag is stored
    // and takes every port's description. Rows of a port outside 1 to 20 are named once.
    void OpenPuertos();
    // The open button on port p: "NADA" does nothing; "TIMER" toggles without a control; any
    // other key closes the open port or opens it (ConnectAbre, the TCP connection awaited up to
    // 10 s while events run, aborted when it does not come). The flag is stored in COMPUERTOS;
    // an opened port loads its limits from CXP, and what failed to load is told in the port's
    // monitor and the monitor file, without a box.
    void AbreCierra(int p);
    // Opens port p's control from its INS row; false (after one message) when it did not open.
    bool ConnectAbre(int p);
    // Closes the controls of every open port; nothing is stored.
    void CierraPuertos();
    // The end of the station: every port closed (their flags kept for the next start), the
    // record sets and the connection closed; later calls of the routines above do nothing.
    void Termina();
    bool Terminando() const { return terminando_; }

    // Port p changed: its lamp and the open button show Tablas.Puerto[p].Abierto.
    std::function<void(int)> AlCambiar;

private:
    void Cambia(int p) {
        if (AlCambiar) AlCambiar(p);
    }
    bool EsperaTcp(int p);
    void GuardaAbierto(int p);
    void CargaLimites(int p);
    void AlRecibir(int p);

    TavContexto& ctx_;
    std::array<bool, MAXPUERTO + 1> esperando_{};
    unsigned generacion_ = 0;   // counts the reloads: a wait that outlives one stores nothing
    bool terminando_ = false;
};

// The texts written to a serial instrument when its port opens, each followed by a carriage
// return, by device code (trimmed); none for other codes.
QStringList TextosIniciales(const QString& codigo);

// Appends one line to the station's monitor file (TavMonitor.txt of the settings folder);
// false with `error` (the file and the reason) when it could not be written.
bool AnadeMonitor(const TavContexto& ctx, const QString& texto, QString& error);

}  // namespace kstr
