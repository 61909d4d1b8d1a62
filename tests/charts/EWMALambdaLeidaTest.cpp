// The EWMA chart computed with the weight read from GRAFPARM.ZUL: a weight out of range in
// the file is refused at start and the chart computes with the default, never with limits
// that are not numbers.
#include "charts/EWMAProc.h"
#include "core/settings/Configuracion.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

// Runs the chart on twelve fixed individual values (subgroup size 1), one a minute, under stage
// "H". Everything but gp is the same on each call, so a difference between two results can come
// from the settings alone.
ResultadoEWMA Calcula(GrafParmRec gp) {
    ColCarac col;
    col.Clave = "DIAM";
    col.TSubG = 1;
    col.Etapa = "H";
    col.Limit = "B";
    TablaSpecsRec specs;
    specs.Columna.resize(2);
    specs.Columna[1].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 9, 10, 11, 9.4, 10, 10.6});
    std::vector<FilaGVar> filas;
    for (double x : {10.1, 9.8, 10.3, 10.0, 9.7, 10.2, 10.4, 9.9, 10.0, 10.1, 9.6, 10.2}) {
        FilaGVar f;
        f.N = int32_t(filas.size() + 1);
        f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
        f.Valor = x;
        filas.push_back(f);
    }
    ParamEWMA p;
    p.Col = &col;
    p.Specs = &specs;
    p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
    return CalculaEWMA(filas, p, gp);
}

}  // namespace

TEST(EWMALambdaLeida, AWeightOutOfRangeInTheFileLeavesTheChartOnTheDefault) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "GRAFPARM.ZUL";
    GrafParmRec defecto;
    const ResultadoEWMA esperado = Calcula(defecto);
    ASSERT_TRUE(std::isfinite(esperado.LIC) && std::isfinite(esperado.LSC));
    // In the width factor sqrt(lambda / (2 - lambda)), 2 divides by zero, while 3 and -0.5 put a
    // negative number under the root; 0 would give limits of no width.
    for (const char* lambda : {"2", "3", "0", "-0.5"}) {
        SCOPED_TRACE(lambda);
        QString texto = Desde1252(p.Lee("ZUL/GRAFPARM.ZUL"));
        // Starting at size - 3 steps over the line break that ends the text and finds the one
        // before it, so left(fin + 2) drops just the last line. This needs a file ending in
        // "\r\n", which the rewrite keeps for the next pass.
        const qsizetype fin = texto.lastIndexOf("\r\n", texto.size() - 3);
        p.Escribe("ZUL/GRAFPARM.ZUL", A1252(texto.left(fin + 2) + lambda + "\r\n"));
        InteraccionGuion ui;
        GrafParmRec g;
        SeleDataRec s;
        ParamImpreRec pi;
        PaletaRec pal;
        ASSERT_TRUE(LeeConf(p.Zul(), g, s, pi, pal, ui));
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Numbers of " + ruta + " outside"));
        EXPECT_TRUE(ui.Mostrados[0].texto.contains("item 187 (LambdaEWMA), line 82: "));
        const ResultadoEWMA r = Calcula(g);
        // Exact equality is right here: with the default weight back in place, both runs do the
        // same arithmetic on the same rows.
        EXPECT_EQ(r.Lambda, defecto.LambdaEWMA);
        EXPECT_EQ(r.LIC, esperado.LIC);
        EXPECT_EQ(r.LSC, esperado.LSC);
    }
}
