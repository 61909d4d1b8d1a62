/*
 * Builds the compliance table BR5 from the sheets of a scope. Recorre walks formats, products and
 * sheets and hands each to a set of callbacks; Cumplimiento supplies callbacks that feed the rows
 * to one Tramos per characteristic. A Tramos accumulates values while the limits in force stay
 * equal, and turns such a stretch into counts, capability and conformance when it ends. The
 * results become table rows when the sheet ends, labelled with the format, product and machine
 * that the earlier callbacks left in shared variables.
 */
#include "reports/CumplenProc.h"

#include "core/base/Rutinas.h"
#include "analysis/capability/HabilColProc.h"
#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/RecorridoAlcance.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kstr::cumplen {

// A blank Limit becomes a space, which Cierra later drops as no known kind; longer texts keep
// their first letter. TSubG is raised to at least 1 because Toma divides by it.
Carac Carac::De(const ColCarac& c, int col) {
    Carac r;
    r.Clave = c.Clave.trimmed();
    const QString a = c.Anali.trimmed().toUpper(), l = c.Limit.trimmed().toUpper();
    r.Anali = a.isEmpty() ? QChar(' ') : a[0];
    r.Limit = l.isEmpty() ? QChar(' ') : l[0];
    r.TSubG = std::max<int>(1, c.TSubG);
    r.Col = col;
    return r;
}

// A value on a limit counts as inside: with 'B' and limits 1 to 3, 3 passes and 3.01 is out. 'S'
// ignores the lower limit, 'I' the upper, and any other letter puts nothing out.
bool FueraEspecificacion(double x, QChar limite, double inferior, double superior) {
    switch (limite.unicode()) {
    case 'B': return x < inferior || x > superior;
    case 'S': return x > superior;
    case 'I': return x < inferior;
    default: return false;
    }
}

bool FueraControl(double x, double inferior, double superior) { return x < inferior || x > superior; }

bool ValorRetirado(const QString& bitacora, const QString& clave) {
    if (bitacora.isEmpty()) return false;
    // The space after the key keeps PH from matching "@PH2 <RA>". The search minds case, so the
    // text must hold the key just as the column writes it.
    const QString marca = "@" + clave;
    return bitacora.contains(marca + " <RA>") || bitacora.contains(marca + " <ME>");
}

double Numero(const QVariant& v) { return NumeroValor(v); }

// ---- counts of a result

double ResultadoTramo::pDC() const { return Ninguno() ? kNoAplica : pDentroControl; }
// Counts are worked back from the percentages. With n 50, 80 % inside control and 96 % inside
// specification, DC is 40, DE_DC 8 and FE 2; the three add up to n.
double ResultadoTramo::DC() const { return Ninguno() ? kNoAplica : pDentroControl / 100 * n; }
double ResultadoTramo::pDE_DC() const { return Ninguno() ? kNoAplica : pDentroEspec - pDentroControl; }
double ResultadoTramo::DE_DC() const { return Ninguno() ? kNoAplica : (pDentroEspec - pDentroControl) / 100 * n; }
double ResultadoTramo::pFE() const { return Ninguno() ? kNoAplica : 100 - pDentroEspec; }
double ResultadoTramo::FE() const { return Ninguno() ? kNoAplica : (100 - pDentroEspec) / 100 * n; }

// ---- stretches

namespace {
// A moment as a number that orders like the local date and time it names.
qint64 Momento(const QDateTime& d) {
    return d.date().toJulianDay() * 86400000LL + d.time().msecsSinceStartOfDay();
}
}  // namespace

// Keeps pointers into `historia`, which must outlive this object. A column index outside the table
// leaves the history empty, and the default limits then apply.
Tramos::Tramos(const Carac& c, const TablaSpecsRec& historia, double minimo, const ArchivoDat& ktacnt)
    : c_(c), minimo_(minimo), ktacnt_(ktacnt) {
    if (c.Col >= 0 && c.Col < int(historia.Columna.size()))
        for (const HistEsp& h : historia.Columna[size_t(c.Col)]) historia_.push_back({Momento(h.Fecha), &h});
}

