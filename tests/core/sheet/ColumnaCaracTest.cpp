// The column record of a characteristic: the catalog row found for the machine and product
// or their wildcards, the limits in force ordered, the range-chart limits, formats, keys,
// documents and the instrument link of an automatic column.
#include "core/CatalogoHoja.h"

#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/Instrumento.h"

#include <QSet>

using namespace kstr;
using test::CatalogoHoja;

namespace {

struct Columna : ::testing::Test {
    ColCarac& Carga(const QString& clave = "EJE") {
        t.Claves({clave});
        LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
        CargaCarac(t.h, 1, "P1 ", " M1", t.e);
        return t.h.Columnas[1];
    }
    CatalogoHoja t;
};

}  // namespace

TEST_F(Columna, TheRowFoundFirstGivesTheOrigin) {
    struct Caso {
        std::vector<std::pair<QString, QString>> filas;   // (machine, product) rows of EJE
        QString origen;
    } casos[] = {
        {{{"***", "P1"}}, "*P"},
        {{{"M1", "***"}}, "M*"},
        {{{"***", "***"}}, "**"},
        {{{"M1", "P1"}, {"***", "***"}}, "MP"},
        {{{"M1", "***"}, {"***", "P1"}}, "*P"},
        {{{"M2", "P1"}, {"M1", "P2"}}, ""},
        {{}, ""},
    };
    for (const auto& c : casos) {
        t.conf.Execute("DELETE FROM CXP WHERE CXPCARAC IN ('EJE', 'OTRA')");
        // A machine-specific row of another characteristic never interferes.
        t.Cxp("M1", "P1", "OTRA", {{"CXPANALI", "D"}});
        for (const auto& [m, p] : c.filas) t.Cxp(m, p, "EJE", {{"CXPANALI", "a"}, {"CXPDECIM", 4}});
        const ColCarac& k = Carga();
        SCOPED_TRACE(c.origen.toStdString());
        EXPECT_EQ(k.Origen, c.origen);
        if (c.origen.isEmpty()) {   // the defaults
            EXPECT_EQ(k.Anali, "V");
            EXPECT_EQ(k.ClaveAnali, "EJE.V");
            EXPECT_EQ(k.Decim, 3);
            EXPECT_EQ(k.FmtDato, "##0.000");
            EXPECT_EQ(k.LimSupE, 1);
            EXPECT_EQ(k.LimMedE, 0.5);
            EXPECT_EQ(k.LimSupC, 9999999);
            EXPECT_EQ(k.Equipo, "     ");
            EXPECT_EQ(k.Avi01, QString(12, ' '));
            EXPECT_GE(k.CoorY, 10);
            EXPECT_LE(k.CoorY, 89);
        } else {
            EXPECT_EQ(k.Anali, "A");
            EXPECT_EQ(k.ClaveAnali, "EJE.A");
            EXPECT_EQ(k.FmtDato, "#0.0000");
            EXPECT_EQ(k.FmtEstad, "##0.00000");
        }
    }
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Columna, LimitsStoredUpsideDownComeOutOrderedByTheLimitKind) {
    // Specification 9 / 8 / 6 and control 12 / 11 / 10 given as lower, middle, upper.
    t.Esp("***", "***", "EJE", CatalogoHoja::D(2024, 1, 1), 9, 8, 6, 12, 11, 10);
    struct Caso {
        QString limite;
        double sup, med, inf;
    } casos[] = {{"B", 9, 8, 6}, {"S", 8, 6, 9}, {"I", 6, 9, 8}, {"N", 6, 8, 9}};
    for (const auto& c : casos) {
        t.conf.Execute("DELETE FROM CXP WHERE CXPCARAC = 'EJE'");
        t.Cxp("***", "***", "EJE", {{"CXPLIMIT", c.limite}, {"CXPLSUPC", -5}, {"CXPLINFC", 5}});
        const ColCarac& k = Carga();
        SCOPED_TRACE(c.limite.toStdString());
        EXPECT_EQ(k.Limit, c.limite);
        EXPECT_EQ(k.LimSupE, c.sup);
        EXPECT_EQ(k.LimMedE, c.med);
        EXPECT_EQ(k.LimInfE, c.inf);
        // Control and capture limits are always ordered.
        EXPECT_EQ(k.LimSupN, 12);
        EXPECT_EQ(k.LimMedN, 11);
        EXPECT_EQ(k.LimInfN, 10);
        EXPECT_EQ(k.LimSupC, 5);
        EXPECT_EQ(k.LimInfC, -5);
    }
}

