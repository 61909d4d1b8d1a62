/*
 * Keeps one row of settings per router kind and derives from it the channel and clock queries, the
 * key widths and the shift lookup. The rows are built together on the first call of Datos and then
 * handed out by reference, so contexts and windows can hold on to them. Code that depends on the
 * kind reads its row, which makes the table the place to change a router's behaviour.
 */
#include "routers/Ruteador.h"

#include "core/base/Rutinas.h"

#include <algorithm>

namespace kstr {

namespace {

std::vector<ColumnaRuteador> ColumnasRuteador(TipoRuteador t) {
    std::vector<ColumnaRuteador> c;
    switch (t) {
    case TipoRuteador::Excel:
        c = {{"Puert", 13, 600}, {"Descr", 14, 2250}, {"Libro", 15, 3300}, {"Hoja", 16, 1500}, {"Celda", 26, 1200}};
        break;
    case TipoRuteador::SQL: c = {{"Puert", 13, 600}, {"Descr", 14, 2250}, {"SQLCS", 15, 3450}, {"SQLRS", 16, 6300}}; break;
    case TipoRuteador::DDE: c = {{"Puert", 13, 600}, {"Descr", 14, 1800}, {"DDETo", 15, 2700}, {"DDEIt", 16, 1200}}; break;
    }
    // The six key columns take items 17 to 22 in the order of this list, so reordering it would
    // swap their captions. That is why Excel's own fifth column uses 26.
    int item = 17;
    for (const char* k : {"Estac", "Maqui", "Produ", "Forma", "Carac", "Opera"}) c.push_back({k, item++, 1200});
    c.push_back({"Reloj", 23, 660});
    c.push_back({"Inter", 24, 660});
    if (t == TipoRuteador::Excel) c.push_back({"CoCap", 25, 840});
    if (t == TipoRuteador::DDE) c.push_back({"CoCap", 25, 900});
    // Item -1 has no caption in the language table; the grid falls back on the field's name.
    c.push_back({"Clave", -1, 0, true});
    return c;
}

// The rows must stand in the order of TipoRuteador, because Datos uses the enum's value as the
// index. The model pointers refer to the entries of ModelosRuteador in the same order.
std::array<DatosRuteador, 3> Tabla() {
    const auto& m = ModelosRuteador();
    return {{
        {TipoRuteador::Excel, "TavExcel2012", "TavExcel", "Ruteador Excel -> Kestrion", 65, &m[0], true,
         {"Libro", "Hoja", "Celda"}, ColumnasRuteador(TipoRuteador::Excel), true, false, 2500, 5, 5, true, false, true,
         "El caracter [%1] no es admitido", "corrijala"},
        {TipoRuteador::SQL, "TavSQL2012", "TavSQL", "Ruteador SQL -> Kestrion", 62, &m[1], false, {"SQLCS", "SQLRS"},
         ColumnasRuteador(TipoRuteador::SQL), false, false, 2500, 5, 6, true, false, true,
         "El caracter [%1] no es admitido", "corríjala"},
        {TipoRuteador::DDE, "TavDDE2012", "TavDDE", "Ruteador DDE -> Kestrion", 50, &m[2], false, {"DDETo", "DDEIt"},
         ColumnasRuteador(TipoRuteador::DDE), false, true, 3000, 0, 0, false, true, false,
         "Character [%1] is not allowed", "corrijala"},
    }};
}

}  // namespace

const DatosRuteador& Datos(TipoRuteador t) {
    static const std::array<DatosRuteador, 3> tabla = Tabla();
    return tabla[size_t(t)];
}

const std::array<TipoRuteador, 3>& TiposRuteador() {
    static const std::array<TipoRuteador, 3> t{TipoRuteador::Excel, TipoRuteador::SQL, TipoRuteador::DDE};
    return t;
}

namespace {
// With a left join a channel whose clock has no row still comes back, its clock fields null; the
// inner join drops it. The RELOJ > 0 filter also drops channels whose RELOJ is null.
QString Consulta(const DatosRuteador& d, bool izquierda, bool enMarcha) {
    const QString& c = d.modelo->canales;
    const QString& r = d.modelo->relojes;
    return "Select * from " + c + (izquierda ? " left join " : " inner join ") + r + " ON " + c + ".RELOJ=" + r +
           ".CLAVE" + (enMarcha ? " where " + c + ".RELOJ > 0" : QString()) + " order by PUERT";
}
}  // namespace

// Stopped, Excel alone joins outward; running, Excel and SQL do; the clock query does so for all
// three kinds.
QString ConsultaCanales(const DatosRuteador& d) { return Consulta(d, d.uneTodos, false); }
QString ConsultaEnMarcha(const DatosRuteador& d) { return Consulta(d, d.tipo != TipoRuteador::DDE, true); }
QString ConsultaRelojes(const DatosRuteador& d) { return Consulta(d, true, true); }

std::array<int, 6> AnchosClave(const DatosRuteador& d, const QString& baseConf) {
    // Both conditions are needed, and the Excel row is the one that allows the older base. The
    // stem is compared exactly, case included.
    if (d.baseAntigua && baseConf == "KSTR2001") return {6, 2, 8, 10, 6, 6};
    return {8, 4, 8, 16, 8, 8};
}

QString BuscaTurno(const TurnosRec& t, const QString& hhnn) {
    // The clamp comes before the cast because converting a double beyond int's range is undefined;
    // "1430" passes through as 1430.
    const double v = std::clamp(Val(hhnn), -1e6, 1e6);   // any time past 2400 is past every row
    return TurnoDe(t, int(v));
}

}  // namespace kstr
