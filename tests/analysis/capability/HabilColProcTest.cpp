// The capability summary walked over a plant built by the test (formats FA and FB on machines
// M1, M2 and products P1, P2): indices and classes by basis, one-sided and too-few cases, the
// out-of-control class with its excuse and its mark, periods, scope lists, a format without
// characteristics, keys holding a quote, sheets that are missing or not in line (left as they
// were), null catalog keys, the progress, and the page and its clicks on a recording picture.
#include "PlantaHabil.h"
#include "core/LienzoPrueba.h"

#include "analysis/capability/HabilColProc.h"
#include "platform/ado/Recordset.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

const std::vector<double> kDiez{5.0, 5.2, 5.1, 5.3, 5.2, 5.4, 5.3, 5.5, 5.4, 5.6};

struct SumarioHabil : ::testing::Test, test::PlantaHabil {
    // Period 1 of May 2024; the others off.
    double Cuenta(const ResultadoHabil::Cuentas& c, int p, int clase) { return c[size_t(p)][size_t(clase)]; }
    double Total(const ResultadoHabil::Cuentas& c, int p) {
        double t = 0;
        for (int k = 1; k <= kClasesHabil; ++k) t += c[size_t(p)][size_t(k)];
        return t;
    }
};

TEST(SumarioClases, ThresholdsAreComparedInOrder) {
    struct Caso { double x; int clase; } casos[] = {
        {2.5, 1}, {1.33, 1}, {1.3299, 2}, {1.0, 2}, {0.9999, 3}, {0.67, 3}, {0.6699, 4}, {0.0, 4}, {-0.0001, 5}, {-3, 5},
    };
    for (const Caso& c : casos) EXPECT_EQ(ClaseIndice(c.x), c.clase) << c.x;
    EXPECT_EQ(ColorClase(1), RGBVB(0, 128, 0));
    EXPECT_EQ(ColorClase(6), RGBVB(0, 0, 128));
    EXPECT_EQ(ColorClase(7), RGBVB(255, 255, 255));
}

TEST(SumarioClases, TooFewValuesOutOfControlAndNoSigmaByLimitKind) {
    // (limit kind, values, out of control) -> classes of the left and right chart.
    struct Caso { char limite; long n; bool fuera; int cp, cpk; } casos[] = {
        {'B', 1, false, 6, 6}, {'S', 1, false, 0, 6}, {'I', 1, false, 0, 6}, {'N', 1, false, 0, 0},
        {'B', 5, true, 7, 7},  {'S', 5, true, 7, 7},  {'N', 5, true, 7, 7},
        {'B', 5, false, 4, 4}, {'S', 5, false, 0, 4}, {'N', 5, false, 0, 0},   // sigma 0: indices 0
    };
    OpcionesHabil o;
    o.FueraCtrl = true;
    for (const Caso& c : casos) {
        SumasHabil a;
        a.n = c.n, a.Suma = 5.0 * c.n, a.Cuadrados = 25.0 * c.n, a.k = c.n;
        a.FueraControl = c.fuera;
        LimitesHabil l;
        l.Limite = QChar(c.limite);
        l.LIE = 4, l.LSE = 6;
        const ClasesHabil r = ClasificaHabil(a, l, o);
        EXPECT_EQ(r.Cp, c.cp) << c.limite << " n " << c.n << (c.fuera ? " fuera" : "");
        EXPECT_EQ(r.Cpk, c.cpk) << c.limite << " n " << c.n << (c.fuera ? " fuera" : "");
    }
    // The out-of-control class only when it is asked for.
    SumasHabil a;
    a.n = 5, a.FueraControl = true;
    LimitesHabil l;
    o.FueraCtrl = false;
    EXPECT_EQ(ClasificaHabil(a, l, o).Cp, 4);
}

