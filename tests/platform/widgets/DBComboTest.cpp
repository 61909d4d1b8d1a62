// The two-column drop-down list driven offscreen: opening by program and keys, selection
// changes, closing, positioning by key, header clicks and the order of its events.
#include "ApoyoGrid.h"

#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/ListaEmergente.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct VentanaCombo {
    QWidget ventana;
    DBCombo* combo;
    QPushButton* otro;
    FuenteMemoria filas{"ESTCLAVE", "ESTDESC1"};
    QStringList eventos;
    VentanaCombo() {
        filas.Agrega({"E1", "Prensas"});
        filas.Agrega({"E2", "Hornos"});
        filas.Agrega({"E3", "Empaque"});
        filas.Agrega({"F1", "Final"});
        combo = new DBCombo(&ventana);
        combo->setGeometry(10, 10, 200, 24);
        otro = new QPushButton("otro", &ventana);
        otro->setGeometry(10, 60, 80, 24);
        combo->PonFuente(&filas);
        combo->AlRecibirFoco = [this] { eventos << "GotFocus"; };
        combo->AlPerderFoco = [this] { eventos << "LostFocus"; };
        combo->AlDesplegar = [this] { eventos << "DropDown"; };
        combo->TeclaPulsada = [this](int& c) { eventos << QString("KeyPress %1").arg(c); };
        combo->AlCambiarSeleccion = [this] { eventos << "RowChange " + combo->Texto(); };
        combo->AlElegir = [this] { eventos << "Choose " + QString::number(combo->FilaActual()); };
        combo->AlCerrar = [this] { eventos << "Close " + QString::number(combo->FilaActual()); };
        combo->ClicCabecera = [this](int c) { eventos << QString("HeadClick %1").arg(c); };
        ventana.resize(300, 200);
        ventana.show();
        ventana.activateWindow();
        (void)QTest::qWaitForWindowActive(&ventana);
    }
    QTableView* Vista() { return combo->Lista()->Vista(); }
};

}  // namespace

TEST(DBCombo, ProgramOpensItKeysMoveAndEnterClosesInOrder) {
    VentanaCombo v;
    v.otro->setFocus();
    v.eventos.clear();
    v.combo->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    v.combo->PonTexto("E2");
    EXPECT_EQ(v.combo->FilaActual(), 1);
    v.combo->Abre();
    ASSERT_TRUE(v.combo->Abierta());
    QTest::keyClick(v.Vista(), Qt::Key_Down);
    QTest::keyClick(v.Vista(), Qt::Key_Return);
    EXPECT_FALSE(v.combo->Abierta());
    EXPECT_EQ(v.eventos, (QStringList{"GotFocus", "RowChange E2", "DropDown", "RowChange E3", "KeyPress 13", "Choose 2",
                                       "Close 2"}))
        << "opening and closing the pop-up is no change of focus";
    EXPECT_EQ(v.combo->TextoColumna(1), "Empaque");
    EXPECT_EQ(v.combo->MarcadorActual(), v.filas.MarcadorDe(2));
    v.eventos.clear();
    v.otro->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(v.eventos, QStringList{"LostFocus"});
}

TEST(DBCombo, EscapeAndTheProgramCloseItKeepingTheRowMovedTo) {
    VentanaCombo v;
    v.combo->setFocus();
    v.combo->PonFilaActual(0);
    QTest::keyClick(v.combo->findChild<QLineEdit*>("Texto"), Qt::Key_F4);
    ASSERT_TRUE(v.combo->Abierta());
    QTest::keyClick(v.Vista(), Qt::Key_Down);
    QTest::keyClick(v.Vista(), Qt::Key_Escape);
    EXPECT_FALSE(v.combo->Abierta());
    EXPECT_EQ(v.combo->FilaActual(), 1);
    EXPECT_EQ(v.eventos.mid(v.eventos.indexOf("DropDown")),
              (QStringList{"DropDown", "RowChange E2", "KeyPress 27", "Close 1"}));
    v.eventos.clear();
    v.combo->Abre();
    v.combo->Cierra();
    EXPECT_EQ(v.eventos, (QStringList{"DropDown", "Close 1"}));
    // A key press handler answering 0 keeps Enter from choosing.
    v.combo->TeclaPulsada = [](int& c) {
        if (c == 13) c = 0;
    };
    v.combo->Abre();
    QTest::keyClick(v.Vista(), Qt::Key_Return);
    EXPECT_TRUE(v.combo->Abierta());
    v.combo->Cierra();
}

