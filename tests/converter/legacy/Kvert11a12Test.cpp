// The upgrade from the binary catalog files on real files: old KT*.DAT written from their
// layouts, a 2012 database on disk, the report read back.
#include "converter/legacy/Kvert11a12.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/ClaveUsuario.h"
#include "core/db/Esquema.h"
#include "platform/Texto.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"
#include "tests/support/ConsultaPrueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kstr {
namespace {

using namespace prueba;
using test::FilasTexto;
using test::PrimerValor;

// The fixture creates the target with this password, hands it to the run and reads back with it.
// The rights test also searches the report for it, so it must stay a text that no report line
// would hold by chance.
const QString kClave = "TULIPERO";

// Each test gets its own temporary folder with an old catalog folder, a newly created target and
// the report. Tests write old files into the first, call Corre, and judge the run by the target on
// disk, the report text and the messages the scripted user received.
class Kvert11a12Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        viejo = dir.path() + "/viejo";
        QDir().mkpath(viejo);
        destino = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(destino, kClave);
    }

    // The folder is passed on exactly as given, because callers use it both with and without a
    // closing slash. The caller owns the scripted user and can inspect its messages after the run.
    FinKvert Corre(InteraccionGuion& ui, const QString& carpeta, ProgresoKvert p = {}) {
        EntradaKvert11a12 e;
        e.txtVerAnt = carpeta;
        e.txtVerAct = destino;
        e.claveLegado = kClave;
        e.ui = &ui;
        e.reporte = &reporte;
        e.progreso = std::move(p);
        return Kvert11a12(e);
    }

    // A new connection per call reads what the run left on disk, not the state of a connection the
    // run used. The password is needed here too, so a target that lost it would fail every query.
    QStringList Filas(const QString& sql) {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        return FilasTexto(c, sql);
    }
    QVariant Valor(const QString& sql) { return PrimerValor(ConnStrJET(destino, kClave), sql); }
    // The report is decoded from code page 1252 before comparing, so accented texts match. A
    // report that cannot be opened reads as an empty text.
    QString Informe() const {
        QFile f(reporte.Ruta());
        return f.open(QIODevice::ReadOnly) ? Desde1252(f.readAll()) : QString();
    }
    // Hashing the whole file shows changes that no query would, such as rows written and deleted
    // again. Take it only after the connections that prepared the target are closed, since their
    // writes change the bytes.
    QByteArray Huella() const {
        QFile f(destino);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // The order of these members matters: the initializer of the report uses the folder's path, so
    // the folder must be declared, and thus built, before it.
    QTemporaryDir dir;
    ReporteKvert reporte{dir.path() + "/"};
    QString viejo, destino;
};

