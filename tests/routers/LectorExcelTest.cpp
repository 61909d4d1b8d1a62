// The Excel router's reader on workbooks made and checked by an independent reader and
// writer (openpyxl): what it takes, what it marks in the "_C" sheet, how it shares one opening
// among consecutive channels of a workbook, and what it tells when something fails.
#include "platform/Texto.h"
#include "routers/ApoyoLectores.h"
#include "routers/LectorExcel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// A workbook: the sheet Datos (a bold A1, a formula), the control sheet Datos_C unless
// "-sin-control", the sheet Otra with an italic text; then cells "Hoja!B2=12.345|0.00"
// (a number with its format), "Hoja!B3=s:C" (a text).
const char* const kCrea = R"(
import sys
from openpyxl import Workbook
from openpyxl.styles import Font
wb = Workbook()
h = wb.active
h.title = 'Datos'
h['A1'] = 'medidas'; h['A1'].font = Font(bold=True)
h['A2'] = '=1+2'
args = sys.argv[2:]
if '-sin-control' not in args:
    wb.create_sheet('Datos_C')
o = wb.create_sheet('Otra'); o['A1'] = 'queda'; o['A1'].font = Font(italic=True)
for a in args:
    if a.startswith('-'): continue
    ref, v = a.split('=', 1)
    hoja, celda = ref.split('!')
    if v.startswith('s:'):
        wb[hoja][celda] = v[2:]
    else:
        num, _, fmt = v.partition('|')
        wb[hoja][celda] = float(num)
        if fmt: wb[hoja][celda].number_format = fmt
wb.save(sys.argv[1])
)";

// What another reader sees: the cells asked for ("Hoja!B2"), and whether the rest is intact.
const char* const kLee = R"(
import sys, json
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
r = {}
for a in sys.argv[2:]:
    hoja, celda = a.split('!')
    v = wb[hoja][celda].value
    r[a] = '' if v is None else str(v)
h = wb['Datos']
r['intacto'] = h['A1'].font.bold and h['A2'].value == '=1+2' and wb['Otra']['A1'].font.italic and wb['Otra']['A1'].value == 'queda'
print(json.dumps(r))
)";

struct LeeExcel : ::testing::Test, test::PlantaLectores {
    LeeExcel() : PlantaLectores(TipoRuteador::Excel) {}
    QString Libro(const QString& nombre, const QStringList& celdas) {
        const QString ruta = p.Dir() + nombre;
        test::Python(kCrea, QStringList{ruta} + celdas);
        return ruta;
    }
    QJsonObject Ve(const QString& ruta, const QStringList& celdas) {
        return QJsonDocument::fromJson(test::Python(kLee, QStringList{ruta} + celdas)).object();
    }
    void Excel(int puerto, const QString& libro, const QString& celda, bool cocap, const QString& maqui = "M1",
               const QString& forma = "F1", const QString& carac = "DIAM") {
        Canal(puerto, {libro, "Datos", celda}, cocap, maqui, forma, carac);
    }
};

}  // namespace

