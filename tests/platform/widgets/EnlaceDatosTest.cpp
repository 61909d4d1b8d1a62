// Grids and lists bound through the data-binding control to record sets of a real SQLite
// file: edits written through, the add-new row made by the sheet's own handler, the cursor
// following the grid, filters, refreshes with another query, refusals of the database.
#include "ApoyoGrid.h"

#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBCombo.h"
#include "platform/widgets/grid/EnlaceDatos.h"
#include "support/ConsultaPrueba.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using kstr::test::Escribe;
using kstr::test::Pulsa;
using kstr::test::VentanaGrid;

namespace {

struct EnlaceSqlite : ::testing::Test {
    void SetUp() override {
        ruta = dir.path() + "/HOJA.mdb";
        ado::CreaBaseArchivo(ruta, "");
        cadena = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=;";
        ado::Connection c;
        c.Open(cadena);
        c.Execute("CREATE TABLE Datos (N INTEGER PRIMARY KEY AUTOINCREMENT, FECHA DATETIME NOT NULL, "
                  "VALOR DOUBLE, NOTA TEXT(20))");
        c.Execute("CREATE TABLE EST (ESTCLAVE TEXT(4) PRIMARY KEY, ESTDESC1 TEXT(40))");
        c.BeginTrans();
        for (int i = 1; i <= 30; ++i)
            c.Execute("INSERT INTO Datos (FECHA, VALOR, NOTA) VALUES (?, ?, ?)",
                      {QDateTime(QDate(2024, 5, 1), QTime(6, 0)).addSecs(600 * i), i * 0.5, i % 3 ? "ajuste" : "pieza"});
        for (const char* e : {"E1", "E2", "E3"}) c.Execute("INSERT INTO EST VALUES (?, ?)", {QString(e), QString("Línea ") + e});
        c.CommitTrans();
    }
    // The binding control on the sample file, refreshed with `sql`.
    void Enlaza(EnlaceDatos& datos, const QString& sql) {
        datos.PonCadenaConexion(cadena);
        datos.PonOrigenRegistros(sql);
        datos.Refresca();
    }
    // A value read straight from the file with a connection of its own.
    QVariant Lee(const QString& sql) { return test::PrimerValor(cadena, sql); }
    QTemporaryDir dir;
    QString ruta, cadena;
};

}  // namespace

TEST_F(EnlaceSqlite, GridEditsAreWrittenToTheFileAndTheCursorFollowsTheGrid) {
    EnlaceDatos datos;
    Enlaza(datos, "SELECT * FROM Datos ORDER BY N");
    VentanaGrid v;
    v.grid->PonFuente(&datos.Fuente());
    ASSERT_EQ(v.grid->Columnas(), 4);
    EXPECT_EQ(v.grid->Filas(), 30);
    EXPECT_EQ(v.grid->Col(3).CampoDatos(), "NOTA");
    ASSERT_TRUE(v.grid->MueveA(4, 2));
    EXPECT_EQ(datos.Recordset().AbsolutePosition(), 5) << "the record set stands on the grid's row";
    EXPECT_EQ(QVariant(qlonglong(*v.grid->Marcador())), datos.Recordset().Bookmark());
    Escribe(v.grid, "12.75");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Lee("SELECT VALOR FROM Datos WHERE N = 5").toDouble(), 12.75);
    // Clearing a number stores Null.
    Pulsa(v.grid, Qt::Key_Delete);
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_TRUE(Lee("SELECT VALOR FROM Datos WHERE N = 5").isNull());

    // A refusal of the database (NOT NULL) reaches the data-error event; the file is untouched.
    InteraccionGuion guion;
    v.grid->PonInteraccion(&guion);
    int codigo = 0;
    v.grid->ErrorDatos = [&](int c, int&) { codigo = c; };
    v.grid->PonColumnaActual(1);
    Pulsa(v.grid, Qt::Key_Delete);
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(codigo, grid::ErrorGrabar);
    ASSERT_NE(v.grid->UltimoErrorDatos(), nullptr);
    EXPECT_FALSE(Lee("SELECT FECHA FROM Datos WHERE N = 5").isNull());
    EXPECT_FALSE(guion.Mostrados.empty());
    Pulsa(v.grid, Qt::Key_Escape);
}

