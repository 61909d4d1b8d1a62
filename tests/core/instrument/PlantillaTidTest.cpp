// Record templates: both written forms, their failures, and what they take from a record.
#include "core/base/Rutinas.h"
#include "core/instrument/CapturaPrueba.h"
#include "core/instrument/PlantillaTid.h"

#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::ColumnasEquipo;
using test::Recibe;

// Start counts from one, beginning at the character after the marker. In "W= 12.345 g" position 1
// is the blank, so start 2 with length 5 takes "12.34".
const char* kMarcaW = "<TID>\n<label>peso</label>\n<text>W=</text>\n<start>2</start>\n<length>5</length>\n</TID>\n";

TEST(PlantillaTID, ElValorSeTomaTrasLaMarca) {
    auto cols = ColumnasEquipo("BAL");
    PuertoDecodifica p;
    ASSERT_FALSE(p.PonPlantilla(kMarcaW));
    ASSERT_TRUE(p.UsaTID);
    // The third decimal is lost because the field is five characters wide; nothing is rounded.
    const test::Evento ev = Recibe(cols, p, "W= 12.345 g\r");
    EXPECT_EQ(ev.Textos(), QStringList{"12.34"});
    EXPECT_EQ(ev.columnas, std::vector<int>{1});
}

TEST(PlantillaTID, ElSeparadorHaceCeldasDeQuince) {
    // The separator itself disappears and the cell is filled to fifteen characters: 4 of "12.3"
    // plus 11 blanks, so the second cell starts at position 16.
    EXPECT_EQ(ExpandeSeparador("12.3;45.6", 59), "12.3" + QString(11, ' ') + "45.6");
    auto cols = ColumnasEquipo("BAL");
    // The old and the tagged form of the same template. Neither item has a marker text, so its
    // start counts from the beginning of the expanded record: 16 is the second cell. The closing
    // tag is also accepted in lower case.
    for (const char* texto : {"SEP=59,nada\n\"\",16,15,C2\nFIN\n",
                              "<TID>\n<sep_char>59</sep_char>\n<label>\n<start>16</start>\n<length>15</length>\n"
                              "<column>C2</column>\n</tid>"}) {
        SCOPED_TRACE(texto);
        PuertoDecodifica p;
        ASSERT_FALSE(p.PonPlantilla(texto));
        EXPECT_EQ(p.Plantilla.Separador, 59);
        const test::Evento ev = Recibe(cols, p, "12.3;45.6\r");
        EXPECT_EQ(ev.Textos(), QStringList{"45.6"});
        EXPECT_EQ(ev.columnas, std::vector<int>{2});
    }
}

// With a template in force the carriage return does not split this device's data: both weighings
// arrive as a single record, and the second is consumed without giving a value.
TEST(PlantillaTID, UnEquipoBinarioDaSuBufferEnteroALaPlantilla) {
    auto cols = ColumnasEquipo("BK725H");
    PuertoDecodifica p;
    ASSERT_FALSE(p.PonPlantilla(kMarcaW));
    const test::Evento ev = Recibe(cols, p, "W= 12.345\rW= 99.999\r");
    EXPECT_EQ(ev.Textos(), QStringList{"12.34"});   // one record: the first marker only
    EXPECT_TRUE(ev.resto.isEmpty());
}

// The limit is on the trimmed length: "<TID>", a line feed and "<label>" make 5 + 1 + 7 = 13, and
// one more character is enough for the template to be used.
TEST(PlantillaTID, UnTextoDeTreceCaracteresNoSeUsa) {
    PuertoDecodifica p;
    p.PonPlantilla("  <TID>\n<label>  ");   // 13 characters once trimmed
    EXPECT_FALSE(p.UsaTID);
    p.PonPlantilla("<TID>\n<label>x");       // 14
    EXPECT_TRUE(p.UsaTID);
    EXPECT_EQ(p.Plantilla.Items.size(), 1u);
}

