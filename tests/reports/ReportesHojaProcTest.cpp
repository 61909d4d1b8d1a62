// The three sheet reports on rows of a real sheet file: one table of (values, subgroup size,
// limit kind) against the figures of each page, the pages' HTML checked for escaping, the
// Pareto's groups, and the report file's name and deletion.
#include "core/HojaPrueba.h"
#include "core/output/Salida.h"
#include "reports/ReportesHojaProc.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// A test first calls Hoja to build the sheet file, then Filas for the rows of a report. hp.h, the
// sheet's description, is passed to the reports from memory, so a test may change it after Hoja.
class Paginas : public ::testing::Test {
protected:
    // A sheet with X (variables, 4 decimals of statistics), TXT (a text column) and TAM (a
    // size column), holding `valores` of X on consecutive days of 2024.
    void Hoja(const std::vector<QVariant>& valores, int k, const char* limite, const QStringList& extra = {}) {
        // The recordset is closed and the connection dropped before the file is removed, so
        // nothing holds the old sheet when a test builds several in turn.
        if (rs.IsOpen()) rs.Close();
        c.reset();
        QFile::remove(hp.Ubica());
        hp.Columnas({{"X", "V", 9}, {"TXT", "L", 30}, {"TAM", "V", 9}});
        // Columnas is counted from 1 here: 1 is X, 2 is TXT and 3 is TAM.
        hp.h.Columnas[1].TSubG = int16_t(k);
        hp.h.Columnas[1].Limit = limite;
        hp.h.Columnas[1].Decim = 1;
        hp.h.Columnas[1].FmtEstad = "0.0000";
        QStringList s = {"ALTER TABLE Datos ADD [X] DOUBLE", "ALTER TABLE Datos ADD [TXT] VARCHAR(30)",
                         "ALTER TABLE Datos ADD [TAM] DOUBLE"};
        // Row i is dated on day i of January, written with two digits, so up to 31 values give
        // valid dates. A null QVariant becomes NULL in X, and TAM stays unset.
        for (size_t i = 0; i < valores.size(); ++i)
            s << QString("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, X, TXT) VALUES "
                         "(%1, '2024-01-%2 08:00:00', 'A', 'OP', NULL, 0, %3, NULL)")
                     .arg(i + 1)
                     .arg(i + 1, 2, 10, QChar('0'))
                     .arg(valores[i].isNull() ? "NULL" : valores[i].toString());
        // The extra statements run after the inserts, so a test's UPDATE finds the rows already
        // there.
        hp.CreaHoja(s + extra);
    }
    std::unique_ptr<ado::Connection> c;
    // Opens the rows anew for each report, from the first one on. The order by date and then N
    // decides which values fall together in a subgroup.
    ado::Recordset& Filas() {
        c = hp.Abre();
        rs = ado::Recordset();
        rs.Open("SELECT * FROM Datos ORDER BY FECHA, N", *c);
        return rs;
    }
    test::HojaPrueba hp;
    ado::Recordset rs;
};

