// Page "MDB Data" on real files: legacy data and logbook files written here from their byte
// layouts, a 2012 catalog, the sheets made, renumbered and corrected, and the report.
#include "converter/legacy/KvertDatos.h"
#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/ImportaLegado.h"
#include "platform/Texto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "tests/converter/datos/HojasLegadoPrueba.h"
#include "tests/support/ConsultaPrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;
using namespace prueba::legado;

// The catalog is created with this password and the run passes it on to the new sheets. It must
// not turn up in the report, which a later test checks.
const QString kClave = "CLAVE-HOJAS";

// ---- a plant ----

struct Planta {
    // Builds a plant: a folder with a closing slash, so that paths can be joined by plain
    // addition, a new catalog in it and the input of a run. The input points to members of this
    // same object, so a plant must not be copied or moved.
    Planta() {
        dir = t.path() + "/";
        CreaBaseConfiguracion(dir + "KSTR2012.MDB", kClave);
        // The connection stays open for the whole test, so tests can go on adding catalog rows
        // between runs.
        conf.Open(ConnStrJET(dir + "KSTR2012.MDB", kClave));
        e.carpeta = dir;
        e.clave = kClave;
        e.dirPrograma = dir;
        e.ui = &ui;
        e.reporte = &reporte;
    }
    // A format F1 with its columns (key, CXFANCHO), linked to `productos` on `maquinas`.
    void Formato(const QString& f, const std::vector<std::pair<QString, int>>& cols, const QStringList& productos,
                 const QStringList& maquinas) {
        conf.Execute("INSERT INTO FRM (FRMCLAVE) VALUES (?)", {f});
        int i = 0;
        for (const auto& [k, ancho] : cols) {
            // A characteristic can belong to several formats, but its master row may exist only
            // once, so it is added only when missing. Products and machines below follow the same
            // rule.
            if (PrimerValor(conf, "SELECT count(*) FROM CAR WHERE CARCLAVE=?", {k}).toInt() == 0)
                conf.Execute("INSERT INTO CAR (CARCLAVE) VALUES (?)", {k});
            // Positions count from 1 in the order the columns are given, and that order decides
            // the order of the columns in the sheet.
            conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES (?, ?, ?, ?)",
                         {f, k, ++i, ancho});
        }
        for (const QString& p : productos) {
            if (PrimerValor(conf, "SELECT count(*) FROM PRO WHERE PROCLAVE=?", {p}).toInt() == 0)
                conf.Execute("INSERT INTO PRO (PROCLAVE) VALUES (?)", {p});
            conf.Execute("INSERT INTO FXP (FXPFORMA, FXPPRODU) VALUES (?, ?)", {f, p});
            for (const QString& m : maquinas) {
                if (PrimerValor(conf, "SELECT count(*) FROM MAQ WHERE MAQCLAVE=?", {m}).toInt() == 0)
                    conf.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES (?)", {m});
                // A link between product and machine does not name a format, so a second format
                // with the same pair must reuse the row that is there.
                if (PrimerValor(conf, "SELECT count(*) FROM PXM WHERE PXMPRODU=? AND PXMMAQUI=?", {p, m}).toInt() == 0)
                    conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, p});
            }
        }
    }
    // Sets the kind of a characteristic for one machine and product. Either may be "***", the
    // generic key, whose row serves where no closer one exists.
    void Analisis(const QString& m, const QString& p, const QString& k, const QString& a) {
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES (?, ?, ?, ?)", {m, p, k, a});
    }
    QString Hoja(const QString& f, const QString& m, const QString& p) const { return dir + f + "/" + m + "/" + p + ".mdb"; }
    // Opens the sheet with the catalog's password, so each reading also confirms that the import
    // gave the sheet that password.
    QStringList Filas(const QString& hoja, const QString& sql) {
        ado::Connection c;
        c.Open(ConnStrJET(hoja, kClave));
        return FilasTexto(c, sql);
    }
    QStringList Tipos(const QString& hoja, const QString& tabla) {
        ado::Connection c;
        c.Open(ConnStrJET(hoja, kClave));
        QStringList r;
        const auto cols = c.Columnas(tabla);
        // The first six columns, N, FECHA, TURNO, OPERADOR, BITACORA and FLAGS, are the same in
        // every sheet and are skipped. What remains are the columns made from the format.
        for (size_t i = 6; i < cols.size(); ++i) r << cols[i].nombre + ":" + cols[i].declarado.toUpper();
        return r;
    }
    QString Reporte() const {
        QFile f(reporte.Ruta());
        return f.open(QIODevice::ReadOnly) ? Desde1252(f.readAll()) : QString();
    }
    // Hidden files are included so that leftovers of an import show up. Sorting by name puts
    // capitals before small letters, which the expected lists rely on.
    QStringList Archivos(const QString& sub) const {
        return QDir(dir + sub).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir t;
    QString dir;
    ado::Connection conf;
    InteraccionGuion ui;
    ReporteKvert reporte{QTemporaryDir().path()};
    EntradaDatosKvert e;
};

