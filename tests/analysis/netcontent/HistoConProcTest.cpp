// The net-content page computed and drawn on a recording picture: T by the nominal
// quantity, c and k by n, the mean criterion, the T1 and T2 verdicts, the side judged.
#include "core/EntornoPrueba.h"
#include "core/LienzoPrueba.h"

#include "analysis/netcontent/HistoConProc.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

PasoValores Paso(const std::vector<double>& v) {
    return [&v](const std::function<void(double)>& f) {
        for (double x : v) f(x);
    };
}

struct ContenidoNeto : ::testing::Test {
    test::EntornoPrueba t;
    test::LienzoPrueba l;
    ColCarac col;
    GrafParmRec gp;

    ContenidoNeto() {
        col.Clave = "PESO";
        col.Anali = "V";
        col.Limit = "I";
        col.FmtDato = "##0.00";
        for (auto [item, texto] : std::initializer_list<std::pair<int, const char*>>{
                 {5, "Media"}, {47, "Rechazado"}, {48, "Aceptado"}, {71, "t"}, {17, "Esperado"}, {43, "Observado"}})
            l.lang.Pon(1, item, 28, texto);
    }
    ResultadoCon Calcula(const std::vector<double>& v, double lsl, double usl = 0) {
        ParamCon p;
        p.Col = &col;
        p.LSL = lsl, p.USL = usl;
        p.Gp = &gp;
        p.Tablas = t.e;
        return CalculaHistoCon(Paso(v), p);
    }
    void Dibuja(const ResultadoCon& r) {
        l.obj->RegistroPropio.clear();
        DibujoHisto d;
        d.Col = &col;
        DibujaHistoCon(l.s, r, d);
    }
    std::vector<double> Dos(std::initializer_list<double> v) {
        std::vector<double> r(v);
        r.insert(r.end(), v.begin(), v.end());
        return r;
    }
    // The texts drawn right-aligned at x on the row y.
    QString En(int x, int y) const {
        for (const Trazo& tz : l.Textos())
            if (std::abs(tz.x2 - x) < 1 && std::abs(tz.y1 - y) < 1) return tz.texto;
        return {};
    }
};

TEST_F(ContenidoNeto, ToleranceAcceptanceNumberAndFactorByTheirTables) {
    struct T { double qn, t; const char* etiqueta; } ts[] = {
        {50, 4.5, "9,0%"}, {51, 4.5, "4,5 g ó ml"}, {150, 6.75, "4,5%"}, {300, 9, "9 g ó ml"},
        {301, 9.03, "3,0%"}, {1000, 15, "15 g ó ml"}, {10000, 150, "1,5%"}, {15000, 150, "150 g ó ml"}, {20000, 200, "1,0%"}};
    for (const T& c : ts) {
        EXPECT_NEAR(TDe(c.qn).T, c.t, 1e-9) << c.qn;
        EXPECT_EQ(TDe(c.qn).Etiqueta, QString::fromUtf8(c.etiqueta)) << c.qn;
    }
    struct N { long n; int c; double k; } ns[] = {{5, 0, 4.03}, {10, 1, 3.01}, {13, 1, 3.01}, {20, 2, 2.84},
                                                 {80, 7, 2.64}, {81, 10, 2.61}};
    for (const N& c : ns) {
        EXPECT_EQ(AceptacionC(c.n), c.c) << c.n;
        EXPECT_DOUBLE_EQ(FactorK(c.n), c.k) << c.n;
    }
}

TEST_F(ContenidoNeto, MeanCriterionAndDefectivesBelowTheNominal) {
    // Mean beyond Qn, t below k: accepted; 60 % beyond Qn, no T1, no T2.
    ResultadoCon r = Calcula(Dos({147, 148, 149, 150, 151}), 150);
    EXPECT_DOUBLE_EQ(r.T, 6.75);
    EXPECT_EQ(r.EtiquetaT, "4,5%");
    EXPECT_EQ(r.c, 1);
    EXPECT_DOUBLE_EQ(r.k, 3.01);
    EXPECT_TRUE(r.MediaMas);
    EXPECT_EQ(FormatoVB(r.t, "0.00"), "2.12");
    EXPECT_FALSE(r.FallaMedia);
    EXPECT_EQ(r.T1, 0);
    EXPECT_EQ(r.T2, 0);
    Dibuja(r);
    EXPECT_EQ(En(210, 449), "2.12");
    EXPECT_TRUE(l.Texto("t [Aceptado]"));
    EXPECT_EQ(En(480, 407), "60.0 %");
    EXPECT_EQ(En(544, 428), "0");
    EXPECT_EQ(En(616, 428), "0");
    EXPECT_EQ(En(552, 449), "[Aceptado]");
    EXPECT_EQ(En(624, 449), "[Aceptado]");

    // t beyond k: rejected; four beyond one T (more than c = 1): T1 rejected, T2 accepted.
    r = Calcula(Dos({140, 142, 144, 146, 148}), 150);
    EXPECT_EQ(FormatoVB(r.t, "0.00"), "6.36");
    EXPECT_TRUE(r.FallaMedia);
    EXPECT_EQ(r.T1, 4);
    EXPECT_EQ(r.T2, 0);
    Dibuja(r);
    EXPECT_TRUE(l.Texto("t [Rechazado]"));
    EXPECT_EQ(En(544, 428), "4");
    EXPECT_EQ(En(552, 449), "[Rechazado]");
    EXPECT_EQ(En(624, 449), "[Aceptado]");

    // A mean on the conforming side: accepted by the mean label, no t row.
    r = Calcula(Dos({150, 151, 152, 153, 154}), 150);
    EXPECT_FALSE(r.MediaMas);
    Dibuja(r);
    EXPECT_TRUE(l.Texto("Media [Aceptado]"));
    EXPECT_TRUE(En(210, 449).isEmpty());
    // A single T2 defective fails T2.
    r = Calcula({150, 151, 152, 153, 130}, 150);
    EXPECT_EQ(r.T2, 1);
    EXPECT_TRUE(r.FallaT2);
}

