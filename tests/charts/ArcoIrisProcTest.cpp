// The computation of the pre-control chart on rows built in memory: the zones and decisions
// of pairs, pairs taken from the samples with a value and an odd last sample left out, the
// specification limits used as stored (also a lower limit of 0), the alarm text and the
// reaction of each code, and the drawing of both layouts on a recording page.
#include "charts/ArcoIrisDibujo.h"
#include "charts/ArcoIrisProc.h"
#include "core/LienzoPrueba.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>

using namespace kstr;

namespace {

std::vector<FilaGVar> Filas(const std::vector<double>& v) {
    std::vector<FilaGVar> r;
    for (double x : v) {
        FilaGVar f;
        f.N = int32_t(r.size() + 1);
        f.FechaV = QDateTime(QDate(2024, 5, 2), QTime(7, 0)).addSecs(60 * f.N);
        if (!std::isnan(x)) f.Valor = x;
        r.push_back(f);
    }
    return r;
}

}  // namespace

TEST(ArcoIrisProc, PairsAreJudgedByTheZonesOfTheirTwoValues) {
    struct Par {
        double a, b;
        int zonaMayor, zonaMenor, texto, codigo;
    };
    // LIE 10, LSE 20: pre-control lines 12.5 and 17.5, centre 15.
    const Par casos[] = {
        {15.5, 14.0, 3, 2, 7, 0}, {18.0, 19.0, 4, 4, 8, 2}, {18.0, 11.0, 4, 1, 9, 4},
        {21.0, 19.5, 5, 4, 8, 1}, {21.0, 14.0, 5, 2, 9, 3}, {17.5, 12.5, 3, 2, 7, 0},
        {20.0, 10.0, 4, 1, 9, 4}, {9.0, 8.0, 0, 0, 8, 2},   {16.0, 16.5, 3, 3, 7, 0},
        {13.0, 12.0, 2, 1, 7, 0}, {9.5, 12.6, 2, 0, 8, 1},  {22.0, 9.0, 5, 0, 9, 3},
    };
    for (const Par& p : casos) {
        const double mayor = std::max(p.a, p.b), menor = std::min(p.a, p.b);
        EXPECT_EQ(ZonaArcoIris(mayor, 10, 20), p.zonaMayor) << mayor;
        EXPECT_EQ(ZonaArcoIris(menor, 10, 20), p.zonaMenor) << menor;
        GrafParmRec gp;
        const ResultadoArcoIris r = CalculaArcoIris(Filas({p.a, p.b}), 10, 20);
        ASSERT_EQ(r.NumPares(), 1);
        const ParArcoIris& q = r.Pares[1];
        EXPECT_EQ(q.Mayor, mayor);
        EXPECT_EQ(q.Menor, menor);
        EXPECT_EQ(q.Decision.Texto, p.texto) << p.a << ", " << p.b;
        EXPECT_EQ(q.Decision.Codigo, p.codigo) << p.a << ", " << p.b;
        EXPECT_EQ(r.CodigoUltimo(), p.codigo);
    }
}

TEST(ArcoIrisProc, NineSamplesGiveFourPairsAndTheOddOneIsLeftOut) {
    GrafParmRec gp;
    gp.PuntosGrafica = 50;
    const double nulo = std::nan("");
    const std::vector<FilaGVar> f = Filas({15, nulo, 16, 14, 13, 18, nulo, 19, 12, 11, 25});
    const ResultadoArcoIris r = CalculaArcoIris(f, 10, 20);
    EXPECT_EQ(r.Muestras, 9);
    EXPECT_TRUE(r.Impar);
    ASSERT_EQ(r.NumPares(), 4);
    EXPECT_EQ(r.PuntosEje, 4);   // the pairs spread over the whole width whatever the setting
    // Pairs of the rows with a value: (15, 16), (14, 13), (18, 19), (12, 11); 25 has no pair.
    const double mayores[] = {16, 14, 19, 12}, menores[] = {15, 13, 18, 11};
    const size_t segundas[] = {2, 4, 7, 9};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(r.Pares[size_t(k)].Mayor, mayores[k - 1]);
        EXPECT_EQ(r.Pares[size_t(k)].Menor, menores[k - 1]);
        EXPECT_EQ(r.Pares[size_t(k)].Fila2, segundas[k - 1]);
    }
    EXPECT_EQ(r.Max, 20);   // the scale spans the values and both limits; 25 is not drawn
    EXPECT_EQ(r.Min, 10);
    const ResultadoArcoIris vacio = CalculaArcoIris(Filas({15}), 10, 20);
    EXPECT_EQ(vacio.NumPares(), 0);
    EXPECT_TRUE(vacio.Impar);
    EXPECT_EQ(vacio.CodigoUltimo(), 0);
}

