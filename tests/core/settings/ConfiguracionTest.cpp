#include "core/settings/Configuracion.h"
#include "core/Contexto.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {
// A record whose every stored field differs from its default.
GrafParmRec GrafParmDistinto() {
    GrafParmRec g;
    g.LimEspec = "E";
    g.ColTamano = "TAMANO";
    g.AgrupaAtr = "W";
    g.ColY = 7;
    g.Intervalos = 17;
    g.Sigmas = 2.5;
    g.AcumPareto = "T";
    g.Reservado = 123456;
    g.PuntosGrafica = -40;
    g.MarcarCada = 3;
    g.Etiqueta = "C";
    g.PatronFecha = "YMDHN";
    g.MallaVertical = "N";
    g.IdiomaGraf = 6;
    g.Alarmas = "N";
    g.Bitacoras = "N";
    g.IndiceHab = "1/PP";
    g.DistNormal = "N";
    for (int t = 1; t <= 12; ++t)
        for (int c = 1; c <= 4; ++c) {
            int e = EntradaRegla(c, t);
            g.ReglaActiva[e] = int16_t((t + c) % 2);
            g.ReglaK[e] = int16_t(t * 10 + c);
            g.ReglaM[e] = int16_t(t * 100 + c);
        }
    g.ReiniciaAlarma = g.UltimoPunto = g.VistoBueno = g.BitacoraForzosa = true;
    g.AjustaLimites = g.ParetoDefectos = g.ParetoCosto = true;
    g.ParetoClave = "DEFECTO";
    g.NivelAgrupaIni = 3;
    g.NivelAgrupaFin = 5;
    g.ColEstrato = "MAQ";
    g.Lote105 = 5000;
    g.Nivel105 = "S3";
    g.NCA105 = 0.65f;
    g.Lote414 = 800;
    g.Nivel414 = "V";
    g.NCA414 = 2.5f;
    g.LoteZ19 = 999999;
    g.NivelZ19 = "I";
    g.NCAZ19 = 0.04f;
    g.Refresco = true;
    g.RefrescoMs = 65000;
    g.Lote1916 = 77;
    g.NivelVerif1916 = 7;
    g.Etapa1916 = "R";
    g.LambdaEWMA = 0.05;
    return g;
}