TEST(LimitesRangoTest, RangeChartLimitsFromTheControlLimitsAndTheSubgroup) {
    struct Caso {
        int n;
        double inf, sup, rInf, rSup;
    } casos[] = {{8, 0, 6, 1.095, 15.010}, {4, 20, 26, 0, 9.397}, {5, 10, 16, 0, 10.995}, {1, 0, 3, 0, 1.843}, {0, 0, 3, 0, 1.843}};
    for (const auto& c : casos) {
        ColCarac k;
        k.TSubG = int16_t(c.n);
        k.LimInfN = c.inf, k.LimSupN = c.sup;
        LimitesRango(k);
        EXPECT_NEAR(k.LimInfR, c.rInf, 0.0015) << c.n;
        EXPECT_NEAR(k.LimSupR, c.rSup, 0.0015) << c.n;
    }
}

TEST_F(Columna, SubgroupEightWithControlLimitsInForceGivesTheRangeLimits) {
    t.Cxp("***", "P1", "EJE", {{"CXPTSUBG", 8}});
    t.Esp("***", "P1", "EJE", CatalogoHoja::D(2020, 1, 1), 0, 0.5, 1, 0, 3, 6);
    t.Esp("***", "P1", "EJE", CatalogoHoja::D(2999, 1, 1), 0, 0.5, 1, 50, 60, 70);   // not yet in force
    const ColCarac& k = Carga();
    EXPECT_EQ(k.TSubG, 8);
    EXPECT_NEAR(k.LimInfR, 1.095, 0.0015);
    EXPECT_NEAR(k.LimSupR, 15.010, 0.0015);
}

