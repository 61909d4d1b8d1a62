// Reading the old binary catalog files: which records count, and how fields decode.
#include "converter/legacy/CatalogoDat.h"
#include "tests/converter/datos/ArchivosDatPrueba.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using prueba::ArchivoDatPrueba;

// Drains the reader and returns the record numbers it yields, so a test can see both how many
// records came out and which ones were skipped. `corto` is asked for only after the last record,
// when the reader has met the end.
std::vector<qint64> Leidos(const QString& carpeta, const QString& tabla, bool* corto = nullptr) {
    InteraccionGuion ui;
    EntornoDat e;
    e.ui = &ui;
    LectorDat l(carpeta + "/KT" + tabla + ".DAT", *TablaDatDe(tabla), e);
    std::vector<qint64> r;
    while (auto reg = l.Siguiente()) r.push_back(reg->indice);
    if (corto) *corto = l.Corto();
    return r;
}

TEST(LectorDat, TheHeaderCountsTheRecordsItself) {
    QTemporaryDir dir;
    // The count in the header includes the header record itself: "12" yields records 1 to 11 and
    // "1" or blanks yield none. "3.6" rounds to 4 and so gives 3. With "10" and only 4 records the
    // reader returns those 4 and reports itself short.
    struct Caso {
        QByteArray cabecera;
        int registros, sobran;
        std::vector<qint64> esperados;
        bool corto;
    } casos[] = {
        {"    12", 19, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false},   // 20 records in the file
        {"     1", 5, 0, {}, false},
        {"      ", 5, 0, {}, false},
        {"  3.6 ", 5, 0, {1, 2, 3}, false},                                 // to the nearest whole number
        {"    10", 4, 0, {1, 2, 3, 4}, true},                               // the file ends first
        {"     3", 2, 4, {1, 2}, false},                                    // blank records after the count
    };
    for (const auto& k : casos) {
        ArchivoDatPrueba a("EST");
        for (int i = 1; i <= k.registros; ++i) a.Registro({{1, QByteArray::number(i)}});
        a.Graba(dir.path(), k.cabecera, k.sobran);
        bool corto = false;
        EXPECT_EQ(k.esperados, Leidos(dir.path(), "EST", &corto)) << k.cabecera.constData();
        EXPECT_EQ(k.corto, corto) << k.cabecera.constData();
    }
}

TEST(LectorDat, OnlyAnUpperCaseAIsLive) {
    QTemporaryDir dir;
    ArchivoDatPrueba a("EST");
    // The 'A' records are the first and the fifth, and they come back as 1 and 5: skipped records
    // still use up their number.
    for (char estado : {'A', 'a', ' ', 'B', 'A', '*'}) a.Registro({{1, "E"}}, estado);
    a.Graba(dir.path());
    EXPECT_EQ((std::vector<qint64>{1, 5}), Leidos(dir.path(), "EST"));
}

TEST(RegistroDat, FieldsDecodeAsTheLayoutsSay) {
    RegistroDat r;
    // Field positions are byte offsets with the status byte 'X' at 0, so the number " -1.5   "
    // starts at 1, "12,5  " at 9, the blanks at 15 and the word at 20. A comma ends the number
    // (12), and blanks or a letter give 0.
    r.bytes = QByteArray("X") + " -1.5   " + "12,5  " + "     " + "  palabra   ";
    const std::tuple<int, int, double> numeros[] = {{1, 8, -1.5}, {9, 6, 12}, {15, 5, 0}, {0, 1, 0}, {1, 3, -1}};
    for (const auto& [desde, ancho, valor] : numeros)
        EXPECT_DOUBLE_EQ(valor, r.Numero(desde, ancho)) << desde << "," << ancho;
    EXPECT_EQ("palabra", r.Texto(20, 12));
    EXPECT_EQ("  palabra   ", r.TextoEntero(20, 12));
    EXPECT_EQ(" -1.5   ", r.Clave(8));
    // The literal is split because a hex escape takes in every hex digit after it, and the next
    // letter, 'A', is one.
    r.bytes = QByteArray("A\xD1" "ANDU", 6);
    EXPECT_EQ("ÑANDU", r.Texto(1, 5));   // one byte per character, Windows-1252
}

}  // namespace
}  // namespace kstr
