#include "charts/GVarColProc.h"

#include "charts/EstratoPropio.h"
#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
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

RejillaPaneles RejillaDe(int e) {
    if (e <= 0) return {};
    struct T { int hasta, c, r; };
    static const T tabla[] = {{1, 1, 1},     {2, 1, 2},     {4, 2, 2},     {6, 3, 2},     {9, 3, 3},
                              {12, 4, 3},    {16, 4, 4},    {20, 5, 4},    {25, 5, 5},    {30, 6, 5},
                              {36, 6, 6},    {42, 7, 6},    {49, 7, 7},    {64, 8, 8},    {81, 9, 9},
                              {100, 10, 10}, {121, 11, 11}, {144, 12, 12}, {169, 13, 13}, {196, 14, 14},
                              {225, 15, 15}};
    for (const T& t : tabla)
        if (e <= t.hasta) return {t.c, t.r};
    return {16, 16};
}

TablaCol LeeTablaCol(ado::Recordset& rs, const QStringList& claves, const QString& claveEtiqueta) {
    TablaCol t;
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iB = rs.IndiceCampo("BITACORA");
    const int iE = claveEtiqueta.isEmpty() ? -1 : rs.IndiceCampo(claveEtiqueta);
    std::vector<int> iv;
    for (const QString& c : claves) iv.push_back(rs.IndiceCampo(c));
    t.Valores.resize(claves.size());
    for (; !rs.Eof(); rs.MoveNext()) {
        t.N.push_back(rs.Value(iN).toInt());
        const QVariant f = iF >= 0 ? rs.Value(iF) : QVariant();
        t.Fecha.push_back(f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString()));
        const QVariant b = iB >= 0 ? rs.Value(iB) : QVariant();
        t.Log.push_back(b.isNull() ? QString() : b.toString());
        if (iE >= 0) t.Etiqueta.push_back(rs.Value(iE));
        for (size_t j = 0; j < iv.size(); ++j)
            t.Valores[j].push_back(iv[j] >= 0 ? ValorPunto(rs.Value(iv[j])) : std::nullopt);
    }
    return t;
}

QString TextoCapacidadPanel(double media, double s, double lse, double lie, const QString& tipo, const QString& indice) {
    const QString ind = indice.trimmed().toUpper();
    const QString prefijo = ind == "PP" || ind == "1/PP" ? "Ppk: " : "Cpk: ";
    if (s < 1e-7) return prefijo + "-";
    const double zu = Divide(lse - media, s), zl = Divide(media - lie, s);
    double z = 0;
    if (tipo == "B") z = std::fabs(zl) >= std::fabs(zu) ? zu : zl;
    else if (tipo == "I") z = zl;
    else if (tipo == "S") z = zu;
    return prefijo + FormatoVB(z / 3, "#0.000").trimmed();
}

