// The data sheet of the main window driven offscreen on the sample plant, started as the
// program starts: the format's choice opens the sample sheet on its add-new row with the
// format's columns, panes, lists and colours; a new sheet is made and its legacy file
// imported; the footer describes the current column; a supervisor marks rows reviewed;
// entering a selection list closes the sheet; refusals and failures are shown.
#include "ApoyoHoja.h"

#include "core/settings/Configuracion.h"
#include "core/sheet/HojaEjemplo.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "mainwin/Arranque.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/DBDropDown.h"
#include "support/CatalogoPrueba.h"
#include "support/EsperaQue.h"

#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
class Hoja : public test::HojaPrincipal {};
}  // namespace

TEST_F(Hoja, SampleSheetOpensOnItsAddNewRowAndClosesWhenAListIsEntered) {
    Sql("UPDATE CXF SET CXFANCHO = ? WHERE CXFCARAC = 'LARGO'", {2});
    Sql("UPDATE CXF SET CXFANCHO = ? WHERE CXFCARAC = 'PESO'", {3});
    Sql("UPDATE MAQ SET MAQFORMA = 'F1', MAQPRODU = 'P1'");   // remembered already: written again
    Sql("UPDATE USU SET USUESTAC = NULL");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    DBGrid* g = w.Table2;
    ASSERT_TRUE(g->isVisible());
    EXPECT_EQ(Titulos(g), (QStringList{"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS", "DIAM", "LARGO",
                                       "PESO", "RAYAS"}));
    EXPECT_EQ(g->Col(0).Titulo(), ctx.Lang.T(44, 0));
    EXPECT_EQ(g->Col(5).Titulo(), "Flags");
    EXPECT_EQ(g->Col(6).Titulo(), "DIAM");
    const double anchos[] = {1237.95, 1925.7, 4126.5, 1237.95};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(g->Col(6 + c).Ancho(), anchos[c], 0.01) << c;
    EXPECT_EQ(g->Col(8).LimiteCaracteres(), 30);
    EXPECT_EQ(g->Col(6).FormatoNumero(), "##0.000");
    EXPECT_TRUE(g->Col(6).PideEstilo() && !g->Col(1).PideEstilo());
    EXPECT_EQ(Mascaras(g), "1111000000 0000001111");
    // On the add-new row after the last sample, in the first characteristic.
    EXPECT_TRUE(g->EnFilaNueva());
    EXPECT_EQ(g->Filas(), w.Data2.Recordset().RecordCount());
    EXPECT_GT(g->Filas(), 100);
    EXPECT_EQ(g->ColumnaActual(), 6);
    EXPECT_EQ(w.Data2.Recordset().AbsolutePosition(), g->Filas());
    EXPECT_TRUE(w.Frame2->isVisible() && w.Bitacora->isVisible() && w.LabelBita->isVisible());
    EXPECT_TRUE(w.MReportes->menuAction()->isEnabled() && w.MRenglon->menuAction()->isEnabled());
    EXPECT_TRUE(w.Timer2->isActive());
    EXPECT_TRUE(w.ComboOper->isEnabled() && w.ComboCara->isEnabled());
    EXPECT_EQ(w.ComboCara->Filas(), 4);
    EXPECT_EQ(w.LabelCara->text(), ctx.Lang.T(21, 0));
    EXPECT_EQ(ui.nivelOcupado, 0);
    // The selection is remembered in the catalog.
    EXPECT_EQ(Valor("SELECT USUESTAC FROM USU WHERE USUCLAVE = 'ADMIN'").toString(), "E1");
    EXPECT_EQ(Valor("SELECT ESTMAQUI FROM EST WHERE ESTCLAVE = 'E1'").toString(), "M1");
    EXPECT_EQ(Valor("SELECT MAQPRODU || MAQFORMA FROM MAQ WHERE MAQCLAVE = 'M1'").toString(), "P1F1");

    w.resize(1280, 800);
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(test::CarpetaArtefactos() + "/hoja_abierta.png"));

    // While the window is idle the rest of the sheet is read (its newest rows were read from
    // the end), so the reading ends instead of asking again and again for a row it holds.
    const long filas = g->Filas();
    ESPERA_QUE(w.Data2.Recordset().TodoLeido());
    EXPECT_EQ(g->Filas(), filas);

    // Entering any selection list closes the sheet.
    w.activateWindow();
    QApplication::processEvents();
    w.ComboOper->setFocus(Qt::MouseFocusReason);
    ESPERA_QUE(!g->isVisible());
    EXPECT_FALSE(w.Data2.TieneRecordset());
    EXPECT_FALSE(w.Timer2->isActive());
    EXPECT_FALSE(w.Frame2->isVisible());
    EXPECT_FALSE(w.MReportes->menuAction()->isEnabled());
    HojaVentana::De(&w)->CerrarHojaDatos();   // again, with nothing open
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

