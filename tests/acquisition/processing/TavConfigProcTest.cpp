// The chooser's work without its window: TavDirec.ZUL read and rewritten, the path a choice
// names, the check and upgrade of a chosen database, the details, and the database made when
// the one in use is missing.
#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kstr;

TEST(TavDirec, TheChosenPathComesFirstOnceAndTheFileStaysWithinSevenLines) {
    const QStringList nueve{"/p/A.mdb", "/p/B.mdb", "/p/C.mdb", "/p/D.mdb", "/p/E.mdb",
                            "/p/F.mdb", "/p/G.mdb", "/p/H.mdb", "/p/I.mdb"};
    struct Caso {
        QString ruta;
        QStringList lista, lineas;
    } casos[] = {
        {"/p/B.mdb", {"/p/A.mdb", "/p/B.mdb", "/p/C.mdb"}, {"/p/B.mdb", "/p/A.mdb", "/p/C.mdb", "", "", ""}},
        // equal but for case: not written twice
        {"/p/b.MDB", {"/p/A.mdb", "/p/B.mdb"}, {"/p/b.MDB", "/p/A.mdb", "", "", "", ""}},
        // a path not in the list goes in front of positions 0 to 5
        {"/q/N.mdb", nueve, QStringList{"/q/N.mdb"} + nueve.mid(0, 6)},
        {"/p/A.mdb", nueve, QStringList{"/p/A.mdb"} + nueve.mid(1, 5)},
        {"/p/A.mdb", {}, {"/p/A.mdb", "", "", "", "", "", ""}},
    };
    for (const auto& c : casos) {
        const QStringList l = LineasTavDirec(c.ruta, c.lista);
        EXPECT_EQ(l, c.lineas) << c.ruta.toStdString();
        EXPECT_LE(l.size(), kLineasTavDirec);
    }
}

TEST(TavDirec, ReadsTheFirstSevenPathsAndWritesThemBackWhole) {
    test::PlantaTemporal p;
    const QString f = p.Zul() + "TavDirec.ZUL";
    p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({"/p/A.mdb", "", "/p/B.mdb", "/p/C.mdb", "/p/D.mdb", "/p/E.mdb",
                                                 "/p/F.mdb", "/p/G.mdb", "/p/H.mdb"}));
    // Seven items (one of them empty, which is not offered); the rest is left out.
    EXPECT_EQ(LeeTavDirec(f), (QStringList{"/p/A.mdb", "/p/B.mdb", "/p/C.mdb", "/p/D.mdb", "/p/E.mdb", "/p/F.mdb"}));

    // A path holding a comma is one item when read back.
    GrabaTavDirec(f, {"/p/con, coma.mdb", "/p/A.mdb", ""});
    EXPECT_EQ(LeeTavDirec(f), (QStringList{"/p/con, coma.mdb", "/p/A.mdb"}));

    QFile::remove(f);
    try {
        LeeTavDirec(f);
        ADD_FAILURE() << "a missing TavDirec.ZUL was read";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::ArchivoNoEncontrado);
    }
}

TEST(TavDirec, ATextNotEndingInMdbTakesTheDefaultDatabase) {
    struct Caso {
        const char *texto, *ruta;
    } casos[] = {
        {"/x/Otra.mdb", "/x/Otra.mdb"}, {"/x/OTRA.MDB", "/x/OTRA.MDB"}, {"/x/Otra.Mdb", "/x/Otra.Mdb"},
        {"/x/Otra.txt", "/prog/TavConf2012.mdb"}, {"", "/prog/TavConf2012.mdb"}, {"/x/Otra.mdbx", "/prog/TavConf2012.mdb"},
    };
    for (const auto& c : casos) EXPECT_EQ(RutaElegida(c.texto, "/prog/"), c.ruta) << c.texto;
}

