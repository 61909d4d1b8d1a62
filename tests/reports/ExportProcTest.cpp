// The export of sheet rows read from a real sheet file: one table of options against the
// exact bytes of the clipboard and file layouts.
#include "core/HojaPrueba.h"
#include "reports/BytesSalida.h"
#include "reports/ExportProc.h"

#include <QTemporaryDir>
#include <cmath>
#include <random>

#include <QTextStream>
#include <gtest/gtest.h>

namespace kstr {
namespace {

class ExportFilas : public ::testing::Test {
protected:
    void SetUp() override {
        // FUERA is a column of the sheet that the export list leaves out, so it must not show in
        // the output.
        hp.Columnas({{"DIAM", "V", 9}, {"NOTA", "L", 30}, {"PESO", "V", 9}, {"FUERA", "V", 9}});
        // The rows carry the hard cases: inner quotes, a comma, trailing spaces, an empty shift,
        // and NULL in a number, a text and the logbook.
        hp.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [NOTA] VARCHAR(30)",
                     "ALTER TABLE Datos ADD [PESO] DOUBLE", "ALTER TABLE Datos ADD [FUERA] DOUBLE",
                     "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, NOTA, PESO) VALUES "
                     "(1, '2024-05-01 08:00:00', 'A', 'ANA  ', 'dijo \"alto\"  ', 0, 12.5, 'pieza \"B\", rota', NULL)",
                     "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, NOTA, PESO) VALUES "
                     "(2, '2024-05-01 09:30:00', '', 'LUIS', NULL, 4, NULL, NULL, 7)"});
        // The spaces around two of the descriptions are there to be trimmed; the expected headings
        // have none.
        t.Descripciones = {"Estación 1 ", " Máquina 1", "Formato 1", "Producto 1"};
        t.N = "N", t.Fecha = "Fecha", t.Turno = "T", t.Operador = "Operador", t.Bitacora = "Bitácora";
    }
    // Opens the sheet anew for each export and returns the text. The row count is checked here, so
    // the callers compare just the layout.
    QString Exporta(const OpcionesExport& o) {
        auto c = hp.Abre();
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos ORDER BY FECHA, N", *c);
        QString r;
        QTextStream s(&r);
        EXPECT_EQ(EscribeExport(s, rs, hp.h, "?DIAM ?NOTA ?PESO ", o, t), 2);
        // The stream buffers what it is given, so r is complete only after the flush.
        s.flush();
        return r;
    }
    test::HojaPrueba hp;
    TextosExport t;
};

TEST_F(ExportFilas, OptionsGiveTheBytesOfEachLayout) {
    const QString cab = "\"Estación 1\"\r\n\"Máquina 1\"\r\n\"Formato 1\"\r\n\"Producto 1\"\r\n";
    // In a file, texts are quoted with inner quotes doubled, numbers are bare and NULL becomes "".
    // On the clipboard fields are bare, but a logbook text holding quotes is still quoted. The
    // file keeps the logbook's trailing spaces, while the clipboard trims them.
    struct Caso {
        const char* nombre;
        // ident adds date, shift and operator before the chosen columns and the logbook after
        // them. The clipboard also gets the flags, which the file layout leaves out.
        bool titulos, numero, ident;
        // An empty field still gets its separator: with spaces, the second row has two empty
        // fields before 7 and so begins with two blanks. With Enter, the separator is the line
        // break itself, and a row of four fields takes four lines.
        SeparadorExport sep;
        bool archivo;
        QString esperado;
    } casos[] = {
        {"file, commas, titles on, N and identification off", true, false, false, SeparadorExport::Coma, true,
         cab + "\"DIAM\",\"NOTA\",\"PESO\"\r\n"
               "12.5,\"pieza \"\"B\"\", rota\",\"\"\r\n"
               "\"\",\"\",7\r\n"},
        {"file, tabs, everything", false, true, true, SeparadorExport::Tab, true,
         "1\t\"01/05/2024 08:00:00\"\t\"A\"\t\"ANA\"\t12.5\t\"pieza \"\"B\"\", rota\"\t\"\"\t\"dijo \"\"alto\"\"  \"\r\n"
         "2\t\"01/05/2024 09:30:00\"\t\"\"\t\"LUIS\"\t\"\"\t\"\"\t7\t\"\"\r\n"},
        {"clipboard, tabs, everything with titles", true, true, true, SeparadorExport::Tab, false,
         "Estación 1\r\nMáquina 1\r\nFormato 1\r\nProducto 1\r\n"
         "N\tFecha\tT\tOperador\tFlags\tDIAM\tNOTA\tPESO\tBitácora\r\n"
         "1\t01/05/2024 08:00:00\tA\tANA\t0\t12.5\tpieza \"B\", rota\t\t\"dijo \"\"alto\"\"\"\r\n"
         "2\t01/05/2024 09:30:00\t\tLUIS\t4\t\t\t7\t\r\n"},
        {"clipboard, a missing first value keeps its empty field", false, false, false, SeparadorExport::Espacio, false,
         "12.5 pieza \"B\", rota \r\n  7\r\n"},
        {"file, Enter: a field a line", false, true, false, SeparadorExport::Enter, true,
         "1\r\n12.5\r\n\"pieza \"\"B\"\", rota\"\r\n\"\"\r\n2\r\n\"\"\r\n\"\"\r\n7\r\n"},
    };
    for (const Caso& c : casos) {
        OpcionesExport o;
        o.Titulos = c.titulos, o.Numero = c.numero, o.Identificacion = c.ident, o.Separador = c.sep, o.Archivo = c.archivo;
        EXPECT_EQ(Exporta(o), c.esperado) << c.nombre;
    }
}