TEST_F(SumarioHabil, IndicesByBasisFromMovingRangesSubgroupsAndAllValues) {
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0, .lic = 0, .lsc = 100});
    Caracteristica("FB", {.clave = "B1", .tsubg = 5, .lie = 0, .lse = 20, .lic = 0, .lsc = 100});
    Hoja("FA", "M1", "P1", Valores("A1", kDiez));
    Hoja("FB", "M2", "P2", Valores("B1", {1, 2, 3, 4, 5, 11, 12, 13, 14, 15}));
    // Within: moving ranges 1.4 / 9 / 1.128 give Cp 1.813, Cpk 1.692; two subgroups of range 4
    // give 20 / (6 x 4 / 2.326) = 1.938. Overall: s of the ten values.
    struct Caso { const char* base; const char* cpA; const char* cpkA; const char* cpB; int claseB; } casos[] = {
        {"CP", "1.813", "1.692", "1.938", 1}, {"1/CP", "1.813", "1.692", "1.938", 1},
        {"PP", "1.369", "1.278", "0.609", 4}, {"1/PP", "1.369", "1.278", "0.609", 4},
    };
    for (const Caso& c : casos) {
        gp.IndiceHab = c.base;
        const ResultadoHabil r = Calcula();
        EXPECT_EQ(r.Hojas, 2) << c.base;
        EXPECT_EQ(Cuenta(r.CuentaCp, 1, 1), c.claseB == 1 ? 2 : 1) << c.base;
        EXPECT_EQ(Cuenta(r.CuentaCp, 1, c.claseB), c.claseB == 1 ? 2 : 1) << c.base;
        EXPECT_TRUE(r.DetalleCp[1][1].contains(QString("FA\tM1\tP1\tA1\t10\t") + c.cpA + "\r\n")) << c.base;
        const size_t claseCpk = size_t(ClaseIndice(QString(c.cpkA).toDouble()));
        EXPECT_TRUE(r.DetalleCpk[1][claseCpk].contains(QString("FA\tM1\tP1\tA1\t10\t") + c.cpkA + "\r\n")) << c.base;
        EXPECT_TRUE(r.DetalleCp[1][size_t(c.claseB)].contains(QString("FB\tM2\tP2\tB1\t10\t") + c.cpB + "\r\n"))
            << c.base << " " << r.DetalleCp[1][size_t(c.claseB)].toStdString();
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(SumarioHabil, OneSidedLimitsCountOnlyTheRightChartAndTooFewValuesClassSix) {
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
    Caracteristica("FA", {.clave = "A2", .limite = "S", .lie = 0, .lse = 6.0});
    Caracteristica("FA", {.clave = "A3", .limite = "I", .lie = 4.5, .lse = 100});
    Caracteristica("FA", {.clave = "A4", .limite = "N"});
    Caracteristica("FA", {.clave = "A5", .limite = "S", .lse = 6.0});   // one value only
    Caracteristica("FA", {.clave = "A6", .anali = "D"});                // a text: never read
    std::vector<Fila> filas;
    for (size_t i = 0; i < kDiez.size(); ++i) {
        Fila f = Valores("A1", {kDiez[i]})[0];
        f.fecha = QString("2024-05-10 08:%1:00").arg(i, 2, 10, QChar('0'));
        for (const char* k : {"A2", "A3", "A4"}) f.v[k] = kDiez[i];
        if (i == 0) f.v["A5"] = 5.5, f.v["A6"] = "A";
        filas.push_back(f);
    }
    Hoja("FA", "M1", "P1", filas);
    const ResultadoHabil r = Calcula();
    EXPECT_EQ(Total(r.CuentaCp, 1), 1);    // A1
    EXPECT_EQ(Total(r.CuentaCpk, 1), 4);   // A1, A2, A3, A5
    EXPECT_EQ(Cuenta(r.CuentaCpk, 1, 6), 1);
    EXPECT_EQ(r.DetalleCpk[1][6], "FA\tM1\tP1\tA5\t1\t\r\n");
    // Upper only: (6 - 5.3) / 3s; lower only: (5.3 - 4.5) / 3s.
    EXPECT_TRUE(r.DetalleCpk[1][1].contains("FA\tM1\tP1\tA2\t10\t1.692\r\n")) << r.DetalleCpk[1][1].toStdString();
    EXPECT_TRUE(r.DetalleCpk[1][1].contains("FA\tM1\tP1\tA3\t10\t1.934\r\n")) << r.DetalleCpk[1][1].toStdString();
    EXPECT_FALSE(r.DetalleCpk[1][1].contains("A4"));

    // The criticality filter of the data selection: major off leaves everything out.
    gp.NivelCritico[2] = 0;
    const ResultadoHabil sin = Calcula();
    EXPECT_EQ(Total(sin.CuentaCp, 1) + Total(sin.CuentaCpk, 1), 0);
}

TEST_F(SumarioHabil, OutOfControlByTheLimitsInForceAtThePeriodsEndExcusedByCapClearedByTheMark) {
    // Control limits 0..100 from 2020, 0..5 from 20 May 2024: the second subgroup's mean (13)
    // is above the newer upper limit only.
    Caracteristica("FB", {.clave = "B1", .tsubg = 5, .lie = 0, .lse = 20, .lic = 0, .lsc = 100});
    Limites("B1", "2024-05-20 00:00:00", 0, 20, 0, 5);
    gp.HabFuera = 1;
    struct Caso {
        const char* nombre;
        QDate fin;
        QString bitacora10, bitacora11;   // the row that ends the second subgroup, a later one
        bool clase7;
    } casos[] = {
        {"limits of the 15th", QDate(2024, 5, 15), "", "", false},
        {"limits of the 31st", QDate(2024, 5, 31), "", "", true},
        {"excused", QDate(2024, 5, 31), "@B1 (CAP ajuste de herramienta)", "", false},
        {"excuse of another key", QDate(2024, 5, 31), "@B2 (CAP)", "", true},
        {"cap in small letters", QDate(2024, 5, 31), "@B1 (cap)", "", true},
        {"cleared later", QDate(2024, 5, 31), "", "*B1", false},
        {"mark of another key", QDate(2024, 5, 31), "", "*B10", true},
    };
    for (const Caso& c : casos) {
        std::vector<Fila> filas = Valores("B1", {1, 2, 3, 4, 5, 11, 12, 13, 14, 15}, 12);
        filas[9].bitacora = c.bitacora10;
        filas.push_back({"2024-05-12 01:00:00", {}, c.bitacora11});
        Hoja("FB", "M1", "P1", filas);
        sd.FechaFin = QDateTime(c.fin, QTime(0, 0));
        const ResultadoHabil r = Calcula();
        EXPECT_EQ(Cuenta(r.CuentaCp, 1, 7), c.clase7 ? 1 : 0) << c.nombre;
        EXPECT_EQ(Cuenta(r.CuentaCpk, 1, 7), c.clase7 ? 1 : 0) << c.nombre;
        if (c.clase7) {
            EXPECT_EQ(r.DetalleCp[1][7], "FB\tM1\tP1\tB1\t10\t[27.33]\r\n") << c.nombre;
        }
    }
    // Off, the flagged characteristic is classified by its index.
    gp.HabFuera = 0;
    const ResultadoHabil r = Calcula();
    EXPECT_EQ(Cuenta(r.CuentaCp, 1, 7), 0);
    EXPECT_EQ(Total(r.CuentaCp, 1), 1);
}

TEST_F(SumarioHabil, IndividualsAreFlaggedByValueAndByMovingRange) {
    // Control 4..6: the range limits follow from them (subgroup 1: LSR = 3.267 x 1.128 x 2/6).
    Caracteristica("FA", {.clave = "A1", .lie = 0, .lse = 10, .lic = 4, .lsc = 6});
    gp.HabFuera = 1;
    struct Caso { std::vector<double> v; bool clase7; } casos[] = {
        {{5, 5.1, 4.9, 5.0}, false}, {{5, 6.2, 5.5, 5.0}, true}, {{5, 3.9, 5.0, 5.0}, true}, {{4.2, 5.8, 5.0}, true},
    };
    for (const Caso& c : casos) {
        Hoja("FA", "M1", "P1", Valores("A1", c.v));
        EXPECT_EQ(Cuenta(Calcula().CuentaCp, 1, 7), c.clase7 ? 1 : 0) << c.v[1];
    }
}

TEST_F(SumarioHabil, PeriodsOffAtTheirStartAndRowsOfTheWholeEndDay) {
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
    std::vector<Fila> filas = Valores("A1", kDiez, 31);
    filas.back().fecha = "2024-05-31 23:59:59";
    filas.push_back({"2024-06-01 00:00:00", {{"A1", 5.0}}, {}});
    Hoja("FA", "M1", "P1", filas);
    sd.FechaIni2 = QDateTime(QDate(2024, 5, 31), QTime(12, 0));   // counted from 00:00:00
    sd.FechaFin2 = QDateTime(QDate(2024, 5, 31), QTime(0, 0));
    sd.FechaIni3 = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    sd.FechaFin3 = QDateTime(QDate(2024, 12, 31), QTime(0, 0));   // off by its start
    const ResultadoHabil r = Calcula();
    EXPECT_TRUE(r.DetalleCp[1][1].contains("\tA1\t10\t")) << r.DetalleCp[1][1].toStdString();
    EXPECT_TRUE(r.DetalleCp[2][1].contains("\tA1\t10\t"));
    EXPECT_EQ(Total(r.CuentaCp, 3) + Total(r.CuentaCpk, 3), 0);
    // A period whose rows hold no value counts nothing, not even class 6.
    sd.FechaIni = QDateTime(QDate(2024, 4, 1), QTime(0, 0));
    sd.FechaFin = QDateTime(QDate(2024, 4, 30), QTime(0, 0));
    EXPECT_EQ(Total(Calcula().CuentaCp, 1), 0);
}

TEST_F(SumarioHabil, ScopeListsOfOneKeyTakeTheCurrentKeyAndOnlyKeptSheetsAreRead) {
    struct Caso { QStringList lista; QString actual; QStringList queda; } casos[] = {
        {{}, "M1 ", {"M1"}}, {{"M2"}, "M1", {"M1"}}, {{"M2", "M3"}, "M1", {"M2", "M3"}},
    };
    for (const Caso& c : casos) {
        QStringList l = c.lista;
        AjustaAlcance(l, c.actual);
        EXPECT_EQ(l, c.queda);
    }
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
    for (const char* m : {"M1", "M2"})
        for (const char* p : {"P1", "P2"}) Hoja("FA", m, p, Valores("A1", kDiez));
    QStringList avance;
    e.Avance = [&](const QString& t) { avance << t; };
    e.Maquinas = {"m2 "};   // case and blanks aside
    e.Productos = {"P1", "P2"};
    const ResultadoHabil r = Calcula();
    EXPECT_EQ(r.Hojas, 2);
    EXPECT_EQ(Total(r.CuentaCp, 1), 2);
    EXPECT_TRUE(r.DetalleCp[1][1].contains("FA\tM2\tP1\t") && r.DetalleCp[1][1].contains("FA\tM2\tP2\t"));
    // Progress at each sheet and at each period, cleared at the end; FB has no characteristic.
    EXPECT_EQ(avance, QStringList({"[0.23].. FA\\M2\\P1", "[0.23].. FA\\M2\\P1  1/05/2024 - 31/05/2024",
                                   "[0.23].. FA\\M2\\P2", "[0.23].. FA\\M2\\P2  1/05/2024 - 31/05/2024", ""}));
}

TEST_F(SumarioHabil, AFormatWithoutCharacteristicsIsNamedAndTheOthersStillCount) {
    Caracteristica("FB", {.clave = "B1", .lie = 4.5, .lse = 6.0});
    Hoja("FB", "M1", "P1", Valores("B1", kDiez));
    e.Formatos = {"FA", "NOHAY", "FB"};
    const ResultadoHabil r = Calcula();
    EXPECT_TRUE(r.HayFormato);
    EXPECT_EQ(ui.Textos(), QStringList({"[0.41] FA\n[0.36]"}));
    EXPECT_EQ(Total(r.CuentaCp, 1), 1);
    // None of the scope exists: its own warning, nothing counted.
    ui.Limpia();
    e.Formatos = {"NOHAY"};
    EXPECT_FALSE(Calcula().HayFormato);
    EXPECT_EQ(ui.Textos(), QStringList({"[26.1]"}));
}

TEST_F(SumarioHabil, KeysHoldingAQuoteAreFoundNotSpliced) {
    Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F''Q', 'Comilla')");
    Sql("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('P''Q', 'Comilla')");
    Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P''Q', 'F''Q')");
    Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P''Q')");
    Caracteristica("F'Q", {.clave = "Q1", .lie = 4.5, .lse = 6.0});
    Hoja("F'Q", "M1", "P'Q", Valores("Q1", kDiez));
    e.Formatos = {"F'Q"}, e.Maquinas = {"M1"}, e.Productos = {"P'Q"};
    const ResultadoHabil r = Calcula();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(r.Hojas, 1);
    EXPECT_TRUE(r.DetalleCp[1][1].startsWith("F'Q\tM1\tP'Q\tQ1\t10\t"));
}

TEST_F(SumarioHabil, SheetsMissingOrNotInLineArePassedOverAndLeftAsTheyWere) {
    // FA/M1/P2 made before A2 joined the format lacks it; FA/M2/P2 made while A2 was a text
    // has it as text; FA/M2/P1 does not exist.
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
    const QString falta = Hoja("FA", "M1", "P2", Valores("A1", kDiez));
    Caracteristica("FA", {.clave = "A2", .anali = "D"});
    const QString texto = Hoja("FA", "M2", "P2", Valores("A1", kDiez));
    Sql("UPDATE CXP SET CXPANALI = 'V' WHERE CXPCARAC = 'A2'");
    Hoja("FA", "M1", "P1", Valores("A1", kDiez));
    e.Formatos = {"FA"};
    auto huella = [](const QString& ruta) {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray antes1 = huella(falta), antes2 = huella(texto);
    const ResultadoHabil r = Calcula();
    EXPECT_EQ(r.Hojas, 1);
    // The one sheet read: A1 by its index, A2 (no value while A1 has some) too few values.
    EXPECT_EQ(Total(r.CuentaCp, 1), 2);
    EXPECT_TRUE(r.DetalleCp[1][1].startsWith("FA\tM1\tP1\tA1\t10\t"));
    EXPECT_EQ(r.DetalleCp[1][6], "FA\tM1\tP1\tA2\t0\t\r\n");
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(huella(falta), antes1);
    EXPECT_EQ(huella(texto), antes2);
    EXPECT_FALSE(QFile::exists(c.DirDatos + "FA/M2/P1.mdb"));
}

TEST_F(SumarioHabil, NullCatalogKeysArePassedOverAndARefusedFilterIsToldOnce) {
    Caracteristica("FA", {.clave = "A1", .lie = 4.5, .lse = 6.0});
    Hoja("FA", "M1", "P1", Valores("A1", kDiez));
    Hoja("FA", "M2", "P1", Valores("A1", kDiez));
    // A links table of an old catalog, which took rows without machine.
    Sql("DROP TABLE PXM");
    Sql("CREATE TABLE PXM (PXMMAQUI VARCHAR(8), PXMPRODU VARCHAR(16))");
    for (const char* m : {"M1", "M2"}) Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, 'P1')", {m});
    Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (NULL, 'P1')");
    e.Formatos = {"FA"};
    ResultadoHabil r = Calcula();
    EXPECT_EQ(r.Hojas, 2);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    // A filter naming a column these sheets lack: one warning, nothing counted.
    sd.Filtro = "NOHAY > 1";
    r = Calcula();
    EXPECT_EQ(Total(r.CuentaCp, 1), 0);
    ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("NOHAY > 1\nHabilCol. HabiliProcDeta."));
    // A filter they can take restricts the rows.
    ui.Limpia();
    sd.Filtro = "A1 >= 5.3";
    r = Calcula();
    EXPECT_TRUE(r.DetalleCp[1][1].contains("FA\tM1\tP1\tA1\t6\t")) << r.DetalleCp[1][1].toStdString();
}

