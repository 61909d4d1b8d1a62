#pragma once
// A small sheet for the record decoders: automatic numeric columns on port 1, and a driver
// that repeats ComDecodifica as the direct capture does for one receive event.
#include "core/instrument/Decodifica.h"

#include <QStringList>

namespace kstr::test {

inline std::vector<ColCarac> ColumnasEquipo(const QString& equipo, int n = 4) {
    std::vector<ColCarac> c(size_t(n) + 1);
    for (int j = 1; j <= n; ++j) {
        c[size_t(j)].Clave = "C" + QString::number(j);
        c[size_t(j)].Captura = "A";
        c[size_t(j)].Anali = "V";
        c[size_t(j)].Puerto = 1;
        c[size_t(j)].Equipo = equipo;
        c[size_t(j)].TipoCom = "RS-232";
    }
    return c;
}

inline QDateTime HoraPrueba(int h = 10, int m = 0, int s = 1) { return QDateTime(QDate(2024, 3, 1), QTime(h, m, s)); }

// Everything one receive event gives, the current column held still.
struct Evento {
    std::vector<ValorLeido> valores;
    std::vector<int> columnas;   // target of each value, resolved when it was found
    std::vector<AvisoRegistro> avisos;
    QString fechaFila, envia;
    int mueve = 0, llamadas = 0;
    bool cierra = false;
    QByteArray resto;

    QStringList Textos() const {
        QStringList r;
        for (const auto& v : valores) r << v.Valor;
        return r;
    }
};

// Calls ComDecodifica until a call takes nothing or the buffer is empty; a call that takes a
// record always shortens the buffer, so the loop ends (bounded all the same).
inline Evento Recibe(const std::vector<ColCarac>& cols, PuertoDecodifica& p, QByteArray buffer, int actual = 1,
                     int puerto = 1, QDateTime ahora = HoraPrueba()) {
    Evento ev;
    for (int vuelta = 0; vuelta < 100000; ++vuelta) {
        const qsizetype antes = buffer.size();
        ResultadoDecodifica r = ComDecodifica({puerto, &cols, actual, ahora}, buffer, p);
        ++ev.llamadas;
        if (r.Tomado && antes > 0 && buffer.size() >= antes) break;   // would not end
        for (auto& v : r.Valores) {
            ev.columnas.push_back(ColumnaDestino(v, cols, actual, puerto));
            ev.valores.push_back(v);
        }
        if (r.Aviso) ev.avisos.push_back(*r.Aviso);
        if (!r.FechaFila.isEmpty()) ev.fechaFila = r.FechaFila;
        ev.envia += r.Envia;
        ev.mueve += r.MueveColumnas;
        ev.cierra = ev.cierra || r.CierraPuerto;
        if (!r.Tomado || buffer.isEmpty()) break;
    }
    ev.resto = buffer;
    return ev;
}

inline QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray r;
    for (int x : b) r += char(x);
    return r;
}

}  // namespace kstr::test
