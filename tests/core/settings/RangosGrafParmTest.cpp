// Numbers of GRAFPARM.ZUL outside the ranges the dialogs allow are told at start, naming the
// file, the item and its line, and take their defaults; numbers at the ends of a range stay.
#include "core/settings/Configuracion.h"
#include "core/settings/Idioma.h"
#include "core/settings/RangosGrafParm.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace kstr;

namespace {

// The text with its item `n` (from 1; items are parted by commas and line ends) replaced.
QString PonItem(const QString& texto, int n, const QString& valor) {
    int item = 1;
    qsizetype inicio = 0;
    bool comillas = false;
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        const QChar c = i < texto.size() ? texto[i] : QChar('\n');
        if (c == '"') comillas = !comillas;
        if (comillas || (c != ',' && c != '\n')) continue;
        qsizetype fin = i;
        if (fin > inicio && texto[fin - 1] == '\r') --fin;
        if (item == n) return texto.left(inicio) + valor + texto.mid(fin);
        ++item;
        inicio = i + 1;
    }
    ADD_FAILURE() << "no item " << n;
    return texto;
}

double ValorLeido(const char* v) { return QString(v).toDouble(); }

struct Leido {
    bool ok;
    GrafParmRec g;
    std::vector<InteraccionGuion::Mostrado> mostrados;
};

Leido LeeConfCon(const test::PlantaTemporal& p, int item, const QString& valor) {
    const QString original = Desde1252(p.Lee("ZUL/GRAFPARM.ZUL"));
    p.Escribe("ZUL/GRAFPARM.ZUL", A1252(PonItem(original, item, valor)));
    InteraccionGuion ui;
    Leido r;
    SeleDataRec s;
    ParamImpreRec pi;
    PaletaRec pal;
    r.ok = LeeConf(p.Zul(), r.g, s, pi, pal, ui);
    r.mostrados = ui.Mostrados;
    p.Escribe("ZUL/GRAFPARM.ZUL", A1252(original));
    return r;
}

}  // namespace

TEST(RangosGrafParm, ANumberOutOfItsRangeIsToldAndTakesItsDefault) {
    test::PlantaTemporal p;
    const GrafParmRec d;
    struct Caso {
        int item, linea;
        const char* campo;
        const char* valor;
        const char* rango;
    } casos[] = {
        {187, 82, "LambdaEWMA", "0", "from 0.02 to 1"},
        {187, 82, "LambdaEWMA", "2", "from 0.02 to 1"},
        {187, 82, "LambdaEWMA", "3", "from 0.02 to 1"},
        {187, 82, "LambdaEWMA", "-0.5", "from 0.02 to 1"},
        {6, 6, "Sigmas", "-3", "above 0 and up to 9999"},
        {6, 6, "Sigmas", "0", "above 0 and up to 9999"},
        {6, 6, "Sigmas", "nan", "above 0 and up to 9999"},
        {6, 6, "Sigmas", "1e308", "above 0 and up to 9999"},
        {5, 5, "Intervalos", "-5", "from 3 to 99"},
        {5, 5, "Intervalos", "0", "from 3 to 99"},
        {5, 5, "Intervalos", "32767", "from 3 to 99"},
        {10, 10, "MarcarCada", "0", "from 1 to 9999"},
        {10, 10, "MarcarCada", "-7", "from 1 to 9999"},
        {183, 80, "RefrescoMs", "0", "from 5000 to 65000"},
        {183, 80, "RefrescoMs", "-1", "from 5000 to 65000"},
        {173, 77, "Lote105", "-1", "from 2 to 999999"},
        {175, 77, "NCA105", "-1", "from 0.01 to 1000"},
        {178, 78, "NCA414", "16", "from 0.04 to 15"},
        {176, 78, "Lote414", "2", "from 3 to 999999"},
        {184, 81, "Lote1916", "0", "from 2 to 999999"},
        {185, 81, "NivelVerif1916", "9", "from 1 to 7"},
        {14, 14, "IdiomaGraf", "0", "from 1 to 7"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.campo) + " = " + k.valor);
        const Leido r = LeeConfCon(p, k.item, k.valor);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.mostrados.size(), 1u);
        EXPECT_EQ(r.mostrados[0].estilo, mb::Exclamation);
        const QString& t = r.mostrados[0].texto;
        const RangoGrafParm* rango = RangoDeCampo(k.campo);
        ASSERT_NE(rango, nullptr);
        EXPECT_EQ(rango->item, k.item);
        EXPECT_EQ(t, QString("Numbers of %1 outside the ranges their dialogs allow; their defaults are used:\n\n"
                             "item %2 (%3), line %4: %5 is out of its range (%6); %7 is used")
                         .arg(p.Zul() + "GRAFPARM.ZUL")
                         .arg(k.item)
                         .arg(k.campo)
                         .arg(k.linea)
                         .arg(QString::number(ValorLeido(k.valor)))
                         .arg(k.rango)
                         .arg(QString::number(rango->valor(d))));
        EXPECT_EQ(rango->valor(r.g), rango->valor(d));
    }
}

