// The compliance run on a fixture plant (real sheet files, real work database): the BR5 rows
// compared whole, the scope and period rules, the table made when missing, a failure that
// cuts the walk short; and the compliance report in the preview, printed and exported.
#include "analysis/capability/PlantaHabil.h"
#include "mainwin/Contexto.h"
#include "reports/CumplenProc.h"
#include "reports/PreviewCR9.h"

#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kstr {
namespace {

class Cumplimiento : public ::testing::Test, public test::PlantaHabil {
protected:
    Cumplimiento() {
        e.Hoja.Dat.ui = &ui;
        e.Hoja.Dat.Lang = &lang;
        e.Hoja.Dat.DirParam = cat.Planta().Zul();
        work.Open(c.StrCnxWork);
        Sql("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M3', 'Prensa 3')");
        Sql("UPDATE PRO SET PRODESC1 = ? WHERE PROCLAVE = 'P1'", {"Tubo " + QString(60, 'x')});
        Sql("UPDATE PRO SET PRODESC1 = 'Barra' WHERE PROCLAVE = 'P2'");
        Sql("DELETE FROM PXM WHERE PXMPRODU = 'P2' AND PXMMAQUI <> 'M1'");
        Sql("INSERT INTO PXM (PXMPRODU, PXMMAQUI) VALUES ('P1', 'M3')");
        Caracteristica("FA", {"A1", "V", "B", 1, 0, 10, 3, 7});
        Caracteristica("FA", {"A2", "D", "B", 1, 0, 10, 0, 10, 3});
        p.Recorrido.Formatos = {"FA", "FB"};
        p.Recorrido.Maquinas = {"M1", "M2", "M3"};
        p.Recorrido.Productos = {"P1", "P2"};
        p.Recorrido.Inicio = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        p.Recorrido.Fin = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        p.Recorrido.Ventana = "RCumplen";
    }
    // Every BR5 row in the order written, its texts and figures joined by "|".
    QStringList Filas(const QString& columnas = "Maquina, Proceso, Caracteristica, Datos, Media, pDC, CPK") {
        QStringList r;
        ado::Recordset rs;
        rs.Open("SELECT " + columnas + " FROM BR5 ORDER BY rowid", work);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.Value(i);
                f << (v.isNull() ? "-" : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString());
            }
            r << f.join('|');
        }
        return r;
    }
    static std::vector<Fila> Dos(const QString& clave, double a, double b, int dia = 10) {
        return {{QString("2024-05-%1 08:00:00").arg(dia), {{clave, a}}, {}},
                {QString("2024-05-%1 09:00:00").arg(dia), {{clave, b}}, {}}};
    }
    cumplen::ResultadoCumplen Corre() { return cumplen::Cumplimiento(p, e.Hoja, work); }

    ado::Connection work;
    cumplen::PedidoCumplen p;
};

TEST_F(Cumplimiento, RowsPerMachineAllMachinesAndProductTotalCompareWhole) {
    for (const char* m : {"M1", "M2", "M3"}) Hoja("FA", m, "P1", Dos("A1", 4, 6));
    Hoja("FA", "M1", "P2", Dos("A1", 5, 9));
    const auto r = Corre();
    EXPECT_FALSE(r.Recorrido.Incompleto);
    const QString tubo = "P1 Tubo " + QString(52, 'x');   // 60 characters
    const QString total = QString(QChar(0xB7)) + "TOTAL Tubo " + QString(48, 'x');
    // Values 4 and 6: mean 5, s = 1.4142, short sigma 2 / 1.128; Cpk = (10 - 5) / 1.7730 / 3.
    const QString cifras = "Car A1|2.0000|5.0000|100.0000|0.9400";
    // Products in key order: P1 on three machines, then P2 (one machine: no all-machines
    // copy; 9 is out of control 3..7).
    QStringList esperadas;
    for (const QString m : {"M1 Torno 1", "M2 Torno 2", "M3 Prensa 3"})
        esperadas << m + "|" + tubo + "|01 " + cifras << "TODAS LAS MAQUINAS|" + tubo + "|01 " + cifras
                  << "TODAS LAS MAQUINAS|" + total + "|01 " + cifras;
    esperadas << "M1 Torno 1|P2 Barra|01 Car A1|2.0000|7.0000|50.0000|0.2820"
              << "TODAS LAS MAQUINAS|" + QString(QChar(0xB7)) + "TOTAL Barra|01 Car A1|2.0000|7.0000|50.0000|0.2820";
    EXPECT_EQ(Filas().join('\n').toStdString(), esperadas.join('\n').toStdString());
    EXPECT_EQ(r.Filas, esperadas.size());
    for (const QString& f : Filas("Formato, Tipo, EspInf, EspSup, CtlInf, CtlSup, DesvStd, Cnf, PPK").mid(0, 1))
        EXPECT_EQ(f.toStdString(), ("FA Formato FA|Tubo " + QString(55, 'x') + "|0.0000|10.0000|3.0000|7.0000|1.4142|99.9600|1.1785").toStdString());

    // A second run starts from an empty table; without product totals fewer rows.
    p.TotalTipo = false;
    Corre();
    EXPECT_EQ(Filas().size(), 3 * 2 + 1);
}