struct Datos : ::testing::Test {
    void SetUp() override {
        // Puts the report into the plant's own folder, so that it disappears with it.
        p.reporte = ReporteKvert(p.dir);
        p.e.reporte = &p.reporte;
    }
    Planta p;
};

// ---- the three layouts ----

TEST_F(Datos, Layout011NamesDatesKeysAndLogbook) {
    // NXX and NOTA get no analysis row, so they become text columns, while the two with kind V
    // become numbers.
    p.Formato("F1", {{"DIAM01", 1}, {"DIAMETRO", 1}, {"NXX", 2}, {"NOTA", 3}}, {"P1"}, {"M1"});
    for (const char* k : {"DIAM01", "DIAMETRO"}) p.Analisis("M1", "P1", k, "V");
    // The slot names try the matching: small letters, a name cut to six characters for DIAMETRO, N
    // for NXX, and a second DIAM01. The repeated slot must not overwrite the first, so 9.9 is
    // dropped and 1.5 stays.
    const std::vector<Ranura> rs = {{"diam01"}, {"DIAMET"}, {"N"}, {"DIAM01"}, {"NOTA"}};
    // Dates are day, month, two-digit year, hour and minute. Year 79 is read as 2079 and year 80
    // as 1980, which marks the turn of the century. The value "2,25" shows that a decimal comma is
    // accepted.
    Escribe(p.dir + "F1/M1/P1.d",
            ArchivoDatos(Capa::L011, "011", rs,
                         {{"0504121030", '1', "ANA", "3", {"1.5", "2,25", "xn", "9.9", "uno"}},
                          {"0101790800", '2', "LUIS", "0", {"3"}},
                          {"3112802359", '3', "EVA", "4", {"4"}}}));
    // References count the header as record 1, so reference 3 means the second text here and 4 the
    // third. The leading asterisk becomes brackets: "*texto" is stored as "(texto)".
    Escribe(p.dir + "F1/M1/P1.b", ArchivoBitacora(Capa::L011, {"sin marca   ", "*texto   ", "   "}));
    const CuentaDatos k = MDBData(p.e, false);
    EXPECT_EQ(k.procesados, 1);
    const QString hoja = p.Hoja("F1", "M1", "P1");
    EXPECT_EQ(p.Tipos(hoja, "Datos"), QStringList({"DIAM01:DOUBLE", "DIAMETRO:DOUBLE", "NXX:TEXT(14)", "NOTA:TEXT(30)"}));
    EXPECT_EQ(p.Filas(hoja, "SELECT FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM01, DIAMETRO, NXX, NOTA FROM Datos ORDER BY N"),
              QStringList({"2012-04-05 10:30:00|1|ANA   |(texto)|0|1.5|2.25|xn|uno",
                           "2079-01-01 08:00:00|2|LUIS  ||0|3|||",
                           "1980-12-31 23:59:00|3|EVA   ||0|4|||"}));
    // An 011 logbook text of blanks is stored, empty; no reference stores nothing.
    EXPECT_EQ(p.Filas(hoja, "SELECT OPERADOR, BITACORA IS NULL FROM Datos ORDER BY N"),
              QStringList({"ANA   |0", "LUIS  |1", "EVA   |0"}));
    // After a successful import the old files stay in the folder under names that carry their
    // layout, .11D and .11B, so a later run no longer finds them as files to import.
    EXPECT_EQ(p.Archivos("F1/M1"), QStringList({"P1.11B", "P1.11D", "P1.mdb"}));
    EXPECT_TRUE(p.Reporte().contains("1 files processed of 1 configured."));
}

