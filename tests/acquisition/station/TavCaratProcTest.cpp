// The station's start-up: the settings it reads, the faults that end it, the second instance
// and the splash picture.
#include "acquisition/station/TavCaratProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/db/ArchivoClave.h"
#include "platform/InstanciaUnica.h"
#include "core/instrument/PuertosInstalacion.h"
#include "platform/ports/PuertoSerie.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Arranque : ::testing::Test, test::PlantaEstacion {
    // A fresh context, as the program has at its start.
    bool Carga(InstanciaUnica* instancia = nullptr) {
        ui.Limpia();
        k = std::make_unique<TavContexto>(ui);
        proc = std::make_unique<TavCaratProc>(*k);
        return proc->Carga(p.Dir(), instancia);
    }
    std::unique_ptr<TavContexto> k;
    std::unique_ptr<TavCaratProc> proc;
};

}  // namespace

TEST_F(Arranque, ReadsTheSuitesSettings) {
    GrabaArchivoClave(Zul() + "KSTRPASS.ZUL", "Clave-21");
    ASSERT_TRUE(Carga());
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(k->Dir.DirPrograma, p.Dir());
    EXPECT_EQ(k->Dir.DirParam, Zul());
    EXPECT_EQ(k->Dir.BaseConf, "KSTR2012");
    EXPECT_EQ(k->Dir.ArchivoAyuda, p.Dir() + "KSTR.HLP");
    EXPECT_EQ(k->Cnx.ClaveBD, "Clave-21");
    EXPECT_FALSE(k->NombreEmpresa.isEmpty());
    EXPECT_EQ(k->Turnos.Numero(), 4);
    EXPECT_EQ(k->Lang.T(75, 0), ctx.Lang.T(75, 0));
    EXPECT_FALSE(proc->Portada().isNull());
}

TEST_F(Arranque, ConnectionSettingsByKind) {
    const QString d = p.Dir();
    struct Caso {
        QStringList ktdirec;
        QString tipo, conf, datos, cadena;
    } casos[] = {
        {{"[IMAGE]", d + "Image/", "[JET4]", d + "c/", d + "d/", "[SQLSERVER]", "SRV", "CAT", "usr", "yyyy"},
         kJet4, d + "c/", d + "d/", "Data Source=" + d + "c/KSTR2012.MDB;"},
        // The server kinds read the date format and drop it; the folders are items 9 and 10.
        {{"  [IMAGE] ", d + "Image/", "[SQLSERVER]", "SRV", "CAT", "usr", "yyyy-mm-dd", "[JET4]", d + "c/", d + "d/"},
         kSqlServer, d + "c/", d + "d/", "Initial Catalog=CAT;"},
        {{"[IMAGE]", d + "Image/", "[SYBASE9]", "SRV", "CAT", "usr", "yyyy-mm-dd", "[JET4]", d + "c/", d + "d/"},
         kSybase9, d + "c/", d + "d/", "DBN=CAT;"},
        // An unknown kind reads nothing further: no folder, no connection string.
        {{"[IMAGE]", d + "Image/", "[ORACLE]", d + "c/", d + "d/"}, "[ORACLE]", "", "", ""},
    };
    for (const auto& c : casos) {
        p.Escribe("ZUL/KTDirec.ZUL", test::Lineas(c.ktdirec));
        ASSERT_TRUE(Carga()) << c.tipo.toStdString() << ui.Textos().join("|").toStdString();
        EXPECT_EQ(k->Cnx.TipoCnx, c.tipo);
        EXPECT_EQ(k->Cnx.DirConf, c.conf);
        EXPECT_EQ(k->Cnx.DirDatos, c.datos);
        if (c.cadena.isEmpty()) EXPECT_EQ(k->Cnx.StrCnxConf, "");
        else EXPECT_TRUE(k->Cnx.StrCnxConf.contains(c.cadena)) << k->Cnx.StrCnxConf.toStdString();
    }
}

