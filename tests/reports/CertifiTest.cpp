// The certificate window on the sample plant: the template list, CERTIFI rows added and kept
// in the real work file, proposed names, the preview's page size by the printer's orientation,
// print and export switched off by an alarm, and certificates that stop half way not shown.
#include "mainwin/ApoyoHoja.h"

#include "platform/Texto.h"
#include "platform/widgets/grid/DBGrid.h"
#include "reports/CertiProc.h"
#include "reports/CertiProcExcel.h"
#include "reports/Certifi.h"
#include "reports/Preview.h"
#include "reports/Guion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

namespace kstr {
namespace {

// Drives the Certifi window against template files and the CERTIFI table of the work database,
// then checks the lists, rows, messages and files it leaves. SetUp empties the template folder and
// writes one template for each outcome. A test then builds the window, chooses a template with
// Elige and runs it with Prepara, which copies what the preview received and closes it. Templates
// must exist before the window is built, and producing a certificate also needs the sheet open and
// its recordset in ctx.RsHoja. Workbook templates are written and read back by Python scripts.
struct VentanaCertificado : test::HojaPrincipal {
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        QDir().mkpath(ctx.Dir.DirCCC);
        // Leftover files would appear in the template list, which one test compares in full. The
        // folder is joined to the name directly, so DirCCC has to end with a separator.
        for (const QString& n : QDir(ctx.Dir.DirCCC).entryList(QDir::Files)) QFile::remove(ctx.Dir.DirCCC + n);
        Plantilla("cert.txt", {"REM certificado", "3", "Cliente", "Pedido", "Lote", "Cliente: &01", "Producto @CP",
                               "Media @AV01", "REM fin"});
        // The rule holds for any mean above zero, so this certificate completes with an alarm.
        Plantilla("alarma.txt", {"0", "Media @AV01", "[ALARM=@AV01>0]"});
        // The repeat line uses up the records, so the record code on the next line stops the
        // certificate half way.
        Plantilla("rota.txt", {"0", "|@-4", "Ultimo @-4"});
        // The rule names an unknown code and is refused after the first line has already been
        // produced.
        Plantilla("mala.txt", {"0", "Uno", "[ALARM=@QQ01>1]"});
        // A count of 121 is above the 120 variables a header may declare, so this one fails when
        // it is chosen, not when it is prepared.
        Plantilla("muchas.txt", {"121"});
        Plantilla("B.XLS", {"x"});
        ctx.Producto = "P1";
    }
    void Plantilla(const QString& n, const QStringList& l) {
        GrabaArchivo(ctx.Dir.DirCCC + n, A1252(l.join("\r\n") + "\r\n"));
    }
    QStringList Filas(const QString& arch) {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxWork);
        return test::FilasTexto(c, "SELECT \"CONC\", \"Text\" FROM \"CERTIFI\" WHERE \"ARCH\" = '" + arch +
                                       "' ORDER BY \"CONC\"");
    }
    void Elige(Certifi& w, const QString& n) {
        // An absent name gives index -1 and fails the assertion below, which leaves only this
        // helper and not the calling test.
        w.ComboCCC->setCurrentIndex(w.ComboCCC->findText(n));
        ASSERT_GE(w.ComboCCC->currentIndex(), 0) << n.toStdString();
        w.ComboCCC_Click();
    }
    // Prepares the certificate of `w` with the sheet open: what the preview was given.
    struct Vista {
        // These defaults are what a test sees when the preview never opens, so `mostrada` tells a
        // refused certificate from one that was shown.
        bool mostrada = false, printOff = false, exportOff = false;
        int cxh = 0, rxh = 0;
        QString titulo;
        QStringList lineas;
    };
    Vista Prepara(Certifi& w) {
        Vista v;
        // The hook writes into the local `v`, so it is valid only during this call. Each call
        // installs a new one before pressing the button.
        w.AntesDeVista = [&](Preview& p) {
            v.mostrada = true, v.printOff = p.PrintOff, v.exportOff = p.ExportOff;
            v.cxh = p.PrevCxH, v.rxh = p.PrevRxH, v.titulo = p.PrevTit;
            v.lineas = Desde1252(LeeArchivo(p.PrevGlp)).split("\r\n");
            // The zero timer fires once the preview's event loop runs and closes it. Without it
            // the test would wait for a user.
            QTimer::singleShot(0, &p, [&p] { p.reject(); });
        };
        w.Preparar_Click();
        return v;
    }
};

