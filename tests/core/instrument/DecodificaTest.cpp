// Cutting the port's bytes into records, routing by channel, and the devices whose records
// depend on one another.
#include "core/instrument/CapturaPrueba.h"

#include <gtest/gtest.h>

#include <map>

namespace kstr {
namespace {

using test::Bytes;
using test::ColumnasEquipo;
using test::Recibe;

// A grid that enters each value into its column of the current row and then moves on, right
// (or down) as the column's final key says, and obeys the cursor moves.
struct Rejilla {
    std::vector<ColCarac> cols;
    PuertoDecodifica puerto;
    int fila = 1, actual = 1;
    bool abajo = false;
    std::map<std::pair<int, int>, QString> celdas;
    QByteArray buffer;

    explicit Rejilla(std::vector<ColCarac> c) : cols(std::move(c)) {}
    QString Celda(int f, int c) const {
        auto it = celdas.find({f, c});
        return it == celdas.end() ? QString() : it->second;
    }

    void Llega(const QByteArray& b) {
        buffer += b;
        for (;;) {
            ResultadoDecodifica r = ComDecodifica({1, &cols, actual, test::HoraPrueba()}, buffer, puerto);
            for (const ValorLeido& v : r.Valores) {
                const int j = ColumnaDestino(v, cols, actual, 1);
                if (!j) continue;
                celdas[{fila, j}] = v.Valor;
                actual = j;
                if (abajo) ++fila;
                else if (actual + 1 < int(cols.size())) ++actual;
            }
            actual = std::clamp(actual + r.MueveColumnas, 1, int(cols.size()) - 1);
            if (!r.Tomado || buffer.isEmpty()) break;
        }
    }
};

TEST(CorteRegistros, TerminadorFiltroYResto) {
    struct Caso {
        int fin;
        QByteArray bytes;
        QStringList valores;
        QByteArray resto;
    };
    const Caso casos[] = {
        {13, "12.5\r\n", {"12.5"}, "\n"},                 // the line feed waits with the next record
        {13, "\n13.1\r", {"13.1"}, ""},                   // ... and is dropped from it
        {13, "12.", {}, "12."},                           // no terminator yet: nothing taken
        {13, "1\t2\r", {"1 2"}, ""},                      // a tab is a blank
        {10, Bytes({'1', 0, '2', '.', 7, '5', 13, 10}), {"12.5"}, ""},   // codes below 27 dropped
        {13, "\r\r12.5\r", {"12.5"}, ""},                 // empty records give nothing
        {'#', "1.5#2.5#3", {"1.5", "2.5"}, "3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bytes.toStdString());
        auto cols = ColumnasEquipo("GEN");
        PuertoDecodifica p;
        p.PonLinea(1, c.fin);
        const test::Evento ev = Recibe(cols, p, c.bytes);
        EXPECT_EQ(ev.Textos(), c.valores);
        EXPECT_EQ(ev.resto, c.resto);
        EXPECT_TRUE(ev.avisos.empty());
    }
}

TEST(CorteRegistros, UnRegistroPartidoSeCompletaConElSiguienteEvento) {
    Rejilla g(ColumnasEquipo("GEN"));
    g.Llega("12");
    EXPECT_TRUE(g.celdas.empty());
    g.Llega(".5\r");
    EXPECT_EQ(g.Celda(1, 1), "12.5");
}

TEST(CorteRegistros, TresRegistrosLlenanTresFilasDeLaColumna) {
    Rejilla g(ColumnasEquipo("GEN"));
    g.abajo = true;
    g.Llega("1.1\r2.2\r3.3\r");
    EXPECT_EQ(g.celdas, (std::map<std::pair<int, int>, QString>{{{1, 1}, "1.1"}, {{2, 1}, "2.2"}, {{3, 1}, "3.3"}}));
}

TEST(CorteRegistros, EnColumnaManualNadaSeConsume) {
    Rejilla g(ColumnasEquipo("GEN"));
    g.cols[2].Captura = "M";
    g.actual = 2;
    g.Llega("4.5\r");
    EXPECT_TRUE(g.celdas.empty());
    EXPECT_EQ(g.buffer, "4.5\r");
    g.actual = 1;   // the operator moves onto the automatic column
    g.Llega({});
    EXPECT_EQ(g.Celda(1, 1), "4.5");
    // Entering a value moved the cell onto the manual column: the second record waits.
    g.actual = 1;
    g.Llega("5.5\r6.5\r");
    EXPECT_EQ(g.Celda(1, 1), "5.5");
    EXPECT_EQ(g.buffer, "6.5\r");
    // Outside the automatic characteristic columns nothing is taken either.
    PuertoDecodifica p;
    for (int actual : {0, 2, 5, -1}) EXPECT_EQ(Recibe(g.cols, p, "7.5\r", actual).resto, "7.5\r") << actual;
}

TEST(CorteRegistros, UnaLlegadaTcpEsUnRegistroEntero) {
    auto cols = ColumnasEquipo("GEN");
    cols[1].TipoCom = "TCP/IP";
    PuertoDecodifica p;
    const test::Evento ev = Recibe(cols, p, "12.5\r\n13.5\r\n");
    ASSERT_EQ(ev.valores.size(), 1u);
    EXPECT_EQ(ev.valores[0].Valor, "12.5\r\n13.5\r\n");
    EXPECT_TRUE(ev.resto.isEmpty());
    EXPECT_EQ(ev.llamadas, 1);
}

TEST(CorteRegistros, UnaLlegadaTcpBinariaCortaDaUnAviso) {
    auto cols = ColumnasEquipo("TLOAD");
    cols[1].TipoCom = "TCP/IP";
    PuertoDecodifica p;
    const test::Evento ev = Recibe(cols, p, Bytes({0x10, 0x27, 0}));
    EXPECT_TRUE(ev.valores.empty());
    ASSERT_EQ(ev.avisos.size(), 1u);
    EXPECT_EQ(ev.avisos[0].Motivo, "registro corto");
    EXPECT_TRUE(ev.resto.isEmpty());
}

TEST(CorteRegistros, ElInicioDelPuertoRecortaElRegistroGenerico) {
    auto cols = ColumnasEquipo("GEN");
    PuertoDecodifica p;
    p.PonLinea(4, 13);
    EXPECT_EQ(Recibe(cols, p, "ST,+12.5\r").Textos(), QStringList{"+12.5"});
    p.PonLinea(0, 13);   // raised to 1
    EXPECT_EQ(p.InicioPuerto, 1);
}

TEST(Equipos, BinariosCanalesParesYCierre) {
    {   // four bytes, least significant first, divided by 100000
        auto cols = ColumnasEquipo("TLOAD");
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, Bytes({0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        ASSERT_FALSE(ev.valores.empty());
        EXPECT_EQ(ev.valores[0].Valor, "0.1");
    }
    {
        auto cols = ColumnasEquipo("HX1");
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, "01 0000803F\r");
        EXPECT_EQ(ev.Textos(), QStringList{"+0001.0000"});
        EXPECT_EQ(Recibe(cols, p, "01 000080BF\r").Textos(), QStringList{"-0001.0000"});
    }
    {
        auto cols = ColumnasEquipo("MUX40");
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, "X211  5  12.34567\r");
        ASSERT_EQ(ev.valores.size(), 1u);
        EXPECT_EQ(ev.valores[0].Canal, "14");
    }
    {   // an overload record drops the value that follows it
        auto cols = ColumnasEquipo("AND");
        PuertoDecodifica p;
        EXPECT_TRUE(Recibe(cols, p, "OL\r12.5\r").valores.empty());
    }
    {
        auto cols = ColumnasEquipo("DL-10");
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, "8\r");
        EXPECT_TRUE(ev.cierra);
        EXPECT_EQ(ev.mueve, 1);
        EXPECT_TRUE(ev.valores.empty());
        EXPECT_TRUE(Recibe(cols, p, "90 fin\r").cierra);
    }
}

TEST(Equipos, CanalesDeMux40YMig1) {
    struct Caso {
        const char* codigo;
        const char* registro;
        const char* canal;
    };
    const Caso casos[] = {
        {"MUX40", "X110  0  1.000000", "02"}, {"MUX40", "XA11  =  1.000000", "80"}, {"MUX40", "XC91  8  1.000000", "127"},
        {"MUX40", "X230  0  1.000000", "06"}, {"MUX40", "XB20  0  1.000000", "23"}, {"MIG-1", "AB0   1  1.000000", "01"},
        {"MIG-1", "AB0   ;  1.000000", "03"}, {"MIG-1", "AB1   :  1.000000", "07"}, {"MIG-1", "AB1   ?  1.000000", "08"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        auto cols = ColumnasEquipo(c.codigo);
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, QByteArray(c.registro) + "\r");
        ASSERT_EQ(ev.valores.size(), 1u);
        EXPECT_EQ(ev.valores[0].Canal, c.canal);
    }
}

TEST(Enrutado, CanalDeLaColumnaYMulticanal) {
    struct Caso {
        const char* codigo;
        const char* canalColumna;
        bool entra;
    };
    const Caso casos[] = {
        {"MUX10", "", true},   {"MUX10", "3", true},    {"MUX10", "03", true},  {"MUX10", "003", true},
        {"MUX10", "4", false}, {"MX8", "03 ", true},    {"MX8", "3", false},    {"MX8", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " [" + c.canalColumna + "]");
        auto cols = ColumnasEquipo(c.codigo);
        cols[1].Canal = c.canalColumna;
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, "03 12.5\r");
        ASSERT_EQ(ev.columnas.size(), 1u);
        EXPECT_EQ(ev.columnas[0], c.entra ? 1 : 0);
    }
    // Multicanal: the first automatic column on the port whose channel matches.
    auto cols = ColumnasEquipo("MUX10", 5);
    cols[1].Multicanal = true;
    cols[1].Canal = "1";
    cols[2].Canal = "3";
    cols[2].Captura = "M";
    cols[3].Canal = "3";
    cols[3].Puerto = 2;
    cols[4].Canal = "03";
    cols[5].Canal = "";
    PuertoDecodifica p;
    EXPECT_EQ(Recibe(cols, p, "03 12.5\r").columnas, std::vector<int>{4});
    EXPECT_EQ(Recibe(cols, p, "07 12.5\r").columnas, std::vector<int>{5});
    cols[5].Canal = "9";
    EXPECT_EQ(Recibe(cols, p, "07 12.5\r").columnas, std::vector<int>{0});
}

// A pair whose second record has not arrived waits whole: the value is never taken for the
// header of the next pair.
TEST(Equipos, UnParPartidoEsperaEntero) {
    Rejilla g(ColumnasEquipo("AND"));
    g.abajo = true;
    g.Llega("ST\r");
    EXPECT_EQ(g.buffer, "ST\r");
    g.Llega("12.5\rOL\r");
    EXPECT_EQ(g.celdas, (std::map<std::pair<int, int>, QString>{{{1, 1}, "12.5"}}));
    g.Llega("99.9\rST\r13.5\r");   // the overloaded reading is dropped, the next pair is read
    EXPECT_EQ(g.celdas, (std::map<std::pair<int, int>, QString>{{{1, 1}, "12.5"}, {{2, 1}, "13.5"}}));
}

// A binary record that arrives in pieces is read once it is whole, never with missing bytes
// counted as zeros.
TEST(Equipos, UnRegistroBinarioPartidoEsperaSusBytes) {
    Rejilla g(ColumnasEquipo("TLOAD"));
    g.Llega(Bytes({0x10, 0x27, 0, 0, 0xE8, 0x03}));
    EXPECT_TRUE(g.celdas.empty());
    g.Llega(Bytes({0, 0, 0x18, 0xFC, 0xFF, 0xFF}));
    EXPECT_EQ(g.celdas, (std::map<std::pair<int, int>, QString>{{{1, 1}, "0.1"}, {{1, 2}, "10"}, {{1, 3}, "-10"}}));
    Rejilla h(ColumnasEquipo("BK725H"));
    h.Llega(Bytes({2, 0, 0, 1}));
    EXPECT_TRUE(h.celdas.empty());
    h.Llega(Bytes({0x2C}));
    EXPECT_EQ(h.Celda(1, 1), "30");
}

TEST(Equipos, RegistrosIlegiblesDanUnAvisoYNingunValor) {
    struct Caso {
        const char* codigo;
        QByteArray bytes;
        const char* motivo;   // nullptr: a condition of the device that fails, no notice
    };
    const Caso casos[] = {
        {"SARE2", "GS,NT\r", "registro corto"},
        {"SARE2", "GS,NT,001ABCDEFGHIJ\r", "sin número"},
        {"SATO1", "W: abcd kg\r", "sin número"},
        {"GEN", "1.2.3\r", "sin número"},
        {"GEN", "NaN\r", "sin número"},
        {"XRITE", "L: ---.---a: ---.---b: ABC\r", "sin número"},   // no field readable
        {"HX1", "01 ZZ00803F\r", "hexadecimal no válido"},
        {"HX1", "01 +000803F\r", "hexadecimal no válido"},
        {"HX1", "01 0000C07F\r", "sin número"},   // not a finite number
        {"HX1", "01 00008\r", "registro corto"},
        {"MIG-1", "AB2   1  1.000000\r", "canal desconocido"},
        {"MUX40", "XD11  5  12.34567\r", "canal desconocido"},
        {"MUX11", "03 12.5\r", "factor de la columna sin número"},
        {"FOCUS", "1Nm 2\r", "registro corto"},
        {"TDLRF", "12.34 25:99    99/99/2024\r", "fecha no válida"},
        {"DM510", "2024-12-25,14:30\r", "registro corto"},
        {"QMATE", "Q short\r", "registro corto"},
        {"D3000", "@C1\r" + QByteArray(100, ' ') + "1\r", "registro demasiado largo"},
        {"PHARM", "00000  7.254 pH\r", nullptr},
        {"METPM", "no marker\r", nullptr},
        {"ST7DR", "Z  +12.34567\r", nullptr},
        {"METDP", "12.5\r", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.bytes.toStdString());
        auto cols = ColumnasEquipo(c.codigo);
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, c.bytes);
        EXPECT_TRUE(ev.valores.empty());
        if (!c.motivo) {
            EXPECT_TRUE(ev.avisos.empty());
            continue;
        }
        ASSERT_EQ(ev.avisos.size(), 1u);
        EXPECT_EQ(ev.avisos[0].Motivo, c.motivo);
        EXPECT_EQ(ev.avisos[0].Equipo, c.codigo);
        EXPECT_TRUE(ev.avisos[0].Texto().contains(c.codigo));
    }
}

