#pragma once
// The road of one reading at the station: what an open port receives is cut into records, each
// record decoded into readings by the port's template or device code, and each reading filed
// under the set-up of its port, channel and sequence, shown in its monitor, checked against its
// capture limits and written into its sheet. Readings go one at a time; the pauses between
// records and the wait for a record's end are per-port timers, so the other ports keep
// buffering meanwhile.
#include "acquisition/station/TavContexto.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Tipos.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kstr {

class ClienteTcp;
class PuertoSerie;

// Outcome codes of a sheet write.
namespace codeErr {
constexpr int Grabado = 0, SinFormato = 1, SinMaquina = 2, SinHoja = 3, Fallo = 6, SinTabla = 8;
constexpr int SinNumero = 9;   // a value without a leading number for a numeric column
constexpr int FueraDeRango = 10;   // a number the column cannot hold (or no double can)
constexpr int Ocupada = 11;        // the sheet stayed locked by another writer: the write waits
}  // namespace codeErr

// One sheet write: the keys as stored (trimmed where they address the sheet), the reading's
// date "yyyymmdd"/"yyyy-MM-dd" and time "hhnn"/"hh:mm:ss" (empty: now), the grouping window.
struct EscrituraHoja {
    QString Forma, Maqui, Produ, Carac, Fecha, Hora, Opera, Valor;
    double DTMP = 0;
};

// The monitor line of a reading (95 characters at most): channel/sequence, the clock's date and
// time, operator, format, machine, product, characteristic, the value and its flags. The value
// is cut so that its flags always show.
QString LineaMonitor(int canal, int secue, const QDateTime& ahora, const QString& opera, const QString& forma,
                     const QString& maqui, const QString& produ, const QString& carac, const QString& valor,
                     const QString& banderas);
// The flags of a numeric value: " !" outside the specification limits, " *" outside the control
// limits (both inside the capture limits), " ?" outside the capture limits.
QString Banderas(double v, const ConfSecueRec& l);
// The reading's date ("yyyymmdd"/"yyyy-MM-dd") and time ("hhnn"/"hh:mm:ss") as a moment, the
// clock's `ahora` where empty; ErrorVB 13 when they are no date or time.
QDateTime MomentoLectura(const QString& fecha, const QString& hora, const QDateTime& ahora);
// The sheet of a format, machine and product: on Jet a missing folder or file answers its code
// (1, 2, 3); otherwise 0 with the connection string and the sample table (both empty for a
// database kind that has no sheets of its own).
int DireccionHoja(const TavContexto& ctx, const QString& forma, const QString& maqui, const QString& produ,
                  QString& conDat, QString& tabla);
// The value a numeric column of a sheet stores for `texto`; none, with `code` SinNumero or
// FueraDeRango, when the text holds no number or one the column cannot hold.
std::optional<QVariant> ValorColumna(const ado::InfoColumna& col, const QString& texto, int& code);
// The monitor line that tells a write's failure of code 1, 2, 3, 8, 9 or 10 (empty for the others).
QString LineaFalloHoja(const TavContexto& ctx, int code, int c, int s, const QString& forma, const QString& maqui,
                       const QString& produ, const QString& valor);

// The records of one TCP arrival: each ends with the end character `fin` (a line feed right
// after a carriage return belongs to it); what follows the last is one more record, and an
// arrival without the character is one record. Binary records (`binarios` > 0) are so many
// bytes each.
std::vector<QByteArray> PartePaquete(const QByteArray& d, int fin, int binarios);

class VatLee : public QObject {
    Q_OBJECT
public:
    VatLee(TavContexto& ctx, const std::array<PuertoSerie*, MAXPUERTO + 1>& comm,
           const std::array<ClienteTcp*, MAXPUERTO + 1>& socket, QObject* parent = nullptr);

    // A receive event or data arrival of open port p: its bytes join the port's buffer and
    // the port is read.
    void Recibe(int p);
    // Reads what port p holds, every whole record at once: a TCP arrival's records as
    // received; serial records end at the port's end character, control characters dropped;
    // a record without its end is taken 2.6 s after its last character, with a beep, and one
    // longer than 4096 characters is dropped with a notice. While another reading is
    // processed, or a record is incomplete, the port is looked at again 0.1 s later.
    void ComLee(int p);
    // The poll (every 7.5 s): one reading of every open "TIMER" port, and the serial ports
    // that hold characters without a receive event.
    void Timer2_Timer();
    // The end of a filling machine's container cycle, 60 s after its last "TAH": one more
    // container, "AR365" asked for on the port when it is open, and the timer stops.
    void CommTimer_Timer(int p);
    // One decoded reading: two characters of channel, then the value.
    void Procesa(int p, const QString& fecha, const QString& hora, const QString& dato);
    // Writes one value into its sheet (the newest row when it is young enough and its column
    // empty, else a new row) and, only after the commit, adds 1 to `cuenta`. The write lock is
    // taken first, waiting the busy timeout. Answers a code of codeErr; a failure of code 6
    // has been shown in a box; a sheet still locked answers Ocupada, nothing written.
    int GrabaKSTR(const EscrituraHoja& w, long& cuenta);
    // Closes the sheets kept open for the current pass (they close by themselves when it ends).
    void CierraHojas() { hojas_.clear(); }
    // Port p closed: what it held is dropped.
    void Descarta(int p);
    // Whether port p has anything left to read.
    bool Pendiente(int p) const;
    // Writes of port p that wait for a busy sheet.
    size_t EnEspera(int p) const { return espera_[size_t(p)].size(); }
    // Tries port p's waiting writes again, in order, up to the first that still finds the
    // sheet busy (the poll does so at every pass).
    void ReintentaEspera(int p);

