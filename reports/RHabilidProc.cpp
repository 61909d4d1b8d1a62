/*
 * Writes the capability report as HTML in four kinds that share one flow. For each sheet, Hoja
 * gathers the values, has the figures computed and prints a section, and it also adds the figures
 * to the current product's block. That block is printed as a section for all machines when the
 * next product starts or the format ends. In the CpsTabla kind the sections are bare rows of one
 * table per format, opened in Formato and closed in FinFormato; the other kinds open and close a
 * table in each section.
 */
#include "reports/RHabilidProc.h"

#include "core/output/Encabezado.h"
#include "core/output/Salida.h"
#include "core/sheet/RangoAnalisis.h"
#include "platform/ado/Recordset.h"

namespace kstr {

namespace {

// Escapes the text here, so a "<" or "&" in a catalogue description shows as text and cannot break
// the table.
QString Celda(const QString& texto, const QString& atributos = QString()) {
    return CeldaHTM(texto.toHtmlEscaped(), atributos);
}
QString Vacia() { return CeldaHTM(QString()); }
QString Num(double v, const QString& formato) { return Celda(FormatoVB(v, formato)); }
QString Pct(double v) { return Num(v, "###0.00"); }
// IndiceMostrado decides whether the index can be shown; when it returns nothing the cell stays
// empty, which keeps the following columns in place.
QString Indice(double v, bool calculable, const BaseHabilid& b) {
    const std::optional<double> x = IndiceMostrado(v, calculable, b);
    return x ? Pct(*x) : Vacia();
}
// Title c (1-based) of a text holding titles in slices of 16 characters.
QString Rebanada(const QString& texto, int c) { return texto.mid(16 * c - 16, 16).trimmed(); }

// A language outside 1 to 7 gives an empty description, not a read outside the array.
QString Descripcion(const ColCarac& c, int idioma) {
    return idioma >= 1 && idioma <= 7 ? c.Desc[size_t(idioma)].trimmed() : QString();
}

// With a minimum of 1, a characteristic without values is left out; with 0 it is printed too.
bool Pasa(const FiguraHabilid& x, const PaginaHabilid& p) { return double(x.n) >= p.Minimo; }

void TablaLugar(QTextStream& f, const LugarHabilid& l) {
    f << "<p></p>\r\n<table border=1 cellpadding=5>\r\n<tr>" << Celda(l.Producto + "  " + l.DescProducto) << Vacia()
      << Celda(l.Maquina + "  " + l.DescMaquina) << "</tr>\r\n</table>\r\n";
}

// Writes 14 header cells, an empty one and 13 titles, to match the 6 cells of Cabeza and the 8
// that FilaCps adds. CpsTabla gets 4 more for the product and machine cells that its rows begin
// with.
void TituloCps(QTextStream& f, const PaginaHabilid& p) {
    f << "<tr>" << Vacia();
    if (p.Tipo == TipoHabilid::CpsTabla)
        f << Celda(p.Lang ? p.Lang->Texto(p.Idioma, 19, 0) : QString()) << Vacia()
          << Celda(p.Lang ? p.Lang->Texto(p.Idioma, 18, 0) : QString()) << Vacia();
    const QString titulos = p.T(14, 37);
    // Titles 9 and 10 stand over the Cp and Cpk cells, so they come from the chosen index base and
    // not from the text. The others are slices: title 3 is the 16 characters from position 32,
    // counted from 0.
    for (int c = 1; c <= 13; ++c)
        f << Celda(c == 9 ? p.Base.Texto : c == 10 ? p.Base.Texto + "k" : Rebanada(titulos, c));
    f << "</tr>\r\n";
}

// Key, description, count, mean, s and CV: the head of every row.
void Cabeza(QTextStream& f, const FiguraHabilid& x, const PaginaHabilid& p) {
    const ColCarac& c = x.Carac;
    f << Celda(c.Clave.trimmed()) << Celda(Descripcion(c, p.Idioma)) << Num(double(x.n), "#####0")
      << Num(x.Media, c.FmtEstad) << Num(x.S, c.FmtEstad) << Pct(x.CV);
}

// `fila` is the number of the printed row, from 1, so figures left out by Pasa do not disturb the
// stripes. The index and percentage cells stay empty unless the figure is calculable, while the
// limits are printed either way.
void FilaCps(QTextStream& f, const FiguraHabilid& x, const PaginaHabilid& p, const LugarHabilid& l, int fila) {
    const ColCarac& c = x.Carac;
    f << (fila % 2 ? "<tr class=alt>" : "<tr>");
    if (p.Tipo == TipoHabilid::CpsTabla)
        f << Celda(l.Producto) << Celda(l.DescProducto) << Celda(l.Maquina) << Celda(l.DescMaquina);
    Cabeza(f, x, p);
    const bool k = x.Calculable;
    auto pct = [&](double v) { return k ? Pct(v) : Vacia(); };
    const QString& fd = c.FmtDato;
    // "B" prints both limits, "I" the lower one and "S" the upper one. The one-sided kinds put
    // empty cells where the other side and Cp would go, so all three write 8 cells; a new column
    // must be added to each branch and to the titles.
    if (c.Limit == "B") {
        f << Num(x.Lim.LIE, fd) << Num(x.Lim.LME, fd) << Num(x.Lim.LSE, fd) << Indice(x.Cp, k, p.Base)
          << Indice(x.Cpk, k, p.Base) << pct(x.Abajo) << pct(x.Arriba) << pct(x.Suma);
    } else if (c.Limit == "I") {
        f << Num(x.Lim.LIE, fd) << Num(x.Lim.LME, fd) << Vacia() << Vacia() << Indice(x.Cpk, k, p.Base)
          << pct(x.Abajo) << Vacia() << pct(x.Suma);
    } else if (c.Limit == "S") {
        f << Vacia() << Num(x.Lim.LME, fd) << Num(x.Lim.LSE, fd) << Vacia() << Indice(x.Cpk, k, p.Base) << Vacia()
          << pct(x.Arriba) << pct(x.Suma);
    } else {
        f << Vacia();
    }
    f << "</tr>\r\n";
}

void FilaCumple(QTextStream& f, const FiguraHabilid& x, const PaginaHabilid& p, int fila) {
    const ColCarac& c = x.Carac;
    f << (fila % 2 ? "<tr class=alt>" : "<tr>");
    Cabeza(f, x, p);
    const QString& fd = c.FmtDato;
    // Without values there is no smallest or largest one, so the cell is left empty.
    auto extremo = [&](double v) { return x.n > 0 ? Num(v, fd) : Vacia(); };
    if (c.Limit == "B" || c.Limit == "I" || c.Limit == "S") {
        // The percentages split the values into three parts that add up to 100: with PCtl 90 and
        // PEsp 97 the cells read 90, 97 - 90 = 7 and 100 - 97 = 3.
        f << (c.Limit == "S" ? Vacia() : Num(x.Lim.LIE, fd)) << (c.Limit == "I" ? Vacia() : Num(x.Lim.LSE, fd))
          << Num(x.Lim.LIN, c.FmtEstad) << Num(x.Lim.LSN, c.FmtEstad) << extremo(x.Minimo) << extremo(x.Maximo)
          << Pct(x.PCtl) << Pct(x.PEsp - x.PCtl) << Pct(100 - x.PEsp)
          << (x.Calculable ? Pct(x.E) : Vacia()) << Indice(x.Cpk, x.Calculable, p.Base);
    } else {
        f << Vacia();
    }
    f << "</tr>\r\n";
}

void SeccionCumple(QTextStream& f, const PaginaHabilid& p, const std::vector<FiguraHabilid>& figuras) {
    f << "<table border=1 cellpadding=5>\r\n<tr>" << Vacia();
    const QString titulos = p.T(17, 37);
    for (int c = 1; c <= 16; ++c) f << Celda(c == 16 ? p.Base.Texto + "k" : Rebanada(titulos, c));
    f << "</tr>\r\n";
    int fila = 0;
    for (const FiguraHabilid& x : figuras)
        if (Pasa(x, p)) FilaCumple(f, x, p, ++fila);
    // Receives the full list and the same minimum that Pasa applies to the rows.
    const TotalCumple t = TotalDeCumple(figuras, p.Minimo);
    f << "<tr>" << Vacia() << Vacia() << Num(double(t.N), "#####0");
    // The count is the third cell; eight empty cells and the label fill the fourth to the twelfth,
    // so TCtl falls in the thirteenth, under the PCtl of the rows.
    for (int i = 0; i < 8; ++i) f << Vacia();
    f << Celda(p.T(13, 37)) << Pct(t.TCtl) << Pct(t.TEsp - t.TCtl) << Pct(100 - t.TEsp) << Pct(t.TE) << Pct(t.Tk)
      << "</tr>\r\n</table>\r\n";
}

// Prints three rows per characteristic: the daily means ("X"), the daily s ("S") and the daily
// percentages ("%"). The figures of the whole week stand on the first row only.
void SeccionSemanal(QTextStream& f, const PaginaHabilid& p, const std::vector<FiguraHabilid>& figuras) {
    f << "<table border=1 cellpadding=5>\r\n<tr>" << Celda(p.T(20, 37)) << Vacia();
    const QDate inicio = p.Inicio.date();
    // dayOfWeek() gives 1 for Monday to 7 for Sunday, and the remainder turns Sunday into 0, so
    // text 5 is Sunday's and text 11 Saturday's. A period starting on a Wednesday takes texts 8,
    // 9, 10, 11, 5, 6 and 7.
    for (int d = 0; d < 7; ++d) f << Celda(p.T(5 + inicio.addDays(d).dayOfWeek() % 7, 37));
    const QString titulos = p.T(12, 37);
    for (int c = 1; c <= 7; ++c) f << Celda(Rebanada(titulos, c));
    f << "</tr>\r\n";
    for (const FiguraHabilid& x : figuras) {
        if (!Pasa(x, p)) continue;
        const ColCarac& c = x.Carac;
        f << "<tr class=alt>" << Celda(c.Clave.trimmed(), "class=left") << Celda("X");
        for (size_t d = 1; d <= 7; ++d) f << Num(x.Dias[d].Media, c.FmtEstad);
        f << Num(x.Media, c.FmtEstad) << Num(x.S, c.FmtEstad) << Pct(x.CV);
        if (c.Limit == "B" || c.Limit == "I" || c.Limit == "S")
            f << Pct(x.PEsp) << (x.Calculable ? Pct(x.E) : Vacia());
        else
            f << Vacia();
        f << Num(double(x.n), "##0") << Num(double(x.FueraEsp), "##0") << "</tr>\r\n";
        f << "<tr>" << Celda(Descripcion(c, p.Idioma), "class=right") << Celda("S");
        for (size_t d = 1; d <= 7; ++d) f << Num(x.Dias[d].S, c.FmtEstad);
        f << "</tr>\r\n<tr>" << Celda(c.Unidad.trimmed(), "class=right") << Celda("%");
        for (size_t d = 1; d <= 7; ++d) f << Pct(x.Dias[d].PEsp);
        f << "</tr>\r\n<tr></tr>\r\n";
    }
    f << "</table>\r\n";
}

}  // namespace

// Looks the field positions up once, in the order of h.Columnas(), so `j` means the same column in
// `iv` and in Agrega. A column whose field is not in the recordset is skipped, and a row without a
// date or log field still delivers its values.
void LeeFilasHabilid(ado::Recordset& rs, HojaHabilid& h) {
    const int iFecha = rs.IndiceCampo("FECHA"), iBitacora = rs.IndiceCampo("BITACORA");
    std::vector<int> iv;
    for (const ColumnaHabilid& c : h.Columnas()) iv.push_back(rs.IndiceCampo(c.Carac.Clave.trimmed()));
    QString bitacora;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QDateTime fecha = iFecha >= 0 ? rs.Value(iFecha).toDateTime() : QDateTime();
        bitacora = iBitacora >= 0 ? rs.Value(iBitacora).toString() : QString();
        for (size_t j = 0; j < iv.size(); ++j)
            if (iv[j] >= 0) h.Agrega(j, fecha, bitacora, rs.Value(iv[j]));
    }
}

