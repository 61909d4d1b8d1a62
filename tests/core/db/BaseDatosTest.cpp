// Opening connections the way every program does: the password prompt, the recovery of a
// damaged configuration database, the provider failures, and compaction with the password.
#include "core/db/BaseDatos.h"
#include "core/db/Esquema.h"
#include "platform/ClaveHash.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace kstr;

namespace {

struct Apertura : ::testing::Test {
    void SetUp() override {
        CosteHashReducido(true);
        lang.Dimensiona(1, 100, 10);
        lang.Pon(1, 81, 0, "Escriba la contraseña:");
        lang.Pon(1, 13, 4, "[T13]");
        lang.Pon(1, 14, 4, "[T14]");
        c.DirConf = dir.path() + "/";
        ruta = dir.path() + "/KSTR2012.MDB";
    }
    bool Abre(const QString& cadena) { return OpenDBOK(cadena, cnx, c, ui, lang); }
    // Nothing shown anywhere holds the password.
    void NadaMuestra(const QString& clave) {
        for (const auto& m : ui.Mostrados) EXPECT_FALSE(m.texto.contains(clave)) << m.texto.toStdString();
    }
    QTemporaryDir dir;
    QString ruta;
    ConexionRec c;
    TablaIdioma lang;
    InteraccionGuion ui;
    ado::Connection cnx;
};

QByteArray Bytes(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Apertura, WrongPasswordAsksWithTheMaskedStringUntilRightOrEmpty) {
    CreaBaseConfiguracion(ruta, "buena-77");
    c.ClaveBD = "vieja-55";
    ui.Escribe("mala-66");
    ui.Escribe("buena-77");
    EXPECT_TRUE(Abre(ConnStr(c, kJet4, ruta)));
    EXPECT_TRUE(cnx.IsOpen());
    EXPECT_EQ(c.ClaveBD, "buena-77");
    ASSERT_EQ(ui.Mostrados.size(), 2u);
    EXPECT_TRUE(ui.Mostrados[0].texto.contains("Jet OLEDB:Database Password=********;\nEscriba la contraseña:"));
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Entrada);
    NadaMuestra("vieja-55");
    NadaMuestra("mala-66");

    // An empty answer and a cancel both answer false and keep the password the run had.
    for (int cancela : {0, 1}) {
        ui.Limpia();
        c.ClaveBD = "vieja-55";
        if (cancela) ui.CancelaEntrada();
        else ui.Escribe("");
        EXPECT_FALSE(Abre(ConnStr(c, kJet4, ruta)));
        EXPECT_FALSE(cnx.IsOpen());
        EXPECT_EQ(c.ClaveBD, "vieja-55");
        EXPECT_EQ(ui.Mostrados.size(), 1u);
    }
}

TEST_F(Apertura, DamagedConfigurationIsRecoveredOnceAndKeptWhenItCannotBe) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x7f'));
    f.close();
    EXPECT_FALSE(Abre(ConnStr(c, kJet4, ruta)));
    ASSERT_EQ(ui.Textos().size(), 1);  // one recovery, one message
    EXPECT_TRUE(ui.Textos()[0].startsWith("Module1. OpenDBOK.\n\n"));
    EXPECT_TRUE(ui.Textos()[0].contains("[T14]"));
    EXPECT_EQ(QFileInfo(ruta).size(), 4096);  // the original is still there
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A file cut short whose lost pages were free space comes back from the compaction.
    QFile::remove(ruta);
    CreaBaseConfiguracion(ruta, "");
    {
        ado::Connection w;
        w.Open(ConnStr(c, kJet4, ruta));
        w.Execute("PRAGMA journal_mode=DELETE");
        w.Execute("INSERT INTO USU (USUCLAVE) VALUES ('ANA')");
        w.Execute("CREATE TABLE Relleno (B BLOB)");
        w.Execute("INSERT INTO Relleno VALUES (zeroblob(200000))");
        w.Execute("DROP TABLE Relleno");
    }
    QFile g(ruta);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite));
    g.resize(g.size() - 8192);
    g.close();
    const QByteArray danado = Bytes(ruta);
    ui.Limpia();
    EXPECT_TRUE(Abre(ConnStr(c, kJet4, ruta)));
    // It says what it did, and the damaged original is kept whole under a dated name.
    ASSERT_EQ(ui.Textos().size(), 1);
    const QStringList guardados = QDir(dir.path()).entryList({"KSTR2012.MDB.*.danado"}, QDir::Files);
    ASSERT_EQ(guardados.size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(guardados[0])) << ui.Textos()[0].toStdString();
    EXPECT_EQ(Bytes(dir.path() + "/" + guardados[0]), danado);
    ado::Recordset rs;
    rs.Open("SELECT USUCLAVE FROM USU", cnx);
    EXPECT_EQ(rs.Value(0).toString(), "ANA");
}

