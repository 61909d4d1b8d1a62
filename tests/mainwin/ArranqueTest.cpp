#include "core/db/ArchivoClave.h"
#include "core/db/Conexion.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/Caratula.h"
#include "platform/InstanciaUnica.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include "support/EsperaQue.h"

#include <QFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// A temporary plant made from the shipped files, with a stand-in configuration database, and
// the start form over it answered from a script.
class Inicio : public ::testing::Test {
protected:
    void SetUp() override { p.Escribe("KSTR2012.MDB", "stand-in"); }
    Caratula& Forma(const QStringList& argumentos = {}, InstanciaUnica* instancia = nullptr) {
        ctx.Argumentos = argumentos;
        forma = std::make_unique<Caratula>(ctx, p.Dir(), instancia);
        return *forma;
    }
    // Runs the start-up and shows the form: the command-line mode runs on the first show.
    bool Arranca(const QStringList& argumentos = {}) {
        Caratula& f = Forma(argumentos);
        if (!f.Carga()) return false;
        f.show();
        QCoreApplication::processEvents();
        return true;
    }
    QString Zul() const { return p.Zul(); }
    // Texts the start-up had to show, with the password never among them.
    void SinClave(const QString& clave) {
        for (const auto& m : ui.Mostrados) EXPECT_FALSE(m.texto.contains(clave)) << m.texto.toStdString();
    }

    test::PlantaTemporal p;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
    std::unique_ptr<Caratula> forma;
};

QString Lineas(const QStringList& l) { return l.join("\r\n") + "\r\n"; }

// The one message a start shows on a plant folder without `falta` (a database is there);
// empty when the start went through or showed another number of messages.
QString MensajeSin(const char* falta, test::PlantaTemporal& otra) {
    otra.Escribe("KSTR2012.MDB", "x");
    QFile::remove(otra.Ruta(falta));
    InteraccionGuion g;
    KstrContexto k(g);
    Caratula f(k, otra.Dir(), nullptr);
    EXPECT_FALSE(f.Carga()) << falta;
    EXPECT_EQ(g.Mostrados.size(), 1u) << falta;
    return g.Mostrados.size() == 1 ? g.Mostrados[0].texto : QString();
}
}  // namespace

TEST_F(Inicio, FirstRunWritesTheDefaultsOnce) {
    ASSERT_TRUE(Forma().Carga()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Mostrados.empty());
    const QString d = p.Dir();
    EXPECT_EQ(Desde1252(p.Lee("ZUL/KTDirec.ZUL")),
              Lineas({"[IMAGE]", d + "Image/", "[JET4]", d, d, "[SQLSERVER]", "SERVER", "KSTR2012", "kestrion", "yyyy-mm-dd"}));
    EXPECT_EQ(Desde1252(p.Lee("ZUL/TavDirec.ZUL")), d + "TavConf2012.mdb\r\n");
    const QStringList log = Desde1252(p.Lee("ZUL/PathInit.ZUL")).split("\r\n");
    ASSERT_EQ(log.size(), 16);   // 15 lines and the empty text after the last line end
    EXPECT_EQ(log[1], "KTDIREC.ZUL initialized to");
    EXPECT_EQ(log[2], "[IMAGE]");
    EXPECT_EQ(log[12], "TAVDIREC.ZUL initialized to");
    EXPECT_EQ(log[13], d + "TavConf2012.mdb");
    EXPECT_EQ(log[14], "To reset put a <NEW> tag on the first line.");

    EXPECT_EQ(ctx.Dir.DirPrograma, d);
    EXPECT_EQ(ctx.Dir.DirParam, d + "ZUL/");
    EXPECT_EQ(ctx.Dir.DirCCC, d + "CCC/");
    EXPECT_EQ(ctx.NombreEmpresa, QString::fromUtf8("Planta de demostración"));
    EXPECT_EQ(ctx.Lang.Idioma, 1);
    EXPECT_EQ(ctx.Cnx.TipoCnx, kJet4);
    EXPECT_EQ(ctx.Cnx.StrCnxConf, ConnStr(ctx.Cnx, kJet4, d + "KSTR2012.MDB"));
    EXPECT_EQ(ctx.Cnx.StrCnxWork, ConnStr(ctx.Cnx, kJet4, d + "KSTRWORK.MDB"));
    EXPECT_EQ(ctx.Turnos.Numero(), 4);
    EXPECT_EQ(ctx.Visores.Extension.size(), 2);
    EXPECT_EQ(ctx.LargosClave.Producto, 16);
    EXPECT_EQ(ui.nivelOcupado, 0);
    EXPECT_EQ(forma->Timer1->interval(), 4000);
    EXPECT_TRUE(forma->Timer1->isActive());
    ASSERT_NE(forma->Image1->pixmap().width(), 0);
    EXPECT_EQ(forma->width(), forma->Image1->pixmap().width() + 6);

    const QByteArray kt = p.Lee("ZUL/KTDirec.ZUL"), tav = p.Lee("ZUL/TavDirec.ZUL"), pi = p.Lee("ZUL/PathInit.ZUL");
    KstrContexto otro(ui);
    Caratula segunda(otro, p.Dir(), nullptr);
    ASSERT_TRUE(segunda.Carga());
    EXPECT_EQ(p.Lee("ZUL/KTDirec.ZUL"), kt);
    EXPECT_EQ(p.Lee("ZUL/TavDirec.ZUL"), tav);
    EXPECT_EQ(p.Lee("ZUL/PathInit.ZUL"), pi);
}

