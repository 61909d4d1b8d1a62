// The plant map: status colours, the labels of each level with their tags and pending
// reviews, positions stored and read back, clicks that walk down the cascade, dropped
// picture files, missing pictures and the user photo, on the sample plant offscreen.
#include "ApoyoVentanas.h"

#include "core/settings/Configuracion.h"
#include "mainwin/Arranque.h"
#include "mainwin/Contra.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/MapaPlanta.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/ListaEmergente.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace kstr;

TEST(MapaPlantaProc, StatusValuesPickTextAndBackgroundEntries) {
    struct Caso {
        QVariant dispo;
        bool etapaC;
        int texto, fondo;
    } casos[] = {
        {0, false, 12, 1}, {0, true, 12, 2},  {1, false, 12, 3}, {4, false, 12, 4},  {5, true, 12, 5},
        {2, false, 13, 1}, {2, true, 13, 2},  {3, false, 13, 3}, {6, false, 13, 4},  {7, false, 13, 5},
        {QVariant(), false, 11, 1}, {QVariant(), true, 11, 2}, {9, false, 11, 1}, {"x", true, 11, 2},
        {1.5, false, 11, 1},
    };
    for (const Caso& c : casos) {
        const auto [t, f] = ColoresDispo(c.dispo, c.etapaC);
        EXPECT_EQ(t, c.texto) << c.dispo.toString().toStdString() << " " << c.etapaC;
        EXPECT_EQ(f, c.fondo) << c.dispo.toString().toStdString() << " " << c.etapaC;
    }
}

TEST(MapaPlantaProc, LabelKeysAreCutFromTheirTags) {
    EXPECT_EQ(ClaveDeEtiqueta("ESTA", "EXU E1   ADMIN   ")->Clave, "E1");
    EXPECT_EQ(ClaveDeEtiqueta("MAQI", "MXE M1       E1  ")->Clave, "M1");
    EXPECT_EQ(ClaveDeEtiqueta("PART", "PXM P1               M1      ")->Clave, "P1");
    const auto f = ClaveDeEtiqueta("FORM", "CXP F1       DIAM     P1               M1      ");
    EXPECT_EQ(f->Clave, "F1");
    EXPECT_EQ(f->Nivel, NivelLista::Formato);
    EXPECT_FALSE(ClaveDeEtiqueta("", "EXU E1   ADMIN   "));
}

TEST(MapaPlantaProc, PictureFitsTheFreeAreaKeepingItsShape) {
    // Free area 9000 x 5000 twips; a 12000 x 7500 picture is bound by its height.
    const QRectF r = RectMapa(9150, 8060, QSizeF(12000, 7500));
    EXPECT_DOUBLE_EQ(r.width(), 8000);
    EXPECT_DOUBLE_EQ(r.height(), 5000);
    EXPECT_DOUBLE_EQ(r.left(), 500);
    EXPECT_DOUBLE_EQ(r.top(), 1080);
    // Bound by its width: centred vertically.
    const QRectF a = RectMapa(3150, 8060, QSizeF(6000, 3000));
    EXPECT_DOUBLE_EQ(a.width(), 3000);
    EXPECT_DOUBLE_EQ(a.top(), 1080 + (5000 - 1500) / 2.0);
    EXPECT_TRUE(RectMapa(100, 100, QSizeF(10, 10)).isEmpty());
    EXPECT_TRUE(RectMapa(9150, 8060, QSizeF()).isEmpty());
    EXPECT_DOUBLE_EQ(TamanoLetraMapa(QSizeF(9000, 4500)), 5);
}

TEST(MapaPlantaProc, DroppedNamesAndTheirTargets) {
    EXPECT_EQ(NombreArchivoSoltado("C:\\fotos\\torno.jpg"), "torno.jpg");
    EXPECT_EQ(NombreArchivoSoltado("/home/ana/torno.jpg"), "torno.jpg");
    EXPECT_EQ(DestinoImagenSoltada("USU", "x.jpg"), "Recepcion.jpg");
    EXPECT_EQ(DestinoImagenSoltada("EXU", "x.jpg"), "Planta.jpg");
    EXPECT_EQ(DestinoImagenSoltada("MXE", "x.jpg"), "x.jpg");
}

