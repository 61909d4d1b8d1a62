// The converter window driven offscreen: its start state, the enabling rule of "Convertir",
// the path dialogs, and a whole upgrade from its button.
#include "converter/legacy/Conver.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"
#include "tests/converter/datos/HojasLegadoPrueba.h"
#include "tests/support/ConsultaPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Answers as scripted and notes, at each message, whether the page's controls were live.
class UiMirada : public InteraccionGuion {
public:
    // Tests that leave this null only use the scripted answers; the state of the controls is noted
    // once it points at the window.
    Conver* ventana = nullptr;
    std::vector<bool> botonesVivos;
    Respuesta Mensaje(const QString& texto, int estilo, const QString& titulo) override {
        // The four states are joined with "or", so a false entry proves that all four controls
        // were disabled at that message.
        if (ventana)
            botonesVivos.push_back(ventana->cmdConvertirMDB->isEnabled() || ventana->CmdRuta->isEnabled() ||
                                   ventana->cmdRuta1->isEnabled() || ventana->optVersion[1]->isEnabled());
        return InteraccionGuion::Mensaje(texto, estilo, titulo);
    }
};

class ConverTest : public ::testing::Test {
protected:
    // Ends in a slash because the tests append file names directly to it.
    QString Dir() const { return dir.path() + "/"; }
    QTemporaryDir dir;
    UiMirada ui;
};

TEST_F(ConverTest, StartState) {
    Conver w(ui, Dir(), "TULIPERO");
    w.Form_Load();
    EXPECT_EQ(0, w.SSTab1->currentIndex());
    EXPECT_EQ("MDB Conf", w.SSTab1->tabText(0));
    EXPECT_EQ((QStringList{"MDB Conf", "MDB Data", "MDB <--> SQL", "SQL"}),
              (QStringList{w.SSTab1->tabText(0), w.SSTab1->tabText(1), w.SSTab1->tabText(2), w.SSTab1->tabText(3)}));
    EXPECT_TRUE(w.optVersion[9]->isChecked());
    EXPECT_EQ(2008, w.VersionAnterior());
    EXPECT_EQ("Ubicación de la base de datos KSTR2008.MDB", w.lblAnt->text());
    EXPECT_EQ("Ubicación de la base de datos versión 2012", w.lblAct->text());
    EXPECT_EQ(Dir() + "KSTR2012.MDB", w.txtVerAct->text());
    EXPECT_EQ("", w.txtVerAnt->text());
    // The new location is filled in from the start but the old one is empty, and the button needs
    // both.
    EXPECT_FALSE(w.cmdConvertirMDB->isEnabled());
    EXPECT_EQ(QString(36, ' '), w.lblProgressMDB->text());
    EXPECT_EQ("5.0 / 5.1  (MS-DOS)", w.optVersion[1]->text());
    EXPECT_EQ("2000 / Kaldorina  (Windows) ", w.optVersion[4]->text());
    // The migration page's defaults.
    EXPECT_EQ("Select one ...", w.cboProvider->currentText());
    EXPECT_EQ("SERVER", w.txtSQLServidor[2]->text());
    EXPECT_EQ("Kestrion", w.txtSQLUser[2]->text());
    EXPECT_EQ("KSTR2012", w.txtSQLCatalog[2]->text());
    EXPECT_EQ("yyyymmdd hh:mm:ss", w.txtFecha[2]->text());
    EXPECT_EQ(QLineEdit::Password, w.txtSQLPass[2]->echoMode());
    EXPECT_EQ("2000-01-01 00:00:00", w.txtFecIni->text());
    const QDateTime fin = QDateTime::fromString(w.txtFecFin->text(), "yyyy-MM-dd hh:mm:ss");
    // Must come before the next check: `secsTo` returns 0 for an invalid date, which would pass as
    // "now".
    ASSERT_TRUE(fin.isValid());
    EXPECT_LE(std::abs(fin.secsTo(QDateTime::currentDateTime())), 120);
    // The two dates can only be edited while `chkDatos` is on; it starts off.
    EXPECT_FALSE(w.txtFecIni->isEnabled());
    w.chkDatos->click();
    EXPECT_TRUE(w.txtFecIni->isEnabled() && w.txtFecFin->isEnabled());
    EXPECT_EQ(Dir(), w.txtMDBRuta->text());
    EXPECT_EQ(Dir(), w.txtVerAnt0->text());
    // `txtVerAnt0` follows this box, so changing the one must show in the other.
    w.txtMDBRuta0->setText("/otra/");
    EXPECT_EQ("/otra/", w.txtVerAnt0->text());
    EXPECT_EQ("Ubicación de la Base de Datos KSTR2012.MDB", w.Frame8->title());
    EXPECT_EQ("Ubicación de la Base de Datos 2012 en SQL", w.Frame9->title());
    EXPECT_EQ("kestrion", w.txtSQLUser[0]->text());
    EXPECT_EQ("KSTR2008", w.txtSQLCatalog[0]->text());
    EXPECT_TRUE(w.optSQLVersion[1]->isChecked());
    // Only the first 26 characters are compared, which leaves the version number that follows out
    // of the test.
    EXPECT_EQ("Kestrion. Convertidor a v.", w.windowTitle().left(26));
    EXPECT_EQ(&w, w.findChild<QWidget*>("SSTab1")->parentWidget());
    // Members of a control array carry their index in the object name, so the lookup has to
    // include "(1)".
    EXPECT_NE(nullptr, w.findChild<QRadioButton*>("optVersion(1)"));
}

