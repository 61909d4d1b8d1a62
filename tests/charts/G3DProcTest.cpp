// The computation of the three-way chart on rows built in memory: the mean limits from the
// moving range of the means with the unrounded factor, incomplete subgroups, segments cut by
// marks and by the limit history with moving ranges that never cross a segment's start, a
// segment of one subgroup, the sloped limits of the trend, the capability indices, and the
// alarm text and reaction of the three alarm words.
#include "charts/G3DDibujo.h"
#include "charts/G3DProc.h"
#include "core/LienzoPrueba.h"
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

    explicit Caso(int n, const QString& etapa = "H", const QString& limit = "B") {
        col.Clave = "DIAM    ";
        col.TSubG = int16_t(n);
        col.Etapa = etapa;
        col.Limit = limit;
        col.FmtDato = "##0.0000";
        specs.Columna.resize(2);
        specs.Columna[1].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 5, 10, 15, 9, 10, 11});
    }
    // Sample values one minute apart from sample 1; NaN gives a null value.
    void Valores(const std::vector<double>& v) {
        for (double x : v) {
            FilaGVar f;
            f.N = int32_t(filas.size() + 1);
            f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
            if (!std::isnan(x)) f.Valor = x;
            filas.push_back(f);
        }
    }
    // Subgroups of two samples m - h and m + h for each mean m.
    void Medias(const std::vector<double>& medias, double h = 0.1) {
        std::vector<double> v;
        for (double m : medias) v.insert(v.end(), {m - h, m + h});
        Valores(v);
    }
    ParamG3D Param() {
        ParamG3D p;
        p.Col = &col;
        p.Specs = &specs;
        p.ColAbs = 1;
        p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        return p;
    }
    ResultadoG3D Calcula() { return CalculaG3D(filas, Param(), gp); }
    // Into the storage of an earlier result.
    void CalculaEn(ResultadoG3D& r) { CalculaG3D(filas, Param(), gp, r); }
};

std::vector<double> Alternas(int k, double centro, double paso) {
    std::vector<double> m;
    for (int i = 0; i < k; ++i) m.push_back(centro + (i % 2 ? paso / 2 : -paso / 2));
    return m;
}

}  // namespace

TEST(G3DProc, MeanLimitsComeFromTheMovingRangeOfTheMeansWithTheUnroundedFactor) {
    Caso c(2);
    c.Medias(Alternas(10, 10, 0.5));   // mean of means 10, every moving range 0.5
    const ResultadoG3D r = c.Calcula();
    ASSERT_EQ(r.Tramos.size(), 1u);
    const TramoG3D& t = r.Tramos[0];
    ASSERT_EQ(t.k, 10);
    EXPECT_NEAR(t.MediaX, 10, 1e-12);
    EXPECT_NEAR(t.MRMedio, 0.5, 1e-12);
    EXPECT_NEAR(FactorMediasG3D(), 3 / 1.128, 1e-12);
    EXPECT_EQ(FormatoVB(t.LclX, "0.0000"), "8.6702");
    EXPECT_EQ(FormatoVB(t.UclX, "0.0000"), "11.3298");
    EXPECT_EQ(r.LInfX, t.LclX);
    EXPECT_EQ(r.LSupX, t.UclX);
    // Moving ranges: 0 .. 3.267 MR; ranges: D3, D4 of the subgroup size times the mean range.
    EXPECT_EQ(t.LclM, 0);
    EXPECT_NEAR(t.UclM, 3.267 * 0.5, 1e-12);
    EXPECT_NEAR(t.CentroR, 0.2, 1e-12);
    EXPECT_NEAR(t.UclR, Stat_dd4(2) * 0.2, 1e-12);
    EXPECT_EQ(t.LclR, 0);
    // Sigma of the indices is that of single parts: the means' 0.5 / 1.128 less the within
    // share (0.2 / 1.128)^2 / 2, plus the within variance.
    EXPECT_NEAR(t.SigmaMedias, 0.5 / 1.128, 1e-12);
    EXPECT_NEAR(t.SigmaDentro, 0.2 / 1.128, 1e-12);
    const double sigma = std::sqrt(0.25 - 0.04 / 2 + 0.04) / 1.128;
    EXPECT_NEAR(t.Sigma, sigma, 1e-12);
    EXPECT_EQ(r.TextoCp, FormatoVB(10 / (6 * sigma), "##0.00").trimmed());
}

