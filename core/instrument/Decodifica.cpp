/*
 * Turns the bytes received from an instrument into values for the sheet's columns. ComDecodifica
 * takes a record in one of three ways (a whole TCP arrival, a whole binary buffer, or serial bytes
 * up to a terminator) and hands it to a Decodificacion, which reads it by template or by device
 * rule. Both readings end in Entrega or Aviso, which fill the one result, unless a device rule
 * asks to wait. What must outlast a call lives with the caller, in the buffer and the
 * PuertoDecodifica, so a port has to keep the same two between calls.
 */
#include "core/instrument/Decodifica.h"

#include "core/base/Rutinas.h"
#include "core/instrument/Equipos.h"
#include "platform/Texto.h"

namespace kstr {

void PuertoDecodifica::PonLinea(int posInicio, int codigoFin) {
    InicioPuerto = std::max(posInicio, 1);
    FinPuerto = codigoFin;
}

std::optional<ErrorVB> PuertoDecodifica::PonPlantilla(const QString& tablaTID) {
    // A trimmed text of exactly 13 characters is still no template, and the old Plantilla then
    // stays in place unused. UsaTID remains true even when loading returns an error.
    UsaTID = tablaTID.trimmed().size() > 13;
    if (!UsaTID) return std::nullopt;
    return ComInitTablaTID(tablaTID, Plantilla);
}

QString AvisoRegistro::Texto() const {
    const QString cabeza = Leido ? "Registro leído" : "Registro no leído";
    return cabeza + (Equipo.isEmpty() ? QString() : " de " + Equipo) + ": \"" + Registro + "\" (" + Motivo + ")";
}

bool LecturaNumerica(const QString& texto) {
    qsizetype i = 0, fin = 0;
    return equipos::CorridaNumerica(texto, i, fin);
}

namespace {

// A blank column channel accepts any id. Compared as texts, "01" and "1" differ; otherwise both
// are turned into numbers first.
bool MismoCanal(const QString& canalColumna, const QString& id, bool comoTexto) {
    if (canalColumna.trimmed().isEmpty()) return true;
    if (comoTexto) return canalColumna.trimmed() == id.trimmed();
    return equipos::Registro::Valor(canalColumna) == equipos::Registro::Valor(id);
}

bool EsNumerica(const ColCarac& c) { return c.Anali == "V" || c.Anali == "A"; }

// The record as it is shown in a notice: control characters as <nn>, at most 80 characters.
QString Muestra(const QString& r) {
    // A control code adds up to four characters, so the text can pass 80 inside the loop: 79
    // characters and "<13>" make 83, which the last line cuts back to 80 before adding the dots.
    QString s;
    for (QChar c : r) {
        if (s.size() >= 80) return s.left(80) + "...";
        if (c.unicode() < 32) s += QString("<%1>").arg(int(c.unicode()));
        else s += c;
    }
    return s.size() > 80 ? s.left(80) + "..." : s;
}

bool Corta(const QByteArray& b, qsizetype desde, int fin, QString& registro, qsizetype& siguiente) {
    return CortaRegistro(b, desde, fin, OpcionesCorte{}, registro, siguiente);
}

// Holds references only, so it must not outlive the ComDecodifica call that makes it. The
// constructor dereferences Columnas, which that call has already tested for null.
class Decodificacion {
public:
    Decodificacion(const EntradaDecodifica& e, PuertoDecodifica& p, ResultadoDecodifica& r)
        : e_(e), p_(p), res_(r), cols_(*e.Columnas) {}

    // Blank fields, and fields whose column or channel is not on the sheet, are dropped silently;
    // a notice comes only when every field is lost that way. A field naming neither keeps the
    // default destination, the current column. A template that yields no field at all gives
    // neither values nor notice.
    void PorPlantilla(const QString& registro) {
        const PlantillaTID& t = p_.Plantilla;
        const QString r = t.Separador == -99 ? registro : ExpandeSeparador(registro, t.Separador);
        const std::vector<CampoTID> campos = AplicaPlantilla(t, r);
        std::vector<ValorLeido> valores;
        for (const CampoTID& c : campos) {
            if (c.valor.trimmed().isEmpty()) continue;
            ValorLeido v;
            v.Valor = c.valor;
            if (!c.item->Columna.isEmpty()) {
                v.Destino = ValorLeido::Destino::Columna;
                v.Columna = PrimeraColumna([&](const ColCarac& x) { return x.Clave.trimmed() == c.item->Columna.trimmed(); });
                if (!v.Columna) continue;
            } else if (!c.item->CanalId.isEmpty()) {
                const double id = equipos::Registro::Valor(c.item->CanalId);
                v.Destino = ValorLeido::Destino::Columna;
                // Matches by channel alone, without the capture mode and port tests that
                // ColumnaDestino applies.
                v.Columna = PrimeraColumna([&](const ColCarac& x) { return equipos::Registro::Valor(x.Canal) == id; });
                if (!v.Columna) continue;
            }
            valores.push_back(std::move(v));
        }
        if (valores.empty() && !campos.empty()) return Aviso({}, registro, "sin valor");
        Entrega(QString(), registro, std::move(valores), QString());
    }