TEST_F(Inicio, LowerCaseTagTriggersNothing) {
    p.Escribe("ZUL/PathInit.ZUL", "<new>\r\n");
    EXPECT_FALSE(Forma().Carga());
    EXPECT_FALSE(QFile::exists(Zul() + "KTDirec.ZUL"));
    EXPECT_EQ(p.Lee("ZUL/PathInit.ZUL"), "<new>\r\n");
    // Without KTDirec.ZUL the start ends with the file-error box that names it.
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Caratula. Form_Load\nkstr\n53.- "));
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith(" " + Zul() + "KTDIREC.ZUL"));
    EXPECT_EQ(forma->Estado(), salida::Error);
}

TEST_F(Inicio, ConnectionSettingsFirstItem) {
    p.Escribe("ZUL/PathInit.ZUL", "done\r\n");
    const QString d = p.Dir();
    struct Caso { QString primero; bool acepta; } casos[] = {{" [IMAGE] ", true}, {"[IMAGE]", true}, {"[IMAGEN]", false}, {"IMAGE", false}};
    for (const auto& c : casos) {
        ui.Limpia();
        p.Escribe("ZUL/KTDirec.ZUL", A1252(Lineas({c.primero, d + "Image/", "[JET4]", d, d})));
        EXPECT_EQ(Forma().Carga(), c.acepta) << c.primero.toStdString();
        if (!c.acepta) {
            ASSERT_EQ(ui.Textos(), QStringList{"Please update the " + Zul() + "KTDIREC.ZUL format!"});
            EXPECT_EQ(ui.Mostrados[0].estilo & 0x70, mb::Critical);
        }
    }
}

TEST_F(Inicio, MissingOrReadOnlyConfigurationDatabase) {
    ASSERT_TRUE(Forma().Carga());
    const QString base = p.Dir() + "KSTR2012.MDB";
    QFile::setPermissions(base, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ui.Limpia();
    EXPECT_FALSE(Forma().Carga());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "Caratula. Form_Load.\n\n" + base + "\n\n" + ctx.Lang.T(16, 4));
    EXPECT_EQ(ui.Mostrados[0].estilo & 0x70, mb::Exclamation);

    QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(base);
    ui.Limpia();
    EXPECT_FALSE(Forma().Carga());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, "Caratula. FormLoad\n" + base + "\n" + ctx.Lang.T(6, 5) + "\n" + ctx.Lang.T(7, 5) +
                                         " " + Zul() + "KTDIREC.ZUL");
    EXPECT_EQ(forma->Estado(), salida::Error);
}

