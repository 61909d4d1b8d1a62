// The 2012 model database, the language columns a 2012 catalog is completed with and the copy
// steps of an old catalog's configuration.
#include "converter/schema/ActualizaSQL.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/Modelo2012.h"
#include "core/db/Esquema.h"
#include "core/instrument/Equipos.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "tests/support/ConsultaPrueba.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

TEST(ActualizaSQL, TheTwelveStatementsInTheirOrder) {
    QStringList s;
    for (const auto& c : ColumnasIdioma2012()) s << c.Sentencia();
    const QStringList esperado = {
        "ALTER TABLE AXC ADD AXCDesc6 NVARCHAR(40)", "ALTER TABLE AXC ADD AXCDesc7 NVARCHAR(40)",
        "ALTER TABLE CAR ADD CARDesc6 NVARCHAR(40)", "ALTER TABLE CAR ADD CARDesc7 NVARCHAR(40)",
        "ALTER TABLE EST ADD ESTDesc6 NVARCHAR(30)", "ALTER TABLE EST ADD ESTDesc7 NVARCHAR(30)",
        "ALTER TABLE FRM ADD FRMDesc6 NVARCHAR(30)", "ALTER TABLE FRM ADD FRMDesc7 NVARCHAR(30)",
        "ALTER TABLE MAQ ADD MAQDesc6 NVARCHAR(30)", "ALTER TABLE MAQ ADD MAQDesc7 NVARCHAR(30)",
        "ALTER TABLE PRO ADD PRODesc6 NVARCHAR(40)", "ALTER TABLE PRO ADD PRODesc7 NVARCHAR(40)"};
    EXPECT_EQ(esperado, s);
}

// A catalog of the six tables with five languages, some tables already carrying a sixth.
struct CatalogoCincoIdiomas {
    // yaTiene lists extra columns by full name. Each goes to the table whose three capital letters
    // it starts with, so "AXCdesc7" lands in AXC, while a name starting in lower case would be
    // added to none.
    explicit CatalogoCincoIdiomas(const QStringList& yaTiene) {
        ado::CreaBaseArchivo(dir.path() + "/c.mdb", QString());
        cnx.Open(ConnStrJET(dir.path() + "/c.mdb", QString()));
        for (const QString t : {"AXC", "CAR", "EST", "FRM", "MAQ", "PRO"}) {
            QString cols = t + "CLAVE NVARCHAR(8)";
            // For AXC this gives AXCDESC1 to AXCDESC5, so the sixth and seventh languages are
            // missing unless yaTiene brings them.
            for (int i = 1; i <= 5; ++i) cols += ", " + t + "DESC" + QString::number(i) + " NVARCHAR(30)";
            for (const QString& y : yaTiene)
                if (y.startsWith(t)) cols += ", " + y + " NVARCHAR(30)";
            cnx.Execute("CREATE TABLE " + t + " (" + cols + ")");
        }
    }
    // Declared before cnx, so the connection is destroyed before the folder that holds its file.
    QTemporaryDir dir;
    ado::Connection cnx;
};

TEST(ActualizaSQL, OnlyTheColumnsATableLacksAreAdded) {
    {
        CatalogoCincoIdiomas c({});
        // Six tables lack two columns each, which makes 12. The result lists the statements that
        // were run, so an empty list means the catalog was complete.
        EXPECT_EQ(12, AgregaIdiomas2012(c.cnx).size());
        EXPECT_TRUE(AgregaIdiomas2012(c.cnx).isEmpty()) << "a second run finds every column";
        // The tables are empty, so each count is 0, but naming a column that does not exist would
        // make the query fail.
        for (const auto& k : ColumnasIdioma2012()) EXPECT_TRUE(PrimerValor(c.cnx, "SELECT COUNT(" + k.columna + ") FROM " + k.tabla).isValid());
    }
    {
        // Stopped half-way before (AXC done, CAR one of two, the names in another case).
        CatalogoCincoIdiomas c({"AXCDESC6", "AXCdesc7", "CARDESC6"});
        // Three of the twelve columns are there, so nine statements remain and the first is
        // CARDesc7. AXCDESC6 matches AXCDesc6 because names are compared without regard to case;
        // otherwise the server would refuse a duplicate column.
        const QStringList r = AgregaIdiomas2012(c.cnx);
        ASSERT_EQ(9, r.size());
        EXPECT_EQ("ALTER TABLE CAR ADD CARDesc7 NVARCHAR(40)", r.first());
        EXPECT_EQ("ALTER TABLE PRO ADD PRODesc7 NVARCHAR(40)", r.last());
    }
    {
        // A 2012 catalog made by the suite lacks nothing.
        QTemporaryDir d;
        CreaBaseConfiguracion(d.path() + "/k.mdb", QString());
        ado::Connection cnx;
        cnx.Open(ConnStrJET(d.path() + "/k.mdb", QString()));
        EXPECT_TRUE(AgregaIdiomas2012(cnx).isEmpty());
    }
}