TEST_F(Kvert11a12Test, SamplePlantFillsTheCatalog) {
    EscribeCatalogoEjemplo(viejo);
    InteraccionGuion ui;
    QStringList progreso;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, viejo, [&](const QString& t) { progreso << t; }));   // no trailing "/"
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    // The busy level must come back to zero; a value above it would mean that a step raised it and
    // did not lower it again.
    EXPECT_EQ(0, ui.nivelOcupado);

    // Masters and links; the deleted user is not read; texts trimmed.
    EXPECT_EQ((QStringList{"ANA|Ana Ruiz", "JUAN|Juan Pérez"}), Filas("SELECT USUCLAVE, USUDESCR FROM USU ORDER BY 1"));
    EXPECT_EQ((QStringList{"***|Máquina Genérica|Generic Machine|BLANK.JPG", "M1|Torno|Lathe|BLANK.JPG",
                           "M2|Prensa|Press|BLANK.JPG"}),
              Filas("SELECT MAQCLAVE, MAQDESC1, MAQDESC2, MAQMAPA FROM MAQ ORDER BY 1"));
    EXPECT_EQ("P1|F1|JUAN", Filas("SELECT MAQPRODU, MAQFORMA, MAQOPER1 FROM MAQ WHERE MAQCLAVE = 'M1'").value(0));
    EXPECT_EQ((QStringList{"DIAM:E|Diámetro exterior|mm", "NXX|Muestras|u", "PESO|Peso|g"}),
              Filas("SELECT CARCLAVE, CARDESC1, CARUNIDM FROM CAR ORDER BY 1"));
    // Sorting is by characteristic key, so the positions come out as 2, 1, 3: the third column
    // proves that the format's own order was stored and not the alphabetical one.
    EXPECT_EQ((QStringList{"F1|DIAM:E|2|1", "F1|NXX|1|1", "F1|PESO|3|1"}),
              Filas("SELECT CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO FROM CXF ORDER BY 2"));
    EXPECT_EQ(QStringList{"E1|Linea uno|Line one"}, Filas("SELECT ESTCLAVE, ESTDESC1, ESTDESC2 FROM EST"));
    EXPECT_EQ(QStringList{"JUAN|E1"}, Filas("SELECT EXUUSUAR, EXUESTAC FROM EXU"));
    EXPECT_EQ(2, Valor("SELECT COUNT(*) FROM MXE").toInt());
    EXPECT_EQ(2, Valor("SELECT COUNT(*) FROM FXP").toInt());
    // Instrument: numbers read as numbers, a lower-case "s" table flag is yes.
    EXPECT_EQ(QStringList{"MIT01|Calibre digital|9600|N|8|1|13|2048|1|0|1"},
              Filas("SELECT INSCLAVE, INSDESCR, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI, INSBUFFE, INSRCVTH,"
                    " INSINICI, INSTABLA FROM INS"));
    // Text block: lines kept whole with their blanks, each followed by CR LF.
    const QString linea = QString(64, ' ') + "\r\n";
    // A stored line is 64 characters plus CR LF, 66 in all. The first text holds three of them,
    // 198 characters, and TEXLIN07 two, 132; trimming any line would shorten the block.
    EXPECT_EQ(QString("Revise la pieza").leftJustified(64, ' ') + "\r\n" + linea + linea,
              Valor("SELECT TEXLIN01 FROM TEX").toString());
    EXPECT_EQ(linea + linea, Valor("SELECT TEXLIN07 FROM TEX").toString());

    // Product characteristics: machine "***", capture "L" gives kind L and manual capture,
    // control limits read upper before lower, the criticality and instrument flags.
    EXPECT_EQ((QStringList{"***|P1|DIAM:E|V|A|1|12|10|8|99|-99|5|25|1.5|2|2|MIT01|01|1|X|0|AVISO1|INFO1",
                           "***|P1|NXX|L|M|3|12|10|8|99|-99|5|25|1.5|2|2|MIT01|01|1|X|0|AVISO1|INFO1"}),
              Filas("SELECT CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPCAPTU, CXPCRITI, CXPLSUPN, CXPMEDIA, CXPLINFN,"
                    " CXPLSUPC, CXPLINFC, CXPTSUBG, CXPNMUES, CXPCOSTO, CXPDECIM, CXPPUERT, CXPEQUIP, CXPCANAL,"
                    " CXPEQOP2, CXPEQOP3, CXPEQOP4, CXPAVI01, CXPINFOP FROM CXP WHERE CXPCARAC <> 'PESO' ORDER BY 3"));
    // Specification limits, target and kind; formulas rewritten or kept.
    EXPECT_EQ((QStringList{"P1|DIAM:E|2|0|2|I|MINV(C1,C5)", "P1|NXX|2|4|3|B|", "P1|PESO|0|4|4|S|A,SMAX",
                           "P2|PESO|0|0|0|B|a,b,x", "P3|PESO|-3|-1.5|-2.25|B|MAXV(A,B)"}),
              Filas("SELECT CXPPRODU, CXPCARAC, CXPLINFE, CXPLSUPE, CXPLMEDE, CXPLIMIT, CXPFORMU FROM CXP ORDER BY 1, 2"));
    // One history row per CXP row, from 1 January 2000, with the derived targets.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM CXP").toInt(), Valor("SELECT COUNT(*) FROM ESP").toInt());
    EXPECT_EQ(QStringList{"2000-01-01 00:00:00"}, Filas("SELECT DISTINCT ESPFECHA FROM ESP"));
    EXPECT_EQ(QStringList{"***|P1|NXX|2|3|4|8|10|12"},
              Filas("SELECT ESPMAQUI, ESPPRODU, ESPCARAC, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN"
                    " FROM ESP WHERE ESPCARAC = 'NXX'"));
    // Every product linked to the generic machine, every link dated 8 August 2011.
    EXPECT_EQ((QStringList{"***|P1|10|10|0|7", "***|P2|10|10|0|7", "***|P3|10|10|0|7"}),
              Filas("SELECT PXMMAQUI, PXMPRODU, PXMCOORX, PXMCOORY, PXMDISPO, PXMMONID FROM PXM WHERE PXMMAQUI = '***'"
                    " ORDER BY 2"));
    EXPECT_EQ(QStringList{"2011-08-08 00:00:00"}, Filas("SELECT DISTINCT PXMFIMON FROM PXM"));
    // Three of the five links are the generic ones checked above, which leaves two links to other
    // machines.
    EXPECT_EQ(5, Valor("SELECT COUNT(*) FROM PXM").toInt());

    // The report: one progress record, nothing failed; the progress line ends with FIN.
    EXPECT_TRUE(Informe().endsWith("\r\nKvert11a12 Finished\r\n\r\n"));
    // An error block ends with an "Action:" line whether the run went on or stopped, so its
    // absence means that no step failed.
    EXPECT_FALSE(Informe().contains("Action:"));
    // The progress text shows the key N where the stored rows say NXX. The blanks are part of the
    // check, since the keys are padded to fixed widths.
    EXPECT_TRUE(progreso.contains("CXP P1        N      (5)")) << progreso.join("\n").toStdString();
    EXPECT_TRUE(progreso.last().endsWith("  FIN"));
    // Hidden files are listed as well, so a work copy left beside the target would be seen.
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(",").contains("kvert"));
}

