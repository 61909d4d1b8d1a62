// The logbook and defects reports over a scope, on a plant built by the test (formats FA and FB
// on products P1, P2 of machines M1, M2, M3): the mark and class of a value by stage, limits and
// verdict; which samples the choices list; the excluded critical level; the defect counts and
// the machine columns in first-appearance order; a conforming format; the critical-level line;
// and the windows: the open sheet left as it was, the page shown, mailed and deleted.
#include "analysis/capability/PlantaHabil.h"
#include "reports/ContextoAlcance.h"

#include "core/sheet/AlmacenHoja.h"
#include "mainwin/Contexto.h"
#include "mainwin/SeleDato.h"
#include "reports/InformesAlcance.h"
#include "reports/RBitacoProc.h"
#include "reports/RDefectProc.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Each case is judged twice, once with the logbook's flags and once with those of the defects
// report, which ignores control limits: 5.7 in stage C is '*' for the first and blank for the
// second. The cell is then built from the logbook's mark.
TEST(MarcaInforme, ValueStageLimitsAndVerdictGiveTheMarkAndTheClass) {
    // Specification 4..6, control 4.5..5.5 from 2020 on; from June 2024 specification 4..7.
    TablaSpecsRec t;
    // Columns are numbered from 1, so entry 0 stays empty. The entries of a column run from the
    // newest start date to the oldest, each with lower, nominal and upper specification, then
    // lower, central and upper control limit.
    t.Columna.resize(2);
    t.Columna[1] = {{QDateTime(QDate(2024, 6, 1), QTime(0, 0)), 4, 5.5, 7, 4.5, 5, 5.5},
                    {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 4, 5, 6, 4.5, 5, 5.5}};
    const QDateTime mayo(QDate(2024, 5, 10), QTime(8, 0)), junio(QDate(2024, 6, 10), QTime(8, 0));
    // A value equal to a limit is inside it. In May 6.5 is beyond the upper specification of 6 and
    // gets '!', but in June that limit is 7 and the value just passes the control limit of 5.5, so
    // it gets '*'.
    struct Caso { const char* anali; const char* etapa; const char* limite; QVariant v; QDateTime fecha; char bitaco, defecto; const char* celda; } casos[] = {
        {"V", "C", "B", 5.0, mayo, ' ', ' ', "<td>5.00</td>"},
        {"V", "C", "B", 5.7, mayo, '*', ' ', "<td class=amarillo>5.70*</td>"},   // above UCL, inside spec
        {"V", "H", "B", 5.7, mayo, ' ', ' ', "<td>5.70</td>"},                   // stage H: no control test
        {"V", "C", "B", 6.5, mayo, '!', '!', "<td class=rojo>6.50!</td>"},       // above USL too
        {"V", "C", "B", 6.5, junio, '*', ' ', "<td class=amarillo>6.50*</td>"},  // the limits in force in June
        {"V", "C", "B", 6.0, mayo, '*', ' ', "<td class=amarillo>6.00*</td>"},   // on USL: inside
        {"V", "C", "B", 5.5, mayo, ' ', ' ', "<td>5.50</td>"},                   // on UCL: inside
        {"A", "H", "B", 3.9, mayo, '!', '!', "<td class=rojo>3.90!</td>"},
        {"V", "H", "S", 3.9, mayo, ' ', ' ', "<td>3.90</td>"},                   // upper only
        {"V", "H", "S", 6.1, mayo, '!', '!', "<td class=rojo>6.10!</td>"},
        {"V", "H", "I", 6.1, mayo, ' ', ' ', "<td>6.10</td>"},                   // lower only
        {"V", "H", "I", 3.9, mayo, '!', '!', "<td class=rojo>3.90!</td>"},
        {"V", "H", "N", 99.0, mayo, ' ', ' ', "<td>99.00</td>"},
        {"D", "H", "B", "Rechazo", mayo, '!', '!', "<td class=rojo>Rechazo!</td>"},
        {"D", "H", "B", "rojo", mayo, '!', '!', "<td class=rojo>rojo!</td>"},
        {"D", "H", "B", "Bien", mayo, ' ', ' ', "<td>Bien</td>"},
        {"L", "C", "B", 99.0, mayo, ' ', ' ', "<td>99</td>"},                    // not judged
        {"V", "C", "B", QVariant(), mayo, ' ', ' ', "<td></td>"},
    };
    for (const Caso& k : casos) {
        ColCarac c;
        // The format ends in blanks that must not reach the cell: 5.0 comes out as 5.00. Case L
        // shows that the format is not applied there, since 99 stays 99.
        c.Anali = k.anali, c.Etapa = k.etapa, c.Limit = k.limite, c.FmtDato = "0.00   ";
        const std::string nombre = std::string(k.anali) + k.etapa + k.limite + " " + k.v.toString().toStdString();
        EXPECT_EQ(MarcaValor(c, t, 1, k.v, k.fecha, true, false), QChar(k.bitaco)) << nombre;
        EXPECT_EQ(MarcaValor(c, t, 1, k.v, k.fecha, false, true), QChar(k.defecto)) << nombre;
        EXPECT_EQ(SacaCampo(k.v, c, QChar(k.bitaco)), k.celda) << nombre;
    }
}