namespace {
class MapaCatalogo : public ::testing::Test {
protected:
    void SetUp() override {
        Arranque a(ctx);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.Usuario = "ADMIN";
        ctx.Estacion = "E1";
        ctx.Maquina = "M1";
        ctx.Producto = "P1";
    }
    void Sql(const QString& s, const QVariantList& p = {}) { ctx.CnxConf.Execute(s, p); }
    QVariant Valor(const QString& s, const QVariantList& p = {}) {
        ado::Recordset rs;
        rs.Open(s, ctx.CnxConf, p);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};
}  // namespace

TEST_F(MapaCatalogo, StationLabelsCountThePendingReviewsOnlyWhenTheStatusIsSet) {
    // Three product links below E1 wait for ADMIN's level-1 review, one is reviewed.
    Sql("UPDATE PXM SET PXMSUPV1 = 'ADMIN', PXMREVI1 = 0");
    Sql("UPDATE PXM SET PXMREVI1 = 1 WHERE PXMMAQUI = 'M2' AND PXMPRODU = 'P2'");
    auto e = EtiquetasMapa(ctx, NivelLista::Estacion);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Tag, "EXU E1   ADMIN   ");
    EXPECT_EQ(e[0].Caption, " E1 ");   // status 0: no mark however many reviews wait
    EXPECT_EQ(e[0].ToolTip, QString::fromUtf8("E1 | Estación 1"));
    EXPECT_DOUBLE_EQ(*e[0].X, 12);

    Sql("UPDATE EXU SET EXUDISPO = 3");
    e = EtiquetasMapa(ctx, NivelLista::Estacion);
    EXPECT_EQ(e[0].Caption, " E1  (3)");
    EXPECT_EQ(e[0].ColorTexto, 13);
    EXPECT_EQ(e[0].ColorFondo, 3);
}

TEST_F(MapaCatalogo, MachineProductAndCharacteristicLevels) {
    Sql("UPDATE MXE SET MXEDISPO = 4, MXECOORX = NULL WHERE MXEMAQUI = 'M2'");
    Sql("UPDATE PXM SET PXMSUPV2 = 'ADMIN', PXMREVI2 = 0, PXMDISPO = 1 WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P2'");
    const auto m = EtiquetasMapa(ctx, NivelLista::Maquina);
    ASSERT_EQ(m.size(), 2u);   // "***" is never drawn
    EXPECT_EQ(m[0].Tag, "MXE M1       E1  ");
    EXPECT_EQ(m[1].Caption, " M2 ");
    EXPECT_EQ(m[1].ColorFondo, 4);
    EXPECT_FALSE(m[1].X);      // an empty coordinate leaves the label where it stood

    const auto p = EtiquetasMapa(ctx, NivelLista::Producto);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Tag, "PXM P1               M1      ");
    EXPECT_EQ(p[0].Caption, " P1 ");
    EXPECT_EQ(p[1].Caption, " P2  (1)");

    // Characteristics of this product and machine, one label per format that holds them.
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPETAPA, CXPDISPO, CXPCOORX, CXPCOORY) "
        "VALUES ('M1', 'P1', 'DIAM', 'C', 0, 50, 50)");
    const auto c = EtiquetasMapa(ctx, NivelLista::Formato);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].Tag, "CXP F1       DIAM     P1               M1      ");
    EXPECT_EQ(c[0].Caption, " DIAM ");
    EXPECT_EQ(c[0].ColorFondo, 2);   // stage "C", no control bit
    EXPECT_TRUE(c[0].ToolTip.startsWith("F1 | "));
}

