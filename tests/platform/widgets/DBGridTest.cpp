// The bound grid driven by keys and the mouse offscreen: event order around an edit, the
// add-new row, refusals, data errors, panes, styles, filter cells, selection, geometry,
// export and printing.
#include "ApoyoGrid.h"

#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "platform/widgets/grid/DBDropDown.h"
#include "support/EsperaQue.h"
#include "support/Planta.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using kstr::test::Escribe;
using kstr::test::FuenteMuda;
using kstr::test::Pulsa;
using kstr::test::VentanaGrid;

namespace {

QString Txt(const QVariant& v) { return v.isNull() ? QString("Null") : v.toString(); }
QString Bm(MarcadorNulo m) { return m ? QString::number(*m) : QString("Null"); }

// Records every event of a grid as one line.
struct Registro {
    QStringList lineas;
    explicit Registro(DBGrid& g) {
        g.TeclaAbajo = [this](int& c, int s) { lineas << QString("KeyDown %1 %2").arg(c).arg(s); };
        g.TeclaPulsada = [this](int& c) { lineas << QString("KeyPress %1").arg(c); };
        g.AntesEditarColumna = [this](int col, int t, bool&) { lineas << QString("BeforeColEdit %1 %2").arg(col).arg(t); };
        g.AntesActualizarColumna = [this](int col, const QVariant& v, bool&) {
            lineas << QString("BeforeColUpdate %1 %2").arg(col).arg(Txt(v));
        };
        g.DespuesActualizarColumna = [this](int col) { lineas << QString("AfterColUpdate %1").arg(col); };
        g.CambioFilaColumna = [this](MarcadorNulo m, int col) {
            lineas << QString("RowColChange %1 %2").arg(Bm(m)).arg(col);
        };
    }
    QStringList Sin(const QString& prefijo) const {
        QStringList r;
        for (const QString& l : lineas)
            if (!l.startsWith(prefijo)) r << l;
        return r;
    }
};

// Sample rows: N, FECHA, VALOR, NOTA.
std::unique_ptr<FuenteMemoria> Muestras(int n) {
    auto f = std::make_unique<FuenteMemoria>(std::vector<FuenteMemoria::Campo>{
        {"N", TipoDato::Entero}, {"FECHA", TipoDato::Fecha}, {"VALOR", TipoDato::Doble}, {"NOTA", TipoDato::Texto}});
    for (int i = 1; i <= n; ++i)
        f->Agrega({i, QDateTime(QDate(2024, 5, 1), QTime(8, 0)).addSecs(3600 * i), 10.0 + i, QString("n%1").arg(i)});
    return f;
}

}  // namespace

TEST(DBGrid, EditByKeysRaisesEventsInOrderAndStoresTheValue) {
    VentanaGrid v;
    auto f = Muestras(3);
    v.grid->PonFuente(f.get());
    ASSERT_EQ(v.grid->Columnas(), 4);
    ASSERT_TRUE(v.grid->MueveA(0, 2));
    const Marcador primera = *v.grid->Marcador();
    Registro r(*v.grid);
    v.grid->setFocus();
    Escribe(v.grid, "56");
    EXPECT_TRUE(v.grid->EditaPendiente());
    EXPECT_EQ(v.grid->Col(2).Texto(), "56");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_FALSE(v.grid->Editando());
    Pulsa(v.grid, Qt::Key_Down);
    const QStringList esperado = {
        "KeyDown 53 0", "KeyPress 53", "BeforeColEdit 2 53",   // the key that starts the edit
        "KeyDown 54 0", "KeyPress 54",                          // typing
        "KeyDown 13 0", "KeyPress 13",                          // Enter ends the edit
        "BeforeColUpdate 2 11", "AfterColUpdate 2",
        "KeyDown 40 0", QString("RowColChange %1 2").arg(primera),
    };
    EXPECT_EQ(r.lineas, esperado);
    EXPECT_EQ(f->Valor(0, 2).toString(), "56");
    EXPECT_EQ(v.grid->Fila(), 1);

    // A move ends a pending edit the same way: update events before the row change.
    r.lineas.clear();
    Escribe(v.grid, "7");
    Pulsa(v.grid, Qt::Key_Up);
    EXPECT_EQ(r.Sin("Key"), (QStringList{"BeforeColEdit 2 55", "BeforeColUpdate 2 12", "AfterColUpdate 2",
                                         QString("RowColChange %1 2").arg(f->MarcadorDe(1))}));
    EXPECT_EQ(f->Valor(1, 2).toString(), "7");

    // F2 starts an edit without a key and keeps the text; an unchanged edit stores nothing.
    r.lineas.clear();
    Pulsa(v.grid, Qt::Key_F2);
    EXPECT_TRUE(v.grid->Editando());
    EXPECT_FALSE(v.grid->EditaPendiente());
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(r.Sin("Key"), QStringList{"BeforeColEdit 2 0"});
}

