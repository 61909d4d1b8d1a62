// The main window driven offscreen on the sample plant, started as the program starts it:
// captions and menus from the language file, the context strings, the user menus of Menu.ZUL
// starting real programs, the timed refresh, the layout by size, the cascade, the entries
// routed to windows of other parts, the characteristic editor, the information menu with
// the reaction texts, the timers, closing, and a screenshot.
#include "ApoyoVentanas.h"
#include "HojaEnGrid.h"

#include "core/settings/Configuracion.h"
#include "core/settings/InitIdioma.h"
#include "core/base/Reloj.h"
#include "mainwin/Arranque.h"
#include "mainwin/Aviso.h"
#include "mainwin/Caratula.h"
#include "mainwin/Contra.h"
#include "mainwin/FrmDirec.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <functional>
#include <optional>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// A clock whose waits pass at once.
class RelojRapido : public Reloj {
public:
    double SegundosDelDia() const override { return t_; }
    QDateTime Ahora() const override { return QDateTime(QDate(2024, 5, 2), QTime(10, 0)); }
    void Pausa(double s, bool) override { t_ += s; }
    double Esperado() const { return t_ - 36000; }

private:
    double t_ = 36000;
};

class Principal : public ::testing::Test {
protected:
    void SetUp() override { Arranca(ctx); }
    // The start-up of the program over the sample plant.
    void Arranca(KstrContexto& c) {
        Arranque a(c);
        ASSERT_TRUE(a.Carga(cat.Planta().Dir(), nullptr)) << ui.Textos().join("|").toStdString();
    }
    QString Zul() const { return cat.Planta().Zul(); }
    static QStringList Titulos(const QList<QAction*>& l) {
        QStringList r;
        for (QAction* a : l)
            if (a->isVisible() && !a->isSeparator()) r << a->text();
        return r;
    }
    // A sheet-like table on disk shown in the grid: six fixed columns, then DIAM, LARGO, PESO.
    void AbreHoja(KSTRMain& w) {
        test::MuestraHojaEnGrid(w, ctx.Cnx, cat.Planta().Ruta("Datos/hoja.mdb"));
    }

    test::CatalogoPrueba cat;
    InteraccionGuion ui;
    KstrContexto ctx{ui};
};

}  // namespace

TEST_F(Principal, LoadsWithEveryCaptionFromTheLanguageFile) {
    KSTRMain w(ctx);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ctx.CnxConf.IsOpen());
    EXPECT_EQ(w.windowTitle(), "Kestrion 2012 v1.0.1  " + ctx.NombreEmpresa);
    EXPECT_EQ(w.LabelOper->text(), "Operador");
    EXPECT_EQ(w.LabelCara->text(), "Característica");
    EXPECT_EQ(w.LabelBita->text(), "Bitácora");
    EXPECT_EQ(w.MConfig->title(), "Configurar");
    EXPECT_EQ(w.MGrafUsu[29]->text(), "Imagen");
    EXPECT_EQ(w.PieUSpL->toolTip(), "Lím. especificación superior");
    EXPECT_EQ(w.PieLInL->toolTip(), "Lím. captura inferior");
    // Every visible entry of every menu has its caption.
    for (QMenu* m : w.menuBar()->findChildren<QMenu*>()) {
        EXPECT_FALSE(m->title().isEmpty()) << m->objectName().toStdString();
        for (QAction* a : m->actions()) {
            if (a->isVisible() && !a->isSeparator()) {
                EXPECT_FALSE(a->text().isEmpty()) << a->objectName().toStdString();
            }
        }
    }
    // The menus a user choice opens start disabled; entries whose window is not in this build too.
    for (QMenu* m : {w.MConfig, w.MGraficas, w.MReportes, w.MVarios, w.MInfo, w.MDatos, w.MRenglon})
        EXPECT_FALSE(m->menuAction()->isEnabled()) << m->objectName().toStdString();
    EXPECT_TRUE(w.MVentana->menuAction()->isEnabled());
    for (QAction* a : {w.MImpre, w.MRHoja, w.MDataBase, w.MMapa, w.MGrafUsu[1], w.MRS232, w.MBorrar})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {w.MTurnos, w.MColorCode, w.MIdioma, w.MDirectorios, w.MTempor, w.MVCascada})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(w.MSerial->isChecked());
    EXPECT_FALSE(w.MBreviaR[0]->isVisible());
    EXPECT_FALSE(w.Table2->isVisibleTo(&w));
    EXPECT_EQ(w.Timer2->interval(), 60000);
    EXPECT_EQ(w.TimerBanner->interval(), 2000);
    EXPECT_EQ(w.Timer1->interval(), ctx.GrafParm.RefrescoMs);

    // The language file's first line set to 2: English at the next start.
    GrabaIdiomaActual(Zul() + "KTLang.ZUL", 2);
    InteraccionGuion ui2;
    KstrContexto ingles(ui2);
    Arranca(ingles);
    KSTRMain e(ingles);
    EXPECT_EQ(e.LabelOper->text(), "Operator");
    EXPECT_EQ(e.MConfig->title(), "Settings");
    EXPECT_EQ(e.MTurnos->text(), "Shifts");
}