TEST_F(Datos, Layout015ShiftsDoubleSlotsAndTheLongLogbook) {
    p.Formato("F1", {{"LARGO", 1}, {"LOTE", 2}}, {"P1"}, {"M1"});
    // The two rows try the search for a kind at different levels: one is generic in both machine
    // and product, the other names the machine and is generic only in the product.
    p.Analisis("***", "***", "LARGO", "V");
    p.Analisis("M1", "***", "LOTE", "L");
    const std::vector<Ranura> rs = {{"LARGO", '1'}, {"LOTE", '2'}};
    // The text is 993 characters long and ends in a word of its own. The file adds blanks on both
    // sides, so a stored length of 993 proves that the blanks went and nothing was cut.
    const QByteArray largo = QByteArray(990, 'x') + "fin";
    // Years have four digits here. The shift letters D and N become 1 and 2, a digit stays as it
    // is and the unknown X becomes 0. An empty reference and 9, which points past the end, both
    // leave the logbook empty.
    Escribe(p.dir + "F1/M1/P1.d",
            ArchivoDatos(Capa::L015, "015", rs,
                         {{"201204051030", 'D', "OP1", "2", {"1", "ABCDEFGHIJKLMN"}},
                          {"201204051031", 'N', "OP2", "0", {"2"}},
                          {"201204051032", '3', "OP3", "", {"3"}},
                          {"201204051033", 'X', "OP4", "9", {"4"}}}));
    Escribe(p.dir + "F1/M1/P1.b", ArchivoBitacora(Capa::L015, {"  " + largo + "   "}));
    // Checks the test data before the run: a single slot takes 7 bytes and a double one 14, so the
    // record is 47 bytes long. The 14 letters of the second value fill the double slot exactly.
    ASSERT_EQ(LargoDatos(Capa::L015, rs), 24 + 7 + 14 + 2);
    MDBData(p.e, false);
    const QString hoja = p.Hoja("F1", "M1", "P1");
    const QStringList f = p.Filas(hoja, "SELECT TURNO, OPERADOR, length(BITACORA), LARGO, LOTE FROM Datos ORDER BY N");
    EXPECT_EQ(f, QStringList({"1|OP1   |993|1|ABCDEFGHIJKLMN", "2|OP2   ||2|", "3|OP3   ||3|", "0|OP4   ||4|"}));
    EXPECT_EQ(p.Archivos("F1/M1"), QStringList({"P1.15B", "P1.15D", "P1.mdb"}));
}

TEST_F(Datos, EachNewSheetHoldsThePasswordOfItsRunAndNoOther) {
    // Sheets of one run share the model made with its password; another password, or none,
    // makes sheets of its own.
    const std::vector<Ranura> rs = {{"LARGO", '1'}};
    struct Caso {
        const char* producto;
        QString clave;
    } casos[] = {{"P1", kClave}, {"P2", kClave}, {"P3", "OTRA-CLAVE"}, {"P4", QString()}};
    QDir().mkpath(p.dir + "F1/M1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.producto);
        const QString base = p.dir + "F1/M1/" + c.producto;
        Escribe(base + ".d", ArchivoDatos(Capa::L015, "015", rs, {{"201204051030", 'D', "OP1", "0", {"7"}}}));
        EstadoHoja h;
        h.Formato = "F1", h.Maquina = "M1", h.Producto = c.producto;
        // Element 0 is left at its defaults; the column that receives the slot is element 1.
        h.Columnas.resize(2);
        h.Columnas[1].Clave = "LARGO", h.Columnas[1].Anali = "V", h.Columnas[1].Largo = 9;
        // Works on a copy, so that the password of one case does not carry over into the plant's
        // input.
        EntradaDatosKvert e = p.e;
        e.clave = c.clave;
        ASSERT_TRUE(ExportarMDBData(e, h, base + ".mdb", base + ".d", base + ".b"));
        for (const QString& otra : {QString(), kClave, QString("OTRA-CLAVE")}) {
            ado::Connection x;
            // A sheet without a password opens with whatever is given. A protected one must open
            // only with its own, so the other two attempts, one of them empty, go to the branch
            // below.
            if (otra == c.clave || c.clave.isEmpty()) {
                ASSERT_NO_THROW(x.Open(ConnStrJET(base + ".mdb", otra)));
                EXPECT_EQ(FilasTexto(x, "SELECT FECHA, LARGO FROM Datos"), QStringList{"2012-04-05 10:30:00|7"});
            } else {
                try {
                    x.Open(ConnStrJET(base + ".mdb", otra));
                    ADD_FAILURE() << "opened with " << otra.toStdString();
                } catch (const ErrorVB& err) {
                    // The error number matters: failing for another reason, such as a missing
                    // file, would not show that the password was refused.
                    EXPECT_EQ(err.Numero(), ado::err::ClaveIncorrecta);
                }
            }
        }
    }
}

