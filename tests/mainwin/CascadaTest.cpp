// The selection lists on a real catalog: what each list shows for the selection above it,
// the rows left out, empty and one-item lists, the choices with their master and link rows,
// the review bit, the count that decides a close, and keys that look like SQL.
#include "mainwin/Cascada.h"
#include "ApoyoUsuarios.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {
struct Listas : ::testing::Test {
    test::ContextoCatalogo c;
    KstrContexto& ctx = c.ctx;
    FilasLista filas;

    void SetUp() override {
        ctx.Usuario = "ADMIN";
        ctx.Estacion = "E1";
        ctx.Maquina = "M1";
        ctx.Producto = "P1";
    }
    // "key|description" of every row the list got.
    QStringList Filas(NivelLista n, const QString& orden = "PROCLAVE") {
        const EntradaLista e = LlenaLista(ctx, n, filas, orden);
        EXPECT_TRUE(e.Hecha);
        FuenteRecordset& f = filas.Fuente();
        while (f.HayMasFilas()) f.TraeMasFilas();
        QStringList r;
        for (int i = 0; i < f.Filas(); ++i) r << f.Valor(i, 0).toString() + "|" + f.Valor(i, 1).toString();
        EXPECT_EQ(e.Filas, r.size());
        return r;
    }
};
}  // namespace

TEST_F(Listas, SamplePlantListsWhatIsLinkedAndNeverTheGenericRows) {
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', '***')");
    c.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', '***')");
    c.Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M9', 'Sin estación')");
    EXPECT_EQ(Filas(NivelLista::Usuario), QStringList{"ADMIN|Administrador"});
    EXPECT_EQ(Filas(NivelLista::Estacion), QStringList{"E1|Estación 1"});
    EXPECT_EQ(Filas(NivelLista::Maquina), (QStringList{"M1|Torno 1", "M2|Torno 2"}));
    EXPECT_EQ(Filas(NivelLista::Producto), (QStringList{"P1|Eje 10 mm", "P2|Eje 12 mm"}));
    EXPECT_EQ(Filas(NivelLista::Formato), QStringList{"F1|Control dimensional"});
    ctx.Lang.DigitoIdioma = "2";
    EXPECT_EQ(Filas(NivelLista::Maquina), (QStringList{"M1|Lathe 1", "M2|Lathe 2"}));
    ctx.Lang.DigitoIdioma = "1 from USU;";   // never spliced
    EXPECT_EQ(Filas(NivelLista::Estacion), QStringList{"E1|Estación 1"});
}

TEST_F(Listas, UsersOfStatusTwoOrMoreAreNotListed) {
    c.Usuario("BLOQ", kPoderNuevo);
    c.Usuario("OCULTO", kPoderNuevo);
    c.Usuario("SINEST", kPoderNuevo);
    c.Sql("UPDATE USU SET USUSSTAT = '1' WHERE USUCLAVE = 'BLOQ'");
    c.Sql("UPDATE USU SET USUSSTAT = '2' WHERE USUCLAVE = 'OCULTO'");
    c.Sql("UPDATE USU SET USUSSTAT = NULL WHERE USUCLAVE = 'SINEST'");
    EXPECT_EQ(Filas(NivelLista::Usuario),
              (QStringList{"ADMIN|Administrador", "BLOQ|Nombre BLOQ", "SINEST|Nombre SINEST"}));
}

TEST_F(Listas, EmptyListsWarnAndSendTheFocusUp) {
    c.Usuario("SOLO", kPoderNuevo);
    c.Sql("INSERT INTO EST (ESTCLAVE) VALUES ('E2')");
    c.Sql("INSERT INTO MAQ (MAQCLAVE) VALUES ('M3')");
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', 'M3')");
    c.Sql("INSERT INTO PRO (PROCLAVE) VALUES ('P3')");
    c.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P3')");
    struct Caso {
        NivelLista n;
        const char *usuario, *estacion, *maquina, *producto;
        const char* aviso;
        bool arriba;
    } casos[] = {
        {NivelLista::Estacion, "SOLO", "", "", "", "[0.37] SOLO\n[0.36]", false},
        {NivelLista::Maquina, "ADMIN", "E2", "", "", "[0.38] E2\n[0.36]", true},
        {NivelLista::Producto, "ADMIN", "E1", "M3", "", "[0.39] M3\n[0.36]", true},
        {NivelLista::Formato, "ADMIN", "E1", "M1", "P3", "[0.43] P3\n[0.36]", true},
    };
    for (const Caso& k : casos) {
        ctx.Usuario = k.usuario;
        ctx.Estacion = k.estacion;
        ctx.Maquina = k.maquina;
        ctx.Producto = k.producto;
        const EntradaLista e = LlenaLista(ctx, k.n, filas);
        EXPECT_TRUE(e.Hecha);
        EXPECT_EQ(e.Filas, 0);
        EXPECT_EQ(e.Aviso, k.aviso);
        EXPECT_EQ(e.VuelveArriba, k.arriba) << k.aviso;
        EXPECT_FALSE(e.CierraYa);
    }
    c.Sql("UPDATE USU SET USUSSTAT = '2'");
    EXPECT_EQ(LlenaLista(ctx, NivelLista::Usuario, filas).Aviso, "[0.35]\n\n[0.36]");
    EXPECT_TRUE(c.ui.Mostrados.empty());
}

