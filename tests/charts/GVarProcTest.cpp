// The computation of the X-R, X-S and individuals chart on rows built in memory: limits by
// mode and stage, segments cut by marks and by the limit history, capability indices, the
// newest complete point of the automatic check, and the filter of dropped points.
#include "charts/GVarProc.h"
#include "core/output/Salida.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/ReglasCorrida.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

struct Caso {
    ColCarac col;
    TablaSpecsRec specs;
    GrafParmRec gp;
    std::vector<FilaGVar> filas;
    int tag = 1;

    Caso(int n, const QString& etapa = "H", const QString& limit = "B") {
        col.Clave = "DIAM    ";
        col.TSubG = int16_t(n);
        col.Etapa = etapa;
        col.Limit = limit;
        specs.Columna.resize(2);
        specs.Columna[1].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 9, 10, 11, 9.5, 10, 10.5});
    }
    // Values one minute apart from sample 1; NaN gives a null value.
    void Valores(const std::vector<double>& v) {
        for (double x : v) {
            FilaGVar f;
            f.N = int32_t(filas.size() + 1);
            f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
            if (!std::isnan(x)) f.Valor = x;
            filas.push_back(f);
        }
    }
    ResultadoGVar Calcula() {
        ParamGVar p;
        p.Tag = tag;
        p.Col = &col;
        p.Specs = &specs;
        p.ColAbs = 1;
        p.Gp = &gp;
        p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        return CalculaGVar(filas, p, gp);
    }
};

std::vector<double> Serie(int k, double base = 10) {
    std::vector<double> v;
    for (int i = 0; i < k; ++i) v.push_back(base + 0.01 * ((i * 7) % 11) - 0.05);
    return v;
}

}  // namespace

TEST(GVarProc, SubgroupsOfFiveTakeA2D3D4FromTheMeanRange) {
    for (int tag : {1, 5}) {
        Caso c(5);
        c.tag = tag;
        c.Valores(Serie(50));
        const ResultadoGVar r = c.Calcula();
        ASSERT_EQ(r.Tramos.size(), 1u);
        const TramoGVar& s = r.Tramos[0];
        ASSERT_EQ(s.k, 10);
        double mm = 0, rm = 0, sm = 0;
        for (int i = 0; i < 10; ++i) {
            double sx = 0, sq = 0, mn = 1e9, mx = -1e9;
            for (int j = 0; j < 5; ++j) {
                const double x = *c.filas[size_t(5 * i + j)].Valor;
                sx += x, sq += x * x, mn = std::min(mn, x), mx = std::max(mx, x);
            }
            mm += sx / 5 / 10, rm += (mx - mn) / 10, sm += std::sqrt((sq - sx * sx / 5) / 4) / 10;
        }
        EXPECT_NEAR(s.Media, mm, 1e-12);
        if (tag == 1) {
            EXPECT_EQ(r.Modo, ModoGVar::XR);
            EXPECT_NEAR(s.Disp, rm, 1e-12);
            EXPECT_NEAR(s.UclX - s.Media, 0.577 * rm, 1e-3 * rm);
            EXPECT_NEAR(s.Media - s.LclX, 0.577 * rm, 1e-3 * rm);
            EXPECT_EQ(s.LclD, 0);
            EXPECT_NEAR(s.UclD, 2.114 * rm, 1e-9);
            EXPECT_NEAR(r.LSupXR, s.UclX, 1e-12);
            EXPECT_NEAR(s.Sigma, rm / Stat_d2f(5), 1e-12);
        } else {
            EXPECT_EQ(r.Modo, ModoGVar::XS);
            EXPECT_NEAR(s.Disp, sm, 1e-12);
            // The deviations have divisor n - 1: sigma is S-bar / c4, A3 = 3 / (c4 sqrt 5) = 1.427,
            // B4 = 2.089.
            EXPECT_NEAR(s.UclX - s.Media, 1.427 * sm, 5e-4 * sm);
            EXPECT_NEAR(s.UclD, 2.089 * sm, 5e-4 * sm);
            EXPECT_NEAR(s.Sigma, sm / 0.9400, 1e-4 * sm);
            EXPECT_EQ(s.LclD, 0);   // B3 of 5 is negative: held at 0
            EXPECT_NEAR(r.LInfXS, s.LclX, 1e-12);
        }
        EXPECT_NEAR(r.MediaX, s.Media, 1e-12);
    }
}

