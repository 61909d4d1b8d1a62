// Page "SQL" of the converter window driven offscreen: its button on a 2012 catalog of the
// recording server, the labels it leaves, and a 2008 installation copied from the page.
#include "converter/legacy/Conver.h"
#include "converter/schema/ActualizaSQL.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "tests/support/ConsultaPrueba.h"
#include "tests/support/ServidorGrabado.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;

// Notes, at each message, whether the page's button was live.
class UiMirada : public InteraccionGuion {
public:
    // Null until the fixture has loaded the window, so messages from before that point add no
    // entry to `botonVivo`.
    Conver* ventana = nullptr;
    std::vector<bool> botonVivo;
    Respuesta Mensaje(const QString& texto, int estilo, const QString& titulo) override {
        if (ventana) botonVivo.push_back(ventana->cmdConvertirSQL->isEnabled());
        return InteraccionGuion::Mensaje(texto, estilo, titulo);
    }
};

struct PaginaSQLPrueba {
    // `w` is built from `dir` and `ui`, so it must stay declared after them: members are
    // initialised in the order of declaration, and the window is destroyed first.
    PaginaSQLPrueba() : w(ui, dir.path() + "/", "TULIPERO") {
        w.Form_Load();
        ui.ventana = &w;
        w.cboProvider->setEditText("SQLSERVER");
        for (int i = 0; i < 2; ++i) w.txtSQLServidor[size_t(i)]->setText(srv.Nombre());
        w.txtFecha[1]->setText("yyyy-mm-dd hh:mm:ss");
    }
    QTemporaryDir dir;
    test::ServidorGrabado srv;
    UiMirada ui;
    Conver w;
};

TEST(ConverSQL, The2012ButtonAddsTheLanguageColumns) {
    PaginaSQLPrueba p;
    {
        ado::CreaBaseArchivo(p.srv.Catalogo("KSTR2012"), QString());
        ado::Connection c;
        // The run needs a catalog that already has the tables it alters. The key column alone is
        // enough, because the ALTER statements only add columns.
        c.Open(ConnStrJET(p.srv.Catalogo("KSTR2012"), QString()));
        for (const QString t : {"AXC", "CAR", "EST", "FRM", "MAQ", "PRO"})
            c.Execute("CREATE TABLE " + t + " (" + t + "CLAVE NVARCHAR(8))");
    }
    EXPECT_TRUE(p.w.optSQLVersion[1]->isChecked()) << "2008 when the window opens";
    // Option 2 selects the 2012 catalog; without this click the button would start the 2008 route.
    p.w.optSQLVersion[2]->click();
    p.w.cmdConvertirSQL->click();
    EXPECT_TRUE(p.ui.Mostrados.empty()) << p.ui.Textos().join("\n").toStdString();
    // The expected list is built from the same source as the run, so this checks that each
    // statement is sent once and in order, not what the columns are.
    QStringList doce;
    for (const auto& c : ColumnasIdioma2012()) doce << c.Sentencia();
    EXPECT_EQ(doce, p.srv.Escritas("ALTER"));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d FIN$").match(p.w.lblFile[1]->text()).hasMatch())
        << p.w.lblFile[1]->text().toStdString();
    EXPECT_TRUE(p.w.cmdConvertirSQL->isEnabled());
}

TEST(ConverSQL, AnInstallationCopiedFromThePage) {
    PaginaSQLPrueba p;
    // Only the two 2008 catalogs are prepared. KSTR2012 is left for the run to create, which is
    // what the two questions are about.
    CreaBaseConfiguracion(p.srv.Catalogo("KSTR2008"), QString());
    ado::CreaBaseArchivo(p.srv.Catalogo("KSTR2008DATA"), QString());
    {
        ado::Connection c;
        c.Open(ConnStrJET(p.srv.Catalogo("KSTR2008"), QString()));
        c.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F1'), ('F2')");
        c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1'), ('P1', 'F2')");
        c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P1'), ('***', 'P1')");
    }
    // The answers are queued before the click because `click()` returns only when the whole run is
    // over.
    p.ui.Responde(Respuesta::Yes);
    p.ui.Responde(Respuesta::Yes);
    p.w.cmdConvertirSQL->click();
    EXPECT_EQ(2, p.ui.Textos().size()) << p.ui.Textos().join("\n").toStdString();   // the two new catalogs
    // Holds one entry for each message, noted at the moment the message was shown.
    for (bool vivo : p.ui.botonVivo) EXPECT_FALSE(vivo) << "the button waits while a run works";
    EXPECT_EQ("4", p.w.lblCuantos[1]->text()) << "two formats of one product on two machines, the generic one too";
    EXPECT_TRUE(p.w.lblFile[1]->text().endsWith(" FIN"));
    EXPECT_EQ("", p.w.lblRegs[1]->text());
    // The format and machine boxes keep the last combination worked on, F2 on the generic machine.
    EXPECT_EQ("F2", p.w.txtFormato->text());
    EXPECT_EQ("***", p.w.txtMaquina->text());
    ado::Connection n;
    n.Open(ConnStrJET(p.srv.Catalogo("KSTR2012"), QString()));
    EXPECT_EQ(QStringList({"F1", "F2"}), FilasTexto(n, "SELECT FRMCLAVE FROM FRM ORDER BY 1"));
}

// The fixture has chosen a provider, so the test puts the window's starting text back. The run
// must stop before any statement reaches the server, and the label then ends in "Detenido" instead
// of "FIN".
TEST(ConverSQL, WithoutAProviderNothingIsOpened) {
    PaginaSQLPrueba p;
    p.w.cboProvider->setEditText("Select one ...");
    p.w.optSQLVersion[2]->click();
    p.w.cmdConvertirSQL->click();
    ASSERT_FALSE(p.ui.Textos().isEmpty());
    EXPECT_EQ("ConnStrSql$\nPlease select a valid Provider in the MDB<-->SQL tab!", p.ui.Textos()[0]);
    EXPECT_TRUE(p.srv.sentencias.empty());
    EXPECT_TRUE(p.w.lblFile[1]->text().endsWith(" Detenido"));
}

}  // namespace
}  // namespace kstr