// The sheet writes its dates as the rest of the interface does (logbook, chart headers): the
// month in the interface language, whatever the system's.
TEST_F(Hoja, DatesShowTheMonthInTheInterfaceLanguage) {
    ASSERT_EQ(ctx.Lang.Idioma, 1);
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ASSERT_TRUE(w.Table2->isVisible());
    const QStringList fechas = HojaPrincipal::Hoja("SELECT FECHA FROM Datos ORDER BY N");
    ASSERT_GT(fechas.size(), 1);
    for (int fila : {0, int(fechas.size()) - 1}) {
        const QDateTime f = QDateTime::fromString(fechas[fila], "yyyy-MM-dd hh:mm:ss");
        QString esperado = FecLang(f, 1, ui);
        if (esperado.startsWith('0')) esperado.remove(0, 1);   // the grid writes the day without a leading zero
        EXPECT_EQ(w.Table2->TextoMostrado(fila, 1).toStdString(), esperado.toStdString()) << fila;
    }
    EXPECT_TRUE(w.Table2->TextoMostrado(0, 1).contains("-abr-2024  ")) << w.Table2->TextoMostrado(0, 1).toStdString();
}

TEST_F(Hoja, NewSheetIsMadeFromItsLegacyFileAndNamedAfterTheFullProduct) {
    Sql("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('P123456789', 'Largo')");
    Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', 'P123456789')");
    Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P123456789', 'F1')");
    // A legacy data file of the old layout: header, then two samples with a diameter.
    const QString carpeta = ctx.Cnx.DirDatos + "F1/M1/";
    const int largo = 7 * 1 + 24;
    auto registro = [&](const QByteArray& principio, const QByteArray& valor) {
        QByteArray r(largo, ' ');
        r.replace(0, principio.size(), principio);
        r.replace(22, valor.size(), valor);
        r[largo - 2] = '\r', r[largo - 1] = '\n';
        return r;
    };
    QByteArray d = registro("     3  1011", "DIAM  1");
    d += registro("0105240800" "1" "ANA   " "    0", " 10.010");
    d += registro("0105240900" "2" "ANA   " "    0", " 10.020");
    QFile f(carpeta + "P1234567.d89");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(d);
    f.close();

    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ctx.Producto = "P123456789";
    ui.Limpia();
    ui.Responde(Respuesta::OK);   // import the legacy file
    Reabre(w, "F1");
    ASSERT_TRUE(QFileInfo::exists(carpeta + "P123456789.mdb")) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(carpeta + "P1234567.11D89") || QFileInfo::exists(carpeta + "P1234567.11d89"))
        << QDir(carpeta).entryList().join(" ").toStdString();
    EXPECT_EQ(w.Table2->Filas(), 2);
    EXPECT_TRUE(w.Table2->EnFilaNueva());
    w.Table2->PonFila(1);
    EXPECT_DOUBLE_EQ(w.Table2->Col(6).Valor().toDouble(), 10.02);
}

