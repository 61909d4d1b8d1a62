// The computation of the EWMA chart on rows built in memory: the weighted averages and the
// constant-width limits by stage and subgroup size, the start from the centre, the counts
// that leave out points noted "CAP", an incomplete last subgroup, the capability index and
// the newest complete point of the automatic check.
#include "charts/EWMAProc.h"
#include "core/output/Salida.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/ReglasCorrida.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace kstr;

namespace {

// The inputs of one computation. They are handed over when Calcula runs, so a test can change col,
// gp or a single row after the constructor and compute again.
struct Caso {
    ColCarac col;
    TablaSpecsRec specs;
    GrafParmRec gp;
    std::vector<FilaGVar> filas;

    Caso(int n, double lambda, const QString& etapa = "H") {
        col.Clave = "DIAM";
        col.TSubG = int16_t(n);
        col.Etapa = etapa;
        col.Limit = "B";
        gp.LambdaEWMA = lambda;
        // Specification 9..11, catalog control limits 9.4 / 10 / 10.6.
        specs.Columna.resize(2);
        // Columns count from 1, so slot 0 stays empty. The 1900 date puts this specification
        // before all the rows, which are dated 2024.
        specs.Columna[1].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 9, 10, 11, 9.4, 10, 10.6});
    }
    // Appends rows one minute apart, numbering on from those already there. A NaN becomes a row
    // whose Valor is unset, which is how the tests write a sample without a measurement.
    void Valores(const std::vector<double>& v) {
        for (double x : v) {
            FilaGVar f;
            f.N = int32_t(filas.size() + 1);
            f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
            if (!std::isnan(x)) f.Valor = x;
            filas.push_back(f);
        }
    }
    ResultadoEWMA Calcula() {
        ParamEWMA p;
        p.Col = &col;
        p.Specs = &specs;
        p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        return CalculaEWMA(filas, p, gp);
    }
};

const std::vector<double> kValores{10.1, 9.8, 10.3, 10.0, 9.7, 10.2, 10.4, 9.9, 10.0, 10.1, 9.6, 10.2};

}  // namespace

// With lambda 1 the recurrence drops the earlier average and sqrt(1 / (2 - 1)) is 1, so the chart
// must reduce to plain subgroup means with three-sigma limits.
TEST(EWMAProc, LambdaOneFollowsTheSubgroupMeansWithShewhartLimits) {
    Caso c(4, 1.0);
    c.Valores(kValores);
    const ResultadoEWMA r = c.Calcula();
    ASSERT_TRUE(r.HayDatos);
    ASSERT_EQ(r.m, 3);
    EXPECT_DOUBLE_EQ(r.L, 3.0);
    double xbb = 0, rbar = 0;
    for (int j = 0; j < 3; ++j) {
        double s = 0, mn = 1e9, mx = -1e9;
        for (int q = 0; q < 4; ++q) {
            const double x = kValores[size_t(4 * j + q)];
            s += x, mn = std::min(mn, x), mx = std::max(mx, x);
        }
        EXPECT_NEAR(r.Val(j + 1, 1), s / 4, 1e-12) << "subgroup " << j + 1;
        EXPECT_NEAR(r.Val(j + 1, 2), mx - mn, 1e-12);
        xbb += s / 4 / 3, rbar += (mx - mn) / 3;
    }
    // The 2 is the square root of the subgroup size 4, turning the sigma of single values into
    // that of their means. The mean range here is 0.6.
    const double a = 3 * rbar / (Stat_d2f(4) * 2);
    EXPECT_NEAR(r.Centro, xbb, 1e-12);
    EXPECT_NEAR(r.LIC, xbb - a, 1e-12);
    EXPECT_NEAR(r.LSC, xbb + a, 1e-12);
    EXPECT_NEAR(r.CentroR, rbar, 1e-12);
    EXPECT_NEAR(r.LSCR, Stat_dd4(4) * rbar, 1e-12);
    EXPECT_DOUBLE_EQ(r.LICR, 0);
}

