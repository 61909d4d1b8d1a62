// The converter's connection strings, its opening of a database and its report file.
#include "converter/schema/AjustesKvert.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Checks how connection strings are built, how text is cleaned, and where a failed opening is
// reported. OpenDBOK's failures take three routes here: a silent record in the report file, a
// repeated password prompt, or a warning box. InteraccionGuion supplies the typed answers and
// keeps what was shown, so a test can tell the routes apart. The report is read as raw bytes,
// which keeps its code page and line ends visible; a file that cannot be opened reads as empty.
QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ConnStrJET, EmptyPasswordStillEndsWithItsItem) {
    EXPECT_EQ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/p/a.mdb;Jet OLEDB:Database Password=;",
              ConnStrJET("/p/a.mdb", ""));
    // A path or password with ";" cannot add an item of its own.
    const QString s = ConnStrJET("/p/a;Provider=X.mdb", "a;b");
    EXPECT_EQ("/p/a;Provider=X.mdb", ado::ItemCadena(s, "Data Source"));
    EXPECT_EQ("a;b", ado::ItemCadena(s, "Jet OLEDB:Database Password"));
    // Had the path been written bare, its ";Provider=X.mdb" would read as a second Provider item.
    EXPECT_EQ("Microsoft.Jet.OLEDB.4.0", ado::ItemCadena(s, "Provider"));
}

TEST(ConnStrSQL, OnlyTheTwoEnginesByTheirExactNames) {
    // The password is empty, so both engines' strings must still carry their empty Password=; or
    // PWD=; item.
    const CamposServidor c{"SRV", "usr", ""};
    struct Caso {
        QString proveedor;
        QString esperado;
    } casos[] = {
        {"SQLSERVER",
         "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=SRV;User ID=usr;Password=;Initial Catalog=KSTR2012;"},
        {"SYBASE9", "Provider=ASAProv.90;ENG=SRV;UID=usr;PWD=;DBN=KSTR2012;"},
        {"Select one ...", kSinProveedor},
        {"sqlserver", kSinProveedor},
        {"", kSinProveedor},
    };
    for (const auto& k : casos) {
        // A new script for each case, so the count below holds only the messages of this call.
        InteraccionGuion ui;
        EXPECT_EQ(k.esperado, ConnStrSQL(k.proveedor, c, "KSTR2012", ui)) << k.proveedor.toStdString();
        const bool aviso = k.esperado == kSinProveedor;
        ASSERT_EQ(aviso ? 1u : 0u, ui.Mostrados.size()) << k.proveedor.toStdString();
        if (aviso) {
            EXPECT_EQ("ConnStrSql$\nPlease select a valid Provider in the MDB<-->SQL tab!", ui.Mostrados[0].texto);
            EXPECT_EQ(mb::Critical, ui.Mostrados[0].estilo);
        }
    }
}

TEST(LimpiaCampoTexto, TrimsThenBlanksQuotes) {
    // The trim runs before quotes become blanks, so blanks made from quotes stay: the quoted \" a
    // \" has nothing to trim and ends with two spaces on each side.
    const std::pair<QString, QString> casos[] = {
        {"  O'Brien  ", "O Brien"}, {"pulg\"", "pulg "}, {"\" a \"", "  a  "}, {"", ""}, {"sin nada", "sin nada"}};
    for (const auto& [entrada, salida] : casos) EXPECT_EQ(salida, LimpiaCampoTexto(entrada)) << entrada.toStdString();
}

class OpenDBOKTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Ends in a slash because the tests append file names directly.
    QString Dir() const { return dir.path() + "/"; }
};

TEST_F(OpenDBOKTest, ProviderFailureIsReportedSilentlyAndWithoutPassword) {
    ReporteKvert rep(Dir());
    // Constructing the report creates no file, so its existence later means that a record was
    // written.
    ASSERT_FALSE(QFile::exists(rep.Ruta()));
    InteraccionGuion ui;
    ado::Connection cnx;
    EXPECT_FALSE(OpenDBOK(ConnStrJET(Dir() + "falta.mdb", "Secreta1"), cnx, ui, rep));
    EXPECT_FALSE(cnx.IsOpen());
    EXPECT_TRUE(ui.Mostrados.empty());
    // Decoded from Windows-1252 before the comparison with Unicode text.
    const QString texto = Desde1252(Lee(rep.Ruta()));
    EXPECT_TRUE(texto.contains("Conver. OpenDBOK(Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Dir() +
                               "falta.mdb;Jet OLEDB:Database Password=;)\n\r\n"));
    EXPECT_TRUE(texto.contains(QString::number(ado::err::FalloNoEspecificado) + ".- "));
    EXPECT_TRUE(texto.endsWith("\r\nAction: Exit Function\r\n\r\n"));
    // One failure leaves one record.
    EXPECT_EQ(1, texto.count("Action:"));
    EXPECT_FALSE(texto.contains("Secreta1"));
    // The busy level must be back at zero on the failure path too.
    EXPECT_EQ(0, ui.nivelOcupado);
}