TEST_F(Paginas, DataSheetFiguresByValuesSubgroupAndLimitKind) {
    struct Caso {
        const char* nombre;
        std::vector<QVariant> valores;
        int k;
        const char* limite;
        long subgrupos;
        double sumaRangos;
        std::optional<double> rangoMedio, sigma, pp, ppk, cp;
        const char* celdaSigma;
    } casos[] = {
        {"k 1: ranges of consecutive values", {10, 12, 11}, 1, "S", 3, 3, 1.5, 1.5 / 1.128, std::nullopt,
         (14 - 11) / 1.0 / 3, std::nullopt, "<td>1.3298</td>"},
        {"k 5 and 12 values: two subgroups, the last two in no range",
         {1, 2, 3, 4, 5, 2, 2, 2, 2, 2, 100, -100}, 5, "B", 2, 4 + 0, 2, 2 / 2.326, 0.0, 0.0, 4 / (6 * (2 / 2.326)),
         "<td>0.8598</td>"},
        {"no value: no subgroup, empty sigma", {QVariant()}, 3, "B", 0, 0, std::nullopt, std::nullopt, 0, 0, std::nullopt,
         "<td></td>"},
    };
    for (Caso& c : casos) {
        Hoja(c.valores, c.k, c.limite);
        // The same limits stand in every entry: upper 14, centre 12, lower 10. For kind B the Cp
        // of case 2 is therefore (14 - 10) / (6 * 0.8598).
        std::vector<LimitesReporte> lim(4, LimitesReporte{14, 12, 10});
        OpcionesRHoja o;
        o.Cp = o.Pp = true;
        TextosRHoja t;
        // Each caption carries its own number, so a row can be found in the HTML by it.
        for (int i = 0; i < 18; ++i) t.Item[size_t(i)] = QString("[34.%1]").arg(i);
        QString html;
        QTextStream s(&html);
        const auto r = CuerpoRHoja(s, Filas(), hp.h, "?X ?TXT ", o, t, lim);
        s.flush();
        // One result for each column named in the list, in that order: X, then TXT.
        ASSERT_EQ(r.size(), 2u) << c.nombre;
        EXPECT_EQ(r[0].Subgrupos, c.subgrupos) << c.nombre;
        EXPECT_DOUBLE_EQ(r[0].SumaRangos, c.sumaRangos) << c.nombre;
        EXPECT_EQ(r[0].RangoMedio.has_value(), c.rangoMedio.has_value()) << c.nombre;
        if (c.rangoMedio) {
            EXPECT_DOUBLE_EQ(*r[0].RangoMedio, *c.rangoMedio) << c.nombre;
        }
        if (c.sigma) {
            EXPECT_NEAR(*r[0].SigmaCp, *c.sigma, 1e-9) << c.nombre;
        }
        EXPECT_EQ(r[0].Cp.has_value(), c.cp.has_value()) << c.nombre;
        // Pp is present for kind B even in the case without values, whereas Cp needs a mean range
        // and is left out there.
        EXPECT_EQ(r[0].Pp.has_value(), std::string(c.limite) == "B") << c.nombre;
        // The sigma of X is the fifth cell of the row, after the blank first cell, the caption and
        // two more blank ones.
        EXPECT_TRUE(html.contains("<tr><td></td><td>[34.10] (Cp) :</td><td></td><td></td>" + QString(c.celdaSigma)))
            << c.nombre << html.toStdString();
        // A text column takes part in the page but adds no values to the figures.
        EXPECT_EQ(r[1].n, 0) << c.nombre;
    }
}

TEST_F(Paginas, LimitKindSLeavesTheLowerSideEmpty) {
    Hoja({10, 12, 11}, 1, "S");
    std::vector<LimitesReporte> lim(4, LimitesReporte{14, 12, 10});
    OpcionesRHoja o;
    o.Cp = o.Pp = true;
    TextosRHoja t;
    for (int i = 0; i < 18; ++i) t.Item[size_t(i)] = QString("[34.%1]").arg(i);
    QString html;
    QTextStream s(&html);
    const auto r = CuerpoRHoja(s, Filas(), hp.h, "?X ", o, t, lim);
    s.flush();
    // Returns the row from its caption cell up to its closing tag, without the blank cell before
    // the caption. The end is searched from the caption on, so a caption that begins like another
    // is still matched whole by its closing </td>.
    auto fila = [&](const QString& etiqueta) {
        const qsizetype a = html.indexOf("<td>" + etiqueta + "</td>");
        return html.mid(a, html.indexOf("</tr>", a) - a);
    };
    // The upper limit has one decimal, from Decim, while the mean 11.0000 below has four, from
    // FmtEstad. The lower limit's row is blank, and so are Pp and Cp, which need both sides.
    EXPECT_EQ(fila("[34.11]"), "<td>[34.11]</td><td></td><td></td><td>14.0</td>");
    EXPECT_EQ(fila("[34.12]"), "<td>[34.12]</td><td></td><td></td><td></td>");
    EXPECT_EQ(fila("[34.4] (Pp) :"), "<td>[34.4] (Pp) :</td><td></td><td></td><td></td>");
    EXPECT_EQ(fila("[34.4] (Cp) :"), "<td>[34.4] (Cp) :</td><td></td><td></td><td></td>");
    EXPECT_EQ(fila("[34.5] (Ppk) :"), "<td>[34.5] (Ppk) :</td><td></td><td></td><td>1.000</td>");   // (14 - 11) / 1 / 3
    EXPECT_EQ(fila("[34.7]"), "<td>[34.7]</td><td></td><td></td><td>3</td>");
    EXPECT_EQ(fila("[34.9]"), "<td>[34.9]</td><td></td><td></td><td>11.0000</td>");
    EXPECT_FALSE(r[0].Pp.has_value());
    EXPECT_FALSE(r[0].Cp.has_value());
    // Cpk divides by the sigma of the mean range, 1.5 / 1.128, and gives about 0.752; Ppk above
    // uses the deviation of the values, 1, and gives 1.000.
    EXPECT_NEAR(*r[0].Cpk, (14 - 11) / (1.5 / 1.128) / 3, 1e-12);
}

