// The conversation with an item server in place of DDE, against the suite's item server
// (tools/dde-items) started for real on a local socket.
#include "platform/ErrorVB.h"
#include "platform/dde/Conversacion.h"
#include "support/ServidorItems.h"

#include <QLocalServer>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::dde;

namespace {

// The number of the ErrorVB that `f` throws; 0 when it throws none.
template <class F>
long Numero(F&& f) {
    try { f(); } catch (const ErrorVB& e) { return e.Numero(); }
    return 0;
}

}  // namespace

TEST(ProtocoloDde, FieldsComeBackAsTheyWent) {
    const QStringList casos[] = {
        {"POKE", "Valor C", "C"},
        {"VALUE", "12.5\r\n"},
        {"SET", "a\tb", "back\\slash", "línea\nnueva", ""},
    };
    for (const QStringList& c : casos) {
        const QByteArray l = LineaProtocolo(c);
        EXPECT_TRUE(l.endsWith('\n'));
        EXPECT_EQ(l.count('\n'), 1) << l.toStdString();
        EXPECT_EQ(PartesProtocolo(l.chopped(1)), c) << l.toStdString();
    }
}

TEST(ProtocoloDde, AnApplicationNameNeverReachesAnotherPath) {
    qputenv("KSTR_DDE", "/run/kstr");
    EXPECT_EQ(RutaServidor("Excel"), "/run/kstr/kstr-dde-excel");
    EXPECT_EQ(RutaServidor("plc_2.a-b"), "/run/kstr/kstr-dde-plc_2.a-b");
    for (const char* malo : {"", "../x", "a/b", "x y", ".oculto", "a|b"}) EXPECT_TRUE(RutaServidor(malo).isEmpty()) << malo;
    EXPECT_TRUE(RutaServidor(QString(65, 'a')).isEmpty());
}

TEST(ConversacionDde, RequestsPokesAndEnds) {
    test::ServidorItems s("PLC");
    ASSERT_TRUE(s.Arranca({"Linea1\tValor\t12.5", "Linea1\tVacio", "Linea1\tRaro\tcon\\ttab"}));
    Conversacion c;
    c.Inicia("PLC|Linea1");
    EXPECT_EQ(c.Pide("Valor"), "12.5\r\n");
    EXPECT_EQ(c.Pide("valor"), "12.5\r\n");   // names without letter case
    EXPECT_EQ(c.Pide("Vacio"), "\r\n");
    EXPECT_EQ(c.Pide("Raro"), "con\ttab\r\n");
    c.Envia("Vacio", "C");
    EXPECT_EQ(c.Pide("Vacio"), "C\r\n");
    // The plant's program feeds a new value while the conversation is open.
    ASSERT_TRUE(s.Pon("Linea1", "Valor", "13"));
    EXPECT_EQ(c.Pide("Valor"), "13\r\n");
    // An unknown item is refused and the conversation goes on.
    EXPECT_EQ(Numero([&] { c.Pide("NoHay"); }), dde::err::Rehusada);
    EXPECT_TRUE(c.Abierta());
    c.Termina();
    EXPECT_FALSE(c.Abierta());
    EXPECT_EQ(Numero([&] { c.Pide("Valor"); }), dde::err::SinCanal);
    EXPECT_EQ(s.Pokes(), QStringList({"Linea1 Vacio C"}));
}

TEST(ConversacionDde, EachFailureHasItsNumber) {
    test::ServidorItems s("PLC");
    ASSERT_TRUE(s.Arranca({"Linea1\tValor\t1"}));
    Conversacion c(300);
    EXPECT_EQ(Numero([&] { c.Inicia("PLC|NoHay"); }), dde::err::Rehusada);
    EXPECT_EQ(Numero([&] { c.Inicia("OTRO|Linea1"); }), dde::err::SinRespuesta);
    EXPECT_EQ(Numero([&] { c.Inicia("PLC"); }), dde::err::SinRespuesta);   // no topic
    EXPECT_EQ(Numero([&] { c.Inicia("../PLC|Linea1"); }), dde::err::SinRespuesta);
    s.Para();
    EXPECT_EQ(Numero([&] { c.Inicia("PLC|Linea1"); }), dde::err::SinRespuesta);
    // A server that takes the connection and never answers.
    QLocalServer mudo;
    QLocalServer::removeServer(RutaServidor("MUDO"));
    ASSERT_TRUE(mudo.listen(RutaServidor("MUDO")));
    EXPECT_EQ(Numero([&] { c.Inicia("MUDO|Linea1"); }), dde::err::TiempoAgotado);
    EXPECT_FALSE(c.Abierta());
}