TEST(Equipos, IshidLeeSoloAlEmpezarCadaDiezMinutos) {
    struct Caso {
        int h, m, s;
        bool lee;
    };
    const Caso casos[] = {{0, 0, 0, true}, {8, 10, 3, true}, {8, 10, 4, false}, {8, 19, 59, false}, {23, 50, 2, true}};
    for (const Caso& c : casos) {
        auto cols = ColumnasEquipo("ISHID");
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, "E212345\r", 1, 1, test::HoraPrueba(c.h, c.m, c.s));
        EXPECT_EQ(ev.valores.size(), c.lee ? 1u : 0u) << c.h << ":" << c.m << ":" << c.s;
    }
}

TEST(Equipos, MemoriaPorPuertoEntreLlamadas) {
    auto cols = ColumnasEquipo("SYLVAD");
    PuertoDecodifica p1, p2;
    EXPECT_EQ(Recibe(cols, p1, "1.5\r").Textos(), QStringList{"1.5"});
    EXPECT_EQ(Recibe(cols, p2, "7.5\r").Textos(), QStringList{"7.5"});   // another port alternates on its own
    EXPECT_TRUE(Recibe(cols, p1, "2.5\r").valores.empty());
    EXPECT_EQ(Recibe(cols, p1, "3.5\r").Textos(), QStringList{"3.5"});

    auto mir = ColumnasEquipo("MIRAN");
    PuertoDecodifica p;
    Recibe(mir, p, "*STRT 06\r");
    const test::Evento ev = Recibe(mir, p, "*CONC      12.34567\r");
    ASSERT_EQ(ev.valores.size(), 1u);
    EXPECT_EQ(ev.valores[0].Canal, "06");

    // DM510: empty date, time and operator fields repeat the previous record's.
    auto dm = ColumnasEquipo("DM510");
    PuertoDecodifica q;
    Recibe(dm, q, "2024-12-25,14:30:00,1,ANA,N,12.5\r");
    const test::Evento d = Recibe(dm, q, ",,2,,N,13.5\r");
    ASSERT_EQ(d.valores.size(), 1u);
    EXPECT_EQ(d.valores[0].Fecha, "2024-12-25 14:30:00");
    EXPECT_EQ(d.valores[0].Operador, "ANA");
}