TEST(EWMAProc, SmallLambdaOnIndividualsNarrowsTheLimits) {
    EXPECT_NEAR(FactorLEWMA(0.15), 2.78, 1e-12);
    Caso c(1, 0.02);
    c.Valores(kValores);
    const ResultadoEWMA r = c.Calcula();
    ASSERT_EQ(r.m, 12);
    EXPECT_DOUBLE_EQ(r.L, 2.49);
    EXPECT_NEAR(r.W, 0.1005, 5e-5);
    double media = 0, mr = 0;
    for (double x : kValores) media += x / 12;
    // Twelve values give eleven moving ranges, hence the 11. They add up to 3.9, a mean of about
    // 0.3545.
    for (size_t i = 1; i < kValores.size(); ++i) mr += std::fabs(kValores[i] - kValores[i - 1]) / 11;
    // 1.128 is the d2 factor for ranges of two values. The half width comes to about 0.079, so the
    // limits lie near 9.946 and 10.104.
    const double a = 2.49 / 1.128 * mr * std::sqrt(0.02 / 1.98);
    EXPECT_NEAR(r.LIC, media - a, 1e-12);
    EXPECT_NEAR(r.LSC, media + a, 1e-12);
    EXPECT_NEAR(r.CentroR, mr, 1e-12);
    EXPECT_NEAR(r.LSCR, 3.267 * mr, 1e-12);
    // The weighted averages start from the centre; the first moving range is a placeholder.
    double z = media;
    for (int k = 1; k <= 12; ++k) {
        // The first step gives 0.02 * 10.1 + 0.98 * 10.025 = 10.0265. Starting from the first
        // value instead would give 10.1.
        z = 0.02 * kValores[size_t(k - 1)] + 0.98 * z;
        EXPECT_NEAR(r.Val(k, 1), z, 1e-12) << "point " << k;
    }
    EXPECT_DOUBLE_EQ(r.Val(1, 2), r.CentroR);
    EXPECT_NEAR(r.Val(2, 2), 0.3, 1e-12);
}

// Under stage "C" the centre and the spread come from the catalog limits 9.4 and 10.6, six sigmas
// apart, and not from the rows. For subgroups those limits belong to means, so sigma is multiplied
// by the root of n: 0.2 for individuals, 0.4 for subgroups of four.
TEST(EWMAProc, CatalogStageStartsFromTheCatalogCentre) {
    struct Fila {
        int n;
        double lic, lsc, centroR, lscR;
    };
    const double w = std::sqrt(0.2 / 1.8), L = FactorLEWMA(0.2);
    const Fila casos[] = {
        // individuals: s = 1.2 / 6
        {1, 10 - L * 0.2 * w, 10 + L * 0.2 * w, 1.128 * 0.2, 3.267 * 1.128 * 0.2},
        // subgroups of 4: sigma = 1.2 * 2 / 6, limits 10 -+ L w sigma / 2
        {4, 10 - L * w * 0.4 / 2, 10 + L * w * 0.4 / 2, Stat_d2f(4) * 0.4, Stat_dd4(4) * Stat_d2f(4) * 0.4},
    };
    for (const Fila& f : casos) {
        Caso c(f.n, 0.2, "C");
        c.Valores({10.0, 10.3, 9.9, 10.1, 10.2, 9.8, 10.0, 10.4});
        const ResultadoEWMA r = c.Calcula();
        EXPECT_DOUBLE_EQ(r.Centro, 10.0) << "n " << f.n;
        EXPECT_NEAR(r.LIC, f.lic, 1e-12) << "n " << f.n;
        EXPECT_NEAR(r.LSC, f.lsc, 1e-12) << "n " << f.n;
        EXPECT_NEAR(r.CentroR, f.centroR, 1e-12) << "n " << f.n;
        EXPECT_NEAR(r.LSCR, f.lscR, 1e-12) << "n " << f.n;
        // The side panel still shows the data's mean.
        EXPECT_NEAR(r.MediaDatos, f.n == 1 ? 10.0875 : (10.075 + 10.1) / 2, 1e-12);
    }
    // A first value equal to the catalog centre keeps the average there.
    Caso c(1, 0.3, "C");
    // The second point is 0.3 * 10.5 + 0.7 * 10 = 10.15. A start from the data's mean, 10.25,
    // would already move the first point to 10.175.
    c.Valores({10.0, 10.5});
    const ResultadoEWMA r = c.Calcula();
    EXPECT_DOUBLE_EQ(r.Val(1, 1), 10.0);
    EXPECT_NEAR(r.Val(2, 1), 10.15, 1e-12);
}

