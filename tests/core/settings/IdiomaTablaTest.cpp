#include "core/settings/Idioma.h"

#include <gtest/gtest.h>

TEST(TablaIdioma, OutOfRangeIsEmpty) {
    kstr::TablaIdioma t;
    t.Dimensiona(2, 3, 1);
    t.Pon(2, 3, 1, "x");
    t.Idioma = 2;
    EXPECT_EQ(t.T(3, 1), "x");
    EXPECT_EQ(t.T(4, 1), "");
    EXPECT_EQ(t.Texto(3, 0, 0), "");
}