// ---- the page

struct PaginaSumario : ::testing::Test {
    test::LienzoPrueba l;
    ResultadoHabil r;
    DibujoHabil d;
    PaginaSumario() {
        for (int i = 1; i <= 14; ++i) l.lang.Pon(1, i, 47, QString("T%1").arg(i));
        d.FueraCtrl = true;
        d.Periodos[1] = {QDate(2024, 5, 1), QDate(2024, 5, 31)};
        d.Periodos[2] = {QDate(1900, 1, 1), QDate(2024, 6, 30)};
        d.Periodos[3] = {QDate(1899, 12, 31), QDate(2024, 6, 30)};
    }
    // Recorded calls, texts aside, that reach into the bar of `cpk`, period p.
    int EnBarra(bool cpk, int p) {
        const int L = (cpk ? 328 : 56) + 80 * p;
        int n = 0;
        for (const Trazo& t : l.R())
            if (t.tipo != Trazo::Tipo::Texto && t.x1 >= L && t.x1 <= L + 55 && t.y1 >= 102 && t.y1 <= 308) ++n;
        return n;
    }
};

TEST_F(PaginaSumario, InactivePeriodsLeaveTheirColumnsEmptyAndTheFramesLabelsAndSwatchesStay) {
    r.CuentaCp[1][1] = 3, r.CuentaCp[1][4] = 1;
    r.CuentaCpk[1][2] = 2, r.CuentaCpk[1][6] = 2;
    DibujaHabil(l.s, r, d);
    EXPECT_EQ(r.CuentaCp[1][0], 4);
    EXPECT_EQ(r.CuentaCpk[1][0], 4);
    EXPECT_GT(EnBarra(false, 1), 0);
    EXPECT_GT(EnBarra(true, 1), 0);
    for (int p : {2, 3}) EXPECT_EQ(EnBarra(false, p) + EnBarra(true, p), 0) << p;
    // Counts and shares of period 1, right-aligned at L + 14 and L + 61.
    auto texto = [&](const QString& t, double xDerecho, double y) {
        for (const Trazo& x : l.Textos())
            if (x.texto == t && std::abs(x.x2 - xDerecho) < 0.6 && std::abs(x.y1 - y) < 0.6) return true;
        return false;
    };
    EXPECT_TRUE(texto("3", 136 + 14, 455 - 14));
    EXPECT_TRUE(texto(" 75.0%", 136 + 61, 455 - 14));
    EXPECT_TRUE(texto("4", 136 + 14, 459));
    EXPECT_TRUE(texto(" 100.0%", 408 + 61, 459));
    // The period's days as the header and the grid write them.
    EXPECT_TRUE(texto("01-may-2024", 196, 322) && texto("31-may-2024", 468, 337));
    EXPECT_FALSE(l.Texto("30-jun-2024"));

    // No active period: frames, labels and swatches only.
    l.R().clear();
    d.Periodos[1].Inicio = QDate(1900, 1, 1);
    DibujaHabil(l.s, r, d);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(EnBarra(false, p) + EnBarra(true, p), 0) << p;
    for (const char* t : {"Cp", "Cpk", "T1", "T2", "T3", "T7", "T12", "T13"}) EXPECT_TRUE(l.Texto(t)) << t;
    for (const Trazo& t : l.Textos()) EXPECT_FALSE(std::abs(t.x2 - 150) < 1 || std::abs(t.x2 - 422) < 1) << t.texto.toStdString();
    int muestras = 0;
    for (const Trazo& t : l.De(Trazo::Tipo::Caja))
        if ((t.x1 == 98 || t.x1 == 370) && t.x2 == t.x1 + 20) ++muestras;
    EXPECT_EQ(muestras, 14);
    // Without the out-of-control class its row and swatches go; "PP" titles the charts.
    l.R().clear();
    d.FueraCtrl = false;
    d.Global = true;
    DibujaHabil(l.s, r, d);
    EXPECT_FALSE(l.Texto("T13"));
    EXPECT_TRUE(l.Texto("Pp") && l.Texto("Ppk"));
    EXPECT_FALSE(l.Texto("Cp"));
}

