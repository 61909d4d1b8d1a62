/*
 * Turns sample rows into the numbers of a control chart: points, limits, alarm bits, scales and
 * capability. CalculaGVar drives the work: rows are first split into limit segments, then each
 * segment gets its own points and limits, and the last drawable one supplies the capability index.
 * Point numbers run across the whole chart, while the arrays inside a segment count from 1. Stage
 * C takes its limits from the specification table, any other stage from the data.
 * PuntoAlarmaAutomatica needs a finished result and adds to its alarm bits; other helpers trace a
 * point back to its rows or extend a filter.
 */
#include "charts/GVarProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/output/Series.h"
#include "core/settings/Configuracion.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"
#include "core/stats/Divide.h"
#include "core/stats/Estimadores.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/ReglasCorrida.h"
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <cmath>

namespace kstr {

QDateTime FilaGVar::Fecha() const {
    return FechaV.typeId() == QMetaType::QDateTime ? FechaV.toDateTime() : FechaDeTexto(FechaV.toString());
}

std::optional<double> ValorPunto(const QVariant& v) {
    bool ok = false;
    // For a null variant ok stays false, so the 0 is never returned. Text that is no number,
    // infinities and NaN also end as no value.
    const double d = v.isNull() ? 0 : v.toDouble(&ok);
    if (ok && std::isfinite(d)) return d;
    return std::nullopt;
}

std::vector<FilaGVar> LeeFilasGVar(ado::Recordset& rs, const QString& campo, const QString& campoEtiqueta) {
    std::vector<FilaGVar> r;
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iB = rs.IndiceCampo("BITACORA"),
              iV = rs.IndiceCampo(campo);
    const int iE = campoEtiqueta.isEmpty() ? -1 : rs.IndiceCampo(campoEtiqueta);
    // Reads from the current record to the end. Rows without a usable value are kept, and the code
    // that counts points skips them. N has to be a field of the recordset, while the others may be
    // absent.
    for (; !rs.Eof(); rs.MoveNext()) {
        FilaGVar f;
        f.N = rs.Value(iN).toInt();
        if (iF >= 0) f.FechaV = rs.Value(iF);
        if (iB >= 0) f.Bitacora = rs.Value(iB);
        if (iV >= 0) f.Valor = ValorPunto(rs.Value(iV));
        if (iE >= 0) f.Etiqueta = rs.Value(iE);
        r.push_back(std::move(f));
    }
    return r;
}

namespace {

ModoGVar ModoDe(int n, int tag) {
    // Single values always give the individuals chart, whatever the tag says.
    if (n <= 1) return ModoGVar::IRm;
    return tag == 1 ? ModoGVar::XR : ModoGVar::XS;
}

bool CambianLimites(const TablaSpecsRec& t, int col, const QDateTime& a, const QDateTime& b) {
    return LInfN(t, col, a) != LInfN(t, col, b) || LMedN(t, col, a) != LMedN(t, col, b) ||
           LSupN(t, col, a) != LSupN(t, col, b);
}

// Splits the rows into limit segments of chart-wide point numbers.
std::vector<TramoGVar> Segmenta(const std::vector<FilaGVar>& filas, const ParamGVar& p, int n, int32_t& puntos) {
    std::vector<TramoGVar> t;
    puntos = 0;
    if (filas.empty()) return t;
    const ColCarac& c = *p.Col;
    const QString marca = "*" + c.Clave.trimmed();
    // Outside stage C a segment is cut by a mark in the log, an asterisk and the column key; in
    // stage C it is cut where the control limits in the specification table change.
    const bool historica = c.Etapa.trimmed() != "C";
    TramoGVar actual;
    actual.NIni = filas.front().N;
    actual.FilaIni = 0;
    actual.PuntoIni = 1;
    QDateTime fechaIni = filas.front().Fecha();
    int enTramo = 0;
    long cuenta = 0;
    for (size_t i = 0; i < filas.size(); ++i) {
        const FilaGVar& f = filas[i];
        if (!f.Valor) continue;
        ++cuenta;
        // Only the first value of a subgroup opens a point: with n = 5 these are values 1, 6 and
        // 11. An incomplete last subgroup therefore gets a point number too. The test on n is
        // needed because a remainder by 1 is never 1.
        if (n > 1 && cuenta % n != 1) continue;
        ++puntos;
        ++enTramo;
        // A segment needs two points before it can be cut, so its third point is the first one
        // tested. In stage C a limit change at the second point is not lost: fechaIni still holds
        // the date of the segment's start, and the cut comes at the third point if the limits
        // still differ.
        if (enTramo > 2) {
            bool corta = false;
            if (historica) {
                corta = TieneMarca(f.Log(), marca);
            } else if (p.Specs && CambianLimites(*p.Specs, p.ColAbs, f.Fecha(), fechaIni)) {
                corta = true;
                fechaIni = f.Fecha();
            }
            if (corta) {
                // The closed segment reaches up to the row before this one, so rows without a
                // value in between stay with it, and the current point becomes number 1 of the new
                // segment.
                actual.NFin = filas[i - 1].N;
                actual.FilaFin = i - 1;
                actual.PuntoFin = puntos - 1;
                t.push_back(actual);
                actual = TramoGVar{};
                actual.NIni = f.N;
                actual.FilaIni = i;
                actual.PuntoIni = puntos;
                enTramo = 1;
            }
        }
    }
    // The open segment is closed here. If no row had a value, PuntoFin is 0 with PuntoIni 1, which
    // makes a segment of no points.
    actual.PuntoFin = puntos;
    actual.FilaFin = filas.size() - 1;
    actual.NFin = filas.back().N;
    t.push_back(actual);
    // A last segment of fewer than two points joins the one before; alone it stays, and is
    // drawn when its mode's minimum of points is met (one subgroup, two single values).
    if (t.size() > 1 && t.back().PuntoFin - t.back().PuntoIni + 1 < 2) {
        const TramoGVar ultimo = t.back();
        t.pop_back();
        if (!t.empty()) {
            t.back().PuntoFin = ultimo.PuntoFin;
            t.back().FilaFin = ultimo.FilaFin;
            t.back().NFin = ultimo.NFin;
        }
    }
    if (!t.empty() && p.RenFin > 0) t.back().NFin = p.RenFin;
    return t;
}

// Points, statistics and limits of one segment.
void CalculaTramo(TramoGVar& s, const std::vector<FilaGVar>& filas, const ParamGVar& p, ModoGVar m, int n,
                  const GrafParmRec& gp) {
    const ColCarac& c = *p.Col;
    const QString clave = c.Clave.trimmed();
    std::vector<double> v;
    std::vector<size_t> fv;
    std::vector<FilaValor> fl;
    for (size_t i = s.FilaIni; i <= s.FilaFin && i < filas.size(); ++i) {
        // The trend gets the rows without a value as well, while v holds just the values and fv,
        // in step with it, the row each one came from.
        if (gp.AjustaLimites) fl.push_back(FilaValor{filas[i].N, filas[i].Valor});
        if (!filas[i].Valor) continue;
        v.push_back(*filas[i].Valor);
        fv.push_back(i);
    }
    s.Valores = int(v.size());
    // Integer division drops an incomplete last subgroup: 23 values with n = 5 give 4 points and
    // set Incompleto. Individuals need two points because a moving range needs two values.
    s.k = m == ModoGVar::IRm ? s.Valores : s.Valores / n;
    s.Incompleto = n > 1 && s.Valores % n != 0;
    s.Dibujable = m == ModoGVar::IRm ? s.k >= 2 : s.k >= 1;
    if (!s.Dibujable) return;

    const int k = s.k;
    // The arrays have k + 1 entries so that points can be indexed from 1; entry 0 is unused.
    s.X.assign(size_t(k + 1), 0);
    s.D.assign(size_t(k + 1), 0);
    s.LSE.assign(size_t(k + 1), 0);
    s.LIE.assign(size_t(k + 1), 0);
    s.FilaUltima.assign(size_t(k + 1), 0);
    s.FilasPunto.assign(size_t(k + 1), {});
    s.Cap.assign(size_t(k + 1), false);
    const int porPunto = m == ModoGVar::IRm ? 1 : n;
    double sumaX = 0, sumaD = 0, sumaCuad = 0;
    for (int i = 1; i <= k; ++i) {
        double sx = 0, sq = 0, mn = 1e300, mx = -1e300;
        for (int j = 0; j < porPunto; ++j) {
            const size_t q = size_t((i - 1) * porPunto + j);
            const double x = v[q];
            sx += x;
            sq += x * x;
            mn = std::min(mn, x);
            mx = std::max(mx, x);
            s.FilasPunto[size_t(i)].push_back(fv[q]);
        }
        s.FilaUltima[size_t(i)] = s.FilasPunto[size_t(i)].back();
        if (m == ModoGVar::IRm) {
            s.X[size_t(i)] = sx;
            // The first point has no predecessor and stays at 0 for now, so sumaD adds up k - 1
            // ranges, the divisor used for the mean below.
            if (i > 1) s.D[size_t(i)] = std::fabs(sx - s.X[size_t(i - 1)]);
        } else {
            s.X[size_t(i)] = sx / n;
            if (m == ModoGVar::XR) {
                s.D[size_t(i)] = mx - mn;
            } else {
                // Rounding can turn the variance of nearly equal values slightly negative, so
                // anything not above 0 counts as 0. The divisor is at least 1, since ModoDe sends
                // n = 1 to individuals.
                const double var = (sq - sx * sx / n) / (n - 1);
                s.D[size_t(i)] = var > 0 ? std::sqrt(var) : 0;
            }
        }
        sumaX += s.X[size_t(i)];
        sumaD += s.D[size_t(i)];
        sumaCuad += sq;
        const FilaGVar& ult = filas[s.FilaUltima[size_t(i)]];
        if (p.Specs) {
            const QDateTime fu = ult.Fecha();
            s.LSE[size_t(i)] = LSupE(*p.Specs, p.ColAbs, fu);
            s.LIE[size_t(i)] = LInfE(*p.Specs, p.ColAbs, fu);
        }
        s.Cap[size_t(i)] = BitacoraParen(ult.Log(), clave).contains("CAP");
    }
    s.MediaDatos = sumaX / k;
    double disp = m == ModoGVar::IRm ? sumaD / (k - 1) : sumaD / k;
    if (m == ModoGVar::IRm) s.D[1] = disp;   // the first moving range stands on the centre line
    s.MediaD = m == ModoGVar::IRm ? (sumaD + disp) / k : disp;

    // Sigma of the capability index: on the overall basis the deviation of every value, else
    // the within spread of the chart's dispersion.
    if (BaseTotal(gp.IndiceHab)) {
        // sumaX adds subgroup means, so multiplying by the subgroup size gives back the sum of the
        // values, to match the squares in sumaCuad. Values of an incomplete subgroup are in
        // neither.
        s.Sigma = DesviacionTotal(sumaX * porPunto, sumaCuad, long(k) * porPunto);
    } else if (m == ModoGVar::IRm) {
        s.Sigma = disp / Stat_d2f(1);
    } else if (m == ModoGVar::XR) {
        s.Sigma = disp / Stat_d2f(n);
    } else {
        s.Sigma = Divide(disp, Stat_c4f(n));   // the deviations have divisor n - 1
    }

    const bool control = c.Etapa.trimmed() == "C";
    if (!control) {
        s.Media = s.MediaDatos;
        s.Disp = disp;
        double a;
        if (m == ModoGVar::IRm) {
            // With a mean range of 1.5 the limits stand 3.99 either side of the mean, and the
            // upper range limit is 4.9005.
            a = 2.66 * disp;
            s.LclD = 0;
            s.UclD = 3.267 * disp;
        } else if (m == ModoGVar::XR) {
            a = Divide(3, Stat_d2f(n)) / std::sqrt(double(n)) * disp;
            s.LclD = std::max(0.0, Stat_dd3(n) * disp);
            s.UclD = Stat_dd4(n) * disp;
        } else {
            a = Divide(3, Stat_c4f(n)) / std::sqrt(double(n)) * disp;
            s.LclD = std::max(0.0, Stat_bb3(n) * disp);
            s.UclD = Stat_bb4(n) * disp;
        }
        s.LclX = s.Media - a;
        s.UclX = s.Media + a;
    } else {
        // The limits valid on the date of the segment's last complete point hold for the whole
        // segment. Without a specification table they are 0, 0.5 and 1.
        const QDateTime f = filas[s.FilaUltima[size_t(k)]].Fecha();
        const double li = p.Specs ? LInfN(*p.Specs, p.ColAbs, f) : 0;
        const double lm = p.Specs ? LMedN(*p.Specs, p.ColAbs, f) : 0.5;
        const double ls = p.Specs ? LSupN(*p.Specs, p.ColAbs, f) : 1;
        s.LclX = li, s.Media = lm, s.UclX = ls;
        double r;
        if (m == ModoGVar::IRm) {
            // Works back from the limits to the dispersion they imply: limits of 10 and 16 are six
            // sigmas apart, so sigma is 1 and the expected range 1.128.
            r = (ls - li) / 6 * 1.128;
            s.LclD = 0;
            s.UclD = 3.267 * r;
        } else if (m == ModoGVar::XR) {
            // The limits here are those of means, so the square root of n leads back to the sigma
            // of single values: with n = 4 and limits 6 apart it is 2, and the expected range is 2
            // * Stat_d2f(4).
            r = (ls - li) * std::sqrt(double(n)) / 6 * Stat_d2f(n);
            s.LclD = std::max(0.0, Stat_dd3(n) * r);
            s.UclD = Stat_dd4(n) * r;
        } else {
            r = (ls - li) * std::sqrt(double(n)) / 6 * Stat_c4f(n);
            s.LclD = std::max(0.0, Stat_bb3(n) * r);
            s.UclD = Stat_bb4(n) * r;
        }
        s.Disp = r;
        // Moves the first range from the data's mean to the new centre line; MediaD keeps the
        // figure from the data.
        if (m == ModoGVar::IRm) s.D[1] = r;
    }
    s.Ordenada = s.Media;
    s.Pendiente = 0;
    if (!control && gp.AjustaLimites) {
        // Takes N from the last row and not from NFin, because Segmenta may have replaced NFin
        // with RenFin.
        const ResultadoTendencia rt = Stat_Tendencia(fl, s.NIni, filas[s.FilaFin].N, porPunto);
        s.Ordenada = rt.Ordenada;
        s.Pendiente = rt.Pendiente;
    }

    // Counts beyond the limits, for the legend.
    for (int i = 1; i <= k; ++i) {
        s.MaxX = std::max(s.MaxX, s.X[size_t(i)]);
        s.MinX = std::min(s.MinX, s.X[size_t(i)]);
        s.MaxD = std::max(s.MaxD, s.D[size_t(i)]);
        s.MinD = std::min(s.MinD, s.D[size_t(i)]);
        // A point whose last row has CAP in its log note still counts for the extremes, but not
        // for the points beyond the limits.
        if (s.Cap[size_t(i)]) continue;
        const double cl = s.CentroEn(i);
        // The limits move with the centre at point i: with Media 10, UclX 13 and a trend centre of
        // 11 at this point, a value counts as above from more than 14.
        if (s.X[size_t(i)] > cl + (s.UclX - s.Media)) ++s.SobreX;
        if (s.X[size_t(i)] < cl - (s.Media - s.LclX)) ++s.BajoX;
        if (m == ModoGVar::IRm && i == 1) continue;
        if (s.D[size_t(i)] > s.UclD) ++s.SobreD;
        if (s.D[size_t(i)] < s.LclD) ++s.BajoD;
    }

    // Run rules.
    s.BitsX.assign(size_t(k + 1), 0);
    s.BitsD.assign(size_t(k + 1), 0);
    // The bits were filled with zeros above, so the drawing and Alarma2 can read them even when
    // alarms are off.
    if (gp.Alarmas.trimmed() == "S") {
        Matriz<double> val(k, 4);
        for (int i = 1; i <= k; ++i) {
            val(i, 1) = s.X[size_t(i)];
            val(i, 2) = s.D[size_t(i)];
            val(i, 3) = s.LSE[size_t(i)];
            val(i, 4) = s.LIE[size_t(i)];
        }
        Matriz<int32_t> bits(k, 2);
        EvaluaReglas(gp, "VAR", val, s.LclX, s.Media, s.UclX, s.Ordenada, s.Pendiente, bits, 1,
                     m == ModoGVar::IRm ? 1 : 2, c.Limit.trimmed());
        EvaluaReglas(gp, "VAR", val, s.LclD, s.Disp, s.UclD, s.Disp, 0, bits, 2, m == ModoGVar::IRm ? 3 : 4,
                     QString());
        for (int i = 1; i <= k; ++i) {
            s.BitsX[size_t(i)] = bits(i, 1);
            s.BitsD[size_t(i)] = bits(i, 2);
        }
    }
}

void Habilidad(ResultadoGVar& r, const TramoGVar& s, const ParamGVar& p, const GrafParmRec& gp) {
    // Uses the specifications valid on FechaFin, not those of each point; without a table they are
    // 1 and 0.
    const double lse = p.Specs ? LSupE(*p.Specs, p.ColAbs, p.FechaFin) : 1;
    const double lie = p.Specs ? LInfE(*p.Specs, p.ColAbs, p.FechaFin) : 0;
    // Where the process is: the mean of the segment's points, also when the centre line is
    // the catalog's.
    const HabilidadGrafica h = HabilidadDe(s.Sigma, s.MediaDatos, lse, lie, p.Col->Limit.trimmed(), gp.Sigmas);
    r.Indice = h.Indice;
    TextosHabilidad(h, "##0.00", "#0.00", r.TextoCp, r.TextoCpk);
}

}  // namespace

ResultadoGVar CalculaGVar(const std::vector<FilaGVar>& filas, const ParamGVar& p, GrafParmRec& gp) {
    ResultadoGVar r;
    const int n = std::max<int>(1, p.Col->TSubG);
    r.n = n;
    r.Modo = ModoDe(n, p.Tag);
    r.Tramos = Segmenta(filas, p, n, r.Puntos);
    // The user's setting stays as typed: a later chart is not scaled by this one.
    r.PuntosEje = std::abs(EscalaH(gp.PuntosGrafica, r.Puntos));
    // One entry per chart-wide point number, including an incomplete last subgroup, whose entry
    // stays at zero.
    r.Alarma2.assign(size_t(r.Puntos + 1), {0, 0, 0});
    r.Incompleto = false;
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const QString tipo = p.Col->Limit.trimmed();
    for (TramoGVar& s : r.Tramos) {
        CalculaTramo(s, filas, p, r.Modo, n, gp);
        if (s.Incompleto) r.Incompleto = true;
        if (!s.Dibujable) continue;
        r.HayTramo = true;
        // Scales: the values and the ends of the limit lines.
        const int ultimo = &s == &r.Tramos.back() ? r.PuntosEje - (s.PuntoIni - 1) : s.k;
        // Besides the extremes, the limits at both ends of the segment go into the scale, because
        // a sloping limit line is highest or lowest at one of its ends.
        for (double x : {s.MaxX, s.MinX, s.CentroEn(1) + (s.UclX - s.Media), s.CentroEn(1) - (s.Media - s.LclX),
                         s.CentroEn(ultimo) + (s.UclX - s.Media), s.CentroEn(ultimo) - (s.Media - s.LclX)}) {
            r.MaxX = std::max(r.MaxX, x);
            r.MinX = std::min(r.MinX, x);
        }
        if (espec) {
            if ((tipo == "B" || tipo == "I") && p.EspInfMin) r.MinX = std::min(r.MinX, *p.EspInfMin);
            if ((tipo == "B" || tipo == "S") && p.EspSupMax) r.MaxX = std::max(r.MaxX, *p.EspSupMax);
        }
        for (double x : {s.MaxD, s.MinD, s.LclD, s.UclD}) {
            r.MaxD = std::max(r.MaxD, x);
            r.MinD = std::min(r.MinD, x);
        }
        // Each drawable segment overwrites these, so the values of the last one remain.
        r.MediaX = s.Media;
        r.RangoMedio = s.Disp;
        if (r.Modo == ModoGVar::XS) r.LInfXS = s.LclX, r.LSupXS = s.UclX;
        else r.LInfXR = s.LclX, r.LSupXR = s.UclX;
        for (int i = 1; i <= s.k; ++i) {
            // Point 3 of a segment that starts at 11 is entry 13. Element 1 holds the bits of the
            // upper panel and element 2 those of the dispersion.
            const size_t q = size_t(s.PuntoIni - 1 + i);
            if (q >= r.Alarma2.size()) break;
            r.Alarma2[q][1] = s.BitsX[size_t(i)];
            r.Alarma2[q][2] = s.BitsD[size_t(i)];
        }
    }
    const TramoGVar* ultimo = nullptr;
    for (const TramoGVar& s : r.Tramos)
        if (s.Dibujable) ultimo = &s;
    if (ultimo) Habilidad(r, *ultimo, p, gp);
    return r;
}

int32_t ResultadoGVar::UltimoPuntoCompleto() const {
    // Searched from the end: a last segment from point 11 with 4 complete points gives 14, even if
    // a fifth subgroup has begun. The result is 0 when nothing is drawable.
    for (auto it = Tramos.rbegin(); it != Tramos.rend(); ++it)
        if (it->Dibujable) return it->PuntoIni - 1 + it->k;
    return 0;
}

const TramoGVar* ResultadoGVar::TramoDe(int32_t p) const {
    // The range ends at k complete points, so the number of an incomplete subgroup finds no
    // segment. The pointer leads into Tramos and is valid only as long as that list is unchanged.
    for (const TramoGVar& s : Tramos)
        if (s.Dibujable && p >= s.PuntoIni && p <= s.PuntoIni - 1 + s.k) return &s;
    return nullptr;
}

int32_t PuntoAlarmaAutomatica(ResultadoGVar& r, double cpMin) {
    const int32_t p = r.UltimoPuntoCompleto();
    if (p < 1 || size_t(p) >= r.Alarma2.size()) return 0;
    // Changes r: an index strictly below cpMin marks the last complete point. Only that point is
    // then looked at, so an alarm on an earlier one still returns 0.
    if (cpMin > r.Indice) r.Alarma2[size_t(p)][1] |= alarma::Habilidad;
    return (r.Alarma2[size_t(p)][1] > 0 || r.Alarma2[size_t(p)][2] > 0) ? p : 0;
}

std::optional<size_t> FilaInicioPunto(const std::vector<FilaGVar>& filas, int n, int32_t p) {
    if (p < 1) return std::nullopt;
    n = std::max(1, n);
    long cuenta = 0, puntos = 0;
    // Counts points in the same way as Segmenta and has to stay in step with it, or a point number
    // would lead to the wrong rows.
    for (size_t i = 0; i < filas.size(); ++i) {
        if (!filas[i].Valor) continue;
        ++cuenta;
        if (n > 1 && cuenta % n != 1) continue;
        if (++puntos == p) return i;
    }
    return std::nullopt;
}

std::vector<int32_t> MuestrasPunto(const std::vector<FilaGVar>& filas, int n, int32_t p) {
    std::vector<int32_t> r;
    const auto i0 = FilaInicioPunto(filas, n, p);
    if (!i0) return r;
    // An incomplete subgroup yields fewer than n numbers.
    for (size_t i = *i0; i < filas.size() && int(r.size()) < std::max(1, n); ++i)
        if (filas[i].Valor) r.push_back(filas[i].N);
    return r;
}

QString FiltroSinMuestras(const QString& filtro, const std::vector<int32_t>& muestras) {
    QStringList l;
    for (int32_t m : muestras) l << QString::number(m);
    const QString lista = l.join(',');
    static const QString kNotIn = QStringLiteral("N not in(");
    if (filtro.trimmed().isEmpty()) return kNotIn + lista + ")";
    const qsizetype p = filtro.indexOf(kNotIn);
    // New samples join the front of a list already in the filter: 4 and 5 added to "N not in(1,2)"
    // give "N not in(4,5,1,2)". Without such a list, the filter "A=1" becomes "(A=1) and (N not
    // in(4,5))".
    if (p >= 0) return filtro.left(p) + kNotIn + lista + "," + filtro.mid(p + kNotIn.size());
    QString f = filtro;
    if (!(f.startsWith('(') && f.endsWith(')'))) f = "(" + f + ")";
    return f + " and (" + kNotIn + lista + "))";
}

bool BaseTotal(const QString& indiceHab) {
    const QString i = indiceHab.trimmed().toUpper();
    return i == "PP" || i == "1/PP";
}

double DesviacionTotal(double suma, double cuadrados, long cuenta) {
    if (cuenta < 2) return 0;
    // Values 1, 2 and 3 have sum 6 and squares 14, so the variance is (14 - 12) / 2 = 1.
    const double var = (cuadrados - suma * suma / double(cuenta)) / double(cuenta - 1);
    return var > 0 ? std::sqrt(var) : 0;
}

HabilidadGrafica HabilidadDe(double sigma, double media, double lse, double lie, const QString& tipo, double sigmas) {
    HabilidadGrafica h;
    // With practically no spread the index would grow without bound, so it is fixed at 9.99 and
    // the texts become dashes.
    if (sigma < 1e-7) {
        h.Plano = true;
        h.Indice = 9.99;
        return h;
    }
    const double zu = Divide(lse - media, sigma), zl = Divide(media - lie, sigma);
    if (tipo == "B") {
        h.ConCp = true;
        h.Cp = (lse - lie) / (6 * sigma);
        // The nearer specification decides, and its sign is kept. With sigma 1, limits 10 and 16
        // and mean 12, Cp is 1 and the index 2 / 3; with mean 17 the index is -1 / 3, as the mean
        // lies outside.
        h.Indice = Divide(std::fabs(zl) < std::fabs(zu) ? zl : zu, 3);
    } else if (tipo == "S" || tipo == "I") {
        h.CpGuion = true;
        h.Indice = Divide(tipo == "S" ? zu : zl, sigmas);
    }
    return h;
}

void TextosHabilidad(const HabilidadGrafica& h, const QString& fmtCp, const QString& fmtCpk, QString& cp, QString& cpk) {
    if (h.Plano) {
        cp = cpk = "-";
        return;
    }
    cp = h.ConCp ? FormatoVB(h.Cp, fmtCp).trimmed() : h.CpGuion ? QString("-") : QString();
    cpk = FormatoVB(h.Indice, fmtCpk).trimmed();
}

std::array<int, 2> TitulosPaneles(ModoGVar m, const QString& etapa) {
    // Gives the items of table 27 for the upper and lower titles. The X-R and X-S charts share the
    // upper title and differ in the lower one.
    const bool c = etapa.trimmed() == "C";
    switch (m) {
    case ModoGVar::IRm: return c ? std::array<int, 2>{9, 37} : std::array<int, 2>{7, 8};
    case ModoGVar::XR: return c ? std::array<int, 2>{3, 4} : std::array<int, 2>{1, 2};
    default: return c ? std::array<int, 2>{3, 6} : std::array<int, 2>{1, 5};
    }
}

}  // namespace kstr