namespace {
// A file of `filas` rows of 300 characters with a page of rows zeroed; answers the rows lost.
int HojaConPaginaDanada(const QString& ruta, int filas, ado::Connection& c) {
    ado::CreaBaseArchivo(ruta, "");
    c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";");
    c.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, R TEXT)");
    c.BeginTrans();
    for (int k = 0; k < filas; ++k) c.Execute("INSERT INTO Datos (R) VALUES (?)", {QString(300, 'r')});
    c.CommitTrans();
    c.Execute("CREATE INDEX R_N ON Datos (R, N)");
    c.Execute("PRAGMA journal_mode=DELETE");
    ado::Recordset rs;
    rs.Open("SELECT pageno, ncell FROM dbstat WHERE name = 'Datos' AND pagetype = 'leaf' ORDER BY pageno", c);
    rs.Move(3);
    const qint64 pagina = rs.Value(0).toLongLong();
    const int celdas = rs.Value(1).toInt();
    rs.Close();
    c.Close();
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek((pagina - 1) * 4096);
    f.write(QByteArray(4096, '\0'));
    return celdas;
}
}  // namespace

TEST_F(Apertura, DamageAStatementMeetsIsRepairedWhenTheFileIsOpenedNext) {
    const QString hoja = dir.path() + "/P1.mdb";
    const int perdidas = HojaConPaginaDanada(hoja, 300, cnx);
    // The header is sound: it opens, and the first statement that reaches the page says so.
    ASSERT_TRUE(Abre(ConnStr(c, kJet4, hoja)));
    EXPECT_TRUE(ui.Mostrados.empty());
    try {
        ado::Recordset rs;
        rs.Open("SELECT sum(length(R)) FROM Datos WHERE N > 0", cnx);
        ADD_FAILURE() << "the damage went unnoticed";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::ArchivoDanado);
        EXPECT_TRUE(e.Descripcion().contains("'" + hoja + "'")) << e.what();
    }
    const QByteArray danado = Bytes(hoja);
    // The next opening takes the road of a file found damaged at open.
    ado::Connection otra;
    ASSERT_TRUE(OpenDBOK(ConnStr(c, kJet4, hoja), otra, c, ui, lang));
    ASSERT_EQ(ui.Textos().size(), 1);
    const QString t = ui.Textos()[0];
    const QStringList guardados = QDir(dir.path()).entryList({"P1.mdb.*.danado"}, QDir::Files);
    ASSERT_EQ(guardados.size(), 1);
    EXPECT_TRUE(t.startsWith("Module1. OpenDBOK.\n\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("3049.- ")) << t.toStdString();
    EXPECT_TRUE(t.contains(guardados[0])) << t.toStdString();
    EXPECT_TRUE(t.contains(QString("Datos: %1 saved, %2 lost").arg(300 - perdidas).arg(perdidas))) << t.toStdString();
    EXPECT_FALSE(t.contains("/.")) << "a hidden working copy is named: " << t.toStdString();
    ado::Recordset rs;
    rs.Open("SELECT count(*) FROM Datos", otra);
    EXPECT_EQ(rs.Value(0).toInt(), 300 - perdidas);
    // The connection still on the put-aside original never writes into it.
    EXPECT_THROW(cnx.Execute("INSERT INTO Datos (R) VALUES ('x')"), ErrorVB);
    EXPECT_EQ(Bytes(dir.path() + "/" + guardados[0]), danado);
    ui.Limpia();
    ado::Connection tercera;
    EXPECT_TRUE(OpenDBOK(ConnStr(c, kJet4, hoja), tercera, c, ui, lang));
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Apertura, ProviderFailuresAreShownByNumber) {
    c.ClaveBD = "pw-secreta";
    struct Caso { QString cadena; InteraccionGuion::Tipo tipo; QString fragmento; } casos[] = {
        {ConnStr(c, "[ORACLE]", "x"), InteraccionGuion::Tipo::Temporal, "-2147467259.- "},
        {ConnStr(c, kJet4, dir.path() + "/falta.mdb"), InteraccionGuion::Tipo::Temporal, "falta.mdb"},
        {ConnStr(c, kInformix10, "KSTR2012"), InteraccionGuion::Tipo::Mensaje, "[T13]"},
    };
    for (const auto& k : casos) {
        ui.Limpia();
        EXPECT_FALSE(Abre(k.cadena));
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].tipo, k.tipo);
        EXPECT_TRUE(ui.Mostrados[0].texto.contains(k.fragmento)) << ui.Mostrados[0].texto.toStdString();
        if (k.tipo == InteraccionGuion::Tipo::Temporal) {
            EXPECT_EQ(ui.Mostrados[0].segundos, 8);
        }
        NadaMuestra("pw-secreta");
    }
}