TEST_F(Kvert11a12Test, RightsPassRebuildsChartsReportsAndPowers) {
    QByteArray graficas(25, 'N');
    // Indexes count from 0 and flags from 1, so index 16 is flag 17, the first one that becomes a
    // report right instead of a chart right.
    graficas[0] = graficas[1] = graficas[16] = 'S';   // old chart flags 1, 2, 17
    ArchivoDatPrueba("USU")
        .Registro(Usuario("U1", "Uno", "abc123", graficas, "SSSSSSSSSS"))
        .Registro(Usuario("U2", "Dos", "", QByteArray(25, 'S'), "NNNNNNNNNS"))
        .Graba(viejo);
    InteraccionGuion ui;
    ui.Responde(Respuesta::OK);
    ASSERT_EQ(FinKvert::Completa, Corre(ui, viejo + "/"));
    // Flag 1 moves to chart position 1 and flag 2 to position 5, hence indexes 0 and 4. Flag 17
    // sets nothing here and turns up as the first digit of the report rights below.
    const QString g1 = QString(40, '0').replace(0, 1, "1").replace(4, 1, "1");
    const QString r1 = QString(20, '0').replace(0, 1, "1");
    EXPECT_EQ(QStringList{"U1|" + g1 + "|" + r1 + "|11111111111111000000|0|2011-08-08 00:00:00||0|0|9999"},
              Filas("SELECT USUCLAVE, USUGRAFI, USUREPOR, USUPODER, USUSSTAT, USUBEGIN, USUPROFI, USUTWMOD, USURCOLI,"
                    " USURCOLF FROM USU WHERE USUCLAVE = 'U1'"));
    // All 25 old flags: the mapped positions only; flags 24 and 25 dropped.
    EXPECT_EQ("1000100001111110001111101110000000000000", Valor("SELECT USUGRAFI FROM USU WHERE USUCLAVE = 'U2'").toString());
    // The 25 flags split into 16 for charts and 7, numbers 17 to 23, for reports, so there are
    // sixteen ones in the line above and seven here.
    EXPECT_EQ("11111110000000000000", Valor("SELECT USUREPOR FROM USU WHERE USUCLAVE = 'U2'").toString());
    // Only the tenth old power is set, and it alone opens positions 10 to 14. With all ten set, U1
    // above has positions 1 to 14; the last six stay 0 in both cases.
    EXPECT_EQ("00000000011111000000", Valor("SELECT USUPODER FROM USU WHERE USUCLAVE = 'U2'").toString());
    // Passwords are stored hashed; an empty one stays "no password"; none reaches the report.
    const QString h = Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'U1'").toString();
    EXPECT_NE("abc123", h);
    // Checking a right and a nearly right password shows that the stored value can still be
    // verified and does not accept just any text.
    EXPECT_TRUE(ClaveUsuarioValida(h, "abc123"));
    EXPECT_FALSE(ClaveUsuarioValida(h, "abc124"));
    EXPECT_EQ("", Valor("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'U2'").toString());
    EXPECT_FALSE(Informe().contains("abc123"));
    EXPECT_FALSE(Informe().contains(kClave));
}

