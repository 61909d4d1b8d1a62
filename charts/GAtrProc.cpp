#include "charts/GAtrProc.h"

#include "charts/GVarProc.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/output/Series.h"
#include "core/settings/Configuracion.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/RangoAnalisis.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "core/stats/ReglasCorrida.h"
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <cmath>

namespace kstr {

std::vector<FilaPeriodo> LeeFilasPeriodo(ado::Recordset& rs, const QString& campo, const QString& campoTamano,
                                         const QString& periodo, bool veredictos) {
    std::vector<FilaPeriodo> r;
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA"), iV = rs.IndiceCampo(campo);
    const int iS = campoTamano.isEmpty() ? -1 : rs.IndiceCampo(campoTamano);
    // The key depends on the day, the hour and the shift only (the sample number for "I"): it
    // is made again only when one of them changes.
    const QString letra = periodo.trimmed().left(1).toUpper();
    const bool porN = letra == "I", porHora = letra == "H", porTurno = letra == "T" || letra == "S";
    QDate diaPrevio;
    int horaPrevia = -1;
    QVariant turnoPrevio;
    QString llavePrevia;
    bool previa = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        FilaPeriodo f;
        f.N = rs.Value(iN).toInt();
        if (iF >= 0) {
            const QVariant& v = rs.Value(iF);
            f.Fecha = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
        }
        if (iT >= 0) f.Turno = rs.Value(iT);
        if (iO >= 0) f.Operador = rs.Value(iO);
        if (iB >= 0) f.Bitacora = rs.Value(iB);
        if (iV >= 0) f.Valor = rs.Value(iV);
        if (iS >= 0) f.Tamano = rs.Value(iS);
        f.Numero = ValorPunto(f.Valor);
        f.ConValor = veredictos ? !f.Valor.isNull() : f.Numero.has_value();
        if (porN) {
            f.Llave = LlavePeriodo(f.Fecha, QVariant(), f.N, letra);
        } else {
            const QDate dia = f.Fecha.date();
            const int hora = porHora ? f.Fecha.time().hour() : 0;
            const QVariant turno = porTurno ? f.Turno : QVariant();
            if (!previa || dia != diaPrevio || hora != horaPrevia || turno != turnoPrevio) {
                llavePrevia = LlavePeriodo(f.Fecha, turno, f.N, letra);
                diaPrevio = dia, horaPrevia = hora, turnoPrevio = turno, previa = true;
            }
            f.Llave = llavePrevia;
        }
        r.push_back(std::move(f));
    }
    return r;
}

std::vector<GrupoPeriodo> AgrupaPeriodos(const std::vector<FilaPeriodo>& filas) {
    std::vector<GrupoPeriodo> g;
    const QString* llave = nullptr;
    for (size_t i = 0; i < filas.size(); ++i) {
        const FilaPeriodo& f = filas[i];
        if (!f.ConValor) continue;
        if (!llave || f.Llave != *llave) {
            if (!g.empty()) g.back().Hasta = i - 1;
            GrupoPeriodo n;
            n.Desde = g.empty() ? 0 : i;
            n.Primera = i;
            g.push_back(n);
            llave = &f.Llave;
        }
        g.back().Ultima = i;
    }
    if (!g.empty()) g.back().Hasta = filas.size() - 1;
    return g;
}

int TituloPeriodo(const QString& letra) {
    static const QString letras = QStringLiteral("MWDTHI");
    const QString l = letra.trimmed().left(1).toUpper();
    const qsizetype i = l.isEmpty() ? -1 : letras.indexOf(l);
    return i < 0 ? 0 : 30 + int(i);
}

int XUltimoPunto(int xIzq, int xDer, int k, int32_t eje) {
    return int(RedondeoVB(xIzq + Divide(double(xDer - xIzq) * k, std::abs(eje))));
}

TipoAtr TipoAtrDe(const QString& tipGra) {
    const QString t = tipGra.trimmed().toUpper();
    if (t == "ATN") return TipoAtr::NP;
    if (t == "ATC") return TipoAtr::C;
    if (t == "ATU") return TipoAtr::U;
    return TipoAtr::P;
}

int TituloAtr(TipoAtr t) {
    switch (t) {
    case TipoAtr::C: return 2;
    case TipoAtr::NP: return 3;
    case TipoAtr::P: return 4;
    default: return 5;
    }
}

std::array<double, 3> ResultadoAtr::Columna1() const {
    if (Tipo == TipoAtr::C || Tipo == TipoAtr::NP) return {DMax, DMedia, DMin};
    return {RMax, RMedia, RMin};
}