TEST_F(Listas, OneItemIsTakenAtOnceUnlessTheUserEditsTheMapOrSigns) {
    struct Caso {
        NivelLista n;
        const char* poder;
        bool cierra;
    } casos[] = {
        {NivelLista::Estacion, "00010100000000", true},
        {NivelLista::Estacion, "000000000001", false},    // map edit
        {NivelLista::Estacion, "0000000000001", false},   // signing
        {NivelLista::Formato, "1111111111100", true},
        {NivelLista::Usuario, "000000000001", true},      // the user list always closes
        {NivelLista::Maquina, "", false},                 // two machines
    };
    for (const Caso& k : casos) {
        ctx.Poder = PoderDeCadena(k.poder);
        EXPECT_EQ(LlenaLista(ctx, k.n, filas).CierraYa, k.cierra) << NombreLista(k.n).toStdString() << " " << k.poder;
    }
}

TEST_F(Listas, KeysThatLookLikeSqlGoThroughEveryListAsParameters) {
    const QString usuario = "D'ARCY", estacion = "O'N", maquina = "A' OR 'A", producto = "x'); DROP TABLE",
                  formato = "F 'B'";
    c.Usuario(usuario, kPoderNuevo);
    c.Sql("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES (?, 'Estación ''rara''')", {estacion});
    c.Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1, MAQPRODU, MAQFORMA) VALUES (?, 'Máquina', ?, ?)",
          {maquina, producto, formato});
    c.Sql("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES (?, 'select * from USU')", {producto});
    c.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES (?, '--')", {formato});
    c.Sql("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES (?, ?)", {usuario, estacion});
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES (?, ?)", {estacion, maquina});
    c.Sql("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES (?, 'M1')", {estacion});
    c.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMSUPV3) VALUES (?, ?, ?)", {maquina, producto, usuario});
    c.Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, ?)", {producto, formato});

    ctx.Usuario = usuario;
    EXPECT_EQ(Filas(NivelLista::Estacion), QStringList{"O'N|Estación 'rara'"});
    ctx.Estacion = estacion;
    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Estacion));
    EXPECT_EQ(Filas(NivelLista::Maquina), (QStringList{maquina + "|Máquina", "M1|Torno 1"}));
    ctx.Maquina = maquina;
    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Maquina));
    EXPECT_EQ(ctx.Producto, producto);
    EXPECT_EQ(ctx.Formato, formato);
    EXPECT_EQ(Filas(NivelLista::Producto), QStringList{producto + "|select * from USU"});
    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Producto));
    EXPECT_EQ(ctx.BitRevision, 64);
    EXPECT_EQ(Filas(NivelLista::Formato), QStringList{formato + "|--"});
    // Nothing ran that the keys spelled.
    EXPECT_EQ(c.Valor("SELECT COUNT(*) FROM USU").toInt(), 2);
    EXPECT_TRUE(c.ui.Mostrados.empty());

    // Messages quote the keys readably.
    ctx.Producto = "P1";
    EXPECT_FALSE(EligeNivel(ctx, NivelLista::Producto));
    EXPECT_EQ(c.ui.Textos().back(), "Select * from PXM where PXMMAQUI='A'' OR ''A' and PXMPRODU='P1' not found");
}