    void PorEquipo(const QString& codigo, const QString& registro, const QByteArray& bytes, bool serie,
                   std::function<std::optional<QString>()> siguiente) {
        const equipos::Decodificador& d = equipos::DecodificadorDe(codigo);
        // Matters for a TCP arrival, whose size has not been tested yet; the serial binary path
        // has already waited for enough bytes.
        if (bytes.size() < d.bytesBinarios) return Aviso(codigo, registro, "registro corto");
        equipos::Registro c(registro, bytes, e_, p_, serie, std::move(siguiente));
        d.regla(c);
        // The rule needs a second record that has not come. With Tomado false, ComDecodifica
        // leaves the serial buffer untouched, so the same first record is read again on the next
        // call.
        if (c.espera) {
            res_.Tomado = false;
            return;
        }
        // Set before the notice is considered: Aviso clears values, date and movement but not
        // these, so an unreadable record can still send a text or close the port.
        res_.Envia = c.envia;
        if (c.cierra) res_.CierraPuerto = true;
        if (!c.motivo.isEmpty()) return Aviso(codigo, registro, c.motivo);
        res_.MueveColumnas = c.mueve;
        Entrega(codigo, registro, std::move(c.valores), c.fechaFila);
    }

private:
    template <class F>
    int PrimeraColumna(F f) const {
        for (size_t j = 1; j < cols_.size(); ++j)
            if (f(cols_[j])) return int(j);
        return 0;
    }

    void Aviso(const QString& codigo, const QString& registro, const QString& motivo) {
        res_.Valores.clear();
        res_.FechaFila.clear();
        res_.MueveColumnas = 0;
        res_.Aviso = AvisoRegistro{codigo, Muestra(registro), motivo};
    }

    // Hands the values on. A value that is blank, or bound for a numeric column without a
    // number, is unreadable: alone (or with every other one unreadable too) the record gives
    // nothing but the notice; among readable ones it is marked and named in the notice.
    void Entrega(const QString& codigo, const QString& registro, std::vector<ValorLeido> valores, const QString& fechaFila) {
        // Follows the current cell as the caller's entries will move it, so each value is judged
        // by the column it will land in. With Actual 2 and cols_ holding indices 0 to 3, three
        // values for the current column are tested against 2, 3 and 3. Unreadable ones advance it
        // too.
        int siguienteActual = e_.Actual;
        QString motivo;      // of the first unreadable value
        size_t primero = 0, ilegibles = 0;
        for (size_t k = 0; k < valores.size(); ++k) {
            ValorLeido& v = valores[k];
            const int j = ColumnaDestino(v, cols_, siguienteActual, e_.Puerto);
            if (v.Destino == ValorLeido::Destino::Actual && siguienteActual + 1 < int(cols_.size())) ++siguienteActual;
            const char* falta = v.Valor.trimmed().isEmpty()                                          ? "sin valor"
                                : j > 0 && EsNumerica(cols_[size_t(j)]) && !LecturaNumerica(v.Valor) ? "sin número"
                                                                                                      : nullptr;
            if (!falta) continue;
            v.Legible = false;
            if (ilegibles++ == 0) motivo = falta, primero = k;
        }
        if (ilegibles > 0 && ilegibles == valores.size()) return Aviso(codigo, registro, motivo);
        res_.Valores = std::move(valores);
        res_.FechaFila = fechaFila;
        if (ilegibles > 0)
            res_.Aviso = AvisoRegistro{codigo, Muestra(registro), motivo + " en el valor " + QString::number(primero + 1)};
    }