// The judgement holds text, bad and missing; the choices hold text, bad, good and missing. Good
// has no flag of its own in the judgement: a sample that is not bad is good. One match is enough
// to list a sample, and with no choice even one with all three flags stays out.
TEST(MarcaInforme, ChoicesDecideWhichSamplesAreListed) {
    struct Caso { JuicioMuestra j; IncluirMuestras i; bool listada; } casos[] = {
        {{true, false, false}, {true, false, false, false}, true},
        {{false, false, false}, {true, false, false, false}, false},
        {{false, true, false}, {false, true, false, false}, true},
        {{false, true, false}, {false, false, true, false}, false},
        {{false, false, false}, {false, false, true, false}, true},
        {{false, false, true}, {false, false, false, true}, true},
        {{true, true, true}, {false, false, false, false}, false},
    };
    for (const Caso& k : casos) EXPECT_EQ(Listada(k.j, k.i), k.listada);
}

struct Alcance : ::testing::Test, test::PlantaHabil {
    EntornoInforme ei;

    // M3 is added to the plant and tied to P1, so that P1 runs on two machines. The tests can then
    // check the order of the machines and the restart of the striping on a second sheet.
    Alcance() {
        Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M3', 'Maquina 3')");
        Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M3', 'P1')");
        ei.Hoja = e.Hoja;
        ei.DirDatos = c.DirDatos;
        ei.Caption = "Informe";
        // The clock stands after the window, which covers the whole of May up to its last second,
        // so the samples that F dates 10 May fall inside it.
        ei.Ahora = QDateTime(QDate(2024, 6, 2), QTime(13, 4, 5));
        ei.Desde = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        ei.Hasta = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        ei.Alcance = {{"FA"}, {"M1", "M2", "M3"}, {"P1", "P2"}};
        ei.Alcance.Formatos = QStringList{"FA", "FB"};
    }
    // Runs the report and returns the page it wrote as text. The checks are EXPECT because gtest's
    // ASSERT macros need a function that returns void; after a failure the caller goes on with
    // whatever text was read.
    QString Corre(InformeAlcance& inf) {
        const ResultadoInforme r = HazInforme(ei, inf);
        EXPECT_TRUE(r.Escrito);
        QFile f(r.Ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // The options keep pointers to lang and conf of this fixture, so a report built from them must
    // not outlive the test.
    OpcionesBitaco Bitaco(IncluirMuestras i) {
        OpcionesBitaco o;
        o.Incluir = i;
        o.Lang = &lang;
        o.CnxConf = &conf;
        return o;
    }
    // A sample of 10 May at 08:00 plus `minuto` minutes. A characteristic left out of the map is a
    // missing value, as A1 is in sample 6 of the logbook test.
    static Fila F(int minuto, std::map<QString, QVariant> v, const QString& bitacora = {}) {
        return {QDateTime(QDate(2024, 5, 10), QTime(8, 0)).addSecs(60 * minuto).toString("yyyy-MM-dd hh:mm:ss"), v, bitacora};
    }
    static int Filas(const QString& pagina, const QString& patron) {
        return int(pagina.count(QRegularExpression(patron)));
    }
};

TEST_F(Alcance, LogbookListsTheChosenSamplesWithTheirMarksAndTextAndSkipsExcludedLevels) {
    // A1 critical (level 3), stage C with control 4.5..5.5; A2 minor (level 1, excluded).
    Caracteristica("FA", {.clave = "A1", .lie = 4, .lse = 6, .lic = 4.5, .lsc = 5.5, .criti = 3});
    Caracteristica("FA", {.clave = "A2", .lie = 4, .lse = 6, .criti = 1});
    // Control limits count in stage C; without it the 5.7 of the second sample, inside the
    // specification of 4..6, would not be marked.
    Sql("UPDATE CXP SET CXPETAPA = 'C' WHERE CXPCARAC = 'A1'");
    Hoja("FA", "M1", "P1",
         {F(0, {{"A1", 5.0}, {"A2", 5.0}}, "cambio de  \r\n herramienta"),   // good, with a text
          F(1, {{"A1", 5.7}, {"A2", 5.0}}),                                // above UCL
          F(2, {{"A1", 6.2}, {"A2", 5.0}}),                                // above USL
          F(3, {{"A1", 5.0}, {"A2", 9.0}}),                                // bad only in the excluded level
          F(4, {{"A1", 5.0}, {"A2", 5.0}}, "   "),                         // blanks only
          F(5, {{"A2", 5.0}})});                                           // A1 missing
    Hoja("FA", "M3", "P1", {F(0, {{"A1", 5.0}, {"A2", 5.0}})});
    // The choices are text, bad, good and missing. Sample 5 is not listed for its text because
    // that is blank, and sample 4 is not bad because its 9.0 belongs to an excluded level. The
    // last "1" of the fourth case is the good sample of M3, which the other cases leave out.
    struct Caso { IncluirMuestras i; QStringList n; } casos[] = {
        {{true, false, false, false}, {"1"}},
        {{false, true, false, false}, {"2", "3"}},
        {{true, true, false, false}, {"1", "2", "3"}},
        {{false, true, true, false}, {"1", "2", "3", "4", "5", "6", "1"}},
        {{false, false, false, true}, {"6"}},
    };
    for (const Caso& k : casos) {
        InformeBitaco inf(Bitaco(k.i));
        const QString p = Corre(inf);
        QStringList n;
        // The date after the number ties the match to sample rows, so header rows and numbers in
        // other tables are not picked up. The row class is optional because the striping
        // alternates.
        const QRegularExpression fila("<tr(?: class=alt)?><td>(\\d+)</td><td>10/05/2024");
        for (auto m = fila.globalMatch(p); m.hasNext();) n << m.next().captured(1);
        EXPECT_EQ(n, k.n) << p.toStdString();
    }
    InformeBitaco inf(Bitaco({true, true, true, false}));
    const QString p = Corre(inf);
    EXPECT_TRUE(p.contains(".rojo {color: #ff0000}\r\n.amarillo {color: #bbbb00}\r\n</style>"));
    // The line break inside the text becomes one blank: two blanks before it and one after give
    // four in a row. The text gets a cell of its own after the values.
    EXPECT_TRUE(p.contains("<tr class=alt><td>1</td><td>10/05/2024 08:00:00</td><td>1</td><td>ANA</td><td>5.000</td>"
                           "<td>5.000</td><td>cambio de    herramienta</td></tr>"))
        << p.toStdString();
    EXPECT_TRUE(p.contains("<tr><td>2</td><td>10/05/2024 08:01:00</td><td>1</td><td>ANA</td><td class=amarillo>5.700*</td>"));
    EXPECT_TRUE(p.contains("<td class=rojo>6.200!</td>"));
    // The excluded level's bad value shows without colour; the blanks-only text is a cell.
    EXPECT_TRUE(p.contains("<tr><td>4</td><td>10/05/2024 08:03:00</td><td>1</td><td>ANA</td><td>5.000</td><td>9.000</td></tr>"));
    // Sheet and format headers; striping restarts with the next sheet.
    EXPECT_TRUE(p.contains("<tr><td>FA Formato FA</td></tr>"));
    EXPECT_TRUE(p.contains("<tr><td>M1  Torno 1</td><td>P1  Eje 10 mm</td></tr>"));
    EXPECT_TRUE(p.contains("<tr><td>M3  Maquina 3</td>"));
    EXPECT_EQ(Filas(p, "<tr class=alt><td>1</td>"), 2);
    // Four fixed columns come first, then one for each characteristic and last the text. The row
    // of units below leaves the first four empty.
    EXPECT_TRUE(p.contains("<td width=200>[0.44]</td><td width=500>[0.45]</td><td width=200>[0.47]</td>"
                           "<td width=200>[0.48]</td><td width=200>A1</td><td width=200>A2</td><td width=400>[34.2]</td>"));
    EXPECT_TRUE(p.contains("<tr><td></td><td></td><td></td><td></td><td>mm</td><td>mm</td></tr>"));
}

TEST_F(Alcance, LogbookResolvesTheColumnListAgainstEachFormat) {
    Caracteristica("FA", {.clave = "A1", .lie = 4, .lse = 6});
    Caracteristica("FA", {.clave = "A2", .lie = 4, .lse = 6});
    Caracteristica("FB", {.clave = "B1", .lie = 4, .lse = 6});
    Hoja("FA", "M1", "P1", {F(0, {{"A1", 5.0}, {"A2", 9.0}})});
    Hoja("FB", "M1", "P1", {F(0, {{"B1", 9.0}})});
    OpcionesBitaco o = Bitaco({false, true, false, false});
    // The column list has to be given twice, to the report's options and to the environment.
    // Position 1 means A1 in FA and B1 in FB, so the 9.0 of A2 neither lists its sample nor gets a
    // column.
    o.Columnas = "1";
    ei.Columnas = "1";
    InformeBitaco inf(o);
    const QString p = Corre(inf);
    // Column 1 of FA (A1) is good: nothing listed there; column 1 of FB (B1) is bad.
    EXPECT_FALSE(p.contains("<td width=200>A2</td>"));
    EXPECT_TRUE(p.contains("<td width=200>B1</td>"));
    EXPECT_EQ(Filas(p, "<tr class=alt><td>1</td>"), 1);
    EXPECT_TRUE(p.contains("<td class=rojo>9.000!</td>"));
    EXPECT_TRUE(p.contains("<tr><td> 1</td></tr>"));   // the filter and column-list line
}

TEST_F(Alcance, DefectsCountSamplesOnceAndDefectsEachInFirstAppearanceOrder) {
    // P1 runs on M1 and M3, P2 on M2: machine columns M1, M3, M2.
    Caracteristica("FA", {.clave = "A1", .lie = 4, .lse = 6, .criti = 3});
    Caracteristica("FA", {.clave = "A2", .lie = 4, .lse = 6, .criti = 2});
    Caracteristica("FA", {.clave = "A3", .lie = 4, .lse = 6, .criti = 1});   // minor: excluded
    // The first sample is out in both A1 and A2, which makes two defects but one defective sample.
    // The third lies on 6 and on 4 and is conforming.
    Hoja("FA", "M1", "P1",
         {F(0, {{"A1", 7.0}, {"A2", 3.0}}),                  // two defects, one defective sample
          F(1, {{"A1", 5.0}, {"A2", 5.0}, {"A3", 9.0}}),     // only the excluded level is out
          F(2, {{"A1", 6.0}, {"A2", 4.0}})});                // on the limits
    Hoja("FA", "M3", "P1", {F(0, {{"A1", 5.0}})});
    Hoja("FA", "M2", "P2", {F(0, {{"A2", 6.5}}), F(1, {{"A2", 5.0}})});
    OpcionesDefect o;
    o.Lang = &lang, o.CnxConf = &conf;
    ei.Alcance.Formatos = {"FA", "FB"};
    InformeDefect inf(o);
    const QString p = Corre(inf);
    // The last format (FB) has no characteristics: empty counts.
    ei.Alcance.Formatos = {"FA", "NOHAY"};
    InformeDefect fa(o);
    const QString q = Corre(fa);
    const CuentaDefectos& k = fa.Cuentas();
    // Products are walked in order, and a machine gets its column when first met: P1 brings M1 and
    // M3, then P2 brings M2. Filas is indexed by product and then by machine in this order.
    EXPECT_EQ(k.Maquinas, QStringList({"M1", "M3", "M2"}));
    EXPECT_EQ(k.Productos, QStringList({"P1", "P2"}));
    ASSERT_EQ(k.Filas.size(), 2u);
    EXPECT_EQ(k.Filas[0][0].Muestras, 3);
    EXPECT_EQ(k.Filas[0][0].Defectuosas, 1);
    EXPECT_EQ(k.Filas[0][1].Muestras, 1);
    EXPECT_EQ(k.Filas[1][2].Defectuosas, 1);
    // The second index is the characteristic's number, counted from 1: columns 1 and 2 hold one
    // defect each from the same sample, and column 3, the excluded A3, stays at 0.
    EXPECT_EQ(k.PorProducto[0][1] + k.PorProducto[0][2], 2);   // the sample's two defects
    EXPECT_EQ(k.PorProducto[0][3], 0);
    EXPECT_EQ(k.PorMaquina[2][2], 1);
    // Three samples on M1, one on M3 and two on M2 make 6. The defective ones are the first of M1
    // and the 6.5 on M2.
    EXPECT_EQ(k.Total().Muestras, 6);
    EXPECT_EQ(k.Total().Defectuosas, 2);
    // The rows: "." where a product did not run.
    EXPECT_TRUE(q.contains("<tr><td></td><td>[38.5]</td><td>M1</td><td></td><td>M3</td><td></td><td>M2</td><td></td></tr>"))
        << q.toStdString();
    // The product's name is padded to 40 characters: "P1 " and 37 more. Then come pairs of samples
    // and defective samples for M1, M3 and M2, and the row total of 4 and 1.
    EXPECT_TRUE(q.contains(QRegularExpression("<tr class=alt><td class=left>P1 [^<]{37}</td><td></td>"
                                              "<td>3</td><td>1</td><td>1</td><td>.</td><td>.</td><td>.</td><td>4</td><td>1</td></tr>")))
        << q.toStdString();
    EXPECT_TRUE(q.contains("<td>.</td><td>.</td><td>.</td><td>.</td><td>2</td><td>1</td><td>2</td><td>1</td></tr>"));
    EXPECT_TRUE(q.contains("<td>          6</td><td>          2</td></tr>"));
    // Defects by product and by machine: A1 and A2 only.
    EXPECT_TRUE(q.contains("<td>[38.1]</td><td></td><td>       P1       </td><td>       P2       </td><td>[38.6]</td>"));
    EXPECT_TRUE(q.contains("<td>[38.2]</td><td></td><td>M1</td><td>M3</td><td>M2</td><td>[38.6]</td>"));
    EXPECT_TRUE(q.contains("<td class=left>1 Car A1"));
    EXPECT_TRUE(q.contains("<td class=left>2 Car A2"));
    EXPECT_FALSE(q.contains("<td class=left>3 Car A3"));
    // Defects are summed here, not samples: P1 has 2 and P2 has 1, so the total of 3 exceeds the 2
    // defective samples counted above.
    EXPECT_TRUE(q.contains("<tr><td></td><td class=right>[38.6]</td><td>2</td><td>1</td><td>3</td></tr>")) << q.toStdString();
    EXPECT_TRUE(p.contains("<tr><td>FB Formato FB</td></tr>"));
}

TEST_F(Alcance, AConformingFormatWritesTheSummaryOnlyAndTheLevelLineNamesTheIncludedLevels) {
    Caracteristica("FA", {.clave = "A1", .lie = 4, .lse = 6, .criti = 3});
    Hoja("FA", "M1", "P1", {F(0, {{"A1", 5.0}}), F(1, {{"A1", 6.0}})});
    ei.Alcance.Formatos = {"FA", "NOHAY"};
    struct Caso { std::array<bool, 4> c; const char* linea; } casos[] = {
        {{false, false, true, true}, "<p>[37.22]: [37.23], [37.24]</p>"},
        {{false, true, true, false}, "<p>[37.22]: [37.24], [37.25]</p>"},
        {{false, true, true, true}, "<p>[37.22]: [37.23], [37.24], [37.25]</p>"},
    };
    for (const Caso& k : casos) {
        OpcionesDefect o;
        o.Lang = &lang, o.CnxConf = &conf, o.Criticidad = k.c;
        InformeDefect inf(o);
        const QString p = Corre(inf);
        EXPECT_TRUE(p.contains(QString("<p></p>\r\n") + k.linea + "\r\n")) << p.toStdString();
        // This tag opens a table of the report, so a count of one means that the two tables of
        // defects, by product and by machine, were left out.
        EXPECT_EQ(p.count("<table border=1 cellspacing=1 cellpadding=5>"), 1);
    }
}

}  // namespace

namespace {

// The windows on the same plant, with the program's context: an open sheet FA/M1/P1 that the
// reports must leave as it was.
struct Ventanas : Alcance {
    KstrContexto ctx{ui};
    test::RelojFijo reloj;
    QStringList mostradas, enviadas;