TEST_F(VentanaCertificado, TemplatesAreListedAndTheirVariablesKept) {
    Plantilla("Cert.XLSX", {});
    Certifi w(ctx, nullptr);
    QStringList lista;
    for (int i = 0; i < w.ComboCCC->count(); ++i) lista << w.ComboCCC->itemText(i);
    // Text templates come first and workbooks after them, each group in alphabetical order, so
    // B.XLS follows rota.txt.
    EXPECT_EQ(lista, (QStringList{"alarma.txt", "cert.txt", "mala.txt", "muchas.txt", "rota.txt", "B.XLS", "Cert.XLSX"}));
    {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxWork);
        // The row exists before the template is chosen, so the choice may add only Cliente and
        // Lote, each with its own name as text, and must keep PO-9.
        c.Execute("INSERT INTO \"CERTIFI\" (\"ARCH\", \"CONC\", \"Text\") VALUES ('cert.txt', 'Pedido', 'PO-9')");
    }
    Elige(w, "cert.txt");
    EXPECT_EQ(Filas("cert.txt"), (QStringList{"Cliente|Cliente", "Lote|Lote", "Pedido|PO-9"}));
    EXPECT_EQ(w.TG->Filas(), 3);
    EXPECT_TRUE(w.txtSaveAs->text().startsWith(ctx.Dir.DirCCC + "cert/P1_"));
    EXPECT_TRUE(w.txtSaveAs->text().endsWith(".txt"));
    // A second choice adds nothing; a value typed in the grid stays for the next run.
    Elige(w, "cert.txt");
    EXPECT_EQ(Filas("cert.txt").size(), 3);
    // Refused templates leave the window usable and write nothing.
    for (const char* n : {"muchas.txt", "B.XLS"}) {
        // Earlier messages are cleared so that the check sees only those of this template. After
        // the loop the messages left are those of B.XLS, which must mention .xlsx.
        ui.Limpia();
        Elige(w, n);
        EXPECT_TRUE(ui.Mostro(n)) << n;
        EXPECT_TRUE(Filas(n).isEmpty());
    }
    EXPECT_TRUE(ui.Mostro(".xlsx"));
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(VentanaCertificado, ProposedNamesAndWorkbookKinds) {
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 33));
    // The name is the folder, the template's base name as a subfolder, then product, date and time
    // to the minute: 14:07:33 gives 1407. The template's extension is kept.
    EXPECT_EQ(cert::NombrePropuesto("/p/CCC/", "CERT.xls", "P1", t), "/p/CCC/CERT/P1_240305_1407.xls");
    EXPECT_EQ(cert::NombrePropuesto("/p/CCC/", "CERT.xlsx", "P1", t), "/p/CCC/CERT/P1_240305_1407.xlsx");
    for (const char* n : {"a.xls", "A.XLSX", "b.Xlsx"}) EXPECT_TRUE(cert::EsLibro(n)) << n;
    EXPECT_FALSE(cert::EsLibro("a.txt"));
    EXPECT_TRUE(cert::EsLibroBinario("a.XLS"));
    EXPECT_FALSE(cert::EsLibroBinario("a.xlsx"));
}

