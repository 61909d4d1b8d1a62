// The general search over a plant of sheets made by the test: the two passes, the merged
// columns, the condition, the stop, the statistics and the grid; and the workbook report,
// its template made and its copy read back by openpyxl.
#include "analysis/capability/PlantaHabil.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ErrorVB.h"
#include "platform/office/Libro.h"
#include "reports/DialBuscGProc.h"
#include "reports/InformeLibro.h"
#include "reports/Guion.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

std::vector<QVariant> Columna(std::initializer_list<QVariant> v) {
    std::vector<QVariant> r{QVariant()};
    r.insert(r.end(), v.begin(), v.end());
    return r;
}

// Normal areas as the suite's table gives them, without the table file: erf is exact enough
// to compare fractions to a hundredth of a percent.
AreasNormales Areas(double zl, double zu) {
    auto a = [](double z) { return 0.5 * std::erf(z / std::sqrt(2.0)); };
    return {a(zl) + a(zu), 0.5 - a(zl), 0.5 - a(zu)};
}

TEST(StatCalcTest, FiguresBySubgroupAndLimitType) {
    // Subgroup 1, values 1, 3, 2: moving ranges 2 and 1.
    EstadBusca s = StatCalc('B', 4, 0, 1, Columna({1.0, 3.0, 2.0}), Areas);
    EXPECT_EQ(s.NDatos, 3);
    EXPECT_DOUBLE_EQ(s.Media, 2);
    EXPECT_NEAR(s.SDRMC, 0.8165, 1e-4);
    EXPECT_DOUBLE_EQ(s.SDSSD, 1);
    EXPECT_DOUBLE_EQ(s.RangoP, 1.5);
    EXPECT_NEAR(s.SDRD2, 1.3298, 1e-4);
    EXPECT_NEAR(s.CP, 4 / (6 * 1.5 / 1.128), 1e-9);
    ASSERT_TRUE(s.FA && s.FB);
    EXPECT_NEAR(*s.FA + *s.FB + s.FI, 1, 1e-12);

    // One value: nothing spreads, every index 0; nulls, empty texts and words are passed over.
    s = StatCalc('B', 4, 0, 1, Columna({QVariant(), 2.5, QString(), QString("abc")}), Areas);
    EXPECT_EQ(s.NDatos, 1);
    EXPECT_EQ(s.SDSSD, 0);
    EXPECT_EQ(s.SDRMC, 0);
    EXPECT_EQ(s.RangoP, 0);
    EXPECT_EQ(s.CP, 0);
    EXPECT_EQ(s.CPK, 0);
    EXPECT_EQ(s.PP, 0);

    // Subgroup 5 and 12 values: two subgroups, the last two values out of the ranges.
    std::vector<QVariant> doce{QVariant()};
    for (double x : {1, 5, 2, 3, 4, 10, 12, 11, 13, 19, 100, -100}) doce.push_back(x);
    s = StatCalc('B', 30, 0, 5, doce, Areas);
    EXPECT_DOUBLE_EQ(s.RangoP, (4.0 + 9.0) / 2);
    EXPECT_EQ(s.NDatos, 12);

    // A text that reads as a number counts.
    EXPECT_EQ(StatCalc('B', 4, 0, 1, Columna({QString("2.5"), 3.0}), Areas).NDatos, 2);
}

TEST(StatCalcTest, ASideWithoutSpecificationHasNoExpectedFraction) {
    const std::vector<QVariant> v = Columna({9.0, 10.0, 11.0, 10.0, 10.5, 9.5});
    const EstadBusca b = StatCalc('B', 12, 8, 1, v, Areas);
    const EstadBusca s = StatCalc('S', 12, 8, 1, v, Areas);
    const EstadBusca i = StatCalc('I', 12, 8, 1, v, Areas);
    const EstadBusca n = StatCalc('N', 12, 8, 1, v, Areas);
    EXPECT_TRUE(b.FA && b.FB);
    EXPECT_NEAR(b.FI, Areas(b.Media - 8 == 0 ? 0 : (b.Media - 8) / b.SDRD2, (12 - b.Media) / b.SDRD2).Dentro, 1e-12);
    EXPECT_TRUE(s.FA.has_value());
    EXPECT_FALSE(s.FB.has_value());
    EXPECT_DOUBLE_EQ(s.FI, 1 - *s.FA);
    EXPECT_EQ(s.CP, 0);
    EXPECT_EQ(s.PP, 0);
    EXPECT_FALSE(i.FA.has_value());
    EXPECT_DOUBLE_EQ(i.FI, 1 - *i.FB);
    EXPECT_FALSE(n.FA || n.FB);
    EXPECT_DOUBLE_EQ(n.FI, 1);
    EXPECT_EQ(n.PPK, 0);
    EXPECT_EQ(n.CPK, 0);
    // A text column counts its values only.
    EXPECT_EQ(StatCalcAlfa(Columna({QString("a"), QVariant(), QString(), QString("b")})).NDatos, 2);
}

