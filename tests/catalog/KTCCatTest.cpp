// The lookup list editor driven offscreen on the sample catalog: the lists and the rows of the
// chosen one with their captions in each language, a row typed into a new list in lower case
// and the move of the list grid four seconds later, the cleaning of keys by language with a
// warning per character, empty keys and duplicate rows refused, an empty table, a double click
// that hands the list to the characteristic editor, and the listing button.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "catalog/KTCCat.h"
#include "catalog/KTCCatProc.h"
#include "catalog/KTCCxP.h"
#include "mainwin/ApoyoVentanas.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kstr;
using namespace kstr::test;

namespace {

// Texts of language n read "<n>[table.item]"; language 1 as the fixture names them.
class EditorCat : public CatalogoKTC {
protected:
    EditorCat() {
        RotulaIdiomas(ctx.Lang, 7, 61);
        Idioma(1);
        for (const char* k : {"AZUL", "ROJO"}) Fila("COLORES", k);
        Fila("TALLAS", "XL");
    }
    void Idioma(int n) {
        ctx.Lang.Idioma = n;
        ctx.Lang.DigitoIdioma = QString::number(n);
        ctx.Lang.OrdenIdiomas = {};
    }
    void Fila(const QString& lista, const QString& clave) {
        Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES (?, ?, ?, 2)", {lista, clave, "d " + clave});
    }
    std::unique_ptr<KTCCat> Abre() {
        auto w = std::make_unique<KTCCat>(ctx, [this](const QString& k) { elegidas << k; });
        w->show();
        (void)QTest::qWaitForWindowExposed(w.get());
        w->DBGrid2->setFocus();
        return w;
    }
    // Types into column `col` of the values grid, on the add-new row (fila < 0) or row `fila`.
    void Celda(KTCCat& w, int fila, int col, const QString& texto) {
        if (fila < 0) ASSERT_TRUE(w.DBGrid2->PonMarcador(std::nullopt));
        else ASSERT_TRUE(w.DBGrid2->PonFila(fila));
        ASSERT_TRUE(w.DBGrid2->PonColumnaActual(col));
        EscribeEnFoco(w.DBGrid2, texto);
    }
    static QStringList Columna0(DBGrid* g) {
        QStringList r;
        for (int i = 0; i < g->Filas(); ++i) r << g->Fuente()->Valor(i, 0).toString();
        return r;
    }
    static QStringList Codigos(DBGrid* g) {
        QStringList r;
        for (int i = 0; i < g->Filas(); ++i) r << g->Fuente()->Valor(i, 1).toString();
        return r;
    }
    QStringList Filas(const QString& lista) {
        return test::FilasTexto(cnx, "SELECT AXCCLAVE, AXCVALOR FROM AXC WHERE AXCTABLA = ? ORDER BY AXCCLAVE", {lista});
    }
    QStringList elegidas;
};

}  // namespace

