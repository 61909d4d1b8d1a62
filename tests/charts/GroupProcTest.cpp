// The computation of the group chart on rows built in memory: each subgroup's mean and
// extremes with the positions that gave them (ties to the earlier position), the changes of
// each position from the previous subgroup, the position most often the extreme (ties to the
// lower position) with its share, the mean moving change, and positions that count non-null
// values only.
#include "charts/GroupDibujo.h"
#include "charts/GroupProc.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

struct Caso {
    ColCarac col;
    GrafParmRec gp;
    std::vector<FilaGVar> filas;

    explicit Caso(int n) {
        col.Clave = "DIAM";
        col.TSubG = int16_t(n);
        col.Limit = "B";
    }
    void Valores(const std::vector<double>& v) {
        for (double x : v) {
            FilaGVar f;
            f.N = int32_t(filas.size() + 1);
            f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
            if (!std::isnan(x)) f.Valor = x;
            filas.push_back(f);
        }
    }
    ResultadoGroup Calcula() {
        ParamGroup p;
        p.Col = &col;
        return CalculaGroup(filas, p, gp);
    }
};

const double NaN = std::nan("");

}  // namespace

TEST(GroupProc, ExtremesChangesAndTheirPositions) {
    Caso c(4);
    c.Valores({10, 12, 12, 9, 11, 12, 15, 9});
    const ResultadoGroup r = c.Calcula();
    ASSERT_EQ(r.m, 2);
    // Subgroup 1: mean 10.75, largest 12 at position 2 (the first of the tie), smallest 9 at 4;
    // no changes yet, and no position for them.
    EXPECT_DOUBLE_EQ(r.Val(1, 1), 10.75);
    EXPECT_DOUBLE_EQ(r.Val(1, 2), 12);
    EXPECT_DOUBLE_EQ(r.Val(1, 3), 9);
    EXPECT_EQ(r.Posicion[1][2], 2);
    EXPECT_EQ(r.Posicion[1][3], 4);
    EXPECT_DOUBLE_EQ(r.Val(1, 4), 0);
    EXPECT_DOUBLE_EQ(r.Val(1, 5), 0);
    EXPECT_EQ(r.Posicion[1][4], 0);
    EXPECT_EQ(r.Posicion[1][5], 0);
    // Subgroup 2: changes 1, 0, 3, 0: the largest 3 at position 3, the smallest 0 at 2.
    EXPECT_DOUBLE_EQ(r.Val(2, 4), 3);
    EXPECT_DOUBLE_EQ(r.Val(2, 5), 0);
    EXPECT_EQ(r.Posicion[2][4], 3);
    EXPECT_EQ(r.Posicion[2][5], 2);
    EXPECT_DOUBLE_EQ(r.MediaCambio, 0.5);
    EXPECT_DOUBLE_EQ(r.MediaGeneral, (10.75 + 11.75) / 2);
    EXPECT_DOUBLE_EQ(r.Mayor, 15);
    EXPECT_DOUBLE_EQ(r.Menor, 9);
    // The lower axis takes in the zeros of subgroup 1.
    EXPECT_DOUBLE_EQ(r.EjeMinInf, 0);
    EXPECT_DOUBLE_EQ(r.EjeMaxInf, 3);
    // Position 2 and 3 were each the largest once: the lower one is named, with half the
    // subgroups; the changes count over m - 1 subgroups.
    EXPECT_EQ(r.MasVeces[2], 2);
    EXPECT_DOUBLE_EQ(r.Parte[2], 0.5);
    EXPECT_EQ(r.MasVeces[3], 4);
    EXPECT_DOUBLE_EQ(r.Parte[3], 1.0);
    EXPECT_EQ(r.MasVeces[4], 3);
    EXPECT_DOUBLE_EQ(r.Parte[4], 1.0);
    EXPECT_EQ(TextoPosicion(r.MasVeces[2], r.Parte[2]), "2 (50.0%)");
}

TEST(GroupProc, OneSubgroupHasNoChangesAndShareZero) {
    Caso c(3);
    c.Valores({5, 7, 6, 8});   // one complete subgroup and the start of a second
    const ResultadoGroup r = c.Calcula();
    EXPECT_EQ(r.m, 1);
    EXPECT_EQ(r.Puntos, 2);
    EXPECT_TRUE(r.Incompleto);
    EXPECT_EQ(r.MasVeces[4], 0);
    EXPECT_DOUBLE_EQ(r.Parte[4], 0);
    EXPECT_EQ(TextoPosicion(r.MasVeces[4], r.Parte[4]), "0 (0.0%)");
    EXPECT_DOUBLE_EQ(r.MediaCambio, 0);
    Caso vacio(3);
    vacio.Valores({5, 7});
    EXPECT_EQ(vacio.Calcula().m, 0);
}

TEST(GroupProc, ANullShiftsTheFollowingValuesOnePositionEarlier) {
    Caso c(3);
    c.Valores({1, NaN, 9, 5, 2, 8, 7});
    const ResultadoGroup r = c.Calcula();
    ASSERT_EQ(r.m, 2);
    // Subgroup 1 is 1, 9, 5 (positions 1, 2, 3); subgroup 2 is 2, 8, 7.
    EXPECT_DOUBLE_EQ(r.Val(1, 1), 5);
    EXPECT_EQ(r.Posicion[1][2], 2);
    EXPECT_EQ(r.Posicion[1][3], 1);
    EXPECT_EQ(r.FilaPunto(1), 3u);   // the row of the value that completes it
    EXPECT_EQ(r.Posicion[2][4], 3);  // changes 1, 1, 2
    EXPECT_EQ(r.Posicion[2][5], 1);
}