// The two Cps kinds share the default title.
QString TituloHabilid(const PaginaHabilid& p) {
    switch (p.Tipo) {
    case TipoHabilid::Cumple: return p.T(15, 37);
    case TipoHabilid::Semanal: return p.T(16, 37);
    default: return p.T(0, 37);
    }
}

// Makes the heading of a product's combined block, where the machine cells hold two fixed texts in
// the program language, not the report's. Without a language table they stay empty.
LugarHabilid LugarTodas(const PaginaHabilid& p, const QString& producto, const QString& descProducto) {
    LugarHabilid l;
    l.Producto = producto;
    l.DescProducto = descProducto;
    if (p.Lang) {
        l.Maquina = p.Lang->Texto(p.IdiomaPrograma, 14, 36);
        l.DescMaquina = p.Lang->Texto(p.IdiomaPrograma, 15, 36);
    }
    return l;
}

// Must be paired with CierraTablaHabilid; the CpsTabla rows are written between the two calls.
void AbreTablaHabilid(QTextStream& f, const PaginaHabilid& p) {
    f << "<p></p>\r\n<table border=1 cellpadding=5>\r\n";
    TituloCps(f, p);
}

void CierraTablaHabilid(QTextStream& f) { f << "</table>\r\n"; }

// For CpsTabla this writes rows alone and relies on the table being open already. The stripe count
// starts again at 1 in each section.
void SeccionHabilid(QTextStream& f, const PaginaHabilid& p, const LugarHabilid& lugar,
                    const std::vector<FiguraHabilid>& figuras) {
    if (p.Tipo == TipoHabilid::CpsTabla) {
        int fila = 0;
        for (const FiguraHabilid& x : figuras)
            if (Pasa(x, p)) FilaCps(f, x, p, lugar, ++fila);
        return;
    }
    TablaLugar(f, lugar);
    if (p.Tipo == TipoHabilid::Cumple) return SeccionCumple(f, p, figuras);
    if (p.Tipo == TipoHabilid::Semanal) return SeccionSemanal(f, p, figuras);
    f << "<table border=1 cellpadding=5>\r\n";
    TituloCps(f, p);
    int fila = 0;
    for (const FiguraHabilid& x : figuras)
        if (Pasa(x, p)) FilaCps(f, x, p, lugar, ++fila);
    f << "</table>\r\n";
}