TEST_F(MapaCatalogo, PositionsAndPictureNamesAreStoredInTheirRows) {
    ActualizarXY(ctx, "MXE M2       E1  ", 42.5, 17.25);
    EXPECT_DOUBLE_EQ(Valor("SELECT MXECOORX FROM MXE WHERE MXEMAQUI = 'M2'").toDouble(), 42.5);
    EXPECT_DOUBLE_EQ(Valor("SELECT MXECOORY FROM MXE WHERE MXEMAQUI = 'M2'").toDouble(), 17.25);
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M1', 'P1', 'DIAM')");
    ActualizarXY(ctx, "CXP F1       DIAM     P1               M1      ", 5, 6);
    EXPECT_DOUBLE_EQ(Valor("SELECT CXPCOORX FROM CXP WHERE CXPMAQUI = 'M1' AND CXPCARAC = 'DIAM'").toDouble(), 5);
    // A key holding a quote is bound, finds no row and writes nothing.
    ActualizarXY(ctx, "EXU E1'  ADMIN   ", 1, 1);
    EXPECT_TRUE(ui.Mostrados.empty());
    ActualizarXY(ctx, "ZZZ algo", 1, 1);
    EXPECT_EQ(ui.Textos().back(), "KSTRMain. ActualizarXY. Tag no procesado: ZZZ algo");

    ActualizarMapa(ctx, "MXE", "nave.jpg");
    EXPECT_EQ(Valor("SELECT ESTMAPA FROM EST WHERE ESTCLAVE = 'E1'").toString(), "nave.jpg");
    ActualizarMapa(ctx, "PXM", "torno.jpg");
    EXPECT_EQ(Valor("SELECT MAQMAPA FROM MAQ WHERE MAQCLAVE = 'M1'").toString(), "torno.jpg");
    ActualizarMapa(ctx, "XYZ", "a.jpg");
    EXPECT_EQ(ui.Textos().back(), QString::fromUtf8("ActualizarMapa ¿XYZ?"));
}

namespace {
// The main window with its map, logged in as the administrator and entered at the station list.
class MapaVentana : public MapaCatalogo {
protected:
    void SetUp() override {
        MapaCatalogo::SetUp();
        ctx.Usuario.clear();
        RegistraMapaPlanta(ctx.Ventanas);
    }
    void Entra(KSTRMain& w) {
        w.Hoja.Abre = [this] { ++aperturas; };
        w.Hoja.Cierra = [] {};
        MapaPlanta::Adjunta(w, ctx);
        w.resize(1000, 700);
        w.show();
        w.activateWindow();
        (void)QTest::qWaitForWindowExposed(&w);
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        test::AlMostrarse<Contra>([](Contra* d) {
            QTest::keyClicks(d->txtContra, "admin-123");
            d->bAceptar->click();
        });
        test::Salvavidas();
        w.ComboOper->setFocus(Qt::MouseFocusReason);
        ESPERA_QUE(w.ComboEsta->Abierta());
    }
    QLabel* Visible(KSTRMain& w, const QString& tag) {
        for (size_t i = 1; i < w.lblMapa.size(); ++i)
            if (w.lblMapa[i]->isVisible() && w.lblMapa[i]->property("Tag").toString() == tag) return w.lblMapa[i];
        return nullptr;
    }
    int aperturas = 0;
};
}  // namespace