TEST_F(Columna, CatalogValuesBecomeTheRecordAndNullsLeaveTheirFields) {
    t.visores.Extension = {".pdf", ".txt"};
    t.visores.Carpeta = {"/docs", ""};
    t.Cxp("***", "***", "EJE",
          {{"CXPCRITI", "0"}, {"CXPTSUBG", 0}, {"CXPNMUES", -2}, {"CXPETAPA", "C"}, {"CXPDECIM", 6}, {"CXPCAPTU", "C"},
           {"CXPPUERT", "3"}, {"CXPCANAL", "B"}, {"CXPEQOP2", "1"}, {"CXPEQOP3", "E"}, {"CXPEQOP4", "1"},
           {"CXPFORMU", "  ==DIAM*2 "}, {"CXPAVI01", "Manual.PDF"}, {"CXPAVI02", "nota.txt"}, {"CXPAVI03", "plano.dwg"},
           {"CXPINFOP", "TEXTO1"}, {"CXPCOORX", 33.5}, {"CXPCOORY", 44}, {"CXPLSUPC", QVariant()}, {"CXPLINFC", QVariant()}});
    ColCarac& k = Carga();
    EXPECT_EQ(k.Criti, 1);
    EXPECT_EQ(k.TSubG, 1);
    EXPECT_EQ(k.NMues, 1);
    EXPECT_EQ(k.Etapa, "C");
    EXPECT_EQ(k.FmtDato, ".000000");
    EXPECT_EQ(k.FmtEstad, "0.0000000");
    EXPECT_EQ(k.Captura, "C");
    EXPECT_EQ(k.Puerto, 3);
    EXPECT_EQ(k.Canal, "B  ");
    EXPECT_TRUE(k.Multicanal);
    EXPECT_EQ(k.Replica, "ENTER");
    EXPECT_EQ(k.TeclaFinal, "DOWN");
    EXPECT_EQ(k.Formu, "=DIAM*2");
    EXPECT_EQ(k.Avi01, "/docs/Manual.PDF");
    EXPECT_EQ(k.Avi02, t.e.DirPrograma + "nota.txt");
    EXPECT_EQ(k.Avi03, t.e.DirPrograma + "plano.dwg");
    EXPECT_EQ(k.InfOp, "TEXTO1");
    EXPECT_FLOAT_EQ(k.CoorX, 33.5f);
    EXPECT_FLOAT_EQ(k.CoorY, 44);
    // Null capture limits left the fresh record's zeros; stage anything but "C" is "H".
    EXPECT_EQ(k.LimSupC, 0);
    EXPECT_EQ(k.LimInfC, 0);
    t.conf.Execute("UPDATE CXP SET CXPETAPA = 'x', CXPDECIM = NULL, CXPANALI = NULL WHERE CXPCARAC = 'EJE'");
    t.h.Columnas[1] = ColCarac{};
    t.h.Columnas[1].Clave = "EJE";
    t.h.Columnas[1].Anali = "L";
    CargaCarac(t.h, 1, "P1", "M1", t.e);
    EXPECT_EQ(t.h.Columnas[1].Etapa, "H");
    EXPECT_EQ(t.h.Columnas[1].Decim, 0);
    EXPECT_EQ(t.h.Columnas[1].FmtDato, "######0");
    EXPECT_EQ(t.h.Columnas[1].ClaveAnali, "EJE.L");
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST(ColumnaTablas, FormatsAndKeysByCode) {
    const std::pair<int, const char*> datos[] = {{-1, "######0"}, {0, "######0"}, {1, "####0.0"}, {2, "###0.00"},
                                                 {3, "##0.000"},  {4, "#0.0000"}, {5, "0.00000"}, {6, ".000000"}};
    const char* estad[] = {"######0.0", "######0.0", "#####0.00", "####0.000", "###0.0000", "##0.00000", "#0.000000", "0.0000000"};
    for (size_t i = 0; i < std::size(datos); ++i) {
        EXPECT_EQ(FmtDatoDe(datos[i].first), datos[i].second);
        EXPECT_EQ(FmtEstadDe(datos[i].first), estad[i]);
    }
    const std::tuple<const char*, const char*, const char*> teclas[] = {
        {"D", "DOWN", "DOWN"}, {"1", "DOWN", "NO"}, {"U", "UP", "UP"},  {"R", "RIGHT", "RIGHT"}, {"0", "RIGHT", "NO"},
        {"T", "TAB", "TAB"},   {"N", "NO", "NO"},   {"L", "RIGHT", "LEFT"}, {"E", "RIGHT", "ENTER"}, {"", "RIGHT", "NO"}};
    for (const auto& [c, final, replica] : teclas) {
        EXPECT_EQ(TeclaFinalDe(c), final) << c;
        EXPECT_EQ(ReplicaDe(c), replica) << c;
    }
    ColCarac k;
    QVariant anchos[] = {QVariant(), 1, 2, 3, 4};
    int esperados[][2] = {{1, 9}, {1, 9}, {2, 14}, {3, 30}, {0, 0}};
    for (size_t i = 0; i < std::size(anchos); ++i) {
        AnchoDeClase(k, anchos[i]);
        EXPECT_EQ(k.Ancho, esperados[i][0]);
        EXPECT_EQ(k.Largo, esperados[i][1]);
    }
}

TEST(ColumnaTablas, DefaultsLeaveLayoutCapabilityAndInstrumentAlone) {
    ColCarac k;
    k.Clave = "X";
    k.Largo = 14;
    k.CpMin = 1.33;
    k.Replica = "TAB";
    k.Parametros = "9600,N,8,1";
    CaracDefecto(k);
    EXPECT_EQ(k.Largo, 14);
    EXPECT_EQ(k.CpMin, 1.33);
    EXPECT_EQ(k.Replica, "TAB");
    EXPECT_EQ(k.Parametros, "9600,N,8,1");
    EXPECT_EQ(k.ClaveAnali, "X.V");
    EXPECT_EQ(k.LimSupN, 1);
    EXPECT_EQ(k.LimInfR, 0);
    EXPECT_NEAR(k.LimSupR, 3.267 * 1.128 / 6, 1e-9);
    EXPECT_EQ(k.Canal, "   ");
    EXPECT_EQ(k.TeclaFinal, "RIGHT");
    QSet<int> ys;
    for (int i = 0; i < 2000; ++i) {
        CaracDefecto(k);
        ys.insert(int(k.CoorY));
    }
    EXPECT_EQ(ys.size(), 80);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 10);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 89);
}