// Copies into p_ what the page functions need, so they can work without the report object. Later
// changes to o_ would not reach p_.
InformeHabilid::InformeHabilid(OpcionesHabilid o) : o_(std::move(o)) {
    p_.Tipo = o_.Tipo;
    p_.Base = o_.Base;
    p_.Minimo = o_.Minimo;
    p_.Idioma = o_.Idioma;
    p_.IdiomaPrograma = o_.IdiomaPrograma;
    p_.Lang = o_.Lang;
    p_.Inicio = o_.Desde;
}

void InformeHabilid::Formato(QTextStream& f, const FormatoInforme& formato) {
    producto_ = ProductoHabilid();   // a format that failed before its end leaves no block behind
    CabezaFormato(f, formato, o_.Filtro, o_.Columnas);
    if (o_.Tipo == TipoHabilid::CpsTabla) AbreTablaHabilid(f, p_);
}

// Prints the combined block only from two machines up, since with one it would repeat that
// machine's section. The block is emptied in either case, so the next product starts at zero.
void InformeHabilid::CierraProducto(QTextStream& f) {
    if (producto_.Maquinas() >= 2) SeccionHabilid(f, p_, LugarTodas(p_, clave_, descripcion_), producto_.Bloque(o_.Dat));
    producto_ = ProductoHabilid();
}

