// The export of sheet rows read from a real sheet file: one table of options against the
// exact bytes of the clipboard and file layouts.
#include "core/HojaPrueba.h"
#include "reports/ExportProc.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace kstr {
namespace {

class ExportFilas : public ::testing::Test {
protected:
    void SetUp() override {
        hp.Columnas({{"DIAM", "V", 9}, {"NOTA", "L", 30}, {"PESO", "V", 9}, {"FUERA", "V", 9}});
        hp.CreaHoja({"ALTER TABLE Datos ADD [DIAM] DOUBLE", "ALTER TABLE Datos ADD [NOTA] VARCHAR(30)",
                     "ALTER TABLE Datos ADD [PESO] DOUBLE", "ALTER TABLE Datos ADD [FUERA] DOUBLE",
                     "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, NOTA, PESO) VALUES "
                     "(1, '2024-05-01 08:00:00', 'A', 'ANA  ', 'dijo \"alto\"  ', 0, 12.5, 'pieza \"B\", rota', NULL)",
                     "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, NOTA, PESO) VALUES "
                     "(2, '2024-05-01 09:30:00', '', 'LUIS', NULL, 4, NULL, NULL, 7)"});
        t.Descripciones = {"Estación 1 ", " Máquina 1", "Formato 1", "Producto 1"};
        t.N = "N", t.Fecha = "Fecha", t.Turno = "T", t.Operador = "Operador", t.Bitacora = "Bitácora";
    }
    QString Exporta(const OpcionesExport& o) {
        auto c = hp.Abre();
        ado::Recordset rs;
        rs.Open("SELECT * FROM Datos ORDER BY FECHA, N", *c);
        QString r;
        QTextStream s(&r);
        EXPECT_EQ(EscribeExport(s, rs, hp.h, "?DIAM ?NOTA ?PESO ", o, t), 2);
        s.flush();
        return r;
    }
    test::HojaPrueba hp;
    TextosExport t;
};

TEST_F(ExportFilas, OptionsGiveTheBytesOfEachLayout) {
    const QString cab = "\"Estación 1\"\r\n\"Máquina 1\"\r\n\"Formato 1\"\r\n\"Producto 1\"\r\n";
    struct Caso {
        const char* nombre;
        bool titulos, numero, ident;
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

TEST(CitaExport, InnerQuotesAreDoubled) {
    EXPECT_EQ(CitaExport(""), "\"\"");
    EXPECT_EQ(CitaExport("a\"b\"\""), "\"a\"\"b\"\"\"\"\"");
}

}  // namespace
}  // namespace kstr