namespace {

// Splits the rows into limit segments: a point that is not the first starts a new segment
// when its row's log holds the segment mark of the column.
std::vector<TramoCol> Segmenta(const TablaCol& t, const std::vector<std::optional<double>>& v, int n,
                               const QString& marca, int32_t& puntos) {
    std::vector<TramoCol> r;
    puntos = 0;
    if (t.Filas() == 0) return r;
    TramoCol actual;
    actual.NIni = t.N.front();
    actual.PuntoIni = 1;
    long cuenta = 0;
    for (size_t i = 0; i < t.Filas(); ++i) {
        if (!v[i]) continue;
        ++cuenta;
        if (n > 1 && cuenta % n != 1) continue;
        ++puntos;
        if (puntos > 1 && TieneMarca(t.Log[i], marca)) {
            actual.NFin = t.N[i - 1];
            actual.FilaFin = i - 1;
            actual.PuntoFin = puntos - 1;
            r.push_back(actual);
            actual = TramoCol{};
            actual.NIni = t.N[i];
            actual.FilaIni = i;
            actual.PuntoIni = puntos;
        }
    }
    actual.FilaFin = t.Filas() - 1;
    actual.NFin = t.N.back();
    actual.PuntoFin = puntos;
    r.push_back(actual);
    return r;
}

void Estadisticas(TramoCol& s, const TablaCol& t, const std::vector<std::optional<double>>& v, int n,
                  const ParamPanel& p, const GrafParmRec& gp) {
    std::vector<double> x;
    std::vector<size_t> fx;
    std::vector<FilaValor> fl;
    for (size_t i = s.FilaIni; i <= s.FilaFin; ++i) {
        if (gp.AjustaLimites) fl.push_back(FilaValor{t.N[i], v[i]});
        if (!v[i]) continue;
        x.push_back(*v[i]);
        fx.push_back(i);
    }
    const int porPunto = std::max(1, n);
    s.k = n == 1 ? int(x.size()) : int(x.size()) / n;
    s.Omitido = n == 1 ? s.k < 2 : s.k < 1;
    if (s.Omitido) return;
    const int k = s.k;
    s.X.assign(size_t(k + 1), 0);
    s.R.assign(size_t(k + 1), 0);
    s.LSE.assign(size_t(k + 1), 0);
    s.LIE.assign(size_t(k + 1), 0);
    s.Fila.assign(size_t(k + 1), 0);
    double sumaX = 0, sumaR = 0, sumaCuad = 0;
    for (int i = 1; i <= k; ++i) {
        double sx = 0, mn = 1e300, mx = -1e300;
        for (int j = 0; j < porPunto; ++j) {
            const double a = x[size_t((i - 1) * porPunto + j)];
            sx += a;
            sumaCuad += a * a;
            mn = std::min(mn, a), mx = std::max(mx, a);
        }
        s.Fila[size_t(i)] = fx[size_t(i * porPunto - 1)];
        s.X[size_t(i)] = sx / porPunto;
        if (n == 1) {
            if (i > 1) s.R[size_t(i)] = std::fabs(s.X[size_t(i)] - s.X[size_t(i - 1)]);
        } else {
            s.R[size_t(i)] = mx - mn;
        }
        sumaX += s.X[size_t(i)];
        sumaR += s.R[size_t(i)];
        if (p.Specs) {
            const QDateTime f = t.Fecha[s.Fila[size_t(i)]];
            s.LSE[size_t(i)] = LSupE(*p.Specs, p.ColAbs, f);
            s.LIE[size_t(i)] = LInfE(*p.Specs, p.ColAbs, f);
        }
    }
    s.Media = sumaX / k;
    s.RangoMedio = n == 1 ? sumaR / (k - 1) : sumaR / k;
    if (n == 1) s.R[1] = s.RangoMedio;
    if (BaseTotal(gp.IndiceHab)) {
        s.Sigma = DesviacionTotal(sumaX * porPunto, sumaCuad, long(k) * porPunto);
    } else {
        s.Sigma = s.RangoMedio / Stat_d2f(n);
    }
    s.Pendiente = 0;
    s.Ordenada = s.Media;
    if (gp.AjustaLimites) {
        const ResultadoTendencia rt = Stat_Tendencia(fl, s.NIni, t.N[s.FilaFin], porPunto);
        s.Pendiente = rt.Pendiente;
        s.Ordenada = rt.Ordenada;
    }
}

void Limites(TramoCol& s, bool catalogo, int n, const ParamPanel& p) {
    if (catalogo) {
        const double li = p.Specs ? LInfN(*p.Specs, p.ColAbs, p.FechaFin) : 0;
        const double lm = p.Specs ? LMedN(*p.Specs, p.ColAbs, p.FechaFin) : 0.5;
        const double ls = p.Specs ? LSupN(*p.Specs, p.ColAbs, p.FechaFin) : 1;
        s.LCL = li, s.CL = lm, s.UCL = ls;
        s.Pendiente = 0, s.Ordenada = lm;
        const double r = n == 1 ? (ls - li) / 6 * 1.128 : (ls - li) * std::sqrt(double(n)) / 6 * Stat_d2f(n);
        s.CLR = r;
        s.UCLR = n == 1 ? 3.267 * r : Stat_dd4(n) * r;
        s.LCLR = n == 1 ? 0 : std::max(0.0, Stat_dd3(n) * r);
        return;
    }
    const double L = n == 1 ? 2.66 * s.RangoMedio : 3 / (Stat_d2f(n) * std::sqrt(double(n))) * s.RangoMedio;
    s.CL = s.Media, s.UCL = s.Media + L, s.LCL = s.Media - L;
    s.CLR = s.RangoMedio;
    s.UCLR = n == 1 ? 3.267 * s.RangoMedio : Stat_dd4(n) * s.RangoMedio;
    s.LCLR = n == 1 ? 0 : std::max(0.0, Stat_dd3(n) * s.RangoMedio);
}

}  // namespace