void EsperaIgual(const GrafParmRec& a, const GrafParmRec& b) {
    EXPECT_EQ(a.LimEspec, b.LimEspec);
    EXPECT_EQ(a.ColTamano, b.ColTamano);
    EXPECT_EQ(a.AgrupaAtr, b.AgrupaAtr);
    EXPECT_EQ(a.ColY, b.ColY);
    EXPECT_EQ(a.Intervalos, b.Intervalos);
    EXPECT_EQ(a.Sigmas, b.Sigmas);
    EXPECT_EQ(a.AcumPareto, b.AcumPareto);
    EXPECT_EQ(a.Reservado, b.Reservado);
    EXPECT_EQ(a.PuntosGrafica, b.PuntosGrafica);
    EXPECT_EQ(a.MarcarCada, b.MarcarCada);
    EXPECT_EQ(a.Etiqueta, b.Etiqueta);
    EXPECT_EQ(a.PatronFecha, b.PatronFecha);
    EXPECT_EQ(a.MallaVertical, b.MallaVertical);
    EXPECT_EQ(a.IdiomaGraf, b.IdiomaGraf);
    EXPECT_EQ(a.Alarmas, b.Alarmas);
    EXPECT_EQ(a.Bitacoras, b.Bitacoras);
    EXPECT_EQ(a.IndiceHab, b.IndiceHab);
    EXPECT_EQ(a.DistNormal, b.DistNormal);
    EXPECT_EQ(a.ReglaActiva, b.ReglaActiva);
    EXPECT_EQ(a.ReglaK, b.ReglaK);
    EXPECT_EQ(a.ReglaM, b.ReglaM);
    EXPECT_EQ(a.ReiniciaAlarma, b.ReiniciaAlarma);
    EXPECT_EQ(a.UltimoPunto, b.UltimoPunto);
    EXPECT_EQ(a.VistoBueno, b.VistoBueno);
    EXPECT_EQ(a.BitacoraForzosa, b.BitacoraForzosa);
    EXPECT_EQ(a.AjustaLimites, b.AjustaLimites);
    EXPECT_EQ(a.ParetoDefectos, b.ParetoDefectos);
    EXPECT_EQ(a.ParetoCosto, b.ParetoCosto);
    EXPECT_EQ(a.ParetoClave, b.ParetoClave);
    EXPECT_EQ(a.NivelAgrupaIni, b.NivelAgrupaIni);
    EXPECT_EQ(a.NivelAgrupaFin, b.NivelAgrupaFin);
    EXPECT_EQ(a.ColEstrato, b.ColEstrato);
    EXPECT_EQ(a.Lote105, b.Lote105);
    EXPECT_EQ(a.Nivel105, b.Nivel105);
    EXPECT_EQ(a.NCA105, b.NCA105);
    EXPECT_EQ(a.Lote414, b.Lote414);
    EXPECT_EQ(a.Nivel414, b.Nivel414);
    EXPECT_EQ(a.NCA414, b.NCA414);
    EXPECT_EQ(a.LoteZ19, b.LoteZ19);
    EXPECT_EQ(a.NivelZ19, b.NivelZ19);
    EXPECT_EQ(a.NCAZ19, b.NCAZ19);
    EXPECT_EQ(a.Refresco, b.Refresco);
    EXPECT_EQ(a.RefrescoMs, b.RefrescoMs);
    EXPECT_EQ(a.Lote1916, b.Lote1916);
    EXPECT_EQ(a.NivelVerif1916, b.NivelVerif1916);
    EXPECT_EQ(a.Etapa1916, b.Etapa1916);
    EXPECT_EQ(a.LambdaEWMA, b.LambdaEWMA);
}

int Items(const QString& ruta) {
    LectorSecuencial l(ruta);
    int n = 0;
    while (!l.Fin()) l.Texto(), ++n;
    return n;
}
}  // namespace

TEST(GrafParm, WrittenThenReadGivesEveryFieldBack) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "GRAFPARM.ZUL";
    const GrafParmRec g = GrafParmDistinto();
    GrabaGrafParm(ruta, g);
    GrafParmRec leido;
    LeeGrafParm(ruta, leido);
    EsperaIgual(leido, g);
    const QString texto = Desde1252(p.Lee("ZUL/GRAFPARM.ZUL"));
    EXPECT_EQ(texto.count("\r\n"), 82);
    EXPECT_EQ(Items(ruta), 187);
    // Item 166 (BitacoraForzosa) is the 166th item counted across the lines.
    LectorSecuencial l(ruta);
    for (int i = 1; i < 166; ++i) l.Texto();
    EXPECT_EQ(l.Texto(), "-1");
    EXPECT_TRUE(texto.contains("\r\n3-5\r\n"));
    EXPECT_TRUE(texto.contains("\r\n5000,\"S3\",0.65\r\n"));
    EXPECT_TRUE(texto.startsWith("\"E\"\r\nTAMANO\r\nW\r\n"));
}