TEST_F(ConverTest, EnablingRuleOnTheTextsAlone) {
    Conver w(ui, Dir(), "TULIPERO");
    w.Form_Load();
    // Versions 1, 2 and 4 want a folder: "/old" and "/old/" pass, while a path ending in a .DAT or
    // .MDB name or a blank one does not. Versions 3, 7, 8 and 9 want their own database name, so
    // kstr2003.mdb suits 7 but not 8. The new path must in each case end in KSTR2012.MDB. Upper
    // and lower case count as equal.
    struct Caso {
        int version;
        QString anterior, actual;
        bool prendido;
    } casos[] = {
        {2, "/old/", "/x/kstr2012.mdb", true},   // the folder need not exist
        {1, "/old/", "/x/KSTR2012.MDB", true},
        {4, "/old", "/x/KSTR2012.MDB", true},
        {2, "/old/KTCAR.DAT", "/x/kstr2012.mdb", false},
        {2, "/old/kstr.mdb", "/x/kstr2012.mdb", false},
        {2, "   ", "/x/kstr2012.mdb", false},
        {2, "/old/", "/x/KSTR2011.MDB", false},
        {7, "/copia/kstr2003.mdb", "/x/kstr2012.mdb", true},
        {8, "/copia/kstr2003.mdb", "/x/kstr2012.mdb", false},
        {3, "/copia/KSTR.MDB", "/x/kstr2012.mdb", true},
        {9, "/copia/KSTR2008.MDB", "", false},
    };
    for (const auto& k : casos) {
        w.optVersion[size_t(k.version)]->click();
        w.txtVerAnt->setText(k.anterior);
        w.txtVerAct->setText(k.actual);
        EXPECT_EQ(k.prendido, w.cmdConvertirMDB->isEnabled())
            << k.version << " " << k.anterior.toStdString() << " " << k.actual.toStdString();
    }
    // A version change alone re-evaluates the button, and the label follows the version.
    w.optVersion[7]->click();
    // This pair of texts is valid for version 7 only, so the click on 8 further down turns the
    // button off without either text changing.
    w.txtVerAnt->setText("/copia/kstr2003.mdb");
    w.txtVerAct->setText("/x/kstr2012.mdb");
    EXPECT_TRUE(w.cmdConvertirMDB->isEnabled());
    w.optVersion[8]->click();
    EXPECT_FALSE(w.cmdConvertirMDB->isEnabled());
    EXPECT_EQ("Ubicación de la base de datos KSTR2005.MDB", w.lblAnt->text());
    w.optVersion[2]->click();
    EXPECT_EQ("Ubicación de la base de datos KT*.DAT", w.lblAnt->text());
    EXPECT_EQ("/copia/kstr2003.mdb", w.txtVerAnt->text());   // the old location is not changed
}

