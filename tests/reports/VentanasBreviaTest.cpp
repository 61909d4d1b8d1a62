// The compliance and letter windows driven offscreen on a fixture plant: their defaults, the
// run into the preview (period line, incomplete runs named), the open sheet left as it was;
// the letter's save name asked, an existing letter replaced only when the user says so.
#include "analysis/capability/PlantaHabil.h"
#include "mainwin/Contexto.h"
#include "reports/Guion.h"
#include "reports/PreviewCR9.h"
#include "reports/RCarta.h"
#include "reports/RCumplen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace kstr {
namespace {

// Drives the two report windows offscreen against a small temporary plant, without any real
// dialog. The constructor fills ctx as the main window would leave it, with three dated readings
// on two machines. Each test then sets controls, queues answers in ui and clicks Preparar. Results
// come back through the preview hook, the messages ui recorded, ctx itself or the saved workbook.
// The period has to be set before a run, because the compliance window starts on yesterday while
// the readings date from May 2024.
class Brevia : public ::testing::Test, public test::PlantaHabil {
protected:
    // The base class is built before ctx, so ui is already valid when ctx takes it. DirConf is set
    // after ctx.Cnx is assigned, since that assignment would overwrite it.
    Brevia() : ctx(ui) {
        ctx.Lang = lang;
        ctx.Cnx = c;
        ctx.Cnx.DirConf = cat.Planta().Dir();
        ctx.Dir.DirPrograma = cat.Planta().Dir();
        ctx.Dir.DirParam = cat.Planta().Zul();
        ctx.CnxConf.Open(c.StrCnxConf);
        ctx.Formato = "FA", ctx.Maquina = "M1", ctx.Producto = "P1";
        Caracteristica("FA", {"A1", "V", "B", 1, 0, 10, 3, 7, 3});
        // Readings 4 and 9 on M1 and 5 on M2, against limits 3 and 7: just the 9 falls outside.
        Hoja("FA", "M1", "P1", {{"2024-05-10 08:00:00", {{"A1", 4.0}}, {}}, {"2024-05-10 09:00:00", {{"A1", 9.0}}, {}}});
        Hoja("FA", "M2", "P1", {{"2024-05-11 08:00:00", {{"A1", 5.0}}, {}}});
        ctx.ListaMaquinas = {"M1", "M2"};
        // The open sheet as the main window keeps it.
        ctx.Hoja.Formato = "F1";
        // The open sheet is F1 while the report works on FA, so a run that overwrote ctx.Hoja
        // would show in the checks on Formato and CamposHoja.
        ctx.Hoja.HojaDatos = "Datos";
        ctx.Hoja.CamposHoja = "N,Fecha";
    }
    // May 2024 up to its last second takes in the readings of the 10th and 11th.
    void Periodo(VentanaBrevia& w) {
        w.dtpFecI->setDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        w.dtpFecF->setDateTime(QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59)));
    }
    KstrContexto ctx;
};

