// The instrument connection editor driven offscreen on the sample catalog: a new row's
// defaults as shown and as stored, read back by the sheet's direct capture; the key check;
// the sort of a heading click; the check boxes and a change of connection kind; a double
// click that hands the key to the characteristic editor; the listing button; the grid's size.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "catalog/KTCCnx.h"
#include "catalog/KTCCnxProc.h"
#include "catalog/KTCCxP.h"
#include "core/sheet/Instrumento.h"
#include "mainwin/ApoyoVentanas.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Recordset.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace kstr;
using namespace kstr::test;

namespace {

class EditorCnx : public CatalogoKTC {
protected:
    EditorCnx() { RotulaIdiomas(ctx.Lang, 1, 61); }
    std::unique_ptr<KTCCnx> Abre() {
        auto w = std::make_unique<KTCCnx>(ctx, [this](const QString& k) { elegidas << k; });
        w->show();
        (void)QTest::qWaitForWindowExposed(w.get());
        w->DBGrid1->setFocus();
        return w;
    }
    static int ColDe(KTCCnx& w, const QString& campo) {
        for (int i = 0; i < w.DBGrid1->Columnas(); ++i)
            if (w.DBGrid1->Col(i).CampoDatos().compare(campo, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Types into the cell of `campo` on the add-new row (fila < 0) or on row `fila`.
    void Celda(KTCCnx& w, int fila, const QString& campo, const QString& texto) {
        if (fila < 0) ASSERT_TRUE(w.DBGrid1->PonMarcador(std::nullopt));
        else ASSERT_TRUE(w.DBGrid1->PonFila(fila));
        ASSERT_TRUE(w.DBGrid1->PonColumnaActual(ColDe(w, campo)));
        EscribeEnFoco(w.DBGrid1, texto);
    }
    void Conexion(const QString& clave, const QString& descr) {
        Sql("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES (?, ?)", {clave, descr});
    }
    QStringList Claves(KTCCnx& w) {
        QStringList r;
        for (int i = 0; i < w.DBGrid1->Filas(); ++i) r << w.DBGrid1->Fuente()->Valor(i, ColDe(w, "INSCLAVE")).toString();
        return r;
    }
    QStringList elegidas;
};

}  // namespace

TEST_F(EditorCnx, NewRowShowsItsDefaultsAndIsStoredAsDirectCaptureReadsIt) {
    auto w = Abre();
    EXPECT_EQ(w->windowTitle(), "[61.0]");
    EXPECT_EQ(w->cmdRepo->text(), "[46.0]");
    DBGrid* g = w->DBGrid1;
    EXPECT_EQ(g->Col(ColDe(*w, "INSDESCR")).Titulo(), "[61.2] (40)");
    EXPECT_EQ(g->Col(ColDe(*w, "INSCINIC")).Titulo(), "[61.11] (30)");
    EXPECT_EQ(g->Col(ColDe(*w, "INSDTRA")).Titulo(), "[61.9]");
    EXPECT_EQ(g->Col(ColDe(*w, "INSCLAVE")).LimiteCaracteres(), 8);
    EXPECT_EQ(g->Col(ColDe(*w, "INSTABLA")).LimiteCaracteres(), 4000);
    EXPECT_EQ(g->Col(ColDe(*w, "INSBAUDI")).Alin(), Alineacion::Centro);

    // The first key typed starts the row: its defaults show before the key is complete.
    ASSERT_TRUE(g->PonMarcador(std::nullopt));
    ASSERT_TRUE(g->PonColumnaActual(0));
    TecleaEnFoco(g, "R");
    ASSERT_EQ(g->Filas(), 1);
    QStringList mostrados;
    for (int c = 1; c < g->Columnas(); ++c)
        mostrados << (g->Col(c).Casilla() ? (g->Fuente()->Valor(0, c).toBool() ? "[x]" : "[ ]") : g->TextoMostrado(0, c));
    EXPECT_EQ(mostrados.join("|"), "..|RS-232 Serial|9600|None|8|1|XOn/XOff|[x]|[x]|1024|1|127.0.0.1|1007|||1|"
                                   "10 LineFeed|No");
    EscribeEnFoco(g, "S1");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM INS"), 1);
    EXPECT_EQ(test::FilasTexto(cnx, "SELECT * FROM INS"),
              QStringList{"RS1|..|RS-232|9600|N|8|1|1|true|true|1024|1|127.0.0.1|1007|||1|10|No"});
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();

    // The sheet's direct capture reads the stored row as a serial link with those settings.
    EstadoHoja h;
    h.Columnas.resize(1);
    InitComParameters(h, "RS1", 0, EntornoHoja::De(ctx, cnx, "ADMIN"));
    const ColCarac& c = h.Columnas[0];
    EXPECT_EQ(c.TipoCom, "RS-232");
    EXPECT_EQ(c.Parametros, "9600,N,8,1");
    EXPECT_EQ(c.Handshake, 1);
    EXPECT_TRUE(c.RTS);
    EXPECT_EQ(c.Buffer, 1024);
    EXPECT_EQ(c.Umbral, 1);
    EXPECT_EQ(c.PosInicio, 1);
    EXPECT_EQ(c.CodigoFin, 10);
    EXPECT_EQ(c.TablaTID, "No");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorCnx, KeyCharactersAreCheckedBeforeTheRowIsWritten) {
    struct Caso {
        QString clave;
        QString aviso;   // empty: stored as typed
    } casos[] = {
        {"AB_-9", ""},
        {"mx8s", ""},   // lower case passes and stays lower case
        {"A B", "[   ] (32) [61.20] A B"},
        {"X.1", "[ . ] (46) [61.20] X.1"},
        {"ñ1", "[ ñ ] (241) [61.20] ñ1"},
    };
    auto w = Abre();
    for (const Caso& c : casos) {
        ui.Limpia();
        Celda(*w, -1, "INSCLAVE", c.clave);
        const long long n = Cuenta("SELECT COUNT(*) FROM INS WHERE INSCLAVE = ?", {c.clave});
        if (c.aviso.isEmpty()) {
            EXPECT_EQ(n, 1) << c.clave.toStdString();
            EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
        } else {
            EXPECT_EQ(n, 0) << c.clave.toStdString();
            EXPECT_EQ(ui.Textos(), QStringList{c.aviso});
            ASSERT_FALSE(ui.Mostrados.empty());
            EXPECT_EQ(ui.Mostrados.back().estilo, mb::Exclamation);
            EXPECT_TRUE(w->DBGrid1->Editando());   // the row stays in edit
            w->DBGrid1->CancelaEdicion();
            w->FormatoGrid(0);
        }
    }
    // A stored key cleared is refused too: the row keeps its key.
    w->FormatoGrid(0);
    ui.Limpia();
    ASSERT_TRUE(w->DBGrid1->PonFila(0));
    ASSERT_TRUE(w->DBGrid1->PonColumnaActual(0));
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_F2);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Delete);
    QTest::keyClick(Foco(w->DBGrid1), Qt::Key_Return);
    EXPECT_EQ(ui.Textos(), QStringList{"[44.67]"});
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM INS WHERE INSCLAVE = ''"), 0);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM INS"), 2);
}

