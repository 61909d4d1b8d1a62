// Direct capture's decisions without a port: gauge codes and their columns, port reuse, cell
// moves, the check of a reading, the vendor program's files and the serial event texts.
#include "mainwin/CapturaDirectaProc.h"
#include "mainwin/IndicadorProc.h"

#include "platform/Interaccion.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

TEST(CapturaDirectaProc, GaugeCodesTheirMinimumAndTheColumnsTheyFill) {
    using R = ResultadoIndicador;
    const struct {
        const char* codigo;
        bool indicador;
        const char* mux;
        int minimo;
        std::vector<R> columnas;
    } casos[] = {
        {"MX8C1", true, "MX8C", 20, {R::Min}},
        {"MX8C2", true, "MX8C", 20, {R::Max}},
        {"MX8C4", true, "MX8C", 20, {R::Rng}},
        {"MX8C3A", true, "MX8C", 20, {R::Max, R::Min}},
        {"MX8C5", true, "MX8C", 20, {R::Min, R::Rng}},
        {"MX8C6", true, "MX8C", 20, {R::Max, R::Rng}},
        {"MX8C7", true, "MX8C", 20, {R::Min, R::Max, R::Rng}},
        {"MX8C7A", true, "MX8C", 20, {R::Max, R::Min, R::Rng}},
        {"MX8C3", true, "MX8C", 20, {R::Min, R::Max}},
        {"MX8C ", true, "MX8C", 20, {R::Min, R::Max}},
        {"MUX10C", true, "MUX10C", 20, {R::Min, R::Max}},
        {"DXDC", true, "DXDC", 10, {R::Min, R::Max}},
        {"DXDC2", true, "DXDC2", 10, {R::Min, R::Max}},
        {"YP200C", true, "YP200C", 10, {R::Min, R::Max}},
        {"MX8", false, "MX8", 10, {R::Min, R::Max}},
        {"MUX10", false, "MUX10", 10, {R::Min, R::Max}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(EsEquipoIndicador(c.codigo), c.indicador) << c.codigo;
        EXPECT_EQ(MuxIndicador(c.codigo), c.mux) << c.codigo;
        EXPECT_EQ(MinimoLecturas(c.codigo), c.minimo) << c.codigo;
        EXPECT_EQ(ColumnasIndicador(c.codigo), c.columnas) << c.codigo;
    }
    EXPECT_EQ(TextoMinimoLecturas(20, 7), QString::fromUtf8("No se alcanzó el mínimo de 20 lecturas: 7"));
}

TEST(CapturaDirectaProc, GaugeFooterAndPortReuse) {
    ColCarac c;
    c.Equipo = "MX8C7", c.Canal = " 3 ", c.Parametros = "9600,N,8,1", c.TeclaFinal = "DOWN";
    EXPECT_EQ(PieIndicador(c, 2, "multicanal"), " MX8C7-3 COM2:9600,N,8,1 {down}");
    c.Canal = "   ", c.Multicanal = true, c.TeclaFinal = "RIGHT";
    EXPECT_EQ(PieIndicador(c, 2, "multicanal"), " MX8C7 COM2:9600,N,8,1 multicanal");

    c.Equipo = "mitu ";
    c.Parametros = "9600,n,8,1";
    EXPECT_TRUE(PuertoSirve("MITU", " 9600,N,8,1", c)) << "trimmed and upper-cased";
    EXPECT_FALSE(PuertoSirve("OTRO", "9600,N,8,1", c));
    EXPECT_FALSE(PuertoSirve("MITU", "4800,N,8,1", c));
}

TEST(CapturaDirectaProc, TheCellMovesWithinTheVisibleRowsAndWrapsToTheFirstCharacteristic) {
    const struct {
        int fila, visibles, col, columnas, dr, dc;
        CeldaMovida esperada;
    } casos[] = {
        {2, 10, 8, 12, 0, -2, {2, 6}},    // back over the columns a record filled
        {2, 10, 8, 12, 1, 0, {3, 8}},     // down one row
        {9, 10, 8, 12, 1, 0, {9, 8}},     // no row below the visible ones
        {2, 10, 11, 12, 0, 1, {3, 6}},    // past the last column: next row, first characteristic
        {9, 10, 11, 12, 0, 1, {9, 11}},   // ... unless on the last visible row
        {2, 10, 8, 12, 0, 0, {2, 8}},
    };
    for (const auto& k : casos) {
        const CeldaMovida m = MueveCelda(k.fila, k.visibles, k.col, k.columnas, k.dr, k.dc);
        EXPECT_EQ(m.fila, k.esperada.fila) << k.fila << "," << k.col << " by " << k.dr << "," << k.dc;
        EXPECT_EQ(m.col, k.esperada.col) << k.fila << "," << k.col << " by " << k.dr << "," << k.dc;
    }
}

TEST(CapturaDirectaProc, AReadingMeetsItsColumnsKindAndCaptureLimits) {
    InteraccionGuion ui;
    ColCarac v;
    v.Anali = "V", v.LimInfC = 10, v.LimSupC = 12, v.FmtDato = "###0.00";
    ColCarac d = v;
    d.Anali = "D";
    ColCarac l = v;
    l.Anali = "L", l.LimInfC = -100, l.LimSupC = 100;
    const struct {
        const ColCarac* c;
        const char* valor;
        bool acepta, inferior, superior;
        const char* texto;
    } casos[] = {
        {&v, "12,5", false, false, true, ""},
        {&v, "9.5", false, true, false, ""},
        {&v, "11,5", true, false, false, "11.50"},
        {&v, " 10.004 ", true, false, false, "10.00"},
        {&v, "+ 12.5", false, true, false, ""},   // a sign and blanks hold no number
        {&v, "+", false, true, false, ""},
        {&d, "A", true, false, false, "A"},
        {&d, "Rechazo", true, false, false, "Rechazo"},
        {&d, "X", false, true, false, ""},
        {&l, "A+1", true, false, false, "A+1"},   // a text reaches the cell as written
        {&l, "150", false, false, true, ""},
    };
    for (const auto& k : casos) {
        const LecturaColumna r = RevisaLectura(*k.c, k.valor, ui);
        EXPECT_EQ(r.acepta, k.acepta) << k.c->Anali.toStdString() << " " << k.valor;
        EXPECT_EQ(r.rojoInferior, k.inferior) << k.valor;
        EXPECT_EQ(r.rojoSuperior, k.superior) << k.valor;
        EXPECT_EQ(r.texto, k.texto) << k.valor;
    }
}

TEST(CapturaDirectaProc, VendorFilesAndSerialEventTexts) {
    const auto r = LeeResultadoVendedor("3\r\n 12,34567 mm\r\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->n, 3);
    EXPECT_EQ(r->registro, "0312.34567\n");
    EXPECT_EQ(LeeResultadoVendedor("0\r\n")->n, 0);
    EXPECT_FALSE(LeeResultadoVendedor("no count\r\n"));
    EXPECT_FALSE(LeeResultadoVendedor(""));
    EXPECT_EQ(LeeSegundosVendedor("4,otro\r\n"), 4.0);
    EXPECT_FALSE(LeeSegundosVendedor("x"));

    EXPECT_EQ(TextoEventoSerie(3, 1008), "RS-232:COM3. 1008:Buffer Desbordado.");
    EXPECT_EQ(TextoEventoSerie(3, 1012), "RS-232:COM3. 1012:Unexpected OnComm Event.");
    for (int ignorado : {1, 2, 3, 7, 1001, 1004, 1006, 1007, 1009, 1010}) EXPECT_FALSE(TextoEventoSerie(1, ignorado)) << ignorado;
    EXPECT_TRUE(TextoEventoSerie(1, 1005));
}

TEST(IndicadorProc, SeriesCountTheFirstReadingButDoNotUseIt) {
    const struct {
        const char* mux;
        int canal;
        QByteArray lectura;
        double valor;
    } casos[] = {
        {"MX8C", 3, "3A+0010.0040\r", 10.004},
        {"MUX10C", 12, "12A-0002.5000\r", -2.5},
        {"DXDC", 1, "#01PS=-5.000000\n", -5},
        {"DXDC", 1, "#01PS=+5.0000\n", 5},
        {"DXDC2", 1, "#01PS=-5.000000\n", 5 / 14.696 * 760 / 25.4},
        {"YP200C", 1, "\x02NW:+12.500\x03", 12.5},
    };
    for (const auto& k : casos) {
        SerieIndicador s;
        s.Mux = k.mux, s.Canal = k.canal;
        bool para = false;
        EXPECT_FALSE(s.Recibe(k.lectura, para)) << "before the start nothing counts: " << k.mux;
        EXPECT_EQ(s.n, 0);
        s.Inicia();
        EXPECT_FALSE(s.Recibe(k.lectura, para)) << k.mux;
        EXPECT_EQ(s.n, 1);
        EXPECT_EQ(s.Min, 1E50) << "a single reading leaves the minimum unset: " << k.mux;
        EXPECT_EQ(s.Max, -1E50);
        // The next one arrives in two pieces.
        EXPECT_FALSE(s.Recibe(k.lectura.left(5), para) && k.lectura.size() > 12) << k.mux;
        EXPECT_TRUE(s.Recibe(k.lectura.mid(5), para)) << k.mux;
        EXPECT_EQ(s.n, 2);
        EXPECT_DOUBLE_EQ(s.Ultima, k.valor) << k.mux;
        EXPECT_DOUBLE_EQ(s.Min, k.valor);
        EXPECT_DOUBLE_EQ(s.Rng, 0);
        EXPECT_FALSE(para);
    }
    SerieIndicador s;
    s.Mux = "MX8C", s.Canal = 3;
    s.Inicia();
    bool para = false;
    s.Recibe("3A+0001.0000\r3A+0001.0000\r3A+0003.5000\r", para);
    EXPECT_EQ(s.n, 3);
    EXPECT_DOUBLE_EQ(s.Rng, 2.5);
    s.Recibe("F\r", para);
    EXPECT_TRUE(para) << "the gauge's F ends the series";
    EXPECT_TRUE(s.Buffer.isEmpty());
}

TEST(IndicadorProc, TextsSentToEachKind) {
    EXPECT_EQ(TextoAperturaIndicador("MX8C"), (QStringList{"*", "|@", "U0\r"}));
    EXPECT_EQ(TextoInicioIndicador("MX8C", 3), QString("E3d") + QChar(0) + "\r");
    EXPECT_EQ(TextoCierreIndicador("MX8C", 3), (QStringList{"*", "|@", QString("E3d") + QChar(255) + "\r", "U0\r"}));
    EXPECT_EQ(TextoSondeoIndicador("MUX10C", 4), "4\r");
    EXPECT_EQ(TextoSondeoIndicador("DXDC2", 4), "#04PS\r");
    EXPECT_EQ(TextoSondeoIndicador("YP200C", 4), QString(QChar(2)) + "B" + QChar(3));
    EXPECT_TRUE(TextoSondeoIndicador("MX8C", 4).isEmpty());
    EXPECT_EQ(FormatoIndicador(3), "0.000 ");
    EXPECT_EQ(FormatoIndicador(0), "0 ");
}

}  // namespace
