#pragma once
// The decoders of the device codes: one table from code to rule. A rule reads one record
// through a Registro and states the values it finds; it keeps its memory in the port's
// MemoriaEquipos. Used by ComDecodifica only.
#include "core/instrument/Decodifica.h"

#include <functional>

namespace kstr::equipos {

class Registro {
public:
    Registro(QString texto, const QByteArray& bytes, const EntradaDecodifica& e, PuertoDecodifica& p, bool serie,
             std::function<std::optional<QString>()> siguiente);

    const QString r;          // the record
    const QByteArray& bytes;  // its bytes, for binary devices
    const EntradaDecodifica& e;
    PuertoDecodifica& puerto;
    MemoriaEquipos& m;
    const ColCarac& col;      // the current column
    const bool serie;         // serial link (sending and closing apply)

    int Largo() const { return int(r.size()); }
    // Characters from position `desde` (from 1), `n` of them (-1: to the end); "" outside.
    QString Sub(int desde, int n = -1) const;
    // The same for a value: a position outside the record makes the record unreadable.
    QString Campo(int desde, int n = -1);
    QChar Car(int i) const;                        // character i, or NUL outside
    int Pos(const QString& s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;   // from 1; 0 absent
    // Number of a text by its leading run (sign, digits, "." or ","); 0 when none.
    static double Valor(const QString& s);
    // The same for a number a value is computed from: no number makes the record unreadable.
    double Numero(const QString& s);
    // Channel id of a number: two digits.
    static QString Dos(double v);

    void Pon(const QString& v, const QString& fecha = {}, const QString& operador = {});
    void PonNumero(double v);
    void PonColumna(int columna, const QString& v, const QString& fecha = {});
    void PonCanal(const QString& canal, const QString& v, bool comoTexto = false);
    void Falla(const char* motivo);
    // The next non-empty record of the buffer (a pair); none yet: the pair waits whole.
    std::optional<QString> Siguiente();
    void Espera() { espera = true; }

    std::vector<ValorLeido> valores;
    QString motivo;
    QString fechaFila, envia;
    bool cierra = false, espera = false;
    int mueve = 0;

private:
    std::function<std::optional<QString>()> siguiente_;
};

// The leading number run of `s` from `i` (blanks skipped; sign, digits, one "." or ","):
// true when it holds a digit and no second decimal point; `fin` is where it ends.
bool CorridaNumerica(const QString& s, qsizetype& i, qsizetype& fin);

using Regla = void (*)(Registro&);

struct Decodificador {
    Regla regla;
    int bytesBinarios = 0;   // > 0: a binary device that takes the whole buffer of at least so many bytes
};

// The decoder of a device code (trimmed, as written); the generic one for any other code.
const Decodificador& DecodificadorDe(const QString& codigo);
// Every code that has a decoder of its own.
QStringList CodigosConDecodificador();

}  // namespace kstr::equipos
