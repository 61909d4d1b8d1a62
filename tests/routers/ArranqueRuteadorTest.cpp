// A router's start: the station's start form with the router's differences; the damaged
// settings files that end it, the configuration database it works on, the second instance.
#include "core/db/ArchivoClave.h"
#include "platform/InstanciaUnica.h"
#include "routers/ApoyoRuteador.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Starts the routers on a temporary plant and checks what they accept, what they refuse and how
// they say so. A test writes or removes settings files first and then calls Arranca, which builds
// a new context k and a new proc and returns false when the router would end. State is therefore
// read from k and proc after the call, while messages pile up in ui until Limpia.
struct ArranqueRuteador : ::testing::Test, test::PlantaRuteador {};

QString Nombre(TipoRuteador t) { return Datos(t).programa; }

}  // namespace

TEST_F(ArranqueRuteador, DamagedSettingsFilesEndEachRouter) {
    struct Caso {
        const char* archivo;
        QByteArray contenido;   // empty: the file is removed
        // Each row damages one file, and the %1 is filled in when the plant exists, since its
        // folder is temporary.
        QString mensaje;        // %1 the settings folder
    } casos[] = {
        {"ZUL/KTDirec.ZUL", test::Lineas({"[image]", "x", "[JET4]"}), "Please update the %1KTDIREC.ZUL format!"},
        {"ZUL/KTDirec.ZUL", test::Lineas({"[JET4]", "x", "y"}), "Please update the %1KTDIREC.ZUL format!"},
        {"ZUL/KTCompa.ZUL", "Planta sin marca\r\n", "%1KTCompa.ZUL should be a Unicode file"},
        {"ZUL/KTCompa.ZUL", {}, "%1KTCompa.ZUL should be a Unicode file"},
        {"ZUL/KTLang.ZUL", "1\r\n0\r\n0\r\n1\r\n", "%1KTLang.ZUL must be Unicode"},
        // Two tables announced; the second table's header line reads 5.
        {"ZUL/KTLang.ZUL", test::Unicode({"1", "1", "0", "1", "0", "END", "5", "END"}), "%1KTLANG.ZUL Incorrecto\n\n1 <> 5"},
    };
    for (TipoRuteador tipo : TiposRuteador())
        for (const auto& c : casos) {
            // A new plant for each pair of router and case, so one damaged file cannot affect the
            // next start.
            test::PlantaRuteador otra;
            if (c.contenido.isEmpty()) QFile::remove(otra.Ruta(c.archivo));
            else otra.p.Escribe(c.archivo, c.contenido);
            // Names the router and the file in a failure, as the loop bodies share the same lines.
            SCOPED_TRACE(Nombre(tipo).toStdString() + " " + c.archivo);
            EXPECT_FALSE(otra.Arranca(tipo));
            // Damage ends with Error, unlike the refused second instance, which ends with Normal.
            EXPECT_EQ(otra.proc->Estado(), salidaTav::Error);
            ASSERT_FALSE(otra.ui.Mostrados.empty());
            EXPECT_EQ(otra.ui.Mostrados.back().texto, c.mensaje.arg(otra.Zul()));
            EXPECT_EQ(otra.ui.Mostrados.back().estilo, mb::Critical);
        }
}

TEST_F(ArranqueRuteador, BlanksAroundTheFirstItemAreAccepted) {
    p.Escribe("ZUL/KTDirec.ZUL", test::Lineas({"  [IMAGE] ", p.Dir() + "Image/", "[JET4]", p.Dir(), p.Dir()}));
    ASSERT_TRUE(Arranca(TipoRuteador::SQL)) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(k->Cnx.TipoCnx, kJet4);
}