// Lambda 1 makes each point equal to its value, so the two outliers can be placed exactly: 12.0 at
// point 8 and 5.0 at point 25, with the rest alternating between 10.0 and 10.1.
TEST(EWMAProc, CapNotesLeaveTheCountsAndTheRulesStillMarkThePoint) {
    Caso c(1, 1.0);
    c.gp.Alarmas = "S";
    std::vector<double> v;
    for (int i = 0; i < 24; ++i) v.push_back(i % 2 ? 10.1 : 10.0);
    v[7] = 12.0;
    v.push_back(5.0);   // point 25
    c.Valores(v);
    // Rows count from 0 and points from 1, so row 24 is point 25. The note takes this point out of
    // BajoZ, but its alarm bit and its place on the axis stay.
    c.filas[24].Bitacora = "@DIAM (CAP calibración) revisado";
    const ResultadoEWMA r = c.Calcula();
    ASSERT_TRUE(r.HayDatos);
    EXPECT_GT(r.Val(8, 1), r.LSC);
    EXPECT_LT(r.Val(25, 1), r.LIC);
    EXPECT_EQ(r.SobreZ, 1);
    EXPECT_EQ(r.BajoZ, 0) << "the low point's sample is noted CAP";
    EXPECT_EQ(r.Bits(8, 1), alarma::SobreLimite);
    EXPECT_EQ(r.Bits(25, 1), alarma::BajoLimite);
    EXPECT_EQ(r.Bits(5, 1), 0);
    // The axes take in the points and the limits.
    EXPECT_DOUBLE_EQ(r.EjeMaxZ, 12.0);
    EXPECT_DOUBLE_EQ(r.EjeMinZ, 5.0);
    c.gp.Alarmas = "N";
    // Alarmas other than "S" here switches off the marking, although point 8 still lies above the
    // limit.
    EXPECT_EQ(c.Calcula().Bits(8, 1), 0);
}

// Eleven values in subgroups of five make two complete points and one value over. Puntos counts
// the started subgroup, m does not.
TEST(EWMAProc, IncompleteLastSubgroupHasASlotAndTheCheckTakesTheNewestCompletePoint) {
    Caso c(5, 1.0);
    c.gp.Alarmas = "S";
    c.Valores({10, 10.1, 9.9, 10, 10.2, 9.8, 10, 10.1, 9.9, 10.2, 10.0});
    const ResultadoEWMA r0 = c.Calcula();
    EXPECT_EQ(r0.Puntos, 3);
    EXPECT_EQ(r0.m, 2);
    EXPECT_TRUE(r0.Incompleto);
    // Three slots and the unused slot 0, since points count from 1.
    EXPECT_EQ(r0.BitsZ.size(), 4u);
    ResultadoEWMA r = r0;
    // A minimum capability above the index marks point 2, not the empty third slot.
    EXPECT_EQ(PuntoAlarmaEWMA(r, 99), 2);
    EXPECT_EQ(r.Bits(2, 1), alarma::Habilidad);
    EXPECT_EQ(r.Bits(3, 1), 0);
    // The check writes the capability bit into the result it is given, so the second check starts
    // again from the untouched copy. A minimum of 0 marks nothing and returns 0.
    r = r0;
    EXPECT_EQ(PuntoAlarmaEWMA(r, 0), 0);
    // No complete subgroup: no data, nothing to check.
    Caso d(5, 0.5);
    d.Valores({10, 10.1, 9.9});
    ResultadoEWMA s = d.Calcula();
    EXPECT_FALSE(s.HayDatos);
    EXPECT_EQ(PuntoAlarmaEWMA(s, 99), 0);
    Caso e(1, 0.5);
    e.Valores({10});
    EXPECT_FALSE(e.Calcula().HayDatos) << "one individual value makes no moving range";
}