TEST(StatCalcTest, FormatsByDecimals) {
    EXPECT_EQ(FormatoDato(0), "######0");
    EXPECT_EQ(FormatoEstad(0), "#######0.0");
    EXPECT_EQ(FormatoDato(3), "##0.000");
    EXPECT_EQ(FormatoEstad(3), "###0.0000");
    EXPECT_EQ(FormatoDato(6), ".000000");
    EXPECT_EQ(FormatoEstad(6), "0.0000000");
    EXPECT_EQ(CondicionContiene("DIAM", "5"), "DIAM LIKE '%5%'");
    EXPECT_EQ(CondicionContiene("OPERADOR", "O'Neil"), "OPERADOR LIKE '%O''Neil%'");
}

struct PlantaBusqueda : test::PlantaHabil {
    EntornoBusqueda eb;
    ParamBusqueda p;
    PlantaBusqueda() {
        Caracteristica("FA", {"ALTO"});
        Caracteristica("FA", {"ANCHO"});
        // ALTO is measured in both formats.
        Sql("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('FB', 'ALTO', 1, 1)");
                // K: a variable everywhere, an attribute on P1 of M1 (set once the sheets are made).
        Caracteristica("FB", {"K"});
        eb.Hoja = e.Hoja;
        eb.Areas = Areas;
        p.Columna = "ALTO";
        p.Desde = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        p.Hasta = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        p.Formatos = {"FA", "FB"}, p.Maquinas = {"M1", "M2"}, p.Productos = {"P1", "P2"};
        Hoja("FA", "M1", "P1", Valores("ALTO", {5.1, 4.9, 6.5}));
        Hoja("FA", "M2", "P1", Valores("ALTO", {5.5}));
        auto fb = Valores("ALTO", {1.5, 2.0});
        fb[0].v["K"] = 3.0;
        fb[1].v["K"] = 4.0;
        Hoja("FB", "M1", "P1", fb);
        auto fb2 = Valores("ALTO", {7.5});
        fb2[0].v["K"] = 9.0;
        Hoja("FB", "M1", "P2", fb2);
        Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLSUPE, CXPLMEDE, CXPLINFE, CXPTSUBG, "
            "CXPDECIM) VALUES ('M1', 'P1', 'K', 'A', 'S', 5, 0, 0, 1, 0)");
    }
};

TEST(BusquedaTest, TwoPassesMergeColumnsAndKeepKindsApart) {
    PlantaBusqueda t;
    t.p.Condicion = CondicionContiene("ALTO", "5");
    const ResultadoBusqueda r = Busca(t.p, t.eb);
    // Pass 1: a line per sheet examined, in format, machine, product order.
    const QString d = t.c.DirDatos;
    EXPECT_EQ(r.Log, d + "FA/M1/P1.mdb.  Registros 2\r\n" + d + "FA/M2/P1.mdb.  Registros 1\r\n" + d +
                         "FB/M1/P1.mdb.  Registros 1\r\n" + d + "FB/M1/P2.mdb.  Registros 1\r\n");
    ASSERT_EQ(r.Filas(), 5);
    // One ALTO column across both formats; K twice, kinds apart.
    const int diam = r.UbicaCol("alto");
    ASSERT_GE(diam, 10);
    int columnasK = 0;
    for (int k = 10; k <= r.NumColumnas(); ++k) columnasK += r.Columnas[size_t(k)].Clave == "K";
    EXPECT_EQ(columnasK, 2);
    EXPECT_EQ(r.Columnas[4].Clave, "N");
    EXPECT_EQ(r.Columnas[9].Clave, "Flags");
    EXPECT_EQ(r.Valores[1][1].toString(), "P1");
    EXPECT_EQ(r.Valores[1][2].toString(), "M1");
    EXPECT_EQ(r.Valores[1][3].toString(), "FA");
    EXPECT_DOUBLE_EQ(r.Valores[1][size_t(diam)].toDouble(), 5.1);
    EXPECT_EQ(r.Estad[size_t(diam)].NDatos, 5);
    EXPECT_NEAR(r.Estad[size_t(diam)].Media, (5.1 + 6.5 + 5.5 + 1.5 + 7.5) / 5, 1e-12);
    // A record of a sheet without K leaves its K cells empty (invalid), not null.
    const int k1 = r.UbicaCol("K");
    EXPECT_FALSE(r.Valores[1][size_t(k1)].isValid());
    // The grid: catalog rows, records, statistics.
    const std::vector<QStringList> g = RejillaBusqueda(r, 1, 2);
    EXPECT_EQ(g[0][0], "CC");
    EXPECT_EQ(g[0][size_t(diam)], "ALTO");
    EXPECT_EQ(g[9][0], "TS");
    EXPECT_EQ(g[10][0], "");
    EXPECT_EQ(g[11][0], "1");
    EXPECT_EQ(g[11][size_t(diam)], "5.100");
    EXPECT_EQ(g[16][0], "");
    EXPECT_EQ(g[17][0], "N");
    EXPECT_EQ(g[17][size_t(diam)], "5");
    EXPECT_EQ(g[31][0], "FI");
}