namespace {

struct Comprobacion : ::testing::Test {
    void SetUp() override {
        CosteHashReducido(true);
        ruta = dir.path() + "/TavConf2012.mdb";
    }
    void Abre() { cnx.Open(ConnStr(r, kJet4, ruta)); }
    // A database of an older version: made with `tablas` as given.
    void Vieja(const QStringList& tablas) {
        ado::CreaBaseArchivo(ruta, QString());
        Abre();
        for (const QString& t : tablas) cnx.Execute(t);
    }
    QString Declarado(const QString& tabla, const QString& col) {
        for (const auto& c : cnx.Columnas(tabla))
            if (c.nombre.compare(col, Qt::CaseInsensitive) == 0) return c.declarado.toUpper();
        return {};
    }
    QTemporaryDir dir;
    QString ruta;
    ConexionRec r;
    ado::Connection cnx;
};

const QString kPuertosViejos = "CREATE TABLE COMPUERTOS (Puert SMALLINT NOT NULL PRIMARY KEY, Conex TEXT(4), Open SMALLINT)";
const QString kCanales = "CREATE TABLE COMCANALES (Puert SMALLINT, Canal SMALLINT, Descr TEXT(30))";
QString Confi(bool eadic3, bool eaval3) {
    return QString("CREATE TABLE COMCONFI (Puert SMALLINT, Canal SMALLINT, Secue SMALLINT, Opera TEXT(8), Estac TEXT(4), "
                   "Maqui TEXT(8), Produ TEXT(16), Forma TEXT(8), Carac TEXT(8), EAdic1 TEXT(8), EAdic2 TEXT(8), ") +
           (eadic3 ? "EAdic3 TEXT(8), " : "") + "EAVal1 TEXT(14), EAVal2 TEXT(14), " + (eaval3 ? "EAVal3 TEXT(14), " : "") +
           "DTMP REAL)";
}

}  // namespace

TEST_F(Comprobacion, ACurrentDatabaseWithEmptyTablesIsAcceptedUnchanged) {
    CreaBaseAdquisicion(ruta, "");
    Abre();
    EXPECT_TRUE(ActualizaTavConf(cnx).isEmpty());
    EXPECT_EQ(Declarado("COMCONFI", "EAdic3"), "TEXT(8)");
}

TEST_F(Comprobacion, OnlyTheMissingColumnsAreAddedAndTheRowsKept) {
    struct Caso {
        bool eadic3, eaval3, descr;
        QStringList agregadas;
    } casos[] = {
        {false, false, true, {"COMCONFI.EAdic3", "COMCONFI.EAVal3"}},
        {true, false, true, {"COMCONFI.EAVal3"}},
        {false, true, true, {"COMCONFI.EAdic3"}},
        {true, true, false, {"COMPUERTOS.Descr", "COMPUERTOS.Conex"}},
    };
    for (const auto& c : casos) {
        cnx.Close();
        QFile::remove(ruta);
        Vieja({c.descr ? "CREATE TABLE COMPUERTOS (Puert SMALLINT NOT NULL PRIMARY KEY, Descr TEXT(40), Conex TEXT(8), "
                         "Open SMALLINT)"
                       : kPuertosViejos,
               kCanales, Confi(c.eadic3, c.eaval3)});
        cnx.Execute("INSERT INTO COMPUERTOS (Puert, Conex, Open) VALUES (3, 'MTSX', -1)");
        cnx.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Carac) VALUES (3, 1, 1, 'DIAM')");
        EXPECT_EQ(ActualizaTavConf(cnx), c.agregadas);
        EXPECT_EQ(Declarado("COMCONFI", "EAdic3"), "TEXT(8)");
        EXPECT_EQ(Declarado("COMCONFI", "EAVal3"), "TEXT(14)");
        EXPECT_EQ(Declarado("COMPUERTOS", "Descr"), "TEXT(40)");
        EXPECT_EQ(Declarado("COMPUERTOS", "Conex"), "TEXT(8)");
        ado::Recordset rs;
        rs.Open("SELECT Puert, Conex, Open FROM COMPUERTOS", cnx);
        EXPECT_EQ(rs.Value(1).toString(), "MTSX");
        EXPECT_EQ(rs.Value(2).toInt(), -1);
        rs.Close();
        rs.Open("SELECT Carac FROM COMCONFI", cnx);
        EXPECT_EQ(rs.Value(0).toString(), "DIAM");
        rs.Close();
        // A widened Conex keeps its key, and a second check changes nothing.
        EXPECT_THROW(cnx.Execute("INSERT INTO COMPUERTOS (Puert, Conex) VALUES (3, 'NADA')"), ErrorVB);
        EXPECT_TRUE(ActualizaTavConf(cnx).isEmpty());
    }
}

TEST_F(Comprobacion, ADatabaseWithoutATableOrAColumnOfTheModelIsRefusedUnchanged) {
    struct Caso {
        QStringList tablas;
        const char* falta;
    } casos[] = {
        {{kPuertosViejos, kCanales}, "COMCONFI"},
        {{kPuertosViejos, Confi(false, false)}, "COMCANALES"},
        {{kPuertosViejos, kCanales, "CREATE TABLE COMCONFI (Puert SMALLINT, Canal SMALLINT, Secue SMALLINT)"}, "COMCONFI.Opera"},
    };
    for (const auto& c : casos) {
        cnx.Close();
        QFile::remove(ruta);
        Vieja(c.tablas);
        try {
            ActualizaTavConf(cnx);
            ADD_FAILURE() << c.falta;
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), ado::err::ObjetoNoExiste);
            EXPECT_TRUE(e.Descripcion().contains(c.falta)) << e.Descripcion().toStdString();
        }
        EXPECT_EQ(Declarado("COMPUERTOS", "Conex"), "TEXT(4)");   // nothing was changed
        EXPECT_EQ(Declarado("COMPUERTOS", "Descr"), "");
    }
}