TEST_F(PaginaSumario, ClassRectanglesByOutputAndFillStyle) {
    // On paper without colour backgrounds: hatched by class, fill style back to transparent.
    l.s.Imprimiendo = true;
    l.impre.ColorBG = false;
    for (int c = 1; c <= 7; ++c) {
        l.R().clear();
        RectanguloRayado(l.s, 10, 10, 30, 40, ColorClase(c), true, c);
        const auto cajas = l.De(Trazo::Tipo::Caja);
        ASSERT_EQ(cajas.size(), 2u) << c;
        EXPECT_EQ(cajas[0].trama, c);
        EXPECT_EQ(cajas[0].lleno, c != 1);
        EXPECT_EQ(cajas[0].relleno, ColorClase(c));
        EXPECT_EQ(cajas[1].color, 0u);   // the outline
        EXPECT_EQ(l.obj->FillStyle, 1);
    }
    // With colour backgrounds: a filled box.
    l.R().clear();
    l.impre.ColorBG = true;
    RectanguloRayado(l.s, 10, 10, 30, 40, ColorClase(3), false, 3);
    ASSERT_EQ(l.De(Trazo::Tipo::CajaLlena).size(), 1u);
    EXPECT_TRUE(l.De(Trazo::Tipo::Caja).empty());
    // On screen: flat with brightness 0, lines every half unit otherwise, a line when flat.
    l.s.Imprimiendo = false;
    struct Caso { int16_t brillo; size_t llenas, lineas; uint32_t arriba, abajo; } casos[] = {
        {0, 1, 0, RGBVB(200, 100, 0), RGBVB(200, 100, 0)},
        {-50, 0, 21, RGBVB(200, 100, 0), RGBVB(100, 50, 0)},
        {50, 0, 21, RGBVB(228, 178, 128), RGBVB(200, 100, 0)},
    };
    for (const Caso& c : casos) {
        l.R().clear();
        l.graf.Degradado = c.brillo;
        RectanguloRayado(l.s, 10, 10, 30, 20, RGBVB(200, 100, 0), false, 2);
        EXPECT_EQ(l.De(Trazo::Tipo::CajaLlena).size(), c.llenas) << c.brillo;
        const auto lineas = l.De(Trazo::Tipo::Linea);
        ASSERT_EQ(lineas.size(), c.lineas) << c.brillo;
        if (!lineas.empty()) {
            EXPECT_EQ(lineas.front().color, c.arriba) << c.brillo;
            EXPECT_EQ(lineas.back().color, c.abajo) << c.brillo;
        }
    }
    l.R().clear();
    RectanguloRayado(l.s, 10, 20, 30, 20, RGBVB(1, 2, 3), false, 1);
    ASSERT_EQ(l.De(Trazo::Tipo::Linea).size(), 1u);
    EXPECT_EQ(l.De(Trazo::Tipo::Linea)[0].color, RGBVB(1, 2, 3));
}

