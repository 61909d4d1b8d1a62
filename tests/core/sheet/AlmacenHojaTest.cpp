// The statements that make a sheet's storage on a server.
#include "core/HojaPrueba.h"

#include "core/sheet/AlmacenHoja.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(AlmacenHoja, ServerSheetsAreMadeByTheStatementsOfTheirKind) {
    test::HojaPrueba k;
    struct Caso { QString tipo; int sentencias; bool indice; } casos[] = {
        {kSqlServer, 4, true}, {kSybase9, 4, true}, {kInformix10, 3, false},
    };
    for (const auto& c : casos) {
        k.c.TipoCnx = c.tipo;
        k.c.Catalogo = "KSTR";
        k.c.ServidorDSN = "srv";
        UbicaHoja(k.h, k.c, "F1", "M1", "P1");
        const QStringList s = SentenciasNuevaHoja(c.tipo, k.h);
        ASSERT_EQ(s.size(), c.sentencias) << c.tipo.toStdString();
        EXPECT_TRUE(s[0].startsWith("CREATE TABLE " + k.h.HojaDatos)) << s[0].toStdString();
        if (c.indice) {
            EXPECT_EQ(s[1], "CREATE INDEX FECHA_N ON " + k.h.HojaDatos + " ( FECHA, N )");
        }
        EXPECT_TRUE(s[s.size() - 2].startsWith("CREATE TABLE " + k.h.TablaLog));
        EXPECT_TRUE(s.last().startsWith("CREATE TABLE " + k.h.TablaAudit));
        EXPECT_TRUE(k.c.StrCnxDatos.contains("KSTRDATA")) << k.c.StrCnxDatos.toStdString();
        EXPECT_EQ(k.h.RutaHoja, "srv/KSTRDATA/" + k.h.HojaDatos);
    }
    k.c.TipoCnx = kSqlServer;
    UbicaHoja(k.h, k.c, "F1", "M1", "P1");
    EXPECT_EQ(k.h.HojaDatos, "[Datos_F1_M1_P1]");
    EXPECT_TRUE(SentenciasNuevaHoja(kSqlServer, k.h)[0].contains("IDENTITY PRIMARY KEY CLUSTERED"));
    const ConsultaLista q = ConsultaBaseServidor("KSTRDATA");
    EXPECT_EQ(q.Sql, "Select name from sysdatabases where name=?");
    EXPECT_EQ(q.Parametros, (QVariantList{"KSTRDATA"}));
    EXPECT_EQ(SentenciaCreaBase("KSTRDATA"), "CREATE DATABASE [KSTRDATA]");
}