TEST_F(ArranqueRuteador, TheOlderConfigurationDatabaseOnlyForTheExcelRouter) {
    // Placed beside the newer database, so each router has both to choose from.
    CreaBaseConfiguracion(Ruta("KSTR2001.MDB"), "");
    for (auto [tipo, base] : {std::pair{TipoRuteador::Excel, "KSTR2001"}, {TipoRuteador::SQL, "KSTR2012"},
                              {TipoRuteador::DDE, "KSTR2012"}}) {
        // Arranca replaces k on each pass, so the checks below see this router's choice and not
        // the previous one's.
        ASSERT_TRUE(Arranca(tipo)) << ui.Textos().join("|").toStdString();
        EXPECT_EQ(k->Dir.BaseConf, base) << Nombre(tipo).toStdString();
        EXPECT_TRUE(k->Cnx.StrCnxConf.contains("Data Source=" + p.Dir() + base + ".MDB;")) << k->Cnx.StrCnxConf.toStdString();
    }
    // On a server the Excel router keeps no stem; the folders still come from items 9 and 10.
    p.Escribe("ZUL/KTDirec.ZUL", test::Lineas({"[IMAGE]", "x", "[SQLSERVER]", "SRV", "CAT", "usr", "yyyy", "[JET4]",
                                                p.Dir() + "c/", p.Dir() + "d/"}));
    ASSERT_TRUE(Arranca(TipoRuteador::Excel));
    EXPECT_EQ(k->Dir.BaseConf, "");
    // Counting the lines from 1, the second [JET4] is item 8, so c/ is item 9 and d/ item 10.
    EXPECT_EQ(k->Cnx.DirConf, p.Dir() + "c/");
    EXPECT_EQ(k->Cnx.DirDatos, p.Dir() + "d/");
}

TEST_F(ArranqueRuteador, APasswordCharacterOutOfRangeIsToldInTheRoutersWords) {
    // Converted to the 1252 code page, the é is a single byte outside the admitted range.
    p.Escribe("ZUL/KSTRPASS.ZUL", "[" + A1252(QString::fromUtf8("ab\xc3\xa9")) + "]\r\n");
    for (auto [tipo, texto] : {std::pair{TipoRuteador::Excel, "El caracter [é] no es admitido"},
                               {TipoRuteador::SQL, "El caracter [é] no es admitido"},
                               {TipoRuteador::DDE, "Character [é] is not allowed"}}) {
        ui.Limpia();
        // The bad character is reported but does not end the start.
        ASSERT_TRUE(Arranca(tipo));
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].texto, QString::fromUtf8(texto));
        // The é is left out and the key is worked out from ab alone.
        EXPECT_EQ(k->Cnx.ClaveBD, DesprotegeClave("ab"));
    }
}

TEST_F(ArranqueRuteador, TextsOfTheSecondEditionReplaceTheItemBeforeThem) {
    // One language, table 0 with three groups, the second of the second edition.
    p.Escribe("ZUL/KTLang.ZUL", test::Unicode({"1", "0", "3", "1", "0", "001KT000Uno", "002KV000Otro", "003KT000Tres", "END"}));
    // Kept unchanged so that each pass edits the original text; after a pass with KV there would
    // be no Edicion=KT left to replace.
    const QString instal = Desde1252(p.Lee("ZUL/KTInstal.ZUL"));
    for (auto [edicion, item0, item1] : {std::tuple{"KT", "Uno", "Tres"}, {"KV", "Otro", "Tres"}}) {
        p.Escribe("ZUL/KTInstal.ZUL", A1252(QString(instal).replace("Edicion=KT", QString("Edicion=") + edicion)));
        ASSERT_TRUE(Arranca(TipoRuteador::Excel)) << ui.Textos().join("|").toStdString();
        // With KT the KV line is skipped, giving Uno and Tres. With KV, Otro takes the place of
        // Uno at item 0, and Tres still follows at item 1.
        EXPECT_EQ(k->Lang.T(0, 0), item0) << edicion;
        EXPECT_EQ(k->Lang.T(1, 0), item1) << edicion;
        EXPECT_EQ(k->Lang.T(2, 0), "") << edicion;   // the table ended before its last item
    }
}

TEST_F(ArranqueRuteador, ASecondDdeRouterIsRefused) {
    // Has to stay alive through the test, as it is the running router that segunda finds.
    InstanciaUnica primera("TavDDE2012", p.Dir());
    ASSERT_FALSE(primera.HayOtra());
    InstanciaUnica segunda("TavDDE2012", p.Dir());
    EXPECT_FALSE(Arranca(TipoRuteador::DDE, &segunda));
    // A second instance is an ordinary end, told with an exclamation and not as a critical error.
    EXPECT_EQ(proc->Estado(), salidaTav::Normal);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(75, 0));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    // Another router's instance does not count.
    InstanciaUnica otra("TavDDE2012", p.Dir() + "otra/");
    ui.Limpia();
    EXPECT_TRUE(Arranca(TipoRuteador::DDE, &otra)) << ui.Textos().join("|").toStdString();
}
