// The capability report's sections, written from figures with the shipped language table and
// read back cell by cell.
#include "core/EntornoPrueba.h"
#include "core/output/Salida.h"
#include "core/settings/InitIdioma.h"
#include "core/sheet/ColumnaCarac.h"
#include "reports/RHabilidProc.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace kstr;

namespace {

// Tests the writing of the capability report's sections without a plant or a scope. Figuras turns
// plain numbers into computed figures through HojaHabilid, Pagina::Escribe has SeccionHabilid
// write them as HTML into a string, and Filas cuts that string back into cells for comparison. The
// kind and basis given to Figuras and to Pagina have to agree, since one side computes what the
// other lays out. This start date feeds both: it dates the values and decides which weekday opens
// the weekly section.
const QDateTime kInicio(QDate(2026, 12, 23), QTime(6, 0));   // a Wednesday

// The page settings together with the language table they point to. p.Lang is the address of the
// member lang, so a copy of a Pagina would still read the table of the one it was copied from.
struct Pagina {
    test::EntornoPrueba t;
    TablaIdioma lang;
    PaginaHabilid p;
    explicit Pagina(TipoHabilid tipo, const QString& base = "CP", int idioma = 1) {
        // Needed only while the language table is loaded; nothing keeps it after the constructor.
        InteraccionGuion ui;
        InitIdioma(t.planta.Zul(), "KT", lang, ui);
        p.Tipo = tipo;
        p.Base = BaseHabilid::De(base);
        p.Idioma = p.IdiomaPrograma = idioma;
        p.Lang = &lang;
        p.Inicio = kInicio;
    }
    QString Escribe(const std::vector<FiguraHabilid>& figuras, const LugarHabilid& l = {"P1", "Pieza", "M1", "Torno"}) {
        QString s;
        QTextStream f(&s);
        SeccionHabilid(f, p, l, figuras);
        f.flush();
        return s;
    }
};

// The cells of each row, tags and entities left as written.
std::vector<QStringList> Filas(const QString& html) {
    std::vector<QStringList> r;
    // Attributes are allowed in both tags, so rows with a class are found too. The dot does not
    // match a line break, so a row is seen only if it is written on one line. A row with no td
    // gives an empty list and is not dropped, which the weekly spacer relies on.
    static const QRegularExpression tr("<tr[^>]*>(.*?)</tr>"), td("<td[^>]*>(.*?)</td>");
    for (auto m = tr.globalMatch(html); m.hasNext();) {
        QStringList celdas;
        const QString fila = m.next().captured(1);
        for (auto c = td.globalMatch(fila); c.hasNext();) celdas << c.next().captured(1);
        r.push_back(celdas);
    }
    return r;
}

ColCarac Carac(const QString& clave, const QString& limite, int decim = 2) {
    ColCarac c;
    c.Clave = clave;
    c.Limit = limite;
    c.Anali = "V";
    c.TSubG = 1;
    c.Decim = int16_t(decim);
    // The statistics get one decimal more than the data: with 2 decimals a limit reads 9.50 and a
    // mean 11.000.
    c.FmtDato = FmtDatoDe(decim);
    c.FmtEstad = FmtEstadDe(decim);
    // The angle brackets show whether the text is escaped in the page.
    c.Desc[1] = "Diametro <ext>";
    c.Unidad = "mm";
    return c;
}

std::vector<FiguraHabilid> Figuras(const std::vector<std::pair<ColCarac, std::vector<double>>>& cols, TipoHabilid tipo,
                                   const QString& base, const EntornoDat& e, double lie = 8, double lse = 14) {
    std::vector<ColumnaHabilid> c;
    // Column numbers start at 1, while Agrega below takes the position in the list, from 0.
    for (size_t i = 0; i < cols.size(); ++i) c.push_back({int(i) + 1, cols[i].first});
    TablaSpecsRec specs;
    // One entry more than there are columns, because the limits are looked up by column number and
    // entry 0 stays unused.
    specs.Columna.resize(cols.size() + 1);
    for (size_t i = 1; i <= cols.size(); ++i)
        specs.Columna[i] = {{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), lie, (lie + lse) / 2, lse, lie, (lie + lse) / 2, lse}};
    // The single set of limits dates from 1900 and so is in force for every value. Tolerance and
    // control limits are given the same numbers, centred between lie and lse.
    HojaHabilid h(c, tipo, specs, kInicio);
    // Values are a minute apart from the start, so short lists fall wholly within the first day of
    // the week.
    for (size_t j = 0; j < cols.size(); ++j)
        for (size_t i = 0; i < cols[j].second.size(); ++i)
            h.Agrega(j, kInicio.addSecs(qint64(i) * 60), QString(), cols[j].second[i]);
    return h.Figuras(BaseHabilid::De(base), e);
}

}  // namespace

