// The audit-trail window on a real sheet file: both lists, their filters (as parameters),
// the change log's sort, rows without a date, and the export of the rows shown.
#include "ApoyoUsuarios.h"

#include "core/sheet/HojaDatos.h"
#include "core/sheet/HojaEjemplo.h"
#include "mainwin/Auditoria.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

class VentanaAuditoria : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreaHojaEjemplo(t.ctx.Cnx.DirDatos, QString(), QDate(2024, 5, 2)));
        UbicaHoja(t.ctx.Hoja, t.ctx.Cnx, "F1", "M1", "P1");
        hoja.Open(t.ctx.Cnx.StrCnxDatos);
    }
    void Registros() {
        hoja.Execute("CREATE TABLE Log (FECHA DATETIME, USUARIO TEXT(10), ACCION TEXT(250), RAZON TEXT(250))");
        const char* acciones[] = {"alta x", "Baja y", "a'b z", "borrado"};
        for (int i = 0; i < 4; ++i)
            hoja.Execute("INSERT INTO Log (FECHA, USUARIO, ACCION) VALUES (?, ?, ?)",
                         {QDateTime(QDate(2024, 4, 1 + i), QTime(9, 0)), i % 2 ? "ANA" : "BETO", acciones[i]});
        hoja.Execute("CREATE TABLE Audit (Fecha DATETIME, Turno SMALLINT, Operador TEXT(10), Bitacora MEMO, "
                     "Flags SMALLINT, DIAM DOUBLE, N INTEGER)");
        hoja.Execute("INSERT INTO Audit VALUES ('2024-04-02 10:00:00', 1, 'ANA', NULL, 0, 10.5, 40)");
        hoja.Execute("INSERT INTO Audit VALUES (NULL, 2, 'BETO', 'nota', 0, 10.2, 41)");
    }
    static int Col(DBGrid* g, const QString& campo) {
        for (int k = 0; k < g->Columnas(); ++k)
            if (g->Col(k).CampoDatos().compare(campo, Qt::CaseInsensitive) == 0) return k;
        return -1;
    }
    static QStringList Columna(DBGrid* g, const QString& campo) {
        QStringList r;
        for (int f = 0; f < g->Filas(); ++f) r << g->TextoMostrado(f, Col(g, campo));
        return r;
    }
    void Filtro(Auditoria& a, int lista, const QString& campo, const QString& texto) {
        DBGrid* g = lista == 0 ? a.DBGrid1 : a.DBGrid2;
        g->Col(Col(g, campo)).PonFiltroTexto(texto);
        a.Filtra(lista);
    }

    test::ContextoCatalogo t;
    ado::Connection hoja;
};

TEST_F(VentanaAuditoria, ASheetWithoutRecordsShowsEmptyListsQuietly) {
    Auditoria a(t.ctx);
    a.show();
    EXPECT_EQ(a.DBGrid1->Filas(), 0);
    EXPECT_EQ(a.DBGrid2->Filas(), 0);
    EXPECT_TRUE(t.ui.Textos().isEmpty()) << t.ui.Textos().join("|").toStdString();
}