// Takes the first entry not later than `fecha`, so the history has to run from newest to oldest:
// with entries of June and January, a row of March skips June and takes January. A row older than
// every entry gets the defaults too.
Tramos::Limites Tramos::EnVigor(const QDateTime& fecha) const {
    const qint64 m = Momento(fecha);
    for (const auto& [desde, h] : historia_)
        if (desde <= m) return {h->LimInfE, h->LimMedE, h->LimSupE, h->LimInfN, h->LimMedN, h->LimSupN};
    return {0, 0.5, 1, 0, 0.5, 1};   // the defaults of a column without history
}

// Empty and withdrawn values leave before the limits are looked up, so they neither count nor
// start a new stretch. Rows must come in time order, because stretches and ranges depend on their
// neighbours.
void Tramos::Toma(const QDateTime& fecha, const QVariant& bitacora, const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return;
    const QString texto = valor.toString();
    if (texto.isEmpty()) return;
    if (!bitacora.isNull() && ValorRetirado(bitacora.toString(), c_.Clave)) return;

    const Limites l = EnVigor(fecha);
    // Middle limits are not compared, so a change in them alone keeps the stretch open. Limits
    // that change and later return give three stretches, not two.
    if (!abierto_ || l.infE != lim_.infE || l.supE != lim_.supE || l.infN != lim_.infN || l.supN != lim_.supN) {
        if (abierto_) Cierra();
        abierto_ = true;
    }
    // Set only after Cierra, which needs the limits of the stretch it is closing.
    lim_ = l;

    const double x = Numero(valor);
    n_ += 1;
    suma_ += x;
    cuadrados_ += x * x;
    min_ = std::min(min_, x);
    max_ = std::max(max_, x);

    if (c_.Anali == 'D') {
        // For 'D' the digits of the text decide, not the limits: "13" is out of control only,
        // while "10" is out of both.
        if (texto.contains('0')) fueraEspec_ += 1;
        if (texto.contains('3') || texto.contains('0')) fueraControl_ += 1;
    } else {
        if (FueraEspecificacion(x, c_.Limit, l.infE, l.supE)) fueraEspec_ += 1;
        if (FueraControl(x, l.infN, l.supN)) fueraControl_ += 1;
    }

    ++tomados_;
    minSub_ = std::min(minSub_, x);
    maxSub_ = std::max(maxSub_, x);
    // Subgroups are formed from accepted values, not rows: with TSubG 5 the fifth and tenth values
    // close one each.
    if (tomados_ % c_.TSubG == 0) {
        ++k_;
        if (c_.TSubG == 1) {
            // With single values the range is the step from the previous one, so the first adds
            // none: 10, 12, 11 give 2 + 1 = 3.
            if (k_ >= 2) sumaRangos_ += std::abs(x - anterior_);
            anterior_ = x;
        } else {
            sumaRangos_ += maxSub_ - minSub_;
            minSub_ = 1e38;
            maxSub_ = -1e38;
        }
    }
}