TEST(G3DProc, CatalogStageTakesTheLimitHistoryAndTheMovingRangeFromTheTolerance) {
    Caso c(2, "C");
    c.Medias(Alternas(8, 10, 0.5));
    const ResultadoG3D r = c.Calcula();
    const TramoG3D& t = r.Tramos.at(0);
    EXPECT_EQ(t.LclX, 9);
    EXPECT_EQ(t.CentroX, 10);
    EXPECT_EQ(t.UclX, 11);
    const double m = (11 - 9) / 6.0 * 1.128;
    EXPECT_NEAR(t.CentroM, m, 1e-12);
    EXPECT_NEAR(t.UclM, 3.267 * m, 1e-12);
    EXPECT_EQ(t.LclM, 0);
    EXPECT_NEAR(t.CentroR, 0.2, 1e-12);   // the ranges still from the data
    EXPECT_EQ(r.LInfX, 0);               // the window's fix values come from stage "H" only
    EXPECT_NEAR(r.MediaX, 10, 1e-12);
}

TEST(G3DProc, IncompleteLastSubgroupIsLeftOutOfTheStatistics) {
    Caso c(5);
    std::vector<double> v;
    for (int i = 0; i < 20; ++i) v.push_back(10 + 0.1 * (i % 5));
    v.insert(v.end(), {50, 60, 70});   // samples 21 to 23 would change every statistic
    c.Valores(v);
    const ResultadoG3D r = c.Calcula();
    EXPECT_EQ(r.Subgrupos, 5);
    EXPECT_TRUE(r.Incompleto);
    const TramoG3D& t = r.Tramos.at(0);
    EXPECT_EQ(t.k, 4);
    EXPECT_NEAR(t.MediaX, 10.2, 1e-12);
    EXPECT_NEAR(t.MaxX, 10.2, 1e-12);
    EXPECT_EQ(r.UltimoSubgrupo(), 4);
    EXPECT_EQ(r.TramoDe(5), nullptr);   // the fifth slot has no subgroup to report
    EXPECT_NE(r.TramoDe(4), nullptr);
}

TEST(G3DProc, MarksCutSegmentsOnlyOnTheFirstSampleOfALaterSubgroup) {
    struct Marca {
        int muestra;      // 1-based sample carrying the mark (0 none)
        size_t tramos;
    };
    // Subgroups of two: subgroup 7 starts at sample 13.
    const Marca casos[] = {{0, 1}, {13, 2}, {14, 1}, {1, 1}, {23, 2}};
    for (const Marca& m : casos) {
        Caso c(2);
        std::vector<double> medias;
        for (int i = 0; i < 12; ++i) medias.push_back(i < 6 ? 10 + 0.1 * (i % 2) : 20 + 0.3 * (i % 2));
        c.Medias(medias);
        if (m.muestra > 0) c.filas[size_t(m.muestra - 1)].Bitacora = "revisado *DIAM";
        const ResultadoG3D r = c.Calcula();
        ASSERT_EQ(r.Tramos.size(), m.tramos) << "mark on sample " << m.muestra;
        if (m.muestra != 13) continue;
        const TramoG3D &a = r.Tramos[0], &b = r.Tramos[1];
        EXPECT_EQ(a.PuntoIni, 1);
        EXPECT_EQ(a.PuntoFin, 6);
        EXPECT_EQ(b.PuntoIni, 7);
        EXPECT_EQ(b.PuntoFin, 12);
        EXPECT_EQ(a.NFin, 12);
        EXPECT_EQ(b.NIni, 13);
        // The jump from 10 to 20 between subgroups 6 and 7 is no moving range of either.
        EXPECT_NEAR(a.MRMedio, 0.1, 1e-12);
        EXPECT_NEAR(b.MRMedio, 0.3, 1e-12);
        EXPECT_NEAR(b.MediaX, 20.15, 1e-12);
        EXPECT_EQ(b.MR(1), b.CentroM);   // the first subgroup's place holder sits on the centre
        EXPECT_NEAR(r.LSupX, 20.15 + FactorMediasG3D() * 0.3, 1e-12);
    }
}

