// The Pareto counting, ranking and page on a recording picture: what counts in each mode, the
// others bar, the cost chart and its thousands, the table band, and the key parts and
// categories of the Pareto by lists.
#include "core/LienzoPrueba.h"

#include "analysis/pareto/PaginaPareto.h"
#include "analysis/pareto/ParetoLProc.h"
#include "analysis/pareto/ParetoProc.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

ColCarac Col(const char* clave, const char* anali, const char* limite, double costo = 1) {
    ColCarac c;
    c.Clave = clave, c.Anali = anali, c.Limit = limite, c.Costo = costo;
    c.Desc[1] = QString("Desc ") + clave;
    return c;
}

// Rows of a small sheet: each a date and one value per column.
struct Filas {
    std::vector<QDateTime> fechas;
    std::vector<std::vector<QVariant>> valores;
    PasoFilas Paso() const {
        return [this](const std::function<void(const FilaPareto&)>& f) {
            for (size_t i = 0; i < fechas.size(); ++i) {
                FilaPareto fila;
                fila.Fecha = fechas[i];
                fila.Valor.push_back(nullptr);
                for (const QVariant& v : valores[i]) fila.Valor.push_back(&v);
                f(fila);
            }
        };
    }
};

const QDateTime kEnero(QDate(2024, 1, 10), QTime(8, 0)), kMarzo(QDate(2024, 3, 10), QTime(8, 0));

TEST(CuentaPareto, WhatCountsInEachMode) {
    EstadoHoja h;
    h.Columnas.push_back(Col("OWN", "V", "B"));    // 1 the window's own
    h.Columnas.push_back(Col("DIAM", "V", "B"));   // 2 limits change in February
    h.Columnas.push_back(Col("NADA", "V", "N"));   // 3 never counts
    h.Columnas.push_back(Col("ASPEC", "D", "N"));  // 4 text results
    h.Columnas.push_back(Col("RAYAS", "A", "S"));  // 5 attribute counts
    h.Columnas.push_back(Col("NOTA", "L", "B"));   // 6 never
    h.TablaSpecs.Columna.resize(7);
    for (int j = 1; j <= 6; ++j) h.TablaSpecs.Columna[size_t(j)] = {HistEsp{QDateTime(QDate(1900, 1, 1), QTime()), 0, 5, 10}};
    // From February DIAM's upper limit is 6.
    h.TablaSpecs.Columna[2].insert(h.TablaSpecs.Columna[2].begin(), HistEsp{QDateTime(QDate(2024, 2, 1), QTime()), 0, 3, 6});
    h.TablaSpecs.Columna[5] = {HistEsp{QDateTime(QDate(1900, 1, 1), QTime()), 0, 0, 2}};
    Filas f;
    f.fechas = {kEnero, kEnero, kMarzo, kMarzo};
    f.valores = {
        {5.0, 8.0, 99.0, "rechazo", 2.9, "R"},           // DIAM 8 in force 10: inside
        {QVariant(), 50.0, 99.0, "Rechazo", 9.0, "R"},   // own empty: nothing counts
        {5.0, 8.0, -99.0, "aceptado", -3.0, "R"},        // DIAM 8 above 6 in March
        {5.0, 5.0, 99.0, " R", 3.0, "R"},
    };
    ParamPareto p;
    p.Hoja = &h;
    p.ColAbs = 1;
    p.ListaColumnas = "?OWN ?DIAM ?NADA ?ASPEC ?RAYAS ?NOTA ";
    struct Caso { const char* modo; double diam, nada, aspec, rayas, nota; } casos[] = {
        // "R": the attribute column is tested against its upper limit 2 (2.9 and 3 above it).
        {"R", 1, 0, 2, 2, 0},
        // "T": whole parts of the attribute counts, a negative one adding nothing (2 + 3).
        {"T", 1, 0, 2, 5, 0},
        {"X", 1, 0, 2, 2, 0},
    };
    for (const Caso& c : casos) {
        p.Modo = c.modo;
        const std::vector<CategoriaPareto> r = CuentaPareto(f.Paso(), p);
        ASSERT_EQ(r.size(), 7u);
        EXPECT_EQ(r[2].Cantidad, c.diam) << c.modo;
        EXPECT_EQ(r[3].Cantidad, c.nada) << c.modo;
        EXPECT_EQ(r[4].Cantidad, c.aspec) << c.modo;
        EXPECT_EQ(r[5].Cantidad, c.rayas) << c.modo;
        EXPECT_EQ(r[6].Cantidad, c.nota) << c.modo;
        EXPECT_EQ(r[2].Nombre, "Desc DIAM");
    }
    // A column left out of the chosen list counts nothing.
    p.Modo = "R";
    p.ListaColumnas = "?OWN ?DIAMETRO ";
    EXPECT_EQ(CuentaPareto(f.Paso(), p)[2].Cantidad, 0);
}