TEST_F(VentanaCertificado, TheCertificateIsPreviewedBySheetAndOrientation) {
    KSTRMain m(ctx);
    HojaVentana::Adjunta(m, ctx);
    Abre(m);
    ctx.RsHoja = m.Data2.Recordset().Clone();
    for (auto [o, cxh, rxh] : {std::tuple{QPageLayout::Portrait, 90, 66}, std::tuple{QPageLayout::Landscape, 115, 50}}) {
        // The window receives a pointer, so the orientation is declared before it and outlives it.
        const QPageLayout::Orientation orientacion = o;
        Certifi w(ctx, &orientacion, &m);
        Elige(w, "cert.txt");
        {
            ado::Connection c;
            c.Open(ctx.Cnx.StrCnxWork);
            // The row is there only after Elige has added it. The update stands in for a value
            // typed in the grid.
            c.Execute("UPDATE \"CERTIFI\" SET \"Text\" = 'Acme' WHERE \"CONC\" = 'Cliente'");
        }
        const Vista v = Prepara(w);
        ASSERT_TRUE(v.mostrada) << ui.Textos().join("|").toStdString();
        EXPECT_EQ(v.cxh, cxh);
        EXPECT_EQ(v.rxh, rxh);
        EXPECT_EQ(v.titulo, w.windowTitle());
        EXPECT_FALSE(v.printOff);
        EXPECT_EQ(v.lineas.value(0), "Cliente: Acme");
        // A two-letter product is padded to the three characters of its code, hence the blank at
        // the end.
        EXPECT_EQ(v.lineas.value(1), "Producto P1 ");
        EXPECT_TRUE(v.lineas.value(2).startsWith("Media ")) << v.lineas.value(2).toStdString();
        // The path is copied before the second run, which may use another name because the name
        // contains the time. The last check so also catches a first file left behind.
        const QString archivo = w.ArchivoCert();
        EXPECT_TRUE(QFile::exists(archivo));
        // Each run replaces the file; closing the window deletes it.
        Prepara(w);
        EXPECT_TRUE(QFile::exists(w.ArchivoCert()));
        w.reject();
        EXPECT_FALSE(QFile::exists(w.ArchivoCert()));
        EXPECT_FALSE(QFile::exists(archivo));
    }
    // An alarm: shown, neither printable nor exportable; the next certificate is again.
    Certifi w(ctx, nullptr, &m);
    Elige(w, "alarma.txt");
    Vista v = Prepara(w);
    ASSERT_TRUE(v.mostrada);
    EXPECT_TRUE(v.printOff && v.exportOff);
    EXPECT_TRUE(v.lineas.contains("ALARM: @AV01>0"));
    EXPECT_TRUE(ui.Mostro("ALARM: @AV01>0"));
    // The same window is used again to show that the alarm's two switches do not carry over to the
    // next certificate.
    Elige(w, "cert.txt");
    v = Prepara(w);
    EXPECT_TRUE(v.mostrada && !v.printOff && !v.exportOff);
    // Certificates that stop half way are told and never shown.
    for (const char* n : {"rota.txt", "mala.txt"}) {
        ui.Limpia();
        Elige(w, n);
        v = Prepara(w);
        EXPECT_FALSE(v.mostrada) << n;
        EXPECT_TRUE(ui.Mostro("Certifi_CertiProc.")) << n;
        // The window produced cert.txt just before, so an empty path also shows that the earlier
        // certificate's name was dropped.
        EXPECT_TRUE(w.ArchivoCert().isEmpty()) << n;
    }
    ctx.RsHoja.Close();
}

using test::Python;

TEST(NombresDelLibro, KeysAndSpecialNamesReachTheirColumns) {
    std::vector<cert::ColumnaCert> c(3);
    c[1].Col.Clave = "D-1";
    c[2].Col.Clave = "peso";
    ado::Recordset cerrado;
    // The recordset is never opened: the column positions must come from the keys alone.
    const ResultadoBusqueda r = cert::ResultadoCertificado(c, cerrado);
    EXPECT_EQ(cert::LimpiaNombreExcel("d-1 x/y"), "D1XY");
    // Six special names take positions 1 to 6 and the sheet's columns follow, so column 1 is 7 and
    // column 2 is 8. The key D-1 is found only in its cleaned form D1, and -99 means not found.
    const std::pair<const char*, int> casos[] = {{"D1", 7},  {"d1", 7},    {"PESO", 8}, {" n ", 1}, {"FECHA", 2},
                                                 {"hora", 3}, {"TURNO", 4}, {"OPERADOR", 5}, {"BITACORA", 6},
                                                 {"D-1", -99}, {"NADA", -99}};
    for (const auto& [parte, k] : casos) EXPECT_EQ(cert::UbicaColumna(parte, r), k) << parte;
    for (const char* n : {"a.xls", "b.XLSX", "c.Xls"}) EXPECT_TRUE(cert::NombreDeLibro(n)) << n;
    EXPECT_FALSE(cert::NombreDeLibro("c.txt"));
}

