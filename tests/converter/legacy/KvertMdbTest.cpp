// The upgrades from the old configuration databases on real files: an old database kept as a
// file of the embedded engine (the stand-in of a Jet file), a 2012 database, the report.
#include "converter/legacy/DerechosLegado.h"
#include "converter/legacy/FuenteLegado.h"
#include "converter/legacy/KvertMdb.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/ClaveUsuario.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/Texto.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"
#include "tests/support/ConsultaPrueba.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

const QString kClave = "TULIPERO";

// Positions (from 1) holding "1".
QString Unos(int n, std::initializer_list<std::pair<int, int>> rangos) {
    // Starts from all zeros, so ranges may touch or overlap. Both ends are included and must lie
    // within 1..n: Unos(20, {{1, 7}}) gives seven ones and then thirteen zeros.
    QString r(n, '0');
    for (const auto& [a, b] : rangos)
        for (int k = a; k <= b; ++k) r[k - 1] = '1';
    return r;
}

// An expected nullopt means the upgrade must leave that column alone, which differs from writing
// zeros. From 2001 to 2005 the old USUPODER is brought to twenty characters with position 14 set:
// "1" becomes a one at 1 and at 14. For 1.5 the text is not padded first; "1111000000" is
// appended, so six characters give sixteen and ten give twenty.
TEST(DerechosDeVersion, EachVersionsRules) {
    struct Caso {
        double version;
        QString grafi, poder;
        std::optional<QString> g, r, p;
        bool reinicia, soloTwmod;
    } casos[] = {
        {2003, QString(20, '1'), "000101", Unos(40, {{1, 1}, {5, 6}, {8, 15}, {19, 27}}), QString(20, '0'),
         "00010100000001000000", true, false},
        {2001, QString(25, '1'), "1", Unos(40, {{1, 1}, {5, 5}, {8, 15}, {19, 23}, {25, 27}}), Unos(20, {{1, 7}}),
         "10000000000001000000", true, false},
        {2002, "", "", QString(40, '0'), QString(20, '0'), "00000000000001000000", true, false},
        {2003, QString(30, '1'), QString(25, '1'), Unos(40, {{1, 1}, {5, 6}, {8, 15}, {19, 27}}), Unos(20, {{1, 7}}),
         QString(20, '1'), true, false},
        {1.5, "1000000000000000", "0001010000", Unos(40, {{1, 1}}), QString(20, '0'), "00010100001111000000", true,
         false},
        {1.5, "1", "000101", Unos(40, {{1, 1}}), QString(20, '0'), "0001011111000000", true, false},
        {2005, "1", "000101", std::nullopt, std::nullopt, "00010100000001000000", true, false},
        {2008, "1", "000101", std::nullopt, std::nullopt, std::nullopt, false, true},
    };
    // Versions and texts repeat between cases, so the failure message carries both the version and
    // the old text to tell which case broke.
    for (const auto& k : casos) {
        const DerechosNuevos d = DerechosDeVersion(k.version, k.grafi, k.poder);
        EXPECT_EQ(k.g, d.USUGRAFI) << k.version << " " << k.grafi.toStdString();
        EXPECT_EQ(k.r, d.USUREPOR) << k.version << " " << k.grafi.toStdString();
        EXPECT_EQ(k.p, d.USUPODER) << k.version << " " << k.poder.toStdString();
        EXPECT_EQ(k.reinicia, d.reinicia) << k.version;
        EXPECT_EQ(k.soloTwmod, d.soloTwmod) << k.version;
    }
}

