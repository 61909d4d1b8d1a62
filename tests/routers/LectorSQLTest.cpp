// The SQL router's reader: its placeholders, the newest day file, and reads for real through
// the SQLite ODBC driver from a database a channel names, into the data sheet.
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/ApoyoLectores.h"
#include "routers/ApoyoRuteador.h"
#include "routers/LectorSQL.h"
#include "routers/TavRuteador.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <utime.h>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <pwd.h>
#include <unistd.h>

using namespace kstr;

namespace {

// Writes a one-byte file and gives it `cuando` as access and modification time, in whole seconds.
// An ASSERT that fails here leaves only this helper, so the calling test still goes on.
void Toca(const QString& ruta, const QDateTime& cuando) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // The close must come before utime: flushing the byte later would stamp the file with the
    // current time again.
    f.close();
    utimbuf t{time_t(cuando.toSecsSinceEpoch()), time_t(cuando.toSecsSinceEpoch())};
    ASSERT_EQ(utime(ruta.toLocal8Bit().constData(), &t), 0);
}

}  // namespace

// Only the first occurrence of a placeholder is replaced, and its case must match. The time goes
// in three minutes behind the given one, here back across midnight (00:01:30 gives 23:58:30),
// while the date stays that of the given moment: 240201.
TEST(Placeholders, ReplacedOnceEach) {
    const QDateTime t(QDate(2024, 2, 1), QTime(0, 1, 30));
    const std::array<QString, 3> sin{};
    struct Caso {
        const char *antes, *despues;
    } casos[] = {
        {"SELECT V FROM T WHERE H > '*NOWTIME*'", "SELECT V FROM T WHERE H > '23:58:30'"},
        {"D='*NOWDATE*' OR D='*NOWDATE*'", "D='240201' OR D='*NOWDATE*'"},
        {"*nowdate*", "*nowdate*"},
        {"FROM [*RSVIEW2*]", "FROM []"},   // no folder for the line: empty
    };
    for (const auto& c : casos) EXPECT_EQ(Interpreta(c.antes, t, sin, {}), c.despues) << c.antes;
}

// The newest file is chosen by modification time among the names made of yyMMdd, one free
// character and W.DBF. What goes into the query is the name without its extension.
TEST(Placeholders, TheNewestDayFileOfALine) {
    QTemporaryDir dir;
    const QString linea = dir.path() + "/linea2/";
    QDir().mkpath(linea);
    const QDateTime t(QDate(2024, 1, 31), QTime(9, 0));
    Toca(linea + "240131AW.DBF", t.addSecs(-600));
    Toca(linea + "240131BW.DBF", t.addSecs(-60));
    Toca(linea + "240130CW.DBF", t);   // another day
    Toca(linea + "240131DX.DBF", t);   // another kind
    // The placeholder's number is one above the index: RSVIEW2 reads entry 1.
    std::array<QString, 3> carpetas{QString(), linea, QString()};
    QStringList avisos;
    const auto avisa = [&](const QString& a) { avisos << a; };
    EXPECT_EQ(Interpreta("SELECT * FROM *RSVIEW2*", t, carpetas, avisa), "SELECT * FROM 240131BW");
    // Touching AW again makes it newer than BW, so the answer flips although B sorts after A. Each
    // call looks at the folder anew.
    Toca(linea + "240131AW.DBF", t);
    EXPECT_EQ(Interpreta("*RSVIEW2*", t, carpetas, avisa), "240131AW");
    EXPECT_TRUE(avisos.isEmpty());
    // No file of that day: empty, and said.
    EXPECT_EQ(Interpreta("*RSVIEW2*", t.addDays(1), carpetas, avisa), "");
    // Exactly one warning also shows that the two calls that found a file stayed silent. The
    // pattern in it carries the day asked for, 240201, and not that of the files present.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith("Archivos de tipo 240201?W.DBF encontrados en la ruta " + linea));
}