PanelXR CalculaPanelXR(const TablaCol& t, const std::vector<std::optional<double>>& v, const ParamPanel& p,
                       const GrafParmRec& gp) {
    PanelXR r;
    const ColCarac& c = *p.Col;
    const int n = std::max<int>(1, c.TSubG);
    r.n = n;
    r.Tramos = Segmenta(t, v, n, "*" + c.Clave.trimmed(), r.Puntos);
    if (!r.Tramos.empty() && p.RenFin > 0) r.Tramos.back().NFin = p.RenFin;
    // Each panel takes its own slots; the user's setting stays as typed.
    r.P = std::max(1, std::abs(EscalaH(gp.PuntosGrafica, r.Puntos)));
    r.Alarma2.assign(size_t(r.Puntos + 1), {0, 0, 0});
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const QString tipo = c.Limit.trimmed();
    for (size_t m = 0; m < r.Tramos.size(); ++m) {
        TramoCol& s = r.Tramos[m];
        const bool ultimo = m + 1 == r.Tramos.size();
        Estadisticas(s, t, v, n, p, gp);
        if (s.Omitido) continue;
        Limites(s, ultimo && c.Etapa.trimmed() == "C", n, p);
        s.kFin = ultimo ? (m == 0 ? r.P : r.P - r.Tramos[m - 1].PuntoFin) : s.k;
        const double du = s.UCL - s.CL, dl = s.CL - s.LCL;
        for (double y : {s.CentroEn(1) + du, s.CentroEn(1) - dl, s.CentroEn(s.kFin) + du, s.CentroEn(s.kFin) - dl}) {
            r.MaxX = std::max(r.MaxX, y);
            r.MinX = std::min(r.MinX, y);
        }
        for (int i = 1; i <= s.k; ++i) {
            r.MaxX = std::max(r.MaxX, s.X[size_t(i)]), r.MinX = std::min(r.MinX, s.X[size_t(i)]);
            r.MaxR = std::max(r.MaxR, s.R[size_t(i)]), r.MinR = std::min(r.MinR, s.R[size_t(i)]);
        }
        for (double y : {s.UCLR, s.LCLR}) r.MaxR = std::max(r.MaxR, y), r.MinR = std::min(r.MinR, y);
        if (espec) {
            if ((tipo == "B" || tipo == "I") && p.EspInfMin) r.MinX = std::min(r.MinX, *p.EspInfMin);
            if ((tipo == "B" || tipo == "S") && p.EspSupMax) r.MaxX = std::max(r.MaxX, *p.EspSupMax);
        }
        // Run rules.
        s.BitsX.assign(size_t(s.k + 1), 0);
        s.BitsR.assign(size_t(s.k + 1), 0);
        if (gp.Alarmas.trimmed() == "S") {
            Matriz<double> val(s.k, 4);
            for (int i = 1; i <= s.k; ++i) {
                val(i, 1) = s.X[size_t(i)], val(i, 2) = s.R[size_t(i)];
                val(i, 3) = s.LSE[size_t(i)], val(i, 4) = s.LIE[size_t(i)];
            }
            Matriz<int32_t> bits(s.k, 2);
            EvaluaReglas(gp, "VAR", val, s.LCL, s.CL, s.UCL, s.Ordenada, s.Pendiente, bits, 1, n == 1 ? 1 : 2, tipo);
            EvaluaReglas(gp, "VAR", val, s.LCLR, s.CLR, s.UCLR, s.CLR, 0, bits, 2, n == 1 ? 3 : 4, QString());
            for (int i = 1; i <= s.k; ++i) {
                s.BitsX[size_t(i)] = bits(i, 1), s.BitsR[size_t(i)] = bits(i, 2);
                const size_t q = size_t(s.PuntoIni - 1 + i);
                if (q < r.Alarma2.size()) r.Alarma2[q][1] = bits(i, 1), r.Alarma2[q][2] = bits(i, 2);
            }
        }
        if (ultimo) {
            r.ConTitulo = true;
            const double lse = p.Specs ? LSupE(*p.Specs, p.ColAbs, p.FechaFin) : 1;
            const double lie = p.Specs ? LInfE(*p.Specs, p.ColAbs, p.FechaFin) : 0;
            r.TextoCap = TextoCapacidadPanel(s.Media, s.Sigma, lse, lie, tipo, gp.IndiceHab);
        }
    }
    return r;
}

