// A new sheet made from the model and filled from the legacy record files of the three
// layouts; the files renamed once imported; a failed import leaves no sheet behind.
#include "core/HojaPrueba.h"

#include "core/sheet/ImportaLegado.h"
#include "platform/Texto.h"

#include <QFileInfo>

using namespace kstr;
using test::HojaPrueba;

namespace {

// Legacy files of one layout, written byte by byte as the old program wrote them.
struct Legado {
    // One column of the old file: its name as the header spells it, and its width code.
    struct Campo {
        QString nombre;
        char codigo = '1';
    };
    QString etiqueta;   // "", "011", "015", or "KDR" (only through the path)
    std::vector<Campo> campos;
    std::vector<QByteArray> muestras;

    // Any tag other than the two named here takes the geometry of the first layout, even an
    // unknown one such as "099". A test can so write a well-formed file under a tag that the
    // importer does not know.
    bool A() const { return etiqueta != "015" && etiqueta != "KDR"; }
    int Paso() const { return etiqueta == "KDR" ? 8 : 7; }
    int Primero() const { return A() ? 23 : 25; }
    // Sums the bytes before the first field, the fields and the closing CR LF. One field gives 7 +
    // 24 = 31 bytes in the first layout and 8 + 26 = 34 under "KDR". In "015", a field with code
    // '2' and one with code '1' give 24 + 14 + 7 + 2 = 47.
    int Largo() const {
        const int n = int(campos.size());
        if (A()) return 7 * n + 24;
        if (etiqueta == "KDR") return 8 * n + 26;
        int a = 24;
        for (const auto& c : campos) a += c.codigo <= '1' ? 7 : 7 * (c.codigo - '0');
        return a + 2;
    }
    // Byte of each field's value (from 1).
    std::vector<int> Posiciones() const {
        // In "015", codes '2' and '1' give positions 25 and 39, as the double field pushes the
        // next one 14 bytes on. Header and samples both use these positions, so each name stands
        // over its values.
        std::vector<int> r;
        int p = Primero();
        for (const auto& c : campos) {
            r.push_back(p);
            p += Paso() + (c.codigo > '1' ? 7 : 0);
        }
        return r;
    }
    // Text that would run past the end of the record is cut, so the record length never changes.
    // Shorter text leaves the blanks that were there.
    static void Pon(QByteArray& r, int byte1, const QByteArray& v) {
        for (int i = 0; i < v.size() && byte1 - 1 + i < r.size(); ++i) r[byte1 - 1 + i] = v[i];
    }
    // A sample: date text, shift character, operator, note index, then one value per field.
    void Muestra(const QByteArray& fecha, char turno, const QByteArray& oper, int nota, const std::vector<QByteArray>& v) {
        QByteArray r(Largo(), ' ');
        Pon(r, 1, fecha);
        // The date takes 10 bytes with a two-digit year and 12 with a four-digit one, so the shift
        // falls on byte 11 or 13. Operator and note index keep the same distance from it in both
        // cases.
        const int t = A() ? 11 : 13;
        r[t - 1] = turno;
        Pon(r, t + 1, oper);
        Pon(r, t + 7, QByteArray::number(nota).rightJustified(5, ' '));
        const auto pos = Posiciones();
        for (size_t i = 0; i < v.size(); ++i) Pon(r, pos[i], v[i]);
        r[r.size() - 2] = '\r', r[r.size() - 1] = '\n';
        muestras.push_back(r);
    }
    // The header counts itself as a record, so two samples are announced as 3. A `cuenta` of 0 or
    // more is written instead, without touching the records that follow.
    QByteArray Datos(long cuenta = -1) const {
        QByteArray h(Largo(), ' ');
        Pon(h, 1, QByteArray::number(qlonglong(cuenta >= 0 ? cuenta : long(muestras.size()) + 1)).rightJustified(6, ' '));
        Pon(h, 7, QByteArray::number(qlonglong(campos.size())).rightJustified(3, ' '));
        // A "KDR" file carries the tag "015", so its header cannot tell the two layouts apart;
        // only the folder does.
        Pon(h, 10, A1252(etiqueta == "KDR" ? "015" : etiqueta));
        const auto pos = Posiciones();
        for (size_t i = 0; i < campos.size(); ++i) {
            Pon(h, pos[i], A1252(campos[i].nombre.leftJustified(6, ' ')));
            h[pos[i] - 1 + 6] = campos[i].codigo;
        }
        h[h.size() - 2] = '\r', h[h.size() - 1] = '\n';
        QByteArray r = h;
        for (const auto& m : muestras) r += m;
        return r;
    }
    int LargoNota() const { return A() ? 52 : etiqueta == "KDR" ? 72 : 1000; }
    // The first record holds the number of records, itself included, so the first note is record
    // 2. Samples therefore point to 2 for the first note, 3 for the second and 0 for none.
    QByteArray Notas(const QStringList& notas) const {
        QByteArray r(LargoNota(), ' ');
        Pon(r, 1, QByteArray::number(qlonglong(notas.size()) + 1).rightJustified(5, ' '));
        for (const QString& n : notas) {
            QByteArray x(LargoNota(), ' ');
            Pon(x, 1, A1252(n));
            r += x;
        }
        return r;
    }
};

struct Importacion : ::testing::Test {
    // The paths are built here from `t.c.DirDatos`, so a test that moves that folder must do it
    // before this call. Calling it again with another product points the fixture at a new sheet.
    void Prepara(const QString& producto = "P1") {
        t.Columnas({{"DIAM", "V", 9}, {"NXX", "V", 9}, {"XFECHA", "D", 14}, {"NOTA", "D", 14}, {"SOLA", "V", 9}});
        destino = t.Ubica(producto);
        datos = ArchivoLegado(t.c, "F1", "M1", producto, 'd');
        notas = ArchivoLegado(t.c, "F1", "M1", producto, 'b');
    }
    // Both files are closed by the time this returns, `g` through its destructor, so the importer
    // finds all the bytes on disk.
    void Escribe(const Legado& l, const QStringList& n) {
        QFile f(datos);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(l.Datos());
        f.close();
        QFile g(notas);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(l.Notas(n));
    }
    // Answers true both when the sheet is made and when it was already there, so tests look at the
    // rows and messages as well.
    bool Importa() { return Version2012OK(destino, datos, notas, t.h, t.datos, t.e); }
    QString Carpeta() const { return t.c.DirDatos + "F1/M1/"; }

