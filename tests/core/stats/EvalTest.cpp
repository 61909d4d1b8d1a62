#include "core/stats/Evalua.h"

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