// The target is made anew for every test, while `vieja` stays empty until the test sets it.
class KvertMdbTest : public ::testing::Test {
protected:
    void SetUp() override {
        destino = dir.path() + "/KSTR2012.MDB";
        CreaBaseConfiguracion(destino, kClave);
    }
    // An old database with the tables every version has, with `clave` as its password.
    void CreaVieja(const QString& clave) {
        // The file name is the same whichever version a test upgrades from; the version comes from
        // the number given to Corre, not from the file.
        vieja = dir.path() + "/KSTR2008.MDB";
        prueba::EscribeBaseVieja(vieja, clave);
    }
    // Puts rows into the target before the upgrade, to see whether they are kept, replaced or
    // removed. The connection is local to the call.
    void Objetivo(const QString& sql, const QVariantList& p = {}) {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        c.Execute(sql, p);
    }
    // The legacy password is kClave even for the 1.5 test, whose old file has none. The script
    // `ui` belongs to the test, which reads from it afterwards what was shown.
    FinKvert Corre(InteraccionGuion& ui, double version) {
        EntradaKvert e;
        e.txtVerAnt = vieja;
        e.txtVerAct = destino;
        e.claveLegado = kClave;
        e.VersionAnterior = version;
        e.ui = &ui;
        e.reporte = &reporte;
        // Comparing a double with == is sound here: 1.5 has an exact binary form and the tests
        // pass it as a literal.
        return version == 1.5 ? Kvert15a12(e) : Kvert01_08a12(e);
    }
    QStringList Filas(const QString& sql) {
        ado::Connection c;
        c.Open(ConnStrJET(destino, kClave));
        return FilasTexto(c, sql);
    }
    // Hashes the raw bytes, so it catches even a change that no query would show.
    static QByteArray Huella(const QString& ruta) {
        QFile f(ruta);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // The report is decoded from Windows-1252. A report that cannot be opened reads as an empty
    // text, so a check that something is absent means most beside one that something is present.
    QString Informe() const {
        QFile f(reporte.Ruta());
        return f.open(QIODevice::ReadOnly) ? Desde1252(f.readAll()) : QString();
    }
    // Must stay declared before `reporte`, whose initializer uses its path: members are built in
    // order of declaration and destroyed in reverse, so the folder also outlives the report.
    QTemporaryDir dir;
    ReporteKvert reporte{dir.path() + "/"};
    QString destino, vieja;
};

TEST_F(KvertMdbTest, Version2008CopiesTheCatalogAndLeavesTheOldFileAsItWas) {
    CreaVieja(kClave);
    // One key for each outcome of the merge: CH1 and xll disappear, ABC stays because the old file
    // has no such row, and OLD takes the old file's description, "Vieja" instead of "objetivo".
    // NEW comes from the old file alone.
    for (const char* k : {"CH1", "xll", "ABC", "OLD"}) Objetivo("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES (?, 'objetivo')", {QString(k)});
    Objetivo("INSERT INTO AXC (AXCTABLA, AXCCLAVE) VALUES ('OTRA', 'X')");
    const QByteArray antes = Huella(vieja);
    InteraccionGuion ui;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, 2008));
    // A complete run must ask and tell nothing; the joined texts show what was said if it did.
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(antes, Huella(vieja));
    // The instrument merge.
    EXPECT_EQ((QStringList{"ABC|objetivo", "NEW|Nueva", "OLD|Vieja"}), Filas("SELECT INSCLAVE, INSDESCR FROM INS ORDER BY 1"));
    // Rows with an empty or null key are not copied; texts come through whole.
    EXPECT_EQ(QStringList{"P1|Ñandú"}, Filas("SELECT PROCLAVE, PRODESC1 FROM PRO"));
    EXPECT_EQ((QStringList{"M1|P1|DIAM", "M1|P1|PESO"}), Filas("SELECT CXPMAQUI, CXPPRODU, CXPCARAC FROM CXP ORDER BY 3"));
    // NULO is the user whose rights are null; a null outside the key does not stop the row from
    // being copied.
    EXPECT_EQ((QStringList{"JUAN", "NULO"}), Filas("SELECT USUCLAVE FROM USU ORDER BY 1"));
    // A 2012 column the old table lacks gets the schema's default.
    EXPECT_EQ(QStringList{"3|M|999999"}, Filas("SELECT CXPCRITI, CXPCAPTU, CXPLSUPC FROM CXP WHERE CXPCARAC = 'DIAM'"));
    EXPECT_EQ(QStringList{"1|9999"}, Filas("SELECT USUREPOR, USURCOLF FROM USU WHERE USUCLAVE = 'JUAN'"));
    // 2008 keeps its history and lookup lists; only USUTWMOD changes of the rights.
    EXPECT_EQ(QStringList{"DIAM|2007-05-01 00:00:00"}, Filas("SELECT ESPCARAC, ESPFECHA FROM ESP"));
    // The row OTRA put into the target above is gone: the old list replaces the target's instead
    // of being added to it.
    EXPECT_EQ(QStringList{"DEFECTO|RAYA"}, Filas("SELECT AXCTABLA, AXCCLAVE FROM AXC"));
    // USUPODER keeps its six characters, where the 2003 run on the same user stretches it to
    // twenty.
    EXPECT_EQ(QStringList{QString(20, '1') + "|000101|0"}, Filas("SELECT USUGRAFI, USUPODER, USUTWMOD FROM USU WHERE USUCLAVE = 'JUAN'"));
    // Old passwords stored hashed, none in the report.
    const QString h = PrimerValor(ConnStrJET(destino, kClave), "SELECT USUCONTR FROM USU WHERE USUCLAVE = 'JUAN'").toString();
    EXPECT_TRUE(ClaveUsuarioValida(h, "clave1"));
    // Rules out a password copied as it was, whatever the check above accepts.
    EXPECT_NE("clave1", h);
    const QString inf = Informe();
    EXPECT_TRUE(inf.contains("\r\nKvert01_08a12 Starting\r\n\r\n"));
    EXPECT_TRUE(inf.endsWith("\r\nKvert01_08a12 Finished\r\n\r\n"));
    EXPECT_FALSE(inf.contains("clave1") || inf.contains(kClave));
}