TEST_F(EditorCat, ListsAndTheRowsOfTheFirstShowWithTheirCaptions) {
    Idioma(2);
    auto w = Abre();
    EXPECT_EQ(w->windowTitle(), "2[44.93]");
    EXPECT_EQ(Columna0(w->DBGrid1), (QStringList{"COLORES", "TALLAS"}));
    EXPECT_EQ(w->ListaActual(), "COLORES");
    EXPECT_EQ(w->Label2_0->text(), "2[44.55] COLORES");
    EXPECT_EQ(Codigos(w->DBGrid2), (QStringList{"AZUL", "ROJO"}));
    QStringList campos, titulos;
    for (int i = 0; i < w->DBGrid2->Columnas(); ++i) {
        campos << w->DBGrid2->Col(i).CampoDatos().toUpper();
        titulos << w->DBGrid2->Col(i).Titulo();
    }
    EXPECT_EQ(campos.join(","), "AXCTABLA,AXCCLAVE,AXCDESC2,AXCVALOR,AXCDESC1,AXCDESC3,AXCDESC4,AXCDESC5,AXCDESC6,AXCDESC7");
    EXPECT_EQ(titulos.join("|"), "2[44.8] (8)|2[44.94] (20)|2[44.95] (40)|2[44.96]|[44.95] (40)|3[44.95] (40)|"
                                 "4[44.95] (40)|5[44.95] (40)|6[44.95] (40)|7[44.95] (40)");
    EXPECT_EQ(w->DBGrid1->Col(0).Titulo(), "2[44.8] (8)");
    EXPECT_EQ(w->DBGrid2->Col(1).LimiteCaracteres(), 20);
    // Moving in the list grid shows that list's rows.
    ASSERT_TRUE(w->DBGrid1->PonFila(1));
    EXPECT_EQ(Codigos(w->DBGrid2), QStringList{"XL"});
    EXPECT_EQ(w->Label2_0->text(), "2[44.55] TALLAS");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorCat, RowInANewListIsStoredInUpperCaseAndTheListGridMovesToItAfterFourSeconds) {
    auto w = Abre();
    // A row with the list name left empty goes into the current list, which stays.
    Celda(*w, -1, 1, "verde");
    QApplication::processEvents();
    EXPECT_EQ(Filas("COLORES"), (QStringList{"AZUL|2", "ROJO|2", "VERDE|1"}));
    EXPECT_EQ(w->ListaActual(), "COLORES");
    EXPECT_EQ(reloj.ahora, QDateTime(QDate(2024, 4, 15), QTime(8, 0)));

    Celda(*w, -1, 0, " sabores");
    EXPECT_EQ(Filas("SABORES"), QStringList{"..|1"});
    EXPECT_EQ(w->TablaNueva(), "SABORES");
    EXPECT_EQ(w->ListaActual(), "COLORES");   // not before the pause
    QApplication::processEvents();
    EXPECT_GE(reloj.ahora, QDateTime(QDate(2024, 4, 15), QTime(8, 0, 4)));
    EXPECT_EQ(w->TablaNueva(), "");
    EXPECT_EQ(Columna0(w->DBGrid1), (QStringList{"COLORES", "SABORES", "TALLAS"}));
    EXPECT_EQ(w->ListaActual(), "SABORES");
    EXPECT_EQ(Codigos(w->DBGrid2), QStringList{".."});
    EXPECT_EQ(ui.nivelOcupado, 0);

    // A stored row moved to an existing list goes there too.
    Celda(*w, 0, 0, "tallas");
    QApplication::processEvents();
    EXPECT_EQ(w->ListaActual(), "TALLAS");
    EXPECT_EQ(Codigos(w->DBGrid2), (QStringList{"..", "XL"}));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorCat, CodesLoseRefusedCharactersWithAWarningEach) {
    auto w = Abre();
    Celda(*w, -1, 1, "a b,c.-É");
    QApplication::processEvents();
    EXPECT_EQ(Filas("COLORES").filter("ABC"), QStringList{"ABC.-|1"});
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 3) << t.join("|\n").toStdString();
    const QString permitidos = "[44.77] ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&/()={}[]_+-*.:";
    EXPECT_EQ(t[0], "A[ ]B,C.-É\n\n(Unicode 32) [44.66] A B,C.-É\n\n" + permitidos);
    EXPECT_EQ(t[1], "A B[,]C.-É\n\n(Unicode 44) [44.66] A B,C.-É\n\n" + permitidos);
    EXPECT_EQ(t[2], "A B,C.-[É]\n\n(Unicode 201) [44.66] A B,C.-É\n\n" + permitidos);
}

TEST_F(EditorCat, InLanguageFourADotIsRefusedAndAnEmptyCodeIsNotWritten) {
    Idioma(4);
    auto w = Abre();
    // The value typed first: the code left empty becomes "..", which loses both dots.
    Celda(*w, -1, 3, "5");
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 3) << t.join("|\n").toStdString();
    EXPECT_EQ(t[0], "[.].\n\n(Unicode 46) 4[44.66] ..");
    EXPECT_EQ(t[1], ".[.]\n\n(Unicode 46) 4[44.66] ..");
    EXPECT_EQ(t[2], "4[44.67]");
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM AXC"), 3);
    EXPECT_TRUE(w->DBGrid2->Editando());
}

TEST_F(EditorCat, DuplicateRowIsRefusedWithTheMessageOfItsKind) {
    auto w = Abre();
    Celda(*w, -1, 1, "rojo");
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_TRUE(ui.Mostrados.back().texto.startsWith("KTCCat. DBGrid2_Error\nDataError = "));
    EXPECT_TRUE(ui.Mostrados.back().texto.endsWith("\n[44.97]")) << ui.Mostrados.back().texto.toStdString();
    EXPECT_EQ(ui.Mostrados.back().estilo, mb::Exclamation);
    EXPECT_EQ(ui.Textos().size(), 1);   // the grid's own message is not shown
    EXPECT_EQ(Filas("COLORES"), (QStringList{"AZUL|2", "ROJO|2"}));
    EXPECT_TRUE(w->DBGrid2->Editando());
}