namespace {

// Joins a source database with the acquisition configuration that points to it. Tests add their
// channels with Canal first and then call Ventana, because the channels are taken when the window
// starts polling; Hoja reads back what was written.
struct LeeSQL : ::testing::Test, test::PlantaRuteador {
    LeeSQL() {
        // The source: an SQLite file the channels reach through the SQLite ODBC driver.
        fuente = p.Dir() + "medidas.db";
        ado::CreaBaseArchivo(fuente, "");
        ado::Connection f;
        f.Open(ConnStr(ConexionRec{}, kJet4, fuente));
        f.Execute("CREATE TABLE LECTURAS (VALOR TEXT, MAQ TEXT, FECHA TEXT)");
        // The dates are text with the year first, so sorting them as text gives time order. The
        // newest row is M1's 10.02 mm and the oldest M2's 9.5, which lets ORDER BY decide which
        // one a channel reads.
        f.Execute("INSERT INTO LECTURAS VALUES ('10.02 mm', 'M1', '2024-01-01 10:00')");
        f.Execute("INSERT INTO LECTURAS VALUES ('9.5', 'M2', '2024-01-01 09:00')");
        f.Close();
        // A sheet F1/M1/P1 and F1/M2/P1 with the column DIAM.
        test::HojasPrueba(p.Dir(), {"DIAM"});
        CreaBaseAdquisicion(TavConf(), "");
        tav.Open(ConnStr(ConexionRec{}, kJet4, TavConf()));
        // A new database has clock rows without an interval; this gives each of them one.
        tav.Execute("UPDATE SQLRELOJ SET INTER = 1");
    }
    // Puts a channel on clock 1, so one click on that clock's button reads them all. The fixed
    // keys match the sheets made above; `maqui` is either a machine key or "@" and the name of a
    // result column holding it.
    void Canal(int puerto, const QString& cs, const QString& rs, const QString& maqui, bool cocap = false) {
        tav.Execute("INSERT INTO SQLCONFI (PUERT, Descr, SQLCS, SQLRS, Estac, Maqui, Produ, Forma, Carac, Opera, RELOJ, "
                    "CoCap) VALUES (?, 'C', ?, ?, 'E1', ?, 'P1', 'F1', 'DIAM', 'ADMIN', 1, ?)",
                    {puerto, cs, rs, maqui, cocap});
    }
    // Returns the rows of a machine's sheet as "operator|value" in the order of N, and an empty
    // list when nothing was written.
    QStringList Hoja(const QString& m) {
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, p.Dir() + "F1/" + m + "/P1.MDB"));
        ado::Recordset rs;
        rs.Open("SELECT OPERADOR, DIAM FROM Datos ORDER BY N", c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString() + "|" + rs.Value(1).toString();
        return r;
    }
    // Form_Load has to precede cmdAbre_Click, which toggles polling, so a single click leaves it
    // running. EXPECT is used because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TavRuteador> Ventana() {
        EXPECT_TRUE(Arranca(TipoRuteador::SQL));
        k->EnArranque = false;
        auto w = std::make_unique<TavRuteador>(*k);
        w->Form_Load();
        w->cmdAbre_Click();
        return w;
    }
    QString fuente;
    ado::Connection tav;
};

}  // namespace

// A channel takes just the first row of its result: each sheet ends up with one line although both
// queries return two rows. The second channel reaches the same driver with a provider prefix in
// its connection string.
TEST_F(LeeSQL, AChannelsQueryIsReadThroughTheOdbcDriverAndWritten) {
    const QString cs = "Driver=SQLite3;Database=" + fuente + ";";
    Canal(1, cs, "SELECT VALOR FROM LECTURAS ORDER BY FECHA DESC", "M1");
    // The machine key from the row's column MAQ.
    Canal(2, "Provider=MSDASQL;" + cs, "SELECT VALOR, MAQ FROM LECTURAS ORDER BY FECHA", "@MAQ");
    auto w = Ventana();
    // Entry 0 is not a channel, so two channels give three entries.
    ASSERT_EQ(w->Canales.FuenteDato.size(), 3u);
    // Drops what the start may have shown, so that only messages of the read are counted.
    ui.Limpia();
    w->bReloj_Click(1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Hoja("M1"), QStringList({"ADMIN|10.02"}));
    EXPECT_EQ(Hoja("M2"), QStringList({"ADMIN|9.5"}));
    const QStringList lineas = w->TextoGraba().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    // The monitor line shows the text as read, unit included, while the sheet got 10.02. Three
    // blanks and eight characters of value fill these eleven positions.
    EXPECT_EQ(lineas[0].mid(83, 11), "   10.02 mm");
    // The machine field starts at 49: 31 positions of heading, then operator and form of 8 each
    // with a blank after them. It shows the key from the row and not "@MAQ".
    EXPECT_EQ(lineas[1].mid(49, 8), "M2      ");
}

// The failing channels stand before and between the others, so the last one being written proves
// that no failure ends the round. Of the six, channels 1, 2 and 5 give a message.
TEST_F(LeeSQL, AFailingChannelIsToldWithItsPasswordMaskedAndTheNextIsRead) {
    const QString cs = "Driver=SQLite3;Database=" + fuente + ";";
    Canal(1, cs + "PWD=secreta-9;", "SELECT NADA FROM NINGUNA WHERE D = '*NOWDATE*'", "M1");
    Canal(2, cs, "SELECT VALOR, MAQ FROM LECTURAS", "@FALTA");   // a reference column that is not there
    Canal(3, cs, "SELECT VALOR FROM LECTURAS WHERE 0", "M1", true);   // no row: skipped silently
    Canal(4, cs, "SELECT '   ' FROM LECTURAS", "M1");                  // a blank value: nothing passed on
    Canal(5, cs, "SELECT NADA FROM NINGUNA", "M1", true);
    Canal(6, cs, "SELECT VALOR FROM LECTURAS ORDER BY FECHA DESC", "M1");
    auto w = Ventana();
    ui.Limpia();
    w->bReloj_Click(1);
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 3) << t.join("\n---\n").toStdString();
    EXPECT_TRUE(t[0].startsWith("TavSQL. bReloj_Click 1 " + k->T(13) + " 1\nSQLCS: ")) << t[0].toStdString();
    EXPECT_FALSE(t[0].contains("secreta-9"));
    // The message carries the query after its placeholder was replaced.
    EXPECT_TRUE(t[0].contains("SQLRS: SELECT NADA FROM NINGUNA WHERE D = '" + QDate::currentDate().toString("yyMMdd") + "'"))
        << t[0].toStdString();
    EXPECT_TRUE(t[1].contains(" 2\nSQLCS: ")) << t[1].toStdString();
    // With capture control the raw texts and their companions.
    EXPECT_TRUE(t[2].contains("SQLCS: " + cs + ", " + cs + "C\nSQLRS: SELECT NADA FROM NINGUNA, SELECT NADA FROM NINGUNAC\n\n"))
        << t[2].toStdString();
    for (const auto& m : ui.Mostrados) {
        EXPECT_EQ(m.tipo, InteraccionGuion::Tipo::Temporal);
        EXPECT_EQ(m.segundos, 6);
    }
    // Only the last channel was written.
    EXPECT_EQ(Hoja("M1"), QStringList({"ADMIN|10.02"}));
    EXPECT_TRUE(w->Reloj[1]->isActive());   // the clock goes on
}