TEST(BusquedaTest, AConditionNamingNoSheetColumnIsRefusedBeforeAnySheet) {
    PlantaBusqueda t;
    for (const char* mala : {"NOPE > 1", "ALTO > 1; DROP TABLE Datos", "ALTO = (SELECT 1)"}) {
        t.p.Condicion = mala;
        int hojas = 0;
        t.eb.Avance = [&](const QString&) { ++hojas; };
        EXPECT_THROW(Busca(t.p, t.eb), ErrorVB) << mala;
        EXPECT_EQ(hojas, 0) << mala;
    }
    // A constant reaches the engine bound: quotes in it find nothing and break nothing.
    t.p.Condicion = "OPERADOR = 'x'' OR ''1''=''1'";
    t.eb.Avance = nullptr;
    EXPECT_EQ(Busca(t.p, t.eb).Filas(), 0);
}

TEST(BusquedaTest, StopKeepsTheSheetsCountedAndRowsAddedBetweenPassesStayOut) {
    PlantaBusqueda t;
    int llamadas = 0;
    t.eb.Detener = [&] {
        // While counting, another station adds a row to the first sheet.
        if (++llamadas == 1) {
            ado::Connection x;
            x.Open(ConnStr(ConexionRec{}, kJet4, t.c.DirDatos + "FA/M1/P1.mdb"));
            x.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, ALTO) VALUES ('2024-05-10 08:00:00', 1, 'ANA', 5.0)");
        }
        return llamadas == 2;
    };
    const ResultadoBusqueda r = Busca(t.p, t.eb);
    EXPECT_TRUE(r.Detenida);
    EXPECT_TRUE(r.Log.contains(" Stopped.\r\n"));
    EXPECT_TRUE(r.Log.left(r.Log.indexOf("\r\n")).endsWith(" Stopped."));
    EXPECT_EQ(r.Hojas.size(), 2u);
    // Three counted in the first sheet (the added row came after), one in the second.
    ASSERT_EQ(r.Filas(), 4);
    EXPECT_EQ(r.Valores[3][2].toString(), "M1");
    EXPECT_EQ(r.Valores[4][2].toString(), "M2");
}

// ---- the workbook report

using test::Python;