    HojaPrueba t;
    QString destino, datos, notas;
};

}  // namespace

TEST_F(Importacion, LayoutAImportsDatesShiftsNotesAndValuesThenRenamesTheFiles) {
    Prepara();
    Legado l;
    l.etiqueta = "011";
    // N and FECHA are also names of the sheet's own columns, so their values are expected in NXX
    // and XFECHA. OTRO has no column and is dropped; SOLA has no field and stays null.
    l.campos = {{"DIAM"}, {"N"}, {"FECHA"}, {"NOTA"}, {"OTRO"}};
    // Day, month, two-digit year, hour and minute: "0503991435" is 1999-03-05 14:35, while year
    // "01" below becomes 2001.
    l.Muestra("0503991435", '1', "ANA", 2, {"  10.02", "      5", "abc", "ok", "9"});
    l.Muestra("0503011435", '3', "LUIS", 3, {"     xx", "", "", "", ""});
    l.Muestra("3213991435", '2', "EVA", 0, {"1"});
    // Note 9 lies beyond the two notes written, so the row comes in without one. The decimal comma
    // of "1,5" is read as a point.
    l.Muestra("0603011500", '2', "EVA", 9, {"1,5"});
    Escribe(l, {"*PARO", "  nota libre  "});

    EXPECT_TRUE(Importa());
    ASSERT_GE(t.ui.Mostrados.size(), 1u);
    EXPECT_EQ(t.ui.Mostrados[0].titulo, "[0.5]");
    EXPECT_EQ(t.ui.Mostrados[0].texto, datos + "\n" + notas + "\n\n[0.56] 011\n\n[0.57]");
    // N runs without a gap: the sample dated 32/13 is left out and the fourth one becomes row 3.
    // The note "*PARO" turns into "(PARO)", and the blanks around the other note are trimmed.
    EXPECT_EQ(t.Filas("SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, NXX, XFECHA, NOTA, SOLA FROM Datos ORDER BY N"),
              QStringList({"1|1999-03-05 14:35|1|ANA|(PARO)|0|10.02|5|abc|ok|~",
                           "2|2001-03-05 14:35|3|LUIS|nota libre|0|~|~|~|~|~",
                           "3|2001-03-06 15:00|2|EVA|~|0|1.5|~|~|~|~"}));
    // One closing report of what could not be read: the value "xx" and the row dated 32/13.
    ASSERT_EQ(t.ui.Textos().size(), 2);
    // The row numbers in the report are records of the file, header included: "xx" is in the
    // second sample, hence Row 3, and the bad date in the third, hence Row 4.
    const QString fin = t.ui.Textos()[1];
    EXPECT_TRUE(fin.startsWith("Module1. Version2012OK.\n\n" + datos + "\n\n[91.1] 1\n[91.2] 1\n\nRow 3\n")) << fin.toStdString();
    EXPECT_TRUE(fin.contains("Row 4\n3213991435"));
    EXPECT_FALSE(QFileInfo::exists(datos));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + "P1.11D"));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + "P1.11B"));

    // A second open finds the sheet and imports nothing again.
    t.ui.Limpia();
    EXPECT_TRUE(Importa());
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos"), QStringList({"3"}));
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST_F(Importacion, LayoutBReadsWideFieldsDayAndNightShiftsAndLongNotes) {
    Prepara("P123456789");
    Legado l;
    l.etiqueta = "015";
    // Code '2' gives NOTA 14 bytes, exactly the length of "texto de 14 c.", so a reader using
    // single cells would cut the text and misplace DIAM.
    l.campos = {{"NOTA", '2'}, {"DIAM"}};
    // Dates run from year to minute here. The letters D and N become shifts 1 and 2, and a digit
    // is kept as it is.
    l.Muestra("202403051435", 'D', "ANA", 2, {"texto de 14 c.", "  3.25"});
    l.Muestra("202403052210", 'N', "LUIS", 0, {"", "4"});
    l.Muestra("202403060600", '3', "EVA", 0, {"", "5"});
    // The note has 5 + 990 + 4 = 999 characters in a record of 1000 bytes. 998 are expected back,
    // so the last "y" is not imported.
    Escribe(l, {QString("nota ") + QString(990, 'x') + "yyyy"});
    // The name keeps eight characters of the product, and the other two follow the extension
    // letter. They must survive the renaming, as in "P1234567.15D89".
    EXPECT_TRUE(datos.endsWith("/P1234567.d89"));

    EXPECT_TRUE(Importa());
    const QStringList f = t.Filas("SELECT FECHA, TURNO, OPERADOR, NOTA, DIAM, length(BITACORA) FROM Datos ORDER BY N");
    EXPECT_EQ(f, QStringList({"2024-03-05 14:35|1|ANA|texto de 14 c.|3.25|998", "2024-03-05 22:10|2|LUIS|~|4|~",
                              "2024-03-06 06:00|3|EVA|~|5|~"}));
    EXPECT_EQ(t.ui.Textos().size(), 1);   // only the question
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + "P1234567.15D89"));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + "P1234567.15B89"));
}