TEST_F(Hoja, PanesFollowTheFrozenAndAuditMarksAndListsStopAtSixteen) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = w.Table2;
    struct Caso { bool fijar, auditoria; int fijas; QString mascaras; bool marca; } casos[] = {
        {true, false, 1, "1111000000 0000001000 0000000111", true},
        {true, true, 2, "1000000000 0111001100 0000000011", true},
        {false, true, 1, "1000000000 0111001111", false},
        {true, false, 4, "1111000000 0000001111", false},   // every characteristic frozen: the mark goes
    };
    for (const auto& c : casos) {
        w.MFixCar1->setChecked(c.fijar);
        w.MAuditoria->setChecked(c.auditoria);
        h.ColumnasFijas = int16_t(c.fijas);
        Reabre(w, "F1");
        EXPECT_EQ(Mascaras(g), c.mascaras) << c.fijas << c.auditoria;
        EXPECT_EQ(w.MFixCar1->isChecked(), c.marca) << c.fijas << c.auditoria;
    }
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();

    // Seventeen pass/fail columns with a list key and one whose key names no list entries.
    std::vector<Car> cars;
    for (int i = 1; i <= 18; ++i) cars.push_back({QString("K%1").arg(i), "D", "M", i == 2 ? "NADA" : "LST"});
    cars.push_back({"KA", "D", "A", "LST"});   // read from an instrument: never a list
    Formato("F2", cars);
    for (const char* k : {"A", "R1", "R2"})
        Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('LST', ?, ?, 0)", {k, QString("Desc ") + k});
    w.MFixCar1->setChecked(false);
    w.MAuditoria->setChecked(false);
    ui.Limpia();
    Reabre(w, "F2");
    EXPECT_EQ(ui.Textos().filter("DataDrops"), (QStringList{"K18. Only 16 DataDrops allowed."}));
    EXPECT_EQ(h.ListasUsadas(), 16);
    EXPECT_NE(g->Col(6).Lista(), nullptr);
    EXPECT_EQ(g->Col(7).Lista(), nullptr);    // no entries: the pair is not used up
    EXPECT_EQ(g->Col(8).Lista(), h.TDBDropDown[2]);
    EXPECT_EQ(g->Col(22).Lista(), h.TDBDropDown[16]);
    EXPECT_EQ(g->Col(23).Lista(), nullptr);
    EXPECT_EQ(g->Col(24).Lista(), nullptr);
    DBDropDown* d = h.TDBDropDown[1];
    EXPECT_EQ(d->Fuente()->Filas(), 3);
    EXPECT_EQ(d->Titulo(0), ctx.Lang.T(8, 44));
    EXPECT_EQ(d->Titulo(2), "Value");
    EXPECT_EQ(g->Col(6).LimiteCaracteres(), 9);
    EXPECT_TRUE(g->Col(6).FormatoNumero().isEmpty());
}