TEST_F(KvertMdbTest, Versions2001To2005SeedTheHistoryAndRewriteTheRights) {
    CreaVieja(kClave);
    const QByteArray antes = Huella(vieja);
    InteraccionGuion ui;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, 2003));
    EXPECT_EQ(antes, Huella(vieja));
    // The old file's own date for DIAM, 2007-05-01, is not carried over; the history starts at a
    // fixed date.
    EXPECT_EQ((QStringList{"DIAM|2000-01-01 00:00:00", "PESO|2000-01-01 00:00:00"}),
              Filas("SELECT ESPCARAC, ESPFECHA FROM ESP ORDER BY 1"));
    EXPECT_TRUE(Filas("SELECT * FROM AXC").isEmpty());
    // The first case of DerechosDeVersion seen end to end: twenty ones and "000101" under 2003
    // give the same three texts once stored.
    EXPECT_EQ(QStringList{Unos(40, {{1, 1}, {5, 6}, {8, 15}, {19, 27}}) + "|" + QString(20, '0') +
                          "|00010100000001000000|0|2011-08-08 00:00:00||0"},
              Filas("SELECT USUGRAFI, USUREPOR, USUPODER, USUSSTAT, USUBEGIN, USUPROFI, USUTWMOD FROM USU"
                    " WHERE USUCLAVE = 'JUAN'"));
    // Null rights read as empty texts.
    EXPECT_EQ(QStringList{QString(40, '0') + "|00000000000001000000"},
              Filas("SELECT USUGRAFI, USUPODER FROM USU WHERE USUCLAVE = 'NULO'"));
}

