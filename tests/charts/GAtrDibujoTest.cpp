// The drawing of the attribute and max-min charts on a recording page: the statistics box of
// each layout with its values where the layouts place them, the percent form of the p chart,
// the period heading (none for shifts by week), a negative lower limit drawn at 0, and a single
// group standing a quarter of the plot from its left edge.
#include "charts/GAtrDibujo.h"
#include "charts/MinMaxDibujo.h"
#include "core/LienzoPrueba.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

struct DibujoAtrTest : ::testing::Test {
    test::LienzoPrueba l;
    ColCarac col;
    TablaSpecsRec specs;
    std::vector<FilaPeriodo> filas;
    int encabezados = 0;

    void SetUp() override {
        col.Clave = "RAYAS";
        col.Anali = "A";
        col.Etapa = "H";
        col.Limit = "N";
        col.FmtEstad = "######0.0";
        specs.Columna.resize(3);
        for (int c : {1, 2})
            specs.Columna[size_t(c)].push_back(HistEsp{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 0.5, 1, 0, 0.5, 1});
        for (int i = 30; i <= 35; ++i) l.lang.Pon(1, i, 12, QString("[12.%1]").arg(i));
        for (int i = 0; i <= 17; ++i) l.lang.Pon(1, i, 40, QString("[40.%1]").arg(i));
        for (int i = 0; i <= 16; ++i) l.lang.Pon(1, i, 51, QString("[51.%1]").arg(i));
        l.graf.MarcarCada = 1;
        l.graf.Alarmas = "N";
        l.graf.AgrupaAtr = "D";
    }
    void Fila(int dia, const QVariant& v, const QVariant& tam = QVariant()) {
        FilaPeriodo f;
        f.N = int32_t(filas.size() + 1);
        f.Fecha = QDateTime(QDate(2024, 5, dia), QTime(8, 0));
        f.Valor = v;
        f.Tamano = tam;
        if (v.typeId() != QMetaType::QString) f.Numero = v.toDouble();
        f.ConValor = true;
        f.Llave = QString::number(dia);
        filas.push_back(f);
    }
    ResultadoAtr Atr(TipoAtr t, bool monitor = false) {
        ParamAtr p;
        p.Tipo = t;
        p.Col = &col;
        p.Specs = &specs;
        p.ColTamano = 2;
        l.graf.PuntosGrafica = 0;
        const ResultadoAtr r = CalculaAtr(filas, p, l.graf);
        DibujoAtr d;
        d.Filas = &filas;
        d.Col = &col;
        d.Monitor = monitor;
        d.Claves = {QString(), "RAYAS"};
        d.Titulo = "[titulo]";
        d.Encabezado = [&] { ++encabezados; };
        DibujaAtr(l.s, r, d, l.graf);
        return r;
    }
    ResultadoMinMax MinMax(bool monitor = false) {
        ParamMinMax p;
        p.Col = &col;
        p.Specs = &specs;
        l.graf.PuntosGrafica = 0;
        const ResultadoMinMax r = CalculaMinMax(filas, p, l.graf);
        DibujoAtr d;
        d.Filas = &filas;
        d.Col = &col;
        d.Monitor = monitor;
        d.Claves = {QString(), "RAYAS"};
        d.Encabezado = [&] { ++encabezados; };
        DibujaMinMax(l.s, r, d, l.graf);
        return r;
    }
    // The texts of the row at height y, left to right.
    QStringList Renglon(double y) const {
        std::vector<Trazo> r;
        for (const Trazo& t : l.Textos())
            if (std::fabs(t.y1 - y) < 0.01 && !t.texto.isEmpty()) r.push_back(t);
        std::sort(r.begin(), r.end(), [](const Trazo& a, const Trazo& b) { return a.x1 < b.x1; });
        QStringList s;
        for (const Trazo& t : r) s << t.texto;
        return s;
    }
    const Trazo* Texto(const QString& t) const { return l.Texto(t); }
};

}  // namespace