TEST(GrafParm, ShippedFileReadsAndRewritesByteForByte) {
    test::PlantaTemporal p;
    const QByteArray original = p.Lee("ZUL/GRAFPARM.ZUL");
    GrafParmRec g;
    LeeGrafParm(p.Zul() + "GRAFPARM.ZUL", g);
    GrabaGrafParm(p.Zul() + "GRAFPARM.ZUL", g);
    EXPECT_EQ(p.Lee("ZUL/GRAFPARM.ZUL"), original);
    // The usual eight tests on for individuals and means; ranges only beyond the limits.
    struct Caso { int test, k, m; } casos[] = {{1, 1, 1}, {2, 2, 3}, {3, 6, 6}, {4, 8, 8}, {5, 4, 5}, {6, 15, 15}, {7, 14, 14}, {8, 9, 9}};
    for (const auto& c : casos)
        for (int clase = 1; clase <= 4; ++clase) {
            int e = EntradaRegla(clase, c.test);
            EXPECT_EQ(g.ReglaActiva[e], clase <= 2 || c.test == 1 ? 1 : 0) << c.test << "/" << clase;
            EXPECT_EQ(g.ReglaK[e], c.k);
            EXPECT_EQ(g.ReglaM[e], c.m);
        }
    for (int t = 9; t <= 12; ++t) EXPECT_EQ(g.ReglaActiva[EntradaRegla(2, t)], 0);
    EXPECT_EQ(g.Sigmas, 3.0);
    EXPECT_EQ(g.PatronFecha, "MDH");
    EXPECT_EQ(g.NivelAgrupaIni, 1);
    EXPECT_EQ(g.NivelAgrupaFin, 16);
}

TEST(GrafParm, GroupingLevelRule) {
    struct Caso { QString texto; int ini, fin; } casos[] = {
        {"12", 1, 12}, {"5-3", 3, 5}, {"0-20", 1, 16}, {"3-5", 3, 5}, {"17", 1, 16}, {"4-4", 4, 4}, {"", 1, 16},
    };
    for (const auto& c : casos) {
        int16_t a = 0, b = 0;
        NivelAgrupa(c.texto, a, b);
        EXPECT_EQ(a, c.ini) << c.texto.toStdString();
        EXPECT_EQ(b, c.fin) << c.texto.toStdString();
    }
}

TEST(GrafParm, UnknownGroupingLetterBecomesD) {
    test::PlantaTemporal p;
    GrafParmRec g;
    g.AgrupaAtr = "Q";
    GrabaGrafParm(p.Zul() + "GRAFPARM.ZUL", g);
    GrafParmRec r;
    LeeGrafParm(p.Zul() + "GRAFPARM.ZUL", r);
    EXPECT_EQ(r.AgrupaAtr, "D");
}

TEST(LeeConf, LoadsEverySettingsFileAndTheGridColours) {
    test::PlantaTemporal p;
    InteraccionGuion ui;
    KstrContexto ctx(ui);
    ctx.Dir.DirParam = p.Zul();
    ctx.GrafParm.MinimoHab = 9;
    ctx.GrafParm.OpcBitacora = {0, 0, 0, 1, 1};
    bool expandida = false;
    ctx.ExpandeColumnas = [&](KstrContexto&) { expandida = true; };
    ASSERT_TRUE(LeeConf(ctx));
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_TRUE(expandida);
    EXPECT_EQ(ctx.GrafParm.MinimoHab, 2);
    EXPECT_EQ(ctx.GrafParm.OpcBitacora[1], 1);
    EXPECT_EQ(ctx.GrafParm.OpcBitacora[4], 0);
    EXPECT_EQ(ctx.GrafParm.NivelCritico[1], 0);
    EXPECT_EQ(ctx.GrafParm.NivelCritico[3], 1);
    EXPECT_EQ(ctx.GrafParm.EscalaAuto, "S");
    EXPECT_EQ(ctx.ParamImpre.Graficas, 1);
    EXPECT_EQ(ctx.Paleta.Registro, 18);
    EXPECT_EQ(ctx.ColoresFondo[2], ColorVB(QColor(190, 242, 197)));
    EXPECT_EQ(ctx.ColoresFrente[2], ColorVB(QColor(0, 143, 0)));
    EXPECT_EQ(ctx.ColoresFrente[1], 0u);
    EXPECT_EQ(ctx.SeleData.SubgruposAtras, 25);
}

