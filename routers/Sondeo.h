#pragma once
// Polling without the window: the per-channel records taken from the channel rows when
// polling starts (where each value, its keys and its capture-control mark are read), each
// polled channel's capture limits from the catalog, and the clocks: their intervals, their
// tick counts and the queue that lets one clock's read run at a time.
#include "routers/Ruteador.h"

#include <QString>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

// Where one channel's value (or its capture-control mark) is read. The meaning of each text
// is fixed by its position and the router (see TextosFuente); an empty record is a channel
// no clock selects. The channel's own number travels with it.
struct FuenteCanal {
    int Puerto = 0;
    std::array<QString, 8> Texto{};   // 1..7 used; [0] unused
    bool Vacia() const;
};

// The texts of a record: 7 in the Excel router, 6 in the others.
int TextosFuente(const DatosRuteador& d);

// The capture limits of characteristic `carac` of `produ` on `maqui` (keys trimmed, used as
// they stand): the first CXP row of (machine, product), ("***", product), (machine, "***"),
// ("***", "***"); -999999 and 999999 when none matches. Throws ErrorVB 94 when the row found
// has an empty limit, and the database's errors.
std::pair<double, double> LimitesCaptura(ado::Connection& conf, const QString& maqui, const QString& produ,
                                         const QString& carac);

struct CanalesSondeo {
    // Entries 1..n by the position of each row in the snapshot; entry 0 is never filled.
    std::vector<FuenteCanal> FuenteDato{1}, FuenteControl{1};
    std::vector<double> LimInf{0.0}, LimSup{0.0};
    // Back to the single empty entry 0.
    void Vacia();
    // The entry of channel `puerto`, or -1.
    int IndiceDe(int puerto) const;
};

// Fills `c` from the rows of `rs` (the stopped view, from its first row): every row takes an
// entry; a row whose RELOJ is above 0 gets its texts and its capture limits, looked up on a
// connection that `abreConf` opens for each. Throws at the first row that cannot be taken
// (a missing source text: ErrorVB 94; more than 32,767 rows: 6), the rows before it kept.
void TomaCanales(const DatosRuteador& d, ado::Recordset& rs, const std::function<bool(ado::Connection&)>& abreConf,
                 CanalesSondeo& c);

// The clocks 1..N of a router: their intervals, as the clock query last gave them (none:
// never fires), and the ticks counted since each last fired. A clock's due reads wait in a
// queue while another clock's read runs.
class Relojes {
public:
    explicit Relojes(int n) : inter_(size_t(n) + 1), cont_(size_t(n) + 1, 0) {}
    int Numero() const { return int(cont_.size()) - 1; }
    void PonIntervalo(int reloj, std::optional<double> minutos) { inter_.at(size_t(reloj)) = minutos; }
    std::optional<double> Intervalo(int reloj) const { return inter_.at(size_t(reloj)); }
    int Cuenta(int reloj) const { return cont_.at(size_t(reloj)); }
    // One tick of clock `reloj`: true when it falls due (its count then starts again).
    bool Tic(int reloj);
    // Queues a due clock; false when it is already waiting.
    bool Encola(int reloj);
    std::optional<int> Siguiente();
    bool Leyendo = false;   // a clock's read runs now

private:
    std::vector<std::optional<double>> inter_;
    std::vector<int> cont_;
    std::deque<int> cola_;
};

}  // namespace kstr