// Open, the list is as wide as its box at least and wider when a description needs it, as
// high as its rows, and every text shows whole; a click on a row chooses it.
TEST(DBCombo, TheOpenListShowsWholeTextsAndFitsItsRows) {
    VentanaCombo v;
    v.filas.Agrega({"E4", "Estación de ensamble final con un nombre largo de verdad"});
    v.combo->Refresca();
    v.combo->PonTituloColumna(0, "Clave");
    v.combo->PonTituloColumna(1, "Descripción");
    v.combo->setFocus();
    v.combo->Abre();
    ASSERT_TRUE(v.combo->Abierta());
    ListaEmergente* l = v.combo->Lista();
    QTableView* t = v.Vista();
    EXPECT_GE(l->width(), v.combo->width());
    EXPECT_EQ(l->Titulo(0), "Clave");
    EXPECT_EQ(l->Titulo(1), "Descripción");
    for (int f = 0; f < 5; ++f)
        for (int c = 0; c < 2; ++c) {
            const QModelIndex i = t->model()->index(f, c);
            const int texto = t->fontMetrics().horizontalAdvance(i.data().toString());
            EXPECT_LE(texto, t->visualRect(i).width()) << f << " " << c << " is cut";
            EXPECT_LE(t->visualRect(i).right(), t->viewport()->width()) << f << " " << c;
        }
    const int pie = t->viewport()->height() - t->visualRect(t->model()->index(4, 0)).bottom();
    EXPECT_GE(pie, 0) << "the last row shows";
    EXPECT_LT(pie, t->verticalHeader()->defaultSectionSize()) << "no empty room below the rows";
    v.eventos.clear();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(1, 1)).center());
    EXPECT_FALSE(v.combo->Abierta());
    EXPECT_EQ(v.eventos, (QStringList{"RowChange E2", "Choose 1", "Close 1"}));
}

TEST(DBCombo, SettingTheTextToAKeyPositionsTheList) {
    VentanaCombo v;
    struct Caso {
        const char* texto;
        int fila;
        const char* mostrado;
    };
    v.combo->PonFilaActual(0);
    for (const Caso& c : {Caso{"E3", 2, "E3"}, Caso{"E3  Empaque", 2, "E3  Empaque"}, Caso{" F1 ", 3, "F1"},
                          Caso{"e2", 1, "E2"}, Caso{"ZZ", 1, "ZZ"}}) {
        SCOPED_TRACE(c.texto);
        v.combo->PonTexto(c.texto);
        EXPECT_EQ(v.combo->FilaActual(), c.fila);
        EXPECT_EQ(v.combo->Texto(), c.mostrado);
    }
    // The handler's text wins, as the selection lists show "key  description".
    v.combo->AlCambiarSeleccion = [&] { v.combo->PonTexto(v.combo->TextoColumna(0) + "  " + v.combo->TextoColumna(1)); };
    v.combo->PonTexto("E1");
    EXPECT_EQ(v.combo->Texto(), "E1  Prensas");
    EXPECT_EQ(v.combo->FilaActual(), 0);
    // Rows beyond the end are clamped; no rows means no current row.
    v.combo->PonFilaActual(40);
    EXPECT_EQ(v.combo->FilaActual(), 3);
    v.filas.Vacia();
    v.combo->Refresca();
    EXPECT_EQ(v.combo->FilaActual(), -1);
    EXPECT_EQ(v.combo->TextoColumna(0), "");
}

TEST(DBCombo, HeaderClicksAndTypedKeysOfTheOpenList) {
    VentanaCombo v;
    v.combo->PonTituloColumna(0, "Clave");
    v.combo->PonTituloColumna(1, "");
    v.combo->PonAnchoColumna(0, 1020);
    v.combo->PonAnchoColumna(1, 3000);
    v.combo->PonTamanoLista(4935, 3240);
    v.combo->Abre();
    auto* h = v.Vista()->horizontalHeader();
    EXPECT_EQ(h->sectionSize(0), 68);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 20, h->height() / 2));
    EXPECT_TRUE(v.eventos.contains("HeadClick 1"));
    EXPECT_EQ(v.combo->Lista()->Titulo(0), "Clave");
    // A letter moves to the next key that begins with it.
    v.combo->PonFilaActual(0);
    QTest::keyClick(v.Vista(), 'f');
    EXPECT_EQ(v.combo->FilaActual(), 3);
    EXPECT_TRUE(v.eventos.contains("KeyPress 102"));
    // A click on a row chooses it and closes.
    const QRect r = v.Vista()->visualRect(v.Vista()->model()->index(1, 1));
    QTest::mouseClick(v.Vista()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_FALSE(v.combo->Abierta());
    EXPECT_EQ(v.combo->FilaActual(), 1);
}

namespace {
void Activa(QWidget& w) {
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}
}  // namespace

// Every road into the list is one entry: the window's activation with the focus already in
// the list, a focus handed over while the window is inactive, and a second entry asked for
// while the list holds the focus; its own pop-up and a window that comes back are none.
TEST(DBCombo, EveryRoadOfTheFocusIntoTheListIsOneEntry) {
    VentanaCombo v;
    QWidget otra;
    otra.resize(100, 100);
    otra.show();
    v.otro->setFocus();
    Activa(otra);
    v.eventos.clear();
    v.combo->setFocus();   // the window is not active: no event yet
    EXPECT_TRUE(v.eventos.isEmpty());
    Activa(v.ventana);
    EXPECT_EQ(v.eventos, QStringList{"GotFocus"}) << "the focus arrived with the window";
    v.combo->Abre();
    QTest::keyClick(v.Vista(), Qt::Key_Escape);
    Activa(otra);
    Activa(v.ventana);
    EXPECT_EQ(v.eventos.filter("Focus"), QStringList{"GotFocus"}) << "pop-up and window return are no entry";

    v.otro->setFocus();
    Activa(otra);
    v.eventos.clear();
    v.combo->Enfoca();
    EXPECT_EQ(v.eventos, QStringList{"GotFocus"}) << "handed over while the window is inactive";
    Activa(v.ventana);
    v.combo->Enfoca();
    EXPECT_EQ(v.eventos, (QStringList{"GotFocus", "GotFocus"})) << "asked again while holding the focus";
}