TEST_F(ConverTest, PathDialogs) {
    Conver w(ui, Dir(), "TULIPERO");
    w.Form_Load();
    w.optVersion[1]->click();
    // The choice is queued before the click, since the dialog is answered while `click()` runs.
    ui.EligeArchivo(QString("/viejo/datos/KTCAR.DAT"));
    w.CmdRuta->click();
    EXPECT_EQ("/viejo/datos/", w.txtVerAnt->text());   // the folder, for the record-file versions
    w.optVersion[9]->click();
    ui.EligeArchivo(QString("/viejo/KSTR2008.MDB"));
    w.CmdRuta->click();
    EXPECT_EQ("/viejo/KSTR2008.MDB", w.txtVerAnt->text());
    // The chosen file matches version 9 and the new location still has its starting value, so
    // picking the file is enough to enable the button.
    EXPECT_TRUE(w.cmdConvertirMDB->isEnabled());
    ui.EligeArchivo(std::nullopt);   // cancelled: the box keeps its text
    w.cmdRuta1->click();
    EXPECT_EQ(Dir() + "KSTR2012.MDB", w.txtVerAct->text());
    ui.EligeArchivo(QString("/nueva/KSTR2012.MDB"));
    // `cmdRuta0` and `cmdRuta2012` keep only the folder of the chosen file, each in its own box.
    w.cmdRuta0->click();
    EXPECT_EQ("/nueva/", w.txtMDBRuta0->text());
    EXPECT_EQ("/nueva/", w.txtVerAnt0->text());
    ui.EligeArchivo(QString("/otra/KSTR2012.MDB"));
    w.cmdRuta2012->click();
    EXPECT_EQ("/otra/", w.txtMDBRuta->text());
    // Five dialogs were opened, and the cancelled one counts as well.
    ASSERT_GE(ui.Mostrados.size(), 5u);
}

TEST_F(ConverTest, ConvertirRunsTheUpgradeAndSendsToTheReport) {
    const QString viejo = Dir() + "viejo";
    QDir().mkpath(viejo);
    prueba::EscribeCatalogoEjemplo(viejo);
    // The missing file is what makes a message appear in mid-run; without it there would be no
    // moment at which to see the controls disabled.
    QFile::remove(viejo + "/KTTEX.DAT");   // one warning while the run works
    // The new database must exist before the run. The next test leaves it out to make the run
    // stop.
    CreaBaseConfiguracion(Dir() + "KSTR2012.MDB", "TULIPERO");
    Conver w(ui, Dir(), "TULIPERO");
    ui.ventana = &w;
    w.Form_Load();
    w.optVersion[2]->click();
    w.txtVerAnt->setText(viejo);
    ASSERT_TRUE(w.cmdConvertirMDB->isEnabled());
    w.cmdConvertirMDB->click();
    const QStringList t = ui.Textos();
    ASSERT_EQ(2, t.size()) << t.join("|").toStdString();
    EXPECT_EQ("No se encontró " + viejo + "/KTTEX.DAT", t[0]);
    EXPECT_EQ("Process Completed.\n\nPlease check the conversion report at " + Dir() + "KvertReport.txt", t[1]);
    // Entry 0 belongs to the missing file and entry 1 to the closing message. Only the first is
    // checked, as it falls within the run.
    ASSERT_EQ(2u, ui.botonesVivos.size());
    EXPECT_FALSE(ui.botonesVivos[0]);   // while the run worked
    EXPECT_TRUE(w.cmdConvertirMDB->isEnabled());
    EXPECT_TRUE(w.lblProgressMDB->text().endsWith("  FIN"));
    // Read from the file through a connection string, so the count shows what was really stored
    // and not what the window reports.
    EXPECT_EQ(3, test::PrimerValor(ConnStrJET(Dir() + "KSTR2012.MDB", "TULIPERO"), "SELECT COUNT(*) FROM PRO").toInt());
    EXPECT_TRUE(QFile::exists(Dir() + "KvertReport.txt"));
}