TEST_F(Principal, SplashHandsOverToTheMainWindow) {
    InteraccionGuion ui2;
    KstrContexto c(ui2);
    c.Ventanas.RegistraPrincipal([](KstrContexto& x) { return new KSTRMain(x); });
    Caratula forma(c, cat.Planta().Dir(), nullptr);
    ASSERT_TRUE(forma.Carga());
    forma.show();
    QTest::keyClick(&forma, Qt::Key_Space);   // a key closes the splash at once
    ESPERA_QUE(forma.Principal() && forma.Principal()->isVisible());
    auto* w = qobject_cast<KSTRMain*>(forma.Principal());
    ASSERT_TRUE(w);
    EXPECT_TRUE(ui2.Textos().isEmpty()) << ui2.Textos().join("|").toStdString();
    EXPECT_TRUE(c.CnxConf.IsOpen());
    EXPECT_EQ(w->LabelOper->text(), "Operador");
    std::optional<int> estado;
    QObject::connect(&forma, &Caratula::Termina, [&](int e) { estado = e; });
    w->close();   // closing the main window ends the program
    ESPERA_QUE(estado.has_value());
    EXPECT_EQ(*estado, salida::Normal);
}

TEST_F(Principal, ContextStringsOfTheSelection) {
    KSTRMain w(ctx);
    ctx.Usuario = "ANA";
    ctx.Estacion = "E1";
    ctx.Maquina = "M01";
    EXPECT_EQ(w.ArmaComando(), "OPER:ANA ESTA:E1 MAQI:M01");
    EXPECT_EQ(w.ComandoKTC(), "OPER:ANA     ESTA:E1  MAQI:M01     ");

    // The database entry hands the configurator its form of the string.
    QString recibido = "-";
    ctx.Ventanas.Registra(kVentanaConfigurador, [&](KstrContexto&, const QString& p) { recibido = p; });
    KSTRMain v(ctx);
    ASSERT_TRUE(v.MDataBase->isEnabled());
    v.MDataBase->trigger();
    EXPECT_EQ(recibido, "OPER:ANA     ESTA:E1  MAQI:M01     ");

    // With a sheet shown, the current column's caption joins both.
    ctx.Producto = "P1";
    ctx.Formato = "F1";
    AbreHoja(v);
    EXPECT_EQ(v.ArmaComando(), "OPER:ANA ESTA:E1 MAQI:M01 PART:P1 FORM:F1 CARA:DIAM");
    EXPECT_TRUE(v.ComandoKTC().endsWith("FORM:F1      CARA:DIAM    "));
}