TEST(DBGrid, AddNewRowCreatesARowOnlyOnTheFirstPrintableKey) {
    // Who creates the row: the grid itself, or the before-edit handler through the source
    // (with and without the source announcing it, as a record set may not).
    for (int caso = 0; caso < 3; ++caso) {
        SCOPED_TRACE(caso);
        VentanaGrid v;
        FuenteMuda muda({"N", "FECHA", "VALOR"});
        auto mem = Muestras(2);
        FuenteFilas* f = caso == 2 ? static_cast<FuenteFilas*>(&muda) : mem.get();
        if (caso == 2)
            for (int i = 1; i <= 2; ++i) muda.Agrega({i, QDateTime(), 10.0 + i});
        v.grid->PonFuente(f);
        int creadas = 0;
        if (caso >= 1) {
            v.grid->AntesEditarColumna = [&](int, int tecla, bool& cancela) {
                if (!v.grid->EnFilaNueva()) return;
                if (tecla == 0) {
                    cancela = true;   // the sheet refuses edits started without a key there
                    return;
                }
                if (tecla < 32) return;
                const int nueva = f->AgregaFila();
                f->PonValor(nueva, 0, 3);
                f->PonValor(nueva, 1, QDateTime(QDate(2024, 6, 1), QTime(9, 30)));
                if (caso == 2) muda.Mueve(nueva);
                else f->PonFilaActual(nueva);
                ++creadas;
            };
        }
        ASSERT_TRUE(v.grid->PonMarcador(std::nullopt));
        ASSERT_TRUE(v.grid->EnFilaNueva());
        ASSERT_TRUE(v.grid->PonColumnaActual(2));
        EXPECT_FALSE(v.grid->Marcador().has_value());

        // F2 and Backspace open no row.
        Pulsa(v.grid, Qt::Key_F2);
        if (v.grid->Editando()) Pulsa(v.grid, Qt::Key_Escape);
        Pulsa(v.grid, Qt::Key_Backspace);
        if (v.grid->Editando()) Pulsa(v.grid, Qt::Key_Escape);
        Pulsa(v.grid, Qt::Key_Return);
        EXPECT_EQ(f->Filas(), 2);
        EXPECT_TRUE(v.grid->EnFilaNueva());

        Escribe(v.grid, "4");
        EXPECT_EQ(f->Filas(), 3) << "the first printable key stores the row";
        EXPECT_FALSE(v.grid->EnFilaNueva());
        ASSERT_TRUE(v.grid->Marcador().has_value());
        EXPECT_EQ(v.grid->Fila(), 2);
        Escribe(v.grid, "2");
        Pulsa(v.grid, Qt::Key_Return);
        EXPECT_EQ(f->Filas(), 3) << "further keys make no more rows";
        EXPECT_EQ(f->Valor(2, 2).toString(), "42");
        EXPECT_EQ(creadas, caso >= 1 ? 1 : 0);
        if (caso >= 1) {
            EXPECT_EQ(f->Valor(2, 0).toInt(), 3);
        }
        // The add-new row is below it again.
        Pulsa(v.grid, Qt::Key_Down);
        EXPECT_TRUE(v.grid->EnFilaNueva());
    }
}

// Row `f` shows whole in the grid: its top and its bottom line are in view.
bool FilaEntera(const DBGrid& g, int f) {
    const double top = g.TopFila(f);
    return top >= 0 && g.FilaEn(top) == f && g.FilaEn(top + g.AltoFila() - 15) == f;
}

// Row `f` shows whole in every pane of the grid.
bool FilaEnteraEnPaneles(const DBGrid& g, int f) {
    const auto paneles = g.findChildren<QTableView*>();
    bool r = !paneles.isEmpty();
    for (QTableView* p : paneles) {
        const QRect celda = p->visualRect(p->model()->index(f, p->columnAt(0)));
        r = r && celda.isValid() && p->viewport()->rect().contains(celda);
    }
    return r;
}

