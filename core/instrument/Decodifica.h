#pragma once
// Turning what an instrument sent on one port into values for the data-sheet grid. Nothing
// here touches a port or a window: the caller hands in the port's bytes and the sheet's
// column records, and carries out what the result asks (enter values, move the cell, send a
// text, close the port). Every decoder's memory lives in the port's PuertoDecodifica.
//
// The caller's loop for one receive event on port p (serial or port 0):
//
//     for (;;) {
//         ResultadoDecodifica r = ComDecodifica({p, &columnas, actual, ahora}, BufferPuerto(p), puerto[p]);
//         ...carry out r (below)...
//         if (!r.Tomado || BufferPuerto(p).isEmpty()) break;
//     }
//
// and for a TCP arrival one call with everything the socket holds. `actual` is read anew
// before each call (entering values moves the current cell), and so is every target column
// (ColumnaDestino) just before its value is entered. Taking a record off the front of the
// buffer costs nothing when the buffer is not shared, so a long buffer is read in one pass.
#include "core/instrument/PlantillaTid.h"
#include "core/sheet/EstadoHoja.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace kstr {

// What a decoder remembers between records and calls, one object per port.
struct MemoriaEquipos {
    bool SaltaSiguiente = false;   // alternating device: the next record is to be skipped
    QString CanalFocug, CanalMiran;   // last channel announced, as two digits
    QString FechaD3000, HoraD3000, ClaveD3000;
    QString Dm510Fecha, Dm510Hora, Dm510Operador;   // fields an empty field repeats
    std::optional<QString> Aplazado;   // station: a record whose rule waits for the next one
};

// Reception settings and decoder memory of one port (0 to 8).
struct PuertoDecodifica {
    int InicioPuerto = 1;   // start of the value for devices without a decoder of their own
    int FinPuerto = 13;     // character code that ends a record (10 on port 0)
    bool UsaTID = false;    // records are read by the template
    PlantillaTID Plantilla;
    MemoriaEquipos Memoria;

    // Start position (raised to 1) and terminator of the column's link; set when a port opens.
    void PonLinea(int posInicio, int codigoFin);
    // The column's template text: used only when, trimmed, it is longer than 13 characters.
    // A failure while loading is returned (the template keeps what was read before it), for
    // the caller's box: TextoError(<window> + ". ComInitTablaTID(" + p + ", " + text + ")", e).
    std::optional<ErrorVB> PonPlantilla(const QString& tablaTID);
};

// One value found in a record.
struct ValorLeido {
    enum class Destino {
        Actual,       // the grid's current column when the value is entered
        Columna,      // the column `Columna`
        Canal,        // channel routing by `Canal`, channels compared as numbers
        CanalTexto,   // channel routing by `Canal`, channels compared as trimmed texts
    };
    QString Valor;
    Destino Destino = Destino::Actual;
    int Columna = 0;
    QString Canal;      // two-character channel id
    QString Fecha;      // "yyyy-MM-dd hh:mm:ss" for the row's FECHA, or empty
    QString Operador;   // for the row's Operador, or empty
    // False for a field of a record of several values that could not be read (blank, or no
    // number for a numeric column): it is not entered, but its cell is passed over as an
    // entry would pass it, so the values after it reach their own columns.
    bool Legible = true;
};

// A record that could not be read: it gave no value.
struct AvisoRegistro {
    QString Equipo;     // device code (empty for a template)
    QString Registro;   // the record, control characters shown as <nn>, cut to 80 characters
    // "registro corto", "sin valor", "sin número", "hexadecimal no válido", "canal
    // desconocido", "fecha no válida", "factor de la columna sin número", "registro demasiado
    // largo"; "sin valor" and "sin número" are followed by " en el valor " and the place of the
    // first unreadable value when other values of the record were read
    QString Motivo;
    bool Leido = false;      // the record gave its values all the same (the notice tells what was replaced)
    QString Texto() const;   // the line shown to the operator
    // The notice of a record, shown as it is kept.
    static AvisoRegistro De(const QString& equipo, const QString& registro, const QString& motivo);
};

