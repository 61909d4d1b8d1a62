/*
 * Computes, places and draws the small histograms of a page, and builds the queries that split a
 * sheet into strata. The caller picks a grid with RejillaColectiva, places each panel in it, fills
 * its statistics through CalculaPanel and hands the finished page to DibujaColectiva, which calls
 * DibujaPanel for each cell. Coordinates are units of a 640 x 480 page. For strata, ColumnaEstrato
 * settles the column first, LeeEstratos lists its keys, and ConsultaEstrato reads the rows of one
 * key.
 */
#include "analysis/collective/HistoColProc.h"

#include "charts/GVarDibujo.h"
#include "core/db/Dialecto.h"
#include "core/output/Series.h"
#include "core/sheet/FiltroHoja.h"
#include "core/stats/Divide.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {
constexpr double kSigmaMinima = 1e-7;
int Redondea(double v) { return int(RedondeoVB(v)); }
}  // namespace

// The table must stay in ascending order, since the first entry that holds p wins: 7 panels take
// the entry for 9, a 3 x 3 grid. Zero panels give 1 x 1, and anything above 225 gives 16 x 16.
Rejilla RejillaColectiva(int p) {
    static const struct { int hasta, c, f; } t[] = {
        {1, 1, 1},    {2, 1, 2},    {4, 2, 2},    {6, 2, 3},    {9, 3, 3},    {12, 3, 4},   {16, 4, 4},   {20, 4, 5},
        {25, 5, 5},   {30, 5, 6},   {36, 6, 6},   {42, 6, 7},   {49, 7, 7},   {64, 8, 8},   {81, 9, 9},   {100, 10, 10},
        {121, 11, 11}, {144, 12, 12}, {169, 13, 13}, {196, 14, 14}, {225, 15, 15},
    };
    for (const auto& f : t)
        if (p <= f.hasta) return {f.c, f.f};
    return {16, 16};
}

// Fixed margins around the plot leave room for the scales and texts. Panel 5 of a 2 x 3 grid with
// t = 77 is in column 0, row 2: its cell runs from (0, 346) to (320, 480) and its plot from (35,
// 360) to (306, 451).
void LugarPanelColectivo(Panel& q, int p, const Rejilla& g, int t) {
    const double ancho = 640.0 / g.Columnas, alto = (480.0 - t) / g.Filas;
    q.CeldaX1 = Redondea(((p - 1) % g.Columnas) * ancho);
    q.CeldaX2 = Redondea(q.CeldaX1 + ancho);
    // (p - 1) / g.Columnas must stay an integer division: it gives the row, counted from 0.
    q.CeldaY1 = Redondea(t + ((p - 1) / g.Columnas) * alto);
    q.CeldaY2 = Redondea(t + ((p - 1) / g.Columnas + 1) * alto);
    q.x1 = Redondea(35 + ((p - 1) % g.Columnas) * ancho);
    q.x2 = Redondea(q.x1 + (ancho - 47) - 2);
    q.y1 = Redondea(t + 14 + ((p - 1) / g.Columnas) * alto);
    q.y2 = Redondea(q.y1 + (alto - 48) + 5);
}

// The margins are shares of the cell, not fixed units. Panel 1 of a 2 x 2 grid with t = 77 has a
// cell 320 wide and 201.5 high, so its plot runs from (42, 111) to (301, 218).
void LugarPanelEstrato(Panel& q, int p, const Rejilla& g, int t) {
    double x1 = ((p - 1) % g.Columnas) * 640.0 / g.Columnas, x2 = x1 + 640.0 / g.Columnas;
    double y1 = t + ((p - 1) / g.Columnas) * (480.0 - t) / g.Filas, y2 = y1 + (480.0 - t) / g.Filas;
    q.CeldaX1 = Redondea(x1), q.CeldaX2 = Redondea(x2), q.CeldaY1 = Redondea(y1), q.CeldaY2 = Redondea(y2);
    // The size is taken before the edges move, so all four margins are shares of the full cell.
    const double dx = x2 - x1, dy = y2 - y1;
    x1 += 0.13 * dx, x2 -= 0.06 * dx;
    y1 += 0.17 * dy, y2 -= 0.3 * dy;
    q.x1 = Redondea(x1), q.x2 = Redondea(x2), q.y1 = Redondea(y1), q.y2 = Redondea(y2);
}