TEST_F(Apertura, CompactionGivesAFileWithoutPasswordTheCurrentOne) {
    CreaBaseTrabajo(ruta, "");
    c.ClaveBD = "nueva-12";
    EXPECT_TRUE(Abre(ConnStr(c, kJet4, ruta)));  // no password in the file: opens
    cnx.Close();
    ContraPone(ruta, c, ui);
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_EQ(ui.nivelOcupado, 0);
    ConexionRec otra = c;
    otra.ClaveBD = "";
    ado::Connection x;
    EXPECT_THROW(x.Open(ConnStr(otra, kJet4, ruta)), ErrorVB);
    x.Open(ConnStr(c, kJet4, ruta));
    EXPECT_TRUE(x.ExisteTabla("INFORME"));
    x.Close();
    // Another kind: nothing happens; a damaged file is reported and kept.
    otra.TipoCnx = kSqlServer;
    ContraPone(ruta, otra, ui);
    QFile f(dir.path() + "/rota.mdb");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'r'));
    f.close();
    ContraPone(dir.path() + "/rota.mdb", c, ui);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Module1. ContraPone.\n\n"));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_EQ(QFileInfo(dir.path() + "/rota.mdb").size(), 2048);
}

TEST_F(Apertura, OdbcDriversComeFromTheSettingsFile) {
    QFile f(dir.path() + "/KTOdbc.ZUL");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; drivers of this plant\r\n[SQLSERVER]=SQLite3\r\n[INFORMIX10]=\r\n");
    f.close();
    CargaControladoresOdbc(dir.path() + "/ktodbc.zul");
    c.ServidorDSN = "srv1";
    c.UsuarioBD = "kestrion";
    c.ClaveBD = "x";
    EXPECT_TRUE(Abre(ConnStr(c, kSqlServer, dir.path() + "/KSTR2012DATA")));
    EXPECT_EQ(cnx.Kind(), ado::Proveedor::SqlServer);
    EXPECT_FALSE(Abre(ConnStr(c, kInformix10, "KSTR2012")));
    ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "");
}

