#include "core/settings/Instalacion.h"
#include "core/instrument/PuertosInstalacion.h"
#include "platform/ErrorVB.h"
#include "platform/ports/PuertoSerie.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(Instalacion, ShippedFileAndMissingFileGiveTheDefaults) {
    test::PlantaTemporal p;
    InstalacionRec a;
    a.NivelSeguridad = 2;
    EXPECT_TRUE(LeeInstalacion(p.Zul() + "KTInstal.ZUL", a).isEmpty());
    InstalacionRec d;
    EXPECT_EQ(a.PerfilCliente, d.PerfilCliente);
    EXPECT_EQ(a.Edicion, "KT");
    EXPECT_EQ(a.NivelSeguridad, 1);
    EXPECT_TRUE(a.ClaveInicial.isEmpty());
    EXPECT_TRUE(a.ActivaVentanaLectura);
    EXPECT_FALSE(a.MuestraBannerValor || a.EnlazaTERDIN || a.MonitorPesoProm || a.ColumnasPedido ||
                 a.FechaDobleCertificado || a.VariosConfiguradores);
    InstalacionRec b;
    b.Edicion = "KV";
    EXPECT_TRUE(LeeInstalacion(p.Zul() + "NoHay.ZUL", b).isEmpty());
    EXPECT_EQ(b.Edicion, "KT");
}

TEST(Instalacion, ValuesUnknownNamesAndRefusedLines) {
    test::PlantaTemporal p;
    p.Escribe("ZUL/KTInstal.ZUL",
              "# comentario\r\n"
              "perfilcliente = corvena tarsel\r\n"
              "Edicion=kv\r\n"
              "NivelSeguridad=2\r\n"
              "ClaveInicial=$argon2id$v=19$abc=def\r\n"
              "ActivaVentanaLectura=off\r\n"
              "MuestraBannerValor=1\r\n"
              "EnlazaTERDIN=s\xED\r\n"
              "OpcionFutura=on\r\n"
              "MonitorPesoProm=quizas\r\n"
              "ColumnasPedido\r\n");
    InstalacionRec r;
    QStringList rechazos = LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
    EXPECT_EQ(r.PerfilCliente, "Corvena Tarsel");
    EXPECT_EQ(r.Edicion, "KV");
    EXPECT_EQ(r.NivelSeguridad, 2);
    EXPECT_EQ(r.ClaveInicial, "$argon2id$v=19$abc=def");
    EXPECT_FALSE(r.ActivaVentanaLectura);
    EXPECT_TRUE(r.MuestraBannerValor);
    EXPECT_TRUE(r.EnlazaTERDIN);    // "sí" in Windows-1252
    EXPECT_FALSE(r.MonitorPesoProm);
    EXPECT_EQ(rechazos, QStringList({"line 10: MonitorPesoProm=quizas", "line 11: ColumnasPedido"}));

    p.Escribe("ZUL/KTInstal.ZUL", "NivelSeguridad=1\r\nEdicion=KX\r\nClaveInicial\r\nMonitorPesoProm=x\r\n");
    rechazos = LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
    EXPECT_EQ(r.NivelSeguridad, 1);
    EXPECT_EQ(r.Edicion, "KT");
    EXPECT_EQ(rechazos.size(), 2);
}

namespace {
// The shipped file with the strict password policy.
QByteArray Estricto(test::PlantaTemporal& p) {
    QByteArray b = p.Lee("ZUL/KTInstal.ZUL");
    const qsizetype i = b.indexOf("NivelSeguridad=1");
    EXPECT_GE(i, 0);
    b[i + 15] = '2';
    return b;
}
}  // namespace

TEST(Instalacion, ADamagedFileIsRefusedNamingTheFileNeverReadAsDefaults) {
    test::PlantaTemporal p;
    const QByteArray estricto = Estricto(p);
    QByteArray utf16;
    for (char c : estricto) utf16.append(c).append('\0');
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        const char* motivo;
    } casos[] = {
        {"empty", "", "empty"},
        {"blank lines only", "\r\n  \r\n", "empty"},
        {"binary", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + QByteArray(200, '\x90'), "not text"},
        {"UTF-16 with its mark", "\xFF\xFE" + utf16, "another encoding"},
        {"UTF-16 without a mark", utf16, "not text"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + estricto, "another encoding"},
        {"cut in the middle of a line", estricto.left(estricto.indexOf("NivelSeguridad=") + 10), "cut short"},
        {"cut at a line end before the policy", estricto.left(estricto.indexOf("NivelSeguridad=")), "NivelSeguridad"},
        {"policy neither 1 nor 2", "Edicion=KT\r\nNivelSeguridad=3\r\n", "neither 1 nor 2"},
        {"policy empty", "NivelSeguridad=\r\n", "neither 1 nor 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        p.Escribe("ZUL/KTInstal.ZUL", c.bytes);
        InstalacionRec r;
        r.NivelSeguridad = 2;
        try {
            LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
            ADD_FAILURE() << "read as " << r.NivelSeguridad;
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), err::TipoNoCoincide);
            EXPECT_TRUE(e.Descripcion().contains(p.Zul() + "KTInstal.ZUL")) << e.what();
            EXPECT_TRUE(e.Descripcion().contains(c.motivo)) << e.what();
        }
    }
}

TEST(Instalacion, AStrictPlantCutAnywhereNeverReadsAsTheNormalPolicy) {
    test::PlantaTemporal p;
    const QByteArray estricto = Estricto(p);
    int leidos = 0;
    for (qsizetype n = 0; n <= estricto.size(); ++n) {
        p.Escribe("ZUL/KTInstal.ZUL", estricto.left(n));
        InstalacionRec r;
        try {
            LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
        } catch (const ErrorVB&) {
            continue;
        }
        EXPECT_EQ(r.NivelSeguridad, 2) << "cut after " << n << " bytes";
        ++leidos;
    }
    // Only the cuts at a line end after the policy line read, the whole file among them.
    EXPECT_EQ(leidos, estricto.mid(estricto.indexOf("NivelSeguridad=2")).count('\n'));
}

TEST(Instalacion, SerialPortLinesNameTheDevicesEveryProgramOpens) {
    test::PlantaTemporal p;
    p.Escribe("ZUL/KTInstal.ZUL", "NivelSeguridad=1\r\nCOM1=/dev/ttyUSB0\r\ncom20 = /tmp/pty 7\r\nCOM21=/dev/x\r\nCOM3=\r\nCOM0=/dev/y\r\n");
    InstalacionRec r;
    const QStringList rechazos = LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
    EXPECT_EQ(r.PuertosSerie, (std::map<int, QString>{{1, "/dev/ttyUSB0"}, {20, "/tmp/pty 7"}}));
    EXPECT_EQ(rechazos, QStringList({"line 4: COM21=/dev/x", "line 5: COM3=", "line 6: COM0=/dev/y"}));

    AplicaPuertosSerie(r);
    EXPECT_EQ(PuertoSerie::RutaDePuerto(1), "/dev/ttyUSB0");
    EXPECT_EQ(PuertoSerie::RutaDePuerto(20), "/tmp/pty 7");
    EXPECT_EQ(PuertoSerie::RutaDePuerto(2), "/dev/ttyS1");   // no line: the first serial devices
    AplicaPuertosSerie(InstalacionRec{});
    EXPECT_EQ(PuertoSerie::RutaDePuerto(1), "/dev/ttyS0");
}
