// The station's side of the device-code table: one small record per code, made from the field
// positions of its rule, and what the station receives from it (channel id + value, with the
// record's own date and time), its time windows on an injected clock, and the records it refuses
// with a notice.
#include "core/instrument/CapturaPrueba.h"
#include "core/instrument/DecodificaEstacion.h"
#include "core/instrument/Equipos.h"
#include "platform/Texto.h"

#include <gtest/gtest.h>

#include <set>

namespace kstr {
namespace {

using equipos::Programa;

// Everything a run of records gives at the station, in order.
struct Salida {
    QStringList lecturas;   // "dato", or "dato|yyyymmdd|hhnn" for a dated one
    QStringList avisos;     // their reasons
    int reinicios = 0, cierres = 0;
    std::vector<std::pair<int, QString>> pedidos;   // channel and dial text of a parameter request
};

Salida Decodifica(const QString& codigo, const std::vector<QByteArray>& registros, const QString& descr = {},
                  QDateTime ahora = test::HoraPrueba(), PuertoDecodifica* puerto = nullptr, int inicio = 1) {
    PuertoDecodifica propio;
    PuertoDecodifica& p = puerto ? *puerto : propio;
    p.InicioPuerto = inicio;
    Salida s;
    for (const QByteArray& b : registros) {
        const ResultadoEstacion r = DecodificaEstacion(codigo, Desde1252(b), b, {1, descr, ahora, true}, p);
        for (const LecturaEstacion& l : r.Lecturas)
            s.lecturas << (l.Fecha.isEmpty() && l.Hora.isEmpty() ? l.Dato : l.Dato + "|" + l.Fecha + "|" + l.Hora);
        if (r.Aviso) s.avisos << r.Aviso->Motivo;
        s.reinicios += r.Reinicia;
        s.cierres += r.CierraPuerto;
        if (r.PideParametros) s.pedidos.emplace_back(*r.PideParametros, r.Marcado);
    }
    return s;
}

QByteArray Desde(std::initializer_list<int> b) { return test::Bytes(b); }

struct Caso {
    const char* codigo;
    std::vector<QByteArray> registros;
    QStringList lecturas;
};

// One case per code the station knows; the DP310 family at 10:00:01, inside its default window.
const std::vector<Caso>& Casos() {
    static const std::vector<Caso> c = {
        // whole record or fixed fields
        {"EQ4HP", {"12.5"}, {"0112.5"}},
        {"FOWLE", {" 7,25 g"}, {"01 7,25 g"}},
        {"PRECI", {"X"}, {"01X"}},
        {"PSION", {"12\x11.5"}, {"0112.5"}},
        {"OHAUG", {"+0012.345 g"}, {"01+0012.345"}},
        {"OHAU2", {"  12.5 g  ", "   "}, {"0112.5 g"}},
        {"AB520", {"N12.5"}, {"0112.5"}},
        {"SARE2", {"GS,NT,001+00012.34 g"}, {"01+00012.34 "}},
        {"ARITE", {"DATA 01 SEQ: 0012.500 mm"}, {"010012.500"}},
        {"RTDIG", {"RT-DIG 2 CH1 TMP: 023.45C"}, {"01 023.45"}},
        {"MARP1", {"MARPOSS 1 READING +0.01234 MM"}, {"01+0.01234"}},
        {"SAR81", {"+ 0012.345 g"}, {"01+0012.345"}},
        {"SARMC", {"- 0012.345 g"}, {"01-0012.345"}},
        {"METBD", {"  12.5 mm", "0"}, {"01  12.5 mm"}},
        {"PHARM", {"00012  7.254 pH", "00000  7.254 pH"}, {"01  7.254 "}},
        {"AFIII", {"P12.345 N", " 1.5", "X12.345"}, {"0112.345", "011.5"}},
        {"ALPHA", {"B12.5", "A12.5"}, {"0112.5"}},
        {"TAPBB", {"1250"}, {"0112.5"}},
        {"TAPC3", {"12500"}, {"0112.5"}},
        {"BARC1", {"12345678", "TT=1", "C39 1"}, {"0112345678"}},
        {"QC300", {"A 12.3456789X", "A 12.345678"}, {"0112.3456789"}},
        {"QCIII", {"B 98.7654321Y"}, {"0198.7654321"}},
        {"CHYJL", {"  125.40  G ", "  125.40  K "}, {"01125.40"}},
        {"ST7DR", {"X  +12.34567", "Y1", "Z1"}, {"01  +12.34567", "011"}},
        {"BRAUN", {"T 12.345 g", "T        "}, {"01 12.345 "}},
        {"PANA1", {"PANA1     12.3456    MM  ", "PANA1     12.3456    CM  "}, {"0112.3456"}},
        {"PANA2", {"PANA2        1.23456 MM"}, {"011.23456"}},
        {"PANA3", {"PANA3                   12.3456      IN"}, {"0112.3456"}},
        {"METPM", {"S  0012.3456 g"}, {"010012.3456"}},
        {"MSICS", {"S S 0012.34567 g"}, {"010012.34567"}},
        {"T8530", {"T0012,345", "T0000,000"}, {"010012.345"}},
        {"T9481", {"T9481,0(001234)"}, {"0112.34"}},
        {"SERAC", {"fr no= 7 <we>12.3g", "fr no= 7"}, {"0712.3"}},
        // several readings from one record
        {"XRITE", {"L: 052.310a: 001.250b: 012.780"}, {"01052.310", "02001.250", "03012.780"}},
        {"KSCOU", {"X 0012.3450 Y 0001.2000"}, {"010012.3450", "020001.2000"}},
        {"KSTEC", {"Y 0001.2000 Z 0000.5000"}, {"020001.2000", "030000.5000"}},
        {"FOCUS", {"12.34Nm                03            45.67890 "}, {"0312.34", "0345.67890"}},
        {"FOCUG", {"Canal    05", "12.34Nm                      45.67890 "}, {"0512.34", "0545.67890"}},
        {"MIRAN", {"*STRT 04", "*CONC      12.34567"}, {"0412.34567"}},
        {"DP310", {"*T1/570, 12.5,,13.5", "*T2/570, 14"}, {"0112.5", "0113.5"}},
        {"DP310A", {"*T1/570, 1"}, {"011"}},
        {"DP310B", {"*T1/570, 2"}, {"012"}},
        {"DP310C", {"*T1/570, 3"}, {"013"}},
        {"DP310D", {"*T1/570, 4"}, {"014"}},
        {"QMATE", {"Q                  0012.34567 0045.67890", "QX"}, {"010012.34567", "010045.67890"}},
        // binary and encoded values
        {"TLOAD",
         {Desde({0xA0, 0x86, 0x01, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x9C, 0xFF, 0xFF, 0xFF})},
         {"011", "0210", "03-1"}},
        {"ISHID", {"E212345", "X212345"}, {"011234.5"}},
        {"HX1", {"05,0000803F", "05,000080BF"}, {"05+0001.0000", "05-0001.0000"}},
        // multiplexers
        {"TP844", {"0312.5"}, {"0312.5"}},
        {"GPORT", {"12.5,03", "12.5"}, {"0312.5", "0112.5"}},
        {"UWAVE", {"DATA 0112.34567890 "}, {"0112.34567890 "}},
        {"MUX10", {"03 +12.5"}, {"0312.5"}},
        {"DP1HS", {"04 -12.5"}, {"04-12.5"}},
        {"DMX2B", {"05 +1.25"}, {"051.25"}},
        {"DMX2C", {"06 1.25"}, {"061.25"}},
        {"VERSA", {"07 +0.5"}, {"070.5"}},
        {"MX8S", {"08 +3.5"}, {"083.5"}},
        {"MX8", {"03 +12.5"}, {"0312.5"}},   // the main program keeps the "+"
        {"MX8DL", {"02 -1.5"}, {"02-1.5"}},
        {"MX8N", {"03 12.50"}, {"0312.5"}},
        {"MUX11", {"03 12.50"}, {"0312.5"}},   // no column factor at the station
        {"MX8D", {"03 12.5", "03 125"}, {"0312.5"}},
        {"SYLMUX", {"V3           +12.345678901 ", "12.5"}, {"0312.345678901"}},
        {"SYLSWI", {"V4           -12.345678901"}, {"04-12.345678901"}},
        {"MIG-1", {"AB1   ;  12.34567", "AB0   5  1.5"}, {"0712.34567", "021.5"}},
        {"MIG-2", {"3 12.34567"}, {"0312.34567"}},
        {"MX110", {"5 1.234567"}, {"051.234567"}},
        {"MX200", {"9 -1.23456"}, {"09-1.23456"}},
        {"MUX40", {"0A11  5  12.34567", "0A10  5  1.5"}, {"7812.34567", "201.5"}},
        {"TODLR", {"GROSS  net12.345 kg", "GROSS 12"}, {"0112.345 "}},
        // records with their own date and time
        {"TDLRF", {"12.34 14:30    25/12/2024"}, {"0112.34|20241225|1430"}},
        {"DP3DX",
         {"Y02      12.34567812/25/79 14:30", "Y02      1.5      01/02/80 08:05", "Y01 x"},
         {"0112.345678|20791225|1430", "011.5      |19800102|0805"}},
        {"DP7", {"Y02      98.76543201/02/99 08:05"}, {"0198.765432|19990102|0805"}},
        {"DM510", {"Date,Time,No,Operator,Mode,Value", "2024-12-25,14:30:00,1,ANA,N,12.5"}, {"0112.5|20241225|1430"}},
        // records with an exchange
        {"GSE01", {"A03", "B03,12.5,13.5", "C03,1,2"}, {"0412.5", "0413.5"}},
        {"GSE02", {"A03", "B03,1,2"}, {"031", "032"}},
        {"AND", {"ST", "12.5", "OL", "99"}, {"0112.5"}},
        {"PEL10", {"S00 hdr", "S 12.5"}, {"01 12.5"}},
        {"DL-10", {"12.5", "812"}, {"0112.5"}},
        {"MTSX", {"AB   12.5", "TAH"}, {"0112.5"}},
        // pseudo-keys and ignored codes
        {"TIMER", {""}, {"0236.001"}},
        {"NADA", {"12.5"}, {}},
        {"METDP", {"12.5"}, {}},
        {"MUXBT", {"12.5"}, {}},
        {"D3000", {"Fecha     Dic 25 14 30    2024", "@C2", "12.5 13.5"}, {}},
        {"DMYTE", {"12.5"}, {}},
    };
    return c;
}

TEST(EquiposEstacion, CadaCodigoDeLaEstacionDaSusLecturas) {
    std::set<QString> probados;
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(c.codigo);
        probados.insert(c.codigo);
        const Salida s = Decodifica(c.codigo, c.registros);
        EXPECT_EQ(s.lecturas, c.lecturas);
        EXPECT_TRUE(s.avisos.isEmpty()) << s.avisos.join("|").toStdString();
    }
    for (const QString& c : equipos::CodigosConDecodificador(Programa::Estacion))
        EXPECT_TRUE(probados.count(c)) << "no case for " << c.toStdString();
}

TEST(EquiposEstacion, LosCodigosDelProgramaPrincipalYLosDesconocidosLeenPorLaReglaPorDefecto) {
    const QStringList estacion = equipos::CodigosConDecodificador(Programa::Estacion);
    QStringList solo;
    for (const QString& c : equipos::CodigosConDecodificador(Programa::Principal))
        if (!estacion.contains(c)) solo << c;
    EXPECT_EQ(solo, (QStringList{"BK725H", "BK725T", "DMX4-2", "DXD", "DXD2", "LFPEAK", "LFPLUS", "MIG-4USB",
                                 "MIG-8USB", "ROB803", "SATO1", "SHIM0", "SYLVAD", "XTHM1"}));
    for (const QString& c : solo + QStringList{"OTRO", ""}) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(BytesBinariosEstacion(c), 0);
        // From the port's start position, channel 01, nothing sent back.
        PuertoDecodifica p;
        const Salida s = Decodifica(c, {"ab 12.5"}, {}, test::HoraPrueba(), &p, 4);
        EXPECT_EQ(s.lecturas, QStringList{"0112.5"});
        const ResultadoEstacion r = DecodificaEstacion(c, "W: 1234", "W: 1234", {1, {}, test::HoraPrueba(), true}, p);
        EXPECT_TRUE(r.Envia.isEmpty());
    }
    EXPECT_EQ(BytesBinariosEstacion("TLOAD"), 12);
}