// Calls the two conversion functions directly, without a database, with one old flag set at a
// time. A wrong position therefore cannot hide behind another flag that happens to fill it.
TEST(RightsPass, TableOfPositions) {
    // new position -> old chart flag
    const std::pair<int, int> mapa[] = {{1, 1},   {5, 2},   {10, 12}, {11, 13}, {12, 14}, {13, 15},
                                        {14, 4},  {15, 6},  {19, 16}, {20, 5},  {21, 3},  {22, 9},
                                        {23, 10}, {25, 7},  {26, 8},  {27, 11}};
    for (int viejo = 1; viejo <= 25; ++viejo) {
        QString g(40, '0');
        g[viejo - 1] = '1';
        const QString n = GraficasNuevas(g);
        ASSERT_EQ(40, n.size());
        QString esperado(40, '0');
        // Old flags 17 to 25 have no entry in the table, so for them the expected chart text stays
        // all zeros.
        for (const auto& [nueva, vieja] : mapa)
            if (vieja == viejo) esperado[nueva - 1] = '1';
        EXPECT_EQ(esperado, n) << "old flag " << viejo;
        QString rep(20, '0');
        // Flags 17 to 23 become report positions 1 to 7, so flag 19 sets index 2. Flags 24 and 25
        // must leave both results at zero.
        if (viejo >= 17 && viejo <= 23) rep[viejo - 17] = '1';
        EXPECT_EQ(rep, ReportesNuevos(g)) << "old flag " << viejo;
    }
    // A short text (a user the import did not write) counts as "0" past its end.
    EXPECT_EQ(QString(40, '0').replace(0, 1, "1"), GraficasNuevas("1"));
}

TEST_F(Kvert11a12Test, MissingFilesAreWarnedAndLeaveTheirTablesAsTheyWere) {
    EscribeCatalogoEjemplo(viejo);
    QFile::remove(viejo + "/KTUSU.DAT");
    {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        NuevoUsuario(c, "ADMIN", "Administrador", "");
        // The text is only 16 characters long. Flag 1 stays at position 1, flag 16 goes to 19, and
        // the report flags from 17 on lie past the end and count as 0.
        c.Execute("UPDATE USU SET USUGRAFI = '1000000000000001' WHERE USUCLAVE = 'ADMIN'");
    }
    InteraccionGuion ui;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, viejo));
    // Comparing the whole list also proves that the files which are present caused no message.
    EXPECT_EQ(QStringList{"No se encontró " + viejo + "/KTUSU.DAT"}, ui.Textos());
    EXPECT_EQ(mb::Exclamation, ui.Mostrados[0].estilo);
    // The user stays; its rights are rebuilt from what its chart rights held (old 1 and 16).
    EXPECT_EQ(QStringList{"ADMIN|1000000000000000001000000000000000000000|00000000000000000000"},
              Filas("SELECT USUCLAVE, USUGRAFI, USUREPOR FROM USU"));
    EXPECT_EQ(3, Valor("SELECT COUNT(*) FROM CAR").toInt());   // the rest went on
}

TEST_F(Kvert11a12Test, AnExistingInstrumentKeyIsKeptAndReported) {
    {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        c.Execute("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('MIT01', 'Ya estaba')");
        // This second row shows that the instrument table is not emptied before the import: it
        // must still be there afterwards beside the new MIT02.
        c.Execute("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('OTRO', 'Otro')");
    }
    ArchivoDatPrueba("INS")
        .Registro({{1, "MIT01"}, {9, "Nuevo"}})
        .Registro({{1, "MIT02"}, {9, "Segundo"}})
        .Graba(viejo);
    InteraccionGuion ui;
    for (int i = 0; i < 13; ++i) ui.Responde(Respuesta::OK);
    ASSERT_EQ(FinKvert::Completa, Corre(ui, viejo));
    EXPECT_EQ((QStringList{"MIT01|Ya estaba", "MIT02|Segundo", "OTRO|Otro"}),
              Filas("SELECT INSCLAVE, INSDESCR FROM INS ORDER BY 1"));
    const QString inf = Informe();
    // Exactly one block: the duplicate MIT01 is refused and reported, and the run goes on to
    // insert MIT02.
    EXPECT_EQ(1, inf.count("Action: Resume Next"));
    EXPECT_TRUE(inf.contains("Conver. Kvert11a12.\r\n"));
    EXPECT_TRUE(inf.contains(QString::number(ado::err::ValorDuplicado) + ".- "));
    EXPECT_TRUE(inf.contains("Kvert11a12 Finished"));
}