TEST(G3DProc, ASegmentOfOneSubgroupHasFlatLimitsAndDraws) {
    Caso c(2);
    c.Medias(Alternas(12, 10, 0.4));
    c.filas[22].Bitacora = "*DIAM";   // the twelfth and last subgroup alone
    const ResultadoG3D r = c.Calcula();
    ASSERT_EQ(r.Tramos.size(), 2u);
    const TramoG3D& t = r.Tramos[1];
    EXPECT_EQ(t.k, 1);
    EXPECT_EQ(t.MRMedio, 0);
    EXPECT_EQ(t.LclX, t.MediaX);
    EXPECT_EQ(t.UclX, t.MediaX);
    // No spread of the means: the indices come from the spread within the subgroup alone.
    const double sigma = 0.2 / 1.128;
    EXPECT_NEAR(t.Sigma, sigma, 1e-12);
    EXPECT_NEAR(r.Indice, (15 - t.MediaX) / (3 * sigma), 1e-9);
    test::LienzoPrueba l;
    DibujoG3D d;
    d.Filas = &c.filas;
    d.Col = &c.col;
    d.Claves = {QString(), "DIAM"};
    EXPECT_NO_THROW(DibujaG3D(l.s, r, d, l.graf));
    EXPECT_FALSE(l.De(Trazo::Tipo::Polilinea).empty());
}

TEST(G3DProc, LimitHistoryStartsASegmentAtTheSubgroupFromWhoseDateItChanged) {
    Caso c(2, "C");
    c.Medias(Alternas(8, 10, 0.2));
    // New catalog limits from the date of subgroup 5 (its first sample is sample 9).
    c.specs.Columna[1].insert(c.specs.Columna[1].begin(), HistEsp{c.filas[8].Fecha(), 5, 10, 15, 8, 10, 12});
    const ResultadoG3D r = c.Calcula();
    ASSERT_EQ(r.Tramos.size(), 2u);
    EXPECT_EQ(r.Tramos[1].PuntoIni, 5);
    EXPECT_EQ(r.Tramos[0].UclX, 11);
    EXPECT_EQ(r.Tramos[1].UclX, 12);
    EXPECT_NEAR(r.Tramos[1].CentroR, r.Tramos[0].CentroR, 1e-12);   // ranges from the data
}

TEST(G3DProc, TrendSlopesTheCountedLimitsAndLeavesTheTextColumnFlat) {
    Caso c(2);
    std::vector<double> medias;
    for (int i = 0; i < 10; ++i) medias.push_back(10 + 0.5 * i + (i % 2 ? 0.05 : -0.05));
    c.Medias(medias);
    c.gp.AjustaLimites = false;
    const ResultadoG3D plano = c.Calcula();
    c.gp.AjustaLimites = true;
    const ResultadoG3D r = c.Calcula();
    const TramoG3D &p = plano.Tramos.at(0), &t = r.Tramos.at(0);
    EXPECT_GT(p.SobreX + p.BajoX, 0);   // against flat limits the rising means fall outside
    EXPECT_NEAR(t.Pendiente, 0.5, 0.01);
    EXPECT_EQ(t.SobreX + t.BajoX, 0);
    EXPECT_EQ(t.UclX, p.UclX);
    EXPECT_EQ(t.CentroX, p.CentroX);
}