TEST(LeeConf, ShortOrMalformedFileNamesTheFile) {
    struct Caso { const char* archivo; QByteArray contenido; } casos[] = {
        {"GRAFPARM.ZUL", "\"E\"\r\nX\r\nD\r\n0\r\n"},
        {"GRAFPARM.ZUL", QByteArray()},
        {"SELEDATA.ZUL", "\"\"\r\n\"\"\r\nnueve\r\n"},
        {"KTIMPRE.ZUL", "7\r\n-1\r\n"},
        {"ColoresV.ZUL", QByteArray(222 * 17, ' ')},
    };
    for (const auto& c : casos) {
        test::PlantaTemporal p;
        p.Escribe(QString("ZUL/") + c.archivo, c.contenido);
        InteraccionGuion ui;
        KstrContexto ctx(ui);
        ctx.Dir.DirParam = p.Zul();
        EXPECT_FALSE(LeeConf(ctx)) << c.archivo;
        ASSERT_EQ(ui.Mostrados.size(), 1u) << c.archivo;
        const QString& t = ui.Mostrados[0].texto;
        EXPECT_TRUE(t.startsWith("Module1. LeeConf.\n\n")) << t.toStdString();
        EXPECT_TRUE(t.endsWith(p.Zul() + c.archivo + "\n\n")) << t.toStdString();
        EXPECT_EQ(ui.Mostrados[0].estilo & 0x70, mb::Critical);
    }
    test::PlantaTemporal p;
    QFile::remove(p.Zul() + "KTIMPRE.ZUL");
    InteraccionGuion ui;
    KstrContexto ctx(ui);
    ctx.Dir.DirParam = p.Zul();
    EXPECT_FALSE(LeeConf(ctx));
    EXPECT_TRUE(ui.Mostro("53.- "));
}

TEST(SeleData, RoundTripAndDatesThatAreNotDates) {
    test::PlantaTemporal p;
    SeleDataRec s;
    s.Filtro = "  OPERADOR = 'ANA'  ";
    s.Columnas = "1-3,5";
    s.ModoIni = 5;
    s.NumIni = 120;
    s.FechaIni = QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9));
    s.FechaIni2 = QDateTime(QDate(2023, 1, 2), QTime(0, 0));
    s.FechaIni3 = QDateTime(QDate(2022, 12, 31), QTime(23, 59, 59));
    s.SubgruposAtras = 30;
    s.PeriodoIniDesp = 4;
    s.PeriodoIniUnidad = 3;
    s.ModoFin = 6;
    s.NumFin = 900;
    s.FechaFin = QDateTime(QDate(2024, 4, 1), QTime(6, 0));
    s.FechaFin2 = QDateTime(QDate(2024, 4, 2), QTime(6, 0));
    s.FechaFin3 = QDateTime(QDate(2024, 4, 3), QTime(6, 0));
    s.SubgruposAdelante = 12;
    s.PeriodoFinDesp = 99;
    s.PeriodoFinUnidad = 5;
    GrabaSeleData(p.Zul() + "SELEDATA.ZUL", s);
    EXPECT_EQ(Items(p.Zul() + "SELEDATA.ZUL"), 18);
    SeleDataRec r;
    LeeSeleData(p.Zul() + "SELEDATA.ZUL", r);
    EXPECT_EQ(r.Filtro, "OPERADOR = 'ANA'");
    EXPECT_EQ(r.Columnas, "1-3,5");
    EXPECT_EQ(r.ModoIni, 5);
    EXPECT_EQ(r.NumIni, 120);
    EXPECT_EQ(r.FechaIni, s.FechaIni);
    EXPECT_EQ(r.FechaIni2, s.FechaIni2);
    EXPECT_EQ(r.FechaIni3, s.FechaIni3);
    EXPECT_EQ(r.SubgruposAtras, 30);
    EXPECT_EQ(r.PeriodoIniDesp, 4);
    EXPECT_EQ(r.PeriodoIniUnidad, 3);
    EXPECT_EQ(r.ModoFin, 6);
    EXPECT_EQ(r.NumFin, 900);
    EXPECT_EQ(r.FechaFin, s.FechaFin);
    EXPECT_EQ(r.FechaFin2, s.FechaFin2);
    EXPECT_EQ(r.FechaFin3, s.FechaFin3);
    EXPECT_EQ(r.SubgruposAdelante, 12);
    EXPECT_EQ(r.PeriodoFinDesp, 99);
    EXPECT_EQ(r.PeriodoFinUnidad, 5);

    // A filter holding double quotes still leaves a file of 18 readable items.
    s.Filtro = "OPERADOR = \"ANA\"";
    s.FechaIni = QDateTime();
    GrabaSeleData(p.Zul() + "SELEDATA.ZUL", s);
    QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    LeeSeleData(p.Zul() + "SELEDATA.ZUL", r);
    EXPECT_EQ(r.Filtro, "OPERADOR = 'ANA'");
    EXPECT_EQ(r.Columnas, "1-3,5");
    EXPECT_GE(r.FechaIni, antes);
    EXPECT_EQ(r.PeriodoFinUnidad, 5);
}