TEST(DetallesTavConf, NamesTheSettingsWithEveryPasswordAsAsterisks) {
    InteraccionGuion ui;
    TavContexto ctx(ui);
    ctx.Dir.DirPrograma = "/planta/";
    ctx.Dir.DirParam = "/planta/ZUL/";
    ctx.Cnx.ClaveBD = "secreta-1";
    ctx.Cnx.DirConf = "/planta/conf/";
    ctx.Cnx.DirDatos = "/planta/datos/";
    ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, "/planta/conf/KSTR2012.MDB");
    ctx.ConDat = ConnStr(ctx.Cnx, kJet4, "/planta/datos/F1/M1/P1.mdb");
    ctx.ConnConf = ConnStr(ctx.Cnx, kJet4, "/planta/TavConf2012.mdb");
    const QString t = DetallesTavConf(ctx);
    const QString sin = "Jet OLEDB:Database Password=********;";
    EXPECT_EQ(t, "Tipo: [JET4]\nApp: /planta/\nZUL: /planta/ZUL/\nCnf: /planta/conf/\nDat: /planta/datos/\n"
                 "ConCnf: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/planta/conf/KSTR2012.MDB;" + sin + "\n" +
                 "ConDat: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/planta/datos/F1/M1/P1.mdb;" + sin + "\n" +
                 "ConJet: Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/planta/TavConf2012.mdb;" + sin + "\n");
    ctx.Cnx.TipoCnx = kSqlServer;
    ctx.Cnx.ServidorDSN = "SRV";
    ctx.Cnx.Catalogo = "CAT";
    ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, "CAT");
    const QString s = DetallesTavConf(ctx);
    EXPECT_TRUE(s.contains("\nDSN: SRV\nIC: CAT\nConCnf: ")) << s.toStdString();
    EXPECT_FALSE(s.contains("Cnf: /planta/conf/"));
    EXPECT_FALSE(s.contains("secreta-1"));
}

TEST(AseguraTavConf, AMissingDatabaseIsMadeWithTheSuitesPasswordAndSaidOnce) {
    test::PlantaEstacion e;
    e.ctx.Cnx.ClaveBD = "suite-5";
    const QString ruta = e.Ruta("TavConf2012.mdb");
    EXPECT_TRUE(AseguraTavConf(e.ctx));
    ASSERT_EQ(e.ui.Mostrados.size(), 1u);
    EXPECT_TRUE(e.ui.Mostrados[0].texto.endsWith("\n" + ruta));
    EXPECT_EQ(e.ui.Mostrados[0].estilo, mb::Information);
    {
        ado::Connection c;
        c.Open(ConnStr(e.ctx.Cnx, kJet4, ruta));
        EXPECT_TRUE(ActualizaTavConf(c).isEmpty());
        ConexionRec otra;
        otra.ClaveBD = "otra";
        ado::Connection d;
        try {
            d.Open(ConnStr(otra, kJet4, ruta));
            ADD_FAILURE() << "opened with another password";
        } catch (const ErrorVB& x) {
            EXPECT_EQ(x.Numero(), ado::err::ClaveIncorrecta);
        }
    }
    // Once there it is left alone; without TavDirec.ZUL nothing is made.
    e.ui.Limpia();
    EXPECT_FALSE(AseguraTavConf(e.ctx));
    EXPECT_TRUE(e.ui.Mostrados.empty());
    QFile::remove(ruta);
    QFile::remove(e.Zul() + "TavDirec.ZUL");
    EXPECT_FALSE(AseguraTavConf(e.ctx));
    EXPECT_FALSE(QFile::exists(ruta));
    EXPECT_TRUE(e.ui.Mostrados.empty());

    // A folder that does not exist is said, and the start goes on.
    e.p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({e.Ruta("falta/TavConf2012.mdb")}));
    EXPECT_FALSE(AseguraTavConf(e.ctx));
    ASSERT_EQ(e.ui.Mostrados.size(), 1u);
    EXPECT_EQ(e.ui.Mostrados[0].estilo, mb::Exclamation);
}