Panel CalculaPanel(const PasoValores& paso, const ColCarac& col, double lie, double nom, double lse,
                   GrafParmRec& gp, const EntornoDat& tablas) {
    Panel q;
    const QString k = col.Limit.trimmed();
    // Any other limit kind returns before a value is read, and Vacio keeps DibujaPanel from
    // drawing the cell.
    if (k != "B" && k != "S" && k != "I") {
        q.Vacio = true;
        return q;
    }
    ParamHisto p;
    p.Col = &col;
    p.LIE = lie, p.NOM = nom, p.LSE = lse;
    p.Gp = &gp;
    p.Tablas = tablas;
    q.R = CalculaHisto(paso, p);
    return q;
}

QString TextoCapacidad(const ResultadoHisto& r) {
    static const char* const nombres[4][2] = {{"Cp", "Cpk"}, {"Pp", "Ppk"}, {"Cr", "Crk"}, {"Pr", "Prk"}};
    const int b = r.Base == "PP" ? 1 : r.Base == "1/CP" ? 2 : r.Base == "1/PP" ? 3 : 0;
    const QString uno = QString::fromLatin1(nombres[b][0]), dos = QString::fromLatin1(nombres[b][1]);
    // A characteristic with one limit shows only the second index, and this test comes first, so
    // the dash for an invalid sigma appears only on two-sided panels.
    if (r.Lado != 'B') return dos + "=" + FormatoVB(r.ValorIndice2, "#0.00");
    if (!r.SigmaValida) return uno + ":" + dos + " = -";
    return uno + "=" + FormatoVB(r.ValorIndice1, "#0.00") + " : " + dos + "=" + FormatoVB(r.ValorIndice2, "#0.00");
}

namespace {

// Where a panel's plot and texts go within its cell, and the font size they take.
struct Disposicion {
    int y1 = 0, y2 = 0;             // the plot
    int yLimites = 0;               // top of the limit names above it
    int yTitulo = 0, yCapacidad = 0;
    QString titulo;
};

// Tries font sizes from full down to seven tenths in steps of 0.05 and stops at the first that
// leaves the plot 35 % of the cell's height. It leaves o.FontSize at the chosen size, which the
// caller draws with and must restore.
Disposicion Dispone(ObjSalida& o, const Panel& q, int izq, int der, const QString& capacidad) {
    const double base = o.FontSize, celda = q.CeldaY2 - q.CeldaY1;
    Disposicion d;
    for (double f = 1;; f -= 0.05) {
        o.FontSize = base * f;
        const double alto = o.TextHeight(QStringLiteral("0"));
        d.titulo = TituloEnAncho(o, q.Titulo, q.Fijo, der - izq);
        // Title and capability share a line only if 6 units remain between them; otherwise the
        // plot gives up one more line of text below.
        const bool juntos = o.TextWidth(d.titulo) + 6 + o.TextWidth(capacidad) <= der - izq;
        const double arriba = std::max(13.0, alto + 1), bajo = std::max(15.0, 4 + alto);
        // The max here and the min for y2 can only shrink the plot from its given place, never
        // enlarge it.
        d.y1 = std::max(q.y1, int(std::ceil(q.CeldaY1 + 1 + arriba)));
        d.y2 = std::min(q.y2, int(std::floor(q.CeldaY2 - 2 - bajo - (juntos ? 1 : 2) * alto)));
        d.yLimites = int(std::lround(d.y1 - arriba));
        d.yTitulo = int(std::ceil(d.y2 + bajo));
        d.yCapacidad = juntos ? d.yTitulo : int(std::ceil(d.yTitulo + alto));
        // The 1e-9 absorbs the rounding error of the repeated subtraction, which could otherwise
        // allow one more step below 0.7.
        if (d.y2 - d.y1 >= 0.35 * celda || f <= 0.7 + 1e-9) break;
    }
    // Even in a very low cell the plot keeps 8 units, so y2 stays below y1 on the page.
    d.y2 = std::max(d.y2, d.y1 + 8);
    return d;
}

}  // namespace