TEST_F(Inicio, BrokenUnicodeFilesEndTheStart) {
    QStringList desordenado = DecodificaUnicode(p.Lee("ZUL/KTLang.ZUL"));
    desordenado[desordenado.indexOf("1", 5)] = "7";
    struct Caso { const char* archivo; QByteArray bytes; QString mensaje; } casos[] = {
        {"ZUL/KTCompa.ZUL", "Planta\r\n", "KTCompa.ZUL should be a Unicode file"},
        {"ZUL/KTLang.ZUL", "1\r\n0\r\n", "KTLang.ZUL must be Unicode"},
        {"ZUL/KTLang.ZUL", CodificaUnicode(desordenado), "KTLANG.ZUL Incorrecto\n\n1 <> 7"},
    };
    for (const auto& c : casos) {
        test::PlantaTemporal otra;
        otra.Escribe("KSTR2012.MDB", "x");
        otra.Escribe(c.archivo, c.bytes);
        InteraccionGuion g;
        KstrContexto k(g);
        Caratula f(k, otra.Dir(), nullptr);
        EXPECT_FALSE(f.Carga()) << c.archivo;
        EXPECT_EQ(g.Textos(), QStringList{otra.Zul() + c.mensaje});
        EXPECT_EQ(f.Estado(), salida::Error);
        EXPECT_EQ(g.nivelOcupado, 0);
    }
}

