#include "core/settings/InitIdioma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
// A group of n lines: item number in characters 1-3, tag in 4-5, text from 9.
QStringList Grupo(const QString& tag, const QStringList& textos) {
    QStringList l;
    for (const QString& t : textos) l << "000" + tag + "   " + t;
    return l;
}

struct Resultado {
    bool ok;
    TablaIdioma t;
    InteraccionGuion ui;
};

void Carga(const test::PlantaTemporal& p, const QByteArray& bytes, const QString& edicion, Resultado& r) {
    p.Escribe("ZUL/KTLang.ZUL", bytes);
    r.ok = InitIdioma(p.Zul(), edicion, r.t, r.ui);
}

// Two languages, three tables: table 1 has a KT item followed by its KV form; table 2 is empty.
QStringList Archivo(const QString& primera = "1") {
    QStringList l{primera, "2", "3", "2", "0"};
    l << Grupo("KT", {"cero", "zero"}) << Grupo("KT", {"uno", "one"}) << "END";
    l << "1" << Grupo("KT", {"kt0", "kt0e"}) << Grupo("KV", {"kv0", "kv0e"}) << Grupo("KT", {"kt1", "kt1e"}) << "END";
    l << "2" << "END";
    return l;
}
}  // namespace

TEST(InitIdioma, HeaderLanguageAndFallbackOrder) {
    struct Caso { int idioma; std::array<int, 6> orden; } casos[] = {
        {1, {2, 3, 4, 5, 6, 7}}, {2, {1, 3, 4, 5, 6, 7}}, {3, {2, 1, 4, 5, 6, 7}}, {4, {5, 2, 1, 3, 6, 7}},
        {5, {4, 2, 1, 3, 6, 7}}, {6, {2, 1, 3, 4, 5, 7}}, {7, {2, 1, 3, 4, 5, 6}},
    };
    for (const auto& c : casos) EXPECT_EQ(OrdenDeIdiomas(c.idioma), c.orden) << c.idioma;
    EXPECT_EQ(OrdenDeIdiomas(8), (std::array<int, 6>{}));

    test::PlantaTemporal p;
    QStringList siete{"3", "0", "0", "7", "0"};
    siete << Grupo("KT", {"a", "b", "c", "d", "e", "f", "g"}) << "END";
    Resultado r;
    Carga(p, CodificaUnicode(siete), "KT", r);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.t.Idioma, 3);
    EXPECT_EQ(r.t.DigitoIdioma, "3");
    EXPECT_EQ(r.t.OrdenIdiomas, (std::array<int, 6>{2, 1, 4, 5, 6, 7}));
    EXPECT_EQ(r.t.OrdenIdiomasTxt[0], "2");
    EXPECT_EQ(r.t.T(0, 0), "c");
    EXPECT_EQ(r.t.Texto(7, 0, 0), "g");
}

TEST(InitIdioma, EditionTagsChooseTheGroups) {
    test::PlantaTemporal p;
    Resultado kt;
    Carga(p, CodificaUnicode(Archivo()), "KT", kt);
    ASSERT_TRUE(kt.ok);
    EXPECT_EQ(kt.t.T(0, 1), "kt0");
    EXPECT_EQ(kt.t.T(1, 1), "kt1");   // the KV group took no number
    EXPECT_EQ(kt.t.Texto(2, 1, 1), "kt1e");
    EXPECT_EQ(kt.t.T(1, 0), "uno");
    EXPECT_EQ(kt.t.T(0, 2), "");      // a table of no items
    Resultado kv;
    Carga(p, CodificaUnicode(Archivo()), "KV", kv);
    ASSERT_TRUE(kv.ok);
    EXPECT_EQ(kv.t.T(0, 1), "kv0");
    EXPECT_EQ(kv.t.Texto(2, 0, 1), "kv0e");
    EXPECT_EQ(kv.t.T(1, 1), "kt1");
    EXPECT_TRUE(kt.ui.Mostrados.empty());
}

TEST(InitIdioma, BrokenFilesEndTheStartWithTheirMessage) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KTLang.ZUL";
    QByteArray sinMarca = CodificaUnicode(Archivo()).mid(2);
    QStringList fueraDeOrden = Archivo();
    fueraDeOrden[fueraDeOrden.indexOf("1", 5)] = "4";
    QStringList sinEnd = Archivo();
    sinEnd.removeLast();
    QStringList demasiados{"1", "0", "0", "2", "0"};
    demasiados << Grupo("KT", {"a", "b"}) << Grupo("KT", {"c", "d"}) << "END";
    struct Caso { const char* nombre; QByteArray bytes; QString mensaje; } casos[] = {
        {"no byte-order mark", sinMarca, ruta + " must be Unicode"},
        {"table out of order", CodificaUnicode(fueraDeOrden), p.Zul() + "KTLANG.ZUL Incorrecto\n\n1 <> 4"},
        {"table missing at the end", CodificaUnicode(Archivo().mid(0, Archivo().size() - 2)),
         p.Zul() + "KTLANG.ZUL Incorrecto\n\n2 <> "},
        {"ends inside a table", CodificaUnicode(sinEnd), "the file ends inside table 2"},
        {"more items than the header", CodificaUnicode(demasiados), "has more items than 1"},
        {"header not a number", CodificaUnicode({"1", "x", "0", "2"}), "line 2: [x]"},
        {"header far too large", CodificaUnicode({"1", "9999", "99999", "7"}), "the file is damaged"},
    };
    for (const auto& c : casos) {
        Resultado r;
        Carga(p, c.bytes, "KT", r);
        EXPECT_FALSE(r.ok) << c.nombre;
        ASSERT_EQ(r.ui.Mostrados.size(), 1u) << c.nombre;
        EXPECT_TRUE(r.ui.Mostrados[0].texto.contains(c.mensaje))
            << c.nombre << ": " << r.ui.Mostrados[0].texto.toStdString();
        EXPECT_EQ(r.ui.Mostrados[0].estilo & 0x70, mb::Critical);
    }
}

