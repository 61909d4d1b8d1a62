#include "core/settings/Instalacion.h"
#include "core/instrument/PuertosInstalacion.h"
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

    p.Escribe("ZUL/KTInstal.ZUL", "NivelSeguridad=3\r\nEdicion=KX\r\nClaveInicial\r\n");
    rechazos = LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
    EXPECT_EQ(r.NivelSeguridad, 1);
    EXPECT_EQ(r.Edicion, "KT");
    EXPECT_EQ(rechazos.size(), 2);
}

TEST(Instalacion, SerialPortLinesNameTheDevicesEveryProgramOpens) {
    test::PlantaTemporal p;
    p.Escribe("ZUL/KTInstal.ZUL", "COM1=/dev/ttyUSB0\r\ncom20 = /tmp/pty 7\r\nCOM21=/dev/x\r\nCOM3=\r\nCOM0=/dev/y\r\n");
    InstalacionRec r;
    const QStringList rechazos = LeeInstalacion(p.Zul() + "KTInstal.ZUL", r);
    EXPECT_EQ(r.PuertosSerie, (std::map<int, QString>{{1, "/dev/ttyUSB0"}, {20, "/tmp/pty 7"}}));
    EXPECT_EQ(rechazos, QStringList({"line 3: COM21=/dev/x", "line 4: COM3=", "line 5: COM0=/dev/y"}));

    AplicaPuertosSerie(r);
    EXPECT_EQ(PuertoSerie::RutaDePuerto(1), "/dev/ttyUSB0");
    EXPECT_EQ(PuertoSerie::RutaDePuerto(20), "/tmp/pty 7");
    EXPECT_EQ(PuertoSerie::RutaDePuerto(2), "/dev/ttyS1");   // no line: the first serial devices
    AplicaPuertosSerie(InstalacionRec{});
    EXPECT_EQ(PuertoSerie::RutaDePuerto(1), "/dev/ttyS0");
}