TEST(EWMAProc, CapabilityByLimitKindWithTheChartsFormats) {
    struct Fila {
        QString tipo;
        double sigmas;
        QString cp, cpk;
    };
    // Individuals 9.9, 10.1 repeated: mean 10, MR 0.2, sigma 0.2 / 1.128.
    const double sigma = 0.2 / 1.128;
    // The specification lies 1 to either side of the mean, so "B" gives 2 / (6 * 0.1773) = 1.88
    // for both indices. "S" and "I" have a Cpk but no Cp. The "I" case uses four sigmas to show
    // that the divisor follows gp.Sigmas: 1 / (4 * 0.1773) = 1.41.
    const Fila casos[] = {
        {"B", 3, FormatoVB(2 / (6 * sigma), "##0.0##").trimmed(), FormatoVB(1 / (3 * sigma), "#0.000").trimmed()},
        {"S", 3, "-", FormatoVB(1 / (3 * sigma), "#0.000").trimmed()},
        {"I", 4, "-", FormatoVB(1 / (4 * sigma), "#0.000").trimmed()},
        {"N", 3, "", "0.000"},
    };
    for (const Fila& f : casos) {
        Caso c(1, 0.2);
        c.col.Limit = f.tipo;
        c.gp.Sigmas = f.sigmas;
        c.Valores({9.9, 10.1, 9.9, 10.1, 9.9, 10.1});
        const ResultadoEWMA r = c.Calcula();
        EXPECT_EQ(r.TextoCp, f.cp) << f.tipo.toStdString();
        EXPECT_EQ(r.TextoCpk, f.cpk) << f.tipo.toStdString();
    }
    // Equal values have a moving range of zero and so a sigma of zero. The texts become dashes and
    // the index takes the fixed value 9.99 in place of a division by zero.
    Caso c(1, 0.2);
    c.Valores({10, 10, 10});
    const ResultadoEWMA r = c.Calcula();
    EXPECT_EQ(r.TextoCp, "-");
    EXPECT_EQ(r.TextoCpk, "-");
    EXPECT_DOUBLE_EQ(r.Hab.Indice, 9.99);
}

TEST(EWMAProc, PointsKnowTheRowThatCompletesThemAcrossNullRows) {
    for (bool conNulo : {false, true}) {
        Caso c(2, 0.5);
        std::vector<double> v{10, 11, 12, 13, 14, 15};
        // The pairs end in 11, 13 and 15, which is 9 + 2k. With the null row inserted, the first
        // pair ends at row 2 instead of row 1, so k * n - 1 would no longer find it.
        if (conNulo) v.insert(v.begin() + 1, std::nan(""));
        c.Valores(v);
        ResultadoEWMA r;
        c.Calcula();
        ParamEWMA p;
        p.Col = &c.col;
        CalculaEWMA(c.filas, p, c.gp, r);   // twice on the same storage: the same answer
        CalculaEWMA(c.filas, p, c.gp, r);
        ASSERT_EQ(r.m, 3);
        for (int k = 1; k <= 3; ++k) {
            const FilaGVar& f = c.filas[r.FilaPunto(k)];
            EXPECT_DOUBLE_EQ(*f.Valor, 9 + 2 * k) << "point " << k << (conNulo ? " with a null row" : "");
        }
        // The subgroup means are 10.5, 12.5 and 14.5, so the centre is 12.5. Point 1 is 11.5 and
        // point 2 is 12.0.
        EXPECT_DOUBLE_EQ(r.Val(2, 1), 0.5 * 12.5 + 0.5 * (0.5 * 10.5 + 0.5 * 12.5));
    }
}