TEST_F(Kvert11a12Test, AFileShorterThanItsHeaderIsReportedAndNothingIsInvented) {
    ArchivoDatPrueba a("PRO");
    a.Registro({{1, "P1"}}).Registro({{1, "P2"}});
    // The number in the header is one more than the records it announces, so 9 is reported as 8.
    // Only two are written and the second is cut below, which leaves one whole record.
    QByteArray bytes = a.Bytes("     9");
    bytes.chop(40);   // the second record is cut
    QFile f(viejo + "/KTPRO.DAT");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    InteraccionGuion ui;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, viejo));
    EXPECT_EQ(QStringList{"P1"}, Filas("SELECT PROCLAVE FROM PRO"));
    const QString inf = Informe();
    EXPECT_TRUE(inf.contains("KTPRO.DAT: la cabecera anuncia 8 registros y el archivo termina tras 1.")) << inf.toStdString();
    EXPECT_EQ(1, inf.count("Action: Resume Next"));
}

TEST_F(Kvert11a12Test, AnAbandonedRunLeavesTheTargetAsItWas) {
    EscribeCatalogoEjemplo(viejo);
    {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        c.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('VIEJA', 'Antes')");
    }
    // A target without its format table: emptying it fails with an error no step passes over,
    // after four tables were already refilled in the work copy.
    {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        // Dropping the table makes "Delete * from FRM" fail, the statement the report must quote
        // below.
        c.Execute("DROP TABLE FRM");
    }
    // Taken after both preparing connections have closed, so the inserted row and the dropped
    // table already belong to the state that must survive.
    const QByteArray antes = Huella();
    InteraccionGuion ui;
    EXPECT_EQ(FinKvert::Abandonada, Corre(ui, viejo));
    EXPECT_EQ(antes, Huella());
    EXPECT_EQ(QStringList{"VIEJA"}, Filas("SELECT CARCLAVE FROM CAR"));
    // "Exit Sub" marks an error that ends the run, where "Resume Next" marks one that is passed
    // over. The block also quotes the statement that failed.
    EXPECT_TRUE(Informe().contains("\r\nDelete * from FRM\r\nAction: Exit Sub\r\n\r\n"));
    EXPECT_FALSE(Informe().contains("Kvert11a12 Finished"));
    ASSERT_EQ(1, ui.Textos().size());
    EXPECT_TRUE(ui.Textos()[0].startsWith("Conver. Kvert11a12.\n\n"));
    EXPECT_EQ(0, ui.nivelOcupado);
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(",").contains("kvert"));
}

TEST_F(Kvert11a12Test, AMissingTargetAbandonsWithAMessage) {
    EscribeCatalogoEjemplo(viejo);
    QFile::remove(destino);
    InteraccionGuion ui;
    EXPECT_EQ(FinKvert::Abandonada, Corre(ui, viejo));
    ASSERT_EQ(1, ui.Textos().size());
    EXPECT_TRUE(ui.Textos()[0].contains("No se encontró " + destino));
    // Opening a database can create the file if it is missing, so the run must refuse before that
    // and leave no empty target behind.
    EXPECT_FALSE(QFile::exists(destino));
}

TEST_F(Kvert11a12Test, ARunKilledHalfwayLeavesTheTargetUnchanged) {
    EscribeCatalogoSintetico(viejo, 400);
    const QByteArray antes = Huella();
    // The run happens in a child process because the kill must end it without destructors or a
    // rollback, while the parent lives on to look at the files.
    const pid_t hijo = fork();
    ASSERT_NE(-1, hijo);
    if (hijo == 0) {
        InteraccionGuion ui;
        int n = 0;
        Corre(ui, viejo, [&](const QString&) {
            // SIGKILL cannot be caught, so nothing gets a chance to tidy up at the 200th progress
            // text.
            if (++n == 200) ::kill(::getpid(), SIGKILL);
        });
        ::_exit(3);   // never reached
    }
    int estado = 0;
    ASSERT_EQ(hijo, ::waitpid(hijo, &estado, 0));
    // Tells a real kill from a normal end: a run with fewer than 200 progress texts would reach
    // the exit with 3 and prove nothing about an interruption.
    ASSERT_TRUE(WIFSIGNALED(estado));
    EXPECT_EQ(antes, Huella());
    EXPECT_EQ(0, Valor("SELECT COUNT(*) FROM CXP").toInt());
}

}  // namespace
}  // namespace kstr