TEST_F(DibujoAtrTest, CChartBoxShowsTheLargestMeanAndSmallestCountAndTheLimits) {
    Fila(2, 4.0), Fila(3, 16.0);
    Atr(TipoAtr::C);
    EXPECT_EQ(encabezados, 1);
    EXPECT_EQ(Renglon(403), QStringList({"[titulo]", "[12.32]"}));
    EXPECT_EQ(Renglon(422), QStringList({"[40.8]", "16.00", "[40.11]", "19.49", "[40.14]", "2"}));
    EXPECT_EQ(Renglon(439), QStringList({"[40.9]", "10.00", "[40.12]", "10.00", "[40.15]", "0"}));
    EXPECT_EQ(Renglon(456), QStringList({"[40.10]", "4.00", "[40.13]", "0.51", "[40.16]", "0"}));
    const std::pair<const char*, double> derechos[] = {{"16.00", 240}, {"19.49", 405}, {"2", 580}};
    for (auto [t, x] : derechos) {
        ASSERT_NE(Texto(t), nullptr) << t;
        EXPECT_NEAR(Texto(t)->x2, x, 0.01) << t;
    }
}

TEST_F(DibujoAtrTest, PChartShowsRatiosAsPercentages) {
    col.Anali = "D";
    for (const char* v : {"A", "R", "r", "RX"}) Fila(2, QString(v));
    const ResultadoAtr r = Atr(TipoAtr::P);
    EXPECT_EQ(r.Val[1], 50);
    EXPECT_EQ(Renglon(422).value(1), "50.00 %");
    EXPECT_EQ(Renglon(439).value(3), "50.00 %") << "the centre line too";
}

TEST_F(DibujoAtrTest, MonitorLayoutHasNoHeaderAndItsOwnColumns) {
    Fila(2, 4.0), Fila(3, 16.0);
    Atr(TipoAtr::C, true);
    EXPECT_EQ(encabezados, 0);
    EXPECT_EQ(Renglon(382), QStringList({"[titulo]", "[12.32]"}));
    ASSERT_NE(Texto("16.00"), nullptr);
    EXPECT_NEAR(Texto("16.00")->x2, 230, 0.01);
    EXPECT_NEAR(Texto("16.00")->y1, 406, 0.01);
    ASSERT_NE(Texto("[40.14]"), nullptr);
    EXPECT_NEAR(Texto("[40.14]")->x1, 490, 0.01);
}

// Shifts by week print no heading; any other period prints its own.
TEST_F(DibujoAtrTest, PeriodHeadingByLetter) {
    Fila(2, 4.0), Fila(3, 16.0);
    const std::pair<const char*, const char*> casos[] = {{"M", "[12.30]"}, {"H", "[12.34]"}, {"I", "[12.35]"}, {"S", ""}};
    for (auto [letra, titulo] : casos) {
        l.R().clear();
        l.graf.AgrupaAtr = letra;
        Atr(TipoAtr::C);
        const QStringList r = Renglon(403);
        EXPECT_EQ(r.size(), QString(titulo).isEmpty() ? 1 : 2) << letra;
        if (r.size() == 2) {
            EXPECT_EQ(r[1], titulo);
        }
        l.R().clear();
        MinMax();
        const QStringList m = Renglon(403).filter("[12.");
        EXPECT_EQ(m.value(0), QString(titulo)) << "max-min " << letra;
        EXPECT_LE(m.size(), 1);
    }
}

// The u chart's lower limit 1 - 1.5 is held at 0: the band and the stepped lower limit reach
// the bottom of the scale, which starts at 0.
TEST_F(DibujoAtrTest, UChartLowerLimitDrawnAtZero) {
    Fila(2, 2.0, 4.0), Fila(3, 6.0, 4.0);
    const ResultadoAtr r = Atr(TipoAtr::U);
    EXPECT_EQ(r.VMin, 0);
    EXPECT_EQ(Renglon(456).value(3), "0.000");   // the column's one decimal and two more
    // The two stepped limit lines: the lower one runs along the bottom of the plot.
    bool fondo = false;
    for (const Trazo& t : l.De(Trazo::Tipo::Polilinea))
        if (t.vertices.size() == 5 && std::fabs(t.vertices[1].y() - 365) < 0.6 && std::fabs(t.vertices[3].y() - 365) < 0.6)
            fondo = true;
    EXPECT_TRUE(fondo);
}