// The same three values, mean 11 and s = 1, under each limit kind. With limits 9.5 and 12.5, Cp is
// 3 / 6 = 0.5, and each limit lies 1.5 s from the mean, which leaves 6.68 % beyond it.
TEST(RHabilidProc, CapabilityRowsByLimitKindAndBasis) {
    Pagina g(TipoHabilid::Cps, "1/PP");
    const auto f = Figuras({{Carac("DIAM", "B"), {10, 12, 11}},
                            {Carac("ALTO", "I"), {10, 12, 11}},
                            {Carac("ANCHO", "S"), {10, 12, 11}},
                            {Carac("PESO", "N"), {10, 12, 11}},
                            {Carac("FIJO", "B"), {11, 11, 11}}},
                           TipoHabilid::Cps, "1/PP", g.t.e, 9.5, 12.5);
    const auto filas = Filas(g.Escribe(f));
    ASSERT_EQ(filas.size(), 7u);   // place, titles, five rows
    EXPECT_EQ(filas[0], (QStringList{"P1  Pieza", "", "M1  Torno"}));
    ASSERT_EQ(filas[1].size(), 14);
    EXPECT_EQ(filas[1][9], "1/PP");
    EXPECT_EQ(filas[1][10], "1/PPk");
    EXPECT_EQ(filas[1][1], QString::fromUtf8("Descripción"));
    // Cp 0.5 and Cpk 0.5 are written as 2.00 under a reciprocal basis; the description escaped.
    EXPECT_EQ(filas[2], (QStringList{"DIAM", "Diametro &lt;ext&gt;", "3", "11.000", "1.000", "9.09", "9.50", "11.00",
                                     "12.50", "2.00", "2.00", "6.68", "6.68", "13.36"}));
    // Lower limit only: the upper limit, Cp and the upper share stay empty, and the total share is
    // the lower one alone.
    EXPECT_EQ(filas[3].mid(6), (QStringList{"9.50", "11.00", "", "", "2.00", "6.68", "", "6.68"}));
    EXPECT_EQ(filas[4].mid(6), (QStringList{"", "11.00", "12.50", "", "2.00", "", "6.68", "6.68"}));
    EXPECT_EQ(filas[5].size(), 7);   // limit kind N: key, description, count, mean, s, CV, one empty cell
    EXPECT_EQ(filas[5][6], "");
    // s = 0: count, mean and limits as they are; indices and shares not computable.
    EXPECT_EQ(filas[6], (QStringList{"FIJO", "Diametro &lt;ext&gt;", "3", "11.000", "0.000", "0.00", "9.50", "11.00",
                                     "12.50", "", "", "", "", ""}));
}

TEST(RHabilidProc, WithinBasisTitlesAndValues) {
    Pagina g(TipoHabilid::Cps, "CP");
    const auto f = Figuras({{Carac("DIAM", "B", 3), {10, 12, 11}}}, TipoHabilid::Cps, "CP", g.t.e);
    const auto filas = Filas(g.Escribe(f));
    EXPECT_EQ(filas[1][9], "CP");
    EXPECT_EQ(filas[1][10], "CPk");
    // Three decimals in the data give four in the statistics.
    EXPECT_EQ(filas[2][4], "1.3298");   // (2 + 1) / 2 / 1.128
    // (14 - 8) / (6 * 1.3298) = 0.752.
    EXPECT_EQ(filas[2][9], "0.75");
}