TEST(G3DProc, CapabilityIndicesByLimitKind) {
    struct Tipo {
        const char* limit;
        double sigmas;
        QString cp;
        double indice;   // from mean 10, the parts' sigma of alternating means 0.5 apart, limits 5 and 15
    };
    const double sigma = std::sqrt(0.25 - 0.04 / 2 + 0.04) / 1.128;   // see the first test
    const Tipo casos[] = {
        {"B", 3, FormatoVB(10 / (6 * sigma), "##0.00").trimmed(), 5 / sigma / 3},
        {"I", 3, "-", 5 / sigma / 3},
        {"S", 4, "-", 5 / sigma / 4},
        {"N", 3, "", 0},
    };
    for (const Tipo& k : casos) {
        Caso c(2, "H", k.limit);
        c.gp.Sigmas = k.sigmas;
        c.Medias(Alternas(10, 10, 0.5));
        const ResultadoG3D r = c.Calcula();
        EXPECT_EQ(r.TextoCp, k.cp) << k.limit;
        EXPECT_NEAR(r.Indice, k.indice, 1e-9) << k.limit;
        EXPECT_EQ(r.TextoCpk, FormatoVB(k.indice, "#0.00").trimmed()) << k.limit;
    }
}

TEST(G3DProc, CapNoteKeepsASubgroupOutOfTheCountsButNotOutOfTheRules) {
    for (bool cap : {false, true}) {
        Caso c(2);
        c.gp.Alarmas = "S";
        c.gp.ReglaActiva[size_t(EntradaRegla(2, 1))] = 1;
        std::vector<double> medias = Alternas(10, 10, 0.2);
        medias[9] = 14;   // far above the mean limits
        c.Medias(medias);
        if (cap) c.filas[19].Bitacora = "@DIAM (CAPACITACION)";   // the subgroup's last sample
        const ResultadoG3D r = c.Calcula();
        const TramoG3D& t = r.Tramos.at(0);
        EXPECT_EQ(t.SobreX, cap ? 0 : 1);
        EXPECT_TRUE(r.Alarma2[10][1] & alarma::SobreLimite) << cap;
    }
}

TEST(G3DProc, ThreeWordsHoldTheBitsOfMeansRangesAndMovingRanges) {
    Caso c(2);
    c.gp.Alarmas = "S";
    for (int clase : {2, 3, 4}) c.gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
    std::vector<double> medias = Alternas(12, 10, 0.2);
    medias[11] = 13;   // the newest mean jumps: above the mean and the moving-range limits
    c.Medias(medias);
    c.filas[10].Valor = 9.1, c.filas[11].Valor = 11.1;   // subgroup 6: a wide range, the same mean
    const ResultadoG3D r = c.Calcula();
    ASSERT_EQ(r.Alarma2.size(), 13u);
    EXPECT_TRUE(r.Alarma2[12][1] & alarma::SobreLimite);
    EXPECT_TRUE(r.Alarma2[12][3] & alarma::SobreLimite);
    EXPECT_EQ(r.Alarma2[12][2], 0);
    EXPECT_TRUE(r.Alarma2[6][2] & alarma::SobreLimite);
    // The place holder of the first subgroup raises nothing.
    EXPECT_EQ(r.Alarma2[1][3], 0);

    // The automatic check: the newest subgroup, and the capability bit when below the minimum.
    ResultadoG3D a = r;
    EXPECT_EQ(SubgrupoAlarmaAutomatica(a, 0), 12);
    EXPECT_FALSE(a.Alarma2[12][1] & alarma::Habilidad);
    EXPECT_EQ(SubgrupoAlarmaAutomatica(a, 1000), 12);
    EXPECT_TRUE(a.Alarma2[12][1] & alarma::Habilidad);
}