TEST(ArcoIrisProc, ALowerLimitOfZeroIsALimitLikeAnyOther) {
    // LIE 0, LSE 20: pre-control lines 5 and 15. Were the 0 taken for no limit, every value up
    // to 10 would lie below the lower limit.
    GrafParmRec gp;
    const ResultadoArcoIris r = CalculaArcoIris(Filas({3, 4, 9, 11, -1, 2}), 0, 20);
    EXPECT_EQ(r.LIE, 0);
    EXPECT_EQ(r.LineaInf, 5);
    EXPECT_EQ(r.LineaSup, 15);
    EXPECT_EQ(r.CentroTol, 10);
    EXPECT_EQ(ZonaArcoIris(3, 0, 20), 1);
    EXPECT_EQ(r.Pares[1].Decision.Codigo, 2);   // both in the lower caution zone
    EXPECT_EQ(r.Pares[2].Decision.Codigo, 0);   // 9 and 11 in the target zone
    EXPECT_EQ(r.Pares[3].Decision.Codigo, 1);   // -1 is below the limit
    // An upper limit of 0 too: LIE -20, LSE 0.
    EXPECT_EQ(ZonaArcoIris(-1, -20, 0), 4);
    EXPECT_EQ(ZonaArcoIris(0.5, -20, 0), 5);
}

TEST(ArcoIrisProc, EachCodeHasItsAlarmTextAndReaction) {
    ColCarac col;
    col.Avi01 = "limites.pdf";
    col.Avi02 = "CORR";
    col.Avi03 = "ADH";
    auto texto = [](int i, int t) { return QString("[%1.%2]").arg(t).arg(i); };
    struct Codigo {
        int codigo;
        QString alarma;
        bool limites, corridas, adhesion;
        QString documento;
    };
    const Codigo casos[] = {
        {0, "", false, false, false, ""},
        {1, "<RGB(191,0,0)>[12.18]:\r\n[52.10]\r\n", false, true, false, "CORR"},
        {2, "<RGB(191,0,0)>[12.18]:\r\n[52.11]\r\n", false, false, true, "ADH"},
        {3, "<RGB(191,0,0)>[12.18]:\r\n[52.12]\r\n", true, false, false, "limites.pdf"},
        {4, "<RGB(191,0,0)>[12.18]:\r\n[52.13]\r\n", true, false, false, "limites.pdf"},
    };
    for (const Codigo& c : casos) {
        EXPECT_EQ(TextoAlarmaArcoIris(c.codigo, texto), c.alarma) << c.codigo;
        const ReaccionAlarma r = ReaccionArcoIris(c.codigo, col);
        EXPECT_EQ(r.Limites, c.limites) << c.codigo;
        EXPECT_EQ(r.Corridas, c.corridas) << c.codigo;
        EXPECT_EQ(r.Adhesion, c.adhesion) << c.codigo;
        EXPECT_EQ(r.Documento, c.documento) << c.codigo;
    }
}

TEST(ArcoIrisProc, DrawingPutsEachPairsTextsUnderItsBarInBothLayouts) {
    for (bool monitor : {false, true}) {
        test::LienzoPrueba l;
        l.graf.MallaVertical = "N";
        for (int i = 2; i <= 9; ++i) l.lang.Pon(1, i, 52, QString("[52.%1]").arg(i));
        ColCarac col;
        col.Clave = "DIAM";
        col.FmtDato = "##0.0";
        const std::vector<FilaGVar> f = Filas({15.5, 14.0, 18.0, 19.0, 18.0, 11.0, 21.0, 14.0});
        const ResultadoArcoIris r = CalculaArcoIris(f, 10, 20);
        int encabezados = 0;
        DibujoArcoIris d;
        d.Filas = &f;
        d.Col = &col;
        d.Monitor = monitor;
        d.Claves = {QString(), "DIAM"};
        d.Encabezado = [&] { ++encabezados; };
        DibujaArcoIris(l.s, r, d, l.graf);
        EXPECT_EQ(encabezados, monitor ? 0 : 1);
        const DisposicionArcoIris g = DisposicionArcoIris::De(monitor);
        const double w = (g.XDer - g.XIzq) / 4.0;
        // Pair 3 (18.0, 11.0): its values and its stop decision centred under its bar, on the
        // rows of their captions, in order and inside the page.
        const double x3 = RedondeoVB(g.XIzq + w * 2.5);
        std::map<QString, double> y;
        for (const Trazo& t : l.Textos())
            if (std::fabs((t.x1 + t.x2) / 2 - x3) <= 1 || t.x1 == 4) y[t.texto] = t.y1;
        for (const char* t : {"18.0", "11.0", "[52.9]", "[52.4]", "[52.5]", "[52.6]"})
            ASSERT_TRUE(y.count(t)) << t << ": " << l.TextosPlanos().join("|").toStdString();
        EXPECT_EQ(y["18.0"], y["[52.4]"]);
        EXPECT_EQ(y["11.0"], y["[52.5]"]);
        EXPECT_EQ(y["[52.9]"], y["[52.6]"]);
        EXPECT_GT(y["11.0"], y["18.0"]);
        EXPECT_GT(y["[52.9]"], y["11.0"]);
        EXPECT_GT(y["18.0"], g.Bottom);
        EXPECT_LE(y["[52.9]"] + l.obj->TextHeight("0"), 480);
        // One bar per pair, between the pair's values.
        int barras = 0;
        for (const Trazo& t : l.De(Trazo::Tipo::Linea))
            if (std::fabs(t.x1 - x3) < 0.6 && std::fabs(t.x2 - x3) < 0.6 && std::fabs(t.y1 - t.y2) > 20) ++barras;
        EXPECT_EQ(barras, 1);
    }
}