    QTimer Timer2;
    int ItemPlantilla = 0;
    // The filling machines of ports 3 and 4: their container cycle timers (interval 0 until
    // a "TAH") and the containers counted; no other port has them.
    std::array<QTimer*, MAXPUERTO + 1> CommTimer{};
    std::array<qint32, MAXPUERTO + 1> Envases{};

    // The window: a line into port p's monitor; port p's counters after a reading was counted
    // (`grabada` false) and after its closing steps (true).
    std::function<void(int, const QString&)> MuestraLinea;
    std::function<void(int, bool)> Contadores;
    // The configuration reopened (after the repair of a set-up table).
    std::function<void()> Recarga;
    // The container and the weight texts of a filling machine's port.
    std::function<void(int, const QString&)> TextoEnvase, TextoPeso;
    // The customer profile's own processing after the capture check, with the reading's own
    // date and time (empty: now): true when it took the reading over (its recording and
    // closing included).
    std::function<bool(int p, int c, int s, const QString& fecha, const QString& hora)> PasosPerfil;
    // Closes open port p as its close button does (an instrument rule asked for it).
    std::function<void(int)> CierraPuerto;
    // Runs `luego` after `ms` milliseconds, letting events run meanwhile (the pauses of a
    // weighing indicator's parameter dialogue).
    std::function<void(int ms, std::function<void()> luego)> Demora;
    // While held (a label being applied), what the ports receive waits as during a reading.
    void Retiene(bool si) { enProceso_ = si; }

private:
    void Decodifica(int p, const QString& registro, const QByteArray& bytes);
    void PorEquipo(int p, const QString& codigo, const QString& registro, const QByteArray& bytes);
    // A weighing indicator's request: "+++", 1 s later the dial text, 0.5 s later the command.
    void EnviaParametros(int p, int canal, const QString& marcado, const QString& codigo);
    void Envia(int p, const QString& texto);
    void TomaPaquetes(int p);   // what TCP port p has received joins its records
    void Pausa(int p);        // the wait before port p is looked at again
    void Incompleto(int p);   // port p holds an incomplete record
    // The monitor notice of a record of `n` characters that is not taken.
    QString AvisoLargo(int p, qsizetype n) const;
    // The dialogue of a filling machine: lines ended by a line feed within 2 s of their first
    // character; "TAH" counts a container, "AB" brings its net weight.
    void Llenadora(int p);
    void LineaLlenadora(int p, const QString& linea);
    void Graba(int p, int c, int s, const QString& fecha, const QString& hora);
    void Cierre(int p) {
        if (Contadores) Contadores(p, true);
    }
    void Muestra(int p, const QString& l) {
        if (MuestraLinea) MuestraLinea(p, l);
    }
    void Error(const QString& rutina, const std::exception& e);

    TavContexto& ctx_;
    const std::array<PuertoSerie*, MAXPUERTO + 1>& comm_;
    const std::array<ClienteTcp*, MAXPUERTO + 1>& socket_;
    std::array<QByteArray, MAXPUERTO + 1> buffer_;
    std::array<std::deque<QByteArray>, MAXPUERTO + 1> paquetes_;   // TCP records not yet read
    std::array<qsizetype, MAXPUERTO + 1> visto_{};                 // buffer_ size at the last look
    struct Espera {
        EscrituraHoja w;
        int c, s;
    };
    std::array<std::deque<Espera>, MAXPUERTO + 1> espera_;   // writes waiting for a busy sheet
    struct HojaAbierta {
        ado::Connection cnx;
        std::vector<ado::InfoColumna> cols;
    };
    std::map<QString, std::unique_ptr<HojaAbierta>> hojas_;   // by connection string, for one pass
    std::array<QTimer*, MAXPUERTO + 1> pausa_{}, silencio_{}, colecta_{};
    bool enProceso_ = false;
};

}  // namespace kstr
