/*
 * Keeps for each column of a sheet the dated list of its limits, and answers which of them held on
 * a date or over a period. The two loaders fill h.TablaSpecs from ESP, newest entry first and
 * closed by one of 1900; the lookups walk that list from the front and depend on its order.
 * LeeTablaSpecs asks one query for each column and fallback, LeeTablaSpecsDeUnaVez ranks the rows
 * of many columns read together. FijarLimites writes new control limits to both catalogs in one
 * transaction and then loads the history again.
 */
#include "core/sheet/HistoriaLimites.h"

#include "core/sheet/ColumnaCarac.h"
#include "core/db/Dialecto.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <array>
#include <cmath>

namespace kstr {

namespace {

// Also given to an ESP row without a proper date, so CierraHistoria takes a history ending in such
// a row as already closed.
const QDateTime& Cierre() {
    static const QDateTime f(QDate(1900, 1, 1), QTime(0, 0));
    return f;
}

// Null and text that is no number count as 0. An empty limit in a stored row is therefore 0, not
// the default 0.5 or 1 that applies when no row is in force.
double Cero(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Columns count from 1, so slot 0 exists but stays empty. The pointer leads into the table itself
// and is no longer good once a loader has run again.
const std::vector<HistEsp>* Lista(const TablaSpecsRec& t, int col) {
    if (col < 0 || col >= int(t.Columna.size())) return nullptr;
    return &t.Columna[size_t(col)];
}

}  // namespace

// Needs the list newest first: the first entry not after `fecha` is then the newest such one. With
// entries of 1 March, 1 January and 1900, 10 February gets the one of 1 January. A date before
// 1900 gets none when the closing entry is the oldest. The pointer lasts until the history is
// reloaded.
const HistEsp* Vigente(const TablaSpecsRec& t, int col, const QDateTime& fecha) {
    const auto* l = Lista(t, col);
    if (!l) return nullptr;
    for (const HistEsp& h : *l)
        if (h.Fecha <= fecha) return &h;
    return nullptr;
}

namespace {

// `campo` points to the member wanted, so the six public getters share one search. The default
// serves only when no entry is in force; a stored 0 is answered as 0.
template <class Campo>
double EnVigor(const TablaSpecsRec& t, int col, const QDateTime& fecha, Campo campo, double defecto) {
    const HistEsp* h = Vigente(t, col, fecha);
    return h ? h->*campo : defecto;
}

// The extreme of a specification limit over a period (see LSupEMax); `mayor` picks maximum.
double Extremo(const EstadoHoja& h, int col, const QDateTime& desde, const QDateTime& hasta, bool mayor,
               Interaccion* ui, const TablaIdioma* lang) {
    // Goes from the newest entry back to the one in force when the period began. For 15 January to
    // 15 February, with upper limits 12 from 1 March, 15 from 1 February and 10 from 1 January,
    // March is skipped, February gives 15, and January leaves the maximum at 15 and ends the walk.
    const auto* l = Lista(h.TablaSpecs, col);
    if (!l) return mayor ? 1 : 0;
    double v = mayor ? -1e38 : 1e38;
    for (const HistEsp& x : *l) {
        // Comparing with both dates lets the period be given in either order: an entry is skipped
        // only when later than both ends, and the walk stops at the first one later than neither.
        if (x.Fecha > desde && x.Fecha > hasta) continue;
        v = mayor ? std::max(v, x.LimSupE) : std::min(v, x.LimInfE);
        if (x.Fecha <= desde && x.Fecha <= hasta) return v;
    }
    // Reached when no entry is as old as the start of the period, or the list is empty. What was
    // gathered from later entries is dropped for the default, since the start has no known limit.
    if (ui) {
        const QString clave = col < int(h.Columnas.size()) ? h.Columnas[size_t(col)].Clave : QString();
        auto T = [&](int i) { return lang ? lang->T(i, 27) : QString(); };
        ui->Mensaje(QString(mayor ? "Module1. LSupEMax." : "Module1. LInfEMin.") + "\n" + T(40) + " " + clave + "\n" +
                        T(41) + "\n" + TextoDeFecha(desde) + " - " + TextoDeFecha(hasta),
                    mb::Exclamation);
    }
    return mayor ? 1 : 0;
}

// Fifteen significant digits hide the binary tail of a double: 0.1 + 0.2 shows as 0.3.
QString Numero(double v) { return QString::number(v, 'g', 15); }

// The history entry of the current ESP row.
HistEsp EntradaDe(const ado::Recordset& rs) {
    // Fields are read by name, so the same function serves a plain SELECT * and the query of
    // FilasCatalogo, which puts two computed fields in front.
    HistEsp x;
    const QVariant& f = rs.Value("ESPFECHA");
    x.Fecha = f.typeId() == QMetaType::QDateTime ? f.toDateTime() : Cierre();
    x.LimInfE = Cero(rs.Value("ESPLINFE"));
    x.LimMedE = Cero(rs.Value("ESPLMEDE"));
    x.LimSupE = Cero(rs.Value("ESPLSUPE"));
    x.LimInfN = Cero(rs.Value("ESPLINFN"));
    x.LimMedN = Cero(rs.Value("ESPLMEDN"));
    x.LimSupN = Cero(rs.Value("ESPLSUPN"));
    return x;
}

// A history without its closing entry of 1900 gets one; an empty one is noted in `sin`.
void CierraHistoria(std::vector<HistEsp>& lista, const QString& clave, QString& sin) {
    // An empty history is not closed: Vigente then answers null and the getters supply the
    // defaults.
    if (lista.empty()) sin += clave + " ";
    else if (lista.back().Fecha != Cierre()) lista.push_back(HistEsp{Cierre()});
}

void AvisaSinHistoria(const QString& sin, bool avisa, const EntornoHoja& e) {
    if (!sin.isEmpty() && avisa) e.ui->Mensaje("Module1. LeeTablaSpecs. No Specs History for \n\n" + sin, mb::Exclamation);
}

}  // namespace

// 0.125 to 2 places becomes 12.5, then 13, then 0.13; -0.125 becomes -0.13. When the scaling
// overflows, as with 1e300 to 10 places, x comes back unrounded instead of infinite.
double RedondeaDecimales(double x, int decimales) {
    const double f = std::pow(10.0, decimales);
    const double r = std::round(x * f) / f;   // std::round takes halves away from zero
    return std::isfinite(r) ? r : x;
}

// Starts with a blank because callers append it directly to their WHERE clause. On the other
// engines, rows of one date come in no fixed order among themselves.
QString OrdenHistoriaReciente(const ado::Connection& cnx) {
    return cnx.Kind() == ado::Proveedor::Jet ? " ORDER BY ESPFECHA DESC, ROWID DESC" : " ORDER BY ESPFECHA DESC";
}

// The old history is discarded before the first query, so a database failure midway leaves the
// columns not yet read without entries.
void LeeTablaSpecs(EstadoHoja& h, const QString& maquina, const QString& producto, bool avisa, const EntornoHoja& e) {
    h.TablaSpecs.Columna.assign(h.Columnas.size(), {});
    const QString m = maquina.trimmed(), p = producto.trimmed();
    // The order matters: it is the same ranking that FilasCatalogo numbers 0 to 3, and both
    // loaders must choose alike.
    const std::pair<QString, QString> intentos[] = {{m, p}, {"***", p}, {m, "***"}, {"***", "***"}};
    QString sinHistoria;
    for (int col = 1; col <= h.NumColumnas(); ++col) {
        const QString& clave = h.Columnas[size_t(col)].Clave;
        std::vector<HistEsp>& lista = h.TablaSpecs.Columna[size_t(col)];
        // The first pair with any row supplies the whole history; pairs are not merged. One row of
        // the machine's own from March hides January rows under "***", and dates before March then
        // fall to the entry of 1900.
        for (const auto& [maq, prod] : intentos) {
            ado::Recordset rs;
            rs.Open("SELECT * FROM ESP WHERE ESPMAQUI=? AND ESPPRODU=? AND ESPCARAC=?" + OrdenHistoriaReciente(*e.CnxConf),
                    *e.CnxConf, {maq, prod, clave});
            for (; !rs.Eof(); rs.MoveNext()) lista.push_back(EntradaDe(rs));
            if (!lista.empty()) break;
        }
        CierraHistoria(lista, clave, sinHistoria);
    }
    AvisaSinHistoria(sinHistoria, avisa, e);
}

void FilasCatalogo(ado::Connection& cnx, const QString& tabla, const EstadoHoja& h, int desde, int hasta,
                   const QString& maquina, const QString& producto, const QString& orden, ado::Recordset& rs,
                   const std::function<void(int col, int rango)>& cada) {
    const QString m = maquina.trimmed(), p = producto.trimmed();
    // Columns of one key answer together: the query names the first of them.
    std::vector<int> primera(size_t(hasta + 1), 0);
    QString casos, marcas;
    QVariantList claves;
    for (int i = desde; i <= hasta; ++i) {
        const QString& k = h.Columnas[size_t(i)].Clave;
        primera[size_t(i)] = i;
        // SQL's CASE answers the first matching WHEN, so a repeated key would only ever name its
        // first column. `primera` records that column, and the loop over the rows passes them on
        // to the repeats.
        for (int j = desde; j < i; ++j)
            if (h.Columnas[size_t(j)].Clave == k) {
                primera[size_t(i)] = j;
                break;
            }
        casos += " WHEN ? THEN " + QString::number(i);
        marcas += i == desde ? "?" : ",?";
        claves << k;
    }
    // The two CASE terms add up to the fallback rank: machine "***" adds 1, product "***" adds 2.
    // A sheet whose own machine is "***" matches the first test and adds 0.
    const QString sql = "SELECT CASE WHEN " + tabla + "MAQUI=? THEN 0 ELSE 1 END + CASE WHEN " + tabla +
                        "PRODU=? THEN 0 ELSE 2 END AS KSTRRANGO, CASE " + tabla + "CARAC" + casos +
                        " END AS KSTRCOLUMNA, " + tabla + ".* FROM " + tabla + " WHERE " + tabla + "MAQUI IN (?, '***') AND " +
                        tabla + "PRODU IN (?, '***') AND " + tabla + "CARAC IN (" + marcas + ")" + orden;
    // Values are bound in the order the question marks stand in the text: machine and product for
    // the rank, the keys for the column number, then machine, product and keys again for the
    // WHERE.
    rs.Open(sql, cnx, QVariantList{m, p} + claves + QVariantList{m, p} + claves);
    const int iRango = rs.IndiceCampo("KSTRRANGO"), iCol = rs.IndiceCampo("KSTRCOLUMNA");
    for (; !rs.Eof(); rs.MoveNext()) {
        const int rango = rs.Value(iRango).toInt(), col = rs.Value(iCol).toInt();
        // A row that matched no WHEN has a null column, read as 0, and is dropped here because
        // columns start at 1.
        if (rango < 0 || rango > 3 || col < desde || col > hasta) continue;
        // `cada` runs while `rs` stands on the row, so it may read the other fields but must not
        // move or close the record set.
        for (int j = col; j <= hasta; ++j)
            if (primera[size_t(j)] == col) cada(j, rango);
    }
}

void LeeTablaSpecsDeUnaVez(EstadoHoja& h, const QString& maquina, const QString& producto, bool avisa,
                           const EntornoHoja& e) {
    h.TablaSpecs.Columna.assign(h.Columnas.size(), {});
    // Each column's rows by fallback, newest first; the first fallback with rows is its history.
    std::vector<std::array<std::vector<HistEsp>, 4>> filas(h.Columnas.size());
    const QString orden = OrdenHistoriaReciente(*e.CnxConf);
    // 450 columns go as 1..200, 201..400 and 401..450. Keys are bound twice, so a full batch takes
    // 404 parameters.
    for (int desde = 1; desde <= h.NumColumnas(); desde += kColumnasPorConsulta) {
        const int hasta = std::min(h.NumColumnas(), desde + kColumnasPorConsulta - 1);
        ado::Recordset rs;
        // The query sorts the whole batch by date; appending each row to its own column and rank
        // keeps every one of those lists newest first.
        FilasCatalogo(*e.CnxConf, "ESP", h, desde, hasta, maquina, producto, orden, rs,
                      [&](int col, int rango) { filas[size_t(col)][size_t(rango)].push_back(EntradaDe(rs)); });
    }
    QString sinHistoria;
    for (int col = 1; col <= h.NumColumnas(); ++col) {
        std::vector<HistEsp>& lista = h.TablaSpecs.Columna[size_t(col)];
        // The array index is the fallback rank, so the first list with rows is the one
        // LeeTablaSpecs would have stopped at.
        for (auto& f : filas[size_t(col)])
            if (!f.empty()) {
                lista = std::move(f);
                break;
            }
        CierraHistoria(lista, h.Columnas[size_t(col)].Clave, sinHistoria);
    }
    AvisaSinHistoria(sinHistoria, avisa, e);
}

double LInfE(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimInfE, 0); }
double LMedE(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimMedE, 0.5); }
double LSupE(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimSupE, 1); }
double LInfN(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimInfN, 0); }
double LMedN(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimMedN, 0.5); }
double LSupN(const TablaSpecsRec& t, int col, const QDateTime& f) { return EnVigor(t, col, f, &HistEsp::LimSupN, 1); }