TEST(RangosGrafParm, TheEndsOfEachRangeAreKeptWithoutAWord) {
    test::PlantaTemporal p;
    struct Caso {
        int item;
        const char* valor;
        double leido;
    } casos[] = {
        {187, "0.02", 0.02}, {187, "1", 1},     {6, "0.5", 0.5},        {6, "9999", 9999},   {5, "3", 3},
        {5, "99", 99},       {10, "1", 1},      {183, "5000", 5000},    {183, "65000", 65000},
        {173, "2", 2},       {175, ".01", 0.01f}, {175, "1000", 1000}, {178, ".04", 0.04f}, {181, "15", 15},
        {184, "999999", 999999}, {185, "1", 1}, {14, "7", 7},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(std::to_string(k.item) + " = " + k.valor);
        const Leido r = LeeConfCon(p, k.item, k.valor);
        ASSERT_TRUE(r.ok);
        EXPECT_TRUE(r.mostrados.empty()) << r.mostrados[0].texto.toStdString();
        const RangoGrafParm* rango = nullptr;
        for (const RangoGrafParm& x : RangosGrafParm())
            if (x.item == k.item) rango = &x;
        ASSERT_NE(rango, nullptr);
        EXPECT_EQ(rango->valor(r.g), k.leido);
    }
}

TEST(RangosGrafParm, SeveralNumbersOutOfRangeAreToldInOneMessageInFileOrder) {
    test::PlantaTemporal p;
    const QString original = Desde1252(p.Lee("ZUL/GRAFPARM.ZUL"));
    p.Escribe("ZUL/GRAFPARM.ZUL", A1252(PonItem(PonItem(original, 187, "2"), 5, "0")));
    InteraccionGuion ui;
    GrafParmRec g;
    SeleDataRec s;
    ParamImpreRec pi;
    PaletaRec pal;
    ASSERT_TRUE(LeeConf(p.Zul(), g, s, pi, pal, ui));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    const QStringList lineas = ui.Mostrados[0].texto.split('\n');
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_TRUE(lineas[2].startsWith("item 5 (Intervalos), line 5: 0 is out"));
    EXPECT_TRUE(lineas[3].startsWith("item 187 (LambdaEWMA), line 82: 2 is out"));
    // In the interface language, the file and the items as they are.
    TablaIdioma lang;
    lang.Dimensiona(1, 10, 94);
    lang.Pon(1, 0, 94, "Números de %1 fuera de rango:");
    lang.Pon(1, 1, 94, "elemento %1 (%2), línea %3: %4 (%5); se usa %6");
    lang.Pon(1, 2, 94, "de %1 a %2");
    ui.Limpia();
    ASSERT_TRUE(LeeConf(p.Zul(), g, s, pi, pal, ui, &lang));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "Números de " + p.Zul() + "GRAFPARM.ZUL fuera de rango:\n\n"
                                     "elemento 5 (Intervalos), línea 5: 0 (de 3 a 99); se usa 10\n"
                                     "elemento 187 (LambdaEWMA), línea 82: 2 (de 0.02 a 1); se usa 0.2");
    EXPECT_EQ(g.Intervalos, GrafParmRec().Intervalos);
    EXPECT_EQ(g.LambdaEWMA, GrafParmRec().LambdaEWMA);
    // A text where a number belongs still stops the start, naming the item, as before.
    p.Escribe("ZUL/GRAFPARM.ZUL", A1252(PonItem(original, 187, "abc")));
    ui.Limpia();
    EXPECT_FALSE(LeeConf(p.Zul(), g, s, pi, pal, ui));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("item 187 on line 82 of " + p.Zul() + "GRAFPARM.ZUL is not a number"))
        << ui.Mostrados[0].texto.toStdString();
}