ResultadoAtr CalculaAtr(const std::vector<FilaPeriodo>& filas, const ParamAtr& p, GrafParmRec& gp) {
    ResultadoAtr r;
    r.Tipo = p.Tipo;
    const ColCarac& c = *p.Col;
    const bool veredictos = c.Anali.trimmed() == "D";
    const bool porMuestra = veredictos || p.Tipo == TipoAtr::C;   // each sample one unit
    r.Grupos = AgrupaPeriodos(filas);
    const int g = int(r.Grupos.size());
    r.g = g;
    for (auto* v : {&r.d, &r.m, &r.r, &r.Val, &r.Lsc, &r.Lic, &r.Lse, &r.Lie}) v->assign(size_t(g + 1), 0);
    r.Bits.assign(size_t(g + 1), 0);
    r.Notas.assign(size_t(g + 1), QString());
    const bool notas = gp.Bitacoras.trimmed() == "S";
    const QString clave = c.Clave.trimmed();

    // Sums of each group: d defectives or defects, m units.
    double sumaD = 0, sumaM = 0;
    for (int i = 1; i <= g; ++i) {
        const GrupoPeriodo& gr = r.Grupos[size_t(i - 1)];
        double d = 0, m = 0;
        for (size_t j = gr.Desde; j <= gr.Hasta; ++j) {
            const FilaPeriodo& f = filas[j];
            if (notas && !f.Bitacora.isNull()) r.Notas[size_t(i)] += BitacoraParen(f.Log(), clave) + "&";
            if (!f.ConValor) continue;
            if (veredictos) {
                m += 1;
                if (f.Valor.toString().trimmed().startsWith('R')) d += 1;
            } else {
                d += *f.Numero;
                m += porMuestra ? 1 : ValorPunto(f.Tamano).value_or(0);
            }
        }
        r.d[size_t(i)] = d;
        r.m[size_t(i)] = m;
        r.r[size_t(i)] = Divide(d, m);
        if (i == 1) r.DMax = r.DMin = d, r.RMax = r.RMin = r.r[1];
        r.DMax = std::max(r.DMax, d), r.DMin = std::min(r.DMin, d);
        r.RMax = std::max(r.RMax, r.r[size_t(i)]), r.RMin = std::min(r.RMin, r.r[size_t(i)]);
        sumaD += d;
        sumaM += m;
    }
    r.PuntosEje = std::abs(EscalaH(gp.PuntosGrafica, g));
    if (g == 0) return r;
    r.DMedia = sumaD / g;
    // The mean ratio weighs each unit alike, not each group: a large group counts for more.
    r.RMedia = Divide(sumaD, sumaM);

    const bool catalogo = c.Etapa.trimmed() == "C";
    const bool esP = p.Tipo == TipoAtr::P;
    const double cl = catalogo ? c.LimMedN : (p.Tipo == TipoAtr::C || p.Tipo == TipoAtr::NP ? r.DMedia : r.RMedia);
    r.LineaCentral = cl;
    if (esP && catalogo && c.LimMedN > 1) {
        r.CentroSobre100 = true;
        return r;
    }

    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    double sumaSup = 0, sumaInf = 0;
    r.VMax = 0;
    r.VMin = 1e38;
    for (int i = 1; i <= g; ++i) {
        const size_t q = size_t(i);
        // Limits in force at the end of the group's period: at its last row with a value.
        const QDateTime fecha = filas[r.Grupos[q - 1].Ultima].Fecha;
        const double m = r.m[q];
        double sup, inf;
        if (catalogo) {
            sup = p.Specs ? LSupN(*p.Specs, p.ColAbs, fecha) : 1;
            inf = p.Specs ? LInfN(*p.Specs, p.ColAbs, fecha) : 0;
            if (esP) sup *= 100, inf *= 100;
        } else {
            double h = 0;
            switch (p.Tipo) {
            case TipoAtr::C: h = 3 * std::sqrt(std::max(0.0, cl)); break;
            case TipoAtr::NP: h = 3 * std::sqrt(std::max(0.0, cl * (1 - r.RMedia))); break;
            case TipoAtr::P: h = 3 * Divide(std::sqrt(std::max(0.0, cl * (1 - cl))), std::sqrt(m)); break;
            case TipoAtr::U: h = 3 * Divide(std::sqrt(std::max(0.0, cl)), std::sqrt(m)); break;
            }
            const double f = esP ? 100 : 1;
            sup = f * (cl + h);
            inf = f * (cl - h);
        }
        if (inf < 0) inf = 0;
        r.Val[q] = esP ? 100 * r.r[q] : (p.Tipo == TipoAtr::U ? r.r[q] : r.d[q]);
        r.Lsc[q] = sup;
        r.Lic[q] = inf;
        if (espec && p.Specs) {
            const double lse = LSupE(*p.Specs, p.ColAbs, fecha), lie = LInfE(*p.Specs, p.ColAbs, fecha);
            if (p.Tipo == TipoAtr::C || p.Tipo == TipoAtr::NP) {
                r.Lse[q] = lse, r.Lie[q] = lie;
            } else {
                const double f = esP ? 100 : 1;
                r.Lse[q] = f * Divide(lse, LSupE(*p.Specs, p.ColTamano, fecha));
                r.Lie[q] = f * Divide(lie, LInfE(*p.Specs, p.ColTamano, fecha));
            }
        }
        sumaSup += sup;
        sumaInf += inf;
        if (sup < r.Val[q]) ++r.Sobre;
        if (inf > r.Val[q]) ++r.Bajo;
        for (double v : {r.Val[q], r.Lsc[q], r.Lic[q], r.Lse[q], r.Lie[q]}) {
            r.VMax = std::max(r.VMax, v);
            r.VMin = std::min(r.VMin, v);
        }
    }

    if (gp.Alarmas.trimmed() == "S") {
        Matriz<double> val(g, 5);
        for (int i = 1; i <= g; ++i) {
            val(i, 1) = r.Val[size_t(i)];
            val(i, 2) = r.Lsc[size_t(i)];
            val(i, 3) = r.Lic[size_t(i)];
            val(i, 4) = r.Lse[size_t(i)];
            val(i, 5) = r.Lie[size_t(i)];
        }
        Matriz<int32_t> bits(g, 1);
        const double centro = esP ? 100 * cl : cl;
        const int clase = (p.Tipo == TipoAtr::C || p.Tipo == TipoAtr::NP) ? 1 : 2;
        EvaluaReglas(gp, "ATR", val, sumaInf / g, centro, sumaSup / g, centro, 0, bits, 1, clase, c.Limit.trimmed());
        for (int i = 1; i <= g; ++i) r.Bits[size_t(i)] = bits(i, 1);
    }

    r.LimiteSup = sumaSup / g;
    r.LimiteInf = sumaInf / g;
    if (esP) r.LimiteSup /= 100, r.LimiteInf /= 100;
    if (p.Tipo == TipoAtr::C || p.Tipo == TipoAtr::NP) r.LimiteSup = r.Lsc[1], r.LimiteInf = r.Lic[1];

    if (espec) {
        const QString k = c.Limit.trimmed();
        if ((k == "B" || k == "S") && p.EspSupMax) r.VMax = std::max(r.VMax, *p.EspSupMax);
        if ((k == "B" || k == "I") && p.EspInfMin) r.VMin = std::min(r.VMin, *p.EspInfMin);
    }
    return r;
}

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString TAB = QStringLiteral("\t");

