// The sample plant of a first run: a new user can log in and walk station, machine, product
// and format; the first-run tool stores only the hash of the initial password.
#include "core/db/ClaveUsuario.h"
#include "core/sheet/HojaEjemplo.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"
#include "support/CatalogoPrueba.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace kstr;

TEST(PlantaEjemplo, CatalogIsLinkedFromUserToCharacteristicLimits) {
    test::CatalogoPrueba cat("bd-1");
    ado::Connection c;
    c.Open(cat.Cnx().StrCnxConf);
    auto lista = [&](const QString& sql, const QVariantList& p = {}) {
        ado::Recordset rs;
        rs.Open(sql, c, p);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString();
        return r.join(",");
    };
    ado::Recordset usu;
    usu.Open("SELECT USUCONTR, USUSSTAT FROM USU WHERE USUCLAVE = ?", c, {"ADMIN"});
    EXPECT_TRUE(ClaveUsuarioValida(usu.Value(0).toString(), "admin-123"));
    EXPECT_EQ(lista("SELECT EXUESTAC FROM EXU WHERE EXUUSUAR = ?", {"ADMIN"}), "E1");
    EXPECT_EQ(lista("SELECT MXEMAQUI FROM MXE WHERE MXEESTAC = ? ORDER BY 1", {"E1"}), "M1,M2");
    EXPECT_EQ(lista("SELECT PXMPRODU FROM PXM WHERE PXMMAQUI = ? ORDER BY 1", {"M2"}), "P1,P2");
    EXPECT_EQ(lista("SELECT FXPFORMA FROM FXP WHERE FXPPRODU = ?", {"P1"}), "F1");
    EXPECT_EQ(lista("SELECT CXFCARAC FROM CXF, CAR WHERE CXFFORMA = ? AND CXFCARAC = CARCLAVE ORDER BY CXFPOSIC", {"F1"}),
              "DIAM,LARGO,PESO,RAYAS");
    EXPECT_EQ(lista("SELECT CXPANALI FROM CXP WHERE CXPMAQUI = '***' AND CXPPRODU = '***' ORDER BY CXPCARAC"),
              "V,V,V,A");
    EXPECT_EQ(lista("SELECT count(*) FROM CXP WHERE CXPANALI = 'V' AND CXPLSUPE > CXPLMEDE AND CXPLMEDE > CXPLINFE"), "3");
    EXPECT_EQ(lista("SELECT MAQCLAVE FROM MAQ ORDER BY 1"), "***,M1,M2");
    ado::Connection w;
    w.Open(cat.Cnx().StrCnxWork);
    EXPECT_TRUE(w.ExisteTabla("INFORME"));
}

TEST(PlantaEjemplo, FirstRunToolPrintsThePasswordOnceAndKeepsOnlyItsHash) {
    test::PlantaTemporal p(true);
    p.Escribe("ZUL/KTInstal.ZUL", "PerfilCliente=\r\nNivelSeguridad=1\r\n");
    QProcess h;
    const QString tool = QString(KSTR_BUILD_DIR) + "/tools/kstrplanta";
    h.start(tool, {p.Dir()});
    ASSERT_TRUE(h.waitForFinished(60000));
    EXPECT_EQ(h.exitCode(), 0);
    const QString salida = QString::fromUtf8(h.readAllStandardOutput());
    auto m = QRegularExpression("initial password: (\\S+)").match(salida);
    ASSERT_TRUE(m.hasMatch()) << salida.toStdString();
    const QString clave = m.captured(1);
    EXPECT_TRUE(salida.contains("must be changed"));
    const QString instal = Desde1252(p.Lee("ZUL/KTInstal.ZUL"));
    EXPECT_FALSE(instal.contains(clave));
    EXPECT_TRUE(instal.startsWith("PerfilCliente=\r\nNivelSeguridad=1\r\nClaveInicial=$argon2id$"));
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, p.Ruta("KSTR2012.MDB")));
    ado::Recordset rs;
    rs.Open("SELECT USUCONTR FROM USU WHERE USUCLAVE = 'ADMIN'", c);
    EXPECT_TRUE(ClaveUsuarioValida(rs.Value(0).toString(), clave));
    rs.Close();
    c.Close();

    // A second run touches nothing and prints nothing.
    const QByteArray antes = p.Lee("KSTR2012.MDB");
    h.start(tool, {p.Dir()});
    ASSERT_TRUE(h.waitForFinished(60000));
    EXPECT_EQ(h.exitCode(), 0);
    EXPECT_TRUE(h.readAllStandardOutput().isEmpty());
    EXPECT_EQ(p.Lee("KSTR2012.MDB"), antes);
    // The first run also made the sample sheet, where the cascade opens by default.
    EXPECT_TRUE(QFileInfo::exists(p.Ruta("F1/M1/P1.mdb")));
    EXPECT_TRUE(salida.contains("Sample data sheet: "));
}

TEST(PlantaEjemplo, TheSampleSheetHoldsWeeksOfShiftsAndIsReproducible) {
    test::PlantaTemporal p(true);
    const QDate hasta(2024, 6, 12);
    ASSERT_TRUE(CreaHojaEjemplo(p.Ruta("A/"), QString(), hasta));
    ASSERT_TRUE(CreaHojaEjemplo(p.Ruta("B/"), QString(), hasta));
    EXPECT_FALSE(CreaHojaEjemplo(p.Ruta("A/"), QString(), hasta.addDays(3)));   // never replaced
    auto filas = [&](const QString& carpeta, const QString& sql) {
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, p.Ruta(carpeta + "/F1/M1/P1.mdb")));
        ado::Recordset rs;
        rs.Open(sql, c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList v;
            for (int i = 0; i < rs.FieldCount(); ++i) v << rs.Value(i).toString();
            r << v.join("|");
        }
        return r;
    };
    const QString todo = "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, DIAM, LARGO, PESO, RAYAS FROM Datos ORDER BY N";
    const QStringList a = filas("A", todo);
    EXPECT_EQ(a, filas("B", todo));
    EXPECT_GE(a.size(), 200);
    EXPECT_LE(a.size(), 1000);
    EXPECT_EQ(filas("A", "SELECT min(FECHA) >= '2024-05-06', max(FECHA) < '2024-06-12', count(DISTINCT date(FECHA)) >= 20, "
                         "count(DISTINCT TURNO), min(N) FROM Datos"),
              QStringList({"1|1|1|3|1"}));
    // Plausible values: within the sample plant's specification nearly always, never absurd.
    EXPECT_EQ(filas("A", "SELECT sum(DIAM BETWEEN 9.95 AND 10.05) * 100 >= 97 * count(*), min(PESO) > 28, max(PESO) < 32, "
                         "min(RAYAS) >= 0, count(BITACORA) FROM Datos"),
              QStringList({"1|1|1|1|1"}));
    // The sheet is in line with the sample format as the structure check sees it.
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, p.Ruta("A/F1/M1/P1.mdb")));
    QStringList cols;
    for (const auto& k : c.Columnas("Datos")) cols << k.nombre + ":" + k.declarado;
    EXPECT_EQ(cols.mid(6), QStringList({"DIAM:DOUBLE", "LARGO:DOUBLE", "PESO:DOUBLE", "RAYAS:DOUBLE"}));
    EXPECT_TRUE(c.Columnas("Datos")[0].autoIncremento);
}