namespace {

// The chart computed point by point from the rows, as the reference for the computation in
// blocks: the same recurrence from the centre the result reports, the counts without the
// points noted "CAP", the extremes and the "EWMA" bits.
struct Referencia {
    // The 0 in front fills the unused slot, so index k is point k and the vectors can be compared
    // whole with those of the result.
    std::vector<double> z{0}, rango{0};
    int sobreZ = 0, bajoZ = 0, sobreR = 0, bajoR = 0;
    double maxZ = -1e38, minZ = 1e38, maxR = -1e38, minR = 1e38;
    std::vector<int32_t> bitsZ{0}, bitsR{0};

    // Centre, weight and limits are taken from r, so this confirms the averages, ranges, counts,
    // extremes and bits, but not the limits themselves. cap runs parallel to filas, one entry for
    // each row.
    Referencia(const std::vector<FilaGVar>& filas, const std::vector<bool>& cap, int n, const ResultadoEWMA& r,
               bool reglas) {
        std::vector<double> x;
        std::vector<bool> capPunto;
        double suma = 0, mn = 0, mx = 0;
        int enGrupo = 0;
        for (size_t i = 0; i < filas.size(); ++i) {
            if (!filas[i].Valor) continue;
            const double v = *filas[i].Valor;
            if (enGrupo == 0) suma = 0, mn = mx = v;
            suma += v, mn = std::min(mn, v), mx = std::max(mx, v);
            // A point is stored when its n-th value arrives, so an incomplete last subgroup leaves
            // no trace.
            if (++enGrupo < n) continue;
            enGrupo = 0;
            x.push_back(n == 1 ? v : suma / n);
            // The current value is already in x, so size - 2 is the one before it, even with null
            // rows between. The first individual has no predecessor and takes the centre of the
            // range chart.
            rango.push_back(n == 1 ? (x.size() == 1 ? r.CentroR : std::fabs(v - x[x.size() - 2])) : mx - mn);
            // The point takes the mark of the row that completes it.
            capPunto.push_back(cap[i]);
        }
        double zk = r.Centro;
        for (size_t k = 1; k <= x.size(); ++k) {
            // Written as the same weighted sum, because the results are compared bit for bit and a
            // rearranged formula could round differently.
            zk = r.Lambda * x[k - 1] + (1 - r.Lambda) * zk;
            z.push_back(zk);
            const double rk = rango[k];
            maxZ = std::max(maxZ, zk), minZ = std::min(minZ, zk), maxR = std::max(maxR, rk), minR = std::min(minR, rk);
            // A "CAP" point is skipped in the four counts alone; the extremes above and the bits
            // below still include it.
            if (!capPunto[k - 1]) sobreZ += zk > r.LSC, bajoZ += zk < r.LIC, sobreR += rk > r.LSCR, bajoR += rk < r.LICR;
            bitsZ.push_back(reglas ? (zk > r.LSC) * alarma::SobreLimite | (zk < r.LIC) * alarma::BajoLimite : 0);
            bitsR.push_back(reglas ? (rk > r.LSCR) * alarma::SobreLimite | (rk < r.LICR) * alarma::BajoLimite : 0);
        }
    }
};

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ. The sizes are compared first, so
// memcmp does not read past the shorter vector.
bool MismosBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

}  // namespace