TEST_F(VentanaCertificado, AWorkbookTemplateIsFilledAndSavedWithoutChangingIt) {
    const QString plantilla = ctx.Dir.DirCCC + "CERT.xlsx";
    // Each defined name is a code that points at the cell to fill. The VR_ names mark row 10, from
    // which the records run downwards.
    Python(R"(
import sys
from openpyxl import Workbook
from openpyxl.workbook.defined_name import DefinedName
wb = Workbook(); h = wb.active; h.title = 'Cert'
for n, ref in [('CP', 'Cert!$A$1'), ('AV_DIAM', 'Cert!$A$2'), ('ND_DIAM', 'Cert!$A$3'), ('VU_Cliente', 'Cert!$A$4'),
               ('BC_DIAM', 'Cert!$A$5'), ('NC_DIAM', 'Cert!$A$6'), ('CC_FECHA', 'Cert!$A$7'), ('VR_FECHA', 'Cert!$A$10'),
               ('VR_HORA', 'Cert!$B$10'), ('VR_N', 'Cert!$C$10'), ('VR_DIAM', 'Cert!$D$10')]:
    d = DefinedName(n, attr_text=ref)
    wb.defined_names.append(d) if hasattr(wb.defined_names, 'append') else wb.defined_names.__setitem__(n, d)
wb.save(sys.argv[1])
)",
           {plantilla});
    // The hash covers the whole file, so even saving the template again with the same contents
    // could show up as a change.
    const auto suma = [&] {
        QFile f(plantilla);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray antes = suma();
    KSTRMain m(ctx);
    HojaVentana::Adjunta(m, ctx);
    Abre(m);
    ctx.RsHoja = m.Data2.Recordset().Clone();
    Certifi w(ctx, nullptr, &m);
    Elige(w, "CERT.xlsx");
    // The name VU_Cliente plays the part of a header line: it declares the variable that gets a
    // CERTIFI row.
    EXPECT_EQ(Filas("CERT.xlsx"), QStringList{"Cliente|Cliente"});
    {
        ado::Connection c;
        c.Open(ctx.Cnx.StrCnxWork);
        c.Execute("UPDATE \"CERTIFI\" SET \"Text\" = 'Acme' WHERE \"ARCH\" = 'CERT.xlsx'");
    }
    const QString nombre = ctx.Dir.DirCCC + "SALE/P1.XLSX";
    w.txtSaveAs->setText(nombre);
    w.chkSaveAs->setChecked(true);
    // The button is pressed without Prepara because the result is checked in the saved workbook,
    // not in a preview.
    w.Preparar_Click();
    ASSERT_TRUE(QFile::exists(nombre)) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(suma(), antes);
    const QJsonObject o = QJsonDocument::fromJson(Python(R"(
import sys, json
from openpyxl import load_workbook
h = load_workbook(sys.argv[1])['Cert']
v = lambda c: h[c].value
fechas = []
r = 10
while h.cell(r, 3).value is not None:
    fechas.append([str(h.cell(r, 1).value), h.cell(r, 1).number_format, h.cell(r, 2).value]); r += 1
print(json.dumps({'A1': v('A1'), 'A2': v('A2'), 'A3': v('A3'), 'A4': v('A4'), 'A5': v('A5'), 'A6': v('A6'),
  'A7': v('A7'), 'fechas': fechas, 'D10': v('D10')}))
)",
                                                            {nombre}))
                              .object();
    EXPECT_EQ(o["A1"].toString(), "P1");
    // The mean must arrive as a number, not as formatted text, so that the workbook can calculate
    // with it.
    EXPECT_TRUE(o["A2"].isDouble());
    EXPECT_GT(o["A3"].toDouble(), 1);
    EXPECT_EQ(o["A4"].toString(), "Acme");
    EXPECT_EQ(o["A6"].toString(), ctx.Hoja.Columnas[1].Desc[1].trimmed());
    EXPECT_TRUE(o["A7"].isNull());   // a special name serves only record values
    const QJsonArray fechas = o["fechas"].toArray();
    ASSERT_GE(fechas.size(), 2);
    EXPECT_EQ(fechas[0].toArray()[1].toString(), "yyyy-mm-d");
    // The date cell holds midnight because the time goes to its own column as text.
    EXPECT_TRUE(fechas[0].toArray()[0].toString().endsWith("00:00:00"));
    EXPECT_EQ(fechas[0].toArray()[2].toString().size(), 8);   // hh:mm:ss
    // Not ticked: the filled copy goes to the certificate's own file, the template unchanged.
    w.chkSaveAs->setChecked(false);
    // The function is called directly because it returns the path of the copy, which is needed to
    // see it exist and then disappear when the window closes.
    const QString otra = w.CertificadoLibro("CERT.xlsx");
    EXPECT_TRUE(QFile::exists(otra));
    EXPECT_TRUE(otra.startsWith(ctx.Cnx.DirDatos));
    EXPECT_EQ(suma(), antes);
    w.reject();
    EXPECT_FALSE(QFile::exists(otra));
    ctx.RsHoja.Close();
}

TEST_F(VentanaCertificado, NothingChosenWarnsAndProducesNothing) {
    Certifi w(ctx, nullptr);
    // No template is chosen and no sheet is open, so the warning has to come before either is
    // needed.
    const Vista v = Prepara(w);
    EXPECT_FALSE(v.mostrada);
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(1, 6) + " " + ctx.Dir.DirCCC));
}

}  // namespace
}  // namespace kstr
