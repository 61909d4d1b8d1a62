// Saving a workbook over itself as the Excel router does with its marks: a file marked
// read-only is left as it was, and a save killed at any moment leaves either the old or the
// new workbook, both whole for an independent reader (openpyxl).
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/office/Libro.h"
#include "reports/Guion.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kstr;
using namespace kstr::office;
using kstr::test::Python;

namespace {

// A sheet of `filas` x 10 numbers with a style, a second sheet with a formula, and the
// control sheet.
const char* const kLibro = R"(
import sys
from openpyxl import Workbook
from openpyxl.styles import Font
wb = Workbook()
h = wb.active
h.title = 'Datos'
for f in range(1, int(sys.argv[2]) + 1):
    for c in range(1, 11):
        h.cell(f, c, f * 10 + c)
h['A1'].font = Font(bold=True)
h['B1'].number_format = '0.00'
o = wb.create_sheet('Otra')
o['A1'] = '=Datos!A1*2'
wb.create_sheet('Datos_C')
wb.save(sys.argv[1])
)";

// Prints what another reader sees: the mark, the style, the formula.
const char* const kComprueba = R"(
import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
print(wb['Datos_C']['A1'].value, wb['Datos']['A1'].font.bold, wb['Datos']['B1'].number_format, wb['Otra']['A1'].value)
)";

}  // namespace

TEST(GuardaLibro, AReadOnlyWorkbookIsLeftAsItWasAndTheErrorNamesIt) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("lectura.xlsx");
    Python(kLibro, {ruta, "5"});
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray antes = LeeArchivo(ruta);
    Libro l(ruta);
    l.EscribeTexto("Datos_C", 1, 1, "C");
    try {
        l.Guarda();
        FAIL() << "saved over a read-only file";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), kstr::err::AccesoDenegado);
        EXPECT_TRUE(e.Descripcion().contains(ruta)) << e.Descripcion().toStdString();
    }
    EXPECT_EQ(LeeArchivo(ruta), antes);
    EXPECT_TRUE(TemporalesDeGrabacion(dir.path()).isEmpty());
    EXPECT_TRUE(l.Modificado());
}

TEST(GuardaLibro, ASaveKilledAtAnyMomentLeavesAWholeWorkbook) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath("grande.xlsx");
    Python(kLibro, {ruta, "3000"});
    // A child saves the workbook over and over; it is killed after a varying while, once
    // inside a save and once between saves as it happens.
    for (const int ms : {3, 17, 41, 90, 150}) {
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            for (int n = 0;; ++n) {
                Libro l(ruta);
                l.EscribeTexto("Datos_C", 1, 1, n % 2 ? "C" : "c");
                l.Guarda();
            }
        }
        ::usleep(useconds_t(ms) * 1000);
        ::kill(hijo, SIGKILL);
        int estado = 0;
        ::waitpid(hijo, &estado, 0);
        const QString visto = QString::fromUtf8(Python(kComprueba, {ruta})).trimmed();
        EXPECT_TRUE(visto == "C True 0.00 =Datos!A1*2" || visto == "c True 0.00 =Datos!A1*2" ||
                    visto == "None True 0.00 =Datos!A1*2")
            << ms << " ms: " << visto.toStdString();
        // A temporary file of the killed save may stay behind; it is not the workbook.
        for (const QString& t : TemporalesDeGrabacion(dir.path())) QFile::remove(t);
    }
}
