// The copy and paste of characteristic settings on the sample catalog: when paste acts, the
// dialog's lines, one characteristic copied onto another product's characteristic (row
// created, every column but the keys, a history row dated today), every characteristic of a
// machine and product copied over rows that exist, a source gone, and a failure midway that
// is reported with nothing copied.
#include "ApoyoCatalogo.h"

#include "catalog/KTCCopia.h"
#include "catalog/KTCCopiaProc.h"
#include "catalog/KTCCxP.h"
#include "mainwin/ApoyoVentanas.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace kstr;
using namespace kstr::test;

namespace {

class CopiaAjustes : public CatalogoKTC {
protected:
    CopiaAjustes() { RegistraCopia(ctx.Ventanas); }

    std::unique_ptr<KTCCxP> Abre(const QString& maquina, const QString& producto, const QString& carac) {
        return AbreEditorCxP(ctx, maquina, producto, carac);
    }
    // The copy keys and the target keys the program remembers.
    void Recuerda(const ktccxp::Claves& origen, const ktccxp::Claves& destino) {
        ctx.CopiaMaquina = origen.maquina;
        ctx.CopiaProducto = origen.producto;
        ctx.CopiaCaracteristica = origen.caracteristica;
        ctx.DestinoMaquina = destino.maquina;
        ctx.DestinoProducto = destino.producto;
        ctx.DestinoCaracteristica = destino.caracteristica;
    }
    // Every column of a CXP row but the keys, joined.
    QString Columnas(const QString& m, const QString& p, const QString& c) {
        ado::Recordset rs;
        rs.Open("SELECT * FROM CXP WHERE CXPMAQUI = ? AND CXPPRODU = ? AND CXPCARAC = ?", cnx, {m, p, c});
        if (rs.Eof()) return "(none)";
        QStringList v;
        for (int i = 3; i < rs.FieldCount(); ++i) v << rs.Fields(i).Name() + "=" + rs.Value(i).toString();
        return v.join(' ');
    }
    long long Historia(const QString& m, const QString& p, const QString& c = "%") {
        return Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = ? AND ESPPRODU = ? AND ESPCARAC LIKE ? AND "
                      "ESPFECHA = '2024-04-15 00:00:00'",
                      {m, p, c});
    }
    // The source row of the tests: settings unlike the defaults in every column group.
    void Origen(const QString& m, const QString& p, const QString& c) {
        Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLSUPE, CXPLMEDE, CXPLINFE, CXPLSUPN, "
            "CXPMEDIA, CXPLINFN, CXPDECIM, CXPINFOP, CXPAVI02, CXPCOORX, CXPCOORY, CXPDISPO, CXPFORMU) "
            "VALUES (?, ?, ?, 'A', 8, 7, 6, 5, 4, 3, 4, 'INFO1', 'CORR', 33, 44, 5, 'X + 1')",
            {m, p, c});
    }
};

}  // namespace