TEST_F(Datos, TheKdrEditionIsChosenByThePathWhateverTheTag) {
    p.Formato("F1", {{"PESO", 1}}, {"P1"}, {"kaldorina"});
    p.Analisis("kaldorina", "P1", "PESO", "A");
    const std::vector<Ranura> rs = {{"PESO"}};
    // The tag says 015 while the bytes follow the KDR layout, so a reader that trusted the tag
    // would take the fields from the wrong places.
    Escribe(p.dir + "F1/kaldorina/P1.d", ArchivoDatos(Capa::KDR, "015", rs, {{"201204051030", 'D', "OP1", "2", {"12.5"}}}));
    Escribe(p.dir + "F1/kaldorina/P1.b", ArchivoBitacora(Capa::KDR, {"nota kdr"}));
    // A record with one slot is 34 bytes here. By the sum for the 015 layout, 24 + 7 + 2, it would
    // be 33, so the two cannot be exchanged.
    ASSERT_EQ(LargoDatos(Capa::KDR, rs), 34);
    MDBData(p.e, false);
    EXPECT_EQ(p.Filas(p.Hoja("F1", "kaldorina", "P1"), "SELECT TURNO, BITACORA, PESO FROM Datos"),
              QStringList({"1|nota kdr|12.5"}));
}

// ---- names ----

TEST_F(Datos, LongProductKeysAndNamesAlreadyTaken) {
    p.Formato("F1", {{"PESO", 1}}, {"ABCDEFGHIJ", "P17"}, {"M1"});
    const std::vector<Ranura> rs = {{"PESO"}};
    // A ten-character key does not fit an eight-character file name: the first eight form the name
    // and the last two follow the D in the extension. The file is in small letters, the key in
    // capitals, and it must still be found.
    Escribe(p.dir + "F1/M1/abcdefgh.DIJ", ArchivoDatos(Capa::L011, "", rs, {{"0504121030", '1', "A", "0", {"1"}}}));
    Escribe(p.dir + "F1/M1/P17.d", ArchivoDatos(Capa::L015, "015", rs, {{"201204051030", '1', "A", "0", {"1"}}}));
    // The name that the imported file should take is already in use. The sheet is still made and
    // counted, but P17.d keeps its name and the file in the way is not overwritten.
    Escribe(p.dir + "F1/M1/P17.15D", "ocupado");
    const CuentaDatos k = MDBData(p.e, false);
    EXPECT_EQ(k.procesados, 2);
    EXPECT_EQ(p.Archivos("F1/M1"), QStringList({"ABCDEFGHIJ.mdb", "P17.15D", "P17.d", "P17.mdb", "abcdefgh.11DIJ"}));
    // Only the ".D" part is exchanged, whatever its case, and the rest of the extension is kept:
    // ".dIJ" becomes ".11DIJ".
    EXPECT_EQ(NombreImportado("/x/ABCDEFGH.dIJ", ".D", ".11D"), "/x/ABCDEFGH.11DIJ");
}

