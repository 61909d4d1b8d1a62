/*
 * Computes capability figures per characteristic from rows fed one at a time. ColumnasHabilid
 * picks the columns, a HojaHabilid gathers sums and out-of-limit counts through Agrega, and
 * Figuras turns them into figures without changing them, so it can be called again with another
 * base. CompletaFigura derives the percentages and indices from figures already filled in, both
 * for one sheet and for the several machines joined by Bloque. TotalDeCumple then reduces a list
 * of figures to weighted totals.
 */
#include "reports/HabilidProc.h"

#include "core/base/Rutinas.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"
#include "core/sheet/RecorridoAlcance.h"
#include "core/stats/Divide.h"
#include "core/stats/TablasEstadisticas.h"

#include <algorithm>
#include <cmath>

namespace kstr {

BaseHabilid BaseHabilid::De(const QString& item17) {
    BaseHabilid b;
    const QString t = item17.trimmed().toUpper();
    // Other texts keep the default of BaseHabilid. " 1/pp " becomes "1/PP", which sets both flags
    // below.
    if (t == "PP" || t == "1/CP" || t == "1/PP") b.Texto = t;
    b.Global = b.Texto.endsWith("PP");
    b.Reciproca = b.Texto.startsWith("1/");
    return b;
}

double MinimoHabilid(const QString& texto) { return ValNum(texto.trimmed()); }

std::vector<ColumnaHabilid> ColumnasHabilid(const EstadoHoja& h, const QString& elegidas,
                                            const std::array<bool, 4>& criticidad) {
    std::vector<ColumnaHabilid> r;
    for (int col = 1; col <= h.NumColumnas(); ++col) {
        const ColCarac& c = h.Columnas[size_t(col)];
        const QString clave = c.Clave.trimmed();
        if (clave.isEmpty() || !elegidas.contains(u'?' + clave + u' ')) continue;
        if (c.Anali != "V" && c.Anali != "A" && c.Anali != "D") continue;
        // The range test must come before the lookup, since Criti is the index into criticidad;
        // element 0 is not used.
        if (c.Criti < 1 || c.Criti > 3 || !criticidad[size_t(c.Criti)]) continue;
        r.push_back({col, c});
    }
    // Stable, so columns with the same Posic keep their sheet order. Each entry carries its sheet
    // column number, which the limit history is indexed by, so sorting does not break that link.
    std::stable_sort(r.begin(), r.end(),
                     [](const ColumnaHabilid& a, const ColumnaHabilid& b) { return a.Carac.Posic < b.Carac.Posic; });
    return r;
}

namespace {
constexpr qint64 kDia = 86400000;
// Days are 24-hour spans counted from the start instant, not calendar days. With a start at 06:00,
// 05:59 the next morning is still day 1 and 06:00 is day 2; exactly seven days later gives 8,
// which becomes 0. Working from day numbers and times of day keeps clock changes from shifting the
// limits.
int DiaDe(const QDateTime& fecha, qint64 diaInicio, qint64 msInicio) {
    const qint64 ms = (fecha.date().toJulianDay() - diaInicio) * kDia + fecha.time().msecsSinceStartOfDay() - msInicio;
    // Tested before dividing, because integer division rounds toward zero and would put the last
    // hours before the start into day 1.
    if (ms < 0) return 0;
    const qint64 d = ms / kDia + 1;
    return d <= 7 ? int(d) : 0;
}
}  // namespace

int DiaSemanal(const QDateTime& fecha, const QDateTime& inicio) {
    return DiaDe(fecha, inicio.date().toJulianDay(), inicio.time().msecsSinceStartOfDay());
}

std::optional<double> IndiceMostrado(double indice, bool calculable, const BaseHabilid& b) {
    if (!calculable) return std::nullopt;
    if (!b.Reciproca) return indice;
    // An index of 1.25 is shown as 0.8. One too close to zero has no usable reciprocal and gives
    // no value; negative indices keep their sign.
    if (std::abs(indice) > 1e-6) return 1 / indice;
    return std::nullopt;
}

namespace {

// The global base takes the deviation from SigmaN1, the other one from SigmaW.
double SigmaDe(const SumasHabilidad& s, const BaseHabilid& b) { return b.Global ? s.SigmaN1() : s.SigmaW(); }

LimitesHabilid LimitesGuardados(const ColCarac& c) {
    return {c.LimInfE, c.LimMedE, c.LimSupE, c.LimInfN, c.LimMedN, c.LimSupN};
}

LimitesHabilid LimitesEn(const TablaSpecsRec& t, int col, const QDateTime& f) {
    return {LInfE(t, col, f), LMedE(t, col, f), LSupE(t, col, f), LInfN(t, col, f), LMedN(t, col, f), LSupN(t, col, f)};
}

// An attribute is judged by its text, being out when it begins with R in either case. A measured
// value is compared only with the sides its Limit names, and one equal to a limit is inside.
bool FueraEspecificacion(const ColCarac& c, const LimitesHabilid& l, const QVariant& valor, double x) {
    if (c.Anali == "D") return valor.toString().left(1).toUpper() == "R";
    if (c.Limit == "B") return x < l.LIE || x > l.LSE;
    if (c.Limit == "S") return x > l.LSE;
    if (c.Limit == "I") return x < l.LIE;
    return false;
}

// Both control limits apply here whatever Limit says; attributes are left out.
bool FueraControl(const ColCarac& c, const LimitesHabilid& l, double x) {
    return c.Anali != "D" && (x < l.LIN || x > l.LSN);
}

bool TieneLimite(const FiguraHabilid& f) {
    return f.Carac.Limit == "B" || f.Carac.Limit == "S" || f.Carac.Limit == "I";
}

}  // namespace

HojaHabilid::HojaHabilid(std::vector<ColumnaHabilid> columnas, TipoHabilid tipo, TablaSpecsRec specs,
                         const QDateTime& inicio)
    : columnas_(std::move(columnas)), tipo_(tipo), specs_(std::move(specs)), inicio_(inicio) {
    diaInicio_ = inicio_.date().toJulianDay();
    msInicio_ = inicio_.time().msecsSinceStartOfDay();
    cuentas_.reserve(columnas_.size());
    // vigencias_ and cuentas_ are filled in the order of columnas_, so one index j serves all
    // three. A column without history gets an empty list.
    for (const ColumnaHabilid& c : columnas_) {
        Vigencia v;
        if (c.Col >= 0 && size_t(c.Col) < specs_.Columna.size())
            for (const HistEsp& h : specs_.Columna[size_t(c.Col)]) v.Desde.push_back(h.Fecha.toMSecsSinceEpoch());
        vigencias_.push_back(std::move(v));
    }
    for (const ColumnaHabilid& c : columnas_) {
        // A subgroup size below 1 is raised to 1 before the sums are built on it.
        const int k = std::max<int>(1, c.Carac.TSubG);
        Cuenta a;
        a.Sumas = SumasHabilidad(k);
        a.Dias.fill(SumasHabilidad(k));
        cuentas_.push_back(std::move(a));
    }
}

// The entry LInfE and its fellows find in force at `fecha` (the newest one from before it),
// or the defaults when none is; found by instants, not by comparing date-times one by one.
const HistEsp& HojaHabilid::EnVigor(size_t j, const QDateTime& fecha) {
    // Static because a reference to it is returned.
    static const HistEsp kNinguna;
    Vigencia& v = vigencias_[j];
    const qint64 t = fecha.toMSecsSinceEpoch();
    const size_t n = v.Desde.size();
    // Entries run from newest to oldest, so entry i holds from its own instant until that of entry
    // i - 1. With starts 300, 200 and 100, instant 250 falls to entry 1. The last answer is tried
    // first, which spares the search while consecutive rows share the same limits.
    auto vale = [&](size_t i) { return i < n && v.Desde[i] <= t && (i == 0 || t < v.Desde[i - 1]); };
    if (!vale(v.Actual)) {
        v.Actual = n;
        for (size_t i = 0; i < n; ++i)
            if (v.Desde[i] <= t) {
                v.Actual = i;
                break;
            }
    }
    return v.Actual < n ? specs_.Columna[size_t(columnas_[j].Col)][v.Actual] : kNinguna;
}

void HojaHabilid::Agrega(size_t j, const QDateTime& fecha, const QString& bitacora, const QVariant& valor) {
    if (valor.isNull()) return;
    const ColCarac& c = columnas_[j].Carac;
    int dia = 0;
    // The weekly type drops rows by day and does not consult the logbook; the other types drop
    // those whose logbook withdraws this characteristic.
    if (tipo_ == TipoHabilid::Semanal) {
        dia = DiaDe(fecha, diaInicio_, msInicio_);
        if (dia == 0) return;
    } else if (RetiraDeEstadistica(bitacora, c.Clave.trimmed())) {
        return;
    }
    Cuenta& a = cuentas_[j];
    const double x = NumeroValor(valor);
    a.Sumas.Agrega(x);
    // Holds the date of the last value added, not the latest date, so rows should arrive in date
    // order: Figuras takes its limits from this date.
    a.Ultima = fecha;
    ++total_;
    if (tipo_ == TipoHabilid::Cumple || tipo_ == TipoHabilid::Semanal) {
        // Each value is judged by the limits in force on its own date, so a later change of limits
        // does not alter earlier counts.
        const HistEsp& h = EnVigor(j, fecha);
        const LimitesHabilid l{h.LimInfE, h.LimMedE, h.LimSupE, h.LimInfN, h.LimMedN, h.LimSupN};
        const bool fueraEsp = FueraEspecificacion(c, l, valor, x);
        if (fueraEsp) ++a.FueraEsp;
        if (tipo_ == TipoHabilid::Cumple && FueraControl(c, l, x)) ++a.FueraCtl;
        if (dia > 0) {
            a.Dias[size_t(dia)].Agrega(x);
            if (fueraEsp) ++a.FueraDia[size_t(dia)];
        }
    }
}

// Needs n, Media, S, Lim and the two counts set beforehand. With 2 of 50 values out of
// specification, PEsp is 100 * (1 - 0.04) = 96.
void CompletaFigura(FiguraHabilid& f, const EntornoDat& e) {
    const LimitesHabilid& l = f.Lim;
    f.CV = 100 * Divide(f.S, f.Media);
    f.Calculable = f.S > 0;
    f.PCtl = 100 * (1 - Divide(double(f.FueraCtl), double(f.n)));
    f.PEsp = 100 * (1 - Divide(double(f.FueraEsp), double(f.n)));
    f.Cp = f.Cpk = f.Abajo = f.Arriba = f.Suma = f.E = 0;
    // Without a specification limit or any spread, the indices and areas stay at the zeros just
    // set.
    if (!TieneLimite(f) || !f.Calculable) return;
    const IndicesHabilidad i = Stat_Indices(f.Carac.Limit, l.LSE, l.LIE, f.Media, f.S);
    f.Cp = i.P;
    f.Cpk = i.K;
    const AreasNormales a = Stat_AreasZ(i.zL, i.zU, e);
    if (f.Carac.Limit == "B") {
        f.Abajo = 100 * a.ColaA;
        f.Arriba = 100 * a.ColaB;
        f.Suma = f.Abajo + f.Arriba;
        f.E = 100 * a.Dentro;
    } else if (f.Carac.Limit == "I") {
        // With one limit there is one tail, and the rest counts as inside: a lower tail of 2.5
        // gives E = 97.5, and Arriba stays 0.
        f.Abajo = f.Suma = 100 * a.ColaA;
        f.E = 100 - f.Abajo;
    } else {
        f.Arriba = f.Suma = 100 * a.ColaB;
        f.E = 100 - f.Arriba;
    }
}

std::vector<FiguraHabilid> HojaHabilid::Figuras(const BaseHabilid& b, const EntornoDat& e) const {
    std::vector<FiguraHabilid> r;
    r.reserve(columnas_.size());
    for (size_t j = 0; j < columnas_.size(); ++j) {
        const Cuenta& a = cuentas_[j];
        FiguraHabilid f;
        f.Carac = columnas_[j].Carac;
        f.n = a.Sumas.n();
        f.Media = a.Sumas.Media();
        f.S = SigmaDe(a.Sumas, b);
        // The figures show the limits in force at the last value; a column that received none
        // shows those stored with the characteristic.
        f.Lim = a.Ultima.isValid() ? LimitesEn(specs_, columnas_[j].Col, a.Ultima) : LimitesGuardados(f.Carac);
        f.FueraEsp = a.FueraEsp;
        f.FueraCtl = a.FueraCtl;
        // With no values, Minimo and Maximo keep their defaults, and Bloque later compares against
        // them.
        if (f.n > 0) {
            f.Minimo = a.Sumas.Minimo();
            f.Maximo = a.Sumas.Maximo();
        }
        if (tipo_ == TipoHabilid::Semanal)
            for (size_t d = 1; d <= 7; ++d) {
                const SumasHabilidad& s = a.Dias[d];
                DiaHabilid& dia = f.Dias[d];
                dia.n = s.n();
                dia.Media = s.Media();
                dia.S = SigmaDe(s, b);
                dia.PEsp = 100 * (1 - Divide(double(a.FueraDia[d]), double(dia.n)));
            }
        CompletaFigura(f, e);
        r.push_back(std::move(f));
    }
    return r;
}

std::vector<FiguraHabilid> ProductoHabilid::Bloque(const EntornoDat& e) const {
    std::vector<FiguraHabilid> r;
    // A single machine has nothing to be combined with, so the result is empty.
    if (maquinas_.size() < 2) return r;
    // The last machine decides which characteristics appear and in what order; the others are
    // matched to it by trimmed key.
    for (const FiguraHabilid& ultima : maquinas_.back()) {
        FiguraHabilid f;
        f.Carac = ultima.Carac;
        const QString clave = ultima.Carac.Clave.trimmed();
        double media = 0, s = 0;
        LimitesHabilid lim;
        for (const auto& maquina : maquinas_)
            for (const FiguraHabilid& m : maquina) {
                if (m.Carac.Clave.trimmed() != clave) continue;
                // Means, deviations and limits are weighted by the number of values: 10 values
                // with mean 5 and 30 with mean 7 give (50 + 210) / 40 = 6.5. The deviation is thus
                // an average of the machines' deviations and leaves out the spread between their
                // means.
                const double w = double(m.n);
                f.n += m.n;
                f.FueraEsp += m.FueraEsp;
                f.FueraCtl += m.FueraCtl;
                f.Minimo = std::min(f.Minimo, m.Minimo);
                f.Maximo = std::max(f.Maximo, m.Maximo);
                media += w * m.Media;
                s += w * m.S;
                lim.LIE += w * m.Lim.LIE, lim.LME += w * m.Lim.LME, lim.LSE += w * m.Lim.LSE;
                lim.LIN += w * m.Lim.LIN, lim.LMN += w * m.Lim.LMN, lim.LSN += w * m.Lim.LSN;
            }
        const double n = double(f.n);
        f.Media = Divide(media, n);
        f.S = Divide(s, n);
        f.Lim = {Divide(lim.LIE, n), Divide(lim.LME, n), Divide(lim.LSE, n),
                 Divide(lim.LIN, n), Divide(lim.LMN, n), Divide(lim.LSN, n)};
        // The indices are worked out afresh from the combined figures, not averaged over the
        // machines.
        CompletaFigura(f, e);
        r.push_back(std::move(f));
    }
    return r;
}

TotalCumple TotalDeCumple(const std::vector<FiguraHabilid>& figuras, double minimo) {
    TotalCumple t;
    double ctl = 0, esp = 0, ee = 0, k = 0, n2 = 0;
    for (const FiguraHabilid& f : figuras) {
        if (f.n <= 0) continue;
        const double n = double(f.n);
        // A characteristic with fewer values than minimo still counts in the divisors but adds
        // nothing to the sums. With a minimum of 30, 40 values at PEsp 100 and 10 more elsewhere
        // give 4000 / 50 = 80.
        const bool fila = n >= minimo;
        t.N += f.n;
        if (fila) {
            ctl += f.PCtl * n;
            esp += f.PEsp * n;
        }
        // Attributes count in the two observed percentages but not in TE and Tk, which is why
        // those have their own divisor, n2.
        if (f.Carac.Anali != "V" && f.Carac.Anali != "A") continue;
        if (fila && TieneLimite(f) && !f.Calculable) continue;
        n2 += n;
        if (fila) {
            ee += f.E * n;
            k += f.Cpk * n;
        }
    }
    t.TCtl = Divide(ctl, double(t.N));
    t.TEsp = Divide(esp, double(t.N));
    t.TE = Divide(ee, n2);
    t.Tk = Divide(k, n2);
    return t;
}

}  // namespace kstr