TEST_F(Inicio, MissingSettingsFileNamesTheConnectionFile) {
    for (const char* falta : {"ZUL/KTTurn.ZUL", "ZUL/KTViewer.ZUL", "ZUL/CARATULA1.JPG", "ZUL/PathInit.ZUL"}) {
        test::PlantaTemporal otra;
        const QString t = MensajeSin(falta, otra);
        ASSERT_FALSE(t.isEmpty()) << falta;
        EXPECT_TRUE(t.startsWith("Caratula. Form_Load\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("53.- ")) << t.toStdString();
        EXPECT_TRUE(t.contains(QString(falta).mid(4))) << t.toStdString();
        EXPECT_TRUE(t.endsWith(otra.Zul() + "KTDIREC.ZUL")) << t.toStdString();
    }
}

// Each message names exactly the file that is missing, and no file that is there.
TEST_F(Inicio, MissingFileIsTheOneTheMessageNames) {
    const char* archivos[] = {"ZUL/KTCompa.ZUL", "ZUL/KTLang.ZUL", "ZUL/KTTurn.ZUL", "ZUL/KTViewer.ZUL",
                              "ZUL/CARATULA1.JPG", "ZUL/PathInit.ZUL"};
    for (const char* falta : archivos) {
        test::PlantaTemporal otra;
        const QString t = MensajeSin(falta, otra);
        ASSERT_FALSE(t.isEmpty()) << falta;
        EXPECT_TRUE(t.contains(otra.Ruta(falta) + "\n")) << t.toStdString();
        EXPECT_FALSE(t.contains("KSTR2012.MDB")) << t.toStdString();
        for (const char* otro : archivos) {
            if (QString(otro) == falta) continue;
            EXPECT_FALSE(t.contains(QString(otro).mid(4))) << falta << ": " << t.toStdString();
        }
    }
}

TEST_F(Inicio, PasswordFileWithABadCharacterStillStarts) {
    GrabaArchivoClave(Zul() + "KSTRPASS.ZUL", "s3cr3t");
    QByteArray b = p.Lee("ZUL/KSTRPASS.ZUL");
    b.insert(4, '\x07');
    p.Escribe("ZUL/KSTRPASS.ZUL", b);
    ASSERT_TRUE(Forma().Carga());
    EXPECT_EQ(ui.Textos(), QStringList{"El caracter [\x07] no es admitido"});
    EXPECT_EQ(ctx.Cnx.ClaveBD.size(), 6);
    SinClave(ctx.Cnx.ClaveBD);

    ui.Limpia();
    QFile::remove(Zul() + "KSTRPASS.ZUL");
    ASSERT_TRUE(Forma().Carga());
    EXPECT_EQ(ctx.Cnx.ClaveBD, "");
}

TEST_F(Inicio, InstallationSettingsAndAnUnknownDatabaseKind) {
    p.Escribe("ZUL/KTInstal.ZUL", "Edicion=KV\r\nNivelSeguridad=2\r\nMuestraBannerValor=quizas\r\nClaveInicial=x\r\n");
    p.Escribe("ZUL/PathInit.ZUL", "done\r\n");
    p.Escribe("ZUL/KTDirec.ZUL", A1252(Lineas({"[IMAGE]", "/img/", "[ORACLE]", "srv"})));
    ASSERT_TRUE(Forma().Carga());
    EXPECT_EQ(ctx.Inst.Edicion, "KV");
    EXPECT_EQ(ctx.Inst.NivelSeguridad, 2);
    EXPECT_FALSE(ctx.Inst.MuestraBannerValor);
    EXPECT_EQ(ctx.Inst.ClaveInicial, "x");
    EXPECT_EQ(ctx.Cnx.StrCnxConf, "");
    ASSERT_EQ(ui.Mostrados.size(), 2u);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("line 3: MuestraBannerValor=quizas"));
    EXPECT_TRUE(ui.Mostrados[1].texto.contains("[ORACLE]"));
    EXPECT_TRUE(ui.Mostrados[1].texto.contains(Zul() + "KTDIREC.ZUL"));
}

TEST_F(Inicio, ADamagedInstallationFileEndsTheStartNamingIt) {
    const QByteArray bien = p.Lee("ZUL/KTInstal.ZUL");
    const QByteArray casos[] = {"", bien.left(bien.size() / 2), QByteArray(64, '\0') + bien};
    for (const QByteArray& b : casos) {
        test::PlantaTemporal otra;
        otra.Escribe("KSTR2012.MDB", "x");
        otra.Escribe("ZUL/KTInstal.ZUL", b);
        InteraccionGuion g;
        KstrContexto k(g);
        Caratula f(k, otra.Dir(), nullptr);
        EXPECT_FALSE(f.Carga());
        ASSERT_EQ(g.Mostrados.size(), 1u);
        EXPECT_TRUE(g.Mostrados[0].texto.startsWith("Caratula. Form_Load\nkstr\n13.- ")) << g.Mostrados[0].texto.toStdString();
        EXPECT_TRUE(g.Mostrados[0].texto.contains(otra.Zul() + "KTInstal.ZUL is damaged")) << g.Mostrados[0].texto.toStdString();
        EXPECT_EQ(g.Mostrados[0].estilo, mb::Critical);
        EXPECT_EQ(f.Estado(), salida::Error);
        EXPECT_EQ(g.nivelOcupado, 0);
    }
}

TEST_F(Inicio, StaleTemporaryFilesOfTheSettingsWriterAreRemovedAndCounted) {
    const QDateTime ahora = QDateTime::currentDateTime();
    struct Caso {
        const char* ruta;
        int horas;
    } casos[] = {{"ZUL/.GRAFPARM.ZUL.graba-aB3dE6", 2}, {"ZUL/.KTDirec.ZUL.graba-Q1w2E3", 30},
                 {"ZUL/.SELEDATA.ZUL.graba-zzzzzz", 0}};
    for (const auto& c : casos) {
        p.Escribe(c.ruta, QByteArray(100000, 'g'));
        QFile f(p.Ruta(c.ruta));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(ahora.addSecs(-3600 * c.horas - 60), QFileDevice::FileModificationTime);
    }
    ASSERT_TRUE(Forma().Carga()) << ui.Textos().join("|").toStdString();
    EXPECT_FALSE(QFile::exists(p.Ruta(casos[0].ruta)));
    EXPECT_FALSE(QFile::exists(p.Ruta(casos[1].ruta)));
    EXPECT_TRUE(QFile::exists(p.Ruta(casos[2].ruta)));   // young: maybe a write going on
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("2 leftover temporary files")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("(0.2 MB freed)")) << ui.Mostrados[0].texto.toStdString();
}

TEST_F(Inicio, LanguageOfTheFileChoosesTheSplash) {
    GrabaIdiomaActual(Zul() + "KTLang.ZUL", 2);
    QFile::remove(Zul() + "CARATULA1.JPG");
    ASSERT_TRUE(Forma().Carga());
    EXPECT_EQ(ctx.Lang.Idioma, 2);
    EXPECT_EQ(ctx.Lang.T(0, 2), "OK");
}

// ---- command line ----