TEST(CopiasHuerfanas, StaleOnesAndThoseOfNoRunningRepairAreRemovedAndCounted) {
    QTemporaryDir dir;
    const QDateTime ahora = QDateTime::currentDateTime();
    struct Caso {
        QString ruta;
        int bytes;
        int horas;  // age
        bool quitada;
    } casos[] = {
        {"/.KSTR2012.MDB.compacta-9f", 1000, 5, true},
        {"/F1/M1/.P1.mdb.compacta-1a2b", 3000, 2, true},
        {"/F1/M1/.P1.mdb.compacta-1a2b-wal", 500, 2, true},
        {"/F1/M1/.P2.mdb.compacta-77", 400, 0, true},    // young, but no repair holds its folder
        {"/F1/M2/.P4.mdb.reparada-1f", 600, 0, false},   // young, in a folder a repair holds
        {"/F1/M2/.P4.mdb.repara-2e", 800, 2, true},      // old: gone even so
        {"/F1/M1/P1.mdb", 4096, 5, false},
        {"/F1/M1/P1.mdb.20240101-101010.danado", 4096, 5, false},
        {"/F1/M1/X/Y/.P3.mdb.compacta-55", 100, 5, false},  // deeper than any sheet
        // Temporary files of the settings writer left by a killed program.
        {"/ZUL/.GRAFPARM.ZUL.graba-a1B2c3", 700, 3, true},
        {"/ZUL/.SELEDATA.ZUL.graba-Zz9Yy8", 50, 0, false},   // maybe a write going on
        {"/ZUL/.KTTurn.ZUL.graba-abc", 10, 3, false},        // not a name the writer gives
        {"/ZUL/GRAFPARM.ZUL", 900, 3, false},
    };
    for (const auto& k : casos) {
        QDir().mkpath(QFileInfo(dir.path() + k.ruta).path());
        QFile f(dir.path() + k.ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(k.bytes, 'c'));
        f.flush();
        f.setFileTime(ahora.addSecs(-3600 * k.horas - 60), QFileDevice::FileModificationTime);
    }
    // A repair of another program at work in F1/M2 holds its folder as every repair does.
    const int carpeta = ::open(QFile::encodeName(dir.path() + "/F1/M2").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(carpeta, 0);
    ASSERT_EQ(::flock(carpeta, LOCK_SH), 0);
    const CopiasQuitadas q = QuitaCopiasHuerfanas({dir.path() + "/", dir.path() + "/"}, ahora);
    ::close(carpeta);
    EXPECT_EQ(q.archivos, 6);
    EXPECT_EQ(q.bytes, 6400);
    for (const auto& k : casos) EXPECT_EQ(QFileInfo::exists(dir.path() + k.ruta), !k.quitada) << k.ruta.toStdString();
}

TEST_F(Apertura, AFileHeldOpenElsewhereIsCompactedOnlyWhenTheUserWaitsAndItComesFree) {
    CreaBaseTrabajo(ruta, "");
    ado::Connection otra;
    otra.Open(ConnStr(c, kJet4, ruta));
    // Leave it: one question, nothing changed. Wait: once, then reported (still held).
    ui.Responde(Respuesta::Cancel);
    ContraPone(ruta, c, ui);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains(QString::number(ado::err::ArchivoEnUso))) << ui.Textos()[0].toStdString();
    EXPECT_EQ(ui.Mostrados[0].estilo & 0xF, mb::RetryCancel);
    ui.Limpia();
    bool cerrada = false;
    QTimer::singleShot(200, [&] {
        otra.Close();
        cerrada = true;
    });
    ui.Responde(Respuesta::Retry);
    ContraPone(ruta, c, ui);
    EXPECT_TRUE(cerrada);
    EXPECT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    // A zero-length configuration file is not replaced by an empty one.
    ui.Limpia();
    QFile z(ruta);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly | QIODevice::Truncate));
    z.close();
    EXPECT_FALSE(Abre(ConnStr(c, kJet4, ruta)));
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
}