TEST_F(Principal, UserMenusStartTheirProgramsWithoutAShell) {
    const QString guion = cat.Planta().Ruta("eco.sh");
    const QString salida = cat.Planta().Ruta("args.txt");
    QFile f(guion);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + salida + ".tmp' && mv '" + salida + ".tmp' '" + salida + "'\n")
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    cat.Planta().Escribe("ZUL/Menu.ZUL", A1252("[MAIN]\r\n\"Inicio\",\"" + guion + "\",\"\"\r\n"
                                               "[GRAPH]\r\n[REPORT]\r\n[TOOL]\r\n"
                                               "\"Con contexto\",\"" + guion + " fijo\",\"PATH\"\r\n"
                                               "\"No instalado\",\"programa-que-no-existe -x\",\"PATH\"\r\n"
                                               "[RICHTEXT]\r\n\"xdg-open\"\r\n"));
    ctx.Usuario = "ANA";
    ctx.Estacion = "E1";
    ctx.Maquina = "M01";
    KSTRMain w(ctx);
    ASSERT_EQ(w.MToolUsu.size(), 2u);
    EXPECT_EQ(Titulos(w.MVarios->actions()).mid(Titulos(w.MVarios->actions()).size() - 2),
              (QStringList{"Con contexto", "No instalado"}));
    EXPECT_TRUE(w.SepToolUsu->isVisible());
    EXPECT_FALSE(w.SepGraphUsu->isVisible());
    EXPECT_FALSE(w.SepRepUsu->isVisible());
    EXPECT_EQ(w.menuBar()->actions().last()->text(), "Inicio");
    EXPECT_TRUE(w.menuBar()->actions().last()->isVisible());

    w.MToolUsu[0]->trigger();
    ESPERA_QUE(QFile::exists(salida));
    QFile r(salida);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(r.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"fijo", "OPER:ANA", "ESTA:E1", "MAQI:M01"}));
    EXPECT_TRUE(ui.Textos().isEmpty());

    w.MToolUsu[1]->trigger();
    ASSERT_EQ(ui.Textos().size(), 1);
    const QString m = ui.Textos()[0];
    EXPECT_TRUE(m.startsWith("KSTRMain. MToolUsu_Click.\n\n")) << m.toStdString();
    EXPECT_TRUE(m.contains("\n53.- ")) << m.toStdString();
    EXPECT_TRUE(m.endsWith("\nprograma-que-no-existe -x OPER:ANA ESTA:E1 MAQI:M01")) << m.toStdString();
}

TEST_F(Principal, UserListIsEnteredAtTheFirstShowAndAgainAfterTheConnectionDialog) {
    KSTRMain w(ctx);
    // The focus arrives in the user list with the window: the list is entered, its only user
    // taken and asked for his password (given up here).
    int pedidas = 0;
    test::AlMostrarse<Contra>([&](Contra* d) {
        ++pedidas;
        d->bCancelar->click();
    });
    w.show();
    w.activateWindow();
    ESPERA_QUE(pedidas == 1);
    w.ComboOper->PonTexto("ADMIN");
    w.FocoGuiado = false;
    // The folder of the configuration database moves: the dialog takes the new one.
    const QString nueva = cat.Planta().Ruta("otra/");
    QDir().mkpath(nueva);
    ASSERT_TRUE(QFile::copy(cat.RutaConf(), nueva + "KSTR2012.MDB"));
    test::AlMostrarse<FrmDirec>([&](FrmDirec* d) {
        d->txtConfig->setText(nueva);
        d->bAceptar->click();
    });
    test::Salvavidas();
    w.MDirectorios->trigger();
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ctx.CnxConf.IsOpen());
    EXPECT_EQ(QFileInfo(ctx.CnxConf.RutaArchivo()).absolutePath(), QFileInfo(nueva + "KSTR2012.MDB").absolutePath());
    // The user list is entered again, guided, whether or not the window was active: its only
    // user is taken at once and asked for his password.
    test::AlMostrarse<Contra>([&](Contra* d) {
        ++pedidas;
        d->bCancelar->click();
    });
    ESPERA_QUE(pedidas == 2);
    EXPECT_EQ(w.ComboOper->Filas(), 1);
    EXPECT_FALSE(w.ComboEsta->isEnabled());
    EXPECT_FALSE(w.FocoGuiado);   // consumed by the entry
}

TEST_F(Principal, UnreadableMenuFileStopsTheLoadAfterItsMessage) {
    QFile::remove(Zul() + "Menu.ZUL");
    KSTRMain w(ctx);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. Form_Load\n\n"));
    EXPECT_FALSE(ctx.CnxConf.IsOpen());
    EXPECT_EQ(w.LabelOper->text(), "Operador");   // the steps before it were done
}

