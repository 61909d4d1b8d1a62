// Rights strings read position by position: the flags each position sets, missing positions
// and the positions that are never read.
#include "core/settings/PoderUsu.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {
// The twelve flags in their order, as a string of 0/1 for readable failures.
std::string Banderas(const PoderUsu& p) {
    const bool b[] = {p.Configurar, p.Varios, p.Poder4, p.Modifica, p.Captura, p.ConfGraf,
                      p.Monitor, p.Imprime, p.Administra, p.EditaMapa, p.Firma, p.Selecciona};
    std::string s;
    for (bool x : b) s += x ? '1' : '0';
    return s;
}
}  // namespace

TEST(PoderUsu, EachPositionSetsItsFlag) {
    struct Caso {
        const char* cadena;
        const char* banderas;  // Configurar Varios Poder4 Modifica Captura ConfGraf Monitor Imprime Administra EditaMapa Firma Selecciona
    } casos[] = {
        {"00010100000000000000", "001010000000"},   // a new user: Poder4 and Captura only
        {"11111111111111111111", "111111111111"},
        {"00100010000000111111", "000000000000"},   // positions 3, 7 and 15..20 are not read
        {"1", "100000000000"},                      // missing positions are false
        {"", "000000000000"},
        {"0000000000100", "000000001000"},          // administrator
        {"00000000000011", "000000000011"},         // sign and select
        {"000000000001", "000000000100"},           // map edit, string of 12
        {"2x1 Y", "000000000000"},                  // only "1" counts
    };
    for (const Caso& c : casos) EXPECT_EQ(Banderas(PoderDeCadena(c.cadena)), c.banderas) << c.cadena;
    EXPECT_EQ(PoderDeCadena("1", 37.5).TWMod, 37.5);
}

TEST(PoderUsu, PositionsOutsideTheStringAreFalse) {
    EXPECT_TRUE(PosicionActiva("01", 2));
    EXPECT_FALSE(PosicionActiva("01", 3));
    EXPECT_FALSE(PosicionActiva("11", 0));
    EXPECT_FALSE(PosicionActiva("11", -1));
}
