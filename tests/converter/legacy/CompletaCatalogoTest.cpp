// Completion and correction of an upgraded catalog: key cleaning, formulas, the generic
// machine, limit kinds and the seeded history, on a real 2012 database.
#include "converter/legacy/CompletaCatalogo.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/base/Rutinas.h"
#include "core/db/Esquema.h"
#include "tests/support/ConsultaPrueba.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

// A characteristic's key becomes a column of the sheet, so it may not repeat the sheet's own N,
// FECHA or TURNO. The comparison ignores case and outer blanks: " TURNO " gives "TURNOX". A dot
// turns into a colon, and brackets, braces, '-', '!' and '`' into '_'. Blanks around a key that is
// not reserved stay, as in " PESO".
TEST(LimpiaCarClave, KeysBecomeColumnNames) {
    const std::pair<QString, QString> casos[] = {
        {"n", "NXX"},           {"N", "NXX"},         {"Fecha", "FechaX"},   {" TURNO ", "TURNOX"},
        {"flags", "flagsX"},    {"DIAM.EXT", "DIAM:EXT"}, {"[A-1]", "_A_1_"}, {"A!B`C", "A_B_C"},
        {"{X}", "_X_"},         {"PESO", "PESO"},     {" PESO", " PESO"},    {"peso ", "peso "},
        {"OPERADOR", "OPERADOR"}, {"BITACORA", "BITACORA"}, {"A B", "A B"},  {"", ""}};
    // The brackets in the failure text make outer blanks visible.
    for (const auto& [k, r] : casos) EXPECT_EQ(r, LimpiaCarClave(k)) << "[" << k.toStdString() << "]";
}

// The third comma-separated part picks the function: SMIN gives MINV, SMAX gives MAXV and SPRO
// gives AVGV. A fourth part is ignored, so "A,B,SMAX,SMIN" is MAXV(A,B). Operands are trimmed and
// upper-cased. `nullopt` means the text is not such a formula, as with two parts or with the
// function word in front.
TEST(CorrigeFormula, OldThreePartFormulas) {
    const std::pair<QString, std::optional<QString>> casos[] = {
        {"c1,c5,smin", "MINV(C1,C5)"},  {"A,B,SPRO", "AVGV(A,B)"},  {"A,B,SMAX,SMIN", "MAXV(A,B)"},
        {"C1,C9,SMAX", "MAXV(C1,C9)"},  {" x,y,spro ", "AVGV(X,Y)"}, {"A,SMAX", std::nullopt},
        {"A+B", std::nullopt},          {"a,b,x", std::nullopt},     {"A,B,SMIN,SPRO", "MINV(A,B)"},
        {"SMAX,A,B", std::nullopt}};
    for (const auto& [f, r] : casos) EXPECT_EQ(r, CorrigeFormula(f)) << f.toStdString();
}

TEST(SQLTablaESP, TheSeedingStatementAsOtherRunsUseIt) {
    EXPECT_EQ("INSERT INTO ESP SELECT CXP.CXPMAQUI AS ESPMAQUI, CXP.CXPPRODU AS ESPPRODU, CXP.CXPCARAC AS ESPCARAC, "
              "'1-1-2000' AS ESPFECHA, CXP.CXPLINFE AS ESPLINFE, CXP.CXPLMEDE AS ESPLMEDE, CXP.CXPLSUPE AS ESPLSUPE, "
              "CXP.CXPLINFN AS ESPLINFN, CXP.CXPMEDIA AS ESPLMEDN, CXP.CXPLSUPN AS ESPLSUPN FROM CXP;",
              SQLTablaESP());
}

// `Slash` trims the path and adds '/' unless it already ends in '/' or ':'; an empty path becomes
// "/".
TEST(Rutas, SlashAndFolderOfAPath) {
    const std::pair<QString, QString> slash[] = {
        {"/data", "/data/"}, {"  /data  ", "/data/"}, {"/data/", "/data/"}, {"C:", "C:"}, {"", "/"}};
    for (const auto& [e, s] : slash) EXPECT_EQ(s, Slash(e)) << e.toStdString();
    // The cut comes after the last '/' or ':', whichever stands further right: "/a:b/c.dat" is cut
    // at the slash and "/a/b:c.dat" at the colon. With neither, the folder is empty.
    const std::pair<QString, QString> ruta[] = {{"/datos/KSTR2012.MDB", "/datos/"},
                                                {"C:KSTR2012.MDB", "C:"},
                                                {"KSTR2012.MDB", ""},
                                                {"/a:b/c.dat", "/a:b/"},
                                                {"/a/b:c.dat", "/a/b:"}};
    for (const auto& [e, s] : ruta) EXPECT_EQ(s, sExtraeRuta(e)) << e.toStdString();
}

