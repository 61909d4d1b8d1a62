/*
 * Prepares what polling needs and keeps its schedule, without touching the window. TomaCanales
 * turns the channel rows into parallel vectors indexed by row position and asks LimitesCaptura for
 * the limits of the channels that have a clock. Relojes counts ticks and holds due clocks in a
 * first-in, first-out queue, while its owner sets Leyendo around a read. CanalesSondeo must be
 * emptied before it is filled again, or positions and rows no longer match.
 */
#include "routers/Sondeo.h"

#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <algorithm>

namespace kstr {

namespace {

constexpr long kNullNoValido = 94;

// Null stops the filling with error 94, while an empty text is accepted.
QString Texto(ado::Recordset& rs, const QString& campo) {
    const QVariant& v = rs.Value(campo);
    if (v.isNull() || !v.isValid()) throw ErrorVB(kNullNoValido, "Invalid use of Null", "kstr");
    return v.toString();
}

// The reference of a key column: what follows "@", else nothing.
QString Referencia(ado::Recordset& rs, const QString& campo) {
    const QString v = rs.Value(campo).toString();
    return v.startsWith('@') ? v.mid(1) : QString();
}

}  // namespace

bool FuenteCanal::Vacia() const {
    return std::all_of(Texto.begin(), Texto.end(), [](const QString& t) { return t.isEmpty(); });
}

// Source columns, three key references and the clock number: 3 + 3 + 1 for Excel, 2 + 3 + 1 for
// the others. A new source column changes this count.
int TextosFuente(const DatosRuteador& d) { return d.tipo == TipoRuteador::Excel ? 7 : 6; }

std::pair<double, double> LimitesCaptura(ado::Connection& conf, const QString& maqui, const QString& produ,
                                         const QString& carac) {
    const QString m = maqui.trimmed(), p = produ.trimmed(), k = carac.trimmed();
    // From the most specific row to the most general. For machine M1 and product P1: (M1, P1),
    // (***, P1), (M1, ***), (***, ***). The first row found decides, even when its limits are
    // null: that throws and does not fall through to the next pair.
    for (const auto& [mm, pp] : {std::pair{m, p}, {QString("***"), p}, {m, QString("***")}, {QString("***"), QString("***")}}) {
        ado::Recordset rs;
        rs.Open("SELECT CXPLINFC, CXPLSUPC FROM CXP WHERE CXPMAQUI = ? AND CXPPRODU = ? AND CXPCARAC = ?", conf,
                {mm, pp, k});
        if (rs.Eof()) continue;
        const QVariant inf = rs.Value(0), sup = rs.Value(1);
        if (inf.isNull() || sup.isNull()) throw ErrorVB(kNullNoValido, "Invalid use of Null", "kstr");
        return {inf.toDouble(), sup.toDouble()};
    }
    return {-999999.0, 999999.0};
}

void CanalesSondeo::Vacia() {
    FuenteDato.assign(1, {});
    FuenteControl.assign(1, {});
    LimInf.assign(1, 0.0);
    LimSup.assign(1, 0.0);
}

// Rows without a clock hold an empty record with channel 0 and are passed over. If a channel
// number occurs twice, the first entry is returned.
int CanalesSondeo::IndiceDe(int puerto) const {
    for (size_t k = 1; k < FuenteDato.size(); ++k)
        if (FuenteDato[k].Puerto == puerto && !FuenteDato[k].Vacia()) return int(k);
    return -1;
}

void TomaCanales(const DatosRuteador& d, ado::Recordset& rs, const std::function<bool(ado::Connection&)>& abreConf,
                 CanalesSondeo& c) {
    // With no rows `c` stays as it was, so emptying it is the caller's task.
    if (!rs.IsOpen() || (rs.Eof() && rs.Bof())) return;
    rs.MoveFirst();
    const int n = TextosFuente(d);
    for (int k = 1; !rs.Eof(); ++k, rs.MoveNext()) {
        if (k > 32767) throw ErrorVB(err::Desbordamiento, "Overflow", "kstr");
        // The entry is added before the clock is checked, so a row that is skipped still uses its
        // position and `k` stays the index of the current row.
        c.FuenteDato.emplace_back();
        c.FuenteControl.emplace_back();
        const QVariant reloj = rs.Value("RELOJ");
        if (reloj.isNull() || reloj.toDouble() <= 0) continue;
        FuenteCanal& dato = c.FuenteDato.back();
        FuenteCanal& control = c.FuenteControl.back();
        dato.Puerto = control.Puerto = rs.Value("PUERT").toInt();
        const QString relojTexto = QString::number(reloj.toLongLong());
        if (rs.Value("CoCap").toBool()) {
            if (d.tipo == TipoRuteador::Excel) {
                control.Texto[1] = Texto(rs, "Libro");
                // Excel's control mark is read from the same book and cell on a sheet whose name
                // ends in "_C"; the other routers add "C" to both source texts.
                control.Texto[2] = Texto(rs, "Hoja") + "_C";
                control.Texto[3] = Texto(rs, "Celda");
            } else {
                control.Texto[1] = Texto(rs, d.origen[0]) + "C";
                control.Texto[2] = Texto(rs, d.origen[1]) + "C";
            }
        }
        // Set even when CoCap is off, so the control record of a polled channel is not empty; its
        // source texts then are.
        control.Texto[size_t(n)] = relojTexto;
        int t = 1;
        for (const QString& o : d.origen) dato.Texto[size_t(t++)] = Texto(rs, o);
        for (const char* clave : {"Forma", "Maqui", "Produ"}) dato.Texto[size_t(t++)] = Referencia(rs, clave);
        // After the sources and the three references `t` equals `n`, so the clock number sits in
        // the same slot in both records.
        dato.Texto[size_t(t)] = relojTexto;
        // The limits of this entry; the connection opened for it (a failed opening shows as
        // the query's error).
        c.LimInf.resize(size_t(k) + 1, 0.0);
        c.LimSup.resize(size_t(k) + 1, 0.0);
        ado::Connection conf;
        abreConf(conf);
        const auto [inf, sup] = LimitesCaptura(conf, rs.Value("Maqui").toString(), rs.Value("Produ").toString(),
                                               rs.Value("Carac").toString());
        // The limit vectors grow just for rows with a clock, gaps filled with 0, so they can end
        // shorter than FuenteDato. Read them for entries that are not empty.
        c.LimInf[size_t(k)] = inf;
        c.LimSup[size_t(k)] = sup;
    }
}

// The count is compared with a fractional interval: 2.5 fires on the third tick. Without a
// positive interval the count goes on rising, so an interval given later can fall due on the next
// tick.
bool Relojes::Tic(int reloj) {
    int& c = cont_.at(size_t(reloj));
    ++c;
    const auto& i = inter_.at(size_t(reloj));
    if (!i || *i <= 0 || c < *i) return false;
    c = 0;
    return true;
}

// A clock waits at most once. The one being read has already left the queue, so it can be queued
// again during its own read.
bool Relojes::Encola(int reloj) {
    if (std::find(cola_.begin(), cola_.end(), reloj) != cola_.end()) return false;
    cola_.push_back(reloj);
    return true;
}

std::optional<int> Relojes::Siguiente() {
    if (cola_.empty()) return std::nullopt;
    const int r = cola_.front();
    cola_.pop_front();
    return r;
}

}  // namespace kstr