QString TextoValor(const QVariant& v) {
    if (v.isNull()) return QString();
    if (const std::optional<double> x = ValorPunto(v); x && v.typeId() != QMetaType::QString) return TextoNumero(*x);
    return v.toString();
}
}  // namespace

InformeAlarma ArmaAlarmaAtr(const std::vector<FilaPeriodo>& filas, const std::vector<GrupoPeriodo>& grupos,
                            const EntradaAlarmaAtr& e) {
    InformeAlarma r;
    if (e.Punto < 1 || size_t(e.Punto) > grupos.size()) return r;
    const ColCarac& c = *e.Col;
    const QString clave = c.Clave.trimmed();
    const bool cuenta = c.Anali.trimmed() == "A";
    QString msg = clave + CRLF + e.Texto(17, 40);
    if (cuenta) msg += TAB + e.ClaveTamano.trimmed();
    msg += CRLF + CRLF;
    const GrupoPeriodo& g = grupos[size_t(e.Punto - 1)];
    for (size_t i = g.Desde; i <= g.Hasta && i < filas.size(); ++i) {
        const FilaPeriodo& f = filas[i];
        msg += LineaMuestra(f.N, e.Fecha(f.Fecha), NullVacio(f.Turno), NullVacio(f.Operador), TextoValor(f.Valor));
        if (cuenta) msg += TAB + TextoValor(f.Tamano);
        msg += CRLF;
        if (!f.Bitacora.isNull()) msg += LineasNota(f.Bitacora.toString(), clave);
    }

    QString ala;
    if (e.Bits > 0) {
        ala += "<RGB(191,0,0)>" + e.Texto(18, 12) + ":" + CRLF;
        const bool porPieza = e.Tipo == TipoAtr::C || e.Tipo == TipoAtr::NP;
        for (int32_t bit = 1; bit <= alarma::BajoEspec; bit <<= 1) {
            if ((e.Bits & bit) == 0) continue;
            QString valor;
            if (bit == alarma::SobreEspec || bit == alarma::BajoEspec) {
                const bool sup = bit == alarma::SobreEspec;
                const double lim = sup ? c.LimSupE : c.LimInfE;
                const double tam = e.ColTam ? (sup ? e.ColTam->LimSupE : e.ColTam->LimInfE) : 0;
                if (porPieza) valor = TextoNumero(lim);
                else if (e.Tipo == TipoAtr::P) valor = FormatoVB(Divide(lim, tam) * 100, "0.##");
                else valor = FormatoVB(Divide(lim, tam), "0.###");
            } else if (bit == alarma::Habilidad) {
                valor = TextoNumero(c.CpMin);
            }
            ala += LineaRegla(bit, porPieza ? 1 : 2, *e.Gp, e.Texto, valor);
        }
    }
    r.Completo = true;
    r.Mensaje = msg;
    r.Alarma = ala;
    r.Titulo = e.Texto(32, 27) + " " + QString::number(e.Punto);
    r.nReg = filas[g.Desde].N;
    // The attribute charts raise no adherence flag.
    r.Reaccion = ReaccionDe(e.Bits & ~0x1004, 0, c);
    return r;
}

}  // namespace kstr