TEST_F(Principal, TimedRefreshAsksTheIntervalAndStoresIt) {
    KSTRMain w(ctx);
    const std::pair<const char*, int> casos[] = {{"3", 5000}, {"30.7", 30000}, {"100", 65000}};
    for (auto [respuesta, ms] : casos) {
        ui.Limpia();
        ui.Escribe(respuesta);
        w.MTempor->trigger();
        ASSERT_TRUE(w.MTempor->isChecked()) << respuesta;
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(w.Timer1->interval(), ms);
        GrafParmRec g;
        LeeGrafParm(Zul() + "GRAFPARM.ZUL", g);
        EXPECT_TRUE(g.Refresco);
        EXPECT_EQ(g.RefrescoMs, ms);
        ASSERT_EQ(ui.Textos().size(), 1);
        EXPECT_EQ(ui.Textos()[0], ctx.Lang.T(61, 0) + "\n\n" + ctx.Lang.T(63, 0) + " " + QString::number(ms / 1000) +
                                      " secs.");
        // Unticking stops it and stores that.
        ui.Limpia();
        w.MTempor->trigger();
        EXPECT_FALSE(w.Timer1->isActive());
        LeeGrafParm(Zul() + "GRAFPARM.ZUL", g);
        EXPECT_FALSE(g.Refresco);
        EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(62, 0)});
    }
    // Cancel leaves it unticked and stopped; the offered value was the stored interval.
    ui.Limpia();
    ui.CancelaEntrada();
    w.MTempor->trigger();
    EXPECT_FALSE(w.MTempor->isChecked());
    EXPECT_FALSE(w.Timer1->isActive());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(79, 0));
}

TEST_F(Principal, ResizeKeepsTheMinimumAndLaysOutByRights) {
    KSTRMain w(ctx);
    w.show();
    w.resize(600, 300);   // 9000 x 4500 twips
    ESPERA_QUE(w.width() == 796 && w.height() == 360);
    EXPECT_EQ(w.ComboOper->width(), 271);   // (11940 - 3810) / 2 twips
    EXPECT_EQ(w.ComboCara->width(), 271);
    EXPECT_EQ(w.ComboPart->x(), 506);       // 840 + (11940 - 1200) / 2 + 120 + 1260 twips
    EXPECT_EQ(w.LabelPart->x(), 422);

    // 6000 twips high holds six buttons a column; the seventh opens a second column.
    ctx.MascaraGraficas = "1111111";
    w.resize(1000, 400);
    ESPERA_QUE(w.width() == 1000);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(w.BotonGraf[size_t(i)]->x(), 901) << i;   // 15000 - 870 - 615 twips
    EXPECT_EQ(w.BotonGraf[6]->y(), 258);   // 540 + 6 x 555
    EXPECT_EQ(w.BotonGraf[7]->x(), 942);
    EXPECT_EQ(w.BotonGraf[7]->y(), 73);
    EXPECT_EQ(w.Table2->width(), 897);      // 15000 - 1485 - 60
    EXPECT_EQ(w.Table2->height(), 197);     // 6000 - 3045
    ctx.Poder.Monitor = true;
    w.resize(1000, 401);
    ESPERA_QUE(w.height() == 401);
    EXPECT_EQ(w.Table2->width(), 990);      // only 90 twips kept at the right
}

TEST_F(Principal, CascadePlacesTheOpenWindows) {
    KSTRMain w(ctx);
    w.showMaximized();
    ESPERA_QUE(w.isMaximized());
    const QRect propia = w.geometry();
    QWidget a, b;
    a.resize(300, 200);
    b.resize(300, 200);
    a.show();
    b.show();
    a.move(400, 300);
    EXPECT_EQ(w.VentanasAbiertas(), (QList<QWidget*>{&a, &b}));
    // Cascading and tiling arrange the other windows; the main window keeps the whole work
    // area it had, before and after they close.
    w.MVCascada->trigger();
    EXPECT_EQ(a.pos(), QPoint(18, 21));   // 270, 315 twips
    EXPECT_EQ(b.pos(), QPoint(36, 42));
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.geometry(), propia);
    w.MVMosaico->trigger();   // three windows: the two others share the lower half
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.geometry(), propia);
    EXPECT_EQ(a.frameGeometry().topLeft(), QPoint(area.left(), area.top() + area.height() / 2));
    EXPECT_EQ(b.frameGeometry().topLeft(), QPoint(area.left() + area.width() / 2, area.top() + area.height() / 2));
    EXPECT_EQ(b.frameGeometry().width(), area.width() / 2);
    a.close();
    b.close();
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.geometry(), propia);
    // Closing the main window closes the others, last opened first, and the sheet.
    QStringList orden;
    w.Hoja.Cierra = [&] { orden << QString("hoja %1%2").arg(a.isVisible()).arg(b.isVisible()); };
    w.close();
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(orden, QStringList{"hoja 00"});
    EXPECT_FALSE(w.ComboOper->isEnabled());
}

