// Calculated columns over a small table of rows held in memory: compilation of references,
// the horizontal and vertical functions and their trigger, counters and codes, disposition,
// working days, conditions and expressions, the not-computed markers and the storage rule.
#include "core/sheet/Formulas.h"

#include "core/base/Rutinas.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Col {
    Col(const char* c, const char* a = "V", const char* cap = "M", const char* f = "") : clave(c), anali(a), captura(cap), formu(f) {}
    QString clave, anali, captura, formu;
};

// A sheet of the given columns and a table of rows (row r has N = r + 1), evaluated row by
// row as the sheet stores them: each calculated column in column order, its stored value
// read by the columns after it and by the rows below.
class Tabla : public FilasFormula {
public:
    explicit Tabla(const std::vector<Col>& cols) {
        for (const Col& c : cols) {
            ColCarac x;
            x.Clave = c.clave, x.Anali = c.anali, x.Captura = c.captura, x.Formu = c.formu;
            x.Decim = 3, x.FmtDato = "##0.000", x.Limit = "B";
            x.LimInfC = -9999999, x.LimSupC = 9999999, x.LimMedE = 10;
            h.Columnas.push_back(x);
        }
        h.TablaSpecs.Columna.resize(h.Columnas.size());
        CompilaFormulas(h, ui, lang);
    }
    // Appends a row of typed values (null for empty) and evaluates its calculated columns.
    void Fila(const std::vector<QVariant>& tecleados, QDateTime fecha = QDateTime(QDate(2024, 5, 3), QTime(8, 0))) {
        std::vector<QVariant> f(h.Columnas.size());
        for (size_t i = 0; i < tecleados.size(); ++i) f[i + 1] = tecleados[i];
        filas.push_back(f);
        fechas.push_back(fecha);
        actual = long(filas.size()) - 1;
        for (int i = 1; i <= h.NumColumnas(); ++i) {
            if (!EsCalculada(h, i)) continue;
            const ResultadoFormula r = EvaluaFormula(h, i, *this, o);
            const bool inc = h.FormulaCompilada[size_t(i)].startsWith("INC");
            filas.back()[size_t(i)] = r.hayValor || inc ? ValorAlmacenado(h, i, r) : QVariant();
        }
    }
    QVariant Celda(long fila, int c) const { return filas[size_t(fila)][size_t(c)]; }
    QStringList Columna(int c) const {
        QStringList r;
        for (const auto& f : filas) r << (f[size_t(c)].isNull() ? QStringLiteral("-") : f[size_t(c)].toString());
        return r;
    }
    ResultadoFormula Evalua(int i) { return EvaluaFormula(h, i, *this, o); }

    QVariant Valor(int c, long atras) override { return filas[size_t(actual - atras)][size_t(c)]; }
    long Anteriores() override { return actual; }
    long N() override { return actual + 1; }
    QDateTime Fecha() override { return fechas[size_t(actual)]; }

    EstadoHoja h;
    InteraccionGuion ui;
    TablaIdioma lang;
    OpcionesFormula o;
    std::vector<std::vector<QVariant>> filas;
    std::vector<QDateTime> fechas;
    long actual = 0;
};

const QVariant Nulo;

}  // namespace

TEST(Formulas, ReferencesCompileToColumnIndexesAndAnUnknownKeyIsWarnedOnce) {
    Tabla t({{"DIAM"}, {"LARGO"}, {"S", "V", "C", "SUM(@DIAM,@[LARGO],2)"}, {"E", "V", "C", "(@DIAM+@LARGO)/2>=@DIAM"},
             {"MAL", "V", "C", "@DIAM*@NADA+@OTRA"}, {"M", "V", "M", "@NADA"}});
    EXPECT_EQ(t.h.FormulaCompilada[3], "SUM(@001,@002,2)");
    EXPECT_EQ(t.h.FormulaCompilada[4], "(@001+@002)/2>=@001");
    EXPECT_EQ(t.h.FormulaCompilada[5], "") << "a formula naming a missing column compiles to nothing";
    EXPECT_EQ(t.h.FormulaCompilada[6], "") << "only calculated columns compile";
    EXPECT_EQ(t.ui.Textos(), QStringList{t.lang.T(67, 0) + " @DIAM*@NADA+@OTRA\nNADA"});
    t.Fila({12.0, 3.0});
    EXPECT_TRUE(t.Celda(0, 5).isNull()) << "that column stays empty";
    EXPECT_FALSE(EsCalculada(t.h, 5));
}