TEST(ActualizaSQL, AMissingTableStopsAtItsStatement) {
    CatalogoCincoIdiomas c({});
    // EST is third in the order, after AXC and CAR. The exception reaches the caller, but the
    // columns added before it stay, so a later run only has to add the rest.
    c.cnx.Execute("DROP TABLE EST");
    EXPECT_ANY_THROW(AgregaIdiomas2012(c.cnx));
    EXPECT_TRUE(PrimerValor(c.cnx, "SELECT COUNT(CARDesc7) FROM CAR").isValid()) << "the tables before it are done";
}

TEST(ActualizaSQL, TheCopyStepsOfEachVersion) {
    // Writes the steps as one line of text, marking those that read from the model and not from
    // the old catalog.
    auto texto = [](int v) {
        QStringList r;
        for (const auto& p : PasosCopiaConf(v)) r << p.tabla + (p.origen == OrigenCopia::Modelo ? "<model" : "");
        return r.join(",");
    };
    // INS is copied twice, from the old catalog and then from the model. The order lets the user's
    // own rows go in first, which fits CopyTabla passing over INS keys that the target already
    // holds.
    EXPECT_EQ("AXC,CAR,CXF,CXP,ESP,EST,EXU,FRM,FXP,INS,INS<model,MAQ,MXE,PRO,PXM,TEX,USU", texto(2008));
    EXPECT_EQ(17u, PasosCopiaConf(2008).size());
    // Version 2005 has no step for AXC or ESP, so 15 of the 17 remain, in the same order.
    EXPECT_EQ("CAR,CXF,CXP,EST,EXU,FRM,FXP,INS,INS<model,MAQ,MXE,PRO,PXM,TEX,USU", texto(2005));
}

TEST(Modelo2012, TheSixteenTablesAndOneInstrumentRowPerDeviceCode) {
    QTemporaryDir d;
    const QString ruta = d.path() + "/" + kArchivoModelo2012;
    CreaModelo2012(ruta, "clave");
    ado::Connection cnx;
    cnx.Open(ConnStrJET(ruta, "clave"));
    for (const QString& t : TablasConfiguracion()) EXPECT_TRUE(cnx.ExisteTabla(t)) << t.toStdString();
    const QStringList codigos = CodigosModelo2012();
    ASSERT_FALSE(codigos.isEmpty());
    for (const QString& c : codigos) EXPECT_LE(c.size(), 8);
    // Codes of decoders longer than eight characters are passed over, as the loop above holds the
    // model's codes to that length.
    for (const QString& c : equipos::CodigosConDecodificador())
        if (c.size() <= 8) {
            EXPECT_TRUE(codigos.contains(c)) << c.toStdString();
        }
    // Lists are compared in order, so CodigosModelo2012 has to return its codes sorted as the
    // query sorts them and without repeats.
    EXPECT_EQ(codigos, FilasTexto(cnx, "SELECT INSCLAVE FROM INS ORDER BY INSCLAVE"));
    EXPECT_EQ("RS-232|9600", FilasTexto(cnx, "SELECT INSTIPOC, INSBAUDI FROM INS").value(0));
    EXPECT_EQ(0, PrimerValor(cnx, "SELECT COUNT(*) FROM AXC").toInt());
    // Closed first, so that the second creation fails because the file exists and not because it
    // is still open.
    cnx.Close();
    EXPECT_ANY_THROW(CreaModelo2012(ruta, "clave")) << "an existing file is never replaced";
    EXPECT_TRUE(QFile::exists(ruta));
}

}  // namespace
}  // namespace kstr