TEST(RHabilidProc, MinimumCountLeavesRowsOut) {
    Pagina g(TipoHabilid::Cps);
    const auto f = Figuras({{Carac("DIAM", "B"), {10, 12, 11, 13}}, {Carac("VACIA", "B"), {}}}, TipoHabilid::Cps,
                           "CP", g.t.e);
    // The minimum is applied when the section is written, not when the figures are made, so the
    // same figures serve both halves of the test. Four values are below 5 and so is the empty
    // column.
    g.p.Minimo = MinimoHabilid("5");
    EXPECT_EQ(Filas(g.Escribe(f)).size(), 2u);   // place and titles only
    // An empty text sets no minimum: even the column without values gets its row, with zeros.
    g.p.Minimo = MinimoHabilid("");
    const auto filas = Filas(g.Escribe(f));
    ASSERT_EQ(filas.size(), 4u);
    EXPECT_EQ(filas[3].mid(0, 6), (QStringList{"VACIA", "Diametro &lt;ext&gt;", "0", "0.000", "0.000", "0.00"}));
}

TEST(RHabilidProc, TableKindWritesPlaceCellsAndTheFormatTable) {
    Pagina g(TipoHabilid::CpsTabla);
    const auto f = Figuras({{Carac("DIAM", "B"), {10, 12, 11}}, {Carac("ALTO", "B"), {10, 12, 11}}},
                           TipoHabilid::CpsTabla, "CP", g.t.e);
    QString s;
    QTextStream o(&s);
    // In this kind the sections write bare rows, so the caller opens one table before the first
    // section and closes it after the last. The counts of table tags below hold it to that.
    AbreTablaHabilid(o, g.p);
    SeccionHabilid(o, g.p, {"P1", "Pieza", "M1", "Torno"}, f);
    SeccionHabilid(o, g.p, LugarTodas(g.p, "P1", "Pieza"), f);
    CierraTablaHabilid(o);
    o.flush();
    EXPECT_EQ(s.count("<table"), 1);
    EXPECT_EQ(s.count("</table>"), 1);
    const auto filas = Filas(s);
    ASSERT_EQ(filas.size(), 5u);
    // Four place cells go before the usual 14, which moves the basis title from position 9 to 13.
    ASSERT_EQ(filas[0].size(), 18);
    EXPECT_EQ(filas[0][1], g.lang.Texto(1, 19, 0));
    EXPECT_EQ(filas[0][3], g.lang.Texto(1, 18, 0));
    EXPECT_EQ(filas[0][13], "CP");
    EXPECT_EQ(filas[1].mid(0, 5), (QStringList{"P1", "Pieza", "M1", "Torno", "DIAM"}));
    // Row 3 is the first of the second section, where LugarTodas puts the all-machines texts in
    // place of the machine's key and name.
    EXPECT_EQ(filas[3][2], g.lang.Texto(1, 14, 36));
    EXPECT_EQ(filas[3][3], g.lang.Texto(1, 15, 36));
    // Rows alternate afresh in each section.
    EXPECT_TRUE(s.contains("<tr class=alt><td>P1</td><td>Pieza</td><td>M1</td>"));
    EXPECT_EQ(s.count("<tr class=alt>"), 2);
}

TEST(RHabilidProc, ComplianceSectionAndTotalRow) {
    Pagina g(TipoHabilid::Cumple, "PP");
    std::vector<double> diez(10, 11), treinta;
    diez[0] = 10;
    // Three values of 20 lie above the limit 14 and the other 27 run through 10, 11 and 12, so 27
    // / 30 = 90 % are inside.
    for (int i = 0; i < 30; ++i) treinta.push_back(i < 3 ? 20 : 10 + i % 3);
    const auto f = Figuras({{Carac("A", "B"), diez}, {Carac("B", "B"), treinta}, {Carac("N", "N"), {1, 2}}},
                           TipoHabilid::Cumple, "PP", g.t.e, 8, 14);
    const auto filas = Filas(g.Escribe(f));
    ASSERT_EQ(filas.size(), 6u);   // place, titles, three rows, total
    ASSERT_EQ(filas[1].size(), 17);
    EXPECT_EQ(filas[1][16], "PPk");
    ASSERT_EQ(filas[2].size(), 17);
    // Smallest and largest value, then the shares: 90 inside the control limits, nothing more
    // between those and the tolerance, 10 outside.
    EXPECT_EQ(filas[3].mid(10, 6), (QStringList{"10.00", "20.00", "90.00", "0.00", "10.00", filas[3][15]}));
    EXPECT_EQ(filas[4].size(), 7);
    const auto& total = filas[5];
    ASSERT_EQ(total.size(), 17);
    // 10 + 30 + 2: the column without limits counts in the total as well.
    EXPECT_EQ(total[2], "42");
    EXPECT_EQ(total[11], g.lang.Texto(1, 13, 37));
    // T_ctl over the 42 values; T_spec: 10 at 100 and 30 at 90 beside 2 at 100.
    // Control limits equal the tolerance limits here; the column without limits is out
    // of control below 8 all the same.
    const double tEsp = (100.0 * 10 + 90 * 30 + 100 * 2) / 42, tCtl = (100.0 * 10 + 90 * 30) / 42;
    EXPECT_EQ(total[12], FormatoVB(tCtl, "###0.00"));
    EXPECT_EQ(total[13], FormatoVB(tEsp - tCtl, "###0.00"));
    EXPECT_EQ(total[14], FormatoVB(100 - tEsp, "###0.00"));
}

