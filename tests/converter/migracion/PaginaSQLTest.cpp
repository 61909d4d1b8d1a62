// Page "MDB <--> SQL" of the converter window driven offscreen: its fields reach the run of
// the chosen direction, its controls are disabled while one works, and its labels show the
// progress.
#include "MigracionPrueba.h"
#include "converter/legacy/Conver.h"
#include "platform/ado/Recordset.h"
#include "support/ServidorGrabado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Answers as scripted and notes, at each message, whether the page's button was live.
class UiPagina : public InteraccionGuion {
public:
    // Null until SetUp has run Form_Load, so a message shown while the form loads gets its reply
    // without an entry in vivos.
    Conver* ventana = nullptr;
    std::vector<bool> vivos;
    Respuesta Mensaje(const QString& texto, int estilo, const QString& titulo) override {
        // The sample is taken before the reply is given. Because of the OR, an entry is false only
        // when both the button and Frame9 are disabled at that moment.
        if (ventana) vivos.push_back(ventana->cmdMDBSQL->isEnabled() || ventana->Frame9->isEnabled());
        return InteraccionGuion::Mensaje(texto, estilo, titulo);
    }
};

struct PaginaSQL : ::testing::Test {
    void SetUp() override {
        datos = dir.path() + "/datos/";
        QDir().mkpath(datos);
        test::CreaInstalacionPrueba(datos);
        w.Form_Load();
        ui.ventana = &w;
        w.txtMDBRuta->setText(datos);
        w.txtMDBPass->setText(test::kClaveHoja);
        w.cboProvider->setCurrentText("SQLSERVER");
        w.txtSQLServidor[2]->setText(srv.Nombre());
        w.txtSQLPass[2]->setText("pw");
    }
    QTemporaryDir dir;
    QString datos;
    test::ServidorGrabado srv;
    UiPagina ui;
    // Declared after dir and ui because its constructor takes both, and members are destroyed in
    // reverse order, so the window goes first.
    Conver w{ui, dir.path() + "/", "TULIPERO"};
};

TEST_F(PaginaSQL, ConvertirMigratesTheTickedPartsWithThePageDisabled) {
    EXPECT_FALSE(w.txtFecIni->isEnabled());
    w.chkDatos->click();
    EXPECT_TRUE(w.txtFecIni->isEnabled() && w.txtFecFin->isEnabled());
    w.chkConfi->click();
    // Neither direction chosen: nothing happens.
    w.cmdMDBSQL->click();
    EXPECT_TRUE(ui.Mostrados.empty());
    EXPECT_TRUE(srv.sentencias.empty());

    w.opMDBaSQL->click();
    // The replies are queued before the click because the run happens inside it. Three are queued
    // for four messages, so the closing one has no scripted reply.
    ui.Responde(Respuesta::OK);
    ui.Responde(Respuesta::Yes);
    ui.Responde(Respuesta::Yes);
    w.cmdMDBSQL->click();
    ASSERT_EQ(ui.Textos().size(), 4);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Confirme que las fechas sean correctas:\n\nDel 2000-Jan-1 00:00:00 al "));
    EXPECT_TRUE(ui.Textos()[3].startsWith("Process Completed."));
    // One sample per message: four messages, four times false. The line below then checks that
    // both controls come back after the run.
    EXPECT_EQ(ui.vivos, std::vector<bool>(4, false));
    EXPECT_TRUE(w.cmdMDBSQL->isEnabled() && w.Frame9->isEnabled());
    EXPECT_EQ(w.txtFormato->text(), "F1");
    EXPECT_EQ(w.txtProceso->text(), "P1");
    EXPECT_EQ(w.txtMaquina->text(), "M2");
    EXPECT_EQ(w.lblCuantos[2]->text(), "2");
    EXPECT_TRUE(w.lblFile[2]->text().endsWith(" FIN"));
    EXPECT_EQ(w.lblRegs[2]->text(), "");
    ado::Connection data;
    srv.Abre(data, "KSTR2012DATA");
    ado::Recordset rs;
    // The table name joins format, machine and product, F1, M1 and P1. The machine label above
    // reads M2, so it does not name the only machine migrated.
    rs.Open("SELECT count(*) AS C FROM [Datos_F1_M1_P1]", data);
    EXPECT_EQ(rs.Value("C").toInt(), 3);
}

TEST_F(PaginaSQL, TheOtherDirectionRunsAloneAndAProviderNotChosenIsTold) {
    w.opSQLaMDB->click();
    w.chkConfi->click();
    w.cmdMDBSQL->click();
    EXPECT_FALSE(ui.Mostro("Process Completed."));
    EXPECT_TRUE(srv.Escritas("CREATE").isEmpty());

    w.opMDBaSQL->click();
    // The order matters: setting index -1 clears the edit text of an editable combo, so the
    // placeholder has to be typed in afterwards.
    w.cboProvider->setCurrentIndex(-1);
    w.cboProvider->setEditText("Select one ...");
    // Messages and statements of the first click are dropped, so the single message and the empty
    // statement list below belong to the second run alone.
    ui.Mostrados.clear();
    srv.Olvida();
    w.cmdMDBSQL->click();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(ui.Textos()[0], "ConnStrSql$\nPlease select a valid Provider in the MDB<-->SQL tab!");
    EXPECT_TRUE(srv.sentencias.empty());
}

}  // namespace
}  // namespace kstr