TEST(DBGrid, TheNewestRowKeepsTheAddNewRowInViewAndRowsAskedForAreShown) {
    VentanaGrid v(500, 200);
    auto f = Muestras(40);
    v.grid->PonFuente(f.get());
    v.grid->AgregaPanel();   // two panes share the rows
    v.grid->PonMascaraPanel(0, "11");
    v.grid->PonMascaraPanel(1, "0011");
    ASSERT_TRUE(v.grid->PonMarcador(std::nullopt));
    ASSERT_TRUE(v.grid->PonColumnaActual(2));
    QApplication::processEvents();
    EXPECT_TRUE(FilaEntera(*v.grid, 40)) << "the add-new row";
    // A value typed on the add-new row makes row 40; the add-new row below it stays in view,
    // after Enter and after moving along the row.
    Escribe(v.grid, "4");
    EXPECT_EQ(v.grid->Fila(), 40);
    EXPECT_TRUE(FilaEntera(*v.grid, 41)) << "the add-new row under the typed one";
    Pulsa(v.grid, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(FilaEntera(*v.grid, 40));
    EXPECT_TRUE(FilaEntera(*v.grid, 41));
    EXPECT_TRUE(FilaEnteraEnPaneles(*v.grid, 41)) << "the panes scroll together";
    Pulsa(v.grid, Qt::Key_Left);
    EXPECT_TRUE(FilaEnteraEnPaneles(*v.grid, 41));
    // Rows asked for are scrolled into view; the current cell stays.
    ASSERT_TRUE(v.grid->PonFila(5));
    EXPECT_FALSE(FilaEntera(*v.grid, 30));
    v.grid->MuestraFila(30);
    EXPECT_TRUE(FilaEntera(*v.grid, 30));
    EXPECT_EQ(v.grid->Fila(), 5);
}

TEST(DBGrid, RefusedUpdateKeepsTheOldValueAndTheCellInEdit) {
    VentanaGrid v;
    auto f = Muestras(3);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(1, 2);
    QVariant visto;
    bool refusar = true;
    v.grid->AntesActualizarColumna = [&](int col, const QVariant& viejo, bool& cancela) {
        visto = viejo;
        const QString nuevo = v.grid->Col(col).Texto().trimmed();
        if (nuevo.isEmpty()) v.grid->Col(col).PonValor(QVariant());   // cleared: Null
        else if (refusar && nuevo.toDouble() > 50) cancela = true;
        else v.grid->Col(col).PonTexto(QString::number(nuevo.toDouble(), 'f', 3));   // reformatted
    };
    int despues = 0;
    v.grid->DespuesActualizarColumna = [&](int) { ++despues; };
    Escribe(v.grid, "99");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(visto.toDouble(), 12.0);
    EXPECT_EQ(f->Valor(1, 2).toDouble(), 12.0) << "the stored value is unchanged";
    EXPECT_TRUE(v.grid->EditaPendiente());
    EXPECT_EQ(v.grid->Col(2).Texto(), "99") << "the refused text stays in the cell";
    Pulsa(v.grid, Qt::Key_Down);
    EXPECT_EQ(v.grid->Fila(), 1) << "the refusal holds the cursor";
    EXPECT_FALSE(v.grid->MueveA(0, 2));
    EXPECT_EQ(despues, 0);
    Pulsa(v.grid, Qt::Key_Escape);
    EXPECT_FALSE(v.grid->Editando());
    EXPECT_EQ(v.grid->Col(2).Texto(), "12");
    EXPECT_EQ(f->Valor(1, 2).toDouble(), 12.0);

    // An accepted value goes in as the handler reformatted it; a cleared one as Null.
    Escribe(v.grid, "7.5");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(f->Valor(1, 2).toString(), "7.500");
    Pulsa(v.grid, Qt::Key_Delete);
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_TRUE(f->Valor(1, 2).isNull());
    EXPECT_EQ(despues, 2);

    // On the add-new row a refused first value leaves the new row stored with an empty cell.
    v.grid->PonMarcador(std::nullopt);
    Escribe(v.grid, "80");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(f->Filas(), 4);
    Pulsa(v.grid, Qt::Key_Escape);
    EXPECT_TRUE(f->Valor(3, 2).isNull());
    EXPECT_TRUE(visto.isNull()) << "the old value of a new cell is Null";
}

TEST(DBGrid, KeyPressCanDiscardOrChangeTheKeyAndKeyDownCanSwallowIt) {
    VentanaGrid v;
    auto f = Muestras(2);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(0, 3);
    bool permitido = false;
    v.grid->TeclaPulsada = [&](int& c) {
        if (!permitido) c = 0;
        else if (c == 'a') c = 'A';
    };
    Escribe(v.grid, "x");
    EXPECT_FALSE(v.grid->Editando()) << "a discarded key starts no edit";
    permitido = true;
    Escribe(v.grid, "bab");
    EXPECT_EQ(v.grid->Col(3).Texto(), "bAb");
    v.grid->TeclaAbajo = [](int& c, int) {
        if (c == 13) c = 0;
    };
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_TRUE(v.grid->Editando()) << "KeyDown answering 0 swallows the key";
    v.grid->TeclaAbajo = nullptr;
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(f->Valor(0, 3).toString(), "bAb");
}

TEST(DBGrid, SourceRefusalRaisesDataErrorAndKeepsTheEdit) {
    VentanaGrid v;
    auto f = Muestras(2);
    f->AlGrabar = [](int, int, const QVariant&) { throw ErrorVB(ado::err::FalloNoEspecificado, "Unspecified error", "Provider"); };
    InteraccionGuion guion;
    v.grid->PonInteraccion(&guion);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(0, 3);
    std::vector<int> codigos;
    int respuesta = 0;
    v.grid->ErrorDatos = [&](int codigo, int& r) {
        codigos.push_back(codigo);
        r = respuesta;
    };
    Escribe(v.grid, "zz");
    Pulsa(v.grid, Qt::Key_Return);
    ASSERT_EQ(codigos, std::vector<int>{grid::ErrorGrabar});
    ASSERT_NE(v.grid->UltimoErrorDatos(), nullptr);
    EXPECT_EQ(v.grid->UltimoErrorDatos()->Numero(), ado::err::FalloNoEspecificado);
    EXPECT_TRUE(guion.Mostrados.empty()) << "response 0 suppresses the grid's message";
    EXPECT_TRUE(v.grid->EditaPendiente());
    EXPECT_EQ(f->Valor(0, 3).toString(), "n1");
    respuesta = 1;
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_TRUE(guion.Mostro("-2147467259.- Unspecified error"));
    // The grid's own row creation reports the same way.
    f->AlGrabar = nullptr;
    f->PonSoloLectura(true);
    Pulsa(v.grid, Qt::Key_Escape);
    v.grid->PonMarcador(std::nullopt);
    Escribe(v.grid, "q");
    EXPECT_EQ(f->Filas(), 2);
    EXPECT_EQ(codigos.size(), 2u);
}

TEST(DBGrid, ProgrammaticTextIsAPendingEditThatEndsWithTheUpdateEvents) {
    VentanaGrid v;
    auto f = Muestras(2);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(0, 3);
    Registro r(*v.grid);
    v.grid->Col(3).PonTexto("pegado");   // as a paste: no before-edit event
    EXPECT_TRUE(v.grid->EditaPendiente());
    EXPECT_TRUE(v.grid->Actualiza());
    EXPECT_EQ(f->Valor(0, 3).toString(), "pegado");
    EXPECT_EQ(r.Sin("RowColChange"), (QStringList{"BeforeColUpdate 3 n1", "AfterColUpdate 3"}));
    EXPECT_EQ(v.grid->Col(3).ValorEn(f->MarcadorDe(1)).toString(), "n2");
}

TEST(DBGrid, FollowsTheSourcePositionAndRowsChangedBehindItsBack) {
    VentanaGrid v;
    FuenteMuda muda({"N", "VALOR"});
    for (int i = 1; i <= 5; ++i) muda.Agrega({i, i * 1.5});
    v.grid->PonFuente(&muda);
    std::vector<QString> cambios;
    v.grid->CambioFilaColumna = [&](MarcadorNulo m, int col) { cambios.push_back(Bm(m) + "/" + QString::number(col)); };
    v.grid->MueveA(1, 1);
    // A row-change handler that moves the record set to its last row takes the grid there.
    v.grid->CambioFilaColumna = [&](MarcadorNulo, int) {
        if (v.grid->Fila() != muda.Filas() - 1) muda.Mueve(muda.Filas() - 1);
    };
    Pulsa(v.grid, Qt::Key_Up);
    EXPECT_EQ(v.grid->Fila(), 4);
    v.grid->CambioFilaColumna = nullptr;
    muda.Agrega({6, 9.0});
    muda.Agrega({7, 10.5});
    v.grid->Sincroniza();
    EXPECT_EQ(v.grid->Filas(), 7);
    EXPECT_EQ(v.grid->Fila(), 4) << "the current row follows its bookmark";
    muda.BorraFila(0);
    v.grid->Refresca();
    EXPECT_EQ(v.grid->Filas(), 6);
    EXPECT_EQ(v.grid->Fila(), 3);
    EXPECT_EQ(v.grid->Col(0).Texto(), "5");
}

TEST(DBGrid, ReadsOnlyTheRowsItPaints) {
    // A source of 100,000 rows fetched on demand: the grid asks for what it shows.
    VentanaGrid v(600, 300);
    FuenteMuda grande({"N", "VALOR", "TEXTO"});
    for (int i = 0; i < 100000; ++i) grande.Agrega({i, i * 0.5, QString()});
    grande.lecturas = 0;
    v.grid->PonFuente(&grande);
    v.ventana.repaint();
    QApplication::processEvents();
    EXPECT_GT(grande.lecturas, 0);
    EXPECT_LT(grande.lecturas, 3000);
    grande.lecturas = 0;
    v.grid->PonMarcador(grande.MarcadorDe(99999));
    v.ventana.repaint();
    EXPECT_LT(grande.lecturas, 3000);
    EXPECT_EQ(v.grid->Col(0).Texto(), "99999");
}

TEST(DBGrid, FrozenPanesShowTheirMasksAndScrollApart) {
    VentanaGrid v(700, 300);
    auto f = std::make_unique<FuenteMemoria>(std::initializer_list<QString>{"N", "FECHA", "TURNO", "OPERADOR",
                                                                            "BITACORA", "FLAGS", "C1", "C2", "C3", "C4"});
    for (int i = 0; i < 60; ++i)
        f->Agrega({i, "2024-05-01", 1, "ANA", QVariant(), 0, i * 1.0, i * 2.0, i * 3.0, i * 4.0});
    v.grid->PonFuente(f.get());
    for (int k = 0; k < 10; ++k) v.grid->Col(k).PonAncho(k >= 6 ? 3000 : 900);
    // Four characteristics, one frozen: three panes.
    v.grid->AgregaPanel();
    v.grid->AgregaPanel();
    v.grid->PonMascaraPanel(0, "111100");
    v.grid->PonMascaraPanel(1, "000000" "1");
    v.grid->PonMascaraPanel(2, "000000" "0111");
    QApplication::processEvents();
    EXPECT_EQ(v.grid->ColumnasMostradas(), (std::vector<int>{0, 1, 2, 3, 6, 7, 8, 9}));
    for (int k : {4, 5}) EXPECT_FALSE(v.grid->PanelMuestra(0, k) || v.grid->PanelMuestra(1, k) || v.grid->PanelMuestra(2, k));
    auto* p0 = v.grid->findChild<QTableView*>("Panel0");
    auto* p1 = v.grid->findChild<QTableView*>("Panel1");
    auto* p2 = v.grid->findChild<QTableView*>("Panel2");
    ASSERT_TRUE(p0 && p1 && p2);
    // Leading panes are exactly as wide as their columns.
    EXPECT_EQ(p0->viewport()->width(), 4 * 60);
    EXPECT_EQ(p1->viewport()->width(), 200);
    EXPECT_GT(p2->width(), p1->width());

    v.grid->PonPrimeraColumnaPanel(2, 8);
    EXPECT_EQ(v.grid->PrimeraColumnaPanel(2), 8);
    EXPECT_EQ(v.grid->PrimeraColumnaPanel(0), 0) << "the frozen pane does not scroll with the last";
    EXPECT_EQ(v.grid->PrimeraColumnaPanel(1), 6);

    // Rows scroll together.
    v.grid->PonMarcador(f->MarcadorDe(50));
    QApplication::processEvents();
    EXPECT_EQ(p0->verticalScrollBar()->value(), p2->verticalScrollBar()->value());
    EXPECT_GT(p2->verticalScrollBar()->value(), 0);
    EXPECT_EQ(p0->rowAt(0), p2->rowAt(0));

    // The cursor walks the shown columns across the panes.
    v.grid->MueveA(0, 3);
    Pulsa(v.grid, Qt::Key_Right);
    EXPECT_EQ(v.grid->ColumnaActual(), 6);
    Pulsa(v.grid, Qt::Key_Right);
    EXPECT_EQ(v.grid->ColumnaActual(), 7);
    Pulsa(v.grid, Qt::Key_Left);
    Pulsa(v.grid, Qt::Key_Left);
    EXPECT_EQ(v.grid->ColumnaActual(), 3);

    // Back to one pane: everything shows again; the last pane is never removed.
    v.grid->QuitaPanel(2);
    v.grid->QuitaPanel(1);
    v.grid->QuitaPanel(0);
    EXPECT_EQ(v.grid->Paneles(), 1);
    v.grid->PonMascaraPanel(0, "1111111111");
    EXPECT_EQ(v.grid->ColumnasMostradas().size(), 10u);
}

TEST(DBGrid, RowAndCellStylesColourTheCellsTheyAskFor) {
    VentanaGrid v(600, 300);
    auto f = Muestras(4);
    v.grid->PonFuente(f.get());
    v.grid->PonColorFondo(QColor(255, 255, 240));
    v.grid->PonColorTexto(Qt::black);
    v.grid->PonPideEstiloFila(true);
    v.grid->Col(2).PonPideEstilo(true);
    std::vector<Marcador> filasPedidas;
    std::vector<int> columnasPedidas;
    v.grid->EstiloFila = [&](Marcador m, EstiloCelda& e) {
        filasPedidas.push_back(m);
        if (f->Valor(f->FilaDe(m), 0).toInt() % 2 == 0) e.fondo = QColor(190, 242, 197);
    };
    v.grid->EstiloDeCelda = [&](Marcador m, int col, EstiloCelda& e) {
        columnasPedidas.push_back(col);
        if (f->Valor(f->FilaDe(m), 2).toDouble() > 12.5) {
            e.texto = QColor(255, 0, 0);
            e.fondo = QColor(255, 200, 200);
        }
    };
    struct Caso {
        int fila, col;
        QColor fondo;
    };
    for (const Caso& c : {Caso{0, 0, QColor(255, 255, 240)}, Caso{1, 0, QColor(190, 242, 197)},
                          Caso{1, 2, QColor(190, 242, 197)}, Caso{2, 2, QColor(255, 200, 200)},
                          Caso{3, 1, QColor(190, 242, 197)}, Caso{4, 2, QColor(255, 255, 240)}}) {
        SCOPED_TRACE(QString("%1,%2").arg(c.fila).arg(c.col).toStdString());
        EXPECT_EQ(*v.grid->EstiloEfectivo(c.fila, c.col).fondo, c.fondo);
    }
    EXPECT_EQ(*v.grid->EstiloEfectivo(2, 2).texto, QColor(255, 0, 0));
    for (int col : columnasPedidas) EXPECT_EQ(col, 2) << "only columns that ask get cell styles";

    // What the screen shows: the cell's middle pixel has the style's background.
    v.grid->MueveA(0, 0);
    v.ventana.repaint();
    auto* p = v.grid->findChild<QTableView*>("Panel0");
    const QImage img = p->viewport()->grab().toImage();
    const QRect r = p->visualRect(p->model()->index(2, 2));
    EXPECT_EQ(img.pixelColor(r.center() + QPoint(r.width() / 2 - 3, 0)), QColor(255, 200, 200));
    const QRect r1 = p->visualRect(p->model()->index(1, 1));
    EXPECT_EQ(img.pixelColor(r1.center() + QPoint(r1.width() / 2 - 3, 0)), QColor(190, 242, 197));
    // The add-new row asks for nothing.
    for (Marcador m : filasPedidas) EXPECT_GE(f->FilaDe(m), 0);
}

TEST(DBGrid, FilterCellsRaiseTheFilterEventOnlyWhenTyped) {
    VentanaGrid v;
    auto f = Muestras(5);
    f->Agrega({6, QVariant(), 1.0, "otro"});
    v.grid->PonFuente(f.get());
    v.grid->PonFiltrosVisibles(true);
    QApplication::processEvents();
    int eventos = 0;
    v.grid->CambioFiltro = [&] {
        ++eventos;
        const QString t = v.grid->Col(3).FiltroTexto();
        // The window's own rule: a one-character filter gets "%" appended in the cell.
        if (t.size() == 1) v.grid->Col(3).PonFiltroTexto(t + "%");
        const QString prefijo = v.grid->Col(3).FiltroTexto().remove('%');
        f->PonFiltro([prefijo](const std::vector<QVariant>& fila) { return fila[3].toString().startsWith(prefijo); });
    };
    auto* celda = v.grid->findChild<QLineEdit*>("Filtro3");
    ASSERT_NE(celda, nullptr);
    EXPECT_TRUE(celda->isVisible());
    celda->setFocus();
    QTest::keyClicks(celda, "o");
    EXPECT_EQ(eventos, 1);
    EXPECT_EQ(celda->text(), "o%");
    EXPECT_EQ(v.grid->Filas(), 1);
    EXPECT_EQ(v.grid->Col(0).Texto(), "6");
    v.grid->LimpiaFiltros();
    v.grid->Col(1).PonFiltroTexto("2024");
    EXPECT_EQ(eventos, 1) << "filters set by the program raise nothing";
    EXPECT_EQ(celda->text(), "");
    EXPECT_EQ(v.grid->findChild<QLineEdit*>("Filtro1")->text(), "2024");
    v.grid->FocoAFiltro(1);
    EXPECT_EQ(QApplication::focusWidget(), v.grid->findChild<QLineEdit*>("Filtro1"));
}

TEST(DBGrid, SeveralRowsAreSelectedByBookmarkInTheOrderChosen) {
    VentanaGrid v;
    auto f = Muestras(6);
    v.grid->PonFuente(f.get());
    v.grid->PonSeleccionMultiple(DBGrid::Seleccion::Simple);
    int avisos = 0;
    v.grid->CambioSeleccion = [&] { ++avisos; };
    auto* p = v.grid->findChild<QTableView*>("Panel0");
    auto clic = [&](int fila, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(p->viewport(), Qt::LeftButton, m, p->visualRect(p->model()->index(fila, 1)).center());
    };
    clic(4);
    clic(1);
    clic(3);
    clic(1);   // a second click takes it out again
    EXPECT_EQ(v.grid->Seleccionados(), (std::vector<Marcador>{f->MarcadorDe(4), f->MarcadorDe(3)}));
    EXPECT_EQ(avisos, 4);
    EXPECT_EQ(v.grid->Fila(), 1) << "the click also moves the current row";
    v.grid->Selecciona(f->MarcadorDe(0));
    EXPECT_TRUE(v.grid->EstaSeleccionado(f->MarcadorDe(0)));
    // Extended mode: the record selectors choose, Ctrl adds, Shift extends.
    v.grid->LimpiaSeleccion();
    v.grid->PonSeleccionMultiple(DBGrid::Seleccion::Extendida);
    auto* selector = p->verticalHeader();
    auto clicSel = [&](int fila, Qt::KeyboardModifiers m = {}) {
        QTest::mouseClick(selector->viewport(), Qt::LeftButton, m,
                          QPoint(5, selector->sectionViewportPosition(fila) + selector->sectionSize(fila) / 2));
    };
    clicSel(1);
    clicSel(3, Qt::ShiftModifier);
    clicSel(5, Qt::ControlModifier);
    EXPECT_EQ(v.grid->Seleccionados().size(), 4u);
    clic(0);
    EXPECT_EQ(v.grid->Seleccionados().size(), 4u) << "a plain click on a cell keeps the selection";
    // Rows that a filter hides leave the selection at the next refresh.
    f->PonFiltro([](const std::vector<QVariant>& fila) { return fila[0].toInt() != 4; });
    EXPECT_EQ(v.grid->Seleccionados().size(), 3u);
}

TEST(DBGrid, GeometryInTwipsMapsBackToRowsAndColumns) {
    VentanaGrid v(700, 400);
    auto f = Muestras(30);
    v.grid->PonFuente(f.get());
    for (int k = 0; k < 4; ++k) v.grid->Col(k).PonAncho(1500);
    QApplication::processEvents();
    for (int fila : {0, 3, 7}) {
        const double top = v.grid->TopFila(fila);
        ASSERT_GE(top, 0);
        EXPECT_EQ(v.grid->FilaEn(top + v.grid->AltoFila() / 2), fila);
    }
    for (int k : {0, 2, 3}) {
        const double x = v.grid->Col(k).Izquierda();
        ASSERT_GE(x, 0);
        EXPECT_EQ(v.grid->ColumnaEn(x + 100), k);
    }
    EXPECT_EQ(v.grid->FilaEn(-100), -1);
    EXPECT_EQ(v.grid->PrimeraFilaVisible(), 0);
    EXPECT_GE(v.grid->FilasVisibles(), 10);
    // The mouse-up event reports twips from the grid's corner.
    double x = -1, y = -1;
    int boton = 0;
    v.grid->RatonArriba = [&](int b, int, double xx, double yy) {
        boton = b;
        x = xx;
        y = yy;
    };
    auto* p = v.grid->findChild<QTableView*>("Panel0");
    QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, p->visualRect(p->model()->index(5, 2)).center());
    EXPECT_EQ(boton, grid::BotonIzquierdo);
    EXPECT_EQ(v.grid->FilaEn(y), 5);
    EXPECT_EQ(v.grid->ColumnaEn(x), 2);
    int cabecera = -1;
    v.grid->ClicCabecera = [&](int k) { cabecera = k; };
    auto* h = p->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 10, 5));
    EXPECT_EQ(cabecera, 3);
}

