// The panels of the collective page on a recording picture: the grid by panel count, the
// capability text by side and spread, the panels beyond the grid counted on the page.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"

#include "analysis/collective/HistoColProc.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

PasoValores Paso(const std::vector<double>& v) {
    return [&v](const std::function<void(double)>& f) {
        for (double x : v) f(x);
    };
}

TEST(RejillaColectiva, ColumnsAndRowsByPanels) {
    struct Caso { int p, c, f; } casos[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {13, 4, 4}, {25, 5, 5},
                                            {50, 8, 8}, {256, 16, 16}, {300, 16, 16}};
    for (const Caso& c : casos) {
        EXPECT_EQ(RejillaColectiva(c.p).Columnas, c.c) << c.p;
        EXPECT_EQ(RejillaColectiva(c.p).Filas, c.f) << c.p;
    }
}

struct Paneles : ::testing::Test {
    test::EntornoPrueba t;
    test::LienzoPrueba l;
    ColCarac col;
    GrafParmRec gp;
    Paneles() {
        col.Clave = "DIAM";
        col.Anali = "V";
        col.TSubG = 1;
        l.lang.Pon(1, 5, 29, "Sin dibujar:");
    }
    Panel Calcula(const std::vector<double>& v, const char* limite, double lie, double nom, double lse) {
        col.Limit = limite;
        return CalculaPanel(Paso(v), col, lie, nom, lse, gp, t.e);
    }
};

TEST_F(Paneles, CapabilityTextBySideBasisAndSpread) {
    const std::vector<double> iguales(10, 5.0);
    EXPECT_EQ(TextoCapacidad(Calcula(iguales, "S", 0, 4, 6).R), "Cpk=0.00");
    EXPECT_EQ(TextoCapacidad(Calcula(iguales, "B", 4, 5, 6).R), "Cp:Cpk = -");
    gp.IndiceHab = "1/PP";
    EXPECT_EQ(TextoCapacidad(Calcula(iguales, "B", 4, 5, 6).R), "Pr:Prk = -");
    const std::vector<double> v{5.0, 5.2, 5.1, 5.3, 5.2, 5.4, 5.3, 5.5, 5.4, 5.6};
    gp.IndiceHab = "CP";
    EXPECT_EQ(TextoCapacidad(Calcula(v, "B", 4.5, 5.0, 6.0).R), "Cp=1.81 : Cpk=1.69");
    gp.IndiceHab = "PP";
    EXPECT_EQ(TextoCapacidad(Calcula(v, "B", 4.5, 5.0, 6.0).R), "Pp=1.37 : Ppk=1.28");
    // A limit kind "N" leaves the cell empty; a two-sided panel without tolerance too.
    EXPECT_TRUE(Calcula(v, "N", 4.5, 5, 6).Vacio);
    Panel q = Calcula(v, "B", 6, 5, 4.5);
    EXPECT_EQ(q.R.Estado, EstadoHisto::SinTolerancia);
    DibujaPanel(l.s, q, 2, 1);
    EXPECT_TRUE(l.obj->RegistroPropio.empty());
}

TEST_F(Paneles, PagePlacesPanelsAndCountsThoseLeftOut) {
    const std::vector<double> v{5.0, 5.2, 5.1, 5.3, 5.2, 5.4, 5.3, 5.5, 5.4, 5.6};
    PaginaColectiva p;
    p.Paneles = 4;
    const Rejilla g = RejillaColectiva(4);
    for (int i = 1; i <= 4; ++i) {
        Panel q = Calcula(v, "B", 4.5, 5.0, 6.0);
        LugarPanelColectivo(q, i, g, 77);
        q.Titulo = QString("P%1").arg(i);
        p.Celdas.push_back(q);
    }
    EXPECT_EQ(p.Celdas[0].x1, 35);
    EXPECT_EQ(p.Celdas[0].x2, 35 + 320 - 47 - 2);
    EXPECT_EQ(p.Celdas[3].x1, 355);
    EXPECT_EQ(p.Celdas[2].y1, int(RedondeoVB(77 + 14 + 201.5)));
    DibujaColectiva(l.s, p, false, nullptr, 1, false);
    for (const char* x : {"P1", "P2", "P3", "P4"}) EXPECT_TRUE(l.Texto(x)) << x;
    EXPECT_FALSE(l.Texto("Sin dibujar: 3"));
    p.Fuera = 3;
    DibujaColectiva(l.s, p, false, nullptr, 1, false);
    EXPECT_TRUE(l.Texto("Sin dibujar: 3"));
    // Stratum panels move in from their cell.
    Panel e;
    LugarPanelEstrato(e, 1, RejillaColectiva(1), 2);
    EXPECT_EQ(e.x1, int(RedondeoVB(0.13 * 640)));
    EXPECT_EQ(e.x2, int(RedondeoVB(640 - 0.06 * 640)));
}

}  // namespace
