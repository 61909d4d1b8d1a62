/*
 * Checks the conversion of text to code page 1252 and UTF-16 bytes and back, the reading and
 * writing of comma-separated items, the prompts answered from a script, and the error report text.
 * The reader hands out items in order, so each expectation depends on the calls before it. The
 * writer's file is compared byte for byte and then opened again under other letter cases.
 */
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(Texto, Cp1252RoundTripAndHoles) {
    QByteArray b("\x80\xE1\xF1\x9C?", 5);
    QString s = Desde1252(b);
    EXPECT_EQ(s, QString::fromUtf8("€áñœ?"));
    EXPECT_EQ(A1252(s), b);
    // A character that the code page lacks becomes a question mark.
    EXPECT_EQ(A1252(QString::fromUtf8("漢")), QByteArray("?"));
}

TEST(Texto, SequentialItemsAcrossCommasLinesAndQuotes) {
    // Blanks around an item are dropped, while a comma inside quotes belongs to the item.
    auto l = LectorSecuencial::DeTexto("\"E\"\r\n  12 , \"a,b\" ,x y \r\n-1\r\n\r\n\"\"\r\n3.5");
    EXPECT_EQ(l.Texto(), "E");
    EXPECT_EQ(l.Entero(), 12);
    EXPECT_EQ(l.Texto(), "a,b");
    EXPECT_EQ(l.Texto(), "x y");
    // The item here is -1, which reads as true.
    EXPECT_TRUE(l.Booleano());
    EXPECT_EQ(l.Texto(), "");   // the empty line is an empty item
    EXPECT_EQ(l.Texto(), "");   // the quoted empty text
    EXPECT_DOUBLE_EQ(l.Doble(), 3.5);
    EXPECT_TRUE(l.Fin());
    try {
        l.Texto();
        FAIL();
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::FinDeArchivo);
    }
}

TEST(Texto, NonNumericItemIsTypeMismatch) {
    auto l = LectorSecuencial::DeTexto("abc\r\n");
    EXPECT_THROW(l.Entero(), ErrorVB);
}

TEST(Texto, WriterIsAtomicAndCaseInsensitiveLookup) {
    test::PlantaTemporal p(true);
    EscritorSecuencial w;
    w.Texto("E").Entero(5).Campos({EscritorSecuencial::Cita("II"), "1.5"});
    w.Graba(p.Ruta("GRAF.ZUL"));
    EXPECT_EQ(p.Lee("GRAF.ZUL"), QByteArray("\"E\"\r\n5\r\n\"II\",1.5\r\n"));
    EXPECT_EQ(BuscaArchivo(p.Ruta("graf.zul")), p.Ruta("GRAF.ZUL"));
    LectorSecuencial l(p.Ruta("Graf.Zul"));
    EXPECT_EQ(l.Texto(), "E");
}

TEST(Texto, UnicodeLines) {
    QByteArray b = CodificaUnicode({"3", QString::fromUtf8("Año")});
    EXPECT_EQ(b.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(DecodificaUnicode(b), QStringList({"3", QString::fromUtf8("Año")}));
}

TEST(Interaccion, ScriptAnswersAndDefaults) {
    InteraccionGuion g;
    // Nothing is queued yet, so the default button answers: the second of OK and Cancel.
    EXPECT_EQ(g.Mensaje("a", mb::OKCancel | mb::DefaultButton2), Respuesta::Cancel);
    g.Responde(Respuesta::OK);
    EXPECT_EQ(g.Mensaje("b", mb::OKCancel), Respuesta::OK);
    g.Escribe("secreto");
    SolicitudEntrada s;
    s.prompt = "Clave";
    s.passwordChar = "*";
    auto r = g.Entrada(s);
    EXPECT_TRUE(r.aceptado);
    EXPECT_EQ(r.texto, "secreto");
    // The one queued text is used up, so the second prompt counts as cancelled.
    EXPECT_FALSE(g.Entrada(s).aceptado);
    EXPECT_FALSE(g.Mostro("secreto"));
    EXPECT_EQ(g.Textos(), QStringList({"a", "b"}));
}

TEST(ErrorVB, ReportBlock) {
    ErrorVB e(3031, "Not a valid password.", "Microsoft JET Database Engine");
    EXPECT_EQ(TextoError("Module1. OpenDBOK.", e),
              "Module1. OpenDBOK.\n\nMicrosoft JET Database Engine\n3031.- Not a valid password.");
}