// Long series over several blocks of points: a quiet stretch, a shift and two spikes (one
// noted "CAP"), rows without a value, by subgroup size, weight and stage; each result also
// computed on the storage of a longer one.
TEST(EWMAProc, LongSeriesAgreeBitForBitWithThePointByPointComputation) {
    struct Fila {
        int n;
        double lambda;
        QString etapa;
        bool reglas;
    };
    const Fila casos[] = {
        {1, 0.2, "H", true}, {1, 0.001, "H", true}, {1, 1.0, "H", true}, {1, 0.05, "C", true},
        {3, 0.2, "H", true}, {3, 0.01, "C", true},  {1, 0.2, "H", false},
    };
    for (const Fila& f : casos) {
        for (int puntos : {3000, 26000}) {
            SCOPED_TRACE(::testing::Message() << "n " << f.n << " lambda " << f.lambda << " stage "
                                              << f.etapa.toStdString() << " points " << puntos);
            Caso c(f.n, f.lambda, f.etapa);
            c.gp.Alarmas = f.reglas ? "S" : "N";
            std::vector<double> v;
            uint32_t semilla = 12345;
            for (int i = 0; i < puntos * f.n; ++i) {
                // The unsigned product wraps at 32 bits by definition, so the same series comes
                // out on each run and platform.
                semilla = semilla * 1103515245u + 12345u;
                // Quiet blocks at both ends, noisier ones between.
                const bool quieto = i / f.n < 8192 || i / f.n >= 22000;
                // The remainder 0 to 2000 becomes a number from -1 to 1, giving noise of 0.01 in
                // the quiet stretches and 0.1 between them.
                double x = 10 + (quieto ? 0.01 : 0.1) * (double((semilla >> 8) % 2001) / 1000 - 1);
                if (i / f.n >= 9000 && i / f.n < 9500) x += 0.5;
                if (i == 15000 * f.n || (puntos < 20000 && i == 1500 * f.n)) x += 3;   // the long one starts quiet
                if (i == 20100 * f.n) x -= 3;
                // Dropped values push the later ones forward, so i / n is a row position and not a
                // point number. With n = 1, row 15000 has 20 null rows before it and becomes point
                // 14981.
                v.push_back(i % 777 == 5 ? std::nan("") : x);
            }
            c.Valores(v);
            std::vector<bool> cap(c.filas.size(), false);
            // Two subgroups' worth of rows are noted, so the row completing the spike's subgroup
            // is among them even though null rows have shifted the grouping. The short series has
            // no such rows.
            for (size_t i = 15000 * size_t(f.n); i < c.filas.size() && i < 15000 * size_t(f.n) + size_t(2 * f.n); ++i) {
                c.filas[i].Bitacora = "@DIAM (CAP ajuste)";
                cap[i] = true;
            }
            // On fresh storage and on that of a longer series computed before.
            ResultadoEWMA r = c.Calcula();
            Caso largo(f.n, f.lambda, f.etapa);
            // 30000 points are more than either series has, so values left over from this run
            // would show up behind or among the shorter results.
            largo.Valores(std::vector<double>(size_t(30000 * f.n), 11.0));
            ParamEWMA p;
            p.Col = &c.col;
            p.Specs = &c.specs;
            p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
            ResultadoEWMA reusado;
            CalculaEWMA(largo.filas, p, largo.gp, reusado);
            CalculaEWMA(c.filas, p, c.gp, reusado);
            for (const ResultadoEWMA* x : {&r, &reusado}) {
                ASSERT_TRUE(x->HayDatos);
                const Referencia e(c.filas, cap, f.n, *x, f.reglas);
                ASSERT_EQ(size_t(x->m) + 1, e.z.size());
                EXPECT_TRUE(MismosBits(x->Z, e.z));
                for (int32_t k = 1; k <= x->m; ++k) ASSERT_EQ(x->Val(k, 2), e.rango[size_t(k)]) << "point " << k;
                // Compared up to m, because the bit vectors can hold one more slot for an
                // incomplete last subgroup.
                EXPECT_EQ(std::vector<int32_t>(x->BitsZ.begin(), x->BitsZ.begin() + x->m + 1), e.bitsZ);
                EXPECT_EQ(std::vector<int32_t>(x->BitsR.begin(), x->BitsR.begin() + x->m + 1), e.bitsR);
                EXPECT_EQ(x->SobreZ, e.sobreZ);
                EXPECT_EQ(x->BajoZ, e.bajoZ);
                EXPECT_EQ(x->SobreR, e.sobreR);
                EXPECT_EQ(x->BajoR, e.bajoR);
                EXPECT_EQ(x->MaxZ, e.maxZ);
                EXPECT_EQ(x->MinZ, e.minZ);
                EXPECT_EQ(x->MaxR, e.maxR);
                EXPECT_EQ(x->MinR, e.minR);
            }
            // Guards against an empty agreement: if no point left the limits, the counts would
            // match at zero without testing anything.
            if (puntos > 20000) {
                EXPECT_GT(r.SobreZ + r.BajoZ, 0) << "the shift and the spikes leave the limits";
                EXPECT_GT(r.SobreR, 0);
            }
        }
    }
}