TEST_F(ContenidoNeto, WithoutSpreadAMeanBeyondTheNominalFailsAndCountsAreShown) {
    const ResultadoCon r = Calcula(std::vector<double>(6, 149), 150);
    EXPECT_FALSE(r.SigmaValida);
    EXPECT_TRUE(r.MediaMas);
    EXPECT_TRUE(r.FallaMedia);
    Dibuja(r);
    EXPECT_TRUE(l.Texto("t [Rechazado]"));
    // Observed fractions, counts and verdicts stand; the expected row does not.
    EXPECT_EQ(En(480, 407), "100.0 %");
    EXPECT_EQ(En(472, 428), "6");
    EXPECT_EQ(En(624, 449), "[Aceptado]");
    EXPECT_TRUE(En(408, 386).isEmpty());
    // No spread on the conforming side passes.
    EXPECT_FALSE(Calcula(std::vector<double>(6, 151), 150).FallaMedia);
}

TEST_F(ContenidoNeto, UpperKindJudgesTheSideAbove) {
    col.Limit = "S";
    gp.IndiceHab = "CP";
    const ResultadoCon r = Calcula({200, 249, 255, 262, 300, 251}, 0, 250);
    EXPECT_FALSE(r.Abajo);
    EXPECT_DOUBLE_EQ(r.Qn, 250);
    EXPECT_DOUBLE_EQ(r.T, 9);
    EXPECT_EQ(r.Mas, 4);   // above 250
    EXPECT_EQ(r.T1, 2);    // above 259
    EXPECT_EQ(r.T2, 1);    // above 268
    EXPECT_EQ(gp.IndiceHab, "CP");   // the other windows' basis is left as it was
    // Automatic scale Qn - T .. Qn + 2T, written back.
    EXPECT_DOUBLE_EQ(gp.EscalaInf, 241);
    EXPECT_DOUBLE_EQ(gp.EscalaSup, 268);
    // Values beyond the scale fall into the outer cells.
    EXPECT_EQ(r.Frecuencias.front(), 1);
    EXPECT_EQ(r.Frecuencias.back(), 1);
    Dibuja(r);
    EXPECT_EQ(l.De(Trazo::Tipo::Linea).empty(), false);
}

TEST_F(ContenidoNeto, NoValueIsToldOnThePage) {
    l.lang.Pon(1, 90, 27, "[27.90]");
    const ResultadoCon r = Calcula({}, 150);
    EXPECT_EQ(r.n, 0);
    for (bool papel : {false, true}) {
        l.s.Imprimiendo = papel;
        Dibuja(r);
        ASSERT_EQ(l.Textos().size(), 1u);
        EXPECT_EQ(l.Textos()[0].texto, "PESO: [27.90]");
        EXPECT_TRUE(l.De(Trazo::Tipo::Linea).empty());
    }
}

}  // namespace

TEST_F(ContenidoNeto, TheTwoShareColumnsAreNamedBySideOfTheNominalQuantity) {
    // One value above and five below Qn 250 (kind "S"), then the lower kind on the same values.
    for (const char* limite : {"S", "I"}) {
        col.Limit = limite;
        const bool abajo = QString(limite) == "I";
        const ResultadoCon r = abajo ? Calcula({249, 248, 247, 251, 246, 245}, 250) : Calcula({249, 248, 247, 251, 246, 245}, 0, 250);
        for (bool compacta : {false, true}) {
            l.obj->RegistroPropio.clear();
            DibujoHisto d;
            d.Col = &col;
            d.Monitor = compacta;
            DibujaHistoCon(l.s, r, d);
            for (const char* viejo : {"> LSE :", "< LIE :", "> USL :", "< LSL :"}) EXPECT_FALSE(l.Texto(viejo)) << viejo;
            if (compacta) {
                // Below Qn five of six, above one of six, whichever side is judged.
                EXPECT_EQ(En(525, 344), FormatoVB(5.0 / 6, "##0.00 %")) << limite;
                EXPECT_TRUE(l.Texto("< Qn :")) << limite;
                EXPECT_TRUE(l.Texto("> Qn :")) << limite;
                EXPECT_EQ(En(525, 369), FormatoVB(1.0 / 6, "##0.00 %")) << limite;
            } else {
                // The judged side's share stands second under its own heading.
                EXPECT_EQ(En(405, 365), abajo ? "> Qn" : "< Qn") << limite;
                EXPECT_EQ(En(477, 365), abajo ? "< Qn" : "> Qn") << limite;
                EXPECT_EQ(En(480, 407), FormatoVB(abajo ? 5.0 / 6 : 1.0 / 6, "##0.0 %")) << limite;
            }
        }
    }
}