TEST_F(EditorCnx, HeadingClicksSortAndReverse) {
    Conexion("A", "zeta");
    Conexion("B", "alfa");
    Conexion("C", "mu");
    auto w = Abre();
    EXPECT_EQ(Claves(*w), (QStringList{"A", "B", "C"}));
    const int descr = ColDe(*w, "INSDESCR");
    w->DBGrid1_HeadClick(descr);
    EXPECT_EQ(w->Orden(), " order by INSDESCR ASC");
    EXPECT_EQ(Claves(*w), (QStringList{"B", "C", "A"}));
    EXPECT_EQ(w->DBGrid1->ColumnaActual(), descr);
    w->DBGrid1_HeadClick(descr);
    EXPECT_EQ(Claves(*w), (QStringList{"A", "C", "B"}));
    w->DBGrid1_HeadClick(0);
    EXPECT_EQ(w->Orden(), " order by INSCLAVE ASC");
    auto otra = Abre();
    otra->DBGrid1_HeadClick(0);
    EXPECT_EQ(otra->Orden(), " order by INSCLAVE DESC");
    EXPECT_EQ(Claves(*otra), (QStringList{"C", "B", "A"}));
}

TEST_F(EditorCnx, CheckBoxesToggleAndAKindChangeLeavesTheSerialValues) {
    Conexion("T1", "balanza");
    auto w = Abre();
    DBGrid* g = w->DBGrid1;
    // A click on a check box cell stores the opposite value; Space turns it back.
    const int dtr = ColDe(*w, "INSDTRA");
    auto* vista = g->findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    const QRect r = vista->visualRect(vista->model()->index(0, dtr));
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(Valor("SELECT INSDTRA FROM INS").toInt(), 0);
    QTest::keyClick(Foco(g), Qt::Key_Space);
    EXPECT_EQ(Valor("SELECT INSDTRA FROM INS").toInt(), 1);

    // The kind is typed as shown (or as stored) and stored as its code; nothing else changes.
    Celda(*w, 0, "INSTIPOC", "tcp/ip ethernet");
    EXPECT_EQ(test::FilasTexto(cnx, "SELECT INSTIPOC, INSBAUDI, INSPARID, INSRMTIP, INSTCPPR FROM INS"),
              QStringList{"TCP/IP|9600|N|127.0.0.1|1007"});
    EXPECT_EQ(g->TextoMostrado(0, ColDe(*w, "INSTIPOC")), "TCP/IP Ethernet");
    Celda(*w, 0, "INSTERMI", "13 CarReturn");
    Celda(*w, 0, "INSHNDSH", "3");
    EXPECT_EQ(test::FilasTexto(cnx, "SELECT INSTERMI, INSHNDSH FROM INS"), QStringList{"13|3"});
    EXPECT_EQ(g->TextoMostrado(0, ColDe(*w, "INSHNDSH")), "Both");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();

    EstadoHoja h;
    h.Columnas.resize(1);
    InitComParameters(h, "T1", 0, EntornoHoja::De(ctx, cnx, "ADMIN"));
    EXPECT_EQ(h.Columnas[0].Parametros, "127.0.0.1,1007");
    EXPECT_EQ(h.Columnas[0].CodigoFin, 13);
}