// ---- the structure check of a new sheet ----

TEST_F(Datos, AValueANumberColumnCannotTakeLeavesItEmptyAndReportsTheRow) {
    // LOTE has no analysis row and becomes text. It shows that the rest of a row is kept when the
    // number beside it cannot be stored.
    p.Formato("F1", {{"PESO", 1}, {"LOTE", 1}}, {"P1"}, {"M1"});
    p.Analisis("M1", "P1", "PESO", "V");
    const std::vector<Ranura> rs = {{"PESO"}, {"LOTE"}};
    Escribe(p.dir + "F1/M1/P1.d", ArchivoDatos(Capa::L011, "011", rs,
                                               {{"0504121030", '1', "A", "0", {"abc", "L1"}},
                                                {"0504121031", '1', "B", "0", {"2", "L2"}}}));
    MDBData(p.e, false);
    EXPECT_EQ(p.Filas(p.Hoja("F1", "M1", "P1"), "SELECT PESO, LOTE FROM Datos ORDER BY N"), QStringList({"|L1", "2|L2"}));
    const QString r = p.Reporte();
    EXPECT_TRUE(r.contains("Conver. ExportarMDBData(" + p.Hoja("F1", "M1", "P1") + ")")) << r.toStdString();
    // Rows are counted with the header as 1, so the first sample is row 2. The raw record follows,
    // which lets a reader find it in the old file.
    EXPECT_TRUE(r.contains("\r\nRow 2\r\n0504121030")) << r.toStdString();
    EXPECT_TRUE(r.contains("Resume Next"));
}

// ---- bad input: no sheet, names unchanged, one block ----

TEST_F(Datos, BadFilesLeaveNoSheetAndTheirNames) {
    struct Caso {
        const char* nombre;
        QByteArray datos;
        bool bloque;    // a report block names the file
        bool carpeta;   // the machine folder exists
    };
    const std::vector<Ranura> rs = {{"PESO"}};
    const std::vector<Muestra> una = {{"0504121030", '1', "A", "0", {"1"}}};
    // An 011 header whose slots run past the record length it gives (S 1, slot 2 wide).
    const std::vector<Caso> casos = {
        {"blank header", ArchivoDatos(Capa::L011, "011", rs, una, "      "), false, true},
        {"header not a number", ArchivoDatos(Capa::L011, "011", rs, una, "  12ab"), false, true},
        {"header stating 1", ArchivoDatos(Capa::L011, "011", rs, una, "     1"), false, true},
        {"tag 013", ArchivoDatos(Capa::L011, "013", rs, una), true, true},
        {"slots past the record", ArchivoDatos(Capa::L011, "011", {{"PESO", '2'}}, una), true, true},
        {"missing machine folder", ArchivoDatos(Capa::L011, "011", rs, una), true, false},
    };
    // The first three files state no samples that could be read and are passed over without a
    // report block. The others fail during the import and must be reported; in neither case may a
    // sheet or a new file name result.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nombre);
        // A plant for each case, so that files and report blocks of one cannot satisfy the checks
        // of another.
        Planta q;
        q.Formato("F1", {{"PESO", 1}}, {"P1"}, {"M1"});
        const QString viejo = q.dir + "F1/M1/P1.d";
        if (k.carpeta) {
            Escribe(viejo, k.datos);
            Escribe(q.dir + "F1/M1/P1.b", ArchivoBitacora(Capa::L011, {"x"}));
        }
        // Listed before the run, so the comparison below covers both an added sheet and a renamed
        // old file.
        QStringList antes = q.Archivos("F1/M1");
        if (!k.carpeta) {
            // The file is there, its folder (as the sheet names it) is not: the import is told
            // the data file directly.
            Escribe(q.dir + "otra/P1.d", k.datos);
            EstadoHoja h;
            h.Columnas.resize(2);
            h.Columnas[1].Clave = "PESO", h.Columnas[1].Anali = "V", h.Columnas[1].Largo = 9;
            h.Formato = "F1", h.Maquina = "M9", h.Producto = "P1";
            EXPECT_FALSE(ExportarMDBData(q.e, h, q.Hoja("F1", "M9", "P1"), q.dir + "otra/P1.d", q.dir + "otra/P1.b"));
            EXPECT_TRUE(q.Reporte().contains("Action: Exit Sub"));
            EXPECT_TRUE(q.Reporte().contains("\n" + q.Hoja("F1", "M9", "P1"))) << q.Reporte().toStdString();
            EXPECT_EQ(q.Archivos("otra"), QStringList({"P1.d"}));
            continue;
        }
        const CuentaDatos c = MDBData(q.e, false);
        // A bad file ends only its own import; the run as a whole still counts as complete.
        EXPECT_TRUE(c.completa);
        EXPECT_EQ(q.Archivos("F1/M1"), antes);
        EXPECT_EQ(q.Reporte().contains("Conver. ExportarMDBData("), k.bloque) << q.Reporte().toStdString();
    }
}

