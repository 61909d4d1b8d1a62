// The catalog and work database as the schema code creates them: tables, keys, widths and the
// values new rows get.
#include "core/db/ClaveUsuario.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
struct Catalogo : ::testing::Test {
    void SetUp() override {
        CosteHashReducido(true);
        CreaBaseConfiguracion(dir.path() + "/KSTR2012.MDB", "bd");
        ConexionRec r;
        r.ClaveBD = "bd";
        cnx.Open(ConnStr(r, kJet4, dir.path() + "/KSTR2012.MDB"));
    }
    ado::Recordset Lee(const QString& sql, const QVariantList& p = {}) {
        ado::Recordset rs;
        rs.Open(sql, cnx, p);
        return rs;
    }
    QTemporaryDir dir;
    ado::Connection cnx;
};
}  // namespace

TEST_F(Catalogo, SixteenTablesWithTheirKeysAndWidths) {
    EXPECT_EQ(cnx.Tablas(), QStringList({"AXC", "CAR", "CXF", "CXP", "ESP", "EST", "EXU", "FRM", "FXP", "INS", "MAQ",
                                         "MXE", "PRO", "PXM", "TEX", "USU"}));
    struct Caso { const char* tabla; QStringList clave; int columnas; } casos[] = {
        {"USU", {"USUCLAVE"}, 14}, {"EST", {"ESTCLAVE"}, 10}, {"MAQ", {"MAQCLAVE"}, 14}, {"PRO", {"PROCLAVE"}, 9},
        {"FRM", {"FRMCLAVE"}, 8},  {"CAR", {"CARCLAVE"}, 9},  {"TEX", {"TEXCLAVE"}, 8}, {"INS", {"INSCLAVE"}, 19},
        {"AXC", {"AXCTABLA", "AXCCLAVE"}, 10}, {"EXU", {"EXUUSUAR", "EXUESTAC"}, 5},
        {"MXE", {"MXEESTAC", "MXEMAQUI"}, 5},  {"PXM", {"PXMMAQUI", "PXMPRODU"}, 15},
        {"FXP", {"FXPPRODU", "FXPFORMA"}, 2},  {"CXF", {"CXFFORMA", "CXFCARAC"}, 4},
        {"CXP", {"CXPMAQUI", "CXPPRODU", "CXPCARAC"}, 37}, {"ESP", {}, 10},
    };
    for (const auto& k : casos) {
        auto cols = cnx.Columnas(k.tabla);
        EXPECT_EQ(int(cols.size()), k.columnas) << k.tabla;
        QStringList clave;
        for (const auto& c : cols)
            if (c.clave) clave << c.nombre;
        EXPECT_EQ(clave, k.clave) << k.tabla;
    }
    struct Ancho { const char* tabla; const char* columna; int ancho; } anchos[] = {
        {"USU", "USUCLAVE", 8}, {"EST", "ESTCLAVE", 4}, {"MAQ", "MAQCLAVE", 8}, {"PRO", "PROCLAVE", 16},
        {"FRM", "FRMCLAVE", 8}, {"CAR", "CARCLAVE", 8}, {"TEX", "TEXCLAVE", 12}, {"INS", "INSCLAVE", 8},
        {"EST", "ESTDESC7", 30}, {"PRO", "PRODESC1", 40}, {"CAR", "CARDESC3", 40}, {"AXC", "AXCDESC2", 40},
        {"USU", "USUPODER", 20}, {"CXP", "CXPFORMU", 120}, {"TEX", "TEXLIN07", 198}, {"USU", "USUEMAIL", 50},
    };
    for (const auto& a : anchos) {
        for (const auto& c : cnx.Columnas(a.tabla))
            if (c.nombre == a.columna) {
                EXPECT_EQ(c.tamano, a.ancho) << a.columna;
            }
    }
    // Duplicate keys are refused.
    cnx.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')");
    EXPECT_THROW(cnx.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')"), ErrorVB);
}

TEST_F(Catalogo, NewRowsGetTheirDefaults) {
    cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('***', '***', 'PESO')");
    auto cxp = Lee("SELECT * FROM CXP");
    struct Caso { const char* columna; QVariant valor; } casos[] = {
        {"CXPANALI", "V"}, {"CXPCRITI", "3"}, {"CXPLIMIT", "B"}, {"CXPLSUPE", 1.0}, {"CXPLMEDE", 0.0},
        {"CXPLINFE", -1.0}, {"CXPLSUPC", 999999.0}, {"CXPLINFC", -999999.0}, {"CXPTSUBG", 1}, {"CXPDECIM", 2},
        {"CXPNMUES", 3}, {"CXPETAPA", "H"}, {"CXPCAPTU", "M"}, {"CXPCPMIN", -1.0}, {"CXPCOSTO", 1.0},
        {"CXPPUERT", "1"}, {"CXPANCHO", 1}, {"CXPDISPO", 0},
    };
    for (const auto& k : casos) EXPECT_EQ(cxp.Value(k.columna), k.valor) << k.columna;

    cnx.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P1')");
    auto pxm = Lee("SELECT * FROM PXM");
    EXPECT_EQ(pxm.Value("PXMFIMON").toDateTime(), QDateTime(QDate(2011, 1, 1), QTime(0, 0)));
    EXPECT_EQ(pxm.Value("PXMMONID").toInt(), 7);
    EXPECT_EQ(pxm.Value("PXMCOORX").toDouble(), 10.0);
    double y = pxm.Value("PXMCOORY").toDouble();
    EXPECT_TRUE(y >= 10 && y <= 89 && y == int(y));
    EXPECT_EQ(pxm.Value("PXMREVI1").toBool(), false);

    NuevoUsuario(cnx, " ana ", "Ana", HashClaveInicial("inicial-1"));
    auto usu = Lee("SELECT * FROM USU WHERE USUCLAVE = ?", {"ANA"});
    ASSERT_FALSE(usu.Eof());
    EXPECT_EQ(usu.Value("USUPODER").toString(), "00010100000000000000");
    EXPECT_EQ(usu.Value("USUSSTAT").toString(), "0");
    EXPECT_EQ(usu.Value("USUGRAFI").toString(), "10000000000001");
    EXPECT_EQ(usu.Value("USURCOLF").toInt(), 9999);
    EXPECT_EQ(usu.Value("USUBEGIN").toDateTime().date(), QDate::currentDate().addMonths(-3));
    QString hash = usu.Value("USUCONTR").toString();
    EXPECT_NE(hash, "inicial-1");
    EXPECT_TRUE(ClaveUsuarioValida(hash, "inicial-1"));
    EXPECT_FALSE(ClaveUsuarioValida(hash, "inicial-2"));
    // A setting that already holds the hash is used as it is; two hashes of one text differ.
    EXPECT_EQ(HashClaveInicial(hash), hash);
    EXPECT_NE(HashClaveInicial("inicial-1"), HashClaveInicial("inicial-1"));
    EXPECT_TRUE(ClaveUsuarioValida("", ""));
    EXPECT_FALSE(ClaveUsuarioValida("", "x"));

    cnx.Execute("INSERT INTO INS (INSCLAVE) VALUES ('TP844')");
    auto ins = Lee("SELECT * FROM INS");
    EXPECT_EQ(ins.Value("INSTIPOC").toString(), "RS-232");
    EXPECT_EQ(ins.Value("INSTCPPR").toInt(), 1007);
    EXPECT_EQ(ins.Value("INSDTRA").toBool(), true);
    EXPECT_EQ(ins.Value("INSTABLA").toString(), "No");
}

TEST_F(Catalogo, WorkDatabaseAndServerStatements) {
    CreaBaseTrabajo(dir.path() + "/KSTRWORK.MDB", "");
    ado::Connection w;
    w.Open(ConnStr(ConexionRec{}, kJet4, dir.path() + "/KSTRWORK.MDB"));
    EXPECT_EQ(w.Tablas(), QStringList({"BR5", "CERTIFI", "FORMULA", "INFORME"}));
    w.Execute("INSERT INTO INFORME (TITULO) VALUES ('x')");
    ado::Recordset rs;
    rs.Open("SELECT Margen, Rens, Cols FROM INFORME", w);
    EXPECT_EQ(rs.Value(1).toInt(), 60);
    EXPECT_EQ(rs.Value(2).toInt(), 100);
    EXPECT_THROW(CreaBaseTrabajo(dir.path() + "/KSTRWORK.MDB", ""), ErrorVB);  // never overwritten

    const TablaModelo* usu = TablaDelModelo("usu");
    ASSERT_TRUE(usu);
    QString s = SentenciaCreacion(kSqlServer, *usu);
    EXPECT_TRUE(s.startsWith("CREATE TABLE [USU] ([USUCLAVE] NVARCHAR(8) PRIMARY KEY CLUSTERED, [USUDESCR] NVARCHAR(40), "));
    EXPECT_TRUE(SentenciaCreacion(kSybase9, *usu).contains("[USUCLAVE] VARCHAR(8) PRIMARY KEY CLUSTERED, "));
    QString cxp = SentenciaCreacion(kSqlServer, *TablaDelModelo("CXP"));
    EXPECT_TRUE(cxp.endsWith(", Constraint [PK_CXP_MAQUI_PRODU_CARAC] PRIMARY KEY CLUSTERED ([CXPMAQUI], [CXPPRODU], [CXPCARAC]))"));
    EXPECT_TRUE(cxp.contains("[CXPMAQUI] NVARCHAR(8) NOT NULL, "));
    QString ins = SentenciaCreacion(kSybase9, *TablaDelModelo("INS"));
    EXPECT_TRUE(ins.contains("[INSDTRA] BIT, ") && ins.contains("[INSTABLA] TEXT"));
    EXPECT_TRUE(SentenciaCreacion(kSqlServer, *TablaDelModelo("INS")).contains("[INSTABLA] NVARCHAR(2000)"));
    EXPECT_EQ(SentenciaCreacion(kInformix10, *usu), "");
}