struct EntradaDecodifica {
    int Puerto = 0;                                   // 0 to 8; 0 carries the vendor program's result
    const std::vector<ColCarac>* Columnas = nullptr;  // the sheet's column records, 1..n
    int Actual = 0;                                   // current characteristic column (grid column - 5)
    QDateTime Ahora;                                  // clock for time-gated devices and undated records
};

// What one call asks the caller to do, in this order: write `FechaFila` into the current
// row's FECHA; enter each value into its target column (ColumnaDestino; 0 drops it) with
// its date and operator; send `Envia` on serial port p; close serial port p when
// `CierraPuerto` (letting pending events run); move the current cell `MueveColumnas`
// columns (TablaCursorMover(0, MueveColumnas)); show `Aviso` when there is one.
struct ResultadoDecodifica {
    bool Tomado = false;  // a record was taken from the buffer; false: nothing to do now
    QString FechaFila;
    std::vector<ValorLeido> Valores;
    QString Envia;
    bool CierraPuerto = false;
    int MueveColumnas = 0;
    std::optional<AvisoRegistro> Aviso;
};

// How a record is cut from a serial buffer. The main program's capture makes tabs blanks and
// drops other codes below 27; the station drops every code below 32, keeping only `Conserva`
// (a template's separator).
struct OpcionesCorte {
    int Minimo = 27;          // codes below it are dropped
    bool TabEnBlanco = true;  // a tab becomes a blank (before the rule above)
    int Conserva = -1;        // a code always kept as it is
    static OpcionesCorte Estacion(int conserva = -1) { return {32, false, conserva}; }
};
// The next record of `b` from `desde`: up to the first byte `fin` (not part of it), filtered by
// `o`, read as Windows-1252. False when no terminator follows.
bool CortaRegistro(const QByteArray& b, qsizetype desde, int fin, const OpcionesCorte& o, QString& registro,
                   qsizetype& siguiente);
// Bytes desde..hasta-1 of `b` filtered by `o` (a record cut short by silence).
QString LimpiaRegistro(const QByteArray& b, qsizetype desde, qsizetype hasta, const OpcionesCorte& o);

// Takes the next record off the front of `buffer` (serial: BufferPuerto; TCP: the whole
// arrival) and decodes it by the port's template (UsaTID) or by the
// device code of the current column (ColCarac.Equipo, trimmed).
// - Nothing is taken unless the current column is a characteristic column whose capture mode
//   is "A"; the buffer then stays as it is.
// - A column whose TipoCom is "TCP/IP" (ports 1 to 8): the buffer is one record, unfiltered.
// - Otherwise a record ends at the first byte equal to FinPuerto; tabs become blanks, other
//   codes below 27 are dropped; without a terminator the buffer waits for the rest. The
//   binary devices "TLOAD", "BK725H" and "BK725T" take the whole buffer once it holds the
//   bytes they read. A pair of records ("AND") waits until both have arrived.
// - An empty record is taken and gives nothing.
// - A record the decoder cannot read (too short, no number where a number is due, no known
//   channel, a date that is none) gives no value and one notice; a condition of the device
//   that fails (a header, a record of another kind) gives neither. A record of several values
//   of which only some cannot be read gives the others, the unreadable ones marked (Legible
//   false), and one notice naming the first of them.
// Text is read from the bytes as Windows-1252. Each call takes at most one record (or pair).
ResultadoDecodifica ComDecodifica(const EntradaDecodifica& e, QByteArray& buffer, PuertoDecodifica& puerto);

// The column a value goes to when it is entered now, with `actual` the grid's current
// column: Actual gives `actual`; Columna the column itself; channel routing, when the current
// column is Multicanal, the first column whose capture mode is "A", whose port is `puerto`
// and whose channel is blank or equals the id; otherwise the current column when its
// channel is blank or equals the id. 0 when the value is dropped.
int ColumnaDestino(const ValorLeido& v, const std::vector<ColCarac>& columnas, int actual, int puerto);

// Whether the text is read as a number when entered into a numeric column: its leading run
// of sign, digits and one decimal point or comma holds a digit.
bool LecturaNumerica(const QString& texto);

}  // namespace kstr