TEST_F(OpenDBOKTest, WrongPasswordIsAskedMaskedUntilItOpensOrTheAnswerIsEmpty) {
    const QString base = Dir() + "KSTR2012.MDB";
    CreaBaseConfiguracion(base, "BUENA");
    ReporteKvert rep(Dir());
    {
        InteraccionGuion ui;
        // Three attempts and two prompts: vieja from the string fails, mala fails, BUENA opens.
        ui.Escribe("mala");
        ui.Escribe("BUENA");
        ado::Connection cnx;
        EXPECT_TRUE(OpenDBOK(ConnStrJET(base, "vieja"), cnx, ui, rep));
        EXPECT_TRUE(cnx.IsOpen());
        ASSERT_EQ(2u, ui.Mostrados.size());
        for (const auto& m : ui.Mostrados) {
            EXPECT_EQ(InteraccionGuion::Tipo::Entrada, m.tipo);
            EXPECT_TRUE(m.texto.endsWith("Jet OLEDB:Database Password=;\nContraseña:")) << m.texto.toStdString();
            // Neither the password in the string nor one typed earlier may show up in a later
            // prompt.
            EXPECT_FALSE(m.texto.contains("vieja") || m.texto.contains("mala"));
        }
    }
    {
        InteraccionGuion ui;
        // An empty answer ends the loop after a single prompt, with the connection closed.
        ui.Escribe("");
        ado::Connection cnx;
        EXPECT_FALSE(OpenDBOK(ConnStrJET(base, "vieja"), cnx, ui, rep));
        EXPECT_FALSE(cnx.IsOpen());
        EXPECT_EQ(1u, ui.Mostrados.size());
    }
    // Neither run touched the report: a wrong password is a matter for the prompt only.
    EXPECT_FALSE(QFile::exists(rep.Ruta()));
}

TEST_F(OpenDBOKTest, OtherFailuresAreShownAsWarnings) {
    const QString base = Dir() + "basura.mdb";
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists but is no database, so neither the missing-file route nor the password route
    // applies.
    f.write(QByteArray(4096, 'x'));
    f.close();
    InteraccionGuion ui;
    ado::Connection cnx;
    ReporteKvert rep(Dir());
    EXPECT_FALSE(OpenDBOK(ConnStrJET(base, "Secreta1"), cnx, ui, rep));
    ASSERT_EQ(1u, ui.Textos().size());
    EXPECT_EQ(mb::Exclamation, ui.Mostrados[0].estilo);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Conver. OpenDBOK("));
    EXPECT_FALSE(ui.Textos()[0].contains("Secreta1"));
    EXPECT_FALSE(QFile::exists(rep.Ruta()));
}

TEST_F(OpenDBOKTest, ReportIsAppendedAcrossRunsInTheOldCodePageWithCrLf) {
    {
        ReporteKvert rep(Dir());
        ASSERT_TRUE(rep.Progreso("Kvert11a12 Finished"));
    }
    // The second object must add to the first one's record, not truncate it.
    ReporteKvert otro(Dir());   // a later run of the program
    ASSERT_TRUE(otro.Error("Conver. Kvert11a12.\r\nfuente\r\n3.- Año inválido", "Delete * from CAR", kAccionResumeNext));
    const QByteArray b = Lee(otro.Ruta());
    const QList<QByteArray> lineas = b.split('\n');
    // Every line ends in CR LF; the file ends with an empty line after each record.
    for (qsizetype i = 0; i + 1 < lineas.size(); ++i) EXPECT_TRUE(lineas[i].endsWith('\r')) << i;
    // Three pieces for the first record (a heading, the text, an empty line), seven for the second
    // (a heading, three message lines, the statement, the action, an empty line), and the empty
    // piece after the last LF.
    ASSERT_EQ(11, lineas.size());
    EXPECT_EQ("Kvert11a12 Finished\r", lineas[1]);
    EXPECT_EQ("\r", lineas[2]);
    // Compared as bytes: each accented letter takes one byte here, where UTF-8 would take two.
    EXPECT_EQ(QByteArray("3.- A\xF1o inv\xE1lido\r"), lineas[6]);   // Windows-1252
    EXPECT_EQ("Delete * from CAR\r", lineas[7]);
    EXPECT_EQ("Action: Resume Next\r", lineas[8]);
    EXPECT_TRUE(b.endsWith("Action: Resume Next\r\n\r\n"));
}

TEST_F(OpenDBOKTest, LegacyPasswordIsTheConvertersOwnSetting) {
    // Without a settings file in the folder the built-in value applies.
    EXPECT_EQ("TULIPERO", ClaveLegado(Dir()));
    QFile f(Dir() + "Kvert2012.ZUL");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; legacy database password\r\nClaveLegado = ROSAL\r\n");
    f.close();
    // The same folder now gives another value, so the setting is read again on this call. The
    // comment line, the blanks around "=" and the CR are not part of it.
    EXPECT_EQ("ROSAL", ClaveLegado(Dir()));
}

}  // namespace
}  // namespace kstr
