#include "charts/AlarmaProc.h"

#include "charts/GVarProc.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "core/stats/ReglasCorrida.h"
#include "platform/ado/Recordset.h"

#include <cmath>

namespace kstr {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");
const QString Rojo = QStringLiteral("<RGB(191,0,0)>");
const QString Verde = QStringLiteral("<RGB(0,127,0)>");

constexpr int32_t kMascaraLimites = 3, kMascaraEspec = 98304, kMascaraCorridas = 0x2FF8, kMascaraAdhesion = 0x1004;

QString Estadistica(double v) { return " " + FormatoVB(v, "######0.0######"); }

}  // namespace

std::vector<FilaAlarma> LeeFilasAlarma(ado::Recordset& rs, const QString& campo) {
    std::vector<FilaAlarma> r;
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA"), iV = rs.IndiceCampo(campo);
    if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext()) {
        FilaAlarma f;
        f.N = rs.Value(iN).toInt();
        if (iF >= 0) {
            const QVariant& v = rs.Value(iF);
            f.Fecha = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
        }
        if (iT >= 0) f.Turno = NullVacio(rs.Value(iT));
        if (iO >= 0) f.Operador = NullVacio(rs.Value(iO));
        if (iB >= 0) f.Bitacora = rs.Value(iB);
        if (iV >= 0) f.Valor = ValorPunto(rs.Value(iV));
        r.push_back(std::move(f));
    }
    return r;
}

ReaccionAlarma ReaccionDe(int32_t bits1, int32_t bits2, const ColCarac& c) {
    ReaccionAlarma r;
    const int32_t ambos = bits1 | bits2;
    r.Limites = (ambos & kMascaraLimites) != 0 || (bits1 & kMascaraEspec) != 0;
    r.Corridas = (ambos & kMascaraCorridas) != 0;
    r.Adhesion = (ambos & kMascaraAdhesion) != 0;
    if (r.Adhesion) r.Documento = c.Avi03.trimmed();
    if (r.Corridas) r.Documento = c.Avi02.trimmed();
    if (r.Limites) r.Documento = c.Avi01.trimmed();
    return r;
}

int ClaseRegla(int panel, int n) { return panel == 1 ? (n == 1 ? 1 : 2) : (n == 1 ? 3 : 4); }

int PruebaDeBit(int32_t bit) {
    switch (bit) {
    case alarma::SobreLimite:
    case alarma::BajoLimite: return 1;
    case alarma::ZonaA: return 2;
    case alarma::RachaSube:
    case alarma::RachaBaja: return 3;
    case alarma::Mezcla: return 4;
    case alarma::FueraUnaSigma: return 5;
    case alarma::Estratificacion: return 6;
    case alarma::Alternancia: return 7;
    default:
        for (int t = 8; t <= 12; ++t)
            if (bit == alarma::LadoCentral(t)) return t;
        return 0;
    }
}

int TextoDeBit(int32_t bit) {
    switch (bit) {
    case alarma::Habilidad: return 22;
    case alarma::SobreEspec: return 23;
    case alarma::BajoEspec: return 24;
    default: {
        const int t = PruebaDeBit(bit);
        return t == 0 ? 0 : t <= 7 ? t + 3 : 11;
    }
    }
}

int TituloPanel(int panel, int n, int tag, const QString& etapa) {
    const bool catalogo = etapa.trimmed() == "C";
    if (panel == 1) return n == 1 ? (catalogo ? 9 : 7) : (catalogo ? 3 : 1);
    if (n == 1) return 8;
    if (tag == 1) return catalogo ? 4 : 2;
    return catalogo ? 6 : 5;
}

QString LineaMuestra(int32_t n, const QString& fecha, const QString& turno, const QString& operador,
                     const QString& valor) {
    return AlineaDer(QString::number(n), 7) + TAB + fecha + TAB + "     " + turno + TAB + operador + TAB + valor;
}

QString LineasNota(const QString& bitacora, const QString& clave) {
    const QString nota = AjustaRenglon(LimpiaTexto(BitacoraCol(bitacora, clave)).trimmed(), 40);
    QString r = TAB + nota.left(40).trimmed() + CRLF;
    for (qsizetype j = 40; j < nota.size(); j += 40) {
        const QString bloque = nota.mid(j, 40).trimmed();
        if (!bloque.isEmpty()) r += TAB + bloque + CRLF;
    }
    return r;
}

QString LineaRegla(int32_t bit, int clase, const GrafParmRec& gp, const std::function<QString(int, int)>& texto,
                   const QString& valor) {
    const int prueba = PruebaDeBit(bit), t = TextoDeBit(bit);
    if (prueba > 0) {
        const size_t k = size_t(EntradaRegla(clase, prueba));
        return "  " + QString::number(gp.ReglaK[k]) + " " + texto(3, 45) + " " + QString::number(gp.ReglaM[k]) + " " +
               texto(t, 45) + CRLF;
    }
    if (t > 0) return "  " + texto(t, 45) + ": " + valor + CRLF;
    return QString();
}