// Written into a file (straight to the file) the export holds the bytes of the text layout.
TEST_F(ExportFilas, AFileGetsTheBytesOfTheText) {
    // Both layouts are written to a file, since each has its own quoting.
    for (const bool archivo : {true, false}) {
        OpcionesExport o;
        o.Archivo = archivo;
        const QString texto = Exporta(o);
        QTemporaryDir d;
        QFile f(d.path() + "/e.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        {
            // The block ends the stream's life before f is closed, and its destructor flushes what
            // is still buffered.
            auto c = hp.Abre();
            ado::Recordset rs;
            rs.Open("SELECT * FROM Datos ORDER BY FECHA, N", *c);
            QTextStream s(&f);
            // Text already waiting in the stream has to reach the file before the exported rows,
            // and text written later has to follow them. The ñ shows that the bytes around the
            // export are UTF-8.
            s << "antes ñ\r\n";
            EXPECT_EQ(EscribeExport(s, rs, hp.h, "?DIAM ?NOTA ?PESO ", o, t), 2);
            s << "después";
        }
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), ("antes ñ\r\n" + texto + "después").toUtf8()) << archivo;
    }
}

// The digits of a number written directly are those of QString::number(x, 'g', 15); the
// routine declines the forms it does not write.
TEST(NumeroGBytes, WritesWhatQStringNumberWrites) {
    // Chosen for their digits: 1e14 + 0.5 needs sixteen and must be rounded to fifteen, and
    // 1.00000000000000044 prints as plain 1.
    std::vector<double> valores = {1, -1, 12.5, 7, 10, 100.25, 1e14 + 0.5, 123456789012345.5, 999999999999999.9,
                                   0.5, -0.001, 1e15, 1e16, 2.675, 9.9999999999999995, 1.00000000000000044};
    // A fixed seed gives the same series on each run, so a failure can be repeated.
    std::mt19937 azar(11);
    std::uniform_real_distribution<double> exponente(-6, 17), signo(-1, 1);
    std::normal_distribution<double> medida(10, 0.05);
    for (int i = 0; i < 20000; ++i) {
        // Spreads magnitudes from 1e-6 to 1e17 with either sign; the next line adds values near
        // 10, like real measurements.
        valores.push_back((signo(azar) < 0 ? -1 : 1) * std::pow(10.0, exponente(azar)));
        valores.push_back(medida(azar));
    }
    // Counts the values really written. A routine that declined everything would otherwise pass,
    // as declined values are skipped; more than 20000 of the 40016 must be written.
    int directos = 0;
    for (double v : valores) {
        char b[48];
        // The result is the length in b, or a negative number when the form is declined and b must
        // not be read.
        const int n = NumeroGBytes(v, b);
        if (n < 0) continue;
        ++directos;
        ASSERT_EQ(QString::fromLatin1(b, n), QString::number(v, 'g', 15)) << v;
    }
    EXPECT_GT(directos, 20000);
    char b[48];
    // A value below 1, the whole number 100 and NaN are among the declined forms.
    EXPECT_EQ(NumeroGBytes(0.5, b), -1);
    EXPECT_EQ(NumeroGBytes(100, b), -1);
    EXPECT_EQ(NumeroGBytes(std::nan(""), b), -1);
}

TEST(CitaExport, InnerQuotesAreDoubled) {
    EXPECT_EQ(CitaExport(""), "\"\"");
    // Three inner quotes become six, and the outer pair makes eight.
    EXPECT_EQ(CitaExport("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
}

}  // namespace
}  // namespace kstr
