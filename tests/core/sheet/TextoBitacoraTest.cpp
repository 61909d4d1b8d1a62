// Reading and writing the log text of a sample row: entries, short notes, signers, marks,
// and keys that begin another key.
#include "core/sheet/TextoBitacora.h"

#include "core/output/Salida.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

const QString kFila = "turno noche @DIAM (ajuste) pieza $DIAM OPER1 26-dic-2026  10:15:00";

TEST(TextoBitacora, LeeEntradaNotaYFirmante) {
    EXPECT_EQ(BitacoraCol(kFila, "DIAM"), "(ajuste) pieza");
    EXPECT_EQ(BitacoraParen(kFila, "DIAM"), "ajuste");
    EXPECT_EQ(FirmadoPor(kFila, "DIAM"), "OPER1");
    // Another key gives the free note and no signer.
    EXPECT_EQ(BitacoraCol(kFila, "LARGO").trimmed(), "turno noche");
    EXPECT_EQ(FirmadoPor(kFila, "LARGO"), "");
    // A key that begins another key never reads the other's marks.
    const QString otra = "@DIAM2 (otra) cosa $DIAM2 SUP 26-dic-2026  10:15:00";
    EXPECT_EQ(BitacoraCol(otra, "DIAM"), "");
    EXPECT_EQ(FirmadoPor(otra, "DIAM"), "");
    EXPECT_EQ(FirmadoPor("x @DIAM2 dos @DIAM uno $DIAM2 B f $DIAM A f", "DIAM"), "A");
}

TEST(TextoBitacora, EscribeEntradaYFirma) {
    // Replacing keeps the free note and the signature.
    EXPECT_EQ(PonEntradaBitacora(kFila, "DIAM", "nuevo"), "turno noche @DIAM nuevo $DIAM OPER1 26-dic-2026  10:15:00");
    // A key without an entry gets one at the end; a blank text is the entry alone.
    EXPECT_EQ(PonEntradaBitacora(kFila, "PESO", " p1 "), kFila + " @PESO p1");
    EXPECT_EQ(PonEntradaBitacora("  ", "PESO", "p1"), "@PESO p1");
    // DIAM2's entry is not DIAM's.
    EXPECT_EQ(PonEntradaBitacora("@DIAM2 otra", "DIAM", "mia"), "@DIAM2 otra @DIAM mia");
    EXPECT_EQ(PonEntradaBitacora("@DIAM vieja @DIAM2 otra", "DIAM", "mia"), "@DIAM mia @DIAM2 otra");
    EXPECT_EQ(AgregaFirmaBitacora("", "DIAM", "SUP ", "f"), "$DIAM SUP f");
    const QString dos = AgregaFirmaBitacora(AgregaFirmaBitacora("@DIAM t", "DIAM", "A", "f1"), "DIAM", "B", "f2");
    EXPECT_EQ(dos, "@DIAM t $DIAM A f1 $DIAM B f2");
    EXPECT_EQ(FirmadoPor(dos, "DIAM"), "A");
    EXPECT_EQ(BitacoraCol(dos, "DIAM").trimmed(), "t");
}

}  // namespace