TEST_F(Principal, EntriesOfOtherPartsRunThroughTheRegistry) {
    QStringList hechos;
    ctx.Ventanas.Registra("Dialimpr", [&](KstrContexto&, const QString&) { hechos << "Dialimpr"; });
    ctx.Ventanas.Registra(kVentanaBitacoras, [&](KstrContexto&, const QString& p) { hechos << "RBitaco:" + p; });
    ctx.Ventanas.Registra(kVentanaHabilidad, [&](KstrContexto&, const QString& p) { hechos << "RHabilid:" + p; });
    ctx.Ventanas.Registra("RHoja", [&](KstrContexto& c, const QString&) {
        hechos << QString("RHoja %1").arg(c.RsHoja.IsOpen() ? c.RsHoja.RecordCount() : -1);
    });
    KSTRMain w(ctx);
    w.Hoja.Abre = [&] { hechos << "reabre"; };
    EXPECT_TRUE(w.MImpre->isEnabled());
    EXPECT_FALSE(w.MDefectos->isEnabled());
    // What the rights code asks before enabling an entry.
    EXPECT_TRUE(w.Disponible(w.MImpre));
    EXPECT_FALSE(w.Disponible(w.MDefectos));
    EXPECT_TRUE(w.Disponible(w.MTurnos));
    w.MImpre->trigger();
    w.MBitacoras->trigger();
    w.MRHabilidad->trigger();
    w.MAuditoria->trigger();
    EXPECT_TRUE(w.MAuditoria->isChecked());
    AbreHoja(w);
    w.MRHoja->trigger();   // on a clone of the sheet's rows, closed afterwards
    EXPECT_FALSE(ctx.RsHoja.IsOpen());
    // The logbook and capability reports leave the open sheet as it was: nothing is opened
    // again after them.
    EXPECT_EQ(hechos, (QStringList{"Dialimpr", "RBitaco:", "RHabilid:MANUAL", "reabre", "RHoja 12"}));
}

TEST_F(Principal, CharacteristicSettingsOfAGeneralRow) {
    RelojRapido reloj;
    ctx.RelojPropio = &reloj;
    QVariantHash miembros;
    int reaperturas = 0;
    ctx.Ventanas.RegistraConMiembros("KTCCxP", [&](KstrContexto&, const QVariantHash& m) { miembros = m; });
    KSTRMain w(ctx);
    w.Hoja.Abre = [&] { ++reaperturas; };
    w.Caracteristica = [](int c) {
        return c == 1 ? std::optional(CaracteristicaHoja{"*P", "M", {}, 3, 2}) : std::nullopt;
    };
    ctx.Maquina = "M1";
    ctx.Producto = "P1";
    ctx.Formato = "F1";
    w.bConf->click();   // no sheet: nothing
    EXPECT_TRUE(miembros.isEmpty());
    AbreHoja(w);
    ui.Responde(Respuesta::No);
    w.bConf->click();
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, ctx.Lang.T(90, 44) + " (*P)\n" + ctx.Lang.T(91, 44));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::YesNo | mb::Question | mb::DefaultButton2);
    EXPECT_EQ(miembros["KTCtxtMaqui"].toString(), "***");
    EXPECT_EQ(miembros["KTCtxtProdu"].toString(), "P1");
    EXPECT_EQ(miembros["KTCtxtForma"].toString(), "F1");
    EXPECT_EQ(miembros["KTCtxtCarac"].toString(), "DIAM");
    EXPECT_EQ(miembros["KTCPosic"].toString(), "3");
    EXPECT_EQ(miembros["KTCAncho"].toString(), "2");
    EXPECT_TRUE(miembros["DirectoKestrion"].toBool());
    EXPECT_GE(reloj.Esperado(), 4.5);
    EXPECT_EQ(reaperturas, 1);
    EXPECT_EQ(ui.nivelOcupado, 0);
    // Yes edits this machine's own row.
    ui.Responde(Respuesta::Yes);
    w.bConf->click();
    EXPECT_EQ(miembros["KTCtxtMaqui"].toString(), "M1");
}