TEST(G3DProc, AlarmTextListsEachWordUnderItsTitleWithTheRulesOfItsClass) {
    ColCarac col;
    col.Etapa = "H";
    col.CpMin = 1.33;
    col.Avi01 = "limites.pdf";
    col.Avi02 = "CORR";
    col.Avi03 = "ADH";
    GrafParmRec gp;
    gp.ReglaK[size_t(EntradaRegla(2, 8))] = 7, gp.ReglaM[size_t(EntradaRegla(2, 8))] = 8;
    gp.ReglaK[size_t(EntradaRegla(3, 3))] = 6, gp.ReglaM[size_t(EntradaRegla(3, 3))] = 6;
    auto texto = [](int i, int t) { return QString("[%1.%2]").arg(t).arg(i); };
    PalabrasG3D w{};
    EXPECT_EQ(TextoAlarmaG3D(w, col, gp, texto), "");
    w[1] = alarma::LadoCentral(8) | alarma::Habilidad;
    w[3] = alarma::RachaSube;
    const QString a = TextoAlarmaG3D(w, col, gp, texto);
    EXPECT_EQ(a, "<RGB(191,0,0)>[12.18]:\r\n"
                 "[27.1]\r\n"
                 "  7 [45.3] 8 [45.11]\r\n"
                 "  [45.22]: 1.33\r\n"
                 "[27.8]\r\n"
                 "  6 [45.3] 6 [45.6]\r\n");
    col.Etapa = "C";
    w = {0, 0, alarma::BajoLimite, 0};
    EXPECT_TRUE(TextoAlarmaG3D(w, col, gp, texto).contains("\r\n[27.4]\r\n"));

    struct Reaccion {
        PalabrasG3D w;
        bool limites, corridas, adhesion;
        QString documento;
    };
    const Reaccion casos[] = {
        {{0, 0, 0, alarma::SobreLimite}, true, false, false, "limites.pdf"},
        {{0, 0, alarma::SobreEspec, 0}, false, false, false, ""},   // specification bits count on the means only
        {{0, alarma::BajoEspec, 0, 0}, true, false, false, "limites.pdf"},
        {{0, 0, alarma::RachaBaja, alarma::ZonaA}, false, true, true, "CORR"},
        {{0, alarma::Estratificacion, 0, 0}, false, false, true, "ADH"},
        {{0, alarma::Habilidad, 0, 0}, false, false, false, ""},
    };
    for (const Reaccion& c : casos) {
        const ReaccionAlarma r = ReaccionG3D(c.w, col);
        EXPECT_EQ(r.Limites, c.limites);
        EXPECT_EQ(r.Corridas, c.corridas);
        EXPECT_EQ(r.Adhesion, c.adhesion);
        EXPECT_EQ(r.Documento, c.documento);
    }
}