TEST_F(Importacion, AFolderNamedKaldorinaIsReadWithItsOwnLayout) {
    // The folder name selects the layout, and it has to be set before Prepara builds the paths.
    t.c.DirDatos = t.cat.Planta().Ruta("Kaldorina/");
    Prepara();
    Legado l;
    l.etiqueta = "KDR";
    l.campos = {{"DIAM"}, {"SOLA"}};
    // "12345.67" fills the whole 8-byte cell, so reading it with the 7-byte step of the other
    // layouts would lose its last digit.
    l.Muestra("202401020304", 'N', "ANA", 2, {"12345.67", "1"});
    // The leading asterisk is kept in this layout, whereas the first layout turns it into
    // parentheses.
    Escribe(l, {"*no se toma como paréntesis"});
    EXPECT_TRUE(Importa());
    EXPECT_TRUE(t.ui.Mostrados[0].texto.contains("[0.56] KDR"));
    EXPECT_EQ(t.Filas("SELECT FECHA, TURNO, BITACORA, DIAM, SOLA FROM Datos"),
              QStringList({"2024-01-02 03:04|2|*no se toma como paréntesis|12345.67|1"}));
    EXPECT_TRUE(QFileInfo::exists(Carpeta() + "P1.15D"));
}

TEST_F(Importacion, NoLegacyFileOrNoRecordsGiveAnEmptySheetWithTheColumns) {
    Prepara();
    // Without legacy files the user is asked first, and cancelling must leave no sheet behind.
    t.ui.Responde(Respuesta::Cancel);
    EXPECT_FALSE(Importa());
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(t.ui.Textos(), QStringList({destino + "\n\n[0.40]"}));

    t.ui.Limpia();
    EXPECT_TRUE(Importa());
    // The first six columns are the fixed ones (N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS); only
    // those made from the model are compared.
    EXPECT_EQ(t.Estructura("Datos").mid(6),
              QStringList({"DIAM:DOUBLE", "NXX:DOUBLE", "XFECHA:TEXT(14)", "NOTA:TEXT(14)", "SOLA:DOUBLE"}));
    EXPECT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(t.cat.Planta().Ruta("MDBBASICA.MDB")));   // made when missing

    // A data file that holds no records: an empty sheet, without asking.
    Prepara("P2");
    Legado l;
    l.campos = {{"DIAM"}};
    QFile f(datos);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The count is forced to 0, as an empty list of samples would otherwise announce 1, the header
    // itself. The file keeps its old name afterwards.
    f.write(l.Datos(0));
    f.close();
    t.ui.Limpia();
    EXPECT_TRUE(Importa());
    EXPECT_TRUE(t.ui.Mostrados.empty());
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos"), QStringList({"0"}));
    EXPECT_TRUE(QFileInfo::exists(datos));
}

