#include "core/settings/Turnos.h"
#include "platform/ErrorVB.h"
#include "support/Planta.h"

#include <gtest/gtest.h>

using namespace kstr;

TEST(Turnos, ShippedTableAndTheShiftInForce) {
    test::PlantaTemporal p;
    TurnosRec t;
    LeeTurnos(p.Zul() + "KTTurn.ZUL", t);
    ASSERT_EQ(t.Numero(), 4);
    EXPECT_EQ(t.Inicio(), "06:00");
    EXPECT_EQ(t.Filas.back().Fin, 2400);
    struct Caso { QTime hora; QString turno; } casos[] = {
        {QTime(0, 0), "3"}, {QTime(5, 59), "3"}, {QTime(6, 0), "1"}, {QTime(13, 59), "1"},
        {QTime(14, 0), "2"}, {QTime(22, 0), "3"}, {QTime(23, 59), "3"},
    };
    for (const auto& c : casos) EXPECT_EQ(TurnoDe(t, c.hora), c.turno) << c.hora.toString().toStdString();
    EXPECT_EQ(TurnoDe(TurnosRec{}, QTime(8, 0)), " ");
}

TEST(Turnos, EndTimesAsTextAndRoundTrip) {
    struct Caso { int hhnn; const char* texto; } casos[] = {{5, "00:05"}, {630, "06:30"}, {2400, "24:00"}, {0, "00:00"}};
    for (const auto& c : casos) EXPECT_EQ(HoraTurno(c.hhnn), c.texto);
    test::PlantaTemporal p;
    p.Escribe("ZUL/KTTurn.ZUL", "3\r\n\"A\",5\r\n\"B\",1430\r\n\"A\",2400\r\n");
    TurnosRec t;
    LeeTurnos(p.Zul() + "KTTurn.ZUL", t);
    EXPECT_EQ(t.Inicio(), "00:05");
    GrabaTurnos(p.Zul() + "KTTurn.ZUL", t);
    EXPECT_EQ(p.Lee("ZUL/KTTurn.ZUL"), "3\r\nA, 5\r\nB, 1430\r\nA, 2400\r\n");
    TurnosRec r;
    LeeTurnos(p.Zul() + "KTTurn.ZUL", r);
    ASSERT_EQ(r.Numero(), 3);
    EXPECT_EQ(r.Filas[1].Clave, "B");
    EXPECT_EQ(r.Filas[1].FinTexto, "14:30");
}

TEST(Turnos, ShortOrBadFileIsAnError) {
    test::PlantaTemporal p;
    TurnosRec t;
    for (const char* malo : {"3\r\n1, 600\r\n", "2\r\n1, 600\r\n2, 9999\r\n", "x\r\n"}) {
        p.Escribe("ZUL/KTTurn.ZUL", malo);
        EXPECT_THROW(LeeTurnos(p.Zul() + "KTTurn.ZUL", t), ErrorVB) << malo;
    }
}