TEST(DBGrid, DropDownListPutsTheChosenKeyIntoTheCell) {
    VentanaGrid v;
    auto f = Muestras(2);
    FuenteMemoria valores{"AXCClave", "AXCDesc1", "AXCValor"};
    valores.Agrega({"A", "Aceptado", 1});
    valores.Agrega({"R1", "Rechazo por rebaba", 0});
    valores.Agrega({"R2", "Rechazo por color", 0});
    DBDropDown lista(v.grid);
    lista.PonFuente(&valores);
    v.grid->PonFuente(f.get());
    v.grid->Col(3).PonLista(&lista);
    v.grid->MueveA(1, 3);
    Pulsa(v.grid, Qt::Key_F2);
    Pulsa(v.grid, Qt::Key_F4);
    ASSERT_TRUE(lista.Abierta());
    QTest::keyClick(lista.Vista(), Qt::Key_Down);
    QTest::keyClick(lista.Vista(), Qt::Key_Down);
    QTest::keyClick(lista.Vista(), Qt::Key_Return);
    EXPECT_FALSE(lista.Abierta());
    EXPECT_EQ(v.grid->Col(3).Texto(), "R2");
    EXPECT_TRUE(v.grid->EditaPendiente());
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(f->Valor(1, 3).toString(), "R2");
    // Opening again positions the list on the cell's value.
    Pulsa(v.grid, Qt::Key_F2);
    Pulsa(v.grid, Qt::Key_F4);
    EXPECT_EQ(lista.FilaActual(), 2);
    QTest::keyClick(lista.Vista(), Qt::Key_Escape);
    EXPECT_FALSE(lista.Abierta());
}