TEST_F(Principal, InformationMenuShowsTheReactionTexts) {
    {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxConf);
        c.Execute("INSERT INTO TEX (TEXCLAVE, TEXLIN01, TEXLIN02) VALUES ('INFO1', ?, 'fin')", {QString(198, 'a')});
    }
    QStringList documentos;
    KSTRMain w(ctx);
    w.VerDocumento = [&](const QString& r) { documentos << r; };
    w.Caracteristica = [](int) {
        return std::optional(CaracteristicaHoja{"MP", "M", {"INFO1", "LIM9", "", "/docs/manual.pdf"}, 1, 1});
    };
    emit w.MInfo->aboutToShow();
    EXPECT_EQ(w.MIInformacion[0]->text(), "&Información INFO1");
    EXPECT_TRUE(w.MIInformacion[0]->isEnabled());
    EXPECT_EQ(w.MIInformacion[2]->text(), "&Corridas");
    EXPECT_FALSE(w.MIInformacion[2]->isEnabled());
    EXPECT_EQ(w.MIInformacion[3]->text(), "&Adhesión /docs/manual.pdf");

    QString titulo, texto;
    bool soloInfo = false;
    test::AlMostrarse<Aviso>([&](Aviso* a) {
        titulo = a->windowTitle();
        texto = a->Text1->toPlainText();
        soloInfo = !ctx.AvisoLimites && !ctx.AvisoCorridas && !ctx.AvisoAdhesion;
        a->accept();
    });
    test::Salvavidas();
    w.MIInformacion[0]->trigger();
    EXPECT_EQ(titulo, ctx.Lang.T(0, 3) + " INFO1");
    EXPECT_EQ(texto, QString(198, 'a') + "fin\n\n");
    EXPECT_TRUE(soloInfo);
    test::AlMostrarse<Aviso>([&](Aviso* a) {
        texto = a->Text1->toPlainText();
        a->accept();
    });
    test::Salvavidas();
    w.MIInformacion[1]->trigger();
    EXPECT_EQ(texto, "TEX. NoMatch. LIM9\n\n");
    w.MIInformacion[3]->trigger();
    EXPECT_EQ(documentos, QStringList{"/docs/manual.pdf"});
    EXPECT_FALSE(ctx.AvisoInfo || ctx.AvisoLimites || ctx.AvisoCorridas || ctx.AvisoAdhesion);

    // The shipped file is found in its own letter case; one that no program opens is named as
    // it stands, and only a missing one with the file-not-found text.
    QStringList pedidos;
    w.AbreDoc = [&](const QString& r) {
        pedidos << r;
        return false;
    };
    QFile::remove(Zul() + "KTVIEWER.ZUL");
    GrabaArchivo(Zul() + "KTViewer.ZUL", "\"PDF\",\"\"\r\n");
    ui.Limpia();
    w.MIUbica->trigger();
    EXPECT_EQ(pedidos, QStringList{Zul() + "KTViewer.ZUL"});
    EXPECT_EQ(ui.Textos(), QStringList{Zul() + "KTViewer.ZUL\n\n" + ctx.Lang.T(96, 0)});
    QFile::remove(Zul() + "KTViewer.ZUL");
    ui.Limpia();
    w.MIUbica->trigger();
    EXPECT_EQ(ui.Textos(), QStringList{Zul() + "KTVIEWER.ZUL\n\n" + ctx.Lang.T(6, 5)});
}