TEST_F(MapaVentana, ClickingLabelsWalksDownToTheSheet) {
    KSTRMain w(ctx);
    Entra(w);
    MapaPlanta* m = MapaPlanta::De(&w);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Nivel(), "EXU");
    QLabel* e1 = Visible(w, "EXU E1   ADMIN   ");
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1->text(), " E1 ");
    EXPECT_NEAR(e1->x(), w.Mapa->width() * 0.12, 1);
    EXPECT_EQ(e1->palette().color(QPalette::Window), ColorQt(ctx.Paleta.Color[1]));
    w.Mapa->grab().save(test::CarpetaArtefactos() + "/mapa_planta.png");

    // The open station list leaves the station's label in view.
    ListaEmergente* lista = w.ComboEsta->Lista();
    ASSERT_TRUE(lista->isVisible());
    const QRect etiqueta(e1->mapToGlobal(QPoint(0, 0)), e1->size());
    EXPECT_FALSE(lista->frameGeometry().intersects(etiqueta))
        << "the list covers the label: list " << lista->frameGeometry().y() << "+" << lista->height() << ", label "
        << etiqueta.y();

    // A chart window reads its own palette into the shared one: the map keeps the colour code.
    const uint32_t codigo = ctx.ColoresFondo[1];
    ctx.Paleta.Color[1] = 0x123456;
    m->Construye(NivelLista::Estacion);
    ASSERT_EQ(Visible(w, "EXU E1   ADMIN   "), e1);
    EXPECT_EQ(e1->palette().color(QPalette::Window), ColorQt(codigo));

    m->ClicEtiqueta(e1);
    ESPERA_QUE(m->Nivel() == "MXE");
    EXPECT_EQ(ctx.Estacion, "E1");
    QLabel* m2 = nullptr;
    ESPERA_QUE((m2 = Visible(w, "MXE M2       E1  ")) != nullptr);
    m->ClicEtiqueta(m2);
    ESPERA_QUE(m->Nivel() == "PXM");
    EXPECT_EQ(ctx.Maquina, "M2");

    // A characteristic label opens the sheet of its format.
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPCOORX, CXPCOORY) VALUES ('M2', 'P1', 'DIAM', 30, 30)");
    QLabel* p1 = nullptr;
    ESPERA_QUE((p1 = Visible(w, "PXM P1               M2      ")) != nullptr);
    m->ClicEtiqueta(p1);
    ESPERA_QUE(m->Nivel() == "CXP");
    QLabel* diam = nullptr;
    ESPERA_QUE((diam = Visible(w, "CXP F1       DIAM     P1               M2      ")) != nullptr);
    m->ClicEtiqueta(diam);
    ESPERA_QUE(aperturas == 1);
    EXPECT_EQ(ctx.Formato, "F1");
}

TEST_F(MapaVentana, InEditModeLabelsAreDraggedAndKeepTheirPlace) {
    KSTRMain w(ctx);
    Entra(w);
    QLabel* e1 = Visible(w, "EXU E1   ADMIN   ");
    ASSERT_TRUE(e1);
    w.MMapa->setChecked(true);
    // A click does nothing in edit mode; a drag moves the label.
    MapaPlanta::De(&w)->ClicEtiqueta(e1);
    EXPECT_EQ(MapaPlanta::De(&w)->Nivel(), "EXU");
    const QPoint agarre(5, 5);
    const QPoint destino(w.Mapa->width() / 2, w.Mapa->height() / 4);
    QTest::mousePress(e1, Qt::LeftButton, {}, agarre);
    QTest::mouseMove(e1, e1->mapFrom(w.Mapa, destino));
    QTest::mouseRelease(e1, Qt::LeftButton, {}, e1->mapFrom(w.Mapa, destino));
    const double x = Valor("SELECT EXUCOORX FROM EXU WHERE EXUESTAC = 'E1'").toDouble();
    const double y = Valor("SELECT EXUCOORY FROM EXU WHERE EXUESTAC = 'E1'").toDouble();
    EXPECT_NEAR(x, 100.0 * (destino.x() - agarre.x()) / w.Mapa->width(), 0.5);
    EXPECT_NEAR(y, 100.0 * (destino.y() - agarre.y()) / w.Mapa->height(), 0.5);

    // A resize keeps the label at its place on the refitted picture.
    w.resize(1300, 900);
    QApplication::processEvents();
    EXPECT_NEAR(e1->x(), w.Mapa->width() * x / 100, 1);
}

