// The sheet of the main window offers, at its next opening, the rows just edited in the
// lookup list editor: the main window on the sample plant, a pass/fail column bound to a
// list, a row added and a description changed in the editor, and the sheet opened again.
#include "ApoyoCatalogo.h"
#include "mainwin/ApoyoHoja.h"

#include "catalog/KTCCat.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "platform/widgets/grid/DBDropDown.h"

#include <QApplication>
#include <QTest>

using namespace kstr;
using namespace kstr::test;

namespace {

class ListasHoja : public HojaPrincipal {};


QStringList Opciones(DBDropDown* d) {
    QStringList r;
    FuenteFilas* f = d->Fuente();
    for (int i = 0; i < f->Filas(); ++i) r << f->Valor(i, 0).toString() + "=" + f->Valor(i, 1).toString();
    return r;
}

}  // namespace

TEST_F(ListasHoja, SheetListsOfferTheRowsJustEditedAtTheNextOpening) {
    KSTRMain w(ctx);
    HojaVentana& h = HojaVentana::Adjunta(w, ctx);
    Abre(w);
    Formato("F2", {{"K1", "D", "M", "LST"}});
    for (const char* k : {"A", "R1"})
        Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('LST', ?, ?, 0)", {k, QString("Desc ") + k});
    Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('AAA', 'X', 'x', 0)");
    ui.Responde(Respuesta::Yes);   // the new format's sheet is created
    Reabre(w, "F2");
    ui.Limpia();
    ASSERT_EQ(h.ListasUsadas(), 1);
    EXPECT_EQ(Opciones(h.TDBDropDown[1]), (QStringList{"A=Desc A", "R1=Desc R1"}));

    {
        KTCCat e(ctx, {});
        e.show();
        (void)QTest::qWaitForWindowExposed(&e);
        ASSERT_TRUE(e.DBGrid1->PonFila(1));
        ASSERT_EQ(e.ListaActual(), "LST");
        e.DBGrid2->setFocus();
        // A new code in the list, then a description changed; the description column of the
        // current language is the third.
        ASSERT_TRUE(e.DBGrid2->PonMarcador(std::nullopt));
        ASSERT_TRUE(e.DBGrid2->PonColumnaActual(1));
        EscribeEnFoco(e.DBGrid2, "r2");
        ASSERT_TRUE(e.DBGrid2->PonColumnaActual(2));
        EscribeEnFoco(e.DBGrid2, "Nuevo");
        ASSERT_TRUE(e.DBGrid2->PonFila(0));
        EscribeEnFoco(e.DBGrid2, "Otra");
        QApplication::processEvents();
    }
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    // The sheet still open offers what it read; the next opening reads the list again.
    EXPECT_EQ(Opciones(h.TDBDropDown[1]).size(), 2);
    Reabre(w, "F2");
    EXPECT_EQ(Opciones(h.TDBDropDown[1]), (QStringList{"A=Otra", "R1=Desc R1", "R2=Nuevo"}));
    EXPECT_EQ(w.Table2->Col(w.Table2->Columnas() - 1).Lista(), h.TDBDropDown[1]);
}
