// A typed row filter becomes a condition over the sheet's own columns with its constants as
// parameters, or is refused before anything reaches the engine.
#include "core/sheet/FiltroHoja.h"

#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

const QStringList kCols = {"N", "Fecha", "Turno", "Operador", "Bitacora", "Flags", "DIAM", "LARGO"};

TEST(FiltroHoja, ConstantsBecomeParametersAndNamesAreQuoted) {
    struct Caso {
        const char* filtro;
        const char* sql;
        QVariantList params;
    };
    const Caso casos[] = {
        {"", "", {}},
        {"diam > 10.5 and TURNO=2", "(([DIAM] > ?) AND ([Turno] = ?))", {10.5, 2}},
        {"NOT (Operador = 'O''X' OR [LARGO] <= -1e2)", "(NOT (([Operador] = ?) OR ([LARGO] <= ?)))", {"O'X", -100.0}},
        {"Flags IS NOT NULL AND Bitacora LIKE '*@DIAM*'", "((NOT ([Flags] IS NULL)) AND ([Bitacora] LIKE ?))", {"%@DIAM%"}},
        {"Fecha >= #2024-04-01 08:00:00#", "([Fecha] >= ?)", {QDateTime(QDate(2024, 4, 1), QTime(8, 0))}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        const CondicionFiltro f = TraduceFiltro(c.filtro, kCols, kJet4);
        EXPECT_EQ(f.sql.toStdString(), c.sql);
        ASSERT_EQ(f.params.size(), c.params.size());
        for (int i = 0; i < f.params.size(); ++i) EXPECT_EQ(f.params[i], c.params[i]) << i;
    }
}

TEST(FiltroHoja, AnythingElseIsRefused) {
    for (const char* f : {"DIAM > 0; DROP TABLE Datos", "OTRA = 1", "DIAM > 0 -- x", "N IN (SELECT N FROM Datos)",
                          "Operador = 'abc", "(DIAM > 1", "DIAM > 1)", "Fecha = #ayer#", "DIAM => 1", "[DIAM",
                          "DIAM > 1 /* x */", "N = 1 UNION SELECT 1"}) {
        SCOPED_TRACE(f);
        try {
            TraduceFiltro(f, kCols, kJet4);
            ADD_FAILURE() << "accepted";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), -2147217900);
        }
    }
    EXPECT_EQ(ColumnasDeLista("N,Fecha,[DIAM],[LARGO]"), (QStringList{"N", "Fecha", "DIAM", "LARGO"}));
}

}  // namespace