TEST(GVarProc, IndividualsUseTheMeanMovingRangeAndPpTheOverallDeviation) {
    const std::vector<double> v{10.0, 10.2, 9.9, 10.4, 10.1, 9.8};
    double mr = 0;
    for (size_t i = 1; i < v.size(); ++i) mr += std::fabs(v[i] - v[i - 1]);
    mr /= double(v.size() - 1);
    double m = 0, q = 0;
    for (double x : v) m += x / v.size();
    for (double x : v) q += (x - m) * (x - m);
    const double sd = std::sqrt(q / double(v.size() - 1));
    for (const char* indice : {"CP", "PP"}) {
        Caso c(1);
        c.gp.IndiceHab = indice;
        c.Valores(v);
        const ResultadoGVar r = c.Calcula();
        ASSERT_EQ(r.Modo, ModoGVar::IRm);
        const TramoGVar& s = r.Tramos.at(0);
        EXPECT_NEAR(s.UclX, m + 2.66 * mr, 1e-12);
        EXPECT_NEAR(s.LclX, m - 2.66 * mr, 1e-12);
        EXPECT_EQ(s.LclD, 0);
        EXPECT_NEAR(s.Disp, mr, 1e-12);
        EXPECT_NEAR(s.UclD, 3.267 * mr, 1e-12);
        EXPECT_NEAR(s.D[1], mr, 1e-12);   // the first moving range sits on the centre line
        EXPECT_NEAR(r.RangoMedio, mr, 1e-12);
        const double sigma = QString(indice) == "PP" ? sd : mr / 1.128;
        EXPECT_NEAR(s.Sigma, sigma, 1e-12) << indice;
        const double zu = (11 - m) / sigma, zl = (m - 9) / sigma;
        EXPECT_NEAR(r.Indice, std::min(zu, zl) / 3, 1e-12) << indice;
        EXPECT_EQ(r.TextoCp, FormatoVB(2 / (6 * sigma), "##0.00").trimmed());
    }
}

TEST(GVarProc, IncompleteLastSubgroupIsASlotButNotAPointAndTheCheckTakesTheNewestCompleteOne) {
    Caso c(5);
    c.Valores(Serie(23));
    c.col.CpMin = 100;   // every index is below: the capability bit goes on the checked point
    ResultadoGVar r = c.Calcula();
    EXPECT_EQ(r.Puntos, 5);
    EXPECT_EQ(r.PuntosEje, 5);
    ASSERT_EQ(r.Tramos.size(), 1u);
    EXPECT_EQ(r.Tramos[0].k, 4);
    EXPECT_TRUE(r.Incompleto);
    EXPECT_EQ(r.UltimoPuntoCompleto(), 4);
    EXPECT_EQ(r.TramoDe(5), nullptr);
    EXPECT_EQ(PuntoAlarmaAutomatica(r, c.col.CpMin), 4);
    EXPECT_EQ(r.Alarma2[4][1] & alarma::Habilidad, alarma::Habilidad);
    EXPECT_EQ(r.Alarma2[5][1], 0);
    // A capability above the minimum and no rule bits: nothing to open.
    ResultadoGVar r2 = c.Calcula();
    EXPECT_EQ(PuntoAlarmaAutomatica(r2, -1), 0);
}