// Segments cut by marks over long series: each is computed as the same rows alone would be,
// bit for bit, with the run rules of the limits alone and with rules over windows, a noted
// "CAP" subgroup and a shift beyond the limits.
TEST(G3DProc, EachSegmentOfALongChartIsTheChartOfItsRowsAlone) {
    constexpr int n = 4, porTramo = 1500;
    for (bool ventanas : {false, true}) {
        Caso todo(n);
        todo.gp.Alarmas = "S";
        for (int clase : {2, 3, 4}) {
            todo.gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
            if (!ventanas) continue;
            todo.gp.ReglaActiva[size_t(EntradaRegla(clase, 5))] = 1;
            todo.gp.ReglaK[size_t(EntradaRegla(clase, 5))] = 4;
            todo.gp.ReglaM[size_t(EntradaRegla(clase, 5))] = 5;
        }
        std::vector<double> v;
        uint32_t semilla = 99;
        for (int i = 0; i < 3 * porTramo * n; ++i) {
            semilla = semilla * 1103515245u + 12345u;
            const int sub = i / n;
            v.push_back(10 + sub / porTramo + 0.2 * (double((semilla >> 8) % 1001) / 1000) + (sub % 700 > 650 ? 0.4 : 0));
        }
        todo.Valores(v);
        for (int t : {1, 2}) todo.filas[size_t(t * porTramo * n)].Bitacora = "*DIAM";
        todo.filas[size_t(200 * n + n - 1)].Bitacora = "@DIAM (CAP ajuste)";
        todo.filas[size_t((porTramo + 10) * n + n - 1)].Bitacora = "@DIAM (CAP ajuste)";
        const ResultadoG3D r = todo.Calcula();
        ASSERT_EQ(r.Tramos.size(), 3u);
        // The same rows computed into the storage of a chart of more segments and subgroups
        // give the same result.
        {
            Caso otro(n);
            otro.gp = todo.gp;
            std::vector<double> w;
            for (int i = 0; i < 5 * porTramo * n; ++i) w.push_back(11 + 0.001 * (i % 97));
            otro.Valores(w);
            for (int t : {1, 2, 3, 4}) otro.filas[size_t(t * porTramo * n - 3 * n)].Bitacora = "*DIAM";
            ResultadoG3D reusado;
            otro.CalculaEn(reusado);
            ASSERT_EQ(reusado.Tramos.size(), 5u);
            todo.CalculaEn(reusado);
            ASSERT_EQ(reusado.Tramos.size(), 3u);
            EXPECT_EQ(reusado.Alarma2, r.Alarma2);
            EXPECT_EQ(reusado.FilaPrimera, r.FilaPrimera);
            EXPECT_EQ(reusado.FilaUltima, r.FilaUltima);
            EXPECT_EQ(reusado.Subgrupos, r.Subgrupos);
            EXPECT_EQ(reusado.TextoCpk, r.TextoCpk);
            for (size_t t = 0; t < 3; ++t) {
                const TramoG3D &a = r.Tramos[t], &b = reusado.Tramos[t];
                EXPECT_EQ(a.Cap, b.Cap);
                EXPECT_EQ(a.SobreX + a.BajoX + a.SobreM, b.SobreX + b.BajoX + b.SobreM);
                ASSERT_EQ(a.Serie.Puntos(), b.Serie.Puntos());
                ASSERT_EQ(a.Bits.Puntos(), b.Bits.Puntos());
                for (int q = 0; q <= a.k; ++q)
                    for (int col = 0; col <= 5; ++col) {
                        ASSERT_EQ(a.Serie(q, col), b.Serie(q, col)) << "segment " << t << " subgroup " << q;
                        ASSERT_EQ(a.Bits(q, col), b.Bits(q, col)) << "segment " << t << " subgroup " << q;
                    }
            }
        }
        for (size_t t = 0; t < 3; ++t) {
            SCOPED_TRACE(::testing::Message() << "segment " << t << (ventanas ? " with windows" : ""));
            Caso solo(n);
            solo.gp = todo.gp;
            solo.filas.assign(todo.filas.begin() + std::ptrdiff_t(t * porTramo * n),
                              todo.filas.begin() + std::ptrdiff_t((t + 1) * porTramo * n));
            const ResultadoG3D q = solo.Calcula();
            ASSERT_EQ(q.Tramos.size(), 1u);
            const TramoG3D &a = r.Tramos[t], &b = q.Tramos[0];
            ASSERT_EQ(a.k, porTramo);
            ASSERT_EQ(b.k, porTramo);
            for (auto [x, y] : {std::pair{a.MediaX, b.MediaX}, {a.RangoMedio, b.RangoMedio}, {a.MRMedio, b.MRMedio},
                                {a.UclX, b.UclX}, {a.UclR, b.UclR}, {a.UclM, b.UclM}, {a.MaxX, b.MaxX},
                                {a.MinX, b.MinX}, {a.MaxR, b.MaxR}, {a.MinR, b.MinR}, {a.MaxM, b.MaxM}, {a.MinM, b.MinM}})
                EXPECT_EQ(x, y);
            EXPECT_EQ(a.SobreX + a.BajoX, b.SobreX + b.BajoX);
            EXPECT_GT(a.SobreX + a.BajoX, 0) << "the shift leaves the limits";
            EXPECT_EQ(a.SobreR + a.BajoR + a.SobreM + a.BajoM, b.SobreR + b.BajoR + b.SobreM + b.BajoM);
            EXPECT_EQ(a.Cap, b.Cap);
            ASSERT_EQ(a.Serie.Puntos(), b.Serie.Puntos());
            for (int p = 0; p <= a.k; ++p) {
                for (int col = 0; col <= 5; ++col) {
                    ASSERT_EQ(a.Serie(p, col), b.Serie(p, col)) << "subgroup " << p << " column " << col;
                    ASSERT_EQ(a.Bits(p, col), b.Bits(p, col)) << "subgroup " << p << " column " << col;
                }
                if (p > 0) {
                    ASSERT_EQ(r.Alarma2[size_t(a.PuntoIni - 1 + p)], q.Alarma2[size_t(p)]) << "subgroup " << p;
                }
            }
        }
    }
}