TEST(CuentaPareto, EveryColumnIsACategoryHoweverMany) {
    EstadoHoja h;
    Filas f;
    f.fechas = {kEnero};
    f.valores.resize(1);
    ParamPareto p;
    p.Hoja = &h;
    for (int j = 1; j <= 300; ++j) {
        h.Columnas.push_back(Col(qPrintable(QString("C%1").arg(j)), "D", "N"));
        p.ListaColumnas += "?C" + QString::number(j) + " ";
        f.valores[0].push_back(j == 300 ? "R" : "A");
    }
    const std::vector<CategoriaPareto> r = CuentaPareto(f.Paso(), p);
    ASSERT_EQ(r.size(), 301u);
    EXPECT_EQ(r[300].Cantidad, 1);
}

std::vector<CategoriaPareto> Categorias(const std::vector<double>& cantidades, const std::vector<double>& costos = {}) {
    std::vector<CategoriaPareto> c(cantidades.size() + 1);
    for (size_t j = 0; j < cantidades.size(); ++j) {
        c[j + 1].Nombre = QString("cat%1").arg(j + 1);
        c[j + 1].Cantidad = cantidades[j];
        c[j + 1].Costo = costos.empty() ? cantidades[j] : costos[j];
    }
    return c;
}

TEST(RankingPareto, ExchangeSortOthersBarAndCostScaling) {
    // Ties as the exchange sort leaves them: 1, 1, 2 in a, b, c give c, b, a.
    RankingPareto r = OrdenaPareto({0, 1, 1, 2}, 10);
    EXPECT_EQ(r.Indice, (std::vector<int>{0, 3, 2, 1}));
    struct Caso { int categorias, B, barras; bool otros; double ultima; } casos[] = {
        {11, 10, 10, true, 10 + 11}, {10, 10, 10, false, 10}, {21, 20, 20, true, 20 + 21}, {20, 20, 20, false, 20},
    };
    for (const Caso& c : casos) {
        // Category j holds 100 - j, so the sorted order is the category order; the sum of the
        // last two is told apart by their numbers: cells 90 and 89 etc.
        std::vector<double> v(size_t(c.categorias) + 1, 0.0);
        for (int j = 1; j <= c.categorias; ++j) v[size_t(j)] = 100 - j;
        r = OrdenaPareto(v, c.B);
        EXPECT_EQ(r.Barras, c.barras) << c.categorias;
        EXPECT_EQ(r.Otros, c.otros) << c.categorias;
        EXPECT_EQ(r.Celdas.back(), c.otros ? 200 - c.ultima : 100 - c.ultima) << c.categorias;
        EXPECT_EQ(r.Indice.back(), c.otros ? 0 : c.categorias);
    }
    // Counts 3 and 1 at costs 2.5 and 10: a, b by defects; b (10), a (7.5) by cost.
    const auto cat = Categorias({3, 1}, {7.5, 10});
    r = RankingDe(cat, false, 10);
    EXPECT_EQ(r.Indice, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.Celdas[0], 4);
    r = RankingDe(cat, true, 10);
    EXPECT_EQ(r.Indice, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(r.Celdas, (std::vector<double>{17.5, 10, 7.5}));
    // Thousands and millions of the cost chart.
    struct Escala { double total; int miles; double celda0; } escalas[] = {
        {9999, 0, 9999}, {10000, 1, 10}, {9999999, 1, 9999.999}, {10000000, 2, 10}};
    for (const Escala& e : escalas) {
        r = RankingDe(Categorias({1}, {e.total}), true, 20);
        EXPECT_EQ(r.Miles, e.miles) << e.total;
        EXPECT_DOUBLE_EQ(r.Celdas[0], e.celda0) << e.total;
    }
}

struct Pagina : ::testing::Test {
    test::LienzoPrueba l;
    Pagina() {
        for (auto [item, t] : std::initializer_list<std::pair<int, const char*>>{
                 {1, "(miles)"}, {3, "Defectos"}, {4, "Costo"}, {5, "Total"}, {6, "Otros"}})
            l.lang.Pon(1, item, 32, t);
    }
    // The table rows drawn: name -> (x, y) of its left edge.
    const Trazo* Fila(const QString& nombre) { return l.Texto(nombre); }
};

TEST_F(Pagina, BothChartsTenRowsEachOneChartTwentyInTwoColumns) {
    std::vector<double> v;
    for (int j = 1; j <= 25; ++j) v.push_back(100 - j);
    const auto cat = Categorias(v);
    DibujoPareto d;
    d.Otros = "Otros";
    d.Defectos = d.Costos = true;
    DibujaPareto(l.s, cat, d);
    EXPECT_TRUE(Fila("cat9") && !Fila("cat10") && Fila("Otros"));
    EXPECT_TRUE(l.Texto("Defectos") && l.Texto("Costo"));
    // Rows 1..10 under each chart: the defects table at x1 - 8 = 36, the cost one at 356.
    int izq = 0, der = 0;
    for (const Trazo& t : l.Textos())
        if (t.texto == "cat1") (t.x1 < 200 ? izq : der)++;
    EXPECT_EQ(izq, 1);
    EXPECT_EQ(der, 1);

    l.R().clear();
    d.Costos = false;
    DibujaPareto(l.s, cat, d);
    const Trazo* c1 = Fila("cat1");
    const Trazo* c11 = Fila("cat11");
    const Trazo* c19 = Fila("cat19");
    ASSERT_TRUE(c1 && c11 && c19 && Fila("Otros") && !Fila("cat20"));
    EXPECT_EQ(c11->y1, c1->y1) << "row 11 heads the second column";
    EXPECT_NEAR(c11->x1 - c1->x1, 320, 1);
    EXPECT_TRUE(l.Texto("20.") && !l.Texto("21."));
    EXPECT_TRUE(l.Texto("99") && l.Texto("Total"));
    // A cost chart alone takes the whole width and its thousands.
    l.R().clear();
    d.Defectos = false, d.Costos = true;
    DibujaPareto(l.s, Categorias({3}, {20000}), d);
    EXPECT_TRUE(l.Texto("Costo (miles)"));
    EXPECT_TRUE(l.Texto("20") && l.Texto("100.0%"));
    EXPECT_FALSE(l.Texto("Defectos"));
}

TEST_F(Pagina, NoCountedValueLeavesFrameAxesAndAnEmptyBand) {
    DibujoPareto d;
    d.Otros = "Otros";
    DibujaPareto(l.s, Categorias({0, 0}), d);
    EXPECT_TRUE(l.Texto("Defectos") && l.Texto("Total"));
    EXPECT_FALSE(l.Texto("1."));
}

TEST(ParetoL, KeyPartsAndCategories) {
    struct Caso { QVariant v; bool fecha; int a, b; const char* parte; } casos[] = {
        {QDateTime(QDate(2012, 3, 7), QTime(9, 0)), true, 1, 7, "2012-03"},
        {QDateTime(QDate(2012, 3, 7), QTime(9, 0)), true, 1, 4, "2012"},
        {QDateTime(QDate(2012, 3, 7), QTime(9, 0)), true, 9, 10, "07"},
        {"A", false, 1, 14, "A          "},
        {"  ABCDEF ", false, 2, 3, "BC"},
        {3, false, 1, 14, "3          "},
    };
    for (const Caso& c : casos) EXPECT_EQ(ParteClave(c.v, c.fecha, c.a, c.b), c.parte) << c.parte;

    // Two values with the same characters fall into one category; a text counts 1 a row, a
    // number its value.
    std::vector<std::pair<QVariant, QVariant>> filas{{2.0, "AB1"}, {3.0, "AB2"}, {QVariant(), "AB3"}, {4.0, "XY"}, {5.0, QVariant()}};
    PasoParetoL paso = [&](const std::function<void(const QVariant&, const QVariant&)>& f) {
        for (auto& [v, k] : filas) f(v, k);
    };
    ClavesParetoL k = AcumulaClaves(paso, true, false, 1, 2);
    EXPECT_EQ(k.Parte, (std::vector<QString>{"AB", "XY"}));
    EXPECT_EQ(k.Cantidad, (std::vector<double>{5, 4}));
    k = AcumulaClaves(paso, false, false, 1, 2);
    EXPECT_EQ(k.Cantidad, (std::vector<double>{2, 1}));

    // From the 501st distinct key on, everything goes to category 500, labelled as others.
    ClavesParetoL muchas;
    for (int i = 1; i <= 503; ++i) muchas.Parte.push_back(QString("K%1").arg(i)), muchas.Cantidad.push_back(1);
    BuscaClave busca = [](const QString& p) { return DatoClave{"d" + p, 2}; };
    std::vector<CategoriaPareto> c = CategoriasL(muchas, busca, "Otros");
    ASSERT_EQ(c.size(), 501u);
    EXPECT_EQ(c[499].Nombre, "dK499");
    EXPECT_EQ(c[500].Nombre, "Otros");
    EXPECT_EQ(c[500].Cantidad, 4);
    EXPECT_EQ(c[500].Costo, 8);
    muchas.Parte.resize(500), muchas.Cantidad.resize(500);
    c = CategoriasL(muchas, busca, "Otros");
    EXPECT_EQ(c[500].Nombre, "dK500") << "exactly 500 keys keep their names";
    // Without look-ups the part is its description, at cost 0.
    c = CategoriasL(muchas, nullptr, "Otros");
    EXPECT_EQ(c[1].Nombre, "K1");
    EXPECT_EQ(c[1].Costo, 0);
}

}  // namespace