TEST_F(VentanaAuditoria, FiltersMatchTheBeginningLiterallyAndNumbersMustBeNumbers) {
    Registros();
    Auditoria a(t.ctx);
    a.show();
    EXPECT_EQ(Columna(a.DBGrid1, "ACCION"), (QStringList{"borrado", "a'b z", "Baja y", "alta x"}));
    EXPECT_FALSE(a.DBGrid1->Col(Col(a.DBGrid1, "FECHA")).Visible());
    EXPECT_EQ(a.DBGrid1->Col(Col(a.DBGrid1, "ACCION")).Titulo(), t.ctx.Lang.T(28, 0));

    Filtro(a, 0, "ACCION", "a");
    EXPECT_EQ(Columna(a.DBGrid1, "ACCION"), (QStringList{"a'b z", "alta x"}));
    EXPECT_EQ(a.DBGrid1->Col(Col(a.DBGrid1, "ACCION")).FiltroTexto(), "a%");
    Filtro(a, 0, "ACCION", "a'");
    EXPECT_EQ(Columna(a.DBGrid1, "ACCION"), QStringList{"a'b z"});
    Filtro(a, 0, "ACCION", "x' OR '1'='1");
    EXPECT_TRUE(Columna(a.DBGrid1, "ACCION").isEmpty());
    Filtro(a, 0, "ACCION", "");
    Filtro(a, 0, "USUARIO", "ANA");
    EXPECT_EQ(Columna(a.DBGrid1, "ACCION"), (QStringList{"borrado", "Baja y"}));
    EXPECT_TRUE(t.ui.Textos().isEmpty()) << t.ui.Textos().join("|").toStdString();

    // Rows without a date show 1 January 1980; the table keeps its empty date.
    EXPECT_EQ(Columna(a.DBGrid2, "sFecha"), (QStringList{"1980-01-01 00:00:00", "2024-04-02 10:00:00"}));
    EXPECT_TRUE(test::PrimerValor(hoja, "SELECT COUNT(*) FROM Audit WHERE Fecha IS NULL").toInt() == 1);
    Filtro(a, 1, "N", "41");
    EXPECT_EQ(Columna(a.DBGrid2, "Operador"), QStringList{"BETO"});
    Filtro(a, 1, "Operador", "B");
    EXPECT_EQ(Columna(a.DBGrid2, "Operador"), QStringList{"BETO"});
    // A number column with a text: warning, and every filter of that list is cleared.
    Filtro(a, 1, "N", "x");
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].startsWith("Auditoria. DBGrid2_FilterChange")) << t.ui.Textos()[0].toStdString();
    EXPECT_EQ(a.DBGrid2->Filas(), 2);
    EXPECT_EQ(a.DBGrid2->Col(Col(a.DBGrid2, "Operador")).FiltroTexto(), "");
    EXPECT_EQ(a.DBGrid1->Filas(), 2) << "the other list keeps its filter";
}

TEST_F(VentanaAuditoria, TheChangeLogSortsByTheClickedHeaderAndExportsTheRowsShown) {
    Registros();
    Auditoria a(t.ctx);
    a.show();
    a.Ordena(Col(a.DBGrid1, "sFECHA"));
    EXPECT_EQ(a.Orden, " order by FECHA ASC");
    EXPECT_EQ(Columna(a.DBGrid1, "ACCION").first(), "alta x");
    a.Ordena(Col(a.DBGrid1, "sFECHA"));
    EXPECT_EQ(a.Orden, " order by FECHA DESC");
    a.Ordena(Col(a.DBGrid1, "USUARIO"));
    EXPECT_EQ(a.Orden, " order by USUARIO ASC");
    EXPECT_EQ(Columna(a.DBGrid1, "USUARIO"), (QStringList{"ANA", "ANA", "BETO", "BETO"}));

    Filtro(a, 0, "ACCION", "b");
    const QString ruta = t.cat.Planta().Ruta("exporta.xls");
    t.ui.Escribe(ruta);
    a.cmdExport_Click(0);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 3) << "a caption line and the two rows shown";
    EXPECT_EQ(lineas[1].split('\t').size(), 4) << "the hidden date is left out";
    EXPECT_TRUE(lineas[1].startsWith(" 2024-04-0")) << lineas[1].toStdString();
    EXPECT_TRUE(lineas[1].contains("\t ANA\t Baja y") || lineas[2].contains("\t ANA\t Baja y"));
    EXPECT_EQ(ArchivoExportaAuditoria("/p/", 1, QDateTime(QDate(2024, 4, 15), QTime(8, 5, 9))),
              "/p/RA_Audit_240415_080509.xls");
}

TEST_F(VentanaAuditoria, EscapeClosesTheWindowFromEitherList) {
    Registros();
    for (int lista = 0; lista < 2; ++lista) {
        SCOPED_TRACE(lista);
        Auditoria a(t.ctx);
        a.show();
        a.activateWindow();
        DBGrid* g = lista == 0 ? a.DBGrid1 : a.DBGrid2;
        ASSERT_GT(g->Filas(), 0);
        QAbstractItemView* vista = g->findChildren<QAbstractItemView*>().value(0);
        ASSERT_TRUE(vista);
        vista->setFocus();
        QTest::keyClick(vista, Qt::Key_Escape);
        EXPECT_FALSE(a.isVisible());
        EXPECT_EQ(a.result(), QDialog::Rejected);
    }
}

}  // namespace
