#include "charts/G3DProc.h"

#include "core/output/Salida.h"
#include "core/output/Series.h"
#include "core/settings/Configuracion.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/MarcasBitacora.h"
#include "core/stats/Divide.h"
#include "core/stats/Estimadores.h"
#include "core/stats/Evalua.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/ReglasCorrida.h"

#include <algorithm>
#include <cmath>

namespace kstr {

double FactorMediasG3D() { return 3 / Stat_d2f(1) / std::sqrt(1.0); }

double SigmaPiezasG3D(double sigmaMedias, double sigmaDentro, int n) {
    const double w2 = sigmaDentro * sigmaDentro;
    const double entre = std::max(0.0, sigmaMedias * sigmaMedias - w2 / std::max(n, 1));
    return std::sqrt(entre + w2);
}

namespace {

struct Limites {
    double inf = 0, med = 0, sup = 0;
    bool operator==(const Limites&) const = default;
};
Limites LimitesEn(const TablaSpecsRec* t, int col, const QDateTime& f) {
    if (!t) return {};
    return {LInfN(*t, col, f), LMedN(*t, col, f), LSupN(*t, col, f)};
}

// A log text is there: the common row without one is told apart without a call.
bool ConTexto(const QVariant& v) { return !v.data_ptr().is_null && v.isValid() && !v.isNull(); }

// Sums over a segment's complete subgroups, in their order.
struct Sumas {
    double x = 0, r = 0, mr = 0;   // means, ranges, moving ranges of the means
    double minX = 1e38, maxX = -1e38, minR = 1e38, maxR = -1e38, minM = 1e38, maxM = -1e38;   // their extremes
};

// Means, ranges and moving ranges of the means (none at a segment's first subgroup) of the
// chart's complete subgroups, laid out as a segment's series (point s is chart-wide subgroup
// s: columns 1, 2 and 5), the sums of each segment, and the subgroups whose last sample has a
// log text, ascending. The first segment takes the array; the others copy their points from
// it before.
struct Subgrupos {
    Matriz<double> Serie;
    std::vector<Sumas> PorTramo;
    std::vector<int32_t> ConNota;
};

// Running state of the walk over the rows.
struct Paso {
    int32_t sub = 0;        // subgroups opened
    int enSubgrupo = 0;     // samples of the open subgroup read so far
    int muestras = 0;       // values of the open segment
    double suma = 0, minimo = 0, maximo = 0;
    Sumas tramo;            // of the open segment
    double previa = -1;     // mean of the segment's subgroup before (none: a segment's first has no moving range)
    bool conPrevia = false;
};

// Where the walk writes: the rows of each subgroup's first and last sample, the array of means
// and ranges (point s's columns at fila[s * ancho + column]).
struct DestinosG3D {
    size_t* primera = nullptr;
    size_t* ultima = nullptr;
    double* fila = nullptr;
    size_t ancho = 0;
    int n = 2;
};

// Value x of row i; answers whether it completes its subgroup.
inline bool Toma(Paso& s, const DestinosG3D& d, double x, size_t i) {
    if (s.enSubgrupo == 0) {
        ++s.sub;
        d.primera[s.sub] = i;
        s.suma = 0, s.minimo = s.maximo = x;
    }
    ++s.muestras;
    s.suma += x;
    s.minimo = std::min(s.minimo, x);
    s.maximo = std::max(s.maximo, x);
    if (++s.enSubgrupo < d.n) return false;
    s.enSubgrupo = 0;
    double* const pv = d.fila + size_t(s.sub) * d.ancho;
    const double media = s.suma / d.n, rango = s.maximo - s.minimo;
    pv[1] = media;
    pv[2] = rango;
    Sumas& t = s.tramo;
    t.x += media;
    t.r += rango;
    t.minX = std::min(t.minX, media), t.maxX = std::max(t.maxX, media);
    t.minR = std::min(t.minR, rango), t.maxR = std::max(t.maxR, rango);
    if (s.conPrevia) {
        const double mr = std::fabs(media - s.previa);
        pv[5] = mr;
        t.mr += mr;
        t.minM = std::min(t.minM, mr), t.maxM = std::max(t.maxM, mr);
    }
    s.conPrevia = true;
    s.previa = media;
    d.ultima[s.sub] = i;
    return true;
}

// Rows from i on that need nothing but their value, up to the first valued row that does (a
// log text, or in stage "C" a subgroup's first sample, where the limits are looked up); answers
// that row. Without a call in the loop the state stays in registers.
size_t Camina(Paso& e, const DestinosG3D& d, const std::vector<FilaGVar>& filas, size_t i, bool historica) {
    Paso s = e;
    for (const size_t fin = filas.size(); i < fin; ++i) {
        const FilaGVar& f = filas[i];
        if (!f.Valor) continue;
        if (!f.Bitacora.data_ptr().is_null || (!historica && s.enSubgrupo == 0)) break;
        Toma(s, d, *f.Valor, i);
    }
    e = s;
    return i;
}

// One walk over the rows: every subgroup's mean and range, the rows of its first and last
// sample, and the segments of chart-wide subgroups. A new segment starts at every subgroup
// after the first whose first sample carries the segment mark (stage "H") or from whose date
// the catalog control limits differ (stage "C").
std::vector<TramoG3D> Segmenta(const std::vector<FilaGVar>& filas, const ParamG3D& p, int n, ResultadoG3D& r,
                               Subgrupos& g) {
    std::vector<TramoG3D> t;
    r.Subgrupos = 0;
    r.FilaPrimera.assign(1, 0);
    r.FilaUltima.assign(1, 0);
    if (filas.empty()) return t;
    const ColCarac& c = *p.Col;
    const QString marca = "*" + c.Clave.trimmed();
    const bool historica = c.Etapa.trimmed() != "C";
    TramoG3D actual;
    actual.NIni = filas.front().N;
    actual.PuntoIni = 1;
    Limites vigentes = historica ? Limites{} : LimitesEn(p.Specs, p.ColAbs, filas.front().Fecha());
    // Written by index into storage sized for every subgroup the rows can hold.
    const size_t previstos = filas.size() / size_t(n) + 2;
    r.FilaPrimera.resize(previstos);
    r.FilaUltima.resize(previstos);
    g.Serie.Dimensiona(int(filas.size() / size_t(n)), 5);
    DestinosG3D d;
    d.primera = r.FilaPrimera.data();
    d.ultima = r.FilaUltima.data();
    d.fila = &g.Serie(0, 0);
    d.ancho = size_t(g.Serie.Columnas() + 1);
    d.n = n;
    Paso s;
    for (size_t i = 0; (i = Camina(s, d, filas, i, historica)) < filas.size(); ++i) {
        const FilaGVar& f = filas[i];
        if (s.enSubgrupo == 0) {
            const int32_t nuevo = s.sub + 1;
            bool corta = false;
            if (historica) {
                corta = nuevo > 1 && ConTexto(f.Bitacora) && TieneMarca(f.Log(), marca);
            } else if (p.Specs) {
                const Limites l = LimitesEn(p.Specs, p.ColAbs, f.Fecha());
                if (!(l == vigentes)) {
                    corta = nuevo > 1;
                    vigentes = l;
                }
            }
            if (corta) {
                g.PorTramo.push_back(s.tramo);
                s.tramo = Sumas{};
                s.conPrevia = false;
                actual.Muestras = s.muestras;
                actual.NFin = filas[i - 1].N;
                actual.FilaFin = i - 1;
                actual.PuntoFin = nuevo - 1;
                t.push_back(actual);
                actual = TramoG3D{};
                actual.NIni = f.N;
                actual.FilaIni = i;
                actual.PuntoIni = nuevo;
                s.muestras = 0;
            }
        }
        if (Toma(s, d, *f.Valor, i) && ConTexto(f.Bitacora)) g.ConNota.push_back(s.sub);
    }
    r.Subgrupos = s.sub;
    r.FilaPrimera.resize(size_t(s.sub) + 1);
    r.FilaUltima.resize(size_t(s.sub - (s.enSubgrupo > 0)) + 1);
    g.PorTramo.push_back(s.tramo);
    actual.Muestras = s.muestras;
    actual.PuntoFin = r.Subgrupos;
    actual.FilaFin = filas.size() - 1;
    actual.NFin = p.RenFin > 0 ? p.RenFin : filas.back().N;
    t.push_back(actual);
    return t;
}

void Amplia(double& mn, double& mx, std::initializer_list<double> v) {
    for (double x : v) mn = std::min(mn, x), mx = std::max(mx, x);
}

// Statistics, limits, counts and alarm bits of segment `tramo` from the chart's subgroups, and
// the three alarm words of its subgroups (subgroup v of the segment at palabras[v]).
void CalculaTramo(TramoG3D& s, size_t tramo, Subgrupos& g, const ResultadoG3D& r, const std::vector<FilaGVar>& filas,
                  const ParamG3D& p, int n, const GrafParmRec& gp, PalabrasG3D* palabras) {
    const ColCarac& c = *p.Col;
    const QString clave = c.Clave.trimmed();
    s.k = s.Muestras / n;
    s.Incompleto = s.Muestras % n != 0;
    const int k = s.k;
    if (k < 1) return;

    // The specification limits of each subgroup are needed where they are drawn and tested.
    const bool espec = p.Specs && gp.LimEspec.trimmed().endsWith('E');
    // The first segment's subgroups already stand in the chart's array, the others' are copied.
    Matriz<double>& val = s.Serie;
    const bool propia = s.PuntoIni == 1;
    if (propia) {
        val = std::move(g.Serie);
        val.Recorta(k);
    } else {
        val.Dimensiona(k, 5);
    }
    const double* const fuente =
        propia ? nullptr : &g.Serie(0, 0) + size_t(s.PuntoIni - 1) * size_t(g.Serie.Columnas() + 1);
    s.Cap.assign(size_t(k + 1), false);
    // Point v's columns stand at fila[v * ancho + column]; the array was sized above.
    double* const fila = &val(0, 0);
    const size_t ancho = size_t(val.Columnas() + 1);
    if (!propia) {
        for (int v = 1; v <= k; ++v) {
            double* const pv = fila + size_t(v) * ancho;
            const double* const q = fuente + size_t(v) * ancho;
            pv[1] = q[1], pv[2] = q[2];
            if (v > 1) pv[5] = q[5];
        }
    }
    if (espec) {
        for (int v = 1; v <= k; ++v) {
            const QDateTime fu = filas[r.FilaUltima[size_t(s.PuntoIni - 1 + v)]].Fecha();
            val(v, 3) = LSupE(*p.Specs, p.ColAbs, fu);
            val(v, 4) = LInfE(*p.Specs, p.ColAbs, fu);
        }
    }
    const Sumas& suma = g.PorTramo[tramo];
    const double sumaX = suma.x, sumaR = suma.r, sumaMR = suma.mr;
    for (auto it = std::lower_bound(g.ConNota.begin(), g.ConNota.end(), s.PuntoIni);
         it != g.ConNota.end() && *it < s.PuntoIni + k; ++it)
        s.Cap[size_t(*it - s.PuntoIni + 1)] = BitacoraParen(filas[r.FilaUltima[size_t(*it)]].Log(), clave).contains("CAP");
    s.MediaX = sumaX / k;
    s.RangoMedio = sumaR / k;
    // One subgroup has no moving range: its limits close on the centre and the spread of the
    // means is 0, which leaves the within spread alone.
    s.MRMedio = k > 1 ? sumaMR / (k - 1) : 0;
    s.SigmaMedias = s.MRMedio / Stat_d2f(1);
    s.SigmaDentro = s.RangoMedio / Stat_d2f(n);
    s.Sigma = SigmaPiezasG3D(s.SigmaMedias, s.SigmaDentro, n);

    if (c.Etapa.trimmed() != "C") {
        const double d = FactorMediasG3D() * s.MRMedio;
        s.CentroX = s.MediaX;
        s.LclX = s.MediaX - d;
        s.UclX = s.MediaX + d;
        s.LclM = 0;
        s.CentroM = s.MRMedio;
        s.UclM = 3.267 * s.MRMedio;
    } else {
        const Limites l = LimitesEn(p.Specs, p.ColAbs, filas[s.FilaFin].Fecha());
        s.LclX = l.inf, s.CentroX = l.med, s.UclX = l.sup;
        const double mr = (l.sup - l.inf) * std::sqrt(1.0) / 6 * Stat_d2f(1);
        s.LclM = std::max(0.0, Stat_dd3(1) * mr);
        s.CentroM = mr;
        s.UclM = Stat_dd4(1) * mr;
    }
    s.LclR = std::max(0.0, Stat_dd3(n) * s.RangoMedio);
    s.CentroR = s.RangoMedio;
    s.UclR = Stat_dd4(n) * s.RangoMedio;
    val(1, 5) = s.CentroM;
    s.Ordenada = s.CentroX;
    s.Pendiente = 0;
    if (c.Etapa.trimmed() != "C" && gp.AjustaLimites) {
        std::vector<FilaValor> fl;
        fl.reserve(s.FilaFin - s.FilaIni + 1);
        for (size_t i = s.FilaIni; i <= s.FilaFin && i < filas.size(); ++i) fl.push_back(FilaValor{filas[i].N, filas[i].Valor});
        const ResultadoTendencia t = Stat_Tendencia(fl, s.NIni, filas[s.FilaFin].N, n);
        s.Ordenada = t.Ordenada;
        s.Pendiente = t.Pendiente;
    }

    // The extremes come from the walk over the rows.
    const Sumas& e = g.PorTramo[tramo];
    s.MinX = e.minX, s.MaxX = e.maxX, s.MinR = e.minR, s.MaxR = e.maxR, s.MinM = e.minM, s.MaxM = e.maxM;
    s.Bits.Dimensiona(k, 5);
    const bool reglas = gp.Alarmas.trimmed() == "S";
    const std::vector<SerieReglas> series{{s.LclX, s.CentroX, s.UclX, s.Ordenada, s.Pendiente, 1, 2, c.Limit.trimmed()},
                                          {s.LclR, s.CentroR, s.UclR, s.CentroR, 0, 2, 4, QString()},
                                          {s.LclM, s.CentroM, s.UclM, s.CentroM, 0, 5, 3, QString()}};
    // A flat centre with every point within the limits counts nothing; when the rules cannot
    // mark a point either, the bits and the words stay clear. The moving range of subgroup 1
    // is a place holder on the centre, judged by the rules alone.
    const double du = s.UclX - s.CentroX, dl = s.CentroX - s.LclX, ordenada = s.Ordenada, pendiente = s.Pendiente;
    const double uclR = s.UclR, lclR = s.LclR, uclM = s.UclM, lclM = s.LclM;
    if (pendiente == 0) {
        const double cl = ordenada + pendiente * 1.0;
        const bool cuentas = !(s.MaxX > cl + du) && !(s.MinX < cl - dl) && !(s.MaxR > uclR) && !(s.MinR < lclR) &&
                             (k == 1 || (!(s.MaxM > uclM) && !(s.MinM < lclM)));
        const double minM = std::min(s.MinM, s.CentroM), maxM = std::max(s.MaxM, s.CentroM);
        if (cuentas && (!reglas || (SinAlarmas(gp, "VAR", series[0], s.MinX, s.MaxX) &&
                                    SinAlarmas(gp, "VAR", series[1], s.MinR, s.MaxR) &&
                                    SinAlarmas(gp, "VAR", series[2], minM, maxM))))
            return;
    }
    // Otherwise the counts and the three words of each subgroup, stretch after stretch as the
    // rules leave the bits final. Held in local values: the segment's fields and the words
    // could otherwise be taken to share memory.
    struct Cuentas {
        int sobreX = 0, bajoX = 0, sobreR = 0, bajoR = 0, sobreM = 0, bajoM = 0;
    } total;
    const int32_t* const bits = &s.Bits(0, 0);
    const size_t anchoBits = size_t(s.Bits.Columnas() + 1);
    const std::vector<bool>& cap = s.Cap;
    auto cierra = [&](long desde, long hasta) {
        Cuentas t = total;
        for (long v = desde; v <= hasta; ++v) {
            const double* const pv = fila + size_t(v) * ancho;
            const double x = pv[1], r = pv[2], mr = pv[5];
            // A subgroup noted "CAP" is not counted; the first has no moving range.
            const bool cuenta = !cap[size_t(v)], cuentaM = cuenta & (v > 1);
            const double cl = ordenada + pendiente * double(v);
            t.sobreX += cuenta & (x > cl + du);
            t.bajoX += cuenta & (x < cl - dl);
            t.sobreR += cuenta & (r > uclR);
            t.bajoR += cuenta & (r < lclR);
            t.sobreM += cuentaM & (mr > uclM);
            t.bajoM += cuentaM & (mr < lclM);
            const int32_t* const b = bits + size_t(v) * anchoBits;
            palabras[v] = PalabrasG3D{0, b[1], b[2], b[5]};
        }
        total = t;
    };
    if (reglas) EvaluaReglas(gp, "VAR", val, s.Bits, series, cierra);
    else cierra(1, k);
    s.SobreX = total.sobreX, s.BajoX = total.bajoX, s.SobreR = total.sobreR, s.BajoR = total.bajoR;
    s.SobreM = total.sobreM, s.BajoM = total.bajoM;
}

}  // namespace

namespace {

// The computation into a cleared `r`; `previos` lends the arrays of an earlier result.
void Calcula(const std::vector<FilaGVar>& filas, const ParamG3D& p, GrafParmRec& gp, ResultadoG3D& r,
             std::vector<TramoG3D>& previos) {
    r.n = p.Col->TSubG;
    if (r.n < 2) return;
    const int n = r.n;
    Subgrupos g;
    if (!previos.empty()) {
        g.Serie = std::move(previos.front().Serie);
        g.Serie.Vacia();
    }
    r.Tramos = Segmenta(filas, p, n, r, g);
    for (size_t t = 0; t < r.Tramos.size() && t < previos.size(); ++t) {
        TramoG3D& s = r.Tramos[t];
        if (t > 0) s.Serie = std::move(previos[t].Serie), s.Serie.Vacia();
        s.Bits = std::move(previos[t].Bits), s.Bits.Vacia();
        s.Cap = std::move(previos[t].Cap), s.Cap.clear();
    }
    r.PuntosEje = std::abs(EscalaH(gp.PuntosGrafica, r.Subgrupos));
    r.Alarma2.assign(size_t(r.Subgrupos + 1), PalabrasG3D{});
    const bool espec = gp.LimEspec.trimmed().endsWith('E');
    const QString tipo = p.Col->Limit.trimmed();
    // The last segments first: the first takes the array of means and ranges the others copy from.
    for (size_t t = r.Tramos.size(); t-- > 0;)
        CalculaTramo(r.Tramos[t], t, g, r, filas, p, n, gp, r.Alarma2.data() + (r.Tramos[t].PuntoIni - 1));
    const TramoG3D* ultimo = nullptr;
    for (TramoG3D& s : r.Tramos) {
        r.Incompleto = r.Incompleto || s.Incompleto;
        if (s.k < 1) continue;
        r.HayTramo = true;
        ultimo = &s;
        // The mean scale takes the ends of the limit lines; those of the last segment reach
        // the right edge of the plot.
        const int e = &s == &r.Tramos.back() ? r.PuntosEje - (s.PuntoIni - 1) : s.k;
        const double du = s.UclX - s.CentroX, dl = s.CentroX - s.LclX;
        Amplia(r.MinX, r.MaxX,
               {s.MinX, s.MaxX, s.CentroEn(1) + du, s.CentroEn(1) - dl, s.CentroEn(e) + du, s.CentroEn(e) - dl});
        if (espec) {
            if ((tipo == "B" || tipo == "I") && p.EspInfMin) r.MinX = std::min(r.MinX, *p.EspInfMin);
            if ((tipo == "B" || tipo == "S") && p.EspSupMax) r.MaxX = std::max(r.MaxX, *p.EspSupMax);
        }
        if (s.k > 1) Amplia(r.MinM, r.MaxM, {s.MinM, s.MaxM});
        Amplia(r.MinM, r.MaxM, {s.LclM, s.UclM});
        Amplia(r.MinR, r.MaxR, {s.MinR, s.MaxR, s.LclR, s.UclR});
        r.MediaX = s.MediaX;
        r.RangoMedio = s.RangoMedio;
        if (p.Col->Etapa.trimmed() != "C") r.LInfX = s.LclX, r.LSupX = s.UclX;
    }
    if (ultimo) {
        const double lse = p.Specs ? LSupE(*p.Specs, p.ColAbs, p.FechaFin) : 1;
        const double lie = p.Specs ? LInfE(*p.Specs, p.ColAbs, p.FechaFin) : 0;
        r.Hab = HabilidadDe(ultimo->Sigma, ultimo->MediaX, lse, lie, tipo, gp.Sigmas);
        r.Indice = r.Hab.Indice;
        TextosHabilidad(r.Hab, "##0.00", "#0.00", r.TextoCp, r.TextoCpk);
    }
}

}  // namespace

ResultadoG3D CalculaG3D(const std::vector<FilaGVar>& filas, const ParamG3D& p, GrafParmRec& gp) {
    ResultadoG3D r;
    std::vector<TramoG3D> ninguno;
    Calcula(filas, p, gp, r, ninguno);
    return r;
}

void CalculaG3D(const std::vector<FilaGVar>& filas, const ParamG3D& p, GrafParmRec& gp, ResultadoG3D& r) {
    ResultadoG3D viejo = std::move(r);
    r = ResultadoG3D{};
    r.FilaPrimera = std::move(viejo.FilaPrimera);
    r.FilaUltima = std::move(viejo.FilaUltima);
    r.Alarma2 = std::move(viejo.Alarma2);
    r.FilaPrimera.clear(), r.FilaUltima.clear(), r.Alarma2.clear();
    Calcula(filas, p, gp, r, viejo.Tramos);
}

int32_t ResultadoG3D::UltimoSubgrupo() const {
    for (auto it = Tramos.rbegin(); it != Tramos.rend(); ++it)
        if (it->k > 0) return it->PuntoIni - 1 + it->k;
    return 0;
}

const TramoG3D* ResultadoG3D::TramoDe(int32_t s) const {
    for (const TramoG3D& t : Tramos)
        if (t.k > 0 && s >= t.PuntoIni && s <= t.PuntoIni - 1 + t.k) return &t;
    return nullptr;
}

std::vector<size_t> ResultadoG3D::FilasDe(const std::vector<FilaGVar>& filas, int32_t s) const {
    std::vector<size_t> r;
    if (s < 1 || size_t(s) >= FilaPrimera.size()) return r;
    for (size_t i = FilaPrimera[size_t(s)]; i < filas.size() && int(r.size()) < n; ++i)
        if (filas[i].Valor) r.push_back(i);
    return r;
}

int32_t SubgrupoAlarmaAutomatica(ResultadoG3D& r, double cpMin) {
    const int32_t s = r.UltimoSubgrupo();
    if (s < 1 || size_t(s) >= r.Alarma2.size()) return 0;
    PalabrasG3D& w = r.Alarma2[size_t(s)];
    if (cpMin > r.Indice) w[1] |= alarma::Habilidad;
    return w[1] != 0 || w[2] != 0 || w[3] != 0 ? s : 0;
}

PalabraG3D PalabraDe(int palabra, const QString& etapa) {
    const bool c = etapa.trimmed() == "C";
    switch (palabra) {
    case 1: return {c ? 3 : 1, 2};
    case 2: return {c ? 4 : 2, 4};
    default: return {8, 3};
    }
}

QString TextoAlarmaG3D(const PalabrasG3D& w, const ColCarac& c, const GrafParmRec& gp,
                       const std::function<QString(int item, int tabla)>& texto) {
    if (w[1] == 0 && w[2] == 0 && w[3] == 0) return QString();
    const QString crlf = QStringLiteral("\r\n");
    QString a = QStringLiteral("<RGB(191,0,0)>") + texto(18, 12) + ":" + crlf;
    for (int i = 1; i <= 3; ++i) {
        if (w[size_t(i)] == 0) continue;
        const PalabraG3D p = PalabraDe(i, c.Etapa);
        a += texto(p.Titulo, 27) + crlf;
        for (int32_t bit = 1; bit <= alarma::BajoEspec; bit <<= 1) {
            if ((w[size_t(i)] & bit) == 0) continue;
            const double valor = bit == alarma::Habilidad ? c.CpMin : bit == alarma::SobreEspec ? c.LimSupE : c.LimInfE;
            a += LineaRegla(bit, p.Clase, gp, texto, TextoNumero(valor));
        }
    }
    return a;
}

ReaccionAlarma ReaccionG3D(const PalabrasG3D& w, const ColCarac& c) {
    // The bits of the specification limits count in the means' word alone, as on the first panel of the
    // X-R chart.
    return ReaccionDe(w[1], w[2] | w[3], c);
}

}  // namespace kstr
