/*
 * Runs the station's rule for one record and turns what it leaves in a Registro into readings. The
 * outcome is copied in a fixed order: the close and send requests first, then the failure check,
 * then the parameter request and the readings, so a failed record can still close the port or
 * answer it. What must last from one record to the next stays in the port's memory, so successive
 * records of a port need the same PuertoDecodifica.
 */
#include "core/instrument/DecodificaEstacion.h"

#include "core/instrument/Equipos.h"

namespace kstr {

std::optional<double> NumeroEstacion(const QString& texto, bool* hayNumero) {
    qsizetype i = 0, fin = 0;
    const bool hay = equipos::CorridaNumerica(texto, i, fin, true);
    if (hayNumero) *hayNumero = hay;
    return hay ? equipos::Registro::NumeroFinito(texto, true) : std::nullopt;
}

int BytesBinariosEstacion(const QString& codigo) {
    return equipos::DecodificadorDe(codigo, equipos::Programa::Estacion).bytesBinarios;
}

ResultadoEstacion DecodificaEstacion(const QString& codigo, const QString& registro, const QByteArray& bytes,
                                     const EntradaEstacion& e, PuertoDecodifica& p) {
    ResultadoEstacion res;
    const equipos::Decodificador d = equipos::DecodificadorDe(codigo, equipos::Programa::Estacion);
    const auto aviso = [&](const QString& r, const QString& motivo) {
        // Readings collected before the fault are dropped too, so a record that fails at its third
        // value does not leave two behind.
        res.Lecturas.clear();
        res.Reinicia = false;
        res.Aviso = AvisoRegistro::De(codigo, r, motivo);
        return res;
    };
    // Binary rules index the bytes without a size check of their own, so this has to come before
    // the rule runs.
    if (bytes.size() < d.bytesBinarios) return aviso(registro, "registro corto");

    // A record kept for the one after it is decoded now, this one being its next.
    MemoriaEquipos& m = p.Memoria;
    QString r = registro;
    std::optional<QString> siguiente;
    if (m.Aplazado) {
        siguiente = registro;
        // The exchange empties the memory before the rule runs, so a kept record is used once; the
        // rule may then keep another.
        r = *std::exchange(m.Aplazado, std::nullopt);
    }
    const EntradaDecodifica en{e.Puerto, nullptr, 0, e.Ahora};
    equipos::Registro c(r, bytes, en, p, e.Serie, [&] { return std::exchange(siguiente, std::nullopt); },
                        equipos::Programa::Estacion);
    c.descripcion = e.Descripcion;
    d.regla(c);
    if (c.espera) {
        m.Aplazado = r;
        return res;
    }
    res.CierraPuerto = c.cierra;
    res.Envia = c.envia;
    if (!c.motivo.isEmpty()) return aviso(r, c.motivo);
    if (c.pideParametros) {
        res.PideParametros = c.canalParametros;
        res.Marcado = c.marcado;
    }
    res.Reinicia = c.reinicia;
    for (const ValorLeido& v : c.valores) {
        const bool enCanal = v.Destino == ValorLeido::Destino::Canal || v.Destino == ValorLeido::Destino::CanalTexto;
        // Values without a channel of their own go to 01: "12.5" becomes "0112.5".
        const QString canal = enCanal ? v.Canal : QString("01");
        // A channel not announced yet (a multiplexer's first records): the reading has no place.
        if (canal.isEmpty()) return aviso(r, "canal desconocido");
        LecturaEstacion l{canal + v.Valor, {}, {}};
        const QString fecha = v.Fecha.isEmpty() ? c.fechaFila : v.Fecha;
        if (!fecha.isEmpty()) {
            // "yyyy-MM-dd hh:mm:ss", as the rules write it.
            if (fecha.size() != 19 || fecha[4] != '-' || fecha[7] != '-' || fecha[13] != ':')
                return aviso(r, "fecha no válida");
            // "2024-12-25 14:30:00" gives "20241225" and "1430"; the seconds are dropped.
            l.Fecha = fecha.left(4) + fecha.mid(5, 2) + fecha.mid(8, 2);
            l.Hora = fecha.mid(11, 2) + fecha.mid(14, 2);
        }
        res.Lecturas.push_back(std::move(l));
    }
    if (!c.nota.isEmpty() && !res.Lecturas.empty()) {
        res.Aviso = AvisoRegistro::De(codigo, r, c.nota);
        res.Aviso->Leido = true;
    }
    return res;
}

}  // namespace kstr