TEST_F(CopiaAjustes, PasteActsOnlyAfterACopyOfAnotherCharacteristic) {
    const struct {
        ktccxp::Claves origen, destino;
        bool actua;
    } casos[] = {
        {{"", "", ""}, {"M1", "P1", "DIAM"}, false},
        {{"M1", "P1", ""}, {"M1", "P1", "DIAM"}, false},
        {{"M1", "P1", "DIAM"}, {"M1", "P1", "DIAM"}, false},
        {{"M1", "P1", "DIAM"}, {"M1", "P1 ", "DIAM"}, false},
        {{"M1", "P1", "DIAM"}, {"M1", "P2", "DIAM"}, true},
        {{"M1", "P1", "DIAM"}, {"M1", "P1", "LARGO"}, true},
        {{"M1", "P1", "DIAM"}, {"M2", "P1", "DIAM"}, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ktccopia::PegaActua(c.origen, c.destino), c.actua)
            << c.origen.producto.toStdString() << "/" << c.destino.caracteristica.toStdString();

    auto w = Abre("***", "***", "DIAM");
    EXPECT_TRUE(w->bCopiar->isEnabled());
    EXPECT_FALSE(w->bPegar->isEnabled());   // nothing copied yet in this run
    w->bCopiar->click();
    EXPECT_EQ(ctx.CopiaCaracteristica, "DIAM");
    EXPECT_FALSE(w->bPegar->isEnabled());
    w = Abre("***", "***", "DIAM");
    EXPECT_FALSE(w->bPegar->isEnabled());   // the very characteristic copied
    w = Abre("***", "***", "LARGO");
    EXPECT_TRUE(w->bPegar->isEnabled());
    EXPECT_EQ(ctx.DestinoCaracteristica, "LARGO");
}

TEST_F(CopiaAjustes, OneCharacteristicIsCopiedOntoAnotherProductsCharacteristic) {
    Origen("M1", "P1", "DIAM");
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
        "ESPLSUPN) VALUES ('M1', 'P1', 'DIAM', '2024-01-01 00:00:00', 6, 7, 8, 3, 4, 5)");
    auto a = Abre("M1", "P1", "DIAM");
    a->bCopiar->click();
    ui.Responde(Respuesta::Yes);   // the editor of B edits Q's own row
    auto b = Abre("M1", "P2", "LARGO");
    Sql("DELETE FROM CXP WHERE CXPMAQUI = 'M1' AND CXPPRODU = 'P2'");   // created when missing at paste
    ui.Limpia();
    QString ori, des;
    AlMostrarse<KTCCopia>([&](KTCCopia* d) {
        ori = d->lblOri->text();
        des = d->lblDes->text();
        d->bCopiar->click();
    });
    Salvavidas();
    b->bPegar->click();
    EXPECT_EQ(ori, "[44.73]  M1 \\ P1 \\ DIAM");
    EXPECT_EQ(des, "[44.74]  M1 \\ P2 \\ LARGO");
    EXPECT_EQ(ui.Textos(), QStringList{"[44.89] 1"});
    EXPECT_EQ(b->result(), QDialog::Rejected);   // the editor closes without writing its boxes
    EXPECT_EQ(Columnas("M1", "P2", "LARGO"), Columnas("M1", "P1", "DIAM"));
    EXPECT_TRUE(Columnas("M1", "P2", "LARGO").contains("CXPDISPO=5"));
    ado::Recordset h;
    h.Open("SELECT ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, ESPLSUPN FROM ESP WHERE ESPMAQUI = 'M1' AND "
           "ESPPRODU = 'P2' AND ESPCARAC = 'LARGO' AND ESPFECHA = '2024-04-15 00:00:00'",
           cnx);
    ASSERT_FALSE(h.Eof());
    QStringList l;
    for (int i = 0; i < 6; ++i) l << h.Value(i).toString();
    EXPECT_EQ(l.join(' '), "6 7 8 3 4 5");
    h.MoveNext();
    EXPECT_TRUE(h.Eof());
}

TEST_F(CopiaAjustes, AllCharacteristicsOfTheMachineAndProductAreCopiedOverRowsThatExist) {
    Sql("UPDATE CXP SET CXPDISPO = 3 WHERE CXPMAQUI = '***'");
    Origen("***", "***", "COLOR");   // five characteristics with the sample's four
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE, CXPDISPO, CXPINFOP) VALUES ('M2', 'P2', 'DIAM', "
        "99, 6, 'VIEJO')");
    Recuerda({"***", "***", "DIAM"}, {"M2", "P2", "PESO"});
    KTCCopia d(ctx);
    d.show();
    d.chkTodas->click();
    EXPECT_EQ(d.lblOri->text(), "[44.73]  *** \\ *** \\ .*");
    EXPECT_EQ(d.lblDes->text(), "[44.74]  M2 \\ P2 \\ .*");
    d.bCopiar->click();
    EXPECT_EQ(ui.Textos(), QStringList{"[44.89] 5"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (const char* c : {"DIAM", "LARGO", "PESO", "RAYAS", "COLOR"}) {
        EXPECT_EQ(Columnas("M2", "P2", c), Columnas("***", "***", c)) << c;
        EXPECT_EQ(Historia("M2", "P2", c), 1) << c;
    }
    // The same day again: a second history row of that date for each.
    KTCCopia otra(ctx);
    otra.chkTodas->setChecked(true);
    otra.bCopiar->click();
    EXPECT_EQ(Historia("M2", "P2"), 10);
}

TEST_F(CopiaAjustes, SourceGoneCopiesNothing) {
    Recuerda({"M1", "P1", "DIAM"}, {"M2", "P2", "DIAM"});   // the source has no row of its own
    KTCCopia d(ctx);
    d.bCopiar->click();
    EXPECT_EQ(ui.Textos(), QStringList{"[44.89] 0"});
    EXPECT_EQ(Columnas("M2", "P2", "DIAM"), "(none)");
    EXPECT_EQ(Historia("M2", "P2"), 0);
}

TEST_F(CopiaAjustes, FailureMidwayIsReportedAndNothingIsCopied) {
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLSUPE) VALUES ('M2', 'P2', 'DIAM', 99)");
    const QString antes = Columnas("M2", "P2", "DIAM");
    // The third history row cannot be written.
    Sql("CREATE TRIGGER tercera BEFORE INSERT ON ESP WHEN (SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = 'M2') >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    Recuerda({"***", "***", "DIAM"}, {"M2", "P2", "DIAM"});
    KTCCopia d(ctx);
    d.show();
    d.chkTodas->setChecked(true);
    d.bCopiar->click();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KTCCopia. bCopiar_Click.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("disco lleno"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Columnas("M2", "P2", "DIAM"), antes);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXP WHERE CXPMAQUI = 'M2'"), 1);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = 'M2'"), 0);
}