TEST(GVarProc, SegmentMarksSplitFromTheThirdPointOfASegment) {
    struct Marca {
        int fila;        // 0-based row that carries the mark
        size_t tramos;   // segments drawn
        int32_t inicio;  // first point of the last segment
    };
    const Marca casos[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 3}, {5, 2, 6}, {9, 1, 1} /* newest point */};
    for (const Marca& m : casos) {
        Caso c(1);
        c.Valores(Serie(10));
        c.filas[size_t(m.fila)].Bitacora = "revisado *DIAM";
        const ResultadoGVar r = c.Calcula();
        ASSERT_EQ(r.Tramos.size(), m.tramos) << m.fila;
        EXPECT_EQ(r.Tramos.back().PuntoIni, m.inicio) << m.fila;
        EXPECT_EQ(r.Tramos.back().PuntoFin, 10) << m.fila;
    }
    // A mark of another key that begins the same ("*DIAM2") is not this column's.
    Caso c(1);
    c.Valores(Serie(10));
    c.filas[4].Bitacora = "*DIAM2";
    EXPECT_EQ(c.Calcula().Tramos.size(), 1u);
    // With subgroups only the log of a subgroup's first sample counts.
    Caso g(2);
    g.Valores(Serie(12));
    g.filas[5].Bitacora = "*DIAM";   // second sample of point 3
    EXPECT_EQ(g.Calcula().Tramos.size(), 1u);
    g.filas[5].Bitacora = QVariant();
    g.filas[4].Bitacora = "*DIAM";   // first sample of point 3
    const ResultadoGVar rg = g.Calcula();
    ASSERT_EQ(rg.Tramos.size(), 2u);
    EXPECT_EQ(rg.Tramos[0].NFin, 4);
    EXPECT_EQ(rg.Tramos[1].NIni, 5);
}

TEST(GVarProc, OneCompleteSubgroupIsDrawnAndIndividualsNeedTwoValues) {
    Caso c(5);
    c.Valores(Serie(5));
    ResultadoGVar r = c.Calcula();
    ASSERT_EQ(r.Tramos.size(), 1u);
    EXPECT_TRUE(r.HayTramo);
    EXPECT_EQ(r.Tramos[0].k, 1);
    EXPECT_EQ(r.UltimoPuntoCompleto(), 1);
    EXPECT_NEAR(r.Tramos[0].Media, r.Tramos[0].X[1], 1e-12);
    // Three values of a subgroup of five: no complete subgroup, nothing drawn.
    Caso e(5);
    e.Valores(Serie(3));
    r = e.Calcula();
    EXPECT_FALSE(r.HayTramo);
    EXPECT_EQ(r.Indice, 0);
    EXPECT_EQ(PuntoAlarmaAutomatica(r, 1.33), 0);
    Caso d(1);
    d.Valores({10, NAN, NAN});
    EXPECT_FALSE(d.Calcula().HayTramo);
}

TEST(GVarProc, ControlStageTakesTheHistoryAndALimitChangeStartsASegment) {
    Caso c(1, "C");
    c.specs.Columna[1].insert(c.specs.Columna[1].begin(),
                              HistEsp{QDateTime(QDate(2024, 5, 2), QTime(7, 5, 30)), 9, 10, 11, 9.0, 10.0, 11.0});
    c.Valores(Serie(10));
    const ResultadoGVar r = c.Calcula();
    ASSERT_EQ(r.Tramos.size(), 2u);
    EXPECT_EQ(r.Tramos[1].NIni, 6);   // sample 6 at 07:06 is the first under the new limits
    EXPECT_EQ(r.Tramos[0].LclX, 9.5);
    EXPECT_EQ(r.Tramos[0].UclX, 10.5);
    EXPECT_EQ(r.Tramos[1].LclX, 9.0);
    EXPECT_EQ(r.Tramos[1].UclX, 11.0);
    EXPECT_NEAR(r.Tramos[1].Disp, 2.0 / 6 * 1.128, 1e-12);
    EXPECT_NEAR(r.Tramos[1].UclD, 3.267 * 2.0 / 6 * 1.128, 1e-12);
    // Moving ranges restart at the border.
    EXPECT_NEAR(r.Tramos[1].D[1], r.Tramos[1].Disp, 1e-12);
}