TEST(DBGrid, ExportWritesExactlyTheRowsAndColumnsShown) {
    VentanaGrid v;
    auto f = Muestras(5);
    f->PonValor(1, 3, QString("año"));
    v.grid->PonFuente(f.get());
    v.grid->Col(1).PonVisible(false);
    v.grid->Col(2).PonFormatoNumero("##0.000");
    v.grid->Col(2).PonTitulo("Valor");
    f->PonFiltro([](const std::vector<QVariant>& fila) { return fila[0].toInt() % 2 == 0 || fila[0].toInt() == 5; });
    QTemporaryDir dir;
    const QString ruta = dir.filePath("RA_Log.xls");
    v.grid->ExportaDelimitado(ruta, "\t", " ");
    const QByteArray esperado = A1252(QString(" N\t Valor\t NOTA\r\n"
                                              " 2\t 12.000\t año\r\n"
                                              " 4\t 14.000\t n4\r\n"
                                              " 5\t 15.000\t n5\r\n"));
    EXPECT_EQ(LeeArchivo(ruta), esperado);
    // Without captions, with another delimiter; an unwritable path is an error.
    v.grid->ExportaDelimitado(ruta, ";", "", "", false);
    EXPECT_EQ(LeeArchivo(ruta), A1252("2;12.000;año\r\n4;14.000;n4\r\n5;15.000;n5\r\n"));
    EXPECT_THROW(v.grid->ExportaDelimitado("/no/such/folder/x.xls"), ErrorVB);
}

