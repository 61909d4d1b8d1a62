// A sheet whose file is damaged while it is open: once a read has met the damage, opening
// the sheet again repairs the file, tells what was saved, and shows the rows saved.
#include "ApoyoHoja.h"

#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
class HojaDanada : public test::HojaPrincipal {};
}  // namespace

TEST_F(HojaDanada, ASheetOpenedAgainAfterAReadMetItsDamageIsRepairedAndShown) {
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ASSERT_TRUE(w.Table2->isVisible());
    ESPERA_QUE(w.Data2.Recordset().TodoLeido());
    const QString hoja = ctx.Cnx.DirDatos + "F1/M1/P1.mdb";
    // The disk gives other bytes under the open sheet: a sample sheet with random bytes in it
    // (its rows out of order and numbered twice).
    {
        QFile d(QStringLiteral(KSTR_SOURCE_DIR) + "/tests/platform/datos/sheet-random-bytes.mdb");
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        QFile f(hoja);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(0));
        ASSERT_EQ(f.write(d.readAll()), d.size());
    }
    QFile::remove(hoja + "-wal");
    QFile::remove(hoja + "-shm");
    // A read of the rows meets the damage.
    try {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, hoja));
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos", c);
        while (!rs.Eof()) rs.MoveNext();
    } catch (const ErrorVB&) {
    }
    ASSERT_TRUE(ado::DanoVisto(hoja));
    ui.Limpia();
    Reabre(w, "F1");
    ESPERA_QUE(w.Table2->isVisible());
    const QStringList t = ui.Textos();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_TRUE(t[0].contains("The damaged file was repaired")) << t.join("|").toStdString();
    EXPECT_TRUE(t[0].contains("Datos: ")) << t[0].toStdString();
    EXPECT_FALSE(ado::DanoVisto(hoja));
    ESPERA_QUE(w.Data2.Recordset().TodoLeido());
    EXPECT_EQ(long(w.Data2.Recordset().RecordCount()), long(Hoja("SELECT N FROM Datos").size()));
    EXPECT_GT(w.Data2.Recordset().RecordCount(), 300);
}