// A chart whose points all lie within the limits: the same result whether the rules can tell
// so from the extremes (the limits alone tested) or judge every point (a test over a window
// that never fires: k above its window).
TEST(G3DProc, AQuietChartIsTheSameWhicheverWayTheRulesJudgeIt) {
    auto calcula = [](bool ventana, bool cap) {
        Caso c(3);
        c.gp.Alarmas = "S";
        for (int clase : {2, 3, 4}) {
            c.gp.ReglaActiva[size_t(EntradaRegla(clase, 1))] = 1;
            c.gp.ReglaActiva[size_t(EntradaRegla(clase, 8))] = ventana;
            c.gp.ReglaK[size_t(EntradaRegla(clase, 8))] = 10;
            c.gp.ReglaM[size_t(EntradaRegla(clase, 8))] = 9;
        }
        std::vector<double> v;
        for (int i = 0; i < 3000; ++i) v.push_back(10 + 0.01 * ((i * 7) % 13));
        c.Valores(v);
        if (cap) c.filas[299].Bitacora = "@DIAM (CAP ajuste)";
        return c.Calcula();
    };
    for (bool cap : {false, true}) {
        const ResultadoG3D a = calcula(false, cap), b = calcula(true, cap);
        ASSERT_EQ(a.Tramos.size(), 1u);
        const TramoG3D &x = a.Tramos[0], &y = b.Tramos[0];
        for (auto [p, q] : {std::pair{x.MaxX, y.MaxX}, {x.MinX, y.MinX}, {x.MaxR, y.MaxR}, {x.MinR, y.MinR},
                            {x.MaxM, y.MaxM}, {x.MinM, y.MinM}, {a.MaxX, b.MaxX}, {a.MinM, b.MinM}})
            EXPECT_EQ(p, q);
        EXPECT_EQ(x.SobreX + x.BajoX + x.SobreR + x.BajoR + x.SobreM + x.BajoM, 0);
        EXPECT_EQ(y.SobreX + y.BajoX + y.SobreR + y.BajoR + y.SobreM + y.BajoM, 0);
        EXPECT_EQ(x.Cap, y.Cap);
        EXPECT_EQ(a.Alarma2, b.Alarma2);
        for (int p = 0; p <= x.k; ++p)
            for (int col = 0; col <= 5; ++col) {
                ASSERT_EQ(x.Serie(p, col), y.Serie(p, col));
                ASSERT_EQ(x.Bits(p, col), y.Bits(p, col));
            }
    }
    // One subgroup beyond the limits: counted and marked, the others clear.
    Caso c(3);
    c.gp.Alarmas = "S";
    c.gp.ReglaActiva[size_t(EntradaRegla(2, 1))] = 1;
    std::vector<double> v;
    for (int i = 0; i < 3000; ++i) v.push_back(10 + 0.01 * ((i * 7) % 13) + (i / 3 == 500 ? 1 : 0));
    c.Valores(v);
    const ResultadoG3D r = c.Calcula();
    EXPECT_EQ(r.Tramos[0].SobreX, 1);
    EXPECT_EQ(r.Alarma2[501][1], alarma::SobreLimite);
    EXPECT_EQ(r.Alarma2[500][1], 0);
    c.gp.Alarmas = "N";
    EXPECT_EQ(c.Calcula().Tramos[0].SobreX, 1) << "counted without the rules too";
}

