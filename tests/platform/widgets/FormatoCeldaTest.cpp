// Cell formats of grid columns: numbers, dates, sections, masks.
#include "platform/widgets/grid/FormatoCelda.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

using namespace kstr;

TEST(FormatoCelda, NumberPatterns) {
    struct Caso {
        QVariant v;
        const char* patron;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {12.5, "##0.000", "12.500"},
        {-12.5, "##0.000", "-12.500"},
        {1234.5678, "####0.000000", "1234.567800"},
        {0.5, "#.##", ".5"},
        {1.0, "0.##", "1."},
        {1.25, "0.0#", "1.25"},
        {1.5, "0.0#", "1.5"},
        {2.675, "0.00", "2.68"},          // half away from zero on the decimal form
        {-2.675, "0.00", "-2.68"},
        {0.004, "0.00", "0.00"},
        {-0.004, "0.00", "0.00"},          // no sign on a value that rounds to zero
        {999.9996, "0.000", "1000.000"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {12, "#,##0", "12"},
        {0, "#,##0", "0"},
        {0.256, "0.0%", "25.6%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E+00", "1.23E-04"},
        {0.00012345, "0.000#E-#", "1.2345E-4"},
        {1e12, "0.000#E-#", "1.000E12"},
        {99999, "0.0E+00", "1.0E+05"},
        {5, "00", "05"},
        {123, "00", "123"},
        {5, "0 \"mm\"", "5 mm"},
        {-3, "0;(0)", "(3)"},
        {0, "0;(0);\"cero\"", "cero"},
        {QVariant(), "0;(0);\"cero\";\"nulo\"", "nulo"},
        {QVariant(), "##0.000", ""},
        {"12.5", "##0.000", "12.500"},     // a numeric text is formatted
        {"abc", "##0.000", "abc"},         // any other text stays
        {3.14159, "Fixed", "3.14"},
        {1234.5, "Standard", "1,234.50"},
        {0.5, "Percent", "50.00%"},
        {12.5, "", "12.5"},
        {7, "", "7"},
        {1e20, "", "1E+20"},
        {0.1 + 0.2, "", "0.3"},
        {-1, "Yes/No", "Yes"},
        {0, "True/False", "False"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.patron) + " / " + c.v.toString().toStdString());
        EXPECT_EQ(FormatoCelda(c.v, c.patron), QString(c.esperado));
    }
}

TEST(FormatoCelda, DatePatterns) {
    PonIdiomaFechas(1);
    const QDateTime d(QDate(2012, 3, 5), QTime(14, 7, 9));
    struct Caso {
        QVariant v;
        const char* patron;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {d, "d-mmm-yyyy  hh:mm:ss", "5-mar-2012  14:07:09"},
        {d, "yyyy-mm-dd  hh:mm:ss", "2012-03-05  14:07:09"},
        {d, "yymmdd", "120305"},
        {d, "hhnnss", "140709"},
        {d, "dd/mm/yy h:nn AM/PM", "05/03/12 2:07 PM"},
        {d, "mmmm", "marzo"},
        {d, "\"Day\" d", "Day 5"},
        {QString("2012-03-05 14:07:09"), "dd-mm-yyyy", "05-03-2012"},
        {QDate(2024, 1, 9), "d/m/yyyy", "9/1/2024"},
        {QString("no date"), "dd-mm-yyyy", "no date"},
        {d, "", "2012-03-05 14:07:09"},
        {QDate(2012, 3, 5), "", "2012-03-05"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.patron);
        EXPECT_EQ(FormatoCelda(c.v, c.patron), QString(c.esperado));
    }
    // The month as every date of the interface writes it, in each language.
    const QDate sep(2012, 9, 5);
    const std::vector<std::pair<int, const char*>> meses = {
        {1, "5-sep-2012"}, {2, "5-Sep-2012"}, {3, "5-set-2012"}, {6, "5-sep-2012"}, {7, "5-set-2012"}};
    for (const auto& [idioma, esperado] : meses) {
        PonIdiomaFechas(idioma);
        EXPECT_EQ(FormatoCelda(sep, "d-mmm-yyyy"), esperado) << idioma;
    }
    PonIdiomaFechas(2);
    EXPECT_EQ(FormatoCelda(d, "d-mmm-yyyy"), "5-Mar-2012");
    EXPECT_EQ(FormatoCelda(d, "mmmm"), "March");
    EXPECT_TRUE(EsPatronFecha("yyyy-mm-dd"));
    EXPECT_FALSE(EsPatronFecha("##0.000"));
    EXPECT_FALSE(EsPatronFecha("0 \"mm\""));
}

TEST(FormatoCelda, InputMasksInQtNotation) {
    EXPECT_EQ(MascaraQt("##/##/####"), "99/99/9999");
    EXPECT_EQ(MascaraQt("999-aaa"), "000-nnn");
    EXPECT_EQ(MascaraQt(">??&C"), ">AAXx");
    EXPECT_EQ(MascaraQt("\\#A"), "\\#N");
    EXPECT_EQ(MascaraQt("N-0"), "\\N-\\0");   // Qt's own mask letters stay literal
}