TEST_F(Cumplimiento, PeriodExpiryCriticalityAndKindsChooseTheValues) {
    Caracteristica("FA", {"CADUCI", "L", "N", 1, 0, 0, 0, 0, 1});
    Caracteristica("FA", {"A3", "V", "B", 1, 0, 10, 0, 10, 3});
    std::vector<Fila> filas = {
        {"2024-05-10 08:00:00", {{"A1", 5.0}, {"A2", "30"}, {"A3", 1.0}, {"CADUCI", "240710"}}, {}},
        {"2024-05-10 09:00:00", {{"A1", 6.0}, {"A2", "1"}, {"A3", 2.0}, {"CADUCI", "240731"}}, {}},
        {"2024-06-02 09:00:00", {{"A1", 7.0}, {"A2", "3"}, {"A3", 3.0}, {"CADUCI", "240801"}}, {}},
        {"2024-04-30 09:00:00", {{"A1", 8.0}, {"A2", "1"}, {"A3", 4.0}, {"CADUCI", ""}}, {}},
        {"2024-05-12 09:00:00", {{"A1", 2.0}, {"A2", "1"}, {"A3", 4.0}, {"CADUCI", "24-7-1"}}, "@A1 <RA> 2"},
    };
    Hoja("FA", "M1", "P1", filas);
    p.Recorrido.Productos = {"P1"};
    p.Recorrido.Maquinas = {"M1"};
    p.TotalTipo = false;
    p.Recorrido.Nivel = {false, true, true, false};   // criticality 3 (A2, A3) left out
    Corre();
    EXPECT_EQ(Filas().join('\n').toStdString(),
              ("M1 Torno 1|P1 Tubo " + QString(52, 'x') + "|01 Car A1|2.0000|5.5000|100.0000|1.6920").toStdString());

    // Expiry 1 to 31 July: by CADUCI, whatever the sample date; the unreadable ones counted.
    p.Recorrido.Nivel = {false, true, true, true};
    p.Recorrido.Caducidad = true;
    p.Recorrido.Inicio = QDateTime(QDate(2024, 7, 1), QTime(12, 0));
    p.Recorrido.Fin = QDateTime(QDate(2024, 7, 31), QTime(0, 0));
    const auto r = Corre();
    EXPECT_EQ(r.Recorrido.CaduciIlegibles, 2);
    EXPECT_EQ(Filas("Caracteristica, Datos, DatosP, Media, pDC, pFE").join('\n').toStdString(),
              QStringList({"01 Car A1|2.0000|2.0000|5.5000|100.0000|0.0000",
                           "02 Car A2|2.0000|0.0000|15.5000|50.0000|50.0000",
                           "04 Car A3|2.0000|2.0000|1.5000|100.0000|0.0000"})
                  .join('\n')
                  .toStdString());
}

TEST_F(Cumplimiento, AMissingTableIsMadeAndAFailureMarksTheRunIncomplete) {
    work.Execute("DROP TABLE BR5");
    Hoja("FA", "M1", "P1", Dos("A1", 4, 6));
    p.Recorrido.Productos = {"P1"};
    // P1 has three machines in the scope (one sheet): its row, all machines, the total.
    EXPECT_EQ(Corre().Filas, 3);
    EXPECT_TRUE(work.ExisteTabla("BR5"));

    // A filter naming no column of the sheet stops the format's pass, told with its step.
    p.Recorrido.Filtro = "NOEXISTE > 3";
    const auto r = Corre();
    EXPECT_TRUE(r.Recorrido.Incompleto);
    EXPECT_TRUE(ui.Mostro("RCumplen. HabiliProcDeta. Línea 44.")) << ui.Textos().join("|").toStdString();

    // No format of the scope at all: told, nothing stored.
    ui.Limpia();
    p.Recorrido.Filtro.clear();
    p.Recorrido.Formatos = {"NADA"};
    EXPECT_EQ(Corre().Filas, 0);
    EXPECT_TRUE(ui.Mostro("[26.1]"));
    EXPECT_TRUE(Filas().isEmpty());
}