double LInfEMin(const EstadoHoja& h, int col, const QDateTime& desde, const QDateTime& hasta, Interaccion* ui,
                const TablaIdioma* lang) {
    return Extremo(h, col, desde, hasta, false, ui, lang);
}

double LSupEMax(const EstadoHoja& h, int col, const QDateTime& desde, const QDateTime& hasta, Interaccion* ui,
                const TablaIdioma* lang) {
    return Extremo(h, col, desde, hasta, true, ui, lang);
}

void FijarLimites(EstadoHoja& h, int col, const QDateTime& fecha, double inferior, double central, double superior,
                  const EntornoHoja& e) {
    const QString lugar = "Module1. FijarLimites.";
    Interaccion& ui = *e.ui;
    try {
        // A column number out of range throws here and ends in the box at the bottom, before
        // anything is asked or written.
        ColCarac& c = h.Columnas.at(size_t(col));
        const QString maqActual = h.Maquina.trimmed(), prodActual = h.Producto.trimmed();
        QString maq, prod;
        // The letters tell which half of the key is the sheet's own and which is "***". Limits
        // fixed on a "*P" column therefore reach the other machines that fall back to that row.
        if (c.Origen == "MP") maq = maqActual, prod = prodActual;
        else if (c.Origen == "*P") maq = "***", prod = prodActual;
        else if (c.Origen == "M*") maq = maqActual, prod = "***";
        else if (c.Origen == "**") maq = "***", prod = "***";
        else {
            ui.Mensaje(lugar + "\n\n" + e.T(42, 0) + "\n\n" + e.T(18, 0) + " : " + h.Maquina + "\n" + e.T(19, 0) + " : " +
                           h.Producto + "\n" + e.T(21, 0) + " : " + c.Clave,
                       mb::Exclamation);
            return;
        }
        // Two places more than the column has: with Decim 2, 1.23456 is stored as 1.2346. Rounding
        // comes before the question so that the user confirms the values to be written.
        const int dec = c.Decim + 2;
        inferior = RedondeaDecimales(inferior, dec);
        central = RedondeaDecimales(central, dec);
        superior = RedondeaDecimales(superior, dec);

        const QString q = e.T(8, 12) + "\n\n" + e.T(18, 0) + ": " + maq + "\n" + e.T(19, 0) + ": " + prod + "\n\n" +
                          e.T(13, 27) + "\t" + Numero(superior) + "\n" + e.T(14, 27) + "\t\t" + Numero(central) + "\n" +
                          e.T(15, 27) + "\t" + Numero(inferior) + "\n\n" + e.T(38, 27) + " " + TextoDeFecha(fecha);
        if (ui.Mensaje(q, mb::YesNo | mb::Question) != Respuesta::Yes) return;

        ado::Connection& cnx = *e.CnxConf;
        const QString tipo = e.Cnx ? e.Cnx->TipoCnx : kJet4;
        bool encontrada = false;
        cnx.BeginTrans();
        try {
            // The count of changed rows tells whether the CXP row exists. The ESP row is appended
            // in either case.
            encontrada = cnx.Execute("UPDATE CXP SET CXPLSUPN=?, CXPMEDIA=?, CXPLINFN=?, CXPETAPA='C' "
                                     "WHERE CXPMAQUI=? AND CXPPRODU=? AND CXPCARAC=?",
                                     {superior, central, inferior, maq, prod, c.Clave}) > 0;
            // The specification limits carry on from the newest row of the same keys; without
            // one they are the column's own limits in force, never zeros.
            double infE = c.LimInfE, medE = c.LimMedE, supE = c.LimSupE;
            {
                ado::Recordset rs;
                rs.Open(SelectTop(tipo, 1,
                                  "ESPLINFE, ESPLMEDE, ESPLSUPE FROM ESP WHERE ESPMAQUI=? AND ESPPRODU=? AND ESPCARAC=?" +
                                      OrdenHistoriaReciente(cnx)),
                        cnx, {maq, prod, c.Clave});
                if (!rs.Eof()) infE = Cero(rs.Value(0)), medE = Cero(rs.Value(1)), supE = Cero(rs.Value(2));
            }
            cnx.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, "
                        "ESPLMEDN, ESPLSUPN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {maq, prod, c.Clave, fecha, infE, medE, supE, inferior, central, superior});
            cnx.CommitTrans();
        } catch (...) {
            // A failed commit may already have ended the transaction, and a rollback without one
            // would replace the error being passed on.
            if (cnx.EnTransaccion()) cnx.RollbackTrans();
            throw;
        }
        if (encontrada) {
            // The record in memory changes only after the commit, so a failed write leaves it
            // agreeing with the database.
            c.LimSupN = superior, c.LimMedN = central, c.LimInfN = inferior;
            c.Etapa = "C";
            LimitesRango(c);
        } else {
            ui.Mensaje(lugar + "\n" + "Select * from CXP where CXPMAQUI='" + maq + "' and CXPPRODU='" + prod +
                           "' and CXPCARAC='" + c.Clave + "'" + "\n" + "Not Found.",
                       mb::Exclamation);
        }
        // Makes the appended entry visible to Vigente and the getters. A failure here is told like
        // the others, though the new limits are already committed.
        LeeTablaSpecs(h, h.Maquina, h.Producto, true, e);
        ui.MensajeTemporal(e.T(23, 12), mb::Information, 2);
    } catch (const std::exception& x) {
        ui.Mensaje(TextoError(lugar, x), mb::Critical);
    }
}

}  // namespace kstr