TEST_F(KvertMdbTest, Version15PutsEveryCharacteristicOnTheGenericMachine) {
    CreaVieja(QString());   // version 1.5 has no database password
    const QByteArray antes = Huella(vieja);
    // The 2008 run removes this same key from the target; here it must survive.
    Objetivo("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('CH1', 'objetivo')");
    InteraccionGuion ui;
    ASSERT_EQ(FinKvert::Completa, Corre(ui, 1.5));
    EXPECT_EQ(antes, Huella(vieja));
    EXPECT_EQ((QStringList{"***|P1|ALTO", "***|P1|DIAM", "***|P1|PESO"}),
              Filas("SELECT CXPMAQUI, CXPPRODU, CXPCARAC FROM CXP ORDER BY 3"));
    EXPECT_EQ((QStringList{"CH1", "NEW", "OLD"}), Filas("SELECT INSCLAVE FROM INS ORDER BY 1"));   // added to
    EXPECT_EQ(QStringList{"***|P1"}, Filas("SELECT PXMMAQUI, PXMPRODU FROM PXM"));                  // RellenaNuevos ran
    // One history row for each of the three characteristics linked above.
    EXPECT_EQ(3, Filas("SELECT * FROM ESP").size());
    EXPECT_TRUE(Informe().endsWith("\r\nKvert15a12 Finished\r\n\r\n"));
}