// ---- the run ----

TEST_F(Datos, ACatalogWithoutFormatsCountsNothingAndCompletes) {
    const CuentaDatos k = MDBData(p.e, false);
    EXPECT_TRUE(k.completa);
    const QString r = p.Reporte();
    EXPECT_TRUE(r.contains("MigrarMDBData Started"));
    EXPECT_TRUE(r.contains("MigrarMDBData Finished"));
    EXPECT_TRUE(r.contains("\r\n0 files processed of 0 configured.\r\n"));
    ASSERT_EQ(p.ui.Textos().size(), 1);
    EXPECT_TRUE(p.ui.Textos()[0].startsWith("Process Completed.\n\nPlease check the conversion report at "));
}

TEST_F(Datos, ExistingSheetsAreRenumberedGenericKeysNeverWalkedAndKindsFallBack) {
    p.Formato("F1", {{"PESO", 1}, {"SINCXP", 1}}, {"P1", "***"}, {"M1", "***"});
    p.Analisis("***", "***", "PESO", "V");
    // An existing sheet with old files beside it: renumbered, counted, files untouched.
    const QString hoja = p.Hoja("F1", "M1", "P1");
    // The sheet is given an extra index, a leftover table and numbers with gaps. Renumbering must
    // turn 3, 7 and 9 into 1, 2 and 3 and remove the other two.
    HojaModelo(hoja, kClave,
               {"CREATE INDEX Otro ON Datos (TURNO)", "CREATE TABLE DatosRenum2 (x INTEGER)",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (7, '2024-03-02 08:00:00', 1, 'b')",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (3, '2024-03-01 08:00:00', 1, 'a')",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR) VALUES (9, '2024-03-03 08:00:00', 1, 'c')"});
    // The sheet already exists, so this old file must not be imported: it keeps its name, and no
    // fourth row may appear.
    Escribe(p.dir + "F1/M1/P1.d", ArchivoDatos(Capa::L011, "011", {{"PESO"}}, {{"0504121030", '1', "A", "0", {"1"}}}));
    // A legacy sheet of the generic machine and product: never walked.
    Escribe(p.dir + "F1/***/P1.d", ArchivoDatos(Capa::L011, "011", {{"PESO"}}, {{"0504121030", '1', "A", "0", {"1"}}}));
    // P1 on M2 only through the orphan run.
    p.conf.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES ('M2')");
    Escribe(p.dir + "F1/M2/P1.d", ArchivoDatos(Capa::L011, "011", {{"PESO"}, {"SINCXP"}},
                                               {{"0504121030", '1', "A", "0", {"1", "t"}}}));
    std::vector<QString> vistas;
    // Records each combination that the run visits, in order. This shows what was skipped, which
    // the counts alone would not.
    p.e.claves = [&](const QString& f, const QString& pr, const QString& m) { vistas.push_back(f + "/" + pr + "/" + m); };

    const CuentaDatos k = MDBData(p.e, false);
    EXPECT_EQ(vistas, std::vector<QString>({"F1/P1/M1"}));
    EXPECT_EQ(k.configurados, 1);
    EXPECT_EQ(k.procesados, 1);
    EXPECT_EQ(p.Filas(hoja, "SELECT N, OPERADOR FROM Datos ORDER BY N"), QStringList({"1|a", "2|b", "3|c"}));
    {
        ado::Connection c;
        c.Open(ConnStrJET(hoja, kClave));
        // The complete list is compared, so the index "Otro" must be gone and the two regular ones
        // present.
        EXPECT_EQ(IndicesHoja(c, "Datos"), QStringList({"PKey_N", "Fecha_N"}));
        EXPECT_FALSE(c.ExisteTabla("DatosRenum2"));
    }
    EXPECT_TRUE(QFile::exists(p.dir + "F1/M1/P1.d"));
    EXPECT_FALSE(QFile::exists(p.Hoja("F1", "***", "P1")));

    // The recorder keeps adding to the same list, so it is emptied before the second run. With the
    // argument true, that run also takes in M2, which no link ties to P1.
    vistas.clear();
    const CuentaDatos h = MDBData(p.e, true);
    EXPECT_EQ(vistas, std::vector<QString>({"F1/P1/M1", "F1/P1/M2"}));
    EXPECT_EQ(h.configurados, 2);
    // The column without any CXP row is of kind "L": text.
    EXPECT_EQ(p.Tipos(p.Hoja("F1", "M2", "P1"), "Datos"), QStringList({"PESO:DOUBLE", "SINCXP:TEXT(14)"}));
    EXPECT_EQ(p.Filas(p.Hoja("F1", "M2", "P1"), "SELECT PESO, SINCXP FROM Datos"), QStringList({"1|t"}));
}

TEST_F(Datos, AWrongPasswordStopsTheRunBeforeAnySheetAndASheetThatWillNotOpenIsReported) {
    p.Formato("F1", {{"PESO", 1}}, {"P1"}, {"M1", "M2"});
    Escribe(p.dir + "F1/M1/P1.d", ArchivoDatos(Capa::L011, "011", {{"PESO"}}, {{"0504121030", '1', "A", "0", {"1"}}}));
    // The sheet for M2 has a password other than the catalog's, so it fails in the second run,
    // when the catalog itself opens.
    HojaModelo(p.Hoja("F1", "M2", "P1"), "OTRA-CLAVE", {});
    p.e.clave = "MAL";
    const CuentaDatos k = MDBData(p.e, false);
    EXPECT_FALSE(k.completa);
    ASSERT_EQ(p.ui.Mostrados.size(), 1u);   // the password asked for, answered empty
    EXPECT_FALSE(p.ui.Mostrados[0].texto.contains("MAL"));
    EXPECT_FALSE(QFile::exists(p.Hoja("F1", "M1", "P1")));
    EXPECT_FALSE(p.Reporte().contains("MigrarMDBData Finished"));

    // Clears the first run's messages; the same plant is then used again with the right password.
    p.ui.Limpia();
    p.e.clave = kClave;
    const CuentaDatos b = MDBData(p.e, false);
    EXPECT_TRUE(b.completa);
    // Both combinations count as processed, although the sheet for M2 could not be opened and only
    // left a block in the report.
    EXPECT_EQ(b.procesados, 2);
    EXPECT_TRUE(QFile::exists(p.Hoja("F1", "M1", "P1")));
    const QString r = p.Reporte();
    EXPECT_TRUE(r.contains("Module1. RenumeraIndexa(")) << r.toStdString();
    EXPECT_TRUE(r.contains("Exit Sub"));
    EXPECT_FALSE(r.contains(kClave));
}

// ---- a run killed during an import ----

TEST_F(Datos, KilledDuringAnImportTheOldFilesKeepTheirNamesAndNoSheetIsLeft) {
    p.Formato("F1", {{"PESO", 1}}, {"P1"}, {"M1"});
    std::vector<Muestra> ms;
    // With the header as record 1, the fifty samples are records 2 to 51. The stops chosen below
    // are therefore the first, one in the middle and the very last.
    for (int i = 0; i < 50; ++i) ms.push_back({"0504121030", '1', "A", "0", {QByteArray::number(i)}});
    Escribe(p.dir + "F1/M1/P1.d", ArchivoDatos(Capa::L011, "011", {{"PESO"}}, ms));
    Escribe(p.dir + "F1/M1/P1.b", ArchivoBitacora(Capa::L011, {"x"}));
    for (long corte : {2L, 30L, 51L}) {
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            p.e.registro = [&](long r) {
                // Leaves at once, without destructors, so the import cannot undo or finish
                // anything. The value 17 tells this stop from the 0 of a run that never reached
                // the record.
                if (r == corte) _exit(17);
            };
            MDBData(p.e, false);
            // The child must not return into the test program: it would run the remaining tests a
            // second time and delete the folder that the parent still needs.
            _exit(0);
        }
        int estado = 0;
        waitpid(hijo, &estado, 0);
        ASSERT_TRUE(WIFEXITED(estado));
        EXPECT_EQ(WEXITSTATUS(estado), 17);
        // Even after the last record the sheet may not exist yet under its final name. A
        // half-filled one there would be taken for finished by the next run, which only renumbers
        // existing sheets.
        EXPECT_FALSE(QFile::exists(p.Hoja("F1", "M1", "P1"))) << corte;
        EXPECT_TRUE(QFile::exists(p.dir + "F1/M1/P1.d"));
        EXPECT_TRUE(QFile::exists(p.dir + "F1/M1/P1.b"));
    }
    // The next run imports the old files again, whole.
    MDBData(p.e, false);
    EXPECT_EQ(p.Filas(p.Hoja("F1", "M1", "P1"), "SELECT count(*) FROM Datos"), QStringList({"50"}));
    EXPECT_EQ(p.Archivos("F1/M1"), QStringList({"P1.11B", "P1.11D", "P1.mdb"}));
}

