// The limit history's row rules: the key check of the three key columns and a row without a
// date.
#include "ApoyoCatalogo.h"

#include "catalog/KTCESPProc.h"

#include <QDateTime>

using namespace kstr;
using namespace kstr::test;

namespace {
// Checks two rules of a history row without opening a window: RevisaClave returns the cleaned
// value with a warning for each character it drops, and SinFecha tells whether the row still lacks
// its date. The fixture adds nothing to its base and serves for the language texts in ctx.Lang.
class ReglasEsp : public CatalogoKTC {};
}  // namespace

TEST_F(ReglasEsp, KeyColumnsLoseRefusedCharactersWithOneWarningEach) {
    struct Caso {
        QString campo, valor, limpio;
        QStringList avisos;   // a fragment of each warning
    } casos[] = {
        {"ESPMAQUI", "ab-1", "-1", {"[a]b-1\n\n(ASCII 97) [44.66] ab-1\n\n[44.77] ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&_-",
                                   "a[b]-1\n\n(ASCII 98)"}},
        {"ESPCARAC", "A:B", "A:B", {}},
        {"ESPMAQUI", "A:B", "AB", {"A[:]B"}},
        {"ESPCARAC", "A-B", "AB", {"_:"}},
        {"ESPPRODU", "***", "***", {}},
        {"ESPCARAC", "***", "", {"[*]**", "*[*]*", "**[*]"}},
        {"ESPFECHA", "x", "x", {}},
    };
    // The allowed set depends on the column: ESPMAQUI keeps "-" and drops ":", ESPCARAC does the
    // reverse. "***" passes as a product but loses its three characters as a characteristic.
    for (const auto& c : casos) {
        const ktcesp::Revision r = ktcesp::RevisaClave(c.campo, c.valor, ctx.Lang);
        EXPECT_EQ(r.valor, c.limpio) << c.valor.toStdString();
        ASSERT_EQ(r.avisos.size(), c.avisos.size()) << c.valor.toStdString();
        for (qsizetype i = 0; i < c.avisos.size(); ++i)
            EXPECT_TRUE(r.avisos[i].contains(c.avisos[i])) << r.avisos[i].toStdString();
    }
}

TEST_F(ReglasEsp, RowWithoutDateIsIncomplete) {
    EXPECT_TRUE(ktcesp::SinFecha({}));
    EXPECT_TRUE(ktcesp::SinFecha({{"ESPFECHA", QVariant()}}));
    EXPECT_TRUE(ktcesp::SinFecha({{"ESPFECHA", " "}}));
    // The column is found whatever the case of its name.
    EXPECT_FALSE(ktcesp::SinFecha({{"espfecha", QDateTime(QDate(2024, 1, 1), QTime(0, 0))}}));
    EXPECT_FALSE(ktcesp::SinFecha({{"ESPFECHA", "2024-01-01"}}));
}