    const EntradaDecodifica& e_;
    PuertoDecodifica& p_;
    ResultadoDecodifica& res_;
    const std::vector<ColCarac>& cols_;
};

}  // namespace

AvisoRegistro AvisoRegistro::De(const QString& equipo, const QString& registro, const QString& motivo) {
    return AvisoRegistro{equipo, Muestra(registro), motivo};
}

int ColumnaDestino(const ValorLeido& v, const std::vector<ColCarac>& cols, int actual, int puerto) {
    const int n = int(cols.size());
    const bool hayActual = actual >= 1 && actual < n;
    switch (v.Destino) {
    case ValorLeido::Destino::Actual: return hayActual ? actual : 0;
    case ValorLeido::Destino::Columna: return v.Columna >= 1 && v.Columna < n ? v.Columna : 0;
    case ValorLeido::Destino::Canal:
    case ValorLeido::Destino::CanalTexto: break;
    }
    if (!hayActual) return 0;
    const bool texto = v.Destino == ValorLeido::Destino::CanalTexto;
    // The first match wins, so an earlier column with a blank channel takes the value ahead of a
    // later exact match. When none fits, the value is dropped and not given to the current column.
    if (cols[size_t(actual)].Multicanal) {
        for (int j = 1; j < n; ++j) {
            const ColCarac& c = cols[size_t(j)];
            if (c.Captura == "A" && c.Puerto == puerto && MismoCanal(c.Canal, v.Canal, texto)) return j;
        }
        return 0;
    }
    return MismoCanal(cols[size_t(actual)].Canal, v.Canal, texto) ? actual : 0;
}

ResultadoDecodifica ComDecodifica(const EntradaDecodifica& e, QByteArray& buffer, PuertoDecodifica& p) {
    ResultadoDecodifica res;
    if (!e.Columnas || e.Actual < 1 || e.Actual >= int(e.Columnas->size())) return res;
    const ColCarac& col = (*e.Columnas)[size_t(e.Actual)];
    if (col.Captura != "A") return res;
    const QString codigo = col.Equipo.trimmed();
    Decodificacion d(e, p, res);

    if (e.Puerto != 0 && col.TipoCom == "TCP/IP") {
        const QByteArray llegada = std::exchange(buffer, QByteArray());
        res.Tomado = true;
        const QString r = Desde1252(llegada);
        if (r.isEmpty()) return res;
        if (p.UsaTID) d.PorPlantilla(r);
        else d.PorEquipo(codigo, r, llegada, false, {});
        res.Tomado = true;   // an arrival is never kept, even by a device that pairs records
        return res;
    }

    // A binary device's record is the whole buffer, also when a template reads it.
    if (const int binario = equipos::DecodificadorDe(codigo).bytesBinarios; binario > 0) {
        // With a template a single byte is enough; without one the buffer waits for the device's
        // count. Bytes beyond that count leave with the record.
        if (buffer.isEmpty() || (!p.UsaTID && buffer.size() < binario)) return res;
        const QByteArray registro = std::exchange(buffer, QByteArray());
        res.Tomado = true;
        if (p.UsaTID) d.PorPlantilla(Desde1252(registro));
        else d.PorEquipo(codigo, Desde1252(registro), registro, true, {});
        return res;
    }

    QString r;
    qsizetype siguiente = 0;
    if (!Corta(buffer, 0, p.FinPuerto, r, siguiente)) return res;
    res.Tomado = true;
    // Moved past the second record only when otro finds one: for "A", CR, CR, "B", CR it goes from
    // 2 to 5, the empty record between them being skipped. Bytes leave the buffer only at the end,
    // so a pair still waiting loses nothing.
    qsizetype consumidos = siguiente;
    if (!r.isEmpty()) {
        if (p.UsaTID) {
            d.PorPlantilla(r);
        } else {
            // The second record of a pair, when it has arrived: the first non-empty one after it.
            auto otro = [&]() -> std::optional<QString> {
                QString s;
                qsizetype desde = siguiente, sig = 0;
                while (Corta(buffer, desde, p.FinPuerto, s, sig)) {
                    desde = sig;
                    if (s.isEmpty()) continue;
                    consumidos = sig;
                    return s;
                }
                return std::nullopt;
            };
            d.PorEquipo(codigo, r, QByteArray(), true, otro);
        }
    }
    if (res.Tomado) buffer.remove(0, consumidos);
    return res;
}

QString LimpiaRegistro(const QByteArray& b, qsizetype desde, qsizetype hasta, const OpcionesCorte& o) {
    QByteArray t;
    t.reserve(hasta - desde);
    for (qsizetype i = desde; i < hasta; ++i) {
        // As a signed char, Windows-1252 letters from 128 up would be negative and fall below
        // Minimo. The tab test must come before the Minimo test, since 9 is under 27. A Conserva
        // of -1 matches no byte.
        const auto c = static_cast<unsigned char>(b[i]);
        if (c == o.Conserva) t += char(c);
        else if (c == 9 && o.TabEnBlanco) t += ' ';
        else if (c >= o.Minimo) t += char(c);
    }
    return Desde1252(t);
}

bool CortaRegistro(const QByteArray& b, qsizetype desde, int fin, const OpcionesCorte& o, QString& registro,
                   qsizetype& siguiente) {
    // PonLinea stores any code, and one outside 0 to 255 finds no terminator here. On false,
    // registro and siguiente keep their old contents.
    const qsizetype k = fin >= 0 && fin <= 255 ? b.indexOf(char(fin), desde) : -1;
    if (k < 0) return false;
    registro = LimpiaRegistro(b, desde, k, o);
    siguiente = k + 1;
    return true;
}

}  // namespace kstr
