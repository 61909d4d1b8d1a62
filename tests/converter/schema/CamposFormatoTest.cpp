// A format's column records as the converter makes sheets with them: the columns joined
// with CAR in position order, their widths, and the analysis kind found by the fallbacks.
#include "converter/schema/CamposFormato.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Builds a configuration database in a temporary folder, fills it through small insert helpers and
// compares what the column and analysis functions read back. A test makes its own Catalogo, so
// rows from one never reach another, and adds rows before it queries. CamposFormato gives keys and
// widths first; AnalisisColumnas then fills the analysis kind into records of that same type.
struct Catalogo {
    Catalogo() {
        CreaBaseConfiguracion(dir.path() + "/KSTR2012.MDB", "clave");
        cnx.Open(ConnStrJET(dir.path() + "/KSTR2012.MDB", "clave"));
    }
    void Car(const QString& k) { cnx.Execute("INSERT INTO CAR (CARCLAVE) VALUES (?)", {k}); }
    void Cxf(const QString& f, const QString& k, int pos, const QVariant& ancho) {
        cnx.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES (?, ?, ?, ?)", {f, k, pos, ancho});
    }
    void Cxp(const QString& m, const QString& p, const QString& k, const QString& anali) {
        cnx.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES (?, ?, ?, ?)", {m, p, k, anali});
    }
    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file is removed.
    QTemporaryDir dir;
    ado::Connection cnx;
};

TEST(CamposFormato, WidthsByCxfAncho) {
    // Only 2 and 3 pick another width. Null, 0, 4 and -1 all end at 9, the same as 1.
    const std::pair<QVariant, int> casos[] = {{QVariant(), 9}, {1, 9}, {2, 14}, {3, 30}, {0, 9}, {4, 9}, {-1, 9}};
    for (const auto& [ancho, largo] : casos) EXPECT_EQ(largo, LargoDeAncho(ancho)) << ancho.toString().toStdString();
}

TEST(CamposFormato, CharacteristicsOfCarInPositionOrder) {
    Catalogo c;
    for (const char* k : {"DIAM", "COLOR", "NOTA", "PESO"}) c.Car(k);
    // Inserted out of position order: PESO goes in first with position 3, yet must come out after
    // DIAM, which has position 1.
    c.Cxf("F1", "PESO", 3, 2);
    c.Cxf("F1", "DIAM", 1, QVariant());
    c.Cxf("F1", "FANTASMA", 2, 1);   // no CAR row: not a column
    c.Cxf("F1", "COLOR", 4, 3);
    c.Cxf("F1", "NOTA", 5, 7);
    c.Cxf("F2", "DIAM", 1, 1);
    const auto r = CamposFormato(c.cnx, "F1");
    // One leading record plus four characteristics; FANTASMA is dropped and the DIAM row of F2 is
    // not mixed in.
    ASSERT_EQ(5u, r.size());
    // Index 0 has no key, so characteristics start at 1 and the loop below reads r[i + 1].
    EXPECT_TRUE(r[0].Clave.isEmpty());
    const std::pair<const char*, int> esperado[] = {{"DIAM", 9}, {"PESO", 14}, {"COLOR", 30}, {"NOTA", 9}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(esperado[i].first, r[i + 1].Clave);
        EXPECT_EQ(esperado[i].second, r[i + 1].Largo) << esperado[i].first;
        EXPECT_TRUE(r[i + 1].Anali.isEmpty());
    }
    // An unknown format still gives the leading record, not an empty vector.
    EXPECT_EQ(1u, CamposFormato(c.cnx, "F0").size());
}

TEST(CamposFormato, AnalysisKindFromTheFirstFallbackThatHasARow) {
    Catalogo c;
    // Each characteristic has rows at the tiers named; the kind of the first tier tried wins.
    struct Caso {
        const char* clave;
        std::vector<std::pair<std::pair<const char*, const char*>, const char*>> filas;   // (machine, product), kind
        const char* esperado;
    } casos[] = {
        {"K1", {{{"M1", "P1"}, "V"}, {{"***", "P1"}, "A"}, {{"M1", "***"}, "D"}, {{"***", "***"}, "L"}}, "V"},
        {"K2", {{{"***", "P1"}, "A"}, {{"M1", "***"}, "D"}, {{"***", "***"}, "V"}}, "A"},
        {"K3", {{{"M1", "***"}, "D"}, {{"***", "***"}, "V"}}, "D"},
        {"K4", {{{"***", "***"}, "A"}}, "A"},
        {"K5", {{{"M2", "P1"}, "V"}, {{"M1", "P2"}, "V"}}, "L"},   // other machine or product only
        {"K6", {}, "L"},
        {"K7", {{{"M1", "P1"}, "Variables"}}, "V"},
    };
    for (const auto& k : casos)
        for (const auto& [mp, anali] : k.filas) c.Cxp(mp.first, mp.second, k.clave, anali);
    for (const auto& k : casos) EXPECT_EQ(k.esperado, AnalisisCxp(c.cnx, "P1", "M1", k.clave)) << k.clave;

    std::vector<ColCarac> cols(3);
    cols[1].Clave = "K2";
    cols[2].Clave = "K6";
    AnalisisColumnas(c.cnx, cols, "P1", "M1");
    EXPECT_EQ("A", cols[1].Anali);
    EXPECT_EQ("L", cols[2].Anali);
}

TEST(CamposFormato, KeysWithQuotesAreBoundNotPasted) {
    Catalogo c;
    c.Car("O'B");
    // A quote in each key would end a literal early if the key were joined into the SQL text.
    c.Cxf("F'1", "O'B", 1, 2);
    c.Cxp("M'1", "P'1", "O'B", "A");
    const auto r = CamposFormato(c.cnx, "F'1");
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ("O'B", r[1].Clave);
    EXPECT_EQ("A", AnalisisCxp(c.cnx, "P'1", "M'1", "O'B"));
}

}  // namespace
}  // namespace kstr