TEST_F(Importacion, AnImportThatFailsHalfWayLeavesNoSheetAndKeepsTheLegacyNames) {
    Prepara();
    Legado l;
    l.campos = {{"DIAM"}};
    // Enough samples for the progress call at 500 to come while rows are still pending.
    for (int i = 0; i < 700; ++i) l.Muestra("0503991435", '1', "ANA", 0, {QByteArray::number(i)});
    Escribe(l, {});
    // The progress hook is the way to break the import in the middle: the error thrown from it
    // passes through the importer's own clean-up.
    t.e.Avance = [](const QString& paso) {
        if (paso == "500") throw ErrorVB(err::DiscoNoPreparado, "Disk not ready", "kstr");
    };
    EXPECT_FALSE(Importa());
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_TRUE(QFileInfo::exists(datos));
    EXPECT_TRUE(QFileInfo::exists(notas));
    ASSERT_EQ(t.ui.Textos().size(), 2);
    EXPECT_EQ(t.ui.Textos()[1], "Module1. Version2012OK.\n\nkstr\n71.- Disk not ready\n\nRow 500");
    // The busy state has to be undone on the failing path too.
    EXPECT_EQ(t.ui.nivelOcupado, 0);

    // Once the cause is gone the same files import whole.
    t.e.Avance = nullptr;
    t.ui.Limpia();
    EXPECT_TRUE(Importa());
    // The values are 0 to 699, which add up to 699 * 700 / 2 = 244650, so a lost or repeated row
    // would show.
    EXPECT_EQ(t.Filas("SELECT count(*), sum(DIAM) FROM Datos"), QStringList({"700|244650"}));
}

TEST_F(Importacion, AnUnknownVersionTagMakesTheSheetAndLeavesTheFiles) {
    Prepara();
    Legado l;
    // An unknown tag is no failure: the call answers true with an empty sheet, and the data file
    // is neither read into it nor renamed.
    l.etiqueta = "099";
    l.campos = {{"DIAM"}};
    l.Muestra("0503991435", '1', "ANA", 0, {"1"});
    Escribe(l, {});
    EXPECT_TRUE(Importa());
    EXPECT_EQ(t.Filas("SELECT count(*) FROM Datos"), QStringList({"0"}));
    EXPECT_TRUE(QFileInfo::exists(datos));
}

TEST_F(Importacion, AMissingFolderIsReportedWithTheTarget) {
    Prepara();
    // Only the target moves to a folder that does not exist. The first text is the question about
    // the missing legacy files, the second the error.
    destino = t.c.DirDatos + "F9/M9/P1.mdb";
    EXPECT_FALSE(Importa());
    ASSERT_EQ(t.ui.Textos().size(), 2);
    EXPECT_TRUE(t.ui.Textos()[1].startsWith("Module1. Version2012OK.\n\nkstr\n76.- "));
    EXPECT_TRUE(t.ui.Textos()[1].endsWith("\n" + destino));
}

TEST(NombresLegado, TheFirstDotLetterOfTheNameTakesTheNewExtension) {
    // Only the file name is searched, whatever its case, so the ".d" of the folder "/a.d" stays.
    // What follows the letter is kept, and a name without it comes back unchanged.
    EXPECT_EQ(NombreImportado("/a.d/F1/P1.d", ".D", ".11D"), "/a.d/F1/P1.11D");
    EXPECT_EQ(NombreImportado("/x/P1234567.d89", ".D", ".15D"), "/x/P1234567.15D89");
    EXPECT_EQ(NombreImportado("/x/P1.B", ".B", ".11B"), "/x/P1.11B");
    EXPECT_EQ(NombreImportado("/x/P1", ".B", ".11B"), "/x/P1");
    // The tag is trimmed and its case ignored. No tag means the first layout, while an unlisted
    // number such as "013" has none.
    EXPECT_EQ(DisenoDe(" 012"), DisenoLegado::A);
    EXPECT_EQ(DisenoDe(""), DisenoLegado::A);
    EXPECT_EQ(DisenoDe("015"), DisenoLegado::B);
    EXPECT_EQ(DisenoDe("kdr"), DisenoLegado::C);
    EXPECT_EQ(DisenoDe("013"), DisenoLegado::Ninguno);
}