TEST(PlantillaTID, FormaAntiguaConYSinSeparador) {
    PlantillaTID t;
    // The first line is taken as a heading even when it carries SEP=, and reading stops at FIN, so
    // the "X" item after it does not count.
    ASSERT_FALSE(ComInitTablaTID("SEP=44,saltado\n\"W=\",2,5,C3\n\"T=\",1,4,\"\"\nFIN\n\"X\",1,1,C1\n", t));
    EXPECT_EQ(t.Separador, 44);
    ASSERT_EQ(t.Items.size(), 2u);
    EXPECT_EQ(t.Items[0].Texto, "W=");
    EXPECT_EQ(t.Items[0].Inicio, 2);
    EXPECT_EQ(t.Items[0].Largo, 5);
    EXPECT_EQ(t.Items[0].Columna, "C3");
    EXPECT_EQ(t.Items[1].Columna, "");
    // The same table is filled again on purpose: the earlier items must be gone and the separator
    // back at -99, the value for a template without one.
    ASSERT_FALSE(ComInitTablaTID("cabecera\n\"N\",1,7,C1\n", t));   // the first item is the one skipped
    EXPECT_EQ(t.Separador, -99);
    ASSERT_EQ(t.Items.size(), 1u);
    EXPECT_EQ(t.Items[0].Texto, "N");
}

TEST(PlantillaTID, UnFalloDejaLoLeidoAntes) {
    struct Caso {
        const char* texto;
        long numero;
        size_t items;
    };
    // The two forms count a broken item differently. In the tagged form an item exists from its
    // <label> on, so a bad field still leaves 1. In the old form it is added after its four fields
    // are read, so "B" with a bad start adds nothing, and "A" before it was skipped as the
    // heading.
    const Caso casos[] = {
        {"<TID>\n<label>\n<text>A</text>\n\n<label>\n</tid>", 5, 1},   // an empty line
        {"<TID>\n<label>\nsin etiqueta\n", 5, 1},
        {"<TID>\n<label>\n<start>dos</start>\n", err::TipoNoCoincide, 1},
        {"<TID>\n<text>A</text>\n", 9, 0},   // a field before any item
        {"\"A\",1,5,C1\n\"B\",x,5,C1\n", err::TipoNoCoincide, 0},
        {"cab\n\"A\",1,5,C1\n\"B\",1\n", err::FinDeArchivo, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        PlantillaTID t;
        const auto e = ComInitTablaTID(c.texto, t);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Numero(), c.numero);
        EXPECT_EQ(t.Items.size(), c.items);
    }
}

TEST(PlantillaTID, CanalTextoCanalIdYColumnaEligenElDestino) {
    auto cols = ColumnasEquipo("BAL");
    // The template says channel 2 and the column says "002": the two must match although they are
    // written differently.
    cols[3].Canal = "002";
    PuertoDecodifica p;
    ASSERT_FALSE(p.PonPlantilla("<TID>\n"
                                "<label>\n<channel_text>L1</channel_text>\n<text>A=</text>\n<length>4</length>\n"
                                "<label>\n<channel_id>2</channel_id>\n<text>B=</text>\n<length>4</length>\n"
                                "<label>\n<text>C=</text>\n<length>4</length>\n<column>C4</column>\n"
                                "<label>\n<text>D=</text>\n<length>4</length>\n<column>NOHAY</column>\n"
                                "</TID>"));
    // A has no column of its own and lands in column 1, B finds column 3 by its channel, C names
    // column 4, and D names a column that does not exist, so its value is dropped.
    test::Evento ev = Recibe(cols, p, "L1 A=1.25 B=2.50 C=3.75 D=4.00\r");
    EXPECT_EQ(ev.Textos(), (QStringList{"1.25", "2.50", "3.75"}));
    EXPECT_EQ(ev.columnas, (std::vector<int>{1, 3, 4}));
    ev = Recibe(cols, p, "L2 A=1.25 B=2.50\r");   // the first item applies to L1 records only
    // Markers C= and D= are absent from this record, and those items give no value either.
    EXPECT_EQ(ev.Textos(), QStringList{"2.50"});
}

TEST(PlantillaTID, UnValorQueNoEsNumeroNoEntraEnColumnaNumerica) {
    auto cols = ColumnasEquipo("BAL");
    PuertoDecodifica p;
    ASSERT_FALSE(p.PonPlantilla(kMarcaW));
    test::Evento ev = Recibe(cols, p, "W= ab.cd g\rW=\r");
    EXPECT_TRUE(ev.valores.empty());
    // One notice per record, in order: the first has text after the marker that is not a number,
    // the second has nothing after it.
    ASSERT_EQ(ev.avisos.size(), 2u);
    EXPECT_EQ(ev.avisos[0].Motivo, "sin número");
    EXPECT_EQ(ev.avisos[1].Motivo, "sin valor");
    cols[1].Anali = "L";   // number or text: the text goes in as read
    ev = Recibe(cols, p, "W= ab.cd g\r");
    EXPECT_EQ(ev.Textos(), QStringList{"ab.cd"});
}

}  // namespace
}  // namespace kstr