TEST(InitIdioma, FirstLineThatIsNoLanguageFallsBackToTheFirst) {
    test::PlantaTemporal p;
    for (const char* primera : {"9", "x", "", "3"}) {   // the file has two languages
        Resultado r;
        Carga(p, CodificaUnicode(Archivo(primera)), "KT", r);
        ASSERT_TRUE(r.ok) << primera;
        EXPECT_EQ(r.t.Idioma, 1) << primera;
        EXPECT_TRUE(r.ui.Mostro("is not a language number")) << primera;
    }
}

TEST(InitIdioma, ShippedFileHoldsTheQuotedTexts) {
    test::PlantaTemporal p;
    InteraccionGuion ui;
    for (int idioma : {1, 2}) {
        GrabaIdiomaActual(p.Zul() + "KTLang.ZUL", idioma);
        TablaIdioma t;
        ASSERT_TRUE(InitIdioma(p.Zul(), "KT", t, ui));
        EXPECT_EQ(t.Idiomas(), 7);
        struct Item { int item, tabla; } items[] = {{7, 0}, {75, 0}, {90, 0}, {0, 2}, {4, 2}, {6, 5}, {7, 5},
                                                    {16, 4}, {0, 44}, {87, 44}, {0, 90}, {1, 90}, {2, 90}, {3, 90}};
        for (const auto& i : items) EXPECT_FALSE(t.T(i.item, i.tabla).isEmpty()) << i.item << "/" << i.tabla;
        for (int k = 1; k <= 7; ++k) EXPECT_FALSE(t.Texto(k, 8 + k - 1, 0).isEmpty());
    }
    TablaIdioma t;
    ASSERT_TRUE(InitIdioma(p.Zul(), "KT", t, ui));
    EXPECT_EQ(t.Texto(1, 8, 0), QString::fromUtf8("Español"));
    EXPECT_EQ(t.Texto(3, 10, 0), QString::fromUtf8("Português"));
    EXPECT_EQ(t.Texto(1, 0, 2), "Aceptar");
    EXPECT_EQ(t.Texto(2, 0, 2), "OK");
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST(ArchivoUnicode, LinesWithoutCrLfAndTheMark) {
    test::PlantaTemporal p;
    QByteArray b = CodificaUnicode({QString::fromUtf8("Año"), "b\rc", ""});
    b += QByteArray("z\0", 2);   // last line without line end
    p.Escribe("ZUL/u.txt", b);
    ArchivoUnicode f;
    EXPECT_EQ(OpenUnicode(p.Zul() + "u.txt", f), "OK");
    EXPECT_EQ(LineInputUnicode(f), QString::fromUtf8("Año"));
    EXPECT_EQ(LineInputUnicode(f), "bc");
    EXPECT_EQ(LineInputUnicode(f), "");
    EXPECT_FALSE(f.Fin());
    EXPECT_EQ(LineInputUnicode(f), "z");
    EXPECT_TRUE(f.Fin());
    EXPECT_EQ(LineInputUnicode(f), "");
    f.Cierra();
    p.Escribe("ZUL/a.txt", "AB");
    EXPECT_EQ(OpenUnicode(p.Zul() + "a.txt", f), QString::number(0x4241));
    p.Escribe("ZUL/v.txt", QByteArray());
    EXPECT_EQ(OpenUnicode(p.Zul() + "v.txt", f), "0");
    EXPECT_THROW(OpenUnicode(p.Zul() + "falta.txt", f), ErrorVB);
}

TEST(ArchivoUnicode, WritingLinesAndTheLanguageDigit) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KTLang.ZUL";
    const QByteArray antes = p.Lee("ZUL/KTLang.ZUL");
    GrabaIdiomaActual(ruta, 5);
    const QByteArray despues = p.Lee("ZUL/KTLang.ZUL");
    ASSERT_EQ(despues.size(), antes.size());
    EXPECT_EQ(despues.mid(2, 2), QByteArray("5\0", 2));
    EXPECT_EQ(despues.left(2), antes.left(2));
    EXPECT_EQ(despues.mid(4), antes.mid(4));

    p.Escribe("ZUL/w.txt", QByteArray("\xFF\xFE", 2));
    ArchivoUnicode f;
    ASSERT_EQ(OpenUnicode(p.Zul() + "w.txt", f, true), "OK");
    GrabaLineaUni(f, QString::fromUtf8("Planta Ñ"));
    f.Cierra();
    EXPECT_EQ(DecodificaUnicode(p.Lee("ZUL/w.txt")), QStringList{QString::fromUtf8("Planta Ñ")});
    EXPECT_EQ(p.Lee("ZUL/w.txt").right(4), QByteArray("\r\0\n\0", 4));

    p.Escribe("ZUL/ansi.txt", "1\r\n2\r\n");
    EXPECT_THROW(GrabaIdiomaActual(p.Zul() + "ansi.txt", 2), ErrorVB);
    EXPECT_EQ(p.Lee("ZUL/ansi.txt"), "1\r\n2\r\n");
}

TEST(ArchivoUnicode, ReadingNeedsNoWritePermission) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KTLang.ZUL";
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    ArchivoUnicode f;
    EXPECT_EQ(OpenUnicode(ruta, f), "OK");
    f.Cierra();
    InteraccionGuion ui;
    TablaIdioma t;
    EXPECT_TRUE(InitIdioma(p.Zul(), "KT", t, ui));
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner);
}