TEST(EquiposEstacion, VentanasDeTiempoDelRelojDado) {
    const auto a = [](int h, int m, int s, int ms = 0) { return QDateTime(QDate(2024, 3, 1), QTime(h, m, s, ms)); };
    struct Caso {
        const char* codigo;
        const char* descr;
        QDateTime ahora;
        bool lee;
    } casos[] = {
        // DP310: S seconds (default 5) at the start of every P seconds (default 300), rounded.
        {"DP310", "", a(10, 0, 4), true},
        {"DP310", "", a(10, 0, 4, 600), false},
        {"DP310", "", a(10, 5, 0), true},
        {"DP310", "", a(10, 4, 59, 400), false},
        {"DP310", "Balanza S=10 P=60", a(10, 0, 9), true},
        {"DP310", "Balanza S=10 P=60", a(10, 0, 10), false},
        {"DP310B", "P=60 S=2", a(10, 1, 1), true},
        {"DP310B", "P=60 S=2", a(10, 1, 2), false},
        // ISHID: seconds 0 to 3 of every 600.
        {"ISHID", "", a(0, 0, 0), true},
        {"ISHID", "", a(8, 10, 3, 400), true},
        {"ISHID", "", a(8, 10, 3, 500), false},
        {"ISHID", "", a(8, 19, 59, 600), true},
        {"ISHID", "", a(8, 19, 59), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.descr + " " + c.ahora.toString("hh:mm:ss.zzz").toStdString());
        const QByteArray r = QByteArray(c.codigo).startsWith("DP310") ? "*T1/570, 12.5" : "E212345";
        const Salida s = Decodifica(c.codigo, {r}, c.descr, c.ahora);
        EXPECT_EQ(s.lecturas.size(), c.lee ? 1 : 0);
        EXPECT_TRUE(s.avisos.isEmpty());
        // The DP310 family starts the channel's sequences again with each record it takes.
        if (QByteArray(c.codigo).startsWith("DP310")) {
            EXPECT_EQ(s.reinicios, c.lee ? 1 : 0);
        }
    }
    // TIMER: the time of day in thousands of seconds; an odd last digit is channel 02.
    EXPECT_EQ(Decodifica("TIMER", {""}, {}, a(12, 32, 3, 400)).lecturas, QStringList{"0245.123"});
}

