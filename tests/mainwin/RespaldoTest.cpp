// The back-up of a real sheet file: what the back-up file holds, replacing an earlier one only
// when the user says Yes, and an earlier one left whole when a back-up fails.
#include "ApoyoHoja.h"

#include "core/sheet/HojaDatos.h"
#include "platform/ado/Error.h"

#include "mainwin/HerramientasHoja.h"
#include "mainwin/Respaldo.h"
#include "mainwin/RespaldoProc.h"

#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>

using namespace kstr;

namespace {

// Opens the main window on the sample sheet and drives the back-up dialog against a temporary
// folder. Copia and EnCopia read the resulting file directly, so the checks do not depend on what
// the dialog reports.
class Respaldos : public test::HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        w = std::make_unique<KSTRMain>(ctx);
        HojaVentana::Adjunta(*w, ctx);
        Abre(*w);
        ASSERT_TRUE(w->Table2->isVisible());
        // Gives the sheet a log of one row, so that a copied log can be told from a missing one.
        test::Ejecuta(ctx.Cnx.StrCnxDatos, "CREATE TABLE Log (FECHA DATETIME, USUARIO TEXT(10), ACCION TEXT(250), RAZON TEXT(250))");
        test::Ejecuta(ctx.Cnx.StrCnxDatos, "INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES ('2024-04-01 08:00:00', 'ANA', 'x')");
        base = cat.Planta().Ruta("Respaldos/");
        ui.Limpia();
    }
    // Backs up samples `de` to `a`; answers whether the dialog closed.
    bool Respalda(long de, long a) {
        // A new dialog each time, with its "Aceptar" handler called directly. A refusal or a
        // failure leaves the result other than Accepted, so false covers both.
        Respaldo d(ctx, *w);
        EXPECT_EQ(d.RespRuta->text(), CarpetaRespaldoInicial());
        d.RenIni->setText(QString::number(de));
        d.RenFin->setText(QString::number(a));
        d.RespRuta->setText(base);
        d.Aceptar_Click();
        return d.result() == QDialog::Accepted;
    }
    // The back-up goes to format/machine/product.mdb below the chosen folder.
    QString Copia() const { return base + "F1/M1/P1.mdb"; }
    QVariant EnCopia(const QString& sql) { return test::PrimerValor(ConnStr(ctx.Cnx, kJet4, Copia()), sql); }

    std::unique_ptr<KSTRMain> w;
    QString base;
};

TEST_F(Respaldos, TheBackUpHoldsTheRangeTheLogAndReplacesAnEarlierOneOnlyOnYes) {
    // Both ends are included: samples 3 to 12 are 10 rows.
    ASSERT_TRUE(Respalda(3, 12));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Datos").toInt(), 10);
    EXPECT_EQ(EnCopia("SELECT MIN(N) FROM Datos").toInt(), 3);
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Log").toInt(), 1);
    EXPECT_EQ(EnCopia("SELECT DIAM FROM Datos WHERE N = 5"),
              test::PrimerValor(ctx.Cnx.StrCnxDatos, "SELECT DIAM FROM Datos WHERE N = 5"));
    EXPECT_TRUE(QDir(base + "F1/M1").entryList({"*.tmp*"}, QDir::Files).isEmpty());

    // The earlier file makes the dialog ask, so each answer is queued before its back-up.
    ui.Responde(Respuesta::No);
    EXPECT_FALSE(Respalda(1, 2));
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Datos").toInt(), 10) << "No leaves it";
    ui.Responde(Respuesta::Yes);
    EXPECT_TRUE(Respalda(1, 2));
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Datos").toInt(), 2) << "Yes replaces it";
}

TEST_F(Respaldos, AFailedBackUpLeavesTheEarlierOneWhole) {
    ASSERT_TRUE(Respalda(3, 12));
    // A sheet whose sample table cannot be read makes the back-up fail half-way.
    EstadoHoja rota = ctx.Hoja;
    // Only the copy of the sheet's state is spoiled; ctx.Hoja stays usable for the dialog below.
    rota.HojaDatos = "[NoHay]";
    // Writes straight onto the existing back-up. It must still hold its 10 rows after the
    // exception, which means the new content cannot go into that file until it is complete.
    EXPECT_THROW(EscribeRespaldo(ctx.Cnx, rota, 1, 5, Copia()), ErrorVB);
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Datos").toInt(), 10);
    EXPECT_EQ(QDir(base + "F1/M1").entryList(QDir::Files), QStringList{"P1.mdb"}) << "no temporary file is left";
    // A sheet on a server is refused with the dialog's message.
    ctx.Cnx.TipoCnx = kSqlServer;
    ui.Responde(Respuesta::Yes);
    EXPECT_FALSE(Respalda(1, 2));
    EXPECT_TRUE(ui.Mostro("Respaldo. Aceptar_Click.")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(7, 23)));
    // Set back to the file type before the copy is read through ctx.Cnx.
    ctx.Cnx.TipoCnx = kJet4;
    EXPECT_EQ(EnCopia("SELECT COUNT(*) FROM Datos").toInt(), 10);
}

// The copy is opened twice: with the sheet's password it yields samples 1 to 4, and with another
// it must be refused.
TEST(RespaldoClave, TheBackUpCarriesTheDatabasePassword) {
    test::ContextoCatalogo t("clave-bd");
    ASSERT_TRUE(CreaHojaEjemplo(t.ctx.Cnx.DirDatos, "clave-bd", QDate(2024, 5, 2)));
    UbicaHoja(t.ctx.Hoja, t.ctx.Cnx, "F1", "M1", "P1");
    const QString destino = t.cat.Planta().Ruta("copia.mdb");
    EscribeRespaldo(t.ctx.Cnx, t.ctx.Hoja, 1, 4, destino);
    EXPECT_EQ(test::PrimerValor(ConnStr(t.ctx.Cnx, kJet4, destino), "SELECT COUNT(*) FROM Datos").toInt(), 4);
    ConexionRec otra = t.ctx.Cnx;
    // Nothing but the password differs from the connection that worked, so the error number can be
    // put down to it.
    otra.ClaveBD = "otra";
    ado::Connection c;
    try {
        c.Open(ConnStr(otra, kJet4, destino));
        ADD_FAILURE() << "opened with a wrong password";
    } catch (const ErrorVB& e) {
        // Checks the number too, since a missing or damaged file would also throw.
        EXPECT_EQ(e.Numero(), ado::err::ClaveIncorrecta);
    }
}

}  // namespace