TEST(DBGrid, PagePatternsAndPrintingToPdf) {
    struct Caso {
        const char* patron;
        const char* izq;
        const char* centro;
        const char* der;
    };
    for (const Caso& c : {Caso{"\\tPage: \\p", "", "Page: 3", ""}, Caso{"Rastreo de Auditoria", "Rastreo de Auditoria", "", ""},
                          Caso{"L\\tC\\t\\p/\\P", "L", "C", "3/7"}, Caso{"a\\\\b\\x", "a\\b\\x", "", ""}}) {
        SCOPED_TRACE(c.patron);
        const SeccionesPagina s = SeccionesPatron(c.patron, 3, 7);
        EXPECT_EQ(s.izquierda, c.izq);
        EXPECT_EQ(s.centro, c.centro);
        EXPECT_EQ(s.derecha, c.der);
    }
    VentanaGrid v;
    auto f = Muestras(120);
    v.grid->PonFuente(f.get());
    v.grid->PonPideEstiloFila(true);
    v.grid->EstiloFila = [&](Marcador m, EstiloCelda& e) {
        if (f->FilaDe(m) % 5 == 0) e.fondo = QColor(255, 230, 200);
    };
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    const QString ruta = test::CarpetaArtefactos() + "/grid_impresion.pdf";
    impresora.setOutputFileName(ruta);
    OpcionesImpresion o;
    o.encabezado = "Rastreo de Auditoria";
    o.fuenteEncabezado.setItalic(true);
    o.pie = "\\tPage: \\p";
    const int paginas = v.grid->Imprime(impresora, o);
    EXPECT_GE(paginas, 2);
    const QByteArray pdf = LeeArchivo(ruta);
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), paginas);
    // Fewer rows, fewer pages.
    f->PonFiltro([](const std::vector<QVariant>& fila) { return fila[0].toInt() <= 3; });
    QPrinter otra(QPrinter::HighResolution);
    otra.setOutputFormat(QPrinter::PdfFormat);
    otra.setOutputFileName(test::CarpetaArtefactos() + "/grid_impresion_corta.pdf");
    EXPECT_EQ(v.grid->Imprime(otra, o), 1);
}