TEST(ModoComando, FieldOneTrimmedAndUpperCased) {
    struct Caso { QStringList args; ModoComando modo; } casos[] = {
        {{" rbitaco ,a@b,D"}, ModoComando::Bitacoras}, {{"RDEFECT,x@y,M"}, ModoComando::Defectos},
        {{"rHabilid"}, ModoComando::Habilidad},        {{"password"}, ModoComando::Configurador},
        {{"PASSWORD", "x"}, ModoComando::Normal},       {{"otra", "cosa"}, ModoComando::Normal},
        {{}, ModoComando::Normal},                      {{"RBITACO2"}, ModoComando::Normal},
        {{",RBITACO"}, ModoComando::Normal},
    };
    for (const auto& c : casos) EXPECT_EQ(ModoDeComando(c.args), c.modo) << c.args.join(' ').toStdString();
}

TEST_F(Inicio, UnattendedReportRunsWithoutTheMainWindow) {
    int principales = 0;
    ctx.Ventanas.RegistraPrincipal([&](KstrContexto&) { ++principales; return new QWidget; });
    QString modo;
    int16_t minimo = 0;
    ctx.Ventanas.Registra(kVentanaBitacoras, [&](KstrContexto& c, const QString& m) {
        modo = m;
        minimo = c.GrafParm.MinimoHab;
    });
    ctx.GrafParm.MinimoHab = 77;
    ASSERT_TRUE(Arranca({" rbitaco ,a@b,D"}));
    ESPERA_QUE(forma->Estado().has_value());
    EXPECT_EQ(*forma->Estado(), salida::Normal);
    EXPECT_EQ(modo, "AUTO");
    EXPECT_EQ(minimo, 2);   // the settings were read before the report
    EXPECT_FALSE(forma->Timer1->isActive());
    EXPECT_EQ(principales, 0);
}

TEST_F(Inicio, ReportOrConfiguratorNotInThisBuild) {
    for (const char* modo : {"RDEFECT", "RHABILID", "PASSWORD"}) {
        ui.Limpia();
        ASSERT_TRUE(Arranca({modo}));
        ESPERA_QUE(forma->Estado().has_value());
        EXPECT_EQ(*forma->Estado(), salida::SinVentana) << modo;
        ASSERT_EQ(ui.Mostrados.size(), 1u) << modo;
        EXPECT_TRUE(ui.Mostrados[0].texto.contains("KTC") || ui.Mostrados[0].texto.contains("RDefect") ||
                    ui.Mostrados[0].texto.contains("RHabilid"));
        EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(0, 90).arg(QString(modo) == "RDEFECT"    ? kVentanaDefectos
                                                              : QString(modo) == "RHABILID" ? kVentanaHabilidad
                                                                                             : kVentanaConfigurador));
    }
}

TEST_F(Inicio, ConfiguratorModeComparesThePasswordExactly) {
    GrabaArchivoClave(Zul() + "KSTRPASS.ZUL", "s3cr3t");
    QStringList comandos;
    ctx.Ventanas.Registra(kVentanaConfigurador, [&](KstrContexto&, const QString& c) { comandos << c; });
    int principales = 0;
    ctx.Ventanas.RegistraPrincipal([&](KstrContexto&) { ++principales; return new QWidget; });
    struct Caso { std::optional<QString> escrito; int aperturas; } casos[] = {
        {QString("s3cr3t"), 1}, {QString("S3CR3T"), 0}, {QString("s3cr3t "), 0}, {std::nullopt, 0},
    };
    for (const auto& c : casos) {
        comandos.clear();
        ui.Limpia();
        if (c.escrito) ui.Escribe(*c.escrito);
        else ui.CancelaEntrada();
        ASSERT_TRUE(Arranca({"Password"}));
        ESPERA_QUE(forma->Estado().has_value());
        EXPECT_EQ(*forma->Estado(), salida::Normal);
        EXPECT_EQ(comandos.size(), c.aperturas);
        if (c.aperturas) {
            EXPECT_EQ(comandos[0], "");
        }
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Entrada);
        EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(87, 44));
        EXPECT_EQ(ui.Mostrados[0].titulo, ctx.Lang.T(0, 44));
        EXPECT_EQ(ui.Mostrados[0].estilo, 1);   // masked entry
        EXPECT_FALSE(forma->isVisible());
        SinClave("s3cr3t");
    }
    EXPECT_EQ(principales, 0);
}