TEST_F(Paginas, EveryTextOfThePageIsEscaped) {
    // The texts reach the page by different ways: log, text column and operator from the rows, the
    // unit from the sheet's description and the caption N from the report's texts. Each has to be
    // escaped on its own path.
    Hoja({5}, 1, "B", {"UPDATE Datos SET BITACORA = 'a<b & \"c\"', TXT = '<i>x</i>', OPERADOR = 'O&P'"});
    hp.h.Columnas[2].Unidad = "m<m>";
    OpcionesRHoja o;
    o.Bitacora = true;
    TextosRHoja t;
    t.N = "N<";
    QString html;
    QTextStream s(&html);
    CuerpoRHoja(s, Filas(), hp.h, "?X ?TXT ", o, t, {});
    s.flush();
    EXPECT_TRUE(html.contains("<td class=left>a&lt;b &amp; &quot;c&quot;</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>&lt;i&gt;x&lt;/i&gt;</td>"));
    EXPECT_TRUE(html.contains("<td>O&amp;P</td>"));
    EXPECT_TRUE(html.contains("<td>m&lt;m&gt;</td>"));
    EXPECT_TRUE(html.contains("<td width=200>N&lt;</td>"));
    // Holds for the whole page, so the page's own markup must not use this tag either.
    EXPECT_FALSE(html.contains("<i>"));
}