TEST_F(EnlaceSqlite, SheetHandlerCreatesTheNewRowThroughTheRecordSet) {
    EnlaceDatos datos;
    Enlaza(datos, "SELECT * FROM Datos ORDER BY N");
    VentanaGrid v;
    v.grid->PonFuente(&datos.Fuente());
    // As the sheet does: on the add-new row the first printable key adds and saves the record
    // with its date, then moves the record set to the last record.
    v.grid->AntesEditarColumna = [&](int, int tecla, bool& cancela) {
        if (!v.grid->EnFilaNueva()) return;
        if (tecla == 0) {
            cancela = true;
            return;
        }
        if (tecla < 32) return;
        ado::Recordset& rs = datos.Recordset();
        rs.AddNew();
        rs.SetValue("FECHA", QDateTime(QDate(2024, 6, 1), QTime(7, 15)));
        rs.SetValue("NOTA", QString("nueva"));
        rs.Update();
        rs.MoveLast();
    };
    v.grid->PonMarcador(std::nullopt);
    v.grid->PonColumnaActual(2);
    Escribe(v.grid, "8.5");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(v.grid->Filas(), 31);
    EXPECT_EQ(Lee("SELECT count(*) FROM Datos").toInt(), 31);
    EXPECT_DOUBLE_EQ(Lee("SELECT VALOR FROM Datos WHERE NOTA = 'nueva'").toDouble(), 8.5);
    EXPECT_EQ(v.grid->Col(0).Texto(), "31") << "the counter the database gave shows in the grid";
    EXPECT_EQ(datos.Recordset().AbsolutePosition(), 31);
}

TEST_F(EnlaceSqlite, FilterOnTheRecordSetAndExportOfTheRowsShown) {
    EnlaceDatos datos;
    Enlaza(datos, "SELECT N, NOTA FROM Datos ORDER BY N");
    VentanaGrid v;
    v.grid->PonFuente(&datos.Fuente());
    v.grid->PonFiltrosVisibles(true);
    v.grid->CambioFiltro = [&] {
        // The audit window's rule, with the text as data only.
        QString t = v.grid->Col(1).FiltroTexto().trimmed();
        t.replace("'", "''");
        datos.Recordset().SetFilter(t.isEmpty() ? QString() : "NOTA LIKE '" + t + "%'");
        v.grid->Refresca();
    };
    v.grid->MueveA(20, 1);
    const Marcador b = *v.grid->Marcador();
    auto* celda = v.grid->findChild<QLineEdit*>("Filtro1");
    ASSERT_NE(celda, nullptr);
    QTest::keyClicks(celda, "pie");
    EXPECT_EQ(v.grid->Filas(), 10);
    EXPECT_EQ(v.grid->Marcador(), b) << "row 21 (a multiple of three) is still shown and current";
    const QString archivo = dir.path() + "/RA_Log_240501_101010.xls";
    v.grid->ExportaDelimitado(archivo, "\t", " ");
    const QStringList lineas = Desde1252(LeeArchivo(archivo)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 11);
    EXPECT_EQ(lineas[0], " N\t NOTA");
    EXPECT_EQ(lineas[1], " 3\t pieza");
    EXPECT_EQ(lineas[10], " 30\t pieza");
    // A filter with a quote matches nothing and breaks nothing.
    celda->clear();
    QTest::keyClicks(celda, "x'");
    EXPECT_EQ(v.grid->Filas(), 0);
}

TEST_F(EnlaceSqlite, RefreshWithAnotherQueryRereadsTheBoundControls) {
    EnlaceDatos datos;
    Enlaza(datos, "SELECT ESTCLAVE, ESTDESC1 FROM EST ORDER BY ESTCLAVE");
    QWidget ventana;
    DBCombo combo(&ventana);
    combo.PonFuente(&datos.Fuente());
    EXPECT_EQ(combo.Filas(), 3);
    combo.PonTexto("E2");
    EXPECT_EQ(combo.FilaActual(), 1);
    EXPECT_EQ(combo.TextoColumna(1), "Línea E2");
    datos.PonOrigenRegistros("SELECT N, NOTA FROM Datos WHERE N <= 5 ORDER BY N DESC");
    datos.Refresca();
    EXPECT_EQ(combo.Filas(), 5);
    combo.PonTexto("4");
    EXPECT_EQ(combo.TextoColumna(1), "ajuste");
    // A bad query leaves no record set and an error; the bound list shows nothing.
    datos.PonOrigenRegistros("SELECT * FROM NoHay");
    EXPECT_THROW(datos.Refresca(), ErrorVB);
    EXPECT_FALSE(datos.TieneRecordset());
    EXPECT_EQ(combo.Filas(), 0);
    EXPECT_THROW(datos.Recordset(), ErrorVB);
    datos.PonTipoComando(2);
    EXPECT_THROW(datos.Refresca(), ErrorVB);
}