TEST_F(Inicio, ConfiguratorModeIsRefusedWithoutADatabasePassword) {
    int aperturas = 0;
    ctx.Ventanas.Registra(kVentanaConfigurador, [&](KstrContexto&, const QString&) { ++aperturas; });
    ui.Escribe("");
    ASSERT_TRUE(Arranca({"PASSWORD"}));
    ESPERA_QUE(forma->Estado().has_value());
    EXPECT_EQ(*forma->Estado(), salida::Error);
    EXPECT_EQ(aperturas, 0);
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(1, 90).arg(Zul() + "KSTRPASS.ZUL")});
    EXPECT_EQ(ui.Pendientes(), 1u);   // nobody was asked for a password
}

TEST_F(Inicio, SplashHandsOverOnAKeyAClickOrTheTimer) {
    QWidget* principal = nullptr;
    ctx.Ventanas.RegistraPrincipal([&](KstrContexto&) { return principal = new QWidget; });
    for (int forma_ = 0; forma_ < 3; ++forma_) {
        principal = nullptr;
        ASSERT_TRUE(Arranca({"otra cosa"}));
        EXPECT_EQ(forma->Modo(), ModoComando::Normal);
        EXPECT_FALSE(forma->Estado().has_value());
        EXPECT_TRUE(forma->isVisible());
        if (forma_ == 0) QTest::keyClick(forma.get(), Qt::Key_A);
        else if (forma_ == 1) QTest::mouseClick(forma->Image1, Qt::LeftButton);
        else forma->Timer1->start(1);
        ESPERA_QUE(principal != nullptr);
        EXPECT_TRUE(principal->isVisible());
        EXPECT_FALSE(forma->isVisible());
        EXPECT_FALSE(forma->Estado().has_value());
        principal->close();   // closing the main window ends the program
        ESPERA_QUE(forma->Estado().has_value());
        EXPECT_EQ(*forma->Estado(), salida::Normal);
    }
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Inicio, NoMainWindowInThisBuild) {
    ASSERT_TRUE(Arranca());
    std::optional<int> terminado;
    QObject::connect(forma.get(), &Caratula::Termina, [&](int e) { terminado = e; });
    forma->close();
    ASSERT_TRUE(terminado.has_value());
    EXPECT_EQ(*terminado, salida::SinVentana);
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(0, 90).arg(kVentanaPrincipal)});
}

TEST_F(Inicio, SecondInstanceAsksAndCancelEndsOnlyTheNewOne) {
    InstanciaUnica primera("kstr2012-prueba", p.Dir());
    ASSERT_FALSE(primera.HayOtra());
    {
        InstanciaUnica nueva("kstr2012-prueba", p.Dir());
        Caratula& f = Forma({}, &nueva);
        EXPECT_FALSE(f.Carga());
        EXPECT_EQ(f.Estado(), salida::Normal);
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(75, 0));
        EXPECT_EQ(ui.Mostrados[0].estilo, mb::OKCancel | mb::Exclamation | mb::DefaultButton2);
    }
    // The first one still runs, and a start on another plant folder is not asked.
    InstanciaUnica tercera("kstr2012-prueba", p.Dir());
    EXPECT_TRUE(tercera.HayOtra());
    test::PlantaTemporal otraPlanta;
    InstanciaUnica ajena("kstr2012-prueba", otraPlanta.Dir());
    EXPECT_FALSE(ajena.HayOtra());

    ui.Limpia();
    ui.Responde(Respuesta::OK);
    InstanciaUnica otra("kstr2012-prueba", p.Dir());
    EXPECT_TRUE(Forma({}, &otra).Carga());
    EXPECT_EQ(ui.Mostrados.size(), 1u);
}

// Qt's standard buttons, the file dialog's kinds of entry and Qt's names of months speak the
// interface language.
TEST(TraduccionQt, StandardButtonsFollowTheInterfaceLanguage) {
    const QFileInfo carpeta(QDir::tempPath());
    ASSERT_TRUE(InstalaTraduccionQt(1)) << "Qt's translations (qt6-translations-l10n) are missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    EXPECT_EQ(QFileIconProvider().type(carpeta), "Carpeta");
    EXPECT_EQ(QLocale().monthName(12), "diciembre");
    ASSERT_TRUE(InstalaTraduccionQt(2));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(QFileIconProvider().type(carpeta), "Folder");
    EXPECT_EQ(QLocale().monthName(12), "December");
    QLocale::setDefault(QLocale::system());
}