TEST_F(PaginaSumario, HatchesAreTheQtBrushStylesOfTheClasses) {
    // Printed black on white, each class's hatch shows where its lines run.
    auto img = std::make_unique<QImage>(40, 40, QImage::Format_RGB32);
    for (int estilo = 1; estilo <= 7; ++estilo) {
        img->fill(Qt::white);
        ObjSalida o(img.get());
        o.Escala(0, 0, 40, 40);
        o.FillStyle = estilo;
        o.FillColor = 0;
        o.CajaTrama(0, 0, 39, 39, RGBVB(255, 255, 255));
        o.Termina();
        int negros = 0;
        for (int y = 2; y < 38; ++y)
            for (int x = 2; x < 38; ++x) negros += qGray(img->pixel(x, y)) < 128;
        if (estilo == 1) EXPECT_EQ(negros, 0);
        else EXPECT_GT(negros, 36) << estilo;
        if (estilo == 4 || estilo == 5) {
            // Upward diagonals run from bottom left to top right: along them x + y is constant.
            int subeX = 0, bajaX = 0;
            for (int y = 3; y < 37; ++y)
                for (int x = 3; x < 37; ++x)
                    if (qGray(img->pixel(x, y)) < 128) {
                        subeX += qGray(img->pixel(x + 1, y - 1)) < 128;
                        bajaX += qGray(img->pixel(x + 1, y + 1)) < 128;
                    }
            if (estilo == 4) EXPECT_GT(subeX, bajaX * 4);
            else EXPECT_GT(bajaX, subeX * 4);
        }
    }
}