TEST(LeeConf, HandEditedSelectionIsToldAndTakesItsDefaults) {
    test::PlantaTemporal p;
    SeleDataRec s;
    s.ModoIni = 9, s.PeriodoFinUnidad = 8, s.PeriodoIniDesp = -4, s.NumIni = 40;
    GrabaSeleData(p.Zul() + "SELEDATA.ZUL", s);
    InteraccionGuion ui;
    KstrContexto ctx(ui);
    ctx.Dir.DirParam = p.Zul();
    ASSERT_TRUE(LeeConf(ctx));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith(p.Zul() + "SELEDATA.ZUL\n\n")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("PeriodoFinUnidad = 8"));
    const SeleDataRec d;
    EXPECT_EQ(ctx.SeleData.ModoIni, d.ModoIni);
    EXPECT_EQ(ctx.SeleData.PeriodoFinUnidad, d.PeriodoFinUnidad);
    EXPECT_EQ(ctx.SeleData.PeriodoIniDesp, d.PeriodoIniDesp);
    EXPECT_EQ(ctx.SeleData.NumIni, 40);
}

TEST(ParamImpre, RoundTripOfEveryCellCount) {
    test::PlantaTemporal p;
    for (int n = 1; n <= 4; ++n) {
        ParamImpreRec a;
        a.Graficas = int16_t(n);
        a.Avanzar = n % 2;
        for (int i = 1; i <= n; ++i) {
            a.Alto[i] = 10 * i + 0.5;
            a.MargSup[i] = i;
            a.Ancho[i] = 20 * i;
            a.MargIzq[i] = 2 * i;
            a.Grosor[i] = int16_t(i + 1);
        }
        a.ColorByN = true;
        a.ColorFG = a.ColorBG = false;
        GrabaParamImpre(p.Zul() + "KTIMPRE.ZUL", a);
        EXPECT_EQ(Items(p.Zul() + "KTIMPRE.ZUL"), 2 + 5 * n + 3);
        ParamImpreRec b;
        b.CeldaActual = 3;
        LeeParamImpre(p.Zul() + "KTIMPRE.ZUL", b);
        EXPECT_EQ(b.Graficas, n);
        EXPECT_EQ(b.Avanzar, a.Avanzar);
        for (int i = 1; i <= n; ++i) {
            EXPECT_EQ(b.Alto[i], a.Alto[i]);
            EXPECT_EQ(b.MargSup[i], a.MargSup[i]);
            EXPECT_EQ(b.Ancho[i], a.Ancho[i]);
            EXPECT_EQ(b.MargIzq[i], a.MargIzq[i]);
            EXPECT_EQ(b.Grosor[i], a.Grosor[i]);
        }
        EXPECT_TRUE(b.ColorByN);
        EXPECT_FALSE(b.ColorBG);
        EXPECT_EQ(b.CeldaActual, 0);
    }
}