// Each test gets a fresh 2012 database in its own folder. `cnx` stays open to prepare rows and
// read results, while the functions under test are given the path and password instead of the
// connection.
class CompletaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ruta = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(ruta, "TULIPERO");
        cnx.Open(ConnStrJET(ruta, "TULIPERO"));
    }
    void Producto(const QString& p) { cnx.Execute("INSERT INTO PRO (PROCLAVE) VALUES (?)", {p}); }
    // The target 99 and the kind 'N' are marker values: a row that still shows them afterwards was
    // not touched by any limit rule.
    void Cxp(const QString& maq, const QString& pro, const QString& car, const QVariant& linfe, const QVariant& lsupe) {
        cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFE, CXPLSUPE, CXPLMEDE, CXPLIMIT)"
                    " VALUES (?, ?, ?, ?, ?, 99, 'N')",
                    {maq, pro, car, linfe, lsupe});
    }
    // Declared before `cnx` so that it is destroyed after it; the connection is gone before the
    // folder is removed.
    QTemporaryDir dir;
    QString ruta;
    ado::Connection cnx;
};

// With both limits set the target is their mean, (2 + 4) / 2 = 3, and the kind is B. A lower limit
// alone gives 2 and I, an upper limit alone gives 4 and S, and two zeros give 0 and B. Zero
// therefore counts as no limit, whereas null is a case of its own.
TEST_F(CompletaTest, LimitKindsTargetsAndSeededHistory) {
    for (QString p : {"P1", "P2", "P3"}) Producto(p);
    Cxp("***", "P1", "A", 2, 4);
    Cxp("***", "P1", "B", 2, 0);
    Cxp("***", "P1", "C", 0, 4);
    Cxp("***", "P1", "D", 0, 0);
    Cxp("M1", "P2", "A", QVariant(), 4);   // a null limit matches none of the rules
    // Counted beforehand so that the checks below do not depend on rows a new database may already
    // hold: one machine is added, and one PXM row for each of the three products.
    const int maq = PrimerValor(cnx, "SELECT COUNT(*) FROM MAQ").toInt();
    const int pxm = PrimerValor(cnx, "SELECT COUNT(*) FROM PXM").toInt();
    QStringList progreso;
    RellenaNuevos(ruta, "TULIPERO", [&](const QString& t) { progreso << t; });
    EXPECT_EQ((QStringList{"***|A|3|B", "***|B|2|I", "***|C|4|S", "***|D|0|B", "M1|A|99|N"}),
              FilasTexto(cnx, "SELECT CXPMAQUI, CXPCARAC, CXPLMEDE, CXPLIMIT FROM CXP ORDER BY 1, 2"));
    EXPECT_EQ(maq + 1, PrimerValor(cnx, "SELECT COUNT(*) FROM MAQ").toInt());
    EXPECT_EQ(pxm + 3, PrimerValor(cnx, "SELECT COUNT(*) FROM PXM").toInt());
    // One history row for each CXP row, the one with the null limit included.
    EXPECT_EQ(5, PrimerValor(cnx, "SELECT COUNT(*) FROM ESP").toInt());
    EXPECT_EQ(QStringList{"2000-01-01 00:00:00"}, FilasTexto(cnx, "SELECT DISTINCT ESPFECHA FROM ESP"));
    // The history holds target 3 and not the marker 99, so seeding has to run after the targets
    // are worked out.
    EXPECT_EQ(QStringList{"***|P1|A|2|3|4"},
              FilasTexto(cnx, "SELECT ESPMAQUI, ESPPRODU, ESPCARAC, ESPLINFE, ESPLMEDE, ESPLSUPE FROM ESP"
                              " WHERE ESPCARAC = 'A' AND ESPMAQUI = '***'"));
    ASSERT_EQ(2, progreso.size());
    EXPECT_TRUE(progreso[0].endsWith(" Configurando Características del Producto."));
    EXPECT_TRUE(progreso[1].endsWith(" Actualizando ESP"));
}