TEST_F(KvertMdbTest, BadSourcesAreRefusedWithTheTargetAsItWas) {
    // A marker row: emptying CAR, or copying NUEVA from the last source, would change the target's
    // hash.
    Objetivo("INSERT INTO CAR (CARCLAVE) VALUES ('VIEJA')");
    const QByteArray objetivo = Huella(destino);
    struct Caso {
        QString nombre;
        std::function<void(const QString&)> crea;
        QString mensaje;
    } casos[] = {
        {"falta.mdb", [](const QString&) {}, "No se encontró "},
        {"texto.mdb",
         [](const QString& r) {
             QFile f(r);
             f.open(QIODevice::WriteOnly);
             f.write("no soy una base de datos");
         },
         "no es una base de datos"},
        {"sinusu.mdb",
         [](const QString& r) {
             ado::CreaBaseArchivo(r, kClave);
             ado::Connection c;
             c.Open(ConnStrJET(r, kClave));
             // USU is left out on purpose and the other tables are present, so the run must notice
             // one missing table before it writes anything.
             for (const char* t : {"CAR", "CXF", "CXP", "EST", "EXU", "FRM", "FXP", "INS", "MAQ", "MXE", "PRO", "PXM", "TEX"})
                 c.Execute(SentenciaCreacion(kJet4, *TablaDelModelo(t)));
             c.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('NUEVA')");
         },
         "no tiene la tabla USU"},
    };
    for (const auto& k : casos) {
        vieja = dir.path() + "/" + k.nombre;
        k.crea(vieja);
        // The first case creates no file, so its hash stays empty and the comparison of the source
        // is skipped below.
        const QByteArray fuente = QFile::exists(vieja) ? Huella(vieja) : QByteArray();
        InteraccionGuion ui;
        EXPECT_EQ(FinKvert::Abandonada, Corre(ui, 2008)) << k.nombre.toStdString();
        // Stops the test here on a wrong count, since the next lines index the first text.
        ASSERT_EQ(1, ui.Textos().size()) << k.nombre.toStdString();
        EXPECT_TRUE(ui.Textos()[0].contains(vieja)) << ui.Textos()[0].toStdString();
        EXPECT_TRUE(ui.Textos()[0].contains(k.mensaje)) << ui.Textos()[0].toStdString();
        EXPECT_EQ(objetivo, Huella(destino)) << k.nombre.toStdString();
        if (!fuente.isEmpty()) {
            EXPECT_EQ(fuente, Huella(vieja)) << k.nombre.toStdString();
        }
    }
    // The report is shared by the three runs while `ui` is new in each, so the count adds up to
    // one per case.
    EXPECT_EQ(3, Informe().count("Action: Exit Sub"));
    EXPECT_FALSE(Informe().contains("Finished"));
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

// Read in place from the source tree, so a test that needs it under another name works on a copy.
const QString kJetPrueba = QString(KSTR_SOURCE_DIR) + "/tests/converter/datos/mdb/DateTestDatabase.mdb";

TEST(FuenteJet, ARealJetFileIsReadAsItIs) {
    QFile f(kJetPrueba);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    {
        auto fuente = AbreFuenteLegado(kJetPrueba, "TULIPERO");
        EXPECT_EQ(QStringList{"DateTest"}, fuente->Tablas());
        EXPECT_FALSE(fuente->TieneTabla("USU"));
        const auto c = fuente->Columnas("DateTest");
        ASSERT_EQ(6u, c.size());
        // Only the short text has a length, 255; dates, integers and long text report 0.
        const std::tuple<QString, ado::Tipo, int> esperadas[] = {
            {"IDCol", ado::adInteger, 0},        {"DateTimeCol", ado::adDate, 0}, {"DateCol", ado::adDate, 0},
            {"TimeCol", ado::adDate, 0},         {"LongTextCol", ado::adLongVarWChar, 0},
            {"ShortTextCol", ado::adVarWChar, 255}};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(std::get<0>(esperadas[i]), c[i].nombre);
            EXPECT_EQ(std::get<1>(esperadas[i]), c[i].tipo) << c[i].nombre.toStdString();
            EXPECT_EQ(std::get<2>(esperadas[i]), c[i].tamano) << c[i].nombre.toStdString();
        }
        std::vector<QVariantList> filas;
        fuente->Filas("DateTest", [&](const QVariantList& v) { filas.push_back(v); });
        ASSERT_EQ(6u, filas.size());
        // Takes row and column from 0, in the order of Columnas, and drops the time of day.
        auto dia = [&](size_t fila, int col) { return filas[fila][col].toDateTime().date().toString("yyyy-MM-dd"); };
        EXPECT_EQ(1, filas[0][0].toInt());
        EXPECT_EQ("2021-12-02", dia(0, 1));
        EXPECT_EQ("9999-01-01", dia(1, 1));
        // Jet counts days from 1899-12-30, so these dates fall on both sides of zero: 1899-01-01
        // is -363 and 1900-01-01 is 2.
        EXPECT_EQ((QStringList{"1898-01-01", "1899-01-01", "1900-01-01"}), (QStringList{dia(2, 1), dia(2, 2), dia(2, 3)}));
        // Far below zero, where a wrong treatment of negative day numbers would show.
        EXPECT_EQ((QStringList{"0632-01-01", "0633-01-01", "0634-01-01"}), (QStringList{dia(3, 1), dia(3, 2), dia(3, 3)}));
        EXPECT_EQ("Hello", filas[0][4].toString());
        EXPECT_EQ("Year 1999", filas[1][5].toString());
        EXPECT_TRUE(filas[5][4].toString().contains("\r\n")) << filas[5][4].toString().toStdString();
    }
    // `fuente` went out of scope with the block above, so the second hash also covers anything
    // done on closing.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(antes, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
}

// The file is sound but holds only DateTest. One text is expected, naming CAR although USU is
// missing too: the refusal tells one missing table, not a list.
TEST(FuenteJet, AJetFileWithoutTheCatalogIsRefusedNamingWhatIsMissing) {
    QTemporaryDir dir;
    const QString destino = dir.path() + "/KSTR2012.MDB";
    CreaBaseConfiguracion(destino, "TULIPERO");
    const QString vieja = dir.path() + "/KSTR2008.MDB";
    ASSERT_TRUE(QFile::copy(kJetPrueba, vieja));
    ReporteKvert reporte(dir.path() + "/");
    InteraccionGuion ui;
    EntradaKvert e;
    e.txtVerAnt = vieja;
    e.txtVerAct = destino;
    e.claveLegado = "TULIPERO";
    e.VersionAnterior = 2008;
    e.ui = &ui;
    e.reporte = &reporte;
    EXPECT_EQ(FinKvert::Abandonada, Kvert01_08a12(e));
    ASSERT_EQ(1, ui.Textos().size());
    EXPECT_TRUE(ui.Textos()[0].contains("La base de datos " + vieja + " no tiene la tabla CAR."))
        << ui.Textos()[0].toStdString();
}

}  // namespace
}  // namespace kstr