TEST(RHabilidProc, ComplianceTotalOfTenAndThirty) {
    Pagina g(TipoHabilid::Cumple, "PP");
    std::vector<double> diez(10, 11), treinta;
    diez[0] = 10;
    for (int i = 0; i < 30; ++i) treinta.push_back(i < 3 ? 20 : 10 + i % 3);
    const auto f = Figuras({{Carac("A", "B"), diez}, {Carac("B", "B"), treinta}}, TipoHabilid::Cumple, "PP", g.t.e);
    const auto total = Filas(g.Escribe(f)).back();
    EXPECT_EQ(total[2], "40");
    // (10 * 100 + 30 * 90) / 40 = 92.5. A plain mean of the two columns would give 95, so this
    // fixes the weighting by count.
    EXPECT_EQ(total[12].toDouble() + total[13].toDouble(), 92.5);
    EXPECT_EQ(total[14], "7.50");
}

TEST(RHabilidProc, WeekSectionStartsOnTheStartDay) {
    Pagina g(TipoHabilid::Semanal, "PP");
    const auto f = Figuras({{Carac("DIAM", "B"), {10, 12, 11}}, {Carac("PESO", "N"), {5}}}, TipoHabilid::Semanal,
                           "PP", g.t.e);
    const auto filas = Filas(g.Escribe(f));
    ASSERT_EQ(filas.size(), 10u);   // place, titles, two columns of three rows and a spacer
    ASSERT_EQ(filas[1].size(), 16);
    EXPECT_EQ(filas[1][2], QString::fromUtf8("Miércoles"));
    // Seven day columns, positions 2 to 8, so a week opened on Wednesday closes on Tuesday.
    EXPECT_EQ(filas[1][8], "Martes");
    ASSERT_EQ(filas[2].size(), 16);
    // All values fall on the first day. A day without values shows a mean of 0.000 here, and
    // 100.00 in the percentage row below.
    EXPECT_EQ(filas[2].mid(0, 4), (QStringList{"DIAM", "X", "11.000", "0.000"}));
    EXPECT_EQ(filas[2].mid(12), (QStringList{"100.00", filas[2][13], "3", "0"}));
    EXPECT_EQ(filas[3].mid(0, 3), (QStringList{"Diametro &lt;ext&gt;", "S", "1.000"}));
    EXPECT_EQ(filas[4].mid(0, 4), (QStringList{"mm", "%", "100.00", "100.00"}));
    EXPECT_TRUE(filas[5].isEmpty());
    EXPECT_EQ(filas[6].size(), 15);   // limit kind N: one empty cell for the two shares

    // The figures carry no language, so those made for the first page serve here; only the page's
    // language changes the day names.
    Pagina en(TipoHabilid::Semanal, "PP", 2);
    EXPECT_EQ(Filas(en.Escribe(f))[1][2], "Wednesday");
}

TEST(RHabilidProc, TitlesByKind) {
    Pagina g(TipoHabilid::Cumple);
    EXPECT_EQ(TituloHabilid(g.p), g.lang.Texto(1, 15, 37));
    g.p.Tipo = TipoHabilid::Semanal;
    EXPECT_EQ(TituloHabilid(g.p), g.lang.Texto(1, 16, 37));
    g.p.Tipo = TipoHabilid::CpsTabla;
    EXPECT_EQ(TituloHabilid(g.p), g.lang.Texto(1, 0, 37));
    // Guards the comparisons above, which would also hold if the language table gave empty texts
    // on both sides.
    EXPECT_FALSE(TituloHabilid(g.p).isEmpty());
}