void InformeHabilid::Producto(QTextStream& f, const QString& producto) {
    // Has to come before the new key is stored, because the closing section is still headed with
    // the previous product's key and description.
    CierraProducto(f);
    clave_ = producto;
    descripcion_ = DescripcionCatalogo(*o_.CnxConf, "PRO", "PRO", producto, o_.Idioma).value_or(QString(40, u'?'));
}

// Needs Producto to have run, as the section is headed with its key and description.
void InformeHabilid::Hoja(QTextStream& f, HojaInforme& h) {
    EstadoHoja& hoja = h.Sheet.Hoja;
    HojaHabilid cuenta(ColumnasHabilid(hoja, NombresColumnas(o_.Columnas, hoja), o_.Criticidad), o_.Tipo,
                       hoja.TablaSpecs, o_.Desde);
    LeeFilasHabilid(h.Muestras, cuenta);
    // A sheet without values writes nothing and does not count as a machine in the product's
    // block.
    if (cuenta.Total() == 0) return;
    const std::vector<FiguraHabilid> figuras = cuenta.Figuras(o_.Base, o_.Dat);
    const QString maquina = h.Sheet.Maquina;
    const QString desc =
        DescripcionCatalogo(*o_.CnxConf, "MAQ", "MAQ", maquina, o_.Idioma).value_or(QString(25, u'?'));
    SeccionHabilid(f, p_, {clave_, descripcion_, maquina, desc}, figuras);
    // Weekly figures are not gathered, so that kind prints no combined block.
    if (o_.Tipo != TipoHabilid::Semanal) producto_.Agrega(figuras);
}

void InformeHabilid::FinFormato(QTextStream& f, const FormatoInforme&) {
    // No further product arrives to close the last one, so it is done here, and before the table
    // is closed because the CpsTabla block is made of rows inside it.
    CierraProducto(f);
    if (o_.Tipo == TipoHabilid::CpsTabla) CierraTablaHabilid(f);
}

}  // namespace kstr