void DibujaPanel(Salida& s, const Panel& q, int filas, int idioma) {
    const ResultadoHisto& r = q.R;
    const int x1 = q.x1, x2 = q.x2;
    // The title and capability span, kept within the cell.
    const int izq = std::max(x1 - 15, q.CeldaX1 + 2), der = std::min(x2 + 5, q.CeldaX2 - 2);
    // This state draws only its reason: the next test then returns, as it does for any state other
    // than Pagina.
    if (!q.Vacio && r.Estado == EstadoHisto::SinSubgrupo)
        MotivoEnPanel(s, izq, q.y1 - 13, der - izq, q.Clave, MotivoPaginaVacia(r.n, r.m));
    if (q.Vacio || r.Estado != EstadoHisto::Pagina) return;
    ObjSalida& o = s.O();
    // Kept because Dispone changes the size.
    const double fuente = o.FontSize;
    const QString capacidad = TextoCapacidad(r);
    const Disposicion d = Dispone(o, q, izq, der, capacidad);
    const int y1 = d.y1, y2 = d.y2;
    s.MarcoGraf(x1 - 2, y1, x2 + 2, y2, 10, 0);
    const int clases = 2 * r.N + 1;
    SeriesGraf g;
    g.Frecuencias = r.Frecuencias;
    Barras(s, g, x1, y1, x2, y2, clases);
    // h is N class widths, which leaves half a class at each end. With N = 5 and a plot 220 wide
    // there are 11 classes of 20, and h is 100.
    const int xm = Redondea((x1 + x2) / 2.0), h = Redondea(double(r.N) / clases * (x2 - x1));
    const double desde = r.F - r.L * r.E, hasta = r.G + r.L * r.E;
    // Maps desde to xm - h and hasta to xm + h. The curve gets the same ends, so limits, scale and
    // curve line up.
    auto x = [&](double v) { return xm - h + Divide(v - desde, hasta - desde) * 2 * h; };
    auto linea = [&](double v, int texto) {
        const double lx = x(v);
        // Written as a negated range so that a NaN position is rejected too; a limit on or outside
        // the frame gets neither line nor name.
        if (!(lx > x1 && lx < x2)) return;
        o.Linea(lx, y1, lx, y2, s.Color(13));
        o.ForeColor = s.Color(15);
        s.TextoCen(Redondea(lx), d.yLimites, s.Lang.Texto(idioma, texto, 29));
    };
    if (r.Lado != 'S') linea(r.LIE, 1);
    if (r.Lado != 'I') linea(r.LSE, 2);
    linea(r.NOM, 4);
    if (r.Pearson) NormalPearson(s, xm - h, y1 + 2, xm + h, y2 - 2, desde, hasta, r.M, r.Lp, r.Up);
    else Normal(s, xm - h, y1 + 2, xm + h, y2 - 2, desde, hasta, r.Media, r.Sigma);
    // More rows mean smaller panels, so the scales take fewer steps: 3 rows give 4 for the values
    // and 6 for the counts.
    const int pasos = filas <= 2 ? 6 : filas == 3 ? 4 : filas <= 5 ? 2 : 1;
    const int pasosCuenta = filas <= 2 ? 8 : filas == 3 ? 6 : filas == 4 ? 5 : filas == 5 ? 4 : 3;
    o.ForeColor = s.Color(15);
    s.Escala("H", r.F, r.G, Redondea(x(r.F)), y2 + 4, Redondea(x(r.G)), y2 + 4, pasos);
    // The floor of 1 keeps the count scale from collapsing to 0..0. Frecuencias must not be empty
    // here.
    const double mayor = std::max(1.0, *std::max_element(r.Frecuencias.begin(), r.Frecuencias.end()));
    // The counts end 10 units left of the plot, or further right when the widest would pass the cell.
    const int xCuenta = std::max(x1 - 10, q.CeldaX1 + 2 + int(std::ceil(o.TextWidth(FormatoVB(mayor, "#######0")))));
    s.EscalaEntera("V", 0, mayor, xCuenta, y1 - 1, xCuenta, y2 - 8, pasosCuenta);
    o.ForeColor = s.Color(10);
    s.TextoIzq(izq, d.yTitulo, d.titulo);
    s.TextoDer(der, d.yCapacidad, capacidad);
    // Without this the next panel would start from the reduced size and the texts would shrink
    // from panel to panel.
    o.FontSize = fuente;
}