    // The base class has already built the plant and the dates, so ei can be used here. The sheets
    // must be written before a window opens its report, and the clock stands at 10:30, after the
    // samples of that morning.
    Ventanas() {
        Caracteristica("FA", {.clave = "A1", .lie = 4, .lse = 6, .criti = 3});
        Caracteristica("FB", {.clave = "B1", .lie = 4, .lse = 6, .criti = 3});
        Hoja("FA", "M1", "P1", {F(0, {{"A1", 5.0}}, "nota"), F(1, {{"A1", 7.0}})});
        Hoja("FB", "M2", "P2", {F(0, {{"B1", 3.0}})});
        reloj.ahora = QDateTime(QDate(2024, 5, 10), QTime(10, 30));
        test::AbreContextoAlcance(ctx, reloj, *this, ei.Desde, ei.Hasta);
    }
    template <class V>
    void Prepara(V& v) {
        v.Muestra = [this](const QString& r) { mostradas << r; };
        v.Envia = [this](const QString& r, const QString& para, bool automatico) {
            enviadas << QFileInfo(r).fileName() + "|" + para + "|" + (automatico ? "AUTO" : "");
            return QFile::exists(r);
        };
    }
};

TEST_F(Ventanas, ReportsLeaveTheOpenSheetAsItWasShowMailAndDeleteTheirPage) {
    // A copy taken before any window exists; the report loads other sheets and formats while it
    // runs, and the context is compared with this copy afterwards.
    const EstadoHoja antes = ctx.Hoja;
    ctx.ListaFormatos = {"FA", "FB"};
    ctx.ListaMaquinas = {"M1", "M2"};
    ctx.ListaProductos = {"P1", "P2"};
    QString pagina;
    {
        RBitaco v(ctx, nullptr);
        Prepara(v);
        v.show();
        EXPECT_EQ(v.windowTitle(), "[36.0]");
        EXPECT_EQ(v.bFormato->text(), "[36.4] (2)");
        // The boxes are numbered from 1: text, bad, good and missing. A run starts with the first
        // two checked.
        EXPECT_TRUE(v.chkIncluir[1]->isChecked() && v.chkIncluir[2]->isChecked());
        EXPECT_FALSE(v.chkIncluir[3]->isChecked() || v.chkIncluir[4]->isChecked());
        v.chkIncluir[3]->setChecked(true);
        ASSERT_TRUE(v.BPreparar_Click());
        pagina = v.RutaReporte;
        ASSERT_EQ(mostradas, QStringList{pagina});
        // The two empty fields mean no recipient and no automatic sending, as expected when a user
        // presses the button.
        EXPECT_EQ(enviadas, QStringList{QFileInfo(pagina).fileName() + "||"});
        EXPECT_TRUE(QFileInfo(pagina).fileName().startsWith("[36.0]_"));
        v.close();
        // Closing the window deletes the page, so its path was copied beforehand and anything to
        // be read from it must be read before the close.
        EXPECT_FALSE(QFile::exists(pagina));
    }
    EXPECT_EQ(ctx.Hoja.CamposHoja, antes.CamposHoja);
    EXPECT_EQ(ctx.Hoja.NumColumnas(), antes.NumColumnas());
    EXPECT_EQ(ctx.Hoja.Columnas[1].Clave, "B1");
    EXPECT_EQ(ctx.Hoja.HojaDatos, "Datos");
    // This text is a marker and not a usable connection string, so it would be noticed if the
    // report left its own connection behind.
    EXPECT_EQ(ctx.Cnx.StrCnxDatos, "la hoja abierta");
    EXPECT_EQ(ctx.ListaColumnas, "?B1 ");
    // The choices stay for the next window of the run.
    RBitaco otra(ctx, nullptr);
    Prepara(otra);
    otra.show();
    EXPECT_TRUE(otra.chkIncluir[3]->isChecked());
    // The choices outlive the window, so good is switched off again and a report run, to leave
    // text and bad for the tests that follow.
    otra.chkIncluir[3]->setChecked(false);
    otra.BPreparar_Click();
    otra.close();
    // The defects window the same way; a scope list of one key means the open selection.
    ctx.ListaFormatos = {"FB"};
    RDefect d(ctx, nullptr);
    Prepara(d);
    d.show();
    EXPECT_EQ(d.windowTitle(), "[38.0]");
    ASSERT_TRUE(d.BPreparar_Click());
    QFile f(d.RutaReporte);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString p = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(p.contains("<tr><td>FA Formato FA</td></tr>"));
    EXPECT_FALSE(p.contains("Formato FB"));
    EXPECT_EQ(ctx.ListaFormatos, QStringList{"FA"});
    EXPECT_EQ(ctx.Cnx.StrCnxDatos, "la hoja abierta");
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Ventanas, TheLevelsOfTheDataSelectionDecideWhatBothReportsJudge) {
    ctx.ListaFormatos = {"FA", "NOHAY"};
    ctx.ListaMaquinas = {"M1", "M2"};
    ctx.ListaProductos = {"P1", "P2"};
    auto pagina = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Runs both windows with the same choices and hands back their pages, read before each close
    // deletes them. The boxes are set explicitly because the choices of an earlier window survive.
    // A failed ASSERT leaves just this lambda, not the test.
    auto informes = [&](QString& bitacoras, QString& defectos) {
        RBitaco b(ctx, nullptr);
        Prepara(b);
        b.show();
        b.chkIncluir[1]->setChecked(false);
        b.chkIncluir[3]->setChecked(true);   // good and bad: every sample
        ASSERT_TRUE(b.BPreparar_Click());
        bitacoras = pagina(b.RutaReporte);
        b.close();
        RDefect d(ctx, nullptr);
        Prepara(d);
        d.show();
        ASSERT_TRUE(d.BPreparar_Click());
        defectos = pagina(d.RutaReporte);
        d.close();
    };
    // At start-up major and critical are included: A1 (critical) is judged.
    QString b, d;
    informes(b, d);
    EXPECT_TRUE(b.contains("<td class=rojo>7.000!</td>")) << b.toStdString();
    EXPECT_TRUE(d.contains("<p>[37.22]: [37.23], [37.24]</p>"));
    EXPECT_TRUE(d.contains("<td class=left>1 Car A1"));
    // The data-range dialog: critical off, minor on (the column list typed empty again).
    bool aceptado = false;
    RDefect v(ctx, nullptr);
    v.show();
    // The click below blocks inside the modal dialog, so the timer is armed first and fires in the
    // dialog's own event loop. If another window is active, nothing is pressed and `aceptado`
    // stays false.
    QTimer::singleShot(0, &v, [&aceptado] {
        auto* s = qobject_cast<SeleDato*>(QApplication::activeModalWidget());
        if (!s) return;
        // A click toggles the box, so this relies on the start-up levels: critical goes from on to
        // off and minor from off to on, while major is left as it was.
        s->chkNivel[3]->click();
        s->chkNivel[1]->click();
        s->txtColu->setText("");
        s->bAceptar->click();
        aceptado = true;
    });
    v.bSelDato->click();
    v.close();
    ASSERT_TRUE(aceptado);
    // Entry 0 is unused; minor and major are on and critical is off, which takes A1 out of the
    // judgement.
    EXPECT_EQ(ctx.GrafParm.NivelCritico, (std::array<int16_t, 4>{0, 1, 1, 0}));
    // A1's bad value is now shown without colour, the sample is good, and no defect is counted.
    informes(b, d);
    EXPECT_TRUE(b.contains("<td>7.000</td>")) << b.toStdString();
    EXPECT_FALSE(b.contains("class=rojo>7"));
    EXPECT_TRUE(d.contains("<p>[37.22]: [37.24], [37.25]</p>")) << d.toStdString();
    EXPECT_FALSE(d.contains("<td class=left>1 Car A1"));
    EXPECT_EQ(d.count("<table border=1 cellspacing=1 cellpadding=5>"), 1);   // the summary only
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Ventanas, AnUnattendedLogbookListsTextsAndBadSamplesJudgedByEachFormatsOwnColumns) {
    const IncluirMuestras antes = RBitaco::Elegidas();
    // The choices are shared by all windows of the run, so they are saved and later put back. Good
    // and missing are set here to show that an unattended run replaces them with text and bad.
    RBitaco::Elegidas() = {false, false, true, true};   // an earlier run's choices
    ctx.Argumentos = QStringList{"RBITACO,qa@example.test,D"};
    ctx.SeleData.Columnas = "1";                         // A1 of FA, B1 of FB
    RBitaco v(ctx, nullptr);
    Prepara(v);
    QString texto;
    // Replaces the recorder set by Prepara, because the page is gone once exec returns and must be
    // read while it is being mailed. Returning `automatico` makes the zero exit status below prove
    // that the flag was set as well.
    v.Envia = [&](const QString& r, const QString&, bool automatico) {
        QFile f(r);
        if (f.open(QIODevice::ReadOnly)) texto = QString::fromUtf8(f.readAll());
        return automatico;
    };
    v.Modo = "AUTO";
    v.exec();
    RBitaco::Elegidas() = antes;
    EXPECT_EQ(ctx.EstadoModo, 0);
    EXPECT_TRUE(v.chkIncluir[1]->isChecked() && v.chkIncluir[2]->isChecked());
    EXPECT_FALSE(v.chkIncluir[3]->isChecked() || v.chkIncluir[4]->isChecked());
    // FA: the sample with a text and the bad one; FB: its bad sample.
    EXPECT_TRUE(texto.contains("<tr class=alt><td>1</td><td>10/05/2024 08:00:00</td><td>1</td><td>ANA</td><td>5.000</td><td>nota</td></tr>"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("<tr><td>2</td><td>10/05/2024 08:01:00</td><td>1</td><td>ANA</td><td class=rojo>7.000!</td></tr>"));
    EXPECT_TRUE(texto.contains("<td width=200>B1</td>"));
    EXPECT_TRUE(texto.contains("<td class=rojo>3.000!</td>"));
}

TEST_F(Ventanas, UnattendedRunsChooseEverythingMailAndCloseAndAFailureSetsTheExitStatus) {
    // The arguments are the report, the recipient and a letter for the range. The third case has
    // the mailing fail, which must turn the exit status into 1 although the page was written.
    struct Caso { const char* comando; bool correo; int estado; QStringList enviadas; } casos[] = {
        {"RDEFECT,qa@example.test,D", true, 0, {"|qa@example.test|AUTO"}},
        {"RDEFECT,qa@example.test,Q", true, 0, {"|qa@example.test|AUTO"}},
        {"RDEFECT,qa@example.test,D", false, 1, {"|qa@example.test|AUTO"}},
    };
    for (const Caso& k : casos) {
        enviadas.clear();
        // Status and lists are kept in the context shared by all cases, so they are cleared here;
        // a 1 or a scope left by an earlier case would hide what this run does.
        ctx.EstadoModo = 0;
        ctx.Argumentos = QStringList{k.comando};
        ctx.ListaFormatos.clear(), ctx.ListaMaquinas.clear(), ctx.ListaProductos.clear();
        RDefect d(ctx, nullptr);
        Prepara(d);
        QString pagina, texto;
        d.Envia = [&](const QString& r, const QString& para, bool automatico) {
            pagina = r;
            QFile f(r);
            if (f.open(QIODevice::ReadOnly)) texto = QString::fromUtf8(f.readAll());
            enviadas << "|" + para + "|" + (automatico ? "AUTO" : "");
            return k.correo;
        };
        d.Modo = "AUTO";
        d.exec();
        EXPECT_EQ(enviadas, k.enviadas) << k.comando;
        EXPECT_EQ(ctx.EstadoModo, k.estado) << k.comando;
        EXPECT_TRUE(mostradas.isEmpty());
        // The page is deleted in all three cases, including the one whose mailing failed, and none
        // was put on screen.
        EXPECT_FALSE(QFile::exists(pagina));
        // Every format, machine and product but "***".
        EXPECT_TRUE(ctx.ListaFormatos.contains("FA") && ctx.ListaFormatos.contains("FB"));
        EXPECT_FALSE(ctx.ListaMaquinas.contains("***"));
        EXPECT_TRUE(ctx.ListaMaquinas.contains("M3"));
        // From the start of the day (also for an unknown letter) to now.
        EXPECT_EQ(d.Desde(), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
        EXPECT_EQ(d.Hasta(), reloj.Ahora());
        EXPECT_TRUE(texto.contains("<tr><td>FA Formato FA</td></tr>") && texto.contains("<tr><td>FB Formato FB</td></tr>"));
        EXPECT_TRUE(texto.contains("<td>M1</td>") && texto.contains("<td>M2</td>")) << texto.toStdString();
        // The start-up's levels: major and critical.
        EXPECT_TRUE(texto.contains("<p>[37.22]: [37.23], [37.24]</p>"));
    }
}

}  // namespace
