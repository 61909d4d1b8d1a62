/*
 * Checks that a password written by GrabaArchivoClave is returned intact by LeeArchivoClave, and
 * that the stored line does not show it. Each test works in a temporary plant folder, altering the
 * raw bytes where damage is needed. Reading problems go to the user as messages, while the writer
 * throws.
 */
#include "core/db/ArchivoClave.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kstr;

TEST(ArchivoClave, EveryPasswordComesBackInTheFilesForm) {
    // All 94 characters the format admits, codes 33 to 126; doubled later to test a length of 188.
    QString todos;
    for (int c = 33; c <= 126; ++c) todos += QChar(c);
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KSTRPASS.ZUL";
    for (const QString& clave : {QString("s3cr3t!"), QString("aaaaaaaa"), QString("~"), QString(), todos, todos + todos}) {
        GrabaArchivoClave(ruta, clave);
        const QByteArray b = p.Lee("ZUL/KSTRPASS.ZUL");
        ASSERT_TRUE(b.endsWith("\r\n"));
        const QByteArray linea = b.left(b.size() - 2);
        EXPECT_FALSE(linea.contains('\n'));
        EXPECT_EQ(linea.size(), clave.size() + 2);   // one stored character per password character
        for (char c : linea) EXPECT_TRUE(c >= 33 && c <= 126);
        // Very short passwords are left out: an empty one is contained in any text, and a single
        // character may occur by chance.
        if (clave.size() > 2) {
            EXPECT_FALSE(b.contains(A1252(clave)));
        }
        InteraccionGuion ui;
        EXPECT_EQ(LeeArchivoClave(ruta, ui), clave);
        EXPECT_TRUE(ui.Mostrados.empty());
    }
    // Repeated characters are not stored as repeated characters.
    EXPECT_NE(ProtegeClave("aaaa").count(ProtegeClave("aaaa")[0]), 4);
}

TEST(ArchivoClave, MissingFileGivesAnEmptyPassword) {
    test::PlantaTemporal p;
    InteraccionGuion ui;
    EXPECT_EQ(LeeArchivoClave(p.Zul() + "KSTRPASS.ZUL", ui), "");
    p.Escribe("ZUL/KSTRPASS.ZUL", "[]\r\n");
    EXPECT_EQ(LeeArchivoClave(p.Zul() + "KSTRPASS.ZUL", ui), "");
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST(ArchivoClave, BadStoredCharacterIsReportedAndSkipped) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KSTRPASS.ZUL";
    GrabaArchivoClave(ruta, "abcd");
    QByteArray b = p.Lee("ZUL/KSTRPASS.ZUL");
    b.insert(3, ' ');
    // This index already counts the blank inserted above, so the two bad bytes are separated by
    // one good character. Byte F1 is ñ in Windows-1252, as the second message shows.
    b.insert(5, '\xF1');
    p.Escribe("ZUL/KSTRPASS.ZUL", b);
    InteraccionGuion ui;
    const QString leida = LeeArchivoClave(ruta, ui);
    EXPECT_EQ(leida.size(), 4);
    EXPECT_EQ(leida.left(2), "ab");
    EXPECT_EQ(ui.Textos(), QStringList({"El caracter [ ] no es admitido", QString::fromUtf8("El caracter [ñ] no es admitido")}));
}

TEST(ArchivoClave, WriterRefusesWhatCannotBeStoredOneForOne) {
    test::PlantaTemporal p;
    const QString ruta = p.Zul() + "KSTRPASS.ZUL";
    GrabaArchivoClave(ruta, "previa");
    // A blank is code 32 and ñ lies above 126, so neither fits the stored range.
    for (const QString& mala : {QString("con blanco"), QString::fromUtf8("contraseña")}) {
        try {
            GrabaArchivoClave(ruta, mala);
            ADD_FAILURE() << "accepted";
        } catch (const ErrorVB& e) {
            // The error text must not reveal the password it refuses.
            EXPECT_FALSE(e.Descripcion().contains(mala));
        }
    }
    InteraccionGuion ui;
    EXPECT_EQ(LeeArchivoClave(ruta, ui), "previa");   // the old file stands
}