// The help is the user manual shipped in the program folder: the Help menu's contents and PDF
// entries ask for it, and so does F1 in the main window, in another window and in a modal
// dialog; F1 with a modifier is left to the window.
TEST_F(Principal, HelpOpensTheShippedManualFromEveryWindow) {
    KSTRMain w(ctx);
    QStringList pedidos;
    w.AbreDoc = [&](const QString& r) {
        pedidos << r;
        return true;
    };
    w.show();
    const QString manual = ctx.Dir.DirPrograma + "KSTR2012.pdf";
    // Each language names its own manual, and each ships.
    for (int idioma = 1; idioma <= ctx.Lang.Idiomas(); ++idioma) {
        const QString nombre = ctx.Lang.Texto(idioma, 43, 1);
        EXPECT_TRUE(QFileInfo(ctx.Dir.DirPrograma + nombre).size() > 0) << idioma << " " << nombre.toStdString();
    }
    w.MHelpF1->trigger();
    w.MHelpPDF->trigger();
    QTest::keyClick(&w, Qt::Key_F1);
    QWidget otra;
    auto* caja = new QLineEdit(&otra);
    otra.show();
    QTest::keyClick(caja, Qt::Key_F1);
    QTest::keyClick(caja, Qt::Key_F1, Qt::ShiftModifier);
    QDialog modal(&w);
    auto* cajaModal = new QLineEdit(&modal);
    QTimer::singleShot(0, &modal, [&] {
        QTest::keyClick(cajaModal, Qt::Key_F1);
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(pedidos.join("\n").toStdString(), QStringList(5, manual).join("\n").toStdString());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Principal, RowMenuFollowsRightsAndTimersFollowTheNewRowFlag) {
    int actualizaT = 0, actualizaG = 0;
    for (const QString& n : {op::MBorrar, op::MInsertar, op::MRecalc}) ctx.Ventanas.RegistraAccion(n, [](QWidget*, int) {});
    ctx.Ventanas.RegistraAccion(op::ActualizaT, [&](QWidget*, int) { ++actualizaT; });
    ctx.Ventanas.RegistraAccion(op::ActualizaG, [&](QWidget*, int) { ++actualizaG; });
    KSTRMain w(ctx);
    QString captura = "C";
    w.Caracteristica = [&](int) { return std::optional(CaracteristicaHoja{"MP", captura, {}, 1, 1}); };
    ctx.Poder.Modifica = true;
    emit w.MRenglon->aboutToShow();
    EXPECT_FALSE(w.MRecalc->isEnabled());   // no sheet, no characteristic column
    EXPECT_FALSE(w.MOrdenar->isEnabled());  // not in this build
    AbreHoja(w);
    emit w.MRenglon->aboutToShow();
    EXPECT_TRUE(w.MRecalc->isEnabled());
    EXPECT_TRUE(w.MBorrar->isEnabled());
    EXPECT_FALSE(w.MInsertar->isEnabled());   // no capture right
    ASSERT_TRUE(w.Table2->PonMarcador(std::nullopt));   // the add-new row
    emit w.MRenglon->aboutToShow();
    EXPECT_FALSE(w.MBorrar->isEnabled());
    ASSERT_TRUE(w.Table2->PonFila(0));

    // A tick while a new row is being started only lowers the flag.
    ctx.RenglonNuevo = true;
    w.Timer1->start(100);
    ESPERA_QUE(!ctx.RenglonNuevo);
    EXPECT_EQ(actualizaT, 0);
    ESPERA_QUE(actualizaT >= 1);
    w.Timer1->stop();
    // The one-shot chart refresh runs for automatic columns only, and stops itself.
    ctx.RenglonNuevo = true;
    w.Timer3->start(5);
    ESPERA_QUE(!w.Timer3->isActive());
    EXPECT_FALSE(ctx.RenglonNuevo);
    EXPECT_EQ(actualizaG, 0);
    captura = "A";
    w.Timer3->start(5);
    ESPERA_QUE(!w.Timer3->isActive());
    EXPECT_EQ(actualizaG, 1);
    // The refused-value colour of the capture-limit labels goes back to white.
    QPalette p = w.PieLInL->palette();
    p.setColor(QPalette::Window, Qt::red);
    w.PieLInL->setPalette(p);
    w.Timer4->start(5);
    ESPERA_QUE(!w.Timer4->isActive());
    EXPECT_EQ(w.PieLInL->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(Principal, ScreenshotOfTheMainWindow) {
    KSTRMain w(ctx);
    w.resize(1100, 700);
    w.show();
    ESPERA_QUE(w.isVisible() && w.width() == 1100);
    QImage inicio = w.grab().toImage();
    ASSERT_TRUE(inicio.save(test::CarpetaArtefactos() + "/principal_inicio.png"));

    // The same window with a sheet, its footer, logbook note and chart buttons shown.
    ctx.MascaraGraficas = "10111000000001";
    AbreHoja(w);
    w.Frame2->show();
    w.LabelBita->show();
    w.Bitacora->show();
    w.bConf->show();
    for (int i : {1, 3, 4, 5, 14}) w.BotonGraf[size_t(i)]->show();
    w.PieNume->setText("1");
    w.PieNomb->setText("DIAM  Diámetro");
    w.resize(1100, 701);
    ESPERA_QUE(w.height() == 701);
    QImage hoja = w.grab().toImage();
    ASSERT_TRUE(hoja.save(test::CarpetaArtefactos() + "/principal_hoja.png"));
    EXPECT_EQ(inicio.size(), QSize(1100, 700));
    EXPECT_EQ(hoja.size(), QSize(1100, 701));
}

// The footer's two lines: each upper limit above its lower one, the name above the list,
// instrument or formula, which is a read-only box that keeps a long text whole.
TEST_F(Principal, FooterPairsEachUpperLimitAboveItsLowerOne) {
    KSTRMain w(ctx);
    w.resize(1280, 800);
    w.Frame2->show();
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    const std::pair<QWidget*, QWidget*> pares[] = {{w.PieUSpL, w.PieLSpL}, {w.PieUCoL, w.PieLCoL},
                                                   {w.PieUInL, w.PieLInL}, {w.PieNomb, w.PieForm},
                                                   {w.PieNume, w.PieCapt}, {w.PieAnal, w.PieEtap},
                                                   {w.PieCrit, w.PieTMue}};
    for (auto [arriba, abajo] : pares) {
        SCOPED_TRACE(arriba->objectName().toStdString());
        EXPECT_EQ(arriba->geometry().left(), abajo->geometry().left());
        EXPECT_LT(arriba->geometry().bottom(), abajo->geometry().top());
    }
    const QString largo = " CALIPER-1-01 COM3:9600,N,8,1 {down} " + QString(60, 'x');
    w.PieForm->setText(largo);
    EXPECT_TRUE(w.PieForm->isReadOnly());
    EXPECT_EQ(w.PieForm->text(), largo);
}

TEST_F(Principal, ADamagedSettingsFileEndsTheProgramWithAnErrorNamingFileAndLine) {
    // Each file damaged where a number must stand, with text that must never be echoed.
    struct Caso {
        const char* archivo;
        int linea;
        std::function<QByteArray(QByteArray)> dana;
    } casos[] = {
        {"GRAFPARM.ZUL", 5, [](QByteArray b) { return b.replace(b.indexOf("\r\n", b.indexOf("\r\n", b.indexOf("\r\n", b.indexOf("\r\n") + 2) + 2) + 2) + 2, 1, "\x01<ZZ>"); }},
        {"SELEDATA.ZUL", 3, [](QByteArray b) { return b.replace(b.indexOf("\r\n", b.indexOf("\r\n") + 2) + 2, 1, "\x01<ZZ>"); }},
        {"KTIMPRE.ZUL", 1, [](QByteArray b) { return b.replace(0, 1, "\x01<ZZ>"); }},
        {"ColoresV.ZUL", 18, [](QByteArray b) { return b.replace(17 * kLargoRegistroPaleta + 12, 6, "\x01<ZZ>'"); }},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.archivo);
        InteraccionGuion ui2;
        KstrContexto c(ui2);
        c.Ventanas.RegistraPrincipal([](KstrContexto& x) { return new KSTRMain(x); });
        const QString ruta = cat.Planta().Zul() + k.archivo;
        const QByteArray original = LeeArchivo(ruta);
        GrabaArchivo(ruta, k.dana(original));
        Caratula forma(c, cat.Planta().Dir(), nullptr);
        ASSERT_TRUE(forma.Carga());
        std::optional<int> estado;
        QObject::connect(&forma, &Caratula::Termina, [&](int e) { estado = e; });
        forma.show();
        QTest::keyClick(&forma, Qt::Key_Space);
        ESPERA_QUE(estado.has_value());
        EXPECT_EQ(*estado, salida::Error);
        ASSERT_EQ(ui2.Textos().size(), 1);
        const QString m = ui2.Textos()[0];
        EXPECT_TRUE(m.contains(k.archivo)) << m.toStdString();
        EXPECT_TRUE(m.contains(QRegularExpression(QString("line %1\\b").arg(k.linea)))) << m.toStdString();
        EXPECT_FALSE(m.contains("ZZ")) << m.toStdString();
        GrabaArchivo(ruta, original);
    }
}