TEST_F(Hoja, RefusalsAndMissingSettingsAreShown) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    // A characteristic without any settings row: listed, and the sheet still opens.
    Sql("DELETE FROM CXP WHERE CXPCARAC = 'PESO'");
    ui.Limpia();
    Reabre(w, "F1");
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.Textos()[0], ctx.Lang.T(18, 0) + " : M1\n" + ctx.Lang.T(19, 0) + " : P1\n\n" + ctx.Lang.T(42, 0) +
                                  "\n\nPESO  \n\n" + ctx.Lang.T(36, 0));
    EXPECT_TRUE(h.Abierta() && w.Table2->isVisible());

    struct Caso { const char* nombre; std::function<void()> prepara; QString texto; } casos[] = {
        {"machine ***", [&] { ctx.Maquina = "***"; }, ctx.Lang.T(91, 0)},
        {"format without row", [&] { ctx.Formato = "F9"; }, "EOF in Select * from FRM where FRMCLAVE='F9'"},
        {"format without columns",
         [&] {
             Sql("INSERT INTO FRM (FRMCLAVE) VALUES ('F3')");
             ctx.Formato = "F3";
         },
         ctx.Lang.T(41, 0) + " F3\n" + ctx.Lang.T(36, 0)},
    };
    for (const auto& c : casos) {
        const QString maquina = ctx.Maquina;
        ui.Limpia();
        c.prepara();
        h.ComboForm_Close();
        ESPERA_QUE(!ui.Textos().isEmpty());
        EXPECT_EQ(ui.Textos()[0], c.texto) << c.nombre;
        EXPECT_TRUE(w.ComboOper->isEnabled()) << c.nombre;
        EXPECT_EQ(ui.nivelOcupado, 0) << c.nombre;
        ctx.Maquina = maquina;
        ctx.Formato = "F1";
    }

    // Declining to create a new sheet creates nothing and leaves the lists enabled.
    Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', '***')");
    ctx.Producto = "P2";
    ui.Limpia();
    ui.Responde(Respuesta::OK);       // the warning for PESO
    ui.Responde(Respuesta::Cancel);   // the question
    Reabre(w, "F1");
    EXPECT_FALSE(QFileInfo::exists(ctx.Cnx.DirDatos + "F1/M1/P2.mdb"));
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(40, 0)));
    EXPECT_TRUE(w.ComboForm->isEnabled());
    // ... not even the folders of a machine that had none.
    ASSERT_FALSE(QFileInfo::exists(ctx.Cnx.DirDatos + "F1/M2"));
    ctx.Maquina = "M2";
    ui.Limpia();
    ui.Responde(Respuesta::OK);
    ui.Responde(Respuesta::Cancel);
    Reabre(w, "F1");
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(40, 0))) << ui.Textos().join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(ctx.Cnx.DirDatos + "F1/M2"));
}