// The button is enabled although the database is missing, because its rule looks only at the
// texts. The run then fails on its own, and its closing message must say so and still name the
// report.
TEST_F(ConverTest, AnAbandonedRunSaysItStopped) {
    const QString viejo = Dir() + "viejo";
    QDir().mkpath(viejo);
    prueba::EscribeCatalogoEjemplo(viejo);
    Conver w(ui, Dir(), "TULIPERO");   // no 2012 database in the folder
    w.Form_Load();
    w.optVersion[1]->click();
    w.txtVerAnt->setText(viejo);
    w.cmdConvertirMDB->click();
    const QStringList t = ui.Textos();
    ASSERT_EQ(2, t.size());
    EXPECT_FALSE(t[1].contains("Process Completed."));
    EXPECT_TRUE(t[1].contains("stopped"));
    EXPECT_TRUE(t[1].endsWith(Dir() + "KvertReport.txt"));
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

// Notes, at each message, whether the buttons of page "MDB Data" were live.
class UiDatos : public InteraccionGuion {
public:
    Conver* ventana = nullptr;
    std::vector<bool> vivos;
    Respuesta Mensaje(const QString& texto, int estilo, const QString& titulo) override {
        // A false entry means that both the button and the password box were disabled.
        if (ventana) vivos.push_back(ventana->cmdMDBData->isEnabled() || ventana->txtMDBPass0->isEnabled());
        return InteraccionGuion::Mensaje(texto, estilo, titulo);
    }
};

TEST(ConverDatos, TheHiddenButtonsShowOnlyWithTheExpertSetting) {
    // Covers no settings file at all, the setting switched off, and the setting switched on after
    // another key in the file.
    for (const char* ajuste : {"", "Experto=0\r\n", "ClaveLegado=X\r\nExperto=1\r\n"}) {
        QTemporaryDir dir;
        if (*ajuste) {
            // `f` lives only in this block, so its destructor has written and closed the file
            // before the window is created.
            QFile f(dir.path() + "/Kvert2012.ZUL");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(ajuste);
        }
        InteraccionGuion ui;
        Conver w(ui, dir.path() + "/", "TULIPERO");
        w.Form_Load();
        const bool experto = QByteArray(ajuste).contains("Experto=1");
        // `isHidden` is used because the window is never shown: `isVisible` would be false for
        // every control, while `isHidden` tells which ones were hidden on purpose.
        EXPECT_EQ(!experto, w.cmdMDBData2->isHidden()) << ajuste;
        EXPECT_EQ(!experto, w.cmdCorrigeFecha->isHidden()) << ajuste;
        EXPECT_FALSE(w.cmdMDBData->isHidden());
    }
}

TEST(ConverDatos, ConvertirRunsThePageWithItsControlsDisabledAndShowsTheKeys) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    prueba::legado::EscribePlantaHojas(d, "CLAVE-7");
    UiDatos ui;
    Conver w(ui, d, "TULIPERO");
    ui.ventana = &w;
    w.Form_Load();
    w.txtMDBRuta0->setText(dir.path());   // without its slash: normalised
    // Differs from the password given to the constructor, so the run can only open the plant with
    // the one typed on the page.
    w.txtMDBPass0->setText("CLAVE-7");
    // A filler value: finding F1 here afterwards shows that the run wrote the key it was working
    // on.
    w.txtFormato0->setText("XX");
    w.cmdMDBData->click();
    EXPECT_EQ(d, w.txtMDBRuta0->text());
    EXPECT_EQ(d, w.txtVerAnt0->text());
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Process Completed."));
    // The single entry is the closing message, so the controls are still disabled while it is
    // shown and come back only after it.
    EXPECT_EQ(ui.vivos, std::vector<bool>({false}));
    EXPECT_TRUE(w.cmdMDBData->isEnabled());
    EXPECT_EQ("F1", w.txtFormato0->text());
    EXPECT_EQ("M3", w.txtMaquina0->text());
    // The plant has one format and one product on three machines, which makes three sheets; M3 is
    // the last, as the machine box shows.
    EXPECT_EQ("3/3", w.lblCuantos[0]->text());
    EXPECT_TRUE(w.lblFile[0]->text().endsWith(" FIN"));
    // The two legacy sheets are found afterwards under an extension that tells their layout: .11D
    // for the 011 sheet on M1 and .15D for the 015 sheet on M2.
    EXPECT_TRUE(QFile::exists(d + "F1/M1/P1.11D") && QFile::exists(d + "F1/M2/P1.15D"));
}

}  // namespace
}  // namespace kstr