TEST_F(Arranque, FaultsThatEndTheStation) {
    struct Caso {
        const char* archivo;
        QByteArray contenido;   // empty: the file is removed
        QString mensaje;
        bool empieza;           // the message starts with `mensaje` (else it is the whole text)
    } casos[] = {
        {"ZUL/KTDirec.ZUL", test::Lineas({"[JET4]", p.Dir(), p.Dir()}), "Please update the " + Zul() + "KTDIREC.ZUL format!",
         false},
        {"ZUL/KTCompa.ZUL", "Planta sin marca\r\n", Zul() + "KTCompa.ZUL should be a Unicode file", false},
        {"ZUL/KTCompa.ZUL", {}, Zul() + "KTCompa.ZUL should be a Unicode file", false},
        {"ZUL/KTTurn.ZUL", {}, "TavCarat. Form_Load\n", true},
        {"ZUL/KTDirec.ZUL", {}, "TavCarat. Form_Load\n", true},
    };
    for (const auto& c : casos) {
        test::PlantaEstacion otra;
        if (c.contenido.isEmpty()) QFile::remove(otra.Ruta(c.archivo));
        else otra.p.Escribe(c.archivo, c.contenido);
        TavContexto k2(otra.ui);
        TavCaratProc proc2(k2);
        EXPECT_FALSE(proc2.Carga(otra.p.Dir(), nullptr)) << c.archivo;
        EXPECT_EQ(proc2.Estado(), salidaTav::Error);
        ASSERT_EQ(otra.ui.Mostrados.size(), 1u) << c.archivo;
        const auto& m = otra.ui.Mostrados[0];
        const QString esperado = QString(c.mensaje).replace(Zul(), otra.Zul());
        if (c.empieza) {
            EXPECT_TRUE(m.texto.startsWith(esperado)) << m.texto.toStdString();
            EXPECT_TRUE(m.texto.endsWith(otra.Ruta(c.archivo))) << m.texto.toStdString();
        } else {
            EXPECT_EQ(m.texto, esperado);
        }
        EXPECT_EQ(m.estilo, mb::Critical);
        // A company file is never made by reading it.
        if (QString(c.archivo).endsWith("KTCompa.ZUL") && c.contenido.isEmpty()) {
            EXPECT_FALSE(QFile::exists(otra.Ruta(c.archivo)));
        }
    }
}

TEST_F(Arranque, AStoredCharacterOutOfRangeIsReportedAndTheStartGoesOn) {
    p.Escribe("ZUL/KSTRPASS.ZUL", "[" + A1252(QString::fromUtf8("ab\xc3\xa9")) + "]\r\n");
    ASSERT_TRUE(Carga());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, QString::fromUtf8("Character [é] is not allowed"));
    EXPECT_EQ(k->Cnx.ClaveBD, DesprotegeClave("ab"));

    // Without the file the password is empty.
    QFile::remove(Ruta("ZUL/KSTRPASS.ZUL"));
    ASSERT_TRUE(Carga());
    EXPECT_EQ(k->Cnx.ClaveBD, "");
}

TEST_F(Arranque, ALanguageFileThatIsNotUnicodeLeavesTheTableEmpty) {
    p.Escribe("ZUL/KTLang.ZUL", "1\r\n0\r\n0\r\n1\r\n");
    ASSERT_TRUE(Carga());
    EXPECT_EQ(ui.Mostrados.size(), 1u);   // the loader's own message
    EXPECT_EQ(k->Lang.T(75, 0), "");
}

TEST_F(Arranque, WithoutItsPictureTheStartStillGoesThrough) {
    QFile::remove(Ruta("ZUL/CARATULA1.JPG"));
    ASSERT_TRUE(Carga());
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_TRUE(proc->Portada().isNull());
}

TEST_F(Arranque, ASecondStationOnThePlantIsRefusedAndTheMainProgramDoesNotCount) {
    InstanciaUnica principal("kstr2012", p.Dir());
    ASSERT_FALSE(principal.HayOtra());
    InstanciaUnica primera("TAV2012", p.Dir());
    ASSERT_TRUE(Carga(&primera));   // the main program running is no other station
    {
        InstanciaUnica segunda("TAV2012", p.Dir());
        EXPECT_FALSE(Carga(&segunda));
        EXPECT_EQ(proc->Estado(), salidaTav::Normal);
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(75, 0));
        EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
        // The settings were read before the check.
        EXPECT_EQ(k->Turnos.Numero(), 4);
    }
    // The first one runs on; a station on another plant folder is not refused.
    InstanciaUnica tercera("TAV2012", p.Dir());
    EXPECT_TRUE(tercera.HayOtra());
    test::PlantaTemporal otraPlanta;
    InstanciaUnica ajena("TAV2012", otraPlanta.Dir());
    EXPECT_FALSE(ajena.HayOtra());
}

TEST_F(Arranque, TheComLinesOfTheInstallationNameTheSerialDevices) {
    p.Escribe("ZUL/KTInstal.ZUL", "NivelSeguridad=1\r\nCOM3=/tmp/kstr-pty-3\r\nCOM25=/dev/x\r\n");
    ASSERT_TRUE(Carga());
    EXPECT_EQ(PuertoSerie::RutaDePuerto(3), "/tmp/kstr-pty-3");
    EXPECT_EQ(PuertoSerie::RutaDePuerto(4), "/dev/ttyS3");
    ASSERT_EQ(ui.Textos().size(), 1);   // the line it cannot take is named
    EXPECT_TRUE(ui.Textos()[0].contains("line 3: COM25=/dev/x"));
    AplicaPuertosSerie(InstalacionRec{});
}