TEST(Formulas, HorizontalListsSkipEmptyCells) {
    Tabla t({{"A"}, {"B"}, {"C"}, {"S", "V", "C", "SUM(@A,@B,@C)"}, {"P", "V", "C", "AVG(@A,@B)"},
             {"X", "V", "C", "MAX(@A,@B,@C)"}, {"N", "V", "C", "MIN(@A,@B,@C)"}, {"R", "V", "C", "RNG(@A,@B,@C)"}});
    t.Fila({1.5, Nulo, 4.0});
    EXPECT_EQ(t.Celda(0, 4), 5.5) << "B empty: A and C are summed";
    EXPECT_EQ(t.Celda(0, 5), 1.5) << "the average counts only A";
    EXPECT_EQ(t.Celda(0, 6), 4.0);
    EXPECT_EQ(t.Celda(0, 7), 1.5);
    EXPECT_EQ(t.Celda(0, 8), 2.5);
    t.Fila({Nulo, Nulo, 2.0});
    EXPECT_FALSE(t.Evalua(5).hayValor) << "AVG over two empty cells has no value";
    EXPECT_TRUE(t.Celda(1, 5).isNull());
    t.Fila({0.0, 0.0, Nulo});
    EXPECT_EQ(t.Celda(2, 5), 0.0) << "an average of zeros is 0";
}

TEST(Formulas, VerticalFunctionsComputeOnMultiplesOfKOrWhereTheCounterHoldsK) {
    // Without a counter to its left: rows whose N is a multiple of 5, over the last five.
    Tabla t({{"X"}, {"P", "V", "C", "AVGV(@X,5)"}, {"S", "V", "C", "SUMV(@X,2)"}, {"R", "V", "C", "RNGV(@X,5)"}});
    for (int n = 1; n <= 11; ++n) t.Fila({double(n)});
    EXPECT_EQ(t.Columna(2), QStringList({"-", "-", "-", "-", "3", "-", "-", "-", "-", "8", "-"}));
    EXPECT_EQ(t.Columna(3), QStringList({"-", "3", "-", "7", "-", "11", "-", "15", "-", "19", "-"}));
    EXPECT_EQ(t.Columna(4), QStringList({"-", "-", "-", "-", "4", "-", "-", "-", "-", "4", "-"}));
    t.actual = 5;
    EXPECT_EQ(t.Evalua(2).X, kNoCalculado);
    EXPECT_EQ(t.Evalua(4).X, kNoCalculadoRango);

    // A counter 1-2-3 to the left of the column: only where it holds 3.
    Tabla c({{"CNT", "V", "C", "INC(1)"}, {"X"}, {"P", "V", "C", "AVGV(@X,3)"}, {"M", "V", "C", "MINV(@X,3)"}});
    const double x[] = {1, 2, 3, 10, 20, 30, 5};
    // The operator starts each subgroup with 1* and the counter counts on.
    for (int k = 0; k < 7; ++k) c.Fila({k % 3 == 0 ? QVariant("1*") : Nulo, x[k]});
    EXPECT_EQ(c.Columna(1), QStringList({"1", "2", "3", "1", "2", "3", "1"}));
    EXPECT_EQ(c.Columna(3), QStringList({"-", "-", "2", "-", "-", "20", "-"}));
    EXPECT_EQ(c.Columna(4), QStringList({"-", "-", "1", "-", "-", "10", "-"}));
    c.actual = 3;
    EXPECT_EQ(c.Evalua(4).X, kNoCalculadoMinimo);
}

TEST(Formulas, TheTStatisticOfIdenticalValuesIsZero) {
    Tabla t({{"X"}, {"T", "V", "C", "TSTV(@X,4)"}});
    for (int n = 0; n < 4; ++n) t.Fila({10.5});
    EXPECT_EQ(t.Celda(3, 2), 0.0);
    t.filas.clear();
    for (double v : {9.0, 11.0, 12.0, 12.0}) t.Fila({v});
    // Mean 11, s = sqrt(2), nominal 10: t = 1 / (sqrt(2) / 2).
    EXPECT_DOUBLE_EQ(t.Celda(3, 2).toDouble(), 1.414);
    t.o.Brevia = true;
    EXPECT_NEAR(t.Evalua(2).X, -std::sqrt(2.0), 1e-12);
}