// In stage "C" the centre line is the catalog's, but the index measures where the process is:
// from the mean of the segment's points. The minimum-capability bit follows that index.
TEST(GVarProc, ControlStageCapabilityTakesTheMeanOfTheData) {
    struct Fila { int tag; double cpMin; bool bit; } casos[] = {{1, 0.7, false}, {1, 1.0, true}, {5, 0.7, false}};
    for (const Fila& f : casos) {
        Caso c(2, "C", "B");
        c.tag = f.tag;
        c.specs.Columna[1] = {HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 3, 8.5, 14, 10.5, 12, 13.5}};
        c.Valores({8, 10, 9, 11, 10, 12, 11, 11});
        ResultadoGVar r = c.Calcula();
        ASSERT_TRUE(r.HayTramo);
        const TramoGVar& s = r.Tramos.at(0);
        EXPECT_EQ(s.Media, 12);   // the centre line stays the catalog's
        EXPECT_EQ(r.MediaX, 12);
        EXPECT_NEAR(s.MediaDatos, 10.25, 1e-12);
        if (f.tag == 1) {
            // R-bar 1.5, sigma 1.5 / 1.128: Cp 11 / (6 sigma), Cpk (14 - 10.25) / (3 sigma).
            EXPECT_EQ(r.TextoCp, "1.38");
            EXPECT_EQ(r.TextoCpk, "0.94");
        } else {
            const double sigma = 1.5 / std::sqrt(2.0) / Stat_c4f(2);   // mean deviation of the pairs over c4
            EXPECT_NEAR(s.Sigma, sigma, 1e-12);
            EXPECT_NEAR(r.Indice, (14 - 10.25) / (3 * sigma), 1e-12);
        }
        EXPECT_EQ((PuntoAlarmaAutomatica(r, f.cpMin) > 0), f.bit) << f.tag << " " << f.cpMin;
        EXPECT_EQ((r.Alarma2[4][1] & alarma::Habilidad) != 0, f.bit) << f.tag << " " << f.cpMin;
    }
}

TEST(GVarProc, CapabilityIndexByLimitKindAndSigmas) {
    struct Hab {
        QString limit;
        double sigmas;
        QString cp;   // expected Cp text ("?" computed)
    };
    const Hab casos[] = {{"S", 3, "-"}, {"S", 4, "-"}, {"I", 3, "-"}, {"B", 3, "?"}, {"N", 3, ""}};
    for (const Hab& h : casos) {
        Caso c(5, "H", h.limit);
        c.gp.Sigmas = h.sigmas;
        c.Valores(Serie(25));
        const ResultadoGVar r = c.Calcula();
        const TramoGVar& s = r.Tramos.at(0);
        const double zu = (11 - s.Media) / s.Sigma, zl = (s.Media - 9) / s.Sigma;
        double esperado = 0;
        if (h.limit == "S") esperado = zu / h.sigmas;
        if (h.limit == "I") esperado = zl / h.sigmas;
        if (h.limit == "B") esperado = (std::fabs(zl) < std::fabs(zu) ? zl : zu) / 3;
        EXPECT_NEAR(r.Indice, esperado, 1e-12) << h.limit.toStdString() << h.sigmas;
        if (h.cp != "?") {
            EXPECT_EQ(r.TextoCp, h.cp);
        }
        EXPECT_EQ(r.TextoCpk, FormatoVB(esperado, "#0.00").trimmed());
    }
    Caso plano(5, "H", "S");
    plano.Valores(std::vector<double>(25, 10.0));
    const ResultadoGVar r = plano.Calcula();
    EXPECT_EQ(r.TextoCp, "-");
    EXPECT_EQ(r.TextoCpk, "-");
    EXPECT_EQ(r.Indice, 9.99);
}

TEST(GVarProc, RunRulesMarkPointsAndACapNoteIsDrawnButNotCounted) {
    Caso c(1);
    c.gp.ReglaActiva[1 * 13 + 1] = 1;   // test 1 of class 1
    std::vector<double> v = Serie(20);
    v[17] = 20;
    c.Valores(v);
    c.filas[17].Bitacora = "@DIAM (CAP ajuste)";
    ResultadoGVar r = c.Calcula();
    EXPECT_EQ(r.Alarma2[18][1] & alarma::SobreLimite, alarma::SobreLimite);
    EXPECT_EQ(r.Tramos[0].SobreX, 0);
    c.filas[17].Bitacora = QVariant();
    r = c.Calcula();
    EXPECT_EQ(r.Tramos[0].SobreX, 1);
    c.gp.Alarmas = "N";
    r = c.Calcula();
    EXPECT_EQ(r.Alarma2[18][1], 0);
}