TEST_F(EnlaceSqlite, LargeResultIsReadAsNeeded) {
    {
        ado::Connection c;
        c.Open(cadena);
        c.BeginTrans();
        for (int i = 0; i < 20000; ++i)
            c.Execute("INSERT INTO Datos (FECHA, VALOR, NOTA) VALUES (?, ?, ?)", {QDateTime::currentDateTime(), i, "x"});
        c.CommitTrans();
    }
    EnlaceDatos datos;
    Enlaza(datos, "SELECT * FROM Datos ORDER BY N");
    VentanaGrid v;
    v.grid->PonFuente(&datos.Fuente());
    v.ventana.repaint();
    EXPECT_LT(v.grid->Filas(), 20030) << "rows are read as they are needed, not counted ahead";
    EXPECT_GT(v.grid->Filas(), 30);
    // Ctrl+End reads to the end; the add-new row follows the last row once all are known.
    v.grid->setFocus();
    Pulsa(v.grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(v.grid->Filas(), 20030);
    EXPECT_EQ(v.grid->Col(0).Texto(), "20030");
    Pulsa(v.grid, Qt::Key_Down);
    EXPECT_TRUE(v.grid->EnFilaNueva());
    // A row beyond those read is reached by number too.
    datos.Refresca();
    EXPECT_LT(v.grid->Filas(), 20030);
    v.grid->PonFila(15000);
    EXPECT_EQ(v.grid->Col(0).Texto(), "15001");
}

TEST_F(EnlaceSqlite, WithItsTailQueriesTheGridOpensOnTheAddNewRowAtOnce) {
    {
        ado::Connection c;
        c.Open(cadena);
        c.Execute("CREATE INDEX Fecha_N ON Datos (FECHA, N)");
        c.BeginTrans();
        for (int i = 0; i < 20000; ++i)
            c.Execute("INSERT INTO Datos (FECHA, VALOR, NOTA) VALUES (?, ?, ?)",
                      {QDateTime(QDate(2024, 6, 1), QTime(0, 0)).addSecs(i), i, "x"});
        c.CommitTrans();
    }
    EnlaceDatos datos;
    datos.PonOrigenCola({"SELECT * FROM Datos ORDER BY FECHA DESC, N DESC", "SELECT count(*) FROM Datos"});
    Enlaza(datos, "SELECT * FROM Datos ORDER BY FECHA, N");
    VentanaGrid v;
    v.grid->PonFuente(&datos.Fuente());
    EXPECT_EQ(v.grid->Filas(), 20030);
    datos.Recordset().MoveLast();
    v.grid->Sincroniza();
    EXPECT_EQ(v.grid->Col(0).Texto(), "20030");
    v.grid->PonMarcador(std::nullopt);
    EXPECT_TRUE(v.grid->EnFilaNueva());
    v.ventana.repaint();
    // Typing on the add-new row stores a row after the last one.
    v.grid->AntesEditarColumna = [&](int, int tecla, bool&) {
        if (!v.grid->EnFilaNueva() || tecla < 32) return;
        ado::Recordset& rs = datos.Recordset();
        rs.AddNew();
        rs.SetValue("FECHA", QDateTime(QDate(2025, 1, 1), QTime(7, 15)));
        rs.Update();
        rs.MoveLast();
    };
    v.grid->setFocus();
    v.grid->PonColumnaActual(2);
    Escribe(v.grid, "7");
    Pulsa(v.grid, Qt::Key_Return);
    EXPECT_EQ(v.grid->Filas(), 20031);
    EXPECT_EQ(Lee("SELECT count(*) FROM Datos WHERE VALOR = 7 AND FECHA > '2024-12-31'").toInt(), 1);
    // Going to the first row reads the sheet from its start.
    v.grid->PonFila(0);
    EXPECT_EQ(v.grid->Col(0).Texto(), "1");
}