TEST(Formulas, CountersAdvanceNumbersAndCodesAndKeepAValueFixedByHand) {
    Tabla t({{"CNT", "V", "C", "INC(1)"}, {"LOTE", "L", "C", "INC(1)"}, {"X"}, {"DOS", "L", "C", "INC(2)"}});
    t.Fila({5.0, "A8", 1.0, "Z"});
    EXPECT_EQ(t.Celda(0, 1), 5.0) << "the first row keeps its own value";
    EXPECT_EQ(t.Celda(0, 2), "A8");
    t.Fila({Nulo, Nulo, 1.0, Nulo});
    t.Fila({"7*", Nulo, 1.0, Nulo});
    t.filas[2][1] = "7*";
    EXPECT_EQ(t.Evalua(1).T, "7*") << "a value typed with * stays as typed";
    EXPECT_EQ(ValorAlmacenado(t.h, 1, t.Evalua(1)), 7.0) << "a number column keeps its number";
    t.Fila({Nulo, "C7*", 1.0, Nulo});
    EXPECT_EQ(t.Columna(1), QStringList({"5", "6", "7*", "8"})) << "the next row counts on from 7";
    EXPECT_EQ(t.Columna(2), QStringList({"A8", "A9", "B0", "C7*"}));
    EXPECT_EQ(t.Columna(4), QStringList({"Z", "B", "D", "F"}));
    t.Fila({Nulo, Nulo, 1.0, Nulo});
    EXPECT_EQ(t.Celda(4, 2), "C8");

    struct Caso { const char* de; const char* a; } casos[] = {
        {"A9", "B0"}, {"L-09", "L-10"}, {"L-99", "M-00"}, {"99", "00"}, {"ZZ", "AA"}, {"Z", "A"}, {"9", "0"},
        {"AB ", "AB1"}, {"7", "8"}, {"X-", "Y-"}, {"-", "-"}, {"a", "a"}, {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(SiguienteCodigo(c.de), c.a) << c.de;
}

TEST(Formulas, DispositionRefusesOnTheFirstValueOutOfSpecification) {
    Tabla t({{"A"}, {"B", "L"}, {"PF", "D"}, {"DISP", "D", "C", "DIS(@A,@B,@PF)"}});
    // A within 9 .. 11 from 2024 on; B only an upper limit of 5; the defaults 0 .. 1 before.
    HistEsp a, b;
    a.Fecha = b.Fecha = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    a.LimInfE = 9, a.LimSupE = 11, b.LimSupE = 5;
    t.h.TablaSpecs.Columna[1] = {a};
    t.h.TablaSpecs.Columna[2] = {b};
    t.h.Columnas[2].Limit = "S";
    struct Caso { QVariant a, b, pf; const char* disp; } casos[] = {
        {10.0, "4", "A", "A"}, {12.0, "4", "A", "R"}, {10.0, "6", "A", "R"}, {10.0, "-50", "Acc", "A"},
        {10.0, "4", "r", "R"}, {Nulo, "4", "A", "-"}, {12.0, Nulo, "A", "R"}, {10.0, "4", Nulo, "-"},
    };
    for (const auto& c : casos) {
        t.Fila({c.a, c.b, c.pf});
        EXPECT_EQ(t.Columna(4).back(), c.disp) << c.a.toString().toStdString() << " " << c.b.toString().toStdString();
    }
    t.Fila({10.0, "4", "A"}, QDateTime());
    EXPECT_EQ(t.Evalua(4).T, "") << "a row without a date has no disposition";
    EXPECT_TRUE(t.filas.back()[4].isNull());
}

TEST(Formulas, WorkingDaysConditionsAndExpressions) {
    Tabla t({{"D1", "L"}, {"D2", "L"}, {"A"}, {"W", "V", "C", "WRD(@D1,@D2)"}, {"I", "V", "C", "IIF(@A>10,1,0)"},
             {"E", "V", "C", "(@A^2+1)/2"}, {"J", "V", "C", "IIF(@A>10,Round(@A/3,1),IIf(@A<0,-1,0))"},
             {"Z", "V", "C", "IIF(@D1=\"#x#\",1,2)"}});
    struct Caso { QString d1, d2; double a, w, i, e, j; } casos[] = {
        {"2024-05-03", "2024-05-06", 12, 1, 1, 72.5, 4},     // Friday to Monday
        {"2024-05-06", "2024-05-13", 10, 5, 0, 50.5, 0},     // Monday to Monday
        {"#2024-05-04#", "#2024-05-06#", -3, 1, 0, 5, -1},   // Saturday to Monday, dates between # signs
        {"2024-05-05", "2024-05-10", 0, 5, 0, 0.5, 0},       // Sunday to Friday
        {"no", "2024-05-10", 0, 0, 0, 0.5, 0},               // not a date
    };
    for (const auto& c : casos) {
        t.Fila({c.d1, c.d2, c.a});
        const auto& f = t.filas.back();
        EXPECT_EQ(f[4].toDouble(), c.w) << c.d1.toStdString();
        EXPECT_EQ(f[5].toDouble(), c.i) << c.a;
        EXPECT_EQ(f[6].toDouble(), c.e) << c.a;
        EXPECT_EQ(f[7].toDouble(), c.j) << c.a;
    }
    EXPECT_TRUE(t.ui.Textos().isEmpty()) << t.ui.Textos().join("|").toStdString();
}

TEST(Formulas, DivisionByZeroAndOverflowLeaveTheCellNotComputed) {
    Tabla t({{"A"}, {"B"}, {"Q", "V", "C", "@A/@B"}, {"P", "V", "C", "@A^@B"}, {"S", "V", "C", "SUM(@A,@B)"},
             {"I", "V", "C", "IIF(@B=0,@A/@B,1)"}, {"L", "L", "C", "@A/@B"}, {"X", "V", "C", "@A+\"x\""}});
    t.Fila({1.0, 0.0});
    for (int i : {3, 6, 7}) {
        EXPECT_EQ(t.Evalua(i).X, kNoCalculado) << i;
        EXPECT_TRUE(t.Celda(0, i).isNull()) << i;
    }
    t.Fila({1e300, 1e300});
    for (int i : {4, 5}) {
        const ResultadoFormula r = t.Evalua(i);
        EXPECT_TRUE(std::isfinite(r.X)) << i;
        EXPECT_TRUE(t.Celda(1, i).isNull()) << i;
    }
    EXPECT_TRUE(t.Evalua(3).error.isEmpty());
    // Any other error is told once per evaluation and gives nothing to store.
    const ResultadoFormula r = t.Evalua(8);
    EXPECT_EQ(r.X, 1E30);
    EXPECT_TRUE(r.error.startsWith("Module1. Eval(1E+300+\"x\")\n\n")) << r.error.toStdString();
    EXPECT_TRUE(t.Celda(1, 8).isNull());
}

TEST(Formulas, TheStorageRuleByKind) {
    Tabla t({{"V"}, {"L", "L"}, {"D", "D"}});
    t.h.Columnas[1].LimInfC = 0, t.h.Columnas[1].LimSupC = 100;
    t.h.Columnas[1].FmtDato = "###0.00";
    t.h.Columnas[2].LimInfC = 0, t.h.Columnas[2].LimSupC = 100;
    t.h.FormulaCompilada = {"", "", "", ""};
    auto guarda = [&](int i, const QString& texto) {
        ResultadoFormula r;
        r.hayValor = true, r.T = texto, r.X = ValNum(texto);
        return ValorAlmacenado(t.h, i, r);
    };
    EXPECT_EQ(guarda(1, "12.3456"), 12.35) << "kept with the display decimals";
    EXPECT_EQ(guarda(1, "100"), 100.0);
    EXPECT_TRUE(guarda(1, "100.01").isNull());
    EXPECT_TRUE(guarda(1, "-1E+100").isNull());
    EXPECT_EQ(guarda(2, "12.3456"), "12.346");
    EXPECT_EQ(guarda(2, "B0"), "B0");
    EXPECT_TRUE(guarda(2, "").isNull());
    EXPECT_TRUE(guarda(2, "101").isNull());
    t.h.FormulaCompilada[2] = "INC(1)";
    EXPECT_EQ(guarda(2, "12.3456"), "12.3456") << "a counter's text is stored unchanged";
    EXPECT_EQ(guarda(3, "A"), "A");
    EXPECT_EQ(guarda(3, "R"), "R");
    EXPECT_TRUE(guarda(3, "").isNull());
    EXPECT_TRUE(guarda(3, "X").isNull());
}