TEST(GVarProc, TrendLimitsRunParallelToTheFittedLine) {
    Caso c(1);
    c.gp.AjustaLimites = true;
    std::vector<double> v;
    for (int i = 1; i <= 12; ++i) v.push_back(10 + 0.1 * i + ((i % 2) ? 0.02 : -0.02));
    c.Valores(v);
    const TramoGVar s = c.Calcula().Tramos.at(0);
    EXPECT_NEAR(s.Pendiente, 0.1, 0.01);
    EXPECT_NEAR(s.CentroEn(6.5), s.MediaDatos, 1e-9);   // the line passes through the centroid
    // Nothing beyond the parallel limits, though the plain ones would cut the ends.
    EXPECT_EQ(s.SobreX + s.BajoX, 0);
}

TEST(GVarProc, PointUnderTheMouseTakesHalvesUpward) {
    struct Clic {
        double x;
        int32_t eje, punto;
    };
    const Clic casos[] = {{60, 10, 1}, {60 + 44.2, 10, 2} /* boundary */, {60 + 44.1, 10, 1},
                          {502, 10, 11}, {300, -4, 3}, {80, 0, 1}};
    for (const Clic& c : casos) EXPECT_EQ(PuntoEnX(c.x, c.eje), c.punto) << c.x << " " << c.eje;
}

TEST(GVarProc, DroppedSamplesJoinTheFilter) {
    struct F {
        QString antes;
        std::vector<int32_t> muestras;
        QString despues;
    };
    const F casos[] = {
        {"", {12}, "N not in(12)"},
        {"N not in(12)", {30}, "N not in(30,12)"},
        {"TURNO=1", {7}, "(TURNO=1) and (N not in(7))"},
        {"(TURNO=1)", {7, 8}, "(TURNO=1) and (N not in(7,8))"},
        {"(TURNO=1) and (N not in(7))", {9}, "(TURNO=1) and (N not in(9,7))"},
    };
    for (const F& f : casos) EXPECT_EQ(FiltroSinMuestras(f.antes, f.muestras), f.despues);
}

TEST(GVarProc, SamplesOfAPointSkipNullRows) {
    Caso c(3);
    c.Valores({1, NAN, 2, 3, 4, NAN, 5, 6, 7});
    EXPECT_EQ(MuestrasPunto(c.filas, 3, 1), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(MuestrasPunto(c.filas, 3, 2), (std::vector<int32_t>{5, 7, 8}));
    EXPECT_EQ(MuestrasPunto(c.filas, 3, 4), std::vector<int32_t>{});
    EXPECT_EQ(MuestrasPunto(c.filas, 1, 4), std::vector<int32_t>{5});   // the fourth row with a value
}

TEST(GVarProc, OverallBasisTakesTheDeviationOfEveryValueInEachMode) {
    // Subgroups whose means drift apart: the within spread is small, the overall one large.
    std::vector<double> v;
    for (int g = 0; g < 12; ++g)
        for (int j = 0; j < 4; ++j) v.push_back(10 + 0.05 * g + 0.01 * ((j * 3 + g) % 4));
    struct Modo {
        int n, tag;
        const char* indice;
        bool total;
    };
    const Modo casos[] = {
        {4, 1, "CP", false}, {4, 1, "PP", true}, {4, 1, "1/PP", true}, {4, 2, "CP", false},
        {4, 2, "PP", true},  {1, 1, "PP", true}, {1, 1, "1/CP", false},
    };
    double m = 0, q = 0;
    for (double x : v) m += x / double(v.size());
    for (double x : v) q += (x - m) * (x - m);
    const double total = std::sqrt(q / double(v.size() - 1));
    for (const Modo& k : casos) {
        Caso c(k.n);
        c.tag = k.tag;
        c.gp.IndiceHab = k.indice;
        c.Valores(v);
        const ResultadoGVar r = c.Calcula();
        const TramoGVar& s = r.Tramos.at(0);
        const std::string caso = std::to_string(k.n) + " " + std::to_string(k.tag) + " " + k.indice;
        if (k.total) {
            EXPECT_NEAR(s.Sigma, total, 1e-12) << caso;
        } else {
            EXPECT_LT(s.Sigma, total * 0.9) << caso;   // the within spread, not the overall one
        }
        const double zu = (11 - s.MediaDatos) / s.Sigma, zl = (s.MediaDatos - 9) / s.Sigma;
        EXPECT_NEAR(r.Indice, std::min(zu, zl) / 3, 1e-9) << caso;
    }
}