namespace {

// A PostgreSQL server of its own in a temporary folder on a free port of 127.0.0.1, stopped
// when the test ends. Run as the server's own user when the test runs as root.
class ServidorPostgres {
public:
    // An early return or a failed command leaves listo_ false, and the test is then skipped
    // instead of failing.
    ServidorPostgres() {
        const QStringList versiones = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (versiones.isEmpty()) return;
        bin_ = "/usr/lib/postgresql/" + versiones.last() + "/bin/";
        if (!QFile::exists(bin_ + "initdb")) return;
        QTcpServer libre;
        // Port 0 lets the system pick a free one; the socket is closed so that the server can bind
        // that number.
        libre.listen(QHostAddress::LocalHost, 0);
        puerto_ = libre.serverPort();
        libre.close();
        // PostgreSQL refuses to run as root. The temporary folder is handed to its user, who could
        // not enter it otherwise, and como_ goes before each command.
        if (geteuid() == 0) {
            const passwd* pg = getpwnam("postgres");
            if (!pg || chown(dir_.path().toLocal8Bit().constData(), pg->pw_uid, pg->pw_gid) != 0) return;
            como_ = {"runuser", "-u", "postgres", "--"};
        }
        // The server starts only if initdb succeeded, and -w waits until it accepts connections.
        // The data sits in a subfolder, with the log and the socket beside it.
        listo_ = Corre({bin_ + "initdb", "-D", dir_.path() + "/d", "-U", "kstr", "--auth=trust", "-E", "UTF8"}) &&
                 Corre({bin_ + "pg_ctl", "-D", dir_.path() + "/d", "-o",
                        "-p " + QString::number(puerto_) + " -k " + dir_.path() + " -h 127.0.0.1", "-l",
                        dir_.path() + "/log", "-w", "start"});
    }
    // This body runs before the members are destroyed, so the server stops while its folder still
    // exists. An immediate stop is enough for data that is thrown away.
    ~ServidorPostgres() {
        if (listo_) Corre({bin_ + "pg_ctl", "-D", dir_.path() + "/d", "-m", "immediate", "stop"});
    }
    bool Listo() const { return listo_; }
    QString Cadena() const {
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + QString::number(puerto_) +
               ";Database=postgres;Uid=kstr;";
    }

private:
    // The arguments are bound by reference, so start sees the list after takeFirst has removed the
    // program. A failed start, a crash, a non-zero code or more than two minutes all count as
    // failure.
    bool Corre(QStringList args) {
        QProcess p;
        args = como_ + args;
        p.start(args.takeFirst(), args);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir dir_;
    QString bin_;
    QStringList como_;
    quint16 puerto_ = 0;
    bool listo_ = false;
};

}  // namespace

TEST_F(LeeSQL, AChannelReadsFromAPostgresqlServer) {
    ServidorPostgres servidor;
    if (!servidor.Listo()) GTEST_SKIP() << "no PostgreSQL server could be started (scripts/setup.sh installs it)";
    {
        // The block ends this connection before the router opens its own.
        ado::Connection c;
        c.Open(servidor.Cadena());
        c.Execute("CREATE TABLE medidas (valor VARCHAR(20), maq VARCHAR(8), fecha TIMESTAMP)");
        c.Execute("INSERT INTO medidas VALUES ('9.99', 'M2', '2024-01-01 10:00')");
        c.Execute("INSERT INTO medidas VALUES ('8.5', 'M1', '2024-01-01 09:00')");
    }
    // PostgreSQL folds unquoted names to lower case, which "@maq" matches. The newest row, M2's,
    // comes first; M1's row is left unread.
    Canal(1, servidor.Cadena(), "SELECT valor, maq FROM medidas ORDER BY fecha DESC", "@maq");
    auto w = Ventana();
    ui.Limpia();
    w->bReloj_Click(1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Hoja("M2"), QStringList({"ADMIN|9.99"}));
    EXPECT_TRUE(Hoja("M1").isEmpty());
}