TEST_F(EditorCat, EmptyTableShowsNoListsAndAFirstRowCreatesTheFirstList) {
    Sql("DELETE FROM AXC");
    auto w = Abre();
    EXPECT_EQ(w->DBGrid1->Filas(), 0);
    EXPECT_EQ(w->Data2.OrigenRegistros().endsWith(" from AXC"), true);
    EXPECT_EQ(w->Label2_0->text(), "[44.55]");
    w->DBGrid1_DblClick();
    EXPECT_TRUE(elegidas.isEmpty());
    // A code typed without a list name has no list to go to: refused.
    Celda(*w, -1, 1, "uno");
    EXPECT_EQ(ui.Textos(), QStringList{"[44.67]"});
    w->DBGrid2->CancelaEdicion();
    ui.Limpia();
    Celda(*w, -1, 0, "marcas");
    QApplication::processEvents();
    EXPECT_EQ(Filas("MARCAS"), QStringList{"..|1"});
    EXPECT_EQ(w->ListaActual(), "MARCAS");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(EditorCat, DoubleClickHandsTheListToTheCharacteristicEditorAndTheListingOpens) {
    RegistraListas(ctx.Ventanas);
    auto editor = AbreEditorCxP(ctx, "M1", "P1", "DIAM");
    KTCCxP& e = *editor;
    EXPECT_TRUE(e.cmdCat->isEnabled());
    QStringList pedidos;
    ctx.Ventanas.RegistraConMiembros(kVentanaListados,
                                     [&](KstrContexto&, const QVariantHash& m) { pedidos << m.value("Reporte").toString(); });
    AlMostrarse<KTCCat>([&](KTCCat* w) {
        auto* vista = w->DBGrid1->findChild<QTableView*>();
        const QRect r = vista->visualRect(vista->model()->index(1, 0));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        w->cmdRepo->click();
        w->close();
    });
    Salvavidas();
    e.cmdCat_Click();
    EXPECT_EQ(e.txtCatal->text(), "TALLAS");
    EXPECT_EQ(pedidos, QStringList{"KTAxC"});
}

TEST(KTCCatProc, FilterFollowsTheLanguage) {
    TablaIdioma t;
    t.Dimensiona(5, 100, 44);
    struct Caso {
        int idioma;
        QString texto, queda;
        int avisos;
    } casos[] = {
        {1, "AB-1.2:*", "AB-1.2:*", 0}, {1, "A#B%C&", "A#B%C&", 0}, {2, "A'B\"C", "ABC", 2},
        {4, "A#B$C%&_", "A#B$C%&_", 0}, {4, "A.B-C", "ABC", 2},   {5, "Aé中", "Aé中", 0},
        {4, "ab", "", 2},               {3, "ÑA", "A", 1},
    };
    for (const Caso& c : casos) {
        const ktccat::Filtrado f = ktccat::Filtra(c.texto, c.idioma, t);
        EXPECT_EQ(f.texto, c.queda) << c.idioma << " " << c.texto.toStdString();
        EXPECT_EQ(f.avisos.size(), c.avisos) << c.idioma << " " << c.texto.toStdString();
    }
}

TEST_F(EditorCat, QueryFailuresAreShownWithTheirPlaces) {
    Sql("DROP TABLE AXC");
    auto w = Abre();
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 2) << t.join("|\n").toStdString();
    EXPECT_TRUE(t[0].startsWith("KTCCat. Form_Activate.\n"));
    EXPECT_TRUE(t[1].startsWith("KTCCat. DBGrid1_RowColChange.\n\n"));
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
}

TEST(KTCCatProc, DataErrorsAreToldByTheirKind) {
    TablaIdioma t;
    t.Dimensiona(1, 100, 44);
    t.Pon(1, 97, 44, "duplicada");
    struct Caso {
        bool valores;
        long codigo;
        QString fin;
        bool aviso;
    } casos[] = {
        {false, 1009, "DataError = 1009\nPlease Refresh", true}, {false, 2627, "DataError = 2627\n", false},
        {true, 2601, "\nduplicada", true},  {true, 2627, "\nduplicada", true},
        {true, -1605, "\nduplicada", true}, {true, ado::err::ValorDuplicado, "\nduplicada", true},
        {true, 6156, "\nValue required", true}, {true, 3021, "DataError = 3021\n", false},
    };
    for (const Caso& c : casos) {
        const ktccat::MensajeError m = ktccat::ErrorDatos(c.valores, c.codigo, t);
        EXPECT_TRUE(m.texto.startsWith(c.valores ? "KTCCat. DBGrid2_Error\n" : "KTCCat. DBGrid1_Error\n"));
        EXPECT_TRUE(m.texto.endsWith(c.fin)) << m.texto.toStdString();
        EXPECT_EQ(m.aviso, c.aviso) << c.codigo;
    }
}