// ---- instrument link ----

TEST(TextosInstrumento, ChannelAndEscapeCodes) {
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"%ch?/013", "A1 ", "A1?\r"},
        {"R/1", "A1", "R/1"},
        {"/027P/010", "", "\x1bP\n"},
        {"X/256/300/2", "", "X/256/300/2"},
        {"%CH-%ch", " 7 ", "7-%ch"},
        {"//0655", "", "/A5"},
        {"sin canal", "A1", "sin canal"},
    };
    for (const auto& [texto, canal, esperado] : casos)
        EXPECT_EQ(DecodificaCodigos(SustituyeCH(texto, canal)), QString::fromLatin1(esperado)) << texto;
}

TEST_F(Columna, AnAutomaticColumnTakesItsInstrumentLink) {
    t.conf.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSHNDSH, INSRTSA, "
                   "INSBUFFE, INSRCVTH, INSCINIC, INSCDATO, INSINICI, INSTERMI, INSTABLA) "
                   "VALUES ('BAL1', 'RS-232', ' 4800 ', 'E', '7', '2', 2, 0, 512, 4, '  ', '%ch?/013', 3, 13, 'No')");
    t.conf.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSRMTIP, INSTCPPR, INSBAUDI, INSHNDSH, INSRTSA, INSBUFFE, "
                   "INSCINIC, INSCDATO) VALUES ('RED1', 'TCP/IP', '192.168.0.20', 4001, '19200', 3, 0, 64, 'INIT %CH', 'Q')");
    struct Caso {
        QString equipo, parametros, tipo, host, pide, inicial;
        int handshake;
        bool rts;
        int buffer, umbral, puerto;
    } casos[] = {
        {"BAL1", "4800,E,7,2", "RS-232", "127.0.0.1", "A1?\r", "  ", 2, false, 512, 4, 1007},
        {"RED1", "192.168.0.20,4001", "TCP/IP", "192.168.0.20", "Q", "INIT A1", 1, true, 1024, 1, 4001},
    };
    for (const auto& c : casos) {
        t.conf.Execute("DELETE FROM CXP WHERE CXPCARAC = 'EJE'");
        t.Cxp("***", "***", "EJE", {{"CXPCAPTU", "A"}, {"CXPEQUIP", c.equipo + " "}, {"CXPCANAL", "A1 "}});
        const ColCarac& k = Carga();
        SCOPED_TRACE(c.equipo.toStdString());
        EXPECT_EQ(k.TipoCom, c.tipo);
        EXPECT_EQ(k.Parametros, c.parametros);
        EXPECT_EQ(k.Host, c.host);
        EXPECT_EQ(k.PuertoTCP, c.puerto);
        EXPECT_EQ(k.Handshake, c.handshake);
        EXPECT_EQ(k.RTS, c.rts);
        EXPECT_EQ(k.Buffer, c.buffer);
        EXPECT_EQ(k.Umbral, c.umbral);
        EXPECT_EQ(k.TextoPide, c.pide);
        EXPECT_EQ(k.TextoInicial, c.inicial);
    }
    EXPECT_EQ(t.h.Columnas[1].PosInicio, 1);   // the schema's defaults of RED1
    EXPECT_EQ(t.h.Columnas[1].CodigoFin, 10);
    EXPECT_EQ(t.h.Columnas[1].TablaTID, "No");
    EXPECT_TRUE(t.ui.Mostrados.empty());

    // An instrument key missing from INS: one warning, and the column has no connection.
    t.conf.Execute("UPDATE CXP SET CXPEQUIP = 'FALTA' WHERE CXPCARAC = 'EJE'");
    t.h.Columnas[1].Parametros = "viejo";
    CargaCarac(t.h, 1, "P1", "M1", t.e);
    EXPECT_EQ(t.ui.Textos(), QStringList({"FALTA. [0.32]"}));
    EXPECT_TRUE(t.h.Columnas[1].Parametros.isEmpty());
    EXPECT_TRUE(t.h.Columnas[1].TipoCom.isEmpty());
}