TEST(Equipos, UnCampoIlegibleDeVariosValoresSeMarcaYLosDemasPasan) {
    struct Caso {
        const char* codigo;
        QByteArray bytes;
        QStringList legibles;   // the values that are entered, in order
        int ilegible;           // place of the unreadable value (1 = first)
        const char* motivo;
        int mueve;
    };
    const Caso casos[] = {
        {"XRITE", "L: 052.310a: 001.250b: ABC\r", {"052.310", "001.250"}, 3, "sin número en el valor 3", -2},
        {"XRITE", "L: 052.310a: --.----b: 003.500\r", {"052.310", "003.500"}, 2, "sin número en el valor 2", -2},
        {"ROB803", "ABCDEF   12.345\r", {"12.345"}, 1, "sin número en el valor 1", -1},
        {"LFPLUS", "H,1.5,,2.5,3.5\r", {"1.5", "2.5", "3.5"}, 2, "sin valor en el valor 2", -3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.bytes.toStdString());
        auto cols = ColumnasEquipo(c.codigo);
        PuertoDecodifica p;
        const test::Evento ev = Recibe(cols, p, c.bytes);
        QStringList legibles;
        int ilegibles = 0, lugar = 0;
        for (size_t k = 0; k < ev.valores.size(); ++k) {
            if (ev.valores[k].Legible) {
                legibles << ev.valores[k].Valor;
            } else {
                ++ilegibles;
                lugar = int(k) + 1;
            }
        }
        EXPECT_EQ(legibles, c.legibles);
        EXPECT_EQ(ilegibles, 1);
        EXPECT_EQ(lugar, c.ilegible);
        EXPECT_EQ(ev.mueve, c.mueve) << "the cell still goes back to the record's first column";
        ASSERT_EQ(ev.avisos.size(), 1u) << "one notice for the record";
        EXPECT_EQ(ev.avisos[0].Motivo, c.motivo);
    }
}

TEST(Equipos, D3000SinClaveConocidaNoPoneNada) {
    auto cols = ColumnasEquipo("D3000");
    PuertoDecodifica p;
    EXPECT_TRUE(Recibe(cols, p, "12.5\r").valores.empty());   // no column named yet
    EXPECT_TRUE(Recibe(cols, p, "@NOHAY\r12.5\r").valores.empty());
    const test::Evento ev = Recibe(cols, p, "@C3\r12.5\r\x1b" "2 x\rIdentificacion 7\r");
    EXPECT_EQ(ev.Textos(), QStringList{"12.5"});
    EXPECT_EQ(ev.columnas, std::vector<int>{3});
    EXPECT_TRUE(ev.valores[0].Fecha.isEmpty());
}

}  // namespace
}  // namespace kstr