// A first value far from the centre and a small weight: the averages tried during the pass
// over the rows come within the limits long before they meet the true ones.
TEST(EWMAProc, AStartFarFromTheCentreIsFollowedUntilTheAveragesMeet) {
    // With this weight, the distance between two averages started apart halves in about 1386
    // points, so a wrong start stays visible in the bits over much of the series.
    Caso c(1, 0.0005);
    c.gp.Alarmas = "S";
    std::vector<double> v{12.0};
    for (int i = 1; i < 20000; ++i) v.push_back(i % 2 ? 9.9 : 10.1);
    c.Valores(v);
    const ResultadoEWMA r = c.Calcula();
    const Referencia e(c.filas, std::vector<bool>(c.filas.size(), false), 1, r, true);
    EXPECT_TRUE(MismosBits(r.Z, e.z));
    EXPECT_EQ(r.MaxZ, e.maxZ);
    EXPECT_EQ(r.MinZ, e.minZ);
    EXPECT_EQ(r.SobreZ + r.BajoZ, e.sobreZ + e.bajoZ);
}

TEST(EWMAProc, OverallBasisTakesTheDeviationOfEveryValueOfTheCompleteSubgroups) {
    // Subgroups whose means drift apart; a last incomplete subgroup of far values is left out.
    std::vector<double> v;
    // The means climb by 0.05 from one subgroup to the next, while (j * 3 + g) % 4 shuffles 0 to 3
    // within each, a constant range of 0.03. The spread within subgroups is thus far smaller than
    // the overall one.
    for (int g = 0; g < 10; ++g)
        for (int j = 0; j < 4; ++j) v.push_back(10 + 0.05 * g + 0.01 * ((j * 3 + g) % 4));
    double m = 0, q = 0;
    for (double x : v) m += x / double(v.size());
    for (double x : v) q += (x - m) * (x - m);
    const double total = std::sqrt(q / double(v.size() - 1));
    for (int n : {1, 4}) {
        for (const char* indice : {"CP", "PP", "1/PP"}) {
            Caso c(n, 0.2);
            c.gp.IndiceHab = indice;
            std::vector<double> w = v;
            // Added for subgroups of four alone, where they stay incomplete. With n = 1 they would
            // be two full points and change the expected deviation.
            if (n == 4) w.insert(w.end(), {50, 60});
            c.Valores(w);
            const ResultadoEWMA r = c.Calcula();
            if (QString(indice) == "CP") {
                // "CP" estimates sigma from the ranges, which miss most of the drift; the other
                // two settings take the sample deviation of all forty values.
                EXPECT_LT(r.Sigma, total * 0.9) << n << " " << indice;
            } else {
                EXPECT_NEAR(r.Sigma, total, 1e-12) << n << " " << indice;
            }
        }
    }
}