// ---- strata ----

ColumnaEstrato SettleEstrato(GrafParmRec& gp, const EstadoHoja& h) {
    const QString k = gp.ColEstrato.trimmed().toUpper();
    if (k == "FECHA" || k == "TURNO" || k == "OPERADOR") return {k, QString()};
    for (int i = 1; i <= h.NumColumnas(); ++i)
        if (h.Columnas[size_t(i)].Clave.trimmed().compare(gp.ColEstrato.trimmed(), Qt::CaseInsensitive) == 0)
            return {h.Columnas[size_t(i)].Clave.trimmed(), h.Columnas[size_t(i)].Anali.trimmed()};
    if (h.NumColumnas() < 1) return {QString(), QString()};
    gp.ColEstrato = h.Columnas[1].Clave.trimmed();
    return {gp.ColEstrato, h.Columnas[1].Anali.trimmed()};
}

bool EstratificaPorSiMisma(const GrafParmRec& gp, const EstadoHoja& h, int colAbs) {
    if (colAbs < 1 || colAbs > h.NumColumnas()) return false;
    GrafParmRec copia = gp;
    const ColumnaEstrato c = SettleEstrato(copia, h);
    return c.Clave.compare(h.Columnas[size_t(colAbs)].Clave.trimmed(), Qt::CaseInsensitive) == 0;
}

namespace {
// The analysis query's condition (date window and checked filter) and its parameters.
QString Condicion(const ConsultaAnalisis& q) {
    const qsizetype w = q.Sql.indexOf(" where "), o = q.Sql.lastIndexOf(" order by ");
    return q.Sql.mid(w + 7, o - (w + 7));
}
}  // namespace

ConsultaAnalisis ArmaConsultaEstratos(const QString& tipo, const EstadoHoja& h, const SeleDataRec& s,
                                      const Renglones& ren, const QString& expr, const QString& columnaEstrato,
                                      const QString& columnaMaxMin) {
    const ConsultaAnalisis a = ArmaConsultaAnalisis("N", 0, 0, h, tipo, s);
    ConsultaAnalisis q;
    q.Sql = "Select max(" + expr + ") AS ESTRATO, count(" + expr + ") AS CUENTA";
    if (!columnaMaxMin.isEmpty()) {
        const QString c = CampoSQL(tipo, columnaMaxMin);
        q.Sql += ", max(" + c + ") AS MAXI, min(" + c + ") AS MINI";
    }
    const QString e = columnaEstrato.compare("FECHA", Qt::CaseInsensitive) == 0 ? QString("FECHA")
                                                                                : CampoSQL(tipo, columnaEstrato);
    q.Sql += " from " + h.HojaDatos + " where " + Condicion(a) + " and (N >= ?) and (N <= ?) and (" + e +
             " is not null) group by " + expr + " order by " + expr;
    q.Params = a.Params;
    q.Params << ren.RenIni << ren.RenFin;
    return q;
}

std::vector<Estrato> LeeEstratos(ado::Recordset& rs) {
    std::vector<Estrato> r;
    const int iE = rs.IndiceCampo("ESTRATO"), iC = rs.IndiceCampo("CUENTA");
    const int iMa = rs.IndiceCampo("MAXI"), iMi = rs.IndiceCampo("MINI");
    for (; !rs.Eof(); rs.MoveNext()) {
        Estrato e;
        e.Valor = rs.Value(iE);
        e.Cuenta = rs.Value(iC).toLongLong();
        if (iMa >= 0) e.Maxi = rs.Value(iMa);
        if (iMi >= 0) e.Mini = rs.Value(iMi);
        r.push_back(e);
    }
    return r;
}

ConsultaAnalisis ArmaConsultaDeEstrato(const QString& columnas, const EstadoHoja& h, const QString& tipo,
                                       const SeleDataRec& s, const QString& expr, const QVariant& valor) {
    ConsultaAnalisis q = ArmaConsultaAnalisis(columnas, 0, 0, h, tipo, s);
    const qsizetype o = q.Sql.lastIndexOf(" order by ");
    q.Sql = q.Sql.left(o) + " and (" + expr + " = ?)" + q.Sql.mid(o);
    q.Params << valor;
    return q;
}

QString TextoEstrato(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

}  // namespace kstr