// Works out the figures from the accumulators, resets them, and only then decides whether to keep
// the stretch. The reset comes before the early returns so that a dropped stretch leaves nothing
// in the next one.
void Tramos::Cierra() {
    const double n = n_;
    const double media = Divide(suma_, n);
    // For 2, 4 and 6 this is (56 - 144/3) / 2 = 4, so s is 2. Equal values can round to slightly
    // below zero, which the next line turns into 0.
    const double varianza = Divide(cuadrados_ - Divide(suma_ * suma_, n), n - 1);
    const double s = varianza > 0 ? std::sqrt(varianza) : 0;
    // Single values 10, 12, 11 have two steps, so the mean range is 3 / 2 = 1.5; larger subgroups
    // divide by their own count. An unfinished last subgroup adds no range, though its values
    // count in n and the mean.
    const double r = k_ == 0 ? 0 : c_.TSubG == 1 ? Divide(sumaRangos_, double(k_ - 1)) : Divide(sumaRangos_, double(k_));
    const double sigmaCorto = r / Stat_d2f(c_.TSubG);
    const Limites l = lim_;
    const double pCtl = 100 * (1 - Divide(fueraControl_, n));
    const double pEsp = 100 * (1 - Divide(fueraEspec_, n));
    const QChar kind = c_.Limit;

    const double minimo = std::exchange(min_, 1e38), maximo = std::exchange(max_, -1e38);
    n_ = suma_ = cuadrados_ = 0;
    fueraEspec_ = fueraControl_ = 0;
    tomados_ = k_ = 0;
    sumaRangos_ = 0;
    minSub_ = 1e38, maxSub_ = -1e38, anterior_ = 0;

    // A stretch of exactly minimo_ values is kept; a shorter one gives no result at all.
    if (n < minimo_) return;
    if (kind != 'B' && kind != 'S' && kind != 'I' && kind != 'N') return;

    ResultadoTramo t;
    t.n = n;
    t.DatosP = c_.Anali == 'D' ? 0 : n;
    t.Media = media;
    t.DesvStd = s;
    // 'N' is not judged against limits, so only the counts, the mean and the deviation are given,
    // and Cpk and Ppk stay unset.
    if (kind == 'N') {
        t.SigmaCorto = t.EspInf = t.EspSup = t.CtlInf = t.CtlSup = t.Minimo = t.Maximo = kNoAplica;
        t.pDentroControl = t.pDentroEspec = t.Conformidad = kNoAplica;
        resultados_.push_back(t);
        return;
    }
    t.SigmaCorto = sigmaCorto;
    t.EspInf = kind == 'S' ? kNoAplica : l.infE;
    t.EspSup = kind == 'I' ? kNoAplica : l.supE;
    t.CtlInf = l.infN;
    t.CtlSup = l.supN;
    t.Minimo = minimo;
    t.Maximo = maximo;
    t.pDentroControl = pCtl;
    t.pDentroEspec = pEsp;

    const double zuC = Divide(l.supE - media, sigmaCorto), zlC = Divide(media - l.infE, sigmaCorto);
    const double zuS = Divide(l.supE - media, s), zlS = Divide(media - l.infE, s);
    auto area = [this](double z) { return AreaRedondeada(z, ktacnt_); };
    // Keeps the sign of the side nearer to the mean. Limits 4 and 16, mean 12 and deviation 2 give
    // z 4 and 2, so 2 / 3 = 0.67; with mean 17 the upper z is -0.5 and the index -0.17.
    auto menor = [](double zl, double zu) { return (std::abs(zl) < std::abs(zu) ? zl : zu) / 3; };
    // Without spread there is no normal model to judge by: no conformance, no indices.
    const bool conS = s > 0, conCorto = sigmaCorto > 0;
    t.Conformidad = kNoAplica;
    if (kind == 'B') {
        if (conCorto) t.Cpk = menor(zlC, zuC);
        if (conS) {
            t.Ppk = menor(zlS, zuS);
            // Adds the areas under the normal curve from the mean to each limit: z of 2 on both
            // sides is about 95.4 %.
            t.Conformidad = 100 * (area(zlS) + area(zuS));
        }
    } else if (kind == 'I') {
        if (conCorto) t.Cpk = zlC / 3;
        if (conS) {
            t.Ppk = zlS / 3;
            // The 0.5 is the half of the curve on the side without a limit; z 2 gives about 97.7
            // %.
            t.Conformidad = 100 * (0.5 + area(zlS));
        }
    } else {
        if (conCorto) t.Cpk = zuC / 3;
        if (conS) {
            t.Ppk = zuS / 3;
            t.Conformidad = 100 * (0.5 + area(zuS));
        }
    }
    resultados_.push_back(t);
}