InformeAlarma ArmaAlarma(const std::vector<FilaAlarma>& filas, const EntradaAlarma& e) {
    InformeAlarma r;
    const ColCarac& c = *e.Col;
    const int n = std::max<int>(1, c.TSubG);
    const QString clave = c.Clave.trimmed();
    QString msg = clave + CRLF + e.Texto(28, 27) + CRLF + CRLF;

    // The point's first sample.
    std::optional<size_t> inicio;
    auto buscaN = [&](int32_t numero) -> std::optional<size_t> {
        for (size_t i = 0; i < filas.size(); ++i)
            if (filas[i].N == numero) return i;
        return std::nullopt;
    };
    if (n == 1) {
        int32_t k = 0;
        for (size_t i = 0; i < filas.size() && !inicio; ++i)
            if (filas[i].Valor && ++k == e.Punto) inicio = i;
    } else if (e.Punto == 1) {
        inicio = buscaN(e.RenIni);
    } else {
        int32_t c2 = 0, k = 0, numero = 0;
        for (const FilaAlarma& f : filas) {
            if (!f.Valor) continue;
            if (++c2 % n == 1 && ++k == e.Punto) {
                numero = f.N;
                break;
            }
        }
        inicio = buscaN(numero);
    }
    if (!inicio) return r;

    // The samples, with their notes; the subgroup's sums.
    int leidos = 0;
    double s = 0, q = 0, mn = 0, mx = 0;
    size_t i = *inicio;
    for (; i < filas.size(); ++i) {
        const FilaAlarma& f = filas[i];
        if (!f.Valor) continue;
        msg += LineaMuestra(f.N, e.Fecha(f.Fecha), f.Turno, f.Operador, TextoNumero(*f.Valor)) + CRLF;
        if (!f.Bitacora.isNull()) msg += LineasNota(f.Bitacora.toString(), clave);
        const double v = *f.Valor;
        if (leidos == 0) mn = mx = v;
        s += v;
        q += v * v;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        if (++leidos == n) break;
    }
    if (leidos < n) return r;   // an incomplete subgroup: no sample to attach the entry to

    QString ala;
    double media = 0, sd = 0;
    if (n > 1) {
        media = s / n;
        const double cociente = (q - s * s / n) / (n - 1);
        sd = cociente > 0 ? std::sqrt(cociente) : 0;
        msg += CRLF + e.Texto(29, 27) + Estadistica(media) + CRLF + e.Texto(30, 27) + Estadistica(mx - mn) + CRLF +
               e.Texto(31, 27) + Estadistica(sd) + CRLF;

        if (e.PerfilBrevia) {
            const QString& fl = c.FmtEstad;
            const double nominal = c.LimMedE, raiz = std::sqrt(double(n)), error = sd / raiz;
            const double t = Divide(nominal - media, error);
            const double tc = e.TStudent ? e.TStudent(n - 1, 0.995) : 0;
            ala += "t = (" + FormatoVB(nominal, fl) + " - " + TextoNumero(media) + ") / (" + FormatoVB(sd, fl) +
                   " / Raiz(" + QString::number(n) + ")) = " + FormatoVB(nominal - media, fl) + " / " +
                   FormatoVB(error, fl) + " = " + FormatoVB(t, "0.000") + CRLF;
            ala += "t crítica 99.5% = " + TextoNumero(tc) + CRLF;
            const QString promedio = "El promedio del subgrupo (" + FormatoVB(media, fl) + ") ";
            if (t > tc) ala += Rojo + promedio + "está significativamente por abajo";
            else if (t >= 0) ala += Verde + promedio + "no está significativamente por abajo";
            else ala += Verde + promedio + "está por arriba";
            ala += " del objetivo (" + TextoNumero(nominal) + ")" + CRLF + CRLF;
        }
    }

    const std::array<int32_t, 3> bits{0, e.Bits1, e.Bits2};
    if (e.Bits1 + e.Bits2 > 0) {
        ala += Rojo + e.Texto(18, 12) + ":" + CRLF;
        for (int panel = 1; panel <= 2; ++panel) {
            if (bits[size_t(panel)] == 0) continue;
            ala += (e.SangraTitulos ? " " : "") + e.Texto(TituloPanel(panel, n, e.Tag, c.Etapa), 27) + CRLF;
            const int clase = ClaseRegla(panel, n);
            for (int32_t bit = 1; bit <= alarma::BajoEspec; bit <<= 1) {
                if ((bits[size_t(panel)] & bit) == 0) continue;
                const double valor = bit == alarma::Habilidad ? c.CpMin
                                     : bit == alarma::SobreEspec ? c.LimSupE
                                                                 : c.LimInfE;
                ala += LineaRegla(bit, clase, *e.Gp, e.Texto, TextoNumero(valor));
            }
        }
    }

    r.Completo = true;
    r.Mensaje = msg;
    r.Alarma = ala;
    r.Titulo = e.Texto(32, 27) + " " + QString::number(e.Punto);
    r.nReg = filas[i].N;
    r.Reaccion = ReaccionDe(e.Bits1, e.Bits2, c);
    return r;
}

}  // namespace kstr
