#pragma once
// The decoders of the device codes: one table from code to rule, for the main program's
// capture and for the station. A rule reads one record through a Registro and states the
// values it finds; it keeps its memory in the port's MemoriaEquipos. A code means the same in
// both programs unless its row gives each its own rule; a code one program does not know
// reads by that program's default rule. Used by ComDecodifica and DecodificaEstacion.
#include "core/instrument/Decodifica.h"

#include <functional>
#include <optional>

namespace kstr::equipos {

enum class Programa { Principal, Estacion };

class Registro {
public:
    Registro(QString texto, const QByteArray& bytes, const EntradaDecodifica& e, PuertoDecodifica& p, bool serie,
             std::function<std::optional<QString>()> siguiente, Programa programa = Programa::Principal);

    const QString r;          // the record
    const QByteArray& bytes;  // its bytes, for binary devices
    const EntradaDecodifica& e;
    PuertoDecodifica& puerto;
    MemoriaEquipos& m;
    const ColCarac* col;      // the current column (none at the station)
    const bool serie;         // serial link (sending and closing apply)
    const Programa programa;
    bool Estacion() const { return programa == Programa::Estacion; }

    int Largo() const { return int(r.size()); }
    // Characters from position `desde` (from 1), `n` of them (-1: to the end); "" outside.
    QString Sub(int desde, int n = -1) const;
    // The same for a value: a position outside the record makes the record unreadable.
    QString Campo(int desde, int n = -1);
    QChar Car(int i) const;                        // character i, or NUL outside
    int Pos(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;   // from 1; 0 absent
    // Number of a text by its leading run (sign, digits, "." or ",", exponent); 0 when none
    // or when a double cannot hold it.
    static double Valor(const QString& s);
    // The leading number when there is one and a double holds it.
    static std::optional<double> NumeroFinito(const QString& s, bool segundoPuntoTermina = false);
    // The same for a number a value is computed from: no number makes the record unreadable.
    double Numero(const QString& s);
    // Channel id of a number: two digits.
    static QString Dos(double v);

    void Pon(const QString& v, const QString& fecha = {}, const QString& operador = {});
    void PonNumero(double v);
    // Value k of a record of several: the next column in the main program, channel k at the
    // station.
    void PonEn(int k, const QString& v);
    void PonNumeroEn(int k, double v);
    void PonColumna(int columna, const QString& v, const QString& fecha = {});
    void PonCanal(const QString& canal, const QString& v, bool comoTexto = false);
    void Falla(const char* motivo);
    // The record was read, but something of it was replaced (station only): one notice
    // beside its values.
    void Nota(const char* motivo);
    // The next non-empty record of the buffer (a pair); none yet: the pair waits whole.
    std::optional<QString> Siguiente();
    void Espera() { espera = true; }

    QString descripcion;      // the port's description (station: parameters of some devices)

    std::vector<ValorLeido> valores;
    QString motivo, nota;
    QString fechaFila, envia;
    bool cierra = false, espera = false;
    int mueve = 0;
    // Station only: the sequence counter of channel 1 goes back to its start (before the
    // values); a weighing indicator asks for the parameters of channel `canalParametros`,
    // dialled with `marcado`.
    bool reinicia = false;
    bool pideParametros = false;
    int canalParametros = 0;
    QString marcado;

private:
    std::function<std::optional<QString>()> siguiente_;
};

// The leading number run of `s` from `i` (blanks skipped; sign, digits with at most one "."
// or ",", an exponent with its digits): true when it holds a digit; `fin` is where it ends. A
// second decimal point makes it no number, or ends it when `segundoPuntoTermina`.
bool CorridaNumerica(const QString& s, qsizetype& i, qsizetype& fin, bool segundoPuntoTermina = false);

using Regla = void (*)(Registro&);

struct Decodificador {
    Regla regla;
    int bytesBinarios = 0;   // > 0: a binary device that takes the whole buffer of at least so many bytes
};

// The decoder of a device code (trimmed, as written) in one program; that program's default
// rule for any other code.
Decodificador DecodificadorDe(const QString& codigo, Programa programa = Programa::Principal);
// Every code that has a decoder of its own in that program.
QStringList CodigosConDecodificador(Programa programa = Programa::Principal);

}  // namespace kstr::equipos