TEST_F(EditorCnx, DoubleClickHandsTheKeyToTheCharacteristicEditor) {
    Conexion("MX8S", "multiplexor");
    Conexion("TP844", "termómetro");
    RegistraConexiones(ctx.Ventanas);
    auto editor = AbreEditorCxP(ctx, "M1", "P1", "DIAM");
    KTCCxP& e = *editor;
    ASSERT_TRUE(e.optCaptu[0]->isChecked());
    EXPECT_FALSE(e.cmdCnx->isEnabled());   // offered with automatic capture only
    bool visto = false;
    AlMostrarse<KTCCnx>([&](KTCCnx* w) {
        auto* vista = w->DBGrid1->findChild<QTableView*>();
        const QRect r = vista->visualRect(vista->model()->index(1, 1));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        visto = w->isVisible();   // the window stays open
        w->close();
    });
    Salvavidas();
    e.cmdCnx_Click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(e.txtConex->text(), "TP844");
    EXPECT_TRUE(e.optCaptu[1]->isChecked());
    EXPECT_TRUE(e.txtConex->isEnabled());

    // A double click on an empty grid hands nothing back.
    Sql("DELETE FROM INS");
    auto w = Abre();
    auto* vista = w->DBGrid1->findChild<QTableView*>();
    QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    w->DBGrid1_DblClick();
    EXPECT_TRUE(elegidas.isEmpty());
}

TEST_F(EditorCnx, ListingButtonOpensTheConnectionsListingAndRereads) {
    QStringList pedidos;
    ctx.Ventanas.RegistraConMiembros(kVentanaListados, [&](KstrContexto&, const QVariantHash& m) {
        pedidos << m.value("Reporte").toString();
        Conexion("NUEVA", "x");
    });
    auto w = Abre();
    ASSERT_TRUE(w->cmdRepo->isEnabled());
    w->cmdRepo->click();
    EXPECT_EQ(pedidos, QStringList{"KTIns"});
    EXPECT_EQ(Claves(*w), QStringList{"NUEVA"});
}

TEST(KTCCnxProc, GridNeverTakesANegativeSize) {
    struct Caso {
        double ancho, alto, w, h;
    } casos[] = {{10860, 5715, 10605, 4605}, {200, 1000, 0, 0}, {255, 1110, 0, 0}, {300, 1200, 45, 90}};
    for (const Caso& c : casos) {
        const auto [w, h] = ktccnx::TamanoGrid(c.ancho, c.alto);
        EXPECT_DOUBLE_EQ(w, c.w);
        EXPECT_DOUBLE_EQ(h, c.h);
    }
}

TEST_F(EditorCnx, RebuildFailureIsShownWithItsPlace) {
    Sql("DROP TABLE INS");
    auto w = Abre();
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("KTCCnx. FormatoGrid.\n")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
    EXPECT_EQ(w->DBGrid1->Columnas(), 0);
    EXPECT_EQ(ui.nivelOcupado, 0);
}

TEST_F(EditorCnx, NewRowWithoutAKeyIsHeldAndDroppedWithAWarning) {
    Conexion("A", "uno");
    auto w = Abre();
    Celda(*w, -1, "INSDESCR", "sin clave");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM INS"), 1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    ASSERT_TRUE(w->DBGrid1->PonFila(0));
    EXPECT_EQ(ui.Textos(), QStringList{"[44.99]"});
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM INS"), 1);
    EXPECT_EQ(w->DBGrid1->Filas(), 1);
}