TEST_F(Brevia, TheComplianceWindowRunsIntoThePreviewAndLeavesTheOpenSheet) {
    RCumplen w(ctx);
    const QDate ayer = QDate::currentDate().addDays(-1);
    EXPECT_EQ(w.windowTitle(), "[37.0] Cumplimiento");
    EXPECT_EQ(w.dtpFecI->dateTime(), QDateTime(ayer, QTime(0, 0)));
    EXPECT_EQ(w.dtpFecF->dateTime(), QDateTime(ayer, QTime(23, 59, 59)));
    EXPECT_EQ(w.bFormato->text(), "[36.4] (1)");
    // The 2 agrees with the two machines put in ctx.ListaMaquinas.
    EXPECT_EQ(w.bMaquina->text(), "[36.5] (2)");
    EXPECT_TRUE(w.chkTotalTipo->isChecked());
    EXPECT_EQ(w.txtMinimo->text(), "1");
    // Levels are counted from 1, so index 0 is left alone.
    for (size_t i = 1; i <= 3; ++i) EXPECT_TRUE(w.chkNivel[i]->isChecked());
    Periodo(w);

    QStringList filas;
    QString periodo;
    int vistas = 0;
    // Set before the click because the run hands its preview to this hook. What the checks need is
    // copied out here into locals, and vistas tells one preview from none or several.
    w.MuestraVista = [&](PreviewCR9& v) {
        ++vistas;
        periodo = v.FormulaVal[1];
        EXPECT_EQ(v.SortCampo1, "BR5.Caracteristica");
        ado::Recordset& rs = v.Paginas()->Filas();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            filas << rs.Value(1).toString() + "|" + rs.Value(3).toString() + "|" + QString::number(rs.Value(4).toDouble());
    };
    w.Preparar->click();
    // Fatal, because the checks below read what the hook filled in; a failure prints the messages
    // the run showed instead.
    ASSERT_EQ(vistas, 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(periodo.startsWith("\"[10.1] ")) << periodo.toStdString();
    EXPECT_TRUE(periodo.contains(" [10.2] "));
    EXPECT_TRUE(filas.contains("TODAS LAS MAQUINAS|01 Car A1|2")) << filas.join("\n").toStdString();
    EXPECT_TRUE(filas.contains("M2 Torno 2|01 Car A1|1"));
    EXPECT_EQ(ctx.SeleData.FechaIni, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    EXPECT_EQ(ctx.Hoja.Formato, "F1");
    EXPECT_EQ(ctx.Hoja.CamposHoja, "N,Fecha");

    // A minimum that is no number keeps the window and runs nothing.
    w.txtMinimo->setText("dos");
    // Clears earlier messages, so one found below must come from this click.
    ui.Limpia();
    w.Preparar->click();
    EXPECT_EQ(vistas, 1);
    EXPECT_FALSE(ui.Textos().isEmpty());

    // A walk cut short: the preview still comes, its heading says the results are incomplete.
    w.txtMinimo->setText("1");
    w.Filt->setText("NOEXISTE > 1");
    QString aviso;
    w.MuestraVista = [&](PreviewCR9& v) { aviso = v.FormulaVal[3]; };
    // The new hook no longer counts views, but aviso stays empty unless it runs, so finding the
    // word also proves that the preview came.
    w.Preparar->click();
    EXPECT_TRUE(aviso.contains("INCOMPLETOS")) << aviso.toStdString();
}

TEST_F(Brevia, TheLetterAsksForItsNameAndReplacesALetterOnlyWhenTold) {
    const QString carpeta = ctx.Cnx.DirConf + "Brevia/";
    QDir().mkpath(carpeta);
    // Builds the template with three named cells: B1 for the user's variable, B2 and B3 for
    // figures of A1. The conditional covers both openpyxl interfaces, where defined names are
    // either a list to append to or a mapping.
    test::Python(R"(
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Carta'
for n, ref in [('VU_Cliente', 'Carta!$B$1'), ('P1_A1_M', 'Carta!$B$2'), ('P1_A1_R', 'Carta!$B$3')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
)",
                 {carpeta + "CARTA.xlsx"});
    RCarta w(ctx);
    EXPECT_EQ(w.windowTitle(), "Carta de Calidad");
    EXPECT_FALSE(w.chkNivel[1]->isChecked());
    EXPECT_TRUE(w.chkNivel[3]->isChecked());
    EXPECT_TRUE(w.opLimAmar->isChecked());
    Periodo(w);
    // No template is chosen yet, so the run stops at a message before asking for a name.
    w.Preparar->click();
    EXPECT_TRUE(ui.Mostro("Seleccione antes un archivo de la carpeta Brevia"));

    w.ComboCCC->setCurrentIndex(w.ComboCCC->findText("CARTA.xlsx"));
    w.ComboCCC_Click();
    EXPECT_EQ(w.Label4->text(), "Capture las variables de usuario.");
    {
        ado::Connection x;
        x.Open(ctx.Cnx.StrCnxWork);
        // Fills in the variable as the user would. An UPDATE that matched no row would raise no
        // error here; the Acme read back from B1 later proves that the row existed.
        x.Execute("UPDATE \"CERTIFI\" SET \"Text\" = 'Acme' WHERE \"ARCH\" = 'CARTA.xlsx'");
    }
    // An empty answer saves nothing.
    ui.Escribe("");
    w.Preparar->click();
    EXPECT_TRUE(w.Guardada().isEmpty());
    // The folder may have been created by now, but it must hold no file.
    EXPECT_FALSE(QDir(carpeta + "Cartas").exists() && !QDir(carpeta + "Cartas").isEmpty());
    const QString propuesto = carpeta + "Cartas/Carta_" + QDate::currentDate().toString("yyMMdd") + ".xlsx";
    // The name prompt is the last thing shown, so the empty answer ended the run without a further
    // message.
    EXPECT_EQ(ui.Mostrados.back().tipo, InteraccionGuion::Tipo::Entrada);

    ui.Escribe(propuesto);
    w.Preparar->click();
    ASSERT_EQ(w.Guardada(), propuesto) << ui.Textos().join("|").toStdString();
    const auto o = test::Python(R"(
import sys
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Carta']
print(h['B1'].value, h['B2'].value, h['B3'].value)
)",
                                {propuesto});
    // Values 4, 9 and 5 against control limits 3..7: one outside.
    EXPECT_EQ(o.trimmed(), "Acme 3 1");

    // The same name again: asked, and "No" keeps the earlier letter.
    QFile f(propuesto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    // Other limits are chosen before the repeat, so a letter written despite the No could differ
    // from the bytes kept in antes.
    w.opLimRojo->setChecked(true);
    ui.Escribe(propuesto);
    // Answers are queued in the order the run asks: first the name, then whether to replace.
    ui.Responde(Respuesta::No);
    w.Preparar->click();
    // Guardada speaks for the latest run: it held the path after the first save and is empty again
    // after the refusal.
    EXPECT_TRUE(w.Guardada().isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    f.close();
    ui.Escribe(propuesto);
    ui.Responde(Respuesta::Yes);
    w.Preparar->click();
    EXPECT_EQ(w.Guardada(), propuesto);

    // A template that is gone is named, and nothing is written.
    QFile::remove(carpeta + "CARTA.xlsx");
    ui.Limpia();
    // The combo still names the deleted template, so the run itself has to find it gone.
    w.Preparar->click();
    EXPECT_TRUE(ui.Mostro(carpeta + "CARTA.xlsx"));
    EXPECT_TRUE(w.Guardada().isEmpty());
}

}  // namespace
}  // namespace kstr
