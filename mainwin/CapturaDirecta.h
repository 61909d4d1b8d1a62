#pragma once
// Direct capture of the main window: opening the current column's serial or TCP link
// (ComAbre), the reading request (ComPideAutoDato), the receive events of Comm and Socket,
// draining a serial port (ComLeeTodo), the entry of each decoded value through the grid's
// one instrument entry (ComPoneMueve, HojaVentana::ValorCapturado), the cell moves of
// multi-value records (TablaCursorMover), the gauge road through Indicador, and the menu
// entries MSerial and MRS232.
//
// Guarantees kept beyond the plain road:
// - a port that cannot be opened or connected gives one message naming it (again only once
//   it has opened or direct capture was switched) and nothing is sent on it;
// - a refused reading is asked for again by a timer, at most kRepeticiones times, and only
//   while the grid stays on the same cell; the vendor program runs at most as often, and is
//   ended when it outlives its wait;
// - the date and operator that come with a reading are on the row it enters before the value
//   is checked;
// - an unreadable field of a record of several values is passed over: the other values are
//   entered in their own columns and the footer tells of the field left out.
//
// One is attached to a main window by Adjunta; the grid reaches it through the operations
// RegistraCapturaDirecta registers ("ComAbre", "ComPideAutoDato", "MSerial", "MRS232").
#include "mainwin/Contexto.h"
#include "core/instrument/Decodifica.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>

class QTimer;

namespace kstr {

class Indicador;
class KSTRMain;
class VentanasPrograma;

class CapturaDirecta : public QObject {
    Q_OBJECT
public:
    static constexpr int kRepeticiones = 5;      // requests repeated for one cell at most

    static CapturaDirecta& Adjunta(KSTRMain& w, KstrContexto& ctx);
    static CapturaDirecta* De(QWidget* principal);

    // Opens the link of the grid's current column on port p (reusing an open serial port
    // whose device code and settings are the column's), or runs the gauge road.
    void ComAbre(int p);
    // Sends characteristic i's request on its port; for "TP844" runs the vendor program.
    void ComPideAutoDato(int i);
    void Comm_OnComm(int p, int evento);
    void Socket_DataArrival(int p, int bytes);
    // Moves what port p holds into BufferPuerto(p) until it stays silent for 0.1 s.
    void ComLeeTodo(int p);
    // Decodes what waits for port p (serial and port 0: BufferPuerto; TCP: the arrival).
    void ComDecodifica(int p, QByteArray* llegada = nullptr);
    // Checks the value for characteristic j and enters it into the current row, or refuses
    // it (red capture-limit label, a beep, AceptaDato false). True when stored.
    bool ComPoneMueve(const QString& fecha, const QString& operador, int j, const QString& valor);
    void TablaCursorMover(int dr, int dc);
    void MSerial_Click();
    void MRS232_Click();
    // Forgets the ports that failed to open (the sheet opens anew).
    void OlvidaFallos() { fallidos_.clear(); }

    std::array<QByteArray, 9> BufferPuerto;
    std::array<PuertoDecodifica, 9> Puertos;
    // Shows the gauge window modally; tests put a series of their own.
    std::function<void(Indicador&)> MuestraIndicador;
    // Requests sent, per port, since the window opened (a request repeated counts again).
    std::array<int, 9> Peticiones{};
    int IntervaloRepeticion = 1000;   // ms between repeated requests

private:
    CapturaDirecta(KSTRMain& w, KstrContexto& ctx);
    const ColCarac* Columna(int i) const;
    int ColumnaActual() const;
    bool AbreSerie(int p, const ColCarac& c);
    bool AbreTcp(int p, const ColCarac& c);
    void Indicador_(int p, int i, const ColCarac& c);
    void Vendedor(int i);
    void Rechazo();
    void Repite();
    bool PonFilaDatos(const QDateTime& fecha, const QString& operador);
    void FallaPuerto(const QString& clave, const QString& texto);
    void Eventos();

    KSTRMain& w_;
    KstrContexto& ctx_;
    QTimer* repite_;
    int repiteColumna_ = 0;   // grid column and row the repeats belong to
    std::optional<qint64> repiteFila_;
    int repeticiones_ = 0;
    bool enIndicador_ = false;   // the gauge road is entering its results
    QSet<QString> fallidos_;   // ports whose opening failed, by port and settings
};

// Registers the direct-capture operations of the main window.
void RegistraCapturaDirecta(VentanasPrograma& v);

}  // namespace kstr