TEST_F(Hoja, FooterDescribesTheColumnAndCellsAndRowsTakeTheColourCode) {
    Sql("UPDATE CXP SET CXPANALI = 'D' WHERE CXPCARAC = 'RAYAS'");
    Sql("UPDATE CXP SET CXPETAPA = 'C', CXPLINFC = 9, CXPLSUPC = 11 WHERE CXPCARAC = 'DIAM'");
    Sql("UPDATE PXM SET PXMSUPV1 = 'ADMIN' WHERE PXMMAQUI = 'M1' AND PXMPRODU = 'P1'");
    {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"));
        c.Execute("UPDATE Datos SET DIAM = 10.06, FLAGS = 3 WHERE N = 5");
        c.Execute("UPDATE Datos SET DIAM = 10.05, FLAGS = 0 WHERE N = 6");
        c.Execute("UPDATE Datos SET DIAM = 10.0, FLAGS = 0 WHERE N = 7");
    }
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    ASSERT_EQ(ctx.BitRevision, 16);
    DBGrid* g = w.Table2;
    auto color = [&](int n) { return ColorQt(n <= 5 ? ctx.ColoresFondo[size_t(n)] : ctx.ColoresFrente[size_t(n - 10)]); };
    auto frente = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
    auto fondo = [](QLabel* l) { return l->palette().color(QPalette::Window); };

    // The first characteristic: a variable with stored limits.
    EXPECT_EQ(w.PieNume->text(), "1");
    EXPECT_EQ(w.PieNomb->text(), " 1. Diámetro (10 mm)");
    EXPECT_EQ(w.PieCapt->text(), ctx.Lang.T(36, 44).left(3));
    EXPECT_EQ(w.PieAnal->text(), ctx.Lang.T(24, 44));
    EXPECT_EQ(w.PieTMue->text(), "n = 5");
    EXPECT_EQ(w.PieEtap->text(), ctx.Lang.T(81, 44));
    EXPECT_EQ(w.PieUSpL->text(), "10.050");
    EXPECT_EQ(w.PieLSpL->text(), "9.950");
    EXPECT_EQ(w.PieUCoL->text(), "10.012");
    EXPECT_EQ(w.PieUInL->text(), "11.000");
    EXPECT_EQ(w.bConf->text(), "**");
    EXPECT_EQ(fondo(w.PieUCoL), color(2));
    EXPECT_EQ(frente(w.PieUCoL), color(12));
    EXPECT_EQ(fondo(w.PieUSpL), color(3));   // the control limit lies inside the specification limits
    EXPECT_EQ(w.ComboCara->Texto(), "DIAM  Diámetro (10 mm)");

    // A pass/fail column shows what is captured in place of the capture limits.
    g->PonColumnaActual(9);
    EXPECT_EQ(w.PieLInL->text(), "R");
    EXPECT_EQ(w.PieUInL->text(), "A");
    EXPECT_EQ(w.PieNume->text(), "4");
    EXPECT_TRUE(w.PieTMue->text().isEmpty());
    g->PonColumnaActual(1);
    EXPECT_EQ(w.PieNume->text(), "-4");
    EXPECT_EQ(w.PieNomb->text(), ctx.Lang.T(72, 0) + " ");
    EXPECT_TRUE(w.PieUSpL->text().isEmpty() && w.PieAnal->text().isEmpty());

    // Cells by their values, rows by their status for this supervisor.
    auto fila = [&](int n) {
        for (int f = 0; f < g->Filas(); ++f) {
            g->PonFila(f);
            if (g->Col(0).Valor().toInt() == n) return f;
        }
        return -1;
    };
    const int f5 = fila(5), f6 = fila(6), f7 = fila(7);
    g->PonMarcador(std::nullopt);
    EXPECT_EQ(g->EstiloEfectivo(f6, 6).texto, color(12)) << "exactly on the specification limit";
    EXPECT_EQ(g->EstiloEfectivo(f6, 6).fondo, color(3)) << "outside the control limits";
    EXPECT_EQ(g->Col(5).TextoEn(g->Fuente()->MarcadorDe(f6)), "1") << "the row's status follows its values";
    EXPECT_EQ(g->EstiloEfectivo(f5, 6).texto, color(14));
    EXPECT_EQ(g->EstiloEfectivo(f7, 6).fondo, color(2));
    EXPECT_EQ(g->EstiloEfectivo(f5, 2).texto, color(13));
    EXPECT_EQ(g->EstiloEfectivo(f5, 2).fondo, color(3));
    EXPECT_EQ(g->EstiloEfectivo(f7, 2).fondo, color(1));

    // A click on the row's fixed columns marks it reviewed; a second one clears the mark.
    auto clic = [&](int f, int col) {
        g->PonFila(f);   // in view
        g->RatonArriba(1, 0, g->Col(col).Izquierda() + 30, g->TopFila(f) + 30);
        QApplication::processEvents();
    };
    auto flags = [&](int n) {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxDatos);
        ado::Recordset rs;
        rs.Open("SELECT FLAGS FROM Datos WHERE N = ?", c, {n});
        return rs.Value(0).toInt();
    };
    g->PonFila(f5);
    ctx.FechaCambioMonitor = QDateTime(QDate(2999, 12, 31), QTime(0, 0));
    clic(f5, 1);
    EXPECT_EQ(flags(5), 3 | 16);
    g->PonMarcador(std::nullopt);
    EXPECT_NE(g->EstiloEfectivo(f5, 2).fondo, color(3)) << "reviewed: the grid's own colours";
    clic(f5, 2);
    EXPECT_EQ(flags(5), 3);
    EXPECT_LT(ctx.FechaCambioMonitor.date().year(), 2999);
    clic(f7, 1);   // a row without status cannot be marked
    EXPECT_EQ(flags(7), 0);
    clic(f5, 6);   // nor is anything marked from a characteristic's cell
    EXPECT_EQ(flags(5), 3);
    // Only the structure check spoke: the pass/fail column was a number column.
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("RAYAS;"));
}