TEST(G3DProc, PartsSigmaAddsTheBetweenShareOfTheMeansToTheWithinSpread) {
    struct Caso3 {
        double medias, dentro;
        int n;
        double sigma;
    };
    const Caso3 casos[] = {
        {0.0, 0.0, 5, 0.0},
        {0.0, 2.0, 5, 2.0},                                  // means steadier than chance: no between share
        {2.0 / std::sqrt(5.0), 2.0, 5, 2.0},                 // means exactly as chance spreads them
        {1.0, 1.0, 4, std::sqrt(1.0 - 0.25 + 1.0)},
        {3.0, 1.0, 2, std::sqrt(9.0 - 0.5 + 1.0)},
        {1.0, 0.0, 3, 1.0},                                  // no within spread: the means' alone
    };
    for (const Caso3& k : casos)
        EXPECT_NEAR(SigmaPiezasG3D(k.medias, k.dentro, k.n), k.sigma, 1e-12) << k.medias << " " << k.dentro << " " << k.n;
}

namespace {

// Normal values from a fixed seed, the same on any machine (Box-Muller on a 64-bit LCG).
struct Normales {
    uint64_t estado;
    explicit Normales(uint64_t semilla) : estado(semilla) {}
    double Uniforme() {
        estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
        return (double(estado >> 11) + 0.5) / 9007199254740992.0;
    }
    double operator()() {
        const double u = Uniforme(), v = Uniforme();
        return std::sqrt(-2 * std::log(u)) * std::cos(6.283185307179586 * v);
    }
};

}  // namespace

TEST(G3DProc, OnAStableProcessTheCapabilityAgreesWithTheXRChart) {
    struct Hoja {
        int n, k;
        uint64_t semilla;
    };
    // The sample sheet's shape (73 x 5) on three seeds, and other sizes on enough subgroups
    // for the moving range of the means to settle.
    const Hoja hojas[] = {{5, 73, 1}, {5, 73, 2}, {5, 73, 8}, {2, 250, 3}, {3, 200, 6}, {4, 150, 4}, {8, 100, 5}};
    for (const Hoja& h : hojas) {
        Caso c(h.n);
        Normales z(h.semilla);
        std::vector<double> v;
        for (int i = 0; i < h.n * h.k; ++i) v.push_back(10 + 0.8 * z());
        c.Valores(v);
        const ResultadoG3D r3 = c.Calcula();

        ParamGVar p;
        p.Tag = 1;
        p.Col = &c.col;
        p.Specs = &c.specs;
        p.ColAbs = 1;
        p.Gp = &c.gp;
        p.FechaFin = QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        const ResultadoGVar xr = CalculaGVar(c.filas, p, c.gp);
        ASSERT_EQ(xr.Tramos.size(), 1u);
        const double sigmaXR = xr.Tramos[0].Sigma;
        const double sigma3 = r3.Tramos.at(0).Sigma;
        EXPECT_NEAR(sigma3 / sigmaXR, 1, 0.10) << "n " << h.n << " k " << h.k;
        EXPECT_NEAR(r3.Indice / xr.Indice, 1, 0.10) << "n " << h.n << " k " << h.k;
        // The spread of the means alone would give indices about sqrt(n) times larger.
        EXPECT_LT(sigma3, sigmaXR * 1.1);
        EXPECT_GT(sigma3, r3.Tramos[0].SigmaMedias * 1.2);
    }
}

TEST(G3DProc, ADriftBetweenSubgroupsWidensThePartsSigmaBeyondTheWithinOne) {
    Caso c(5);
    Normales z(7);
    std::vector<double> v;
    for (int g = 0; g < 60; ++g) {
        const double desvio = 1.5 * z();   // each subgroup sits somewhere else
        for (int j = 0; j < 5; ++j) v.push_back(10 + desvio + 0.5 * z());
    }
    c.Valores(v);
    const ResultadoG3D r = c.Calcula();
    const TramoG3D& t = r.Tramos.at(0);
    EXPECT_GT(t.Sigma, 2 * t.SigmaDentro);
    EXPECT_NEAR(t.Sigma, SigmaPiezasG3D(t.SigmaMedias, t.SigmaDentro, 5), 1e-12);
}