TEST(InformeLibroTest, NamesFillTheirRangesAndBadNamesWriteNothing) {
    PlantaBusqueda t;
    // Sheet FA/M1/P1 alone, its second DIAM null.
    t.p.Formatos = {"FA"}, t.p.Maquinas = {"M1"}, t.p.Productos = {"P1"};
    auto filas = t.Valores("ALTO", {5.1, 0, 6.5});
    filas[1].v["ALTO"] = QVariant();
    for (auto& f : filas) f.v["ANCHO"] = 2.0;
    t.Hoja("FA", "M1", "P1", filas);
    const ResultadoBusqueda r = Busca(t.p, t.eb);
    ASSERT_EQ(r.Filas(), 3);

    QTemporaryDir dir;
    const QString plantilla = dir.filePath("Busca.xlsx");
    Python(R"(
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Datos'
h['B6'] = 'queda'; h['C1'] = 'P-orig'
for n, ref in [('NP', 'Datos!$A$1'), ('CC_ALTO', 'Datos!$A$2'), ('AV_ALTO', 'Datos!$A$3'), ('HI_ALTO', 'Datos!$D$2:$H$12'),
               ('VR_ALTO', 'Datos!$B$5'), ('CP_NOPE', 'Datos!$C$1'), ('AV_NOPE', 'Datos!$C$2'), ('av_alto', 'Datos!$C$3'),
               ('HC_ALTO', 'Datos!$C$4'), ('HC_?ALTO?ANCHO', 'Datos!$J$2:$N$12'), ('VU_LOTE', 'Datos!$A$20'),
               ('ROTO', '#REF!'), ('FB_ALTO', 'Datos!$A$21'), ('FA_ALTO', 'Datos!$A$22')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
)",
           {plantilla});
    office::Libro libro(plantilla);
    FuenteLibro f;
    f.Seleccion.Producto = "P1";
    f.Seleccion.DescProducto[1] = "  Tornillo  ";
    f.Resultado = &r;
    QStringList variables, fallos, colectivos;
    f.Variable = [&](const QString& v) {
        variables << v;
        return QString();   // cancelled
    };
    auto png = [] {
        QImage im(30, 20, QImage::Format_RGB32);
        im.fill(Qt::red);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        im.save(&buf, "PNG");
        return b;
    };
    f.Histograma = [&](int k) { return k == r.UbicaCol("ALTO") ? png() : QByteArray(); };
    f.Colectivo = [&](const QStringList& c) {
        colectivos << c.join(",");
        return png();
    };
    f.Falla = [&](const QString& n, const QString&) { fallos << n; };
    LlenaLibro(libro, f);
    const QString copia = CopiaDePlantilla(plantilla, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(copia, dir.filePath("Busca_240305_140709.xlsx"));
    libro.GuardaComo(copia);
    EXPECT_EQ(variables, QStringList{"LOTE"});
    EXPECT_EQ(fallos, QStringList{"ROTO"});
    EXPECT_EQ(colectivos, QStringList{"ALTO,ANCHO"});

    const QJsonObject o = QJsonDocument::fromJson(Python(R"(
import sys, json
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Datos']
v = lambda c: h[c].value
print(json.dumps({'A1': v('A1'), 'A2': v('A2'), 'A3': v('A3'), 'B5': v('B5'), 'B6': v('B6'), 'B7': v('B7'),
  'C1': v('C1'), 'C2': v('C2'), 'C3': v('C3'), 'C4': v('C4'), 'A20': v('A20'), 'A21': v('A21'), 'A22': v('A22'),
  'img': sorted([[i.anchor._from.col, i.anchor._from.row, i.anchor.to.col, i.anchor.to.row] for i in h._images])}))
)",
                                                            {copia}))
                              .object();
    EXPECT_EQ(o["A1"].toString(), "Tornillo");
    EXPECT_EQ(o["A2"].toString(), "ALTO");
    EXPECT_DOUBLE_EQ(o["A3"].toDouble(), (5.1 + 6.5) / 2);
    EXPECT_DOUBLE_EQ(o["B5"].toDouble(), 5.1);
    EXPECT_EQ(o["B6"].toString(), "queda");
    EXPECT_DOUBLE_EQ(o["B7"].toDouble(), 6.5);
    EXPECT_EQ(o["C1"].toString(), "P1");   // the product key stays, the column is not found
    EXPECT_TRUE(o["C2"].isNull());
    EXPECT_TRUE(o["C3"].isNull());           // lower case is no prefix
    EXPECT_TRUE(o["C4"].isNull());           // HC_ without "?"
    EXPECT_EQ(o["A20"].toString(), "");      // a cancelled prompt writes an empty text
    EXPECT_TRUE(o["A21"].isDouble() && o["A22"].isDouble());
    // The pictures cover exactly their ranges: D2:H12 and J2:N12.
    EXPECT_EQ(o["img"].toArray(), (QJsonArray{QJsonArray{3, 1, 8, 12}, QJsonArray{9, 1, 14, 12}}));
}

TEST(InformeLibroTest, SelectionCodes) {
    SeleccionLibro s;
    s.Usuario = "ADMIN", s.NombreUsuario = " Ana ", s.Maquina = "M1";
    s.DescMaquina[1] = "Torno ", s.DescMaquina[2] = "Lathe", s.DescMaquina[3] = "Tour";
    QString v;
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"CU_x", "ADMIN"}, {"NUx", "Ana"}, {"CM", "M1"}, {"NM1", "Torno"}, {"MNA", "Lathe"}, {"BM", "Tour"}};
    for (const auto& [n, esperado] : casos) {
        ASSERT_TRUE(CodigoSeleccion(n, s, v)) << n;
        EXPECT_EQ(v, esperado) << n;
    }
    EXPECT_FALSE(CodigoSeleccion("AV_DIAM", s, v));
    EXPECT_FALSE(CodigoSeleccion("cu", s, v));
}

}  // namespace