TEST_F(PaginaSumario, AClickFindsTheSegmentFromTheBottomAndListsItsCharacteristics) {
    r.CuentaCp[1][1] = 1, r.CuentaCp[1][3] = 3;            // bottom quarter class 1, the rest class 3
    r.CuentaCpk[2][6] = 2;
    r.DetalleCp[1][3] = "FA\tM1\tP1\tA1\t10\t0.800\r\n";
    struct Caso { double x, y; int cpk, p, clase; } casos[] = {
        {136, 307, 0, 1, 1},   {190, 256, 0, 1, 1}, {190, 255, 0, 1, 3},   {163, 102, 0, 1, 3},
        {135, 200, -1, 0, 0},  {191, 200, -1, 0, 0}, {163, 100, -1, 0, 0}, {163, 308, -1, 0, 0},
        {220, 200, -1, 0, 0},  {500, 200, 1, 2, 6},  {420, 200, -1, 0, 0},
    };
    for (const Caso& c : casos) {
        const auto g = SegmentoEn(r, c.x, c.y);
        if (c.cpk < 0) {
            EXPECT_FALSE(g) << c.x << "," << c.y;
            continue;
        }
        ASSERT_TRUE(g) << c.x << "," << c.y;
        EXPECT_EQ(g->Cpk, c.cpk == 1) << c.x << "," << c.y;
        EXPECT_EQ(g->Periodo, c.p) << c.x << "," << c.y;
        EXPECT_EQ(g->Clase, c.clase) << c.x << "," << c.y;
    }
    l.lang.Pon(1, 1, 10, "Desde:");
    l.lang.Pon(1, 2, 10, "Hasta:");
    l.lang.Pon(1, 14, 47, "Formato\tMáquina\tProducto\tCaracterística\tDatos");
    const ListaHabil lista = ListaSegmento(r, {false, 1, 3}, d.Periodos, false, l.lang);
    EXPECT_EQ(lista.Titulo, "Desde: 1/05/2024 Hasta: 31/05/2024. Cp T9");
    EXPECT_EQ(lista.Mensaje, "Formato\tMáquina\tProducto\tCaracterística\tDatos\tCp \r\nFA\tM1\tP1\tA1\t10\t0.800\r\n");
    EXPECT_TRUE(ListaSegmento(r, {true, 2, 6}, d.Periodos, true, l.lang).Titulo.endsWith(". Ppk T12"));
}

}  // namespace