// Ends the stretch still open and gives the results away, so it is called once, after the last
// Toma.
std::vector<ResultadoTramo> Tramos::Termina() {
    if (abierto_) Cierra();
    abierto_ = false;
    return std::move(resultados_);
}

// ---- rows of the table

QString Corta(const QString& texto) { return texto.left(kLargoTexto).trimmed(); }

// Two digits with a leading zero make the text sort by position: 7 gives "07 ". Position 123 gives
// "23 ", as only the last two digits stay.
QString TextoCaracteristica(int posicion, const QString& descripcion) {
    return QString("%1 ").arg(posicion % 100, 2, 10, QChar('0')) + descripcion.trimmed();
}

QString TodasLasMaquinas() { return QStringLiteral("TODAS LAS MAQUINAS"); }

QString TotalDeTipo(const QString& descripcionProducto) {
    return QString(QChar(0xB7)) + "TOTAL " + descripcionProducto.trimmed();
}

// One result gives one to three rows with the same figures; nothing is summed here. With 3
// machines in scope and totals by type, they are the machine's own row, one for all machines in
// the same process, and one for all machines under the type's total. f is changed in place, so the
// order of the steps matters.
std::vector<FilaBR5> FilasDe(const ResultadoTramo& r, const QString& formato, const QString& maquina,
                             const QString& proceso, const QString& tipo, const QString& caracteristica,
                             int maquinasEnAlcance, bool totalPorTipo) {
    FilaBR5 f{Corta(formato), Corta(maquina), Corta(proceso), Corta(tipo), Corta(caracteristica), r};
    std::vector<FilaBR5> filas{f};
    if (maquinasEnAlcance >= 2) {
        f.Maquina = TodasLasMaquinas();
        filas.push_back(f);
    }
    if (totalPorTipo) {
        f.Maquina = TodasLasMaquinas();
        f.Proceso = Corta(TotalDeTipo(tipo));
        filas.push_back(f);
    }
    return filas;
}

void PreparaBR5(ado::Connection& work, const QString& tipoCnx) {
    if (!work.ExisteTabla("BR5")) work.Execute(SentenciaCreacion(tipoCnx, *TablaDelModelo("BR5")));
    work.Execute("Delete from BR5");
    // The report reads the table in the order of its groups and characteristic: with this
    // index its first page costs what its own rows cost.
    if (tipoCnx == kJet4)
        work.Execute("CREATE INDEX IF NOT EXISTS BR5_Orden ON BR5 (Formato, Maquina, Proceso, Caracteristica)");
}

void Grabar(ado::Recordset& rs, const FilaBR5& f) {
    const ResultadoTramo& r = f.r;
    rs.AddNew();
    rs.SetValue("Formato", f.Formato);
    rs.SetValue("Maquina", f.Maquina);
    rs.SetValue("Proceso", f.Proceso);
    rs.SetValue("Tipo", f.Tipo);
    rs.SetValue("Caracteristica", f.Caracteristica);
    const std::pair<const char*, double> cifras[] = {
        {"Datos", r.n},         {"DatosP", r.DatosP},   {"Media", r.Media},   {"DesvStd", r.DesvStd},
        {"EspInf", r.EspInf},   {"EspSup", r.EspSup},   {"CtlInf", r.CtlInf}, {"CtlSup", r.CtlSup},
        {"Minimo", r.Minimo},   {"Maximo", r.Maximo},   {"DC", r.DC()},       {"pDC", r.pDC()},
        {"DE_DC", r.DE_DC()},   {"pDE_DC", r.pDE_DC()}, {"FE", r.FE()},       {"pFE", r.pFE()},
        {"Cnf", r.Conformidad}};
    for (const auto& [campo, v] : cifras) rs.SetValue(campo, v);
    // An index that could not be computed leaves its field unset, whereas the figures above are
    // stored as numbers even when they are kNoAplica.
    if (r.Cpk && *r.Cpk != kNoAplica) rs.SetValue("CPK", *r.Cpk);
    if (r.Ppk && *r.Ppk != kNoAplica) rs.SetValue("PPK", *r.Ppk);
    rs.Update();
}