TEST(EquiposEstacion, RegistrosQueNoSePuedenLeerDanUnAvisoYNingunaLectura) {
    struct Caso {
        const char* codigo;
        QByteArray registro;
        const char* descr;
        const char* motivo;
    } casos[] = {
        {"DM510", "12,5,3", "", "registro corto"},   // fewer than five commas
        {"DM510", "12.5", "", "registro corto"},
        {"DP310", "*T1/570, 12.5", "S=5 P=0", "período P=0 en la descripción del puerto"},
        {"MIG-1", "AB1   2  12.34567", "", "canal desconocido"},
        {"MIG-1", "AB7   1  12.34567", "", "canal desconocido"},
        {"MUX40", "0D11  5  12.34567", "", "canal desconocido"},
        {"MUX40", "0A11  6  12.34567", "", "canal desconocido"},
        {"TLOAD", Desde({0xA0, 0x86, 0x01}), "", "registro corto"},
        {"HX1", "05,0000G03F", "", "hexadecimal no válido"},
        {"TAPBB", "abc", "", "sin número"},
        {"GSE01", "B03 12.5", "", "registro corto"},
        {"FOCUG", "12.34Nm                      45.67890 ", "", "canal desconocido"},   // no channel yet
        {"MIRAN", "*CONC      12.34567", "", "canal desconocido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.registro.toStdString());
        const Salida s = Decodifica(c.codigo, {c.registro}, c.descr);
        EXPECT_TRUE(s.lecturas.isEmpty()) << s.lecturas.join("|").toStdString();
        EXPECT_EQ(s.avisos, QStringList{QString::fromUtf8(c.motivo)});
        EXPECT_EQ(s.reinicios, 0);
    }
    // A record of unknown channel is not filed under the one before it, and the next one is read.
    const Salida mig = Decodifica("MIG-1", {"AB1   ;  1.5", "AB1   2  2.5", "AB0   0  3.5"});
    EXPECT_EQ(mig.lecturas, (QStringList{"071.5", "013.5"}));
    EXPECT_EQ(mig.avisos.size(), 1);
}

TEST(EquiposEstacion, CanalesRecordadosPorPuertoPeticionesCierresYReinicios) {
    // FOCUG and MIRAN remember the channel announced on their own port only.
    PuertoDecodifica uno, dos;
    Decodifica("FOCUG", {"Canal    05"}, {}, test::HoraPrueba(), &uno);
    Decodifica("FOCUG", {"Canal    07"}, {}, test::HoraPrueba(), &dos);
    EXPECT_EQ(Decodifica("FOCUG", {"12.34Nm                      45.67890 "}, {}, test::HoraPrueba(), &uno).lecturas,
              (QStringList{"0512.34", "0545.67890"}));
    Decodifica("MIRAN", {"*STRT 04"}, {}, test::HoraPrueba(), &dos);
    EXPECT_EQ(Decodifica("MIRAN", {"*CONC      1.5"}, {}, test::HoraPrueba(), &dos).lecturas, QStringList{"041.5"});
    EXPECT_EQ(Decodifica("MIRAN", {"*CONC      1.5"}, {}, test::HoraPrueba(), &uno).avisos,
              QStringList{"canal desconocido"});

    // GSE01 asks for channel n + 1, GSE02 for n; both dial the record's two digits.
    EXPECT_EQ(Decodifica("GSE01", {"A03"}).pedidos, (std::vector<std::pair<int, QString>>{{4, "03"}}));
    EXPECT_EQ(Decodifica("GSE02", {"A03xyz"}).pedidos, (std::vector<std::pair<int, QString>>{{3, "03"}}));
    EXPECT_TRUE(Decodifica("GSE02", {"B03,1,2", "X03"}).pedidos.empty());

    // DL-10 closes on a record that begins with 8 or 9, only on a serial link.
    EXPECT_EQ(Decodifica("DL-10", {"8", "90", "9.5", "12.5"}).cierres, 3);
    PuertoDecodifica p;
    EXPECT_FALSE(DecodificaEstacion("DL-10", "9", "9", {1, {}, test::HoraPrueba(), false}, p).CierraPuerto);

    // BRAUN: a record that begins with "T" starts the sequences again, with or without a value.
    const Salida braun = Decodifica("BRAUN", {"T 12.345 g", "  1.5", "T"});
    EXPECT_EQ(braun.reinicios, 2);
    EXPECT_EQ(braun.lecturas, (QStringList{"01 12.345 ", "01 1.5"}));

    // AND: the record after the first is the reading; what is kept goes with the port.
    PuertoDecodifica a;
    EXPECT_TRUE(Decodifica("AND", {"ST"}, {}, test::HoraPrueba(), &a).lecturas.isEmpty());
    EXPECT_EQ(Decodifica("AND", {"12.5"}, {}, test::HoraPrueba(), &a).lecturas, QStringList{"0112.5"});
}

}  // namespace
}  // namespace kstr