// One group: the automatic scale gives two slots, and the point stands at the middle of the
// first, a quarter of the plot width from its left edge; in the max-min chart too.
TEST_F(DibujoAtrTest, ASingleGroupStandsAQuarterOfThePlotFromTheLeft) {
    Fila(2, 3.0);
    Fila(2, 5.0);
    const ResultadoAtr r = Atr(TipoAtr::C);
    EXPECT_EQ(r.PuntosEje, 2);
    EXPECT_EQ(XUltimoPunto(68, 616, 1, r.PuntosEje), 342);
    const double x = 68 + (616 - 68) / 4.0;
    bool marca = false;
    for (const Trazo& t : l.De(Trazo::Tipo::Circulo))
        if (std::fabs(t.x1 - x) < 1 && t.y1 > 94 && t.y1 < 365) marca = true;
    EXPECT_TRUE(marca) << "no marker near x " << x;
    l.R().clear();
    const ResultadoMinMax m = MinMax();
    EXPECT_EQ(m.PuntosEje, 2);
    const double xm = 68 + (618 - 68) / 4.0;
    bool barra = false;
    for (const Trazo& t : l.De(Trazo::Tipo::Linea))
        if (std::fabs(t.x1 - xm) < 1 && std::fabs(t.x2 - xm) < 1 && std::fabs(t.y1 - t.y2) > 10) barra = true;
    EXPECT_TRUE(barra) << "no bar at x " << xm;
}

TEST_F(DibujoAtrTest, MaxMinBoxShowsMaximaMeansMinimaLimitsAndCounts) {
    col.Anali = "V";
    col.FmtEstad = "####0.000";
    for (double v : {10.0, 12.0, 14.0}) Fila(2, v);
    for (double v : {11.0, 13.0}) Fila(3, v);
    MinMax();
    EXPECT_EQ(Renglon(403), QStringList({"[12.32]", "[51.1]", "[51.2]", "[51.3]"}));
    EXPECT_EQ(Renglon(422).mid(0, 4), QStringList({"[51.8]", "14.000", "12.000", "11.000"}));
    EXPECT_EQ(Renglon(439).mid(0, 4), QStringList({"[51.9]", "13.500", "12.000", "10.500"}));
    EXPECT_EQ(Renglon(456).mid(0, 4), QStringList({"[51.10]", "13.000", "12.000", "10.000"}));
    EXPECT_EQ(Renglon(439).mid(4), QStringList({"[51.12]", "12.000", "[51.15]", "0"}));
    ASSERT_NE(Texto("14.000"), nullptr);
    EXPECT_NEAR(Texto("14.000")->x2, 210, 0.01);
    ASSERT_NE(Texto("11.000"), nullptr);
    EXPECT_NEAR(Texto("11.000")->x2, 330, 0.01);
    // Monitor: the means alone.
    l.R().clear();
    MinMax(true);
    EXPECT_EQ(Renglon(406).mid(0, 2), QStringList({"[51.8]", "12.000"}));
    EXPECT_EQ(Texto("14.000"), nullptr);
}

TEST(TextoEstadAtr, TheUChartShowsTwoMoreDecimalsThanItsColumn) {
    struct Caso {
        double v;
        const char* formato;
        TipoAtr t;
        const char* texto;
    } casos[] = {
        {0.4567, "##0", TipoAtr::U, "0.46"},       // a count column: no decimals of its own
        {1.23456, "##0.0", TipoAtr::U, "1.235"},
        {0.5, "", TipoAtr::U, "0.50000"},
        {3.25, "##0.0", TipoAtr::C, "3.25"},       // the other charts: one more decimal
        {0.0353, "##0.00", TipoAtr::P, "3.530 %"},
        {12.5, "##0.0", TipoAtr::NP, "12.50"},
    };
    for (const Caso& c : casos) EXPECT_EQ(TextoEstadAtr(c.v, c.formato, c.t), c.texto) << c.v << " " << c.formato;
}