TEST(DBGrid, AFailingHandlerIsReportedAndTheGridGoesOn) {
    VentanaGrid v;
    auto f = Muestras(3);
    InteraccionGuion guion;
    v.grid->PonInteraccion(&guion);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(0, 3);
    v.grid->AntesEditarColumna = [](int, int, bool&) { throw ErrorVB(ado::err::SinFilaActual, "No current record", "Provider"); };
    Escribe(v.grid, "x");
    EXPECT_TRUE(guion.Mostro("3021.- No current record"));
    EXPECT_FALSE(v.grid->Editando());
    v.grid->AntesEditarColumna = nullptr;
    Escribe(v.grid, "y");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(f->Valor(0, 3).toString(), "y");
}

TEST(DBGrid, LeavingTheGridEndsTheEditAndUserChangesKeepTheLayout) {
    VentanaGrid v(700, 300);
    QLineEdit fuera(&v.ventana);
    fuera.setGeometry(0, 310, 100, 20);
    fuera.show();
    v.ventana.resize(700, 340);
    auto f = Muestras(40);
    v.grid->PonFuente(f.get());
    v.grid->MueveA(2, 3);
    int actualizaciones = 0;
    v.grid->DespuesActualizarColumna = [&](int) { ++actualizaciones; };
    Escribe(v.grid, "nota");
    fuera.setFocus();
    EXPECT_FALSE(v.grid->Editando());
    EXPECT_EQ(f->Valor(2, 3).toString(), "nota");
    EXPECT_EQ(actualizaciones, 1);

    // Another column of the current row takes a value at once, without edit events.
    v.grid->Col(2).PonValor(99.5);
    EXPECT_EQ(f->Valor(2, 2).toDouble(), 99.5);
    EXPECT_EQ(v.grid->ColumnaActual(), 3);
    EXPECT_EQ(actualizaciones, 1);

    // A width dragged by the user is kept in twips; a reread keeps the first row and column in view.
    auto* p = v.grid->findChild<QTableView*>("Panel0");
    p->horizontalHeader()->resizeSection(3, 150);
    EXPECT_DOUBLE_EQ(v.grid->Col(3).Ancho(), 150 * 15.0);
    v.grid->PonFila(35);
    const int primera = v.grid->PrimeraFilaVisible();
    EXPECT_GT(primera, 0);
    v.grid->Refresca();
    EXPECT_EQ(v.grid->PrimeraFilaVisible(), primera);
    EXPECT_EQ(p->horizontalHeader()->sectionSize(3), 150);

    // On the add-new row an edit opened with F2 makes the row at its first printable key.
    v.grid->PonMarcador(std::nullopt);
    v.grid->setFocus();
    Pulsa(v.grid, Qt::Key_F2);
    EXPECT_EQ(f->Filas(), 40);
    Escribe(v.grid, "9");
    EXPECT_EQ(f->Filas(), 41);
    Pulsa(v.grid, Qt::Key_Escape);
    EXPECT_EQ(f->Filas(), 41);
    EXPECT_TRUE(f->Valor(40, 3).isNull());
}

