// The station's side of the device-code table: one small record per code, made from the field
// positions of its rule, and what the station receives from it (channel id + value, with the
// record's own date and time), its time windows on an injected clock, and the records it refuses
// with a notice.
#include "core/instrument/CapturaPrueba.h"
#include "core/instrument/DecodificaEstacion.h"
#include "core/instrument/Equipos.h"
#include "core/instrument/MuestrasEstacion.h"
#include "platform/Texto.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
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

using test::Casos;
using test::CasoEstacion;

TEST(EquiposEstacion, CadaCodigoDeLaEstacionDaSusLecturas) {
    std::set<QString> probados;
    for (const CasoEstacion& c : Casos()) {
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

TEST(EquiposEstacion, UnaFechaQueNoSirveTomaLaHoraDelRelojYLoDiceEnElMonitor) {
    // The clock of the test is 2024-03-01 10:00:01: its minute is what the reading gets.
    struct Caso {
        const char* codigo;
        std::vector<QByteArray> registros;
        QStringList lecturas;
        QStringList avisos;
    } casos[] = {
        // Month 13 and day 32 are no date.
        {"DP3DX", {"Y02      12.34567813/25/24 14:30"}, {"0112.345678|20240301|1000"}, {"fecha no válida, hora del reloj"}},
        {"DP7", {"Y02      12.34567812/32/24 14:30"}, {"0112.345678|20240301|1000"}, {"fecha no válida, hora del reloj"}},
        {"DP3DX", {"Y02      12.34567812/25/24 14:30"}, {"0112.345678|20241225|1430"}, {}},
        // An empty date field never takes the date of the record before it.
        {"DM510",
         {"2024-12-25,14:30:00,1,ANA,N,12.5", ",,2,,N,12.6", ",14:31:00,3,ANA,N,12.7"},
         {"0112.5|20241225|1430", "0112.6|20240301|1000", "0112.7|20240301|1000"},
         {"fecha vacía, hora del reloj", "fecha vacía, hora del reloj"}},
        {"DM510", {"31-02-2024,14:30:00,1,ANA,N,12.5"}, {}, {"fecha no válida"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.registros.front().toStdString());
        const Salida s = Decodifica(c.codigo, c.registros);
        EXPECT_EQ(s.lecturas, c.lecturas);
        EXPECT_EQ(s.avisos, c.avisos);
    }
    // The monitor line says the reading was taken.
    PuertoDecodifica p;
    const ResultadoEstacion r =
        DecodificaEstacion("DP3DX", "Y02      12.34567813/25/24 14:30", {}, {1, {}, test::HoraPrueba(), true}, p);
    ASSERT_TRUE(r.Aviso);
    EXPECT_EQ(r.Aviso->Texto(),
              QString::fromUtf8("Registro leído de DP3DX: \"Y02      12.34567813/25/24 14:30\" (fecha no válida, hora del reloj)"));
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

namespace kstr {
namespace {

// The replay tool on real files: what it prints and what it tells.
struct Corrida {
    int estado = -1;
    QString salida, errores;
};

Corrida TavDecode(const QStringList& args, const QByteArray& datos) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("registros.bin");
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size()) return {};
    f.close();
    QProcess p;
    p.start(KSTR_BUILD_DIR "/tools/tav-decode", args + QStringList{ruta});
    if (!p.waitForFinished(30000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(TavDecode, PrintsOneReadingPerLineAndTellsWhatItCouldNotRead) {
    Corrida s = TavDecode({"TLOAD"}, QByteArray("\xA0\x86\x01\x00\xE8\x03\x00\x00\x9C\xFF\xFF\xFF\x01", 13));
    EXPECT_EQ(s.estado, 0);
    EXPECT_EQ(s.salida, "011\n0210\n03-1\n");
    EXPECT_TRUE(s.errores.contains("registro corto")) << s.errores.toStdString();   // the byte left over

    s = TavDecode({"DP3DX"}, "Y02      12.34567812/25/79 14:30\r\nY01\r\n");
    EXPECT_EQ(s.salida, "0112.345678\t20791225\t1430\n");
    EXPECT_TRUE(s.errores.isEmpty());

    s = TavDecode({"--inicio", "4", "--fin", "10", "OTRO"}, "ab 12.5\nab 13");
    EXPECT_EQ(s.salida, "0112.5\n0113\n");

    s = TavDecode({"--descripcion", "S=5 P=0", "DP310"}, "*T1/570, 1\r");
    EXPECT_TRUE(s.salida.isEmpty());
    EXPECT_TRUE(s.errores.contains("P=0")) << s.errores.toStdString();

    s = TavDecode({"GSE01"}, "A03\rB03,1,2\r");
    EXPECT_EQ(s.salida, "041\n042\n");
    EXPECT_TRUE(s.errores.contains("channel 4")) << s.errores.toStdString();

    EXPECT_EQ(TavDecode({"--inicio", "x", "OTRO"}, "1").estado, 2);
    EXPECT_EQ(TavDecode({}, "1").estado, 2);
}

}  // namespace
}  // namespace kstr
