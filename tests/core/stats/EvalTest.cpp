#include "core/stats/Evalua.h"

#include "platform/ErrorVB.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(Eval, ArithmeticWithItsPrecedence) {
    InteraccionGuion ui;
    struct Caso { QString expr; double valor; } casos[] = {
        {"1+2*3", 7}, {"(1+2)*3", 9}, {"2^3^2", 64}, {"-2^2", -4}, {"2^-1", 0.5}, {"10/4", 2.5},
        {"7\\2", 3}, {"-7\\2", -3}, {"7.5\\2", 4}, {"7 mod 3", 1}, {"-7 Mod 3", -1}, {"5.5 MOD 2", 0},
        {"1+7 mod 4*2", 8}, {"8\\3 mod 2", 0}, {" 1.5e2 + .5 ", 150.5}, {"2--3", 5}, {"+4", 4},
        {"3*-2", -6}, {"((2))", 2},
    };
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(Eval(c.expr, ui), c.valor) << c.expr.toStdString();
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST(Eval, OverflowAndDivisionByZeroAnswerZeroSilently) {
    InteraccionGuion ui;
    for (const char* e : {"1/0", "0/0", "5\\0", "5 mod 0", "10^400", "1e308*10", "3e10\\1"})
        EXPECT_EQ(Eval(e, ui), 0.0) << e;
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST(Eval, OtherErrorsAreReportedAndAnswer1E30) {
    for (const char* e : {"1+", "(2", "2)", "abc", "", "1 2", "(-8)^0.5"}) {
        InteraccionGuion ui;
        EXPECT_EQ(Eval(e, ui), 1E30) << e;
        ASSERT_EQ(ui.Mostrados.size(), 1u) << e;
        EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Module1. Eval(" + QString(e) + ")\n\n")) << e;
    }
}

TEST(Eval, ComparisonsLogicTextsDatesAndFunctions) {
    InteraccionGuion ui;
    struct Caso { QString expr; double valor; } casos[] = {
        // Comparisons answer -1 and 0; the logical operators work on those bit by bit.
        {"12>10", -1}, {"3>=3", -1}, {"3<>3", 0}, {"2<=1", 0}, {"1+1=2", -1}, {"Not 1>2", -1},
        {"1<2 And 2<3", -1}, {"1>2 Or 2>3", 0}, {"1<2 Xor 2<3", 0}, {"Not 0", -1}, {"6 And 3", 2},
        {"1>2 Imp 5>9", -1}, {"1<2 Eqv 2>3", 0}, {"True + 1", 0}, {"-(3>2)", 1},
        // Texts compare with each other; one that reads as a number compares as a number.
        {"\"A\"=\"A\"", -1}, {"\"a\"=\"A\"", 0}, {"\"B\">\"A\"", -1}, {"\"7\">5", -1}, {"\"x\">5", -1},
        {"\"2.5\"*2", 5}, {"Len(\"ab\" & 12)", 4}, {"Len(\"say \"\"hi\"\"\")", 8},
        {"InStr(\"L-09\",\"-\")", 2}, {"Len(Mid(\"abcdef\",2,3))", 3}, {"Left(\"42x\",2)*1", 42},
        // Dates are day counts; two dates subtract to days.
        {"#2024-05-06# - #2024-05-03#", 3}, {"#2024-05-03# + 1 > #2024-05-03#", -1},
        {"Weekday(#2024-05-03#)", 6}, {"DateDiff(\"d\",\"2024-05-03\",\"2024-05-06\")", 3},
        {"DateDiff(\"ww\",#2024-05-03#,#2024-05-06#)", 1}, {"Month(DateAdd(\"m\",1,#2024-01-31#))", 2},
        {"Day(DateSerial(2024,2,30))", 1}, {"#12:00#", 0.5}, {"CDbl(#1900-01-01#)", 2},
        // Functions; IIf works out only the part it answers.
        {"Abs(-2.5)+Sqr(16)+Int(-1.5)+Fix(-1.5)", 3.5}, {"Round(2.5)+Round(3.5)+Round(1.2345,2)", 7.23},
        {"CInt(2.5)+CLng(3.5)", 6}, {"Sgn(-3)*Exp(0)*Log(Exp(2))", -2}, {"IIf(12>10,1,0)", 1},
        {"IIf(1>2,1/0,7)", 7}, {"IIf(\"A\"=\"R\",1,IIf(2>1,2,3))", 2}, {"iif(1, 5, 6)", 5}, {"IsNumeric(\"1.5\")", -1},
    };
    for (const auto& c : casos) EXPECT_NEAR(Eval(c.expr, ui), c.valor, 1e-12) << c.expr.toStdString();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST(Eval, WrongTypesNamesAndArgumentsAreErrors) {
    struct Caso { const char* expr; long numero; } casos[] = {
        {"\"a\"*2", 13}, {"\"abc\"", 13}, {"Sqr(-1)", 5}, {"Log(0)", 5}, {"Nada(1)", 13}, {"x+1", 500},
        {"Abs(1,2)", 450}, {"IIf(1,2)", 450}, {"\"abc", 1002}, {"#2024-13-45#", 1002}, {"Mid(\"a\",0)", 5},
        {"DateDiff(\"z\",#2024-01-01#,#2024-01-02#)", 5}, {"CInt(40000)", 6}, {"1 And 1e20", 6},
    };
    const std::string hondo = std::string(5000, '(') + "1" + std::string(5000, ')');
    const std::string signos = std::string(5000, '-') + "1";
    for (const auto& c : casos) {
        try {
            EvaluaExpresion(c.expr);
            ADD_FAILURE() << c.expr << " gave no error";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), c.numero) << c.expr;
        }
    }
    for (const std::string& e : {hondo, signos}) EXPECT_THROW(EvaluaExpresion(QString::fromStdString(e)), ErrorVB);
    EXPECT_EQ(EvaluaExpresion(QString(100, '(') + "2" + QString(100, ')')), 2);
}

TEST(Eval, NumbersAsText) {
    struct Caso { double x; const char* texto; } casos[] = {
        {0, "0"}, {12, "12"}, {-0.5, "-0.5"}, {10.25, "10.25"}, {1.0 / 3, "0.333333333333333"},
        {1e100, "1E+100"}, {-2e100, "-2E+100"}, {1.5e-7, "1.5E-07"}, {123456789012345, "123456789012345"},
        {1e15, "1E+15"}, {0.0001, "0.0001"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoNumero(c.x), c.texto) << c.x;
}

TEST(Eval, ANumberIsReadWholeOrRefusedNeverShortened) {
    // The longest literal read, and one character more (it once read as its first 63).
    const QString largo = "1." + QString(61, '0'), demasiado = largo + "5";
    EXPECT_EQ(EvaluaExpresion(largo), 1.0);
    EXPECT_EQ(EvaluaExpresion(QString(60, '0') + "123"), 123.0);
    const QString rechazados[] = {
        demasiado,
        "2*" + QString(64, '0') + "7",
        QString::fromUtf8("1\u0663"),      // a digit of another script is no digit here
        QString::fromUtf8("\u0661+1"),
    };
    for (const QString& e : rechazados) {
        try {
            const double v = EvaluaExpresion(e);
            ADD_FAILURE() << e.toStdString() << " read as " << v;
        } catch (const ErrorVB& x) {
            EXPECT_EQ(x.Numero(), 1002) << e.toStdString() << ": " << x.what();
        }
    }
    InteraccionGuion ui;
    EXPECT_EQ(Eval(demasiado, ui), 1E30);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("more than 63 characters")) << ui.Mostrados[0].texto.toStdString();
}