rep::Definicion DefinicionBR5() {
    rep::Definicion d;
    d.nombre = "BR5";
    d.desde = "BR5";
    d.encabezado = {"{@COMPA}", "Cumplimiento", "{@PERIODO}", "{@TITU3}"};
    // The first three columns, Formato, Maquina and Proceso, are the groups, so their place at the
    // head of the list matters. Each column name must be one that Grabar fills.
    d.grupos = 3;
    auto texto = [](const char* c, const char* t, int n) { return rep::Columna{QString("BR5.") + c, 'T', t, n, {}}; };
    auto num = [](const char* c, const char* t, int dec) { return rep::Columna{QString("BR5.") + c, 'N', t, 7, {}, dec}; };
    d.columnas = {texto("Formato", "Formato", 14),      texto("Maquina", "Máquina", 20),
                  texto("Proceso", "Proceso", 20),      texto("Caracteristica", "Característica", 20),
                  num("Datos", "Datos", 0),             num("Media", "Media", 4),
                  num("DesvStd", "Desv. Std.", 4),      num("EspInf", "Esp. Inf.", 3),
                  num("EspSup", "Esp. Sup.", 3),        num("CtlInf", "Ctl. Inf.", 3),
                  num("CtlSup", "Ctl. Sup.", 3),        num("Minimo", "Mínimo", 3),
                  num("Maximo", "Máximo", 3),           num("pDC", "% DC", 1),
                  num("pDE_DC", "% DE-DC", 1),          num("pFE", "% FE", 1),
                  num("Cnf", "% Conf.", 1),             num("CPK", "Cpk", 2),
                  num("PPK", "Ppk", 2)};
    return d;
}

void RegistraBR5() { rep::RegistraDefinicion(DefinicionBR5()); }

}  // namespace kstr::cumplen

namespace kstr::cumplen {

QString TextoCaducidad(const QDate& d) { return d.toString("yyMMdd"); }

bool CaducidadLegible(const QString& texto) {
    static const QRegularExpression re("^\\d{6}$");
    if (!re.match(texto).hasMatch()) return false;
    // Six digits are not enough: "240229" is a real day and "240230" is not. With the century
    // fixed at 20, the text order of such dates is also their time order.
    return QDate::fromString("20" + texto, "yyyyMMdd").isValid();
}

namespace {

// The compliance and letter runs on the shared walk over the scope: what they need of each
// format, product and sheet beyond it (descriptions, the product's machines in the scope, the
// period's rows, the characteristics taken), and the step a failure is told with.
struct Adaptador : VisitaAlcance {
    const PedidoRecorrido& p;
    const EntornoHoja& e;
    const Visita& v;
    ResultadoRecorrido& r;
    // Number of the step under way, set ahead of the work so that the failure message can name it.
    int paso = 0;
    bool productoAbierto = false;

    Adaptador(const PedidoRecorrido& pe, const EntornoHoja& en, const Visita& vi, ResultadoRecorrido& re)
        : p(pe), e(en), v(vi), r(re) {}