// ---- the date correction ----

TEST_F(Datos, TheDateCorrectionExchangesOnlyWhatCanBeExchangedOnce) {
    p.Formato("F1", {}, {"P1", "***"}, {"M1"});
    const QString hoja = p.Hoja("F1", "M1", "P1");
    HojaModelo(hoja, kClave, {});
    {
        ado::Connection c;
        c.Open(ConnStrJET(hoja, kClave));
        const QString q = "INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (?, 1, ?)";
        // The five dates cover the cases. Day 31 and day 25 cannot be months and stay, 12 December
        // exchanges into itself, 5 April becomes 4 May and 7 February becomes 2 July. The odd
        // seconds show that the time is left alone.
        c.Execute(q, {QDateTime(QDate(2012, 3, 31), QTime(23, 59, 59)), "a"});
        c.Execute(q, {QDateTime(QDate(2012, 4, 5), QTime(10, 7, 3)), "b"});
        c.Execute(q, {QDateTime(QDate(2012, 12, 12), QTime(1, 2, 3)), "c"});
        c.Execute(q, {QDateTime(QDate(2012, 5, 25), QTime(4, 5, 6)), "d"});
        c.Execute(q, {QDateTime(QDate(2013, 2, 7), QTime(7, 8, 9)), "e"});
    }
    const QStringList esperado = {"a|2012-03-31 23:59:59", "b|2012-05-04 10:07:03", "c|2012-12-12 01:02:03",
                                  "d|2012-05-25 04:05:06", "e|2013-07-02 07:08:09"};
    const long n = CorrigeFechas(p.e);
    // The result counts combinations, not sheets: "***" is included although no sheet was made for
    // it.
    EXPECT_EQ(n, 2);   // P1 and *** on M1
    EXPECT_EQ(p.Filas(hoja, "SELECT OPERADOR, FECHA FROM Datos ORDER BY OPERADOR"), esperado);
    // One mark in the sheet's log records that the exchange was done.
    EXPECT_EQ(p.Filas(hoja, "SELECT ACCION FROM Log"), QStringList({kMarcaFechas}));
    // A second exchange would turn 4 May back into 5 April. The mark prevents it, so the dates
    // must be the same as after the first call.
    CorrigeFechas(p.e);
    EXPECT_EQ(p.Filas(hoja, "SELECT OPERADOR, FECHA FROM Datos ORDER BY OPERADOR"), esperado);
    EXPECT_TRUE(p.ui.Textos().isEmpty());
}

}  // namespace
}  // namespace kstr