TEST(Paleta, RecordEighteenOfSeventeenLandsAtItsCharacters) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "ColoresV.ZUL";
    const QByteArray completo = p.Lee("ZUL/ColoresV.ZUL");
    ASSERT_EQ(completo.size(), 18 * 222);
    p.Escribe("ZUL/ColoresV.ZUL", completo.left(17 * 222));
    PaletaRec pal;
    for (int i = 0; i < 21; ++i) pal.Color[size_t(i)] = uint32_t(1000 * i + 7);
    GrabaPaleta(ruta, 18, pal, -35);
    const QByteArray nuevo = p.Lee("ZUL/ColoresV.ZUL");
    ASSERT_EQ(nuevo.size(), 3996);
    EXPECT_EQ(nuevo.left(3774), completo.left(3774));
    const QByteArray reg = nuevo.mid(3774);   // characters 3775..3996
    EXPECT_EQ(reg.left(10), "       -35");
    EXPECT_EQ(reg.mid(10, 10), "         7");
    EXPECT_EQ(reg.mid(210, 10), "     20007");
    EXPECT_EQ(reg.right(2), "\r\n");

    PaletaRec leida;
    int16_t brillo = 0;
    LeePaleta(ruta, 18, leida, brillo);
    EXPECT_EQ(leida.Color, pal.Color);
    EXPECT_EQ(brillo, -35);
    EXPECT_EQ(leida.Registro, 18);

    // Rewriting a record in the middle keeps every other byte.
    GrabaPaleta(ruta, 3, pal, 5);
    const QByteArray tercero = p.Lee("ZUL/ColoresV.ZUL");
    EXPECT_EQ(tercero.left(444), nuevo.left(444));
    EXPECT_EQ(tercero.mid(666), nuevo.mid(666));
}

TEST(Paleta, ReadingRulesAndGaps) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "Nueva.ZUL";
    PaletaRec pal;
    pal.Color.fill(5);
    GrabaPaleta(ruta, 4, pal, 300);   // three all-black records are put before it
    EXPECT_EQ(p.Lee("ZUL/Nueva.ZUL").size(), 4 * 222);
    PaletaRec r;
    int16_t b = 0;
    LeePaleta(ruta, 2, r, b);
    EXPECT_EQ(r.Color[20], 0u);
    EXPECT_EQ(b, 0);
    LeePaleta(ruta, 4, r, b);
    EXPECT_EQ(b, 100);   // clamped to -100..100
    EXPECT_EQ(r.Color[20], 5u);
    r.Color.fill(9);
    LeePaleta(ruta, 0, r, b);
    EXPECT_EQ(r.Color[3], 0u);
    EXPECT_THROW(LeePaleta(ruta, 5, r, b), ErrorVB);
    EXPECT_TRUE(ColorUsado(pal, 5));
    EXPECT_FALSE(ColorUsado(pal, 6));
}

TEST(Paleta, ChosenColourAlreadyInThePaletteMovesOneStep) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "ColoresV.ZUL";
    PaletaRec pal;
    int16_t b = 0;
    LeePaleta(ruta, 2, pal, b);
    const uint32_t actual = pal.Color[3], otro = pal.Color[11];   // (250,250,240) and (0,0,255)
    InteraccionGuion ui;
    ui.EligeColor(ColorQt(otro));
    ASSERT_TRUE(EligeColor(ui, ruta, pal, b, actual));
    EXPECT_EQ(pal.Color[3], ColorVB(QColor(1, 1, 254)));
    PaletaRec guardada;
    LeePaleta(ruta, 2, guardada, b);
    EXPECT_EQ(guardada.Color[3], ColorVB(QColor(1, 1, 254)));

    ui.EligeColor(std::nullopt);
    EXPECT_FALSE(EligeColor(ui, ruta, pal, b, pal.Color[4]));   // cancelled
    EXPECT_FALSE(EligeColor(ui, ruta, pal, b, 0x123456));       // not a palette colour
    EXPECT_EQ(ui.Mostrados.size(), 2u);                          // two dialogs, no message

    // Parts that swing between 127 and 128 still end on a free colour.
    PaletaRec medio;
    for (int i = 0; i < 21; ++i) medio.Color[size_t(i)] = uint32_t(i);
    medio.Color[1] = ColorVB(QColor(127, 127, 127));
    medio.Color[2] = ColorVB(QColor(128, 128, 128));
    medio.Registro = 2;
    ui.EligeColor(QColor(127, 127, 127));
    ASSERT_TRUE(EligeColor(ui, ruta, medio, 0, 5));
    EXPECT_FALSE(std::count(medio.Color.begin(), medio.Color.end(), medio.Color[5]) > 1);
}

