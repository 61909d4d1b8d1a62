// Every device code with a decoder of its own against a recorded sample record.
#include "core/instrument/Equipos.h"
#include "core/instrument/MuestrasEquipos.h"

#include <gtest/gtest.h>

#include <set>

namespace kstr {
namespace {

using test::MuestrasEquipos;

// Runs the sample records one by one, with new columns and a new port for each, so nothing carries
// over from one code to the next. The codes seen are gathered and later compared with the decoder
// list.
TEST(Equipos, CadaCodigoDaLoQueSuMuestraTrae) {
    std::set<QString> probados;
    for (const test::Muestra& m : MuestrasEquipos()) {
        SCOPED_TRACE(m.codigo);
        probados.insert(m.codigo);
        auto cols = test::ColumnasEquipo(m.codigo);
        cols[1].Formu = "2";
        PuertoDecodifica p;
        const test::Evento ev = test::Recibe(cols, p, m.bytes);
        EXPECT_TRUE(ev.avisos.empty()) << (ev.avisos.empty() ? "" : ev.avisos[0].Texto().toStdString());
        EXPECT_EQ(ev.Textos(), m.valores);
        // The channel is compared for the first value alone. A sample that gives no values must
        // therefore state an empty channel.
        EXPECT_EQ(ev.valores.empty() ? QString() : ev.valores[0].Canal, m.canal);
        EXPECT_EQ(ev.mueve, m.mueve);
        // Nothing of the sample may stay behind in the buffer: the record has to be consumed
        // whole.
        EXPECT_TRUE(ev.resto.isEmpty());
        for (int j : ev.columnas) EXPECT_GT(j, 0) << "a value of the sample was dropped";
    }
    // The reverse check: a decoder added to the table without a sample in MuestrasEquipos fails
    // here.
    for (const QString& c : equipos::CodigosConDecodificador())
        EXPECT_TRUE(probados.count(c)) << "no sample for " << c.toStdString();
}

// What some samples give besides their values: dates, operators, texts sent, target columns.
TEST(Equipos, FechasOperadoresYColumnasDeLasMuestras) {
    // Plays one sample by its code on fresh columns and a fresh port, leaving the columns as
    // ColumnasEquipo builds them.
    auto muestra = [](const char* codigo) {
        for (const test::Muestra& m : MuestrasEquipos())
            if (QString(m.codigo) == codigo) {
                auto cols = test::ColumnasEquipo(codigo);
                PuertoDecodifica p;
                return test::Recibe(cols, p, m.bytes);
            }
        // A code without a sample gives an empty event, so the expectations below fail on its
        // missing content.
        return test::Evento{};
    };
    const test::Evento tdlrf = muestra("TDLRF");
    EXPECT_EQ(tdlrf.fechaFila, "2024-12-25 14:30:00");
    const test::Evento d3000 = muestra("D3000");
    EXPECT_EQ(d3000.columnas, (std::vector<int>{2, 2}));
    ASSERT_EQ(d3000.valores.size(), 2u);
    EXPECT_EQ(d3000.valores[0].Fecha, "2024-12-25 14:30:00");
    const test::Evento dp7 = muestra("DP7");
    ASSERT_EQ(dp7.valores.size(), 1u);
    EXPECT_EQ(dp7.valores[0].Fecha, "1999-01-02 08:05:00");
    const test::Evento dm510 = muestra("DM510");
    ASSERT_EQ(dm510.valores.size(), 1u);
    EXPECT_EQ(dm510.valores[0].Fecha, "2024-12-25 14:30:00");
    EXPECT_EQ(dm510.valores[0].Operador, "ANA");
    EXPECT_EQ(muestra("QMATE").columnas, (std::vector<int>{1, 2}));
    EXPECT_EQ(muestra("XTHM1").envia, "STO0\r");
    EXPECT_EQ(muestra("SYLVAD").envia, "?\r");
}

}  // namespace
}  // namespace kstr