TEST_F(MapaVentana, DroppedFilesAreCheckedBeforeAnythingChanges) {
    KSTRMain w(ctx);
    Entra(w);
    MapaPlanta* m = MapaPlanta::De(&w);
    const QString planta = cat.Planta().Ruta("Image/Planta.JPG");
    const QByteArray antes = cat.Planta().Lee("Image/Planta.JPG");
    ui.Mostrados.clear();

    m->SueltaArchivos({planta});
    EXPECT_EQ(ui.Textos().back(), ctx.Lang.T(88, 0));   // edit mode off

    w.MMapa->setChecked(true);
    const QString largo = cat.Planta().Ruta("abcdefghijklmnopq.jpg");   // 21 characters
    QImage(10, 10, QImage::Format_RGB32).save(largo, "JPG");
    m->SueltaArchivos({largo});
    EXPECT_EQ(ui.Textos().back(), "abcdefghijklmnopq.jpg\n" + ctx.Lang.T(89, 0));
    const QString texto = cat.Planta().Ruta("nota.jpg");
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no soy una imagen");
    f.close();
    m->SueltaArchivos({texto});
    EXPECT_TRUE(ui.Textos().back().startsWith("nota.jpg "));
    EXPECT_EQ(cat.Planta().Lee("Image/Planta.JPG"), antes);

    // The plant picture dropped from the image folder itself reloads without copying.
    m->SueltaArchivos({planta});
    EXPECT_EQ(cat.Planta().Lee("Image/Planta.JPG"), antes);

    // At the machine level a new station picture is copied and named in the station's row.
    w.MMapa->setChecked(false);
    m->ClicEtiqueta(Visible(w, "EXU E1   ADMIN   "));
    ESPERA_QUE(m->Nivel() == "MXE");
    w.MMapa->setChecked(true);
    const QString nave = cat.Planta().Ruta("nave.jpg");
    QImage(40, 20, QImage::Format_RGB32).save(nave, "JPG");
    m->SueltaArchivos({nave});
    EXPECT_TRUE(QFile::exists(cat.Planta().Ruta("Image/nave.jpg")));
    EXPECT_EQ(Valor("SELECT ESTMAPA FROM EST WHERE ESTCLAVE = 'E1'").toString(), "nave.jpg");
}

TEST_F(MapaVentana, MissingPicturesGiveWayToABlankBackground) {
    Sql("UPDATE EST SET ESTMAPA = 'falta.jpg'");
    ASSERT_TRUE(QFile::remove(cat.Planta().Ruta("Image/Planta.JPG")));
    KSTRMain w(ctx);
    Entra(w);
    MapaPlanta* m = MapaPlanta::De(&w);
    EXPECT_TRUE(Visible(w, "EXU E1   ADMIN   "));   // labels on a blank plant picture
    ui.Mostrados.clear();
    m->ClicEtiqueta(Visible(w, "EXU E1   ADMIN   "));
    ESPERA_QUE(m->Nivel() == "MXE");
    EXPECT_EQ(ui.Textos().count(), 1);
    EXPECT_TRUE(ui.Textos().front().startsWith(ctx.Lang.T(182, 0)));
    EXPECT_EQ(ctx.MapaEstacion, "Blank.jpg");
    EXPECT_TRUE(Visible(w, "MXE M1       E1  "));
}

TEST_F(MapaVentana, ThePhotoTogglesItsNaturalSize) {
    KSTRMain w(ctx);
    Entra(w);
    ASSERT_FALSE(w.Foto->pixmap().isNull());   // User.jpg of the image folder
    const QRect antes = w.Foto->geometry();
    w.Table2->show();
    MapaPlanta::De(&w)->ClicFoto();
    EXPECT_EQ(w.Foto->size(), w.Foto->pixmap().size());
    EXPECT_FALSE(w.Table2->isVisible());
    MapaPlanta::De(&w)->ClicFoto();
    EXPECT_EQ(w.Foto->geometry(), antes);
}