TEST_F(CompletaTest, AGenericMachineAlreadyThereIsKeptAndTheRestStillRuns) {
    Producto("P1");
    Producto("P2");
    cnx.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('***', 'Genérica de antes')");
    cnx.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('***', 'P1')");
    Cxp("***", "P1", "A", 2, 4);
    cnx.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('X', 'Y', 'Z', '2001-01-01 00:00:00')");
    // An empty progress callback must be accepted.
    RellenaNuevos(ruta, "TULIPERO", {});
    EXPECT_EQ(QStringList{"***|Genérica de antes"}, FilasTexto(cnx, "SELECT MAQCLAVE, MAQDESC1 FROM MAQ"));
    // Both products end up with the same date, also P1, whose row was there before and was
    // inserted without one.
    EXPECT_EQ((QStringList{"***|P1|2011-08-08 00:00:00", "***|P2|2011-08-08 00:00:00"}),
              FilasTexto(cnx, "SELECT PXMMAQUI, PXMPRODU, PXMFIMON FROM PXM ORDER BY 2"));
    EXPECT_EQ(QStringList{"3|B"}, FilasTexto(cnx, "SELECT CXPLMEDE, CXPLIMIT FROM CXP"));
    // The earlier X, Y, Z row is gone: seeding replaces the history instead of adding to it.
    EXPECT_EQ(QStringList{"A|2000-01-01 00:00:00"}, FilasTexto(cnx, "SELECT ESPCARAC, ESPFECHA FROM ESP"));
}

// CAR, CXF, CXP and ESP refer to a characteristic by its key, so a renamed key has to change in
// all four or the rows lose each other.
TEST_F(CompletaTest, KeysAreCleanedInEveryTableAlike) {
    cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('N')");
    cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('D.E')");
    cnx.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC) VALUES ('F1', 'N')");
    Cxp("***", "P1", "N", 1, 2);
    Cxp("***", "P1", "D.E", 1, 2);
    cnx.Execute("UPDATE CXP SET CXPFORMU = 'n,d.e,spro' WHERE CXPCARAC = 'D.E'");
    cnx.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA) VALUES ('***', 'P1', 'N', '2001-01-01')");
    QStringList progreso;
    // The returned list names the clashes; empty means the keys could be renamed.
    EXPECT_TRUE(CorrigeInvalidos(ruta, "TULIPERO", [&](const QString& t) { progreso << t; }).isEmpty());
    EXPECT_EQ((QStringList{"D:E", "NXX"}), FilasTexto(cnx, "SELECT CARCLAVE FROM CAR ORDER BY 1"));
    EXPECT_EQ(QStringList{"NXX"}, FilasTexto(cnx, "SELECT CXFCARAC FROM CXF"));
    EXPECT_EQ((QStringList{"D:E|AVGV(N,D.E)", "NXX|"}), FilasTexto(cnx, "SELECT CXPCARAC, CXPFORMU FROM CXP ORDER BY 1"));
    EXPECT_EQ(QStringList{"NXX"}, FilasTexto(cnx, "SELECT ESPCARAC FROM ESP"));
    EXPECT_TRUE(progreso.contains("N,D.E,SPRO -> AVGV(N,D.E)"));
}

// "A.B" would become "A:B", which already exists. One clash is enough to leave all keys as they
// are, even 'N', which could have become NXX without trouble. Formulas do not depend on this and
// are still corrected.
TEST_F(CompletaTest, AClashOfCleanedKeysRenamesNothing) {
    cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('A.B')");
    cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('A:B')");
    cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('N')");
    Cxp("***", "P1", "A.B", 1, 2);
    cnx.Execute("UPDATE CXP SET CXPFORMU = 'a,b,smax'");
    const QStringList choques = CorrigeInvalidos(ruta, "TULIPERO", {});
    ASSERT_EQ(1, choques.size());
    EXPECT_TRUE(choques[0].contains("A.B") && choques[0].contains("A:B"));
    EXPECT_EQ((QStringList{"A.B", "A:B", "N"}), FilasTexto(cnx, "SELECT CARCLAVE FROM CAR ORDER BY 1"));
    EXPECT_EQ(QStringList{"A.B|MAXV(A,B)"}, FilasTexto(cnx, "SELECT CXPCARAC, CXPFORMU FROM CXP"));
}

}  // namespace
}  // namespace kstr