TEST_F(Listas, ChoicesTakeTheMasterRowAndTheRememberedKeys) {
    c.Sql("UPDATE EST SET ESTMAQUI = ' M2 ', ESTMAPA = NULL WHERE ESTCLAVE = 'E1'");
    c.Sql("UPDATE MAQ SET MAQPRODU = 'P2 ', MAQFORMA = ' F1', MAQMAPA = 'torno.jpg' WHERE MAQCLAVE = 'M2'");
    c.Sql("UPDATE PRO SET PROMAPA = '  eje.jpg ' WHERE PROCLAVE = 'P2'");

    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Estacion));
    EXPECT_EQ(ctx.DescEstacion[1], "Estación 1");
    EXPECT_EQ(ctx.DescEstacion[2], "Station 1");
    EXPECT_EQ(ctx.DescEstacion[7], "");
    EXPECT_EQ(ctx.MapaEstacion, "Blank.jpg");
    EXPECT_EQ(ctx.Maquina, "M2");

    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Maquina));
    EXPECT_EQ(ctx.DescMaquina[2], "Lathe 2");
    EXPECT_EQ(ctx.MapaMaquina, "torno.jpg");
    EXPECT_EQ(ctx.Producto, "P2");
    EXPECT_EQ(ctx.Formato, "F1");

    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Producto));
    EXPECT_EQ(ctx.DescProducto[1], "Eje 12 mm");
    EXPECT_EQ(ctx.MapaProducto, "eje.jpg");
    EXPECT_TRUE(c.ui.Mostrados.empty());

    // A station without a remembered machine leaves the machine key empty.
    c.Sql("UPDATE EST SET ESTMAQUI = NULL");
    ASSERT_TRUE(EligeNivel(ctx, NivelLista::Estacion));
    EXPECT_EQ(ctx.Maquina, "");
}

TEST_F(Listas, MissingRowsStopTheChoice) {
    ctx.Estacion = "ZZ";
    EXPECT_FALSE(EligeNivel(ctx, NivelLista::Estacion));
    EXPECT_EQ(c.ui.Textos().back(), "EOF in Select * from EST where ESTCLAVE='ZZ'");
    EXPECT_EQ(c.ui.Mostrados.back().estilo, mb::OK);
    ctx.Maquina = "";
    EXPECT_FALSE(EligeNivel(ctx, NivelLista::Maquina));
    EXPECT_EQ(c.ui.Textos().back(), "EOF in Select * from MAQ where MAQCLAVE=''");
    c.Sql("INSERT INTO PRO (PROCLAVE) VALUES ('P3')");
    ctx.Maquina = "M1";
    ctx.Producto = "P3";
    ctx.BitRevision = 16;
    EXPECT_FALSE(EligeNivel(ctx, NivelLista::Producto));
    EXPECT_EQ(c.ui.Textos().back(), "Select * from PXM where PXMMAQUI='M1' and PXMPRODU='P3' not found");
    EXPECT_EQ(ctx.BitRevision, 16);
}

TEST_F(Listas, ReviewBitOfTheFirstSupervisorLevelTheUserHolds) {
    struct Caso {
        const char* sup[4];
        int bit;
    } casos[] = {
        {{"", "ADMIN", "", ""}, 32},
        {{"ADMIN", "", "ADMIN", ""}, 16},
        {{"OTRO", "", "", " ADMIN "}, 128},
        {{"", "", "ADMIN", "ADMIN"}, 64},
        {{"OTRO", "admin", "", ""}, 0},
        {{"", "", "", ""}, 0},
    };
    for (const Caso& k : casos) {
        c.Sql("UPDATE PXM SET PXMSUPV1 = ?, PXMSUPV2 = ?, PXMSUPV3 = ?, PXMSUPV4 = ? WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P1'",
              {k.sup[0], k.sup[1], k.sup[2], k.sup[3]});
        ASSERT_TRUE(EligeNivel(ctx, NivelLista::Producto));
        EXPECT_EQ(ctx.BitRevision, k.bit) << k.sup[0] << "," << k.sup[1] << "," << k.sup[2] << "," << k.sup[3];
    }
    const QString vacios[4];
    EXPECT_EQ(BitRevisionDe("", vacios), 0);
}

TEST_F(Listas, ProductOrderByHeaderNeverSplicesOtherText) {
    c.Sql("UPDATE PRO SET PRODESC1 = 'Arandela' WHERE PROCLAVE = 'P2'");
    EXPECT_EQ(OrdenDeCabecera(0, ctx.Lang), "PROCLAVE");
    EXPECT_EQ(OrdenDeCabecera(1, ctx.Lang), "PRODESC1");
    EXPECT_EQ(OrdenDeCabecera(2, ctx.Lang), "");
    EXPECT_EQ(Filas(NivelLista::Producto, OrdenDeCabecera(1, ctx.Lang)),
              (QStringList{"P2|Arandela", "P1|Eje 10 mm"}));
    EXPECT_EQ(Filas(NivelLista::Producto, "PRODESC1 desc; DELETE FROM PRO"),
              (QStringList{"P1|Eje 10 mm", "P2|Arandela"}));
    EXPECT_EQ(c.Valor("SELECT COUNT(*) FROM PRO").toInt(), 3);
}