    QString T(int item, int tabla) const { return e.T(item, tabla); }
    QString Desc(const QString& campo) const { return campo + QString::number(std::clamp(p.Idioma, 1, 7)); }
    static bool EnLista(const QString& k, const QStringList& l) {
        for (const QString& a : l)
            if (a.trimmed().compare(k.trimmed(), Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    // The description column `campo` of the catalog row of `tabla` whose key `clave` is; `falta`
    // when there is none.
    QString Descripcion(const QString& tabla, const QString& columnaClave, const QString& campo, const QString& clave,
                        const QString& falta) const {
        ado::Recordset rs;
        rs.Open("Select * from " + tabla + " where " + columnaClave + "=?", *e.CnxConf, {clave});
        if (rs.Eof()) return falta;
        const int i = rs.IndiceCampo(Desc(campo));
        return i >= 0 && !rs.Value(i).isNull() ? TextoCampo(rs.Value(i)) : QString();
    }
    void CierraProducto() {
        if (productoAbierto && v.FinProducto) v.FinProducto();
        productoAbierto = false;
    }

    bool Formato(const QString& formato, EstadoHoja& h, int columnas) override {
        r.HayFormato = true;
        if (columnas == 0) {
            e.ui->Mensaje(T(41, 0) + " " + formato + "\n" + T(36, 0), mb::Exclamation);
            return false;
        }
        LeeDescripciones(h, e);
        if (v.Formato) v.Formato(formato, Descripcion("FRM", "FRMCLAVE", "FRMDESC", formato, QString()));
        return true;
    }

    void Producto(const QString& producto) override {
        CierraProducto();
        paso = 20;
        // Only the product's machines that are also in the request count; FilasDe later uses the
        // number to decide on a row for all machines.
        int maquinas = 0;
        ado::Recordset rs;
        rs.Open("Select PXMMAQUI from PXM where PXMPRODU=?", *e.CnxConf, {producto});
        for (; !rs.Eof(); rs.MoveNext())
            if (!rs.Value(0).isNull() && EnLista(TextoCampo(rs.Value(0)), p.Maquinas)) ++maquinas;
        paso = 30;
        productoAbierto = true;
        if (v.Producto) v.Producto(producto, Descripcion("PRO", "PROCLAVE", "PRODESC", producto, QString(40, '?')), maquinas);
        paso = 40;
    }

    void Hoja(HojaRecorrida& hr) override {
        EstadoHoja& hoja = hr.Hoja;
        // The walk loads the limit history quietly; this report warns of the columns without.
        paso = 41;
        LeeTablaSpecs(hoja, hr.Maquina, hr.Producto, true, e);
        paso = 44;
        QString sql = "Select " + hoja.CamposHoja + " from " + hoja.HojaDatos;
        QVariantList params;
        int iCaduci = -1;
        // Expiry dates are text in a column of the sheet, so the period is tested row by row
        // below. The 1=1 gives the user's filter a condition to follow with "and".
        if (p.Caducidad) {
            for (int i = 1; i <= hoja.NumColumnas(); ++i)
                if (hoja.Columnas[size_t(i)].Clave.trimmed().compare("CADUCI", Qt::CaseInsensitive) == 0) iCaduci = i;
            if (iCaduci < 0) return;   // a sheet without expiry dates has none in the period
            sql += " where 1=1";
        } else {
            sql += " where Fecha >= ? and Fecha <= ?";
            params << p.Inicio << p.Fin;
        }
        const QString filtro = p.Filtro.trimmed();
        if (!filtro.isEmpty()) {
            const CondicionFiltro f = TraduceFiltro(filtro, ColumnasDeLista(hoja.CamposHoja), hr.Cnx.TipoCnx);
            sql += " and (" + f.sql + ")";
            // Parameters must follow the order of the question marks: the two dates first, then
            // the filter's.
            params += f.params;
        }
        sql += " order by Fecha,N";
        ado::Recordset rs;
        rs.Open(sql, hr.Datos, params);
        if (!rs.Eof()) ++r.Hojas;

        paso = 45;
        const QString elegidas = NombresColumnas(p.Columnas, hoja);
        std::vector<ColumnaTomada> cols;
        for (int i = 1; i <= hoja.NumColumnas(); ++i) {
            const ColCarac& c = hoja.Columnas[size_t(i)];
            const QString a = c.Anali.trimmed().toUpper();
            if (a != "V" && a != "A" && a != "D") continue;
            // The "?" and the space bound the key, so PH is not taken for PH2.
            if (!elegidas.contains("?" + c.Clave + " ")) continue;
            if (c.Criti < 1 || c.Criti > 3 || !p.Nivel[size_t(c.Criti)]) continue;
            cols.push_back({i, i, c});
        }
        paso = 46;
        if (v.Hoja)
            v.Hoja(hr.Maquina, Descripcion("MAQ", "MAQCLAVE", "MAQDESC", hr.Maquina, QString(25, '?')), hoja, cols);
        const QString desde = TextoCaducidad(p.Inicio.date()), hasta = TextoCaducidad(p.Fin.date());
        const int campoCaduci = iCaduci >= 0 ? rs.IndiceCampo(hoja.Columnas[size_t(iCaduci)].Clave.trimmed()) : -1;
        long ilegibles = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            if (campoCaduci >= 0) {
                const QString c = rs.Value(campoCaduci).toString().trimmed();
                // An unreadable date is counted and its row left out, not treated as a failure;
                // the count is logged once the sheet ends.
                if (!CaducidadLegible(c)) {
                    ++ilegibles;
                    continue;
                }
                if (c < desde || c > hasta) continue;
            }
            if (v.Fila) v.Fila(rs);
        }
        if (ilegibles > 0) {
            r.CaduciIlegibles += ilegibles;
            qWarning("%s: %ld rows of %s without a readable CADUCI left out", qPrintable(p.Ventana), ilegibles,
                     qPrintable(hoja.RutaHoja));
        }
        paso = 49;
        if (v.FinHoja) v.FinHoja();
        paso = 40;
    }

    void FinFormato(const QString&) override {
        // The last product has no successor to end it, so it ends here.
        paso = 50;
        CierraProducto();
    }
};

}  // namespace

ResultadoRecorrido Recorre(const PedidoRecorrido& p, const EntornoHoja& e, const Visita& v) {
    ResultadoRecorrido r;
    Adaptador w(p, e, v, r);
    AlcanceRecorrido a;
    a.Hoja = e;
    a.Formatos = p.Formatos, a.Maquinas = p.Maquinas, a.Productos = p.Productos;
    a.Avance = v.Avance;
    RecorreAlcance(a, w, [&](const QString&, const std::exception& x) {
        // A failure ends the format's pass; what was stored so far stays, marked incomplete.
        r.Incompleto = true;
        // The product was cut short, so the next one must not announce its end.
        w.productoAbierto = false;
        e.ui->Mensaje(TextoError(p.Ventana + ". HabiliProcDeta. Línea " + QString::number(w.paso) + ".", x), mb::Critical);
    });
    if (!r.HayFormato) e.ui->MensajeTemporal(e.T(1, 26), mb::Exclamation, 3);
    return r;
}

}  // namespace kstr::cumplen

namespace kstr::cumplen {

QString TextoIncompleto() {
    return QString::fromUtf8("RESULTADOS INCOMPLETOS: un error interrumpió la preparación del reporte.");
}

QString FormulaPeriodo(const TablaIdioma& lang, int idioma, const QDateTime& inicio, const QDateTime& fin,
                       Interaccion& ui) {
    return "\"" + lang.Texto(idioma, 1, 10) + " " + FecLang(inicio, idioma, ui) + " " + lang.Texto(idioma, 2, 10) + " " +
           FecLang(fin, idioma, ui) + "\"";
}

// A date passes as it is, text like "2024-03-05 14:07:09" is cut by position, and the rest goes to
// FechaDeTexto, including text of that shape with an impossible date such as month 13.
QDateTime FechaDe(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    const QString t = v.toString();
    // The form the embedded engine keeps, read without the general parser.
    if (t.size() == 19 && t[4] == '-' && t[7] == '-' && t[10] == ' ' && t[13] == ':' && t[16] == ':') {
        auto n = [&t](int i, int k) { return QStringView(t).mid(i, k).toInt(); };
        const QDate d(n(0, 4), n(5, 2), n(8, 2));
        const QTime h(n(11, 2), n(14, 2), n(17, 2));
        if (d.isValid() && h.isValid()) return QDateTime(d, h);
    }
    return FechaDeTexto(t);
}

// Rows are stored as each sheet ends, so a failure midway keeps those of the sheets before it, and
// the caller learns of it through res.Recorrido. PreparaBR5 must run before br5 is opened on the
// table.
ResultadoCumplen Cumplimiento(const PedidoCumplen& p, const EntornoHoja& e, ado::Connection& work) {
    ResultadoCumplen res;
    PreparaBR5(work, kJet4);
    ado::Recordset br5;
    br5.Open("Select * from BR5", work);
    const ArchivoDat ktacnt = AbreKTacnt(e.Dat);

    QString formato, producto, tipo, maquina;
    int maquinas = 0;
    struct Abierta {
        QString texto;
        Tramos tramos;
    };
    std::vector<Abierta> abiertas;
    std::vector<int> indices;
    int iFecha = -1, iBitacora = -1;

    Visita v;
    v.Avance = e.Avance;
    v.Formato = [&](const QString& k, const QString& d) { formato = k + " " + d; };
    v.Producto = [&](const QString& k, const QString& d, int n) {
        producto = k + " " + d;
        tipo = d;
        maquinas = n;
    };
    v.Hoja = [&](const QString& k, const QString& d, const EstadoHoja& h, const std::vector<ColumnaTomada>& cols) {
        maquina = k + " " + d;
        // A failure can skip FinHoja, so what a broken sheet left is thrown away here.
        abiertas.clear();
        indices.clear();
        for (const ColumnaTomada& c : cols) {
            abiertas.push_back({TextoCaracteristica(c.Posicion, c.Rec.Desc[size_t(std::clamp(p.Recorrido.Idioma, 1, 7))]),
                                Tramos(Carac::De(c.Rec, c.Col), h.TablaSpecs, p.Minimo, ktacnt)});
            indices.push_back(-2);
        }
        // -2 makes the first row look the fields up again, since each sheet has its own recordset
        // and order of fields.
        iFecha = iBitacora = -2;
    };
    v.Fila = [&](ado::Recordset& rs) {
        if (iFecha == -2) {
            iFecha = rs.IndiceCampo("FECHA");
            iBitacora = rs.IndiceCampo("BITACORA");
            for (size_t j = 0; j < abiertas.size(); ++j) indices[j] = -1;
        }
        const QVariant nulo;
        const QDateTime fecha = iFecha >= 0 ? FechaDe(rs.Value(iFecha)) : QDateTime();
        const QVariant& b = iBitacora >= 0 ? rs.Value(iBitacora) : nulo;
        for (size_t j = 0; j < abiertas.size(); ++j) {
            if (indices[j] == -1) indices[j] = rs.IndiceCampo(abiertas[j].tramos.Clave());
            abiertas[j].tramos.Toma(fecha, b, indices[j] >= 0 ? rs.Value(indices[j]) : nulo);
        }
    };
    // The Tramos point into the sheet's limit history, so they are finished and cleared before the
    // walk moves on to another sheet.
    v.FinHoja = [&] {
        for (Abierta& a : abiertas)
            for (const ResultadoTramo& r : a.tramos.Termina())
                for (const FilaBR5& f : FilasDe(r, formato, maquina, producto, tipo, a.texto, maquinas, p.TotalTipo)) {
                    Grabar(br5, f);
                    ++res.Filas;
                }
        abiertas.clear();
    };
    res.Recorrido = Recorre(p.Recorrido, e, v);
    br5.Close();
    return res;
}

}  // namespace kstr::cumplen