// Every column's record read in one query is the record read column by column: the first
// fallback with a row, keys compared as the catalog compares them, repeated keys, keys with a
// quote, and columns past the first query's batch.
TEST_F(Columna, OneQueryForAllColumnsGivesTheRecordsOfTheQueryByColumn) {
    QStringList claves{"EJE", "OTRA", "NADA", "EJE", "A'B", "eje", "TRES"};
    for (int k = claves.size(); k <= kColumnasPorConsulta + 3; ++k) claves << QString("K%1").arg(k);
    const QString ultima = claves.back();
    struct Fila {
        QString maq, prod, car;
        int decim;
    } filas[] = {
        {"M1", "P1", "EJE", 1},    {"***", "***", "EJE", 2},  {"M1", "***", "OTRA", 3}, {"***", "P1", "OTRA", 4},
        {"***", "M1", "NADA", 5},  {"M2", "P1", "NADA", 6},   {"M1", "p1", "NADA", 0},  {"***", "***", "A'B", 4},
        {"m1", "P1", "eje", 5},    {"***", "***", "eje", 6},  {"M1", "***", "TRES", 2}, {"***", "***", "TRES", 3},
        {"***", "P1", ultima, 5}, {"M1", "P1", "K20", 1},
    };
    for (const Fila& f : filas) t.Cxp(f.maq, f.prod, f.car, {{"CXPDECIM", f.decim}, {"CXPANALI", "a"}});
    t.Esp("***", "***", "EJE", CatalogoHoja::D(2020, 1, 1), 1, 2, 3, 4, 5, 6);
    t.Claves(claves);
    LeeTablaSpecs(t.h, "M1", "P1", false, t.e);
    EstadoHoja uno = t.h;
    for (int i = 1; i <= uno.NumColumnas(); ++i) CargaCarac(uno, i, "P1 ", " M1", t.e);
    CargaCaracDeUnaVez(t.h, "P1 ", " M1", t.e);
    for (int i = 1; i <= uno.NumColumnas(); ++i) {
        const ColCarac &a = uno.Columnas[size_t(i)], &b = t.h.Columnas[size_t(i)];
        SCOPED_TRACE(a.Clave.toStdString());
        EXPECT_EQ(a.Origen, b.Origen);
        EXPECT_EQ(a.Decim, b.Decim);
        EXPECT_EQ(a.ClaveAnali, b.ClaveAnali);
        EXPECT_EQ(a.LimSupN, b.LimSupN);
        EXPECT_EQ(a.LimInfE, b.LimInfE);
        EXPECT_EQ(a.Limit, b.Limit);
    }
    // The cases the table means to reach.
    const std::pair<int, const char*> origenes[] = {{1, "MP"}, {2, "*P"}, {3, ""}, {4, "MP"}, {5, "**"},
                                                    {6, "**"}, {7, "M*"}, {int(claves.size()), "*P"}};
    for (const auto& [i, o] : origenes) EXPECT_EQ(t.h.Columnas[size_t(i)].Origen, o) << i;
    EXPECT_EQ(t.h.Columnas[6].Decim, 6);
    EXPECT_TRUE(t.ui.Mostrados.empty());
}