TEST_F(Paginas, MeansRangesAndMovingRanges) {
    struct Caso {
        std::vector<QVariant> valores;
        int k;
        std::vector<double> m, r;
        std::vector<std::optional<double>> mr;
        bool resumen;
        double promM, promS, promR, promMR, desvM;
    } casos[] = {
        {{1, 2, 3, 4, 5, 6, 7}, 3, {2, 5}, {2, 2}, {std::nullopt, 3}, true, 3.5, 1, 2, 3, std::sqrt(4.5)},
        {{10, QVariant(), 12, 11}, 1, {10, 12, 11}, {0, 0, 0}, {std::nullopt, 2, 1}, true, 11, 0, 0, 1.5, 1},
        {{1, 2, 3, 4}, 3, {2}, {2}, {std::nullopt}, false, 0, 0, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        Hoja(c.valores, c.k, "B");
        const ResultadoXSR x = CalculaXSR(Filas(), "X", c.k);
        ASSERT_EQ(x.Filas.size(), c.m.size());
        for (size_t i = 0; i < c.m.size(); ++i) {
            EXPECT_DOUBLE_EQ(x.Filas[i].m, c.m[i]);
            EXPECT_DOUBLE_EQ(x.Filas[i].r, c.r[i]);
            // The first row has no row before it, so its moving range is empty and not 0; PromMR
            // averages the others alone.
            EXPECT_EQ(x.Filas[i].mr, c.mr[i]);
        }
        EXPECT_EQ(x.Resumen, c.resumen);
        EXPECT_DOUBLE_EQ(x.PromM, c.promM);
        EXPECT_DOUBLE_EQ(x.PromS, c.promS);
        EXPECT_DOUBLE_EQ(x.PromR, c.promR);
        EXPECT_DOUBLE_EQ(x.PromMR, c.promMR);
        EXPECT_NEAR(x.DesvM, c.desvM, 1e-12);
    }
    // The date shown for a subgroup is its last value's; the 7 makes no row.
    Hoja({1, 2, 3, 4, 5, 6, 7}, 3, "B");
    const ResultadoXSR x = CalculaXSR(Filas(), "X", 3);
    // Value 6 closes the second subgroup and was entered on 6 January.
    EXPECT_EQ(x.Filas[1].Fecha.date(), QDate(2024, 1, 6));
    std::array<QString, 9> tit;
    // The captions are counted from 1; entry 0 stays empty.
    for (int j = 1; j <= 8; ++j) tit[size_t(j)] = QString("T%1").arg(j);
    QString html;
    QTextStream s(&html);
    EscribeXSR(s, x, tit, "Prom", "Desv", "0.00");
    s.flush();
    EXPECT_TRUE(html.contains("<tr><td>2</td><td>6/01/2024 08:00</td><td>A</td><td>OP</td><td>5.00</td><td>1.00</td>"
                              "<td>2.00</td><td>3.00</td></tr>"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("<td>Prom</td><td>3.50</td><td>1.00</td><td>2.00</td><td>3.00</td>"));
}

TEST_F(Paginas, FreeParetoGroupsByMonthAndListsEveryGroup) {
    Hoja({5, 3, 0, -2}, 1, "B");
    // Dates in two months: days 1 and 2 of January, then February and March.
    hp.Abre()->Execute("UPDATE Datos SET FECHA = '2024-02-10 08:00:00' WHERE N = 3");
    hp.Abre()->Execute("UPDATE Datos SET FECHA = '2024-03-10 08:00:00' WHERE N = 4");
    // The 7 is the length of the key cut from the date: "2024-01" is year and month, and 4 further
    // down leaves just the year. A key without a name in the list gets "." as its description.
    ResultadoRPareto r = CalculaRPareto(Filas(), hp.h, 1, "FECHA", "TAM", 1, 7, {{"2024-01", "Enero"}});
    ASSERT_EQ(r.Grupos.size(), 3u);
    EXPECT_EQ(r.Grupos[0].Clave, "2024-01");
    EXPECT_EQ(r.Grupos[0].Desc, "Enero");
    // 5 and 3 fall in January and add up to 8. TAM was not filled in, so the sizes total 0.
    EXPECT_DOUBLE_EQ(r.Grupos[0].Total, 8);
    EXPECT_EQ(r.Grupos[2].Desc, ".");
    EXPECT_DOUBLE_EQ(r.TotalTamano, 0);
    std::array<QString, 8> tit;
    for (int j = 1; j <= 7; ++j) tit[size_t(j)] = QString("T%1").arg(j);
    QString html;
    QTextStream s(&html);
    EscribeRPareto(s, r, tit, "Tam", "FECHA", "TAM", "X");
    s.flush();
    // Groups of 0 and below are not listed; without sizes every share of size is 0.00 %.
    EXPECT_TRUE(html.contains("<tr class=alt><td>1</td><td class=left>2024-01 Enero</td><td>8</td><td>0.00%</td>"
                              "<td>0.0</td><td>133.33%</td><td>133.33%</td></tr>"))
        << html.toStdString();
    EXPECT_FALSE(html.contains("<td>2</td>"));
    EXPECT_FALSE(html.contains("2024-03"));
    EXPECT_TRUE(html.contains("<tr><td></td><td></td><td>8</td><td>0.00%</td><td>0.0</td></tr>"));
    // By year.
    EXPECT_EQ(CalculaRPareto(Filas(), hp.h, 1, "FECHA", "TAM", 1, 4, {}).Grupos.size(), 1u);

    // 2,000 distinct keys all become groups and are all listed.
    QStringList filas;
    // N is i + 10 and also makes the key, so i = 1 gives K11 with value 1 and i = 2000 gives K2010
    // with value 2000. The largest group is therefore K2010 and the last row is K11.
    for (int i = 1; i <= 2000; ++i)
        filas << QString("INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, FLAGS, X, TXT, TAM) VALUES "
                         "(%1, '2024-04-01 08:00:00', 'A', 'OP', 0, %2, 'K%1', 1)")
                     .arg(i + 10)
                     .arg(i);
    Hoja({}, 1, "B", filas);
    r = CalculaRPareto(Filas(), hp.h, 1, "TXT", "TAM", 1, 15, {});
    ASSERT_EQ(r.Grupos.size(), 2000u);
    EXPECT_EQ(r.Grupos[0].Clave.trimmed(), "K2010");
    EXPECT_DOUBLE_EQ(r.TotalTamano, 2000);
    QString todas;
    QTextStream s2(&todas);
    EscribeRPareto(s2, r, tit, "Tam", "TXT", "TAM", "X");
    s2.flush();
    EXPECT_TRUE(todas.contains("<td>2000</td><td class=left>K11 ")) << todas.right(600).toStdString();
}

// A page written into a file (straight to the file) holds the bytes of the same page written
// into a text, around what the stream held before and writes after.
TEST_F(Paginas, AFileGetsTheBytesOfThePageAsText) {
    // Covers what could differ between the two ways of writing: accented letters, curly quotes, a
    // character beyond 16 bits, a null value, and texts that are blank or have blanks around them.
    Hoja({5, 5.25, QVariant(), 7}, 2, "B",
         {"UPDATE Datos SET BITACORA = 'bitácora <ñ> “x”', TXT = 'Ñandú & 😀', OPERADOR = ' Señor ' WHERE N = 2",
          "UPDATE Datos SET TXT = '  ', TURNO = ' ' WHERE N = 3"});
    OpcionesRHoja o;
    o.Bitacora = o.Sumas = o.Cp = o.Pp = true;
    TextosRHoja t;
    t.N = "Nº", t.Bitacora = "Bitácora";
    const std::vector<LimitesReporte> lim(3, LimitesReporte{9, 6, 3});
    QString html;
    {
        QTextStream s(&html);
        s << "<p>antes é</p>\r\n";
        CuerpoRHoja(s, Filas(), hp.h, "?X ?TXT ", o, t, lim);
        CierraPagina(s);
    }
    QTemporaryDir d;
    QFile f(d.path() + "/p.htm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    {
        // The stream lives in this block alone: its end writes out what is still buffered before
        // the file is closed and read back. The text put in first must come out ahead of the page.
        QTextStream s(&f);
        s << "<p>antes é</p>\r\n";
        CuerpoRHoja(s, Filas(), hp.h, "?X ?TXT ", o, t, lim);
        CierraPagina(s);
    }
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so its line ends stay as written and the bytes
    // can be compared directly with the UTF-8 of the text.
    EXPECT_EQ(f.readAll(), html.toUtf8());
    EXPECT_TRUE(html.contains("<td class=left>bitácora &lt;ñ&gt; “x”</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td>Ñandú &amp; 😀</td>"));
    EXPECT_TRUE(html.contains("<td>Señor</td>"));
}

TEST(FijoVB, WritesWhatFormatoVBWritesForFixedPatterns) {
    // Chosen around the hard spots of rounding: halves, decimals such as 2.675 and 1.005 that have
    // no exact binary form, a carry into a new digit as in 9.9995, and small negatives that round
    // to zero.
    std::vector<double> valores = {0, -0.0, 2.675, -2.5, 0.5, 9.9995, -0.0004, 0.0005, 1e-9, 123456789.125, 99.95,
                                   -99.95, 1e14 + 0.5, 0.045, 1.005, -1.005, 7, 1234.5678};
    std::mt19937 azar(7);
    std::uniform_real_distribution<double> exponente(-8, 12), signo(-1, 1);
    // The exponent is drawn evenly from -8 to 12, so tiny and huge values are equally well
    // covered; drawing the value itself would give almost nothing but large ones. The fixed seed
    // makes a failure repeatable.
    for (int i = 0; i < 20000; ++i) valores.push_back((signo(azar) < 0 ? -1 : 1) * std::pow(10.0, exponente(azar)));
    for (double v : valores)
        for (int d = 0; d <= 6; ++d) {
            // No decimals is the pattern "0", without a point; 2 decimals is "0.00".
            const QString patron = d ? "0." + QString(d, '0') : "0";
            ASSERT_EQ(FijoVB(v, d), FormatoVB(v, patron)) << v << " " << d;
        }
}

TEST(ArchivoReporte, NameAndDeletionOnlyInTheDataFolder) {
    QTemporaryDir d;
    const QString dir = d.path() + "/";
    const QString r = ArchivoReporte(dir, "Hoja de datos", QDateTime(QDate(2026, 12, 27), QTime(9, 5, 7)));
    // The date goes in as yymmdd and the time as hhmmss with leading zeros: 27 December 2026,
    // 9:05:07 gives 261227_090507.
    EXPECT_EQ(r, dir + "Hoja de datos_261227_090507.HTM");
    QDir().mkpath(dir + "sub");
    for (const QString& f : {r, dir + "sub/x.HTM"}) {
        QFile a(f);
        a.open(QIODevice::WriteOnly);
    }
    // A report in a subfolder lies under the data folder but not directly in it, and must be left
    // alone; the one directly in it is deleted.
    BorraReporte(dir + "sub/x.HTM", dir);
    EXPECT_TRUE(QFile::exists(dir + "sub/x.HTM"));
    BorraReporte(r, dir);
    EXPECT_FALSE(QFile::exists(r));
}

}  // namespace
}  // namespace kstr