QString TextoPDF(const QString& pdf) {
    QProcess q;
    q.start("pdftotext", {"-layout", pdf, "-"});
    if (!q.waitForFinished(60000)) return {};
    return QString::fromUtf8(q.readAllStandardOutput());
}

TEST_F(Cumplimiento, ThePreviewGroupsSortsByCharacteristicAndShowsThePeriod) {
    Caracteristica("FA", {"A0", "V", "B", 1, 0, 10, 0, 10, 2});
    std::vector<Fila> filas = {
        {"2024-05-10 08:00:00", {{"A1", 5.0}, {"A0", 1.0}}, {}},
        {"2024-05-10 09:00:00", {{"A1", 6.0}, {"A0", 2.0}}, {}},
    };
    for (const char* m : {"M1", "M2"}) Hoja("FA", m, "P1", filas);
    p.Recorrido.Productos = {"P1"};
    Corre();
    cumplen::RegistraBR5();
    KstrContexto ctx(ui);
    ctx.Dir.DirPrograma = cat.Planta().Dir();
    PreviewCR9 v(ctx);
    v.TipoCnx = kJet4;
    v.Reporte = cat.Planta().Dir() + "Brevia/BR5.RPT";
    v.DataSource = cat.RutaWork();
    v.FormulaNom[1] = "{@periodo}";
    v.FormulaVal[1] = "\"Del 1-may-2024 al 31-may-2024\"";
    v.FormulaNom[2] = "{@NOHAY}";
    v.FormulaVal[2] = "\"x\"";
    v.SortCampo1 = "BR5.Caracteristica";
    v.SortDir1 = "+";
    v.HabilitarPrint = v.HabilitarExport = true;
    ASSERT_TRUE(v.Carga()) << ui.Textos().join("|").toStdString();
    v.ImagenPagina().save(test::CarpetaArtefactos() + "/cumplimiento-vista.png");
    const QString pdf = test::CarpetaArtefactos() + "/cumplimiento.pdf";
    ui.EligeArchivo(pdf);
    v.cmdImprimir->click();
    const QString texto = TextoPDF(pdf);
    EXPECT_TRUE(texto.contains("Del 1-may-2024 al 31-may-2024")) << texto.left(600).toStdString();
    EXPECT_FALSE(texto.contains("\"Del"));
    EXPECT_TRUE(texto.contains("TODAS LAS MAQUINAS"));
    // A group's texts are shown once.
    EXPECT_EQ(texto.count("M1 Torno 1"), 1) << texto.toStdString();

    const QString tsv = test::CarpetaArtefactos() + "/cumplimiento.txt";
    ui.EligeArchivo(tsv);
    v.cmdExportar->click();
    QFile f(tsv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lineas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // Grouped by format, machine and product; within a group by characteristic, so the copies
    // written from both sheets under all machines come together.
    ASSERT_EQ(lineas.size(), 1 + 2 + 2 + 4 + 4);
    auto grupo = [&](int i) { return lineas[i].section('\t', 1, 1) + "|" + lineas[i].section('\t', 3, 3); };
    const QStringList esperados = {"M1 Torno 1|01 Car A1", "M1 Torno 1|03 Car A0",
                                   "M2 Torno 2|01 Car A1", "M2 Torno 2|03 Car A0",
                                   "TODAS LAS MAQUINAS|01 Car A1", "TODAS LAS MAQUINAS|01 Car A1",
                                   "TODAS LAS MAQUINAS|03 Car A0", "TODAS LAS MAQUINAS|03 Car A0"};
    for (int i = 0; i < esperados.size(); ++i) EXPECT_EQ(grupo(i + 1).toStdString(), esperados[i].toStdString()) << i;
    EXPECT_TRUE(lineas[1].startsWith("FA Formato FA\tM1 Torno 1\t")) << lineas[1].toStdString();
}

}  // namespace
}  // namespace kstr