TEST_F(LeeExcel, TakesWhatTheControlCellLetsAndMarksIt) {
    const QString a = Libro("A.xlsx", {"Datos!B2=12.345|0.00", "Datos!B3=5", "Datos_C!B3=s:C", "Datos!B4=7",
                                       "Datos_C!B4=s:c", "Datos!B5=0.125|0.0%", "Datos!C2=s:M2"});
    Excel(1, a, "B2", true, "@C2");   // the machine key from C2
    Excel(2, a, "B3", true);           // marked already: skipped
    Excel(3, a, "B4", true);           // a lower-case c is no mark
    Excel(4, a, "B5", false);          // no capture control: read at every tick
    Excel(5, a, "B6", true);           // empty: nothing handed on, nothing marked
    Excel(6, a, "B2", false, "@C9");   // an empty key cell: the channel's own key, "@C9" itself
    auto w = Ventana();
    const ResumenExcel r1 = LeeRelojExcel(*w, *k, 1);
    // The writer finds no machine folder "@C9".
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("\n").toStdString();
    EXPECT_EQ(ui.Textos()[0], k->T(1) + ": 6\n" + k->T(9) + " " + p.Dir() + "F1/@C9");
    EXPECT_EQ(r1.Aperturas, 1);
    EXPECT_EQ(r1.Guardados, 1);
    // The displayed texts were handed on.
    EXPECT_EQ(Hoja("M2"), QStringList({"12.35"}));
    EXPECT_EQ(Hoja("M1"), QStringList({"7", "12.5"}));
    const QStringList m = Monitor(*w);
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0].mid(83, 8), "   12.35");
    EXPECT_EQ(m[2].mid(83, 8), "   12.5%");
    const QStringList celdas{"Datos!B2", "Datos!B4", "Datos_C!B2", "Datos_C!B3", "Datos_C!B4", "Datos_C!B5", "Datos_C!B6"};
    QJsonObject v = Ve(a, celdas);
    EXPECT_EQ(v["Datos!B2"].toString(), "12.345");   // the value cell is never written
    EXPECT_EQ(v["Datos!B4"].toString(), "7");
    EXPECT_EQ(v["Datos_C!B2"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B3"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B4"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B5"].toString(), "");       // no capture control: no mark
    EXPECT_EQ(v["Datos_C!B6"].toString(), "");
    EXPECT_TRUE(v["intacto"].toBool());

    // The next tick takes only the channels without capture control.
    ui.Limpia();
    const ResumenExcel r2 = LeeRelojExcel(*w, *k, 1);
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(r2.Aperturas, 1);
    EXPECT_EQ(r2.Guardados, 0);   // nothing marked: the file is not written
    EXPECT_EQ(Hoja("M1"), QStringList({"7", "12.5", "12.5"}));
}

TEST_F(LeeExcel, WorkbooksAbaAreReadAndSavedTwiceAndLeftWhole) {
    const QString a = Libro("A.xlsx", {"Datos!B2=1", "Datos!B3=3"});
    const QString b = Libro("B.xlsx", {"Datos!B2=2"});
    Excel(1, a, "B2", true);
    Excel(2, b, "B2", true);
    Excel(3, a, "B3", true);
    auto w = Ventana();
    const ResumenExcel r = LeeRelojExcel(*w, *k, 1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("\n").toStdString();
    EXPECT_EQ(r.Aperturas, 3);
    EXPECT_EQ(r.Guardados, 3);
    EXPECT_EQ(Hoja("M1"), QStringList({"1", "2", "3"}));
    const QJsonObject va = Ve(a, {"Datos_C!B2", "Datos_C!B3"}), vb = Ve(b, {"Datos_C!B2"});
    EXPECT_EQ(va["Datos_C!B2"].toString(), "C");
    EXPECT_EQ(va["Datos_C!B3"].toString(), "C");
    EXPECT_EQ(vb["Datos_C!B2"].toString(), "C");
    EXPECT_TRUE(va["intacto"].toBool());
    EXPECT_TRUE(vb["intacto"].toBool());
    EXPECT_TRUE(TemporalesDeGrabacion(p.Dir()).isEmpty());
    // The clock's button runs the same read: everything is marked now.
    w->bReloj_Click(1);
    EXPECT_EQ(Hoja("M1").size(), 3);
}

TEST_F(LeeExcel, AMissingControlSheetIsToldAtEveryTickAndTheValueStillHandedOn) {
    const QString a = Libro("A.xlsx", {"-sin-control", "Datos!B2=4.5"});
    Excel(1, a, "B2", true);
    auto w = Ventana();
    for (int tic = 1; tic <= 2; ++tic) {
        ui.Limpia();
        LeeRelojExcel(*w, *k, 1);
        const QStringList t = ui.Textos();
        ASSERT_EQ(t.size(), 1) << t.join("\n---\n").toStdString();
        EXPECT_TRUE(t[0].startsWith("TavExcel. bReloj_Click(1) " + k->T(13) + " 1\nLibro: " + a + ", " + a +
                                    "\nHoja:  Datos, Datos_C\nCelda: B2, B2\n\n1004.- "))
            << t[0].toStdString();
        EXPECT_EQ(ui.Mostrados[0].segundos, 5);
        EXPECT_EQ(Hoja("M1").size(), tic);
    }
}

TEST_F(LeeExcel, OnlyAHandledValueIsMarked) {
    // Refused by the writer's codes or the capture limits: handled, marked. Failed to be
    // stored (a sheet without that column): not marked, offered again at the next tick.
    ado::Connection conf;
    conf.Open(ctx.Cnx.StrCnxConf);
    conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPLINFC, CXPLSUPC) VALUES ('M1', 'P1', 'ALTO', 0, 10)");
    const QString a = Libro("A.xlsx", {"Datos!B2=1", "Datos!B3=2", "Datos!B4=50", "Datos!B5=4"});
    Excel(1, a, "B2", true, "M1", "F9");                 // no format folder: code 1
    Excel(2, a, "B3", true, "M1", "F1", "NADA");         // no such column: a failure
    Excel(3, a, "B4", true, "M1", "F1", "ALTO");         // outside the capture limits
    Excel(4, a, "B5", true);                             // stored
    auto w = Ventana();
    LeeRelojExcel(*w, *k, 1);
    QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 2) << t.join("\n---\n").toStdString();
    EXPECT_TRUE(t[0].contains(p.Dir() + "F9")) << t[0].toStdString();
    EXPECT_TRUE(t[1].startsWith("TavExcel. bReloj_Click(1) " + k->T(13) + " 2\nLibro: ")) << t[1].toStdString();
    const QJsonObject v = Ve(a, {"Datos_C!B2", "Datos_C!B3", "Datos_C!B4", "Datos_C!B5"});
    EXPECT_EQ(v["Datos_C!B2"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B3"].toString(), "");
    EXPECT_EQ(v["Datos_C!B4"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B5"].toString(), "C");
    EXPECT_EQ(Hoja("M1"), QStringList({"4"}));
    EXPECT_TRUE(Hoja("M1", "ALTO").isEmpty());
    ui.Limpia();
    LeeRelojExcel(*w, *k, 1);
    t = ui.Textos();
    ASSERT_EQ(t.size(), 1);   // channel 2 again, and nothing else
    EXPECT_TRUE(t[0].contains(" 2\nLibro: "));
}

TEST_F(LeeExcel, AWorkbookThatCannotBeSavedKeepsItsBytesAndIsNamed) {
    const QString a = Libro("A.xlsx", {"Datos!B2=1"});
    Excel(1, a, "B2", true);
    Excel(2, p.Dir() + "NoEsta.xlsx", "B2", false);
    Excel(3, "", "B2", false);   // no workbook named
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    auto w = Ventana();
    const ResumenExcel r = LeeRelojExcel(*w, *k, 1);
    EXPECT_EQ(r.Guardados, 0);
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 3) << t.join("\n---\n").toStdString();
    EXPECT_TRUE(t[0].contains("75.- ") && t[0].contains(a)) << t[0].toStdString();
    EXPECT_TRUE(t[2].contains(" 3\nLibro: \nHoja:  Datos\n")) << t[2].toStdString();
    EXPECT_TRUE(t[1].contains("Libro: " + p.Dir() + "NoEsta.xlsx\n") && t[1].contains("53.- ")) << t[1].toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
}

TEST_F(LeeExcel, AWorkbookWrittenMeanwhileKeepsItsNewValueUnmarked) {
    const QString a = Libro("A.xlsx", {"Datos!B2=1", "Datos!B3=3"});
    Excel(1, a, "B2", true);
    Excel(2, a, "B3", true);
    auto w = Ventana();
    // While the read holds the workbook, the plant's program writes a new value into B3 and
    // saves (inside the writer of channel 1).
    bool escrito = false;
    const auto graba = w->GrabaKSTR;
    w->GrabaKSTR = [&](const Medida& m) {
        if (!escrito) {
            escrito = true;
            test::Python(R"(
import sys, os
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1]); wb['Datos']['B3'] = 9; wb['Datos']['B4'] = 'nuevo'; wb.save(sys.argv[1])
st = os.stat(sys.argv[1]); os.utime(sys.argv[1], (st.st_atime + 5, st.st_mtime + 5))
)",
                         {a});
        }
        return graba(m);
    };
    LeeRelojExcel(*w, *k, 1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("\n").toStdString();
    const QJsonObject v = Ve(a, {"Datos!B3", "Datos!B4", "Datos_C!B2", "Datos_C!B3"});
    EXPECT_EQ(v["Datos!B3"].toString(), "9");
    EXPECT_EQ(v["Datos!B4"].toString(), "nuevo");
    EXPECT_EQ(v["Datos_C!B2"].toString(), "C");
    EXPECT_EQ(v["Datos_C!B3"].toString(), "");   // 3 was taken, 9 was not: no mark
    LeeRelojExcel(*w, *k, 1);
    EXPECT_EQ(Hoja("M1"), QStringList({"1", "3", "9"}));
}