TEST(Visores, PairsUntilFinOrTheEnd) {
    test::PlantaTemporal p;
    p.Escribe("ZUL/KTViewer.ZUL", "\".PDF\",\"/docs/pdf/\"\r\n\".xls\",\"\"\r\n\"fin\"\r\n\".DOC\",\"/x/\"\r\n");
    VisoresRec v;
    LeeViewers(p.Zul() + "KTViewer.ZUL", v);
    EXPECT_EQ(v.Extension, QStringList({".PDF", ".xls"}));
    EXPECT_EQ(v.Carpeta, QStringList({"/docs/pdf/", ""}));
    p.Escribe("ZUL/KTViewer.ZUL", "\".PDF\",\"/a/\"\r\n\".TXT\",\"/b/\"\r\n\".CSV\"");
    LeeViewers(p.Zul() + "KTViewer.ZUL", v);
    EXPECT_EQ(v.Extension, QStringList({".PDF", ".TXT", ".CSV"}));
    EXPECT_EQ(v.Carpeta, QStringList({"/a/", "/b/", ""}));

    VisoresRec w{{".PDF", ".DWG"}, {"/planos, copia/", ""}};
    GrabaViewers(p.Zul() + "KTViewer.ZUL", w);
    LeeViewers(p.Zul() + "KTViewer.ZUL", v);
    EXPECT_EQ(v.Extension, w.Extension);
    EXPECT_EQ(v.Carpeta, w.Carpeta);
    EXPECT_TRUE(p.Lee("ZUL/KTViewer.ZUL").endsWith("\"FIN\"\r\n"));
}

TEST(EscalaH, PointsOfTheHorizontalScale) {
    struct Caso { int32_t antes, n, despues; } casos[] = {
        {0, 30, -30}, {10, 30, 30}, {50, 30, 50}, {1, 1, 2}, {-5, 1, -2}, {0, 1, -2}, {-100, 7, -7},
    };
    for (const auto& c : casos) {
        GrafParmRec g;
        g.PuntosGrafica = c.antes;
        AjustaEscalaH(g, c.n);
        EXPECT_EQ(g.PuntosGrafica, c.despues) << c.antes << " " << c.n;
    }
}

TEST(Impresion, NextCellScalesTheLogicalPageIntoIt) {
    ParamImpreRec p;
    p.Graficas = 2;
    p.Alto[1] = 50, p.MargSup[1] = 0, p.Ancho[1] = 100, p.MargIzq[1] = 0, p.Grosor[1] = 1;
    p.Alto[2] = 50, p.MargSup[2] = 50, p.Ancho[2] = 50, p.MargIzq[2] = 25, p.Grosor[2] = 3;
    CeldaImpresion c = SiguienteCelda(p);
    EXPECT_EQ(c.celda, 1);
    EXPECT_DOUBLE_EQ(c.escalaAlto, 960);
    EXPECT_DOUBLE_EQ(c.escalaAncho, 640);
    EXPECT_DOUBLE_EQ(c.escalaArriba, 0);
    EXPECT_EQ(c.grosor, 1);
    c = SiguienteCelda(p);
    EXPECT_EQ(c.celda, 2);
    EXPECT_DOUBLE_EQ(c.escalaArriba, -480);
    EXPECT_DOUBLE_EQ(c.escalaIzquierda, -320);
    EXPECT_DOUBLE_EQ(c.escalaAncho, 1280);
    EXPECT_EQ(c.grosor, 3);
    EXPECT_EQ(SiguienteCelda(p).celda, 1);
}