TEST(DBGrid, EndingAnEditKeepsTheFocusInTheGrid) {
    // A box made before the grid, so it comes first in the window's focus chain: it must never
    // get the focus when an edit ends.
    QWidget ventana;
    QLineEdit primero(&ventana);
    primero.setGeometry(0, 310, 100, 20);
    auto* grid = new DBGrid(&ventana);
    grid->setGeometry(0, 0, 700, 300);
    ventana.resize(700, 340);
    ventana.show();
    ventana.activateWindow();
    (void)QTest::qWaitForWindowExposed(&ventana);
    int enfocada = 0;
    struct Cuenta : QObject {
        int* n;
        explicit Cuenta(int* x) : n(x) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn) ++*n;
            return false;
        }
    } cuenta(&enfocada);
    primero.installEventFilter(&cuenta);
    auto f = Muestras(5);
    grid->PonFuente(f.get());
    grid->MueveA(1, 2);
    grid->setFocus();
    QApplication::processEvents();
    for (Qt::Key fin : {Qt::Key_Return, Qt::Key_Escape}) {
        Escribe(grid, "3");
        ASSERT_TRUE(grid->Editando());
        Pulsa(grid, fin);
        EXPECT_FALSE(grid->Editando());
        EXPECT_EQ(enfocada, 0) << fin;
        EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget())) << fin;
    }
    // An edit that ends while another window has the keyboard (a message box about the typed
    // value) leaves the focus in the grid for when the window is active again.
    Escribe(grid, "4");
    ASSERT_TRUE(grid->Editando());
    QWidget caja;
    caja.resize(200, 80);
    caja.show();
    caja.activateWindow();
    ESPERA_QUE(caja.isActiveWindow());
    grid->MueveA(2, 2);
    EXPECT_FALSE(grid->Editando());
    caja.hide();
    ventana.activateWindow();
    ESPERA_QUE(ventana.isActiveWindow());
    EXPECT_EQ(enfocada, 0);
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
}

TEST(DBGrid, OfferedValuesShowTheirTextAndStoreTheirValue) {
    VentanaGrid v;
    FuenteMuda f({"K", "P"});
    f.Agrega({"A", 1});
    f.Agrega({"B", 7});
    v.grid->PonFuente(&f);
    Columna& c = v.grid->Col(1);
    c.PonValores({{0, "None"}, {1, "XOn/XOff"}, {3, "Both"}});
    ASSERT_NE(c.Lista(), nullptr);
    EXPECT_EQ(v.grid->TextoMostrado(0, 1), "XOn/XOff");
    EXPECT_EQ(v.grid->TextoMostrado(1, 1), "7");   // a value not offered shows as stored
    struct Caso {
        QString tecleado;
        QVariant guardado;
    } casos[] = {{"both", 3}, {"0", 0}, {"9", "9"}};
    for (const Caso& k : casos) {
        ASSERT_TRUE(v.grid->MueveA(0, 1));
        Pulsa(v.grid, Qt::Key_F2);
        Pulsa(v.grid, Qt::Key_A, Qt::ControlModifier);
        Escribe(v.grid, k.tecleado);
        Pulsa(v.grid, Qt::Key_Return);
        EXPECT_EQ(f.filas[0][1], k.guardado) << k.tecleado.toStdString();
    }
    // An edit starts from the shown text.
    f.filas[0][1] = 1;
    ASSERT_TRUE(v.grid->MueveA(0, 1));
    Pulsa(v.grid, Qt::Key_F2);
    EXPECT_EQ(c.Texto(), "XOn/XOff");
    Pulsa(v.grid, Qt::Key_Escape);
}

TEST(DBGrid, CheckBoxCellToggledByClickAndSpace) {
    VentanaGrid v;
    FuenteMuda f({"K", "B"});
    f.Agrega({"A", true});
    v.grid->PonFuente(&f);
    v.grid->Col(1).PonCasilla(true);
    QStringList eventos;
    v.grid->AntesActualizarColumna = [&](int col, const QVariant& antes, bool&) {
        eventos << QString("%1 %2").arg(col).arg(antes.toString());
    };
    auto* vista = v.grid->findChild<QTableView*>();
    const QRect r = vista->visualRect(vista->model()->index(0, 1));
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(f.filas[0][1], QVariant(false));
    Pulsa(v.grid, Qt::Key_Space);
    EXPECT_EQ(f.filas[0][1], QVariant(true));
    EXPECT_EQ(eventos, (QStringList{"1 true", "1 false"}));
    EXPECT_FALSE(v.grid->Editando());
    // Other keys leave the box alone.
    Pulsa(v.grid, Qt::Key_X);
    Pulsa(v.grid, Qt::Key_Delete);
    EXPECT_EQ(f.filas[0][1], QVariant(true));
}