void DibujaColectiva(Salida& s, const PaginaColectiva& p, bool monitor, const std::function<void()>& encabezado,
                     int idioma, bool estratos) {
    (void)estratos;
    // Paneles must be the count the cells were placed with, not the size of Celdas, which is
    // smaller when a stratum gave no rows; otherwise the lines would miss the panels.
    const Rejilla g = RejillaColectiva(p.Paneles);
    // The background covers the whole page, so it has to come before the header and panels.
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (!monitor && encabezado) encabezado();
    const int t = TopeRejilla(monitor);
    ObjSalida& o = s.O();
    for (int j = 1; j < g.Columnas; ++j) {
        const double x = j * 640.0 / g.Columnas;
        o.Linea(x, t, x, 478, s.Color(19));
    }
    for (int j = 1; j < g.Filas; ++j) {
        const double y = t + j * (480.0 - t) / g.Filas;
        o.Linea(0, y, 639, y, s.Color(19));
    }
    for (const Panel& q : p.Celdas) DibujaPanel(s, q, g.Filas, idioma);
    if (p.Celdas.empty() && !p.Motivo.isEmpty()) {
        o.ForeColor = s.Color(10);
        s.TextoIzq(8, t + 8, p.Motivo);
    }
    if (p.Fuera > 0) {
        o.ForeColor = s.Color(10);
        s.TextoDer(636, 466, s.Lang.Texto(idioma, 5, 29) + " " + QString::number(p.Fuera));
    }
}

// ---------------------------------------------------------------------------------------
// The strata

QString ColumnaEstrato(GrafParmRec& gp, const EstadoHoja& h) {
    const QString c = gp.ColEstrato.trimmed();
    // The three fixed names match in any case and are returned as written in gp; characteristic
    // keys must match exactly.
    for (const char* fija : {"FECHA", "TURNO", "OPERADOR"})
        if (c.compare(QLatin1String(fija), Qt::CaseInsensitive) == 0) return c;
    for (int i = 1; i <= h.NumColumnas(); ++i)
        if (h.Columnas[size_t(i)].Clave.trimmed() == c) return c;
    // Columns count from 1. A sheet without columns falls back to FECHA.
    gp.ColEstrato = h.NumColumnas() >= 1 ? h.Columnas[1].Clave.trimmed() : QString("FECHA");
    return gp.ColEstrato;
}

std::vector<Estrato> LeeEstratos(ado::Connection& cnx, const QString& tipo, const EstadoHoja& h,
                                 const SeleDataRec& s, const GrafParmRec& gp, int32_t renIni, int32_t renFin) {
    // ConsultaEstrato compares against this same expression, so a key read here finds its own rows
    // there.
    const QString expr = ExprAgrupa(tipo, gp);
    const QString columna = gp.ColEstrato.trimmed();
    QString sql = "Select " + expr + " AS CLAVE, max(" + expr + ") AS ESTRATO, count(*) AS CUENTA from " + h.HojaDatos +
                  " where (N >= ?) and (N <= ?) and (" + CampoSQL(tipo, columna) + " is not null)";
    // The values must follow the order of the ? marks: the two row bounds, then those of the
    // filter.
    QVariantList params{renIni, renFin};
    if (!s.Filtro.trimmed().isEmpty()) {
        const CondicionFiltro f = TraduceFiltro(s.Filtro, ColumnasDeLista(h.CamposHoja), tipo);
        sql += " and (" + f.sql + ")";
        params += f.params;
    }
    sql += " group by " + expr + " order by " + expr;
    ado::Recordset rs;
    rs.Open(sql, cnx, params);
    std::vector<Estrato> r;
    const int ie = rs.IndiceCampo("ESTRATO"), ic = rs.IndiceCampo("CUENTA");
    for (; !rs.Eof(); rs.MoveNext()) r.push_back({rs.Value(ie), long(rs.Value(ic).toLongLong())});
    rs.Close();
    return r;
}

ConsultaAnalisis ConsultaEstrato(const QString& columnas, const EstadoHoja& h, const QString& tipo,
                                 const SeleDataRec& s, const GrafParmRec& gp, const QVariant& valor) {
    ConsultaAnalisis q = ArmaConsultaAnalisis(columnas, 0, 0, h, tipo, s);
    // The key joins the conditions as a parameter, ahead of the order of the rows.
    const QString orden = " order by Fecha,N";
    // Cuts by length without looking at the text, so ArmaConsultaAnalisis must end its query with
    // exactly this order clause, and must already have a where for the added condition to join.
    q.Sql.chop(orden.size());
    q.Sql += " and (" + ExprAgrupa(tipo, gp) + " = ?)" + orden;
    // The new ? is the last one in the text, so its value goes last.
    q.Params << valor;
    return q;
}

}  // namespace kstr