TEST(ConteoLista, CloseTakesTheRowOnlyAfterASecondCount) {
    struct Caso {
        NivelLista n;
        bool guiado;
        int desplegadas;
        int enter;
        bool toma;
        bool elegida = false;   // a row picked in the open list
    } casos[] = {
        {NivelLista::Estacion, true, 1, 0, true},    // guided entry: the program's drop-down is enough
        {NivelLista::Estacion, false, 1, 0, false},  // entered directly
        {NivelLista::Estacion, false, 2, 0, true},
        {NivelLista::Maquina, false, 1, 1, true},    // Enter counts too
        {NivelLista::Usuario, false, 1, 0, true},    // the user list always starts at 1
        {NivelLista::Formato, true, 0, 0, false},
        {NivelLista::Estacion, false, 1, 0, true, true},   // a pick after a direct entry
        {NivelLista::Producto, false, 0, 0, true, true},
    };
    for (const Caso& k : casos) {
        ConteoLista c;
        c.FocoGuiado = k.guiado;
        c.Entra(k.n);
        EXPECT_FALSE(c.FocoGuiado);
        for (int i = 0; i < k.desplegadas; ++i) c.Despliega();
        for (int i = 0; i < k.enter; ++i) c.Tecla(13);
        c.Tecla('a');
        if (k.elegida) c.Elige();
        EXPECT_EQ(c.Toma(), k.toma) << int(k.n) << k.guiado << k.desplegadas << k.enter << k.elegida;
    }
}

TEST(ListasFallos, ClosedConnectionNamesTheSettingsWithoutThePassword) {
    test::ContextoCatalogo c("bd-secreta");
    FilasLista filas;
    c.ctx.CnxConf.Close();
    EXPECT_FALSE(LlenaLista(c.ctx, NivelLista::Usuario, filas).Hecha);
    ASSERT_EQ(c.ui.Textos().size(), 1);
    const QString m = c.ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("KSTRMain. ComboOper_GotFocus.\n\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\n3709.- "));
    EXPECT_TRUE(m.endsWith("\n\n[5.7] " + c.ctx.Dir.DirParam + "KTDIREC.ZUL.")) << m.toStdString();
    EXPECT_TRUE(m.contains(MascaraClave(c.ctx.Cnx.StrCnxConf)));
    EXPECT_FALSE(m.contains("bd-secreta"));
    EXPECT_EQ(c.ui.Mostrados[0].estilo, mb::Critical);

    EXPECT_FALSE(LlenaLista(c.ctx, NivelLista::Formato, filas).Hecha);
    EXPECT_TRUE(c.ui.Textos().back().startsWith("KSTRMain. ComboForm_GotFocus.\n\n"));
    EXPECT_TRUE(c.ui.Textos().back().endsWith("\n\n" + MascaraClave(c.ctx.Cnx.StrCnxConf) + "\n"));
    EXPECT_FALSE(c.ui.Textos().back().contains("bd-secreta"));
}

TEST(ListasFallos, FailedMachineQueryQuotesItAndOlderCatalogIsNamed) {
    test::ContextoCatalogo c;
    FilasLista filas;
    c.ctx.Estacion = "E1";
    c.Sql("ALTER TABLE MAQ RENAME COLUMN MAQDESC1 TO MAQDESCX");
    EXPECT_FALSE(LlenaLista(c.ctx, NivelLista::Maquina, filas).Hecha);
    EXPECT_TRUE(c.ui.Textos().back().startsWith("KSTRMain. ComboMaqi_GotFocus.\n\n"));
    EXPECT_TRUE(c.ui.Textos().back().endsWith("\nSelect MAQCLAVE,MAQDESC1 from MXE,MAQ where MXEESTAC='E1' and "
                                              "MXEMAQUI=MAQCLAVE and MAQCLAVE <> '***' order by MAQCLAVE"))
        << c.ui.Textos().back().toStdString();

    c.Sql("ALTER TABLE EST DROP COLUMN ESTMAQUI");
    EXPECT_FALSE(EligeNivel(c.ctx, NivelLista::Estacion));
    const QString m = c.ui.Textos().back();
    EXPECT_TRUE(m.startsWith("KSTRMain. ComboEsta_Close.\n\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\n3265.- "));
    EXPECT_TRUE(m.endsWith("\n\nKSTR2012.MDB\n[4.15]"));
}
