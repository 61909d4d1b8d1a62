// The shipped table files against published values and the mathematics they come from, and
// every reader against small files whose fields say where they stand.
#include "core/EntornoPrueba.h"
#include "core/stats/TablasEstadisticas.h"

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kstr;
namespace bm = boost::math;

namespace {

// Area under the standard normal curve between 0 and z, the quantity the table holds. It is odd in
// z, so Area(-1.96) is -0.4750, which is why negative arguments below expect negative areas.
double Area(double z) { return 0.5 * std::erf(z / std::sqrt(2.0)); }

// Right-aligned and padded with blanks to ancho, which is a minimum width: a value needing more
// characters is not cut and would push the rest of its record out of place.
QString Campo(double v, int ancho, int decimales) { return QString("%1").arg(v, ancho, 'f', decimales); }

// A fixed-record file whose record r, field c (both from 1) holds valor(r, c).
QByteArray Fijo(int registros, int largo, int campos, int ancho, int primero, std::function<double(int, int)> valor,
                int decimales = 0) {
    QByteArray t;
    for (int r = 1; r <= registros; ++r) {
        // largo counts the CR LF, so the blank body is two bytes shorter and columns not covered
        // by a field stay blank.
        QByteArray reg(largo - 2, ' ');
        for (int c = 1; c <= campos; ++c) {
            QByteArray f = Campo(valor(r, c), ancho, decimales).toLatin1();
            // primero is a column counted from 1. With the Student layout (largo 65, primero 8,
            // ancho 7) field 1 fills bytes 7 to 13 and field 8 bytes 56 to 62, the end of the
            // 63-byte body.
            reg.replace(primero - 1 + (c - 1) * ancho, ancho, f);
        }
        t += reg + "\r\n";
    }
    return t;
}

// Cell (kurtosis row b, skewness column a) of a shipped Pearson table, read straight from
// the bytes.
double Celda(const QByteArray& archivo, int b, int a, bool* vacia = nullptr) {
    // A record is a 5-character label, 21 fields of 6 and the line end: 5 + 126 + 2 = 133 bytes.
    // Row 7, column 0 (kurtosis 0, skewness 0) therefore starts at byte 936.
    QByteArray f = archivo.mid(133 * b + 5 + 6 * a, 6);
    // A blank field converts to 0, the same as a cell holding zero, so blankness has to be
    // reported separately.
    if (vacia) *vacia = f.trimmed().isEmpty();
    return f.trimmed().toDouble();
}

}  // namespace

// ------------------------------------------------------------------ normal areas

TEST(KTacnt, HoldsThePublishedAreasAtTheirOffsets) {
    test::EntornoPrueba t;
    QByteArray bytes = t.planta.Lee("ZUL/KTacnt.ZUL");
    ASSERT_EQ(bytes.size(), 43 * kLargoKTacnt);
    // A record is a 4-character label, 11 areas of 8 characters and CR LF at byte 92. Record r of
    // the first 40 starts at z = (r - 1) / 10 and its fields advance by hundredths.
    for (int r = 0; r < 43; ++r) EXPECT_EQ(bytes.mid(r * kLargoKTacnt + 92, 2), "\r\n") << r;
    ArchivoDat f = AbreKTacnt(t.e);
    // Each tolerance is half a unit of the last decimal of the published value: 5e-5 for four
    // decimals, 5e-6 for five.
    EXPECT_NEAR(AreaRedondeada(1.96, f), 0.4750, 5e-5);
    EXPECT_NEAR(AreaRedondeada(1.0, f), 0.3413, 5e-5);
    EXPECT_NEAR(AreaRedondeada(3.0, f), 0.49865, 5e-6);
    EXPECT_NEAR(AreaRedondeada(-2.0, f), -0.4772, 5e-5);
    EXPECT_NEAR(AreaRedondeada(4.5, f), Area(4.5), 1e-9);
    EXPECT_NEAR(AreaRedondeada(6.0, f), Area(6.0), 1e-9);
    // Field 10 of a record repeats field 0 of the next.
    for (int r = 1; r < 40; ++r)
        EXPECT_EQ(bytes.mid((r - 1) * kLargoKTacnt + 84, 8), bytes.mid(r * kLargoKTacnt + 4, 8)) << r;
}

// Compares the interpolated area with erf on both signs, including the seam at z = 4 where the
// table's step changes from hundredths to tenths. Beyond 6 the expected area is the one at 6.
TEST(KTacnt, AreaZInterpolatesAndAreasZRounds) {
    test::EntornoPrueba t;
    ArchivoDat f = AbreKTacnt(t.e);
    for (double z : {0.0, 0.123, 0.5, 1.0, 1.645, 1.96, 2.5758, 3.0, 3.5, 3.999, 4.0, 4.5, 5.0, 6.0, 9.0}) {
        EXPECT_NEAR(Stat_AreaZ(z, f), Area(std::min(z, 6.0)), 5e-6) << z;
        EXPECT_NEAR(Stat_AreaZ(-z, f), -Area(std::min(z, 6.0)), 5e-6) << z;
    }
    // Rounding is to hundredths below 4 and to tenths above, with halves going towards plus
    // infinity: 1.955 becomes 1.96 but -1.955 becomes -1.95. 3.996 crosses into the coarser part
    // as 4.0, 4.26 becomes 4.3, and 7 is limited to 6.
    struct Caso {
        double z, redondeado;
    } casos[] = {{1.955, 1.96}, {1.9549, 1.95}, {-1.955, -1.95}, {3.994, 3.99}, {3.996, 4.0}, {4.26, 4.3}, {7, 6}};
    for (const auto& c : casos) EXPECT_NEAR(AreaRedondeada(c.z, f), Area(c.redondeado), 2e-6) << c.z;

    // The first argument is the distance of the lower limit below the centre and the second that
    // of the upper limit above it, both in sigmas.
    auto a = Stat_AreasZ(3, 3, t.e);
    EXPECT_NEAR(a.Dentro, 2 * Area(3), 2e-6);
    EXPECT_NEAR(a.ColaA, 0.5 - Area(3), 2e-6);
    EXPECT_NEAR(a.ColaB, 0.5 - Area(3), 2e-6);
    // A distance of -1 puts the lower limit at z = +1, so the inside is 0.4772 - 0.3413 = 0.1359
    // and the lower tail 0.5 + 0.3413 = 0.8413.
    a = Stat_AreasZ(-1, 2, t.e);
    EXPECT_NEAR(a.Dentro, Area(2) - Area(1), 2e-6);
    EXPECT_NEAR(a.ColaA, 0.5 + Area(1), 2e-6);
}

TEST(KTacnt, QuantilesFromTheAreaTable) {
    test::EntornoPrueba t;
    ArchivoDat f = AbreKTacnt(t.e);
    // The argument is the area from 0 to z, not the cumulative probability: 0.4750 here
    // corresponds to 0.975 in the Stat_NormInv calls below.
    EXPECT_NEAR(Stat_ZdeArea(0.4750, f), 1.96, 1e-3);
    EXPECT_NEAR(Stat_ZdeArea(0.25, f), 0.6745, 1e-3);
    EXPECT_EQ(Stat_ZdeArea(0.0, f), 0.0);
    EXPECT_NEAR(Stat_ZdeArea(0.7, f), 3.09, 2e-3);   // limited to 0.499

    EXPECT_EQ(Stat_NormInv(0.5, t.e), 0.0);
    EXPECT_NEAR(Stat_NormInv(0.975, t.e), 1.95996, 1e-4);
    EXPECT_NEAR(Stat_NormInv(0.99865, t.e), 3.0, 1e-3);
    // Exact equality, not a tolerance: the two halves must mirror each other to the last bit.
    EXPECT_EQ(Stat_NormInv(0.025, t.e), -Stat_NormInv(0.975, t.e));
    EXPECT_NEAR(Stat_NormInv(0.99999, t.e), 4.2649, 1e-2);   // tail records, tenths
    // The true quantile is about 6.36, past the end of the table, so the answer is held at 6.
    EXPECT_EQ(Stat_NormInv(0.9999999999, t.e), 6.0);
    EXPECT_EQ(Stat_NormInv(1e-10, t.e), -6.0);   // the lower end is negative too
}

// The records read once into memory give exactly what the lookups on the open file give, on
// the shipped table and on a short file whose missing fields read as 0.
TEST(KTacnt, TheRecordsInMemoryGiveTheSameValuesAsTheFile) {
    test::EntornoPrueba t;
    const QByteArray entera = t.planta.Lee("ZUL/KTacnt.ZUL");
    // Twelve whole records plus 40 bytes of the thirteenth: its label, four areas and half of the
    // fifth. Lookups from about z = 1.24 on therefore meet missing data.
    t.planta.Escribe("ZUL/KTcorto.ZUL", entera.left(12 * kLargoKTacnt + 40));
    for (const char* nombre : {"KTacnt.ZUL", "KTcorto.ZUL"}) {
        // OpenDat is used instead of AbreKTacnt because AbreKTacnt rejects a file that is not the
        // full table, and the short one has to reach both readers.
        const ArchivoDat f = OpenDat(t.e.DirParam + nombre, t.e);
        const TablaNormal m(f);
        // The listed points are the awkward ones: NaN, the seam at 4, tail values halfway between
        // tenths, and a number far too large to become a record index unless it is limited first.
        std::vector<double> zs{std::nan(""), 3.995, 3.9999, 4.0, 4.05, 4.25, -4.25, 6.0, 1e300};
        // The step is no multiple of a hundredth, so the sweep falls at many different places
        // between grid points.
        for (double z = -7; z <= 7; z += 0.00071) zs.push_back(z);
        for (double z : zs) {
            const double a = Stat_AreaZ(z, f), b = Stat_AreaZ(z, m);
            // NaN never equals itself, so it needs its own branch; all other values must agree
            // exactly, without a tolerance.
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << nombre << " z " << z << ": " << a << " " << b;
        }
        std::vector<double> as{std::nan(""), 0.499, 0.4999, 0.5, -1};
        for (double a = -0.01; a <= 0.51; a += 0.000071) as.push_back(a);
        for (int r = 0; r < 40; ++r) as.push_back(m.Campo(r + 1, 5));   // areas the table holds
        for (double a : as) EXPECT_EQ(Stat_ZdeArea(a, f), Stat_ZdeArea(a, m)) << nombre << " a " << a;
    }
}

// The records kept per version of the file: a changed file is read again.
TEST(KTacnt, TheRecordsKeptFollowTheFile) {
    test::EntornoPrueba t;
    const QByteArray entera = t.planta.Lee("ZUL/KTacnt.ZUL");
    // Compares all 43 records of 11 fields exactly, so one changed area is enough to tell two
    // tables apart.
    auto iguales = [](const TablaNormal& a, const TablaNormal& b) {
        for (int r = 1; r <= 43; ++r)
            for (int k = 0; k <= 10; ++k)
                if (a.Campo(r, k) != b.Campo(r, k)) return false;
        return true;
    };
    const QString ruta = t.e.DirParam + "KTcambia.ZUL";
    t.planta.Escribe("ZUL/KTcambia.ZUL", entera);
    const TablaNormal primera = TablaNormal::De(OpenDat(ruta, t.e));
    // De may answer from the copy it keeps, while the constructor reads the file, which makes the
    // constructor the reference for both checks.
    EXPECT_TRUE(iguales(primera, TablaNormal(OpenDat(ruta, t.e))));
    EXPECT_TRUE(iguales(TablaNormal::De(OpenDat(ruta, t.e)), primera));
    // Record 20 (z 1.90 .. 2.00) changed, the file replaced by one of the same length.
    QByteArray otra = entera;
    // Byte 19 * 94 + 4 is field 0 of record 20, the area at z = 1.90, which goes from about 0.4713
    // to 0.3. The replacement is 8 characters long so that the file size gives no hint of the
    // change.
    otra.replace(19 * kLargoKTacnt + 4, 8, " 0.30000");
    t.planta.Escribe("ZUL/KTnueva.ZUL", otra);
    // Renaming over the old path puts a different file under the same name in one step, a change
    // that a check of name and size alone would miss.
    ASSERT_EQ(::rename(QFile::encodeName(t.e.DirParam + "KTnueva.ZUL").constData(), QFile::encodeName(ruta).constData()), 0);
    const TablaNormal segunda = TablaNormal::De(OpenDat(ruta, t.e));
    EXPECT_EQ(segunda.Campo(20, 0), 0.3);
    EXPECT_TRUE(iguales(segunda, TablaNormal(OpenDat(ruta, t.e))));
    // 0.4713 is about the area at the altered entry, so the inverse lookup has to land somewhere
    // else once the new records are in use.
    EXPECT_NE(Stat_ZdeArea(0.4713, segunda), Stat_ZdeArea(0.4713, primera));
}

// A missing table must stop the computation with an exception after a message carrying its path.
// The three readers are tried in turn in a plant that has the parameter directory but none of the
// tables.
TEST(KTacnt, MissingFileFailsTheComputationWithAMessageNamingIt) {
    test::EntornoPrueba t(true);
    QDir().mkpath(t.e.DirParam);
    EXPECT_THROW(Stat_AreasZ(1, 1, t.e), ErrorInformado);
    ASSERT_EQ(t.ui.Textos().size(), 1);
    EXPECT_TRUE(t.ui.Textos()[0].contains(t.e.DirParam + "KTacnt.ZUL\nTEXTO6"));
    EXPECT_THROW(Stat_TStudent(10, 0.975, t.e), ErrorInformado);
    EXPECT_TRUE(t.ui.Textos().last().contains("kttstudent.zul"));
    // Named variables, because Stat_TablaPearson takes both arguments by reference and writes its
    // limited values back.
    double g = 0.5, k = 1;
    EXPECT_THROW(Stat_TablaPearson("1B", g, k, t.e), ErrorInformado);
    EXPECT_TRUE(t.ui.Textos().last().contains("kttab1B.zul"));
}

// A table cut to a fraction of one record must be refused, both when opened directly and when a
// computation opens it. Read leniently, its missing areas would count as 0 and give plausible but
// wrong fractions.
TEST(KTacnt, AShortFileIsReportedNeverReadAsZeros) {
    test::EntornoPrueba t(true);
    t.planta.Escribe("ZUL/KTacnt.ZUL", QByteArray(" 0.00.0000000.003989\r\n"));
    EXPECT_THROW(AbreKTacnt(t.e), ErrorInformado);
    EXPECT_THROW(Stat_AreasZ(1.5, 5.0, t.e), ErrorInformado);
    // One message per attempt: the second call reports the damage again instead of failing
    // silently.
    ASSERT_EQ(t.ui.Textos().size(), 2);
    EXPECT_TRUE(t.ui.Textos()[0].contains(t.e.DirParam + "KTacnt.ZUL is damaged")) << t.ui.Textos()[0].toStdString();
}

// Writes one damaged file per case, runs a computation that needs it, and requires an exception
// plus exactly one message naming the file and the reason. The end of the test checks that neither
// a failed nor a good reading is remembered once the file changes.
TEST(TablasDanadas, ADamagedTableIsReportedNamingItAndNothingIsComputedFromIt) {
    test::EntornoPrueba buena;
    const QByteArray normal = buena.planta.Lee("ZUL/KTacnt.ZUL"), student = buena.planta.Lee("ZUL/kttstudent.zul"),
                     pearson = buena.planta.Lee("ZUL/kttab2.zul");
    // Works on its own copy and overwrites as many bytes as por holds, so the size stays right and
    // the damage has to be found in the contents.
    auto cambia = [](QByteArray b, qsizetype en, const QByteArray& por) { return b.replace(en, por.size(), por); };
    // Byte order mark, then each character followed by a zero byte: 2 + 2 * 4042 = 8086 bytes,
    // which is not 43 records of 94.
    QByteArray utf16("\xFF\xFE");
    for (char c : normal) utf16.append(c).append('\0');
    QByteArray sinFin = normal;
    // Dropping a byte inside record 11 moves its CR LF one place forward; the blank put at its
    // last byte, 1033, brings record 12 and those after it back to their offsets. Only record 11
    // then ends wrongly.
    sinFin.remove(94 * 10 + 5, 1);
    sinFin.insert(94 * 11 - 1, ' ');   // same size, record 11 lost its line end
    // The areas of records 1..40 times 0.99: a table that still grows, wrong at z = 3.
    QByteArray escalada = normal;
    // Size, line ends, numbers and growth all remain plausible here, so the damage shows only
    // against a known area: 0.99 * 0.49865 is about 0.49366, hence the 0.4936 expected in the
    // message.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 11; ++c) {
            const qsizetype en = 94 * r + 4 + 8 * c;
            escalada.replace(en, 8, Campo(0.99 * escalada.mid(en, 8).toDouble(), 8, 6).toLatin1());
        }
    // Captured by reference by the Pearson case below, which needs variables that can be written
    // to.
    double g = 0, k = 0;
    // One kind of damage: the file and its bytes, a computation that must not return, and a piece
    // of the message expected. The offsets pick the place named there: 94 * 12 + 20 lies in record
    // 13, 65 * 3 is the label of the row for 3 degrees of freedom, and 133 * 7 that of kurtosis 0.
    struct Caso {
        const char* nombre;
        const char* archivo;
        QByteArray bytes;
        std::function<double(const EntornoDat&)> usa;
        const char* motivo;
    } casos[] = {
        {"empty", "KTacnt.ZUL", "", [](const EntornoDat& e) { return Stat_AreasZ(1, 2, e).Dentro; }, "empty"},
        {"cut", "KTacnt.ZUL", normal.left(94 * 30), [](const EntornoDat& e) { return Stat_NormInv(0.99, e); },
         "not 43 records"},
        {"another encoding", "KTacnt.ZUL", utf16, [](const EntornoDat& e) { return Stat_AreasZ(1, 2, e).Dentro; },
         "not 43 records"},
        {"a record without its line end", "KTacnt.ZUL", sinFin,
         [](const EntornoDat& e) { return Stat_AreasZ(1, 2, e).Dentro; }, "record 11 "},
        {"a letter in a field", "KTacnt.ZUL", cambia(normal, 94 * 12 + 20, "x"),
         [](const EntornoDat& e) { return Stat_AreasZ(1, 2, e).Dentro; }, "of record 13 are not a number"},
        {"every area a little short", "KTacnt.ZUL", escalada,
         [](const EntornoDat& e) { return Stat_AreasZ(3, 3, e).Dentro; }, "the area at z = 3 reads 0.4936"},
        {"areas that fall", "KTacnt.ZUL", cambia(normal, 94 * 5 + 28, "0.9"),
         [](const EntornoDat& e) { return Stat_AreasZ(1, 2, e).Dentro; }, "do not grow"},
        {"Student cut", "kttstudent.zul", student.left(student.size() - 65),
         [](const EntornoDat& e) { return Stat_TStudent(10, 0.975, e); }, "not 58 records"},
        {"Student row out of place", "kttstudent.zul", cambia(student, 65 * 3, "      9"),
         [](const EntornoDat& e) { return Stat_TStudent(10, 0.975, e); }, "should label the row 3"},
        {"Pearson label", "kttab2.zul", cambia(pearson, 133 * 7, " 9.9"),
         [&](const EntornoDat& e) { return Stat_TablaPearson("2", g, k, e); }, "should label the row 0"},
        {"sampling table cut", "KT414B3.ZUL", QByteArray(86 * 3 - 10, ' '),
         [](const EntornoDat& e) { return Stat_Tabla414B3("TM", 1, 1, e); }, "not whole records of 86"},
    };
    for (const auto& c : casos) {
        // Adds the case name to failures inside the loop, which would otherwise all point at the
        // same lines.
        SCOPED_TRACE(c.nombre);
        test::EntornoPrueba t;
        t.planta.Escribe(QString("ZUL/") + c.archivo, c.bytes);
        // A plain try instead of EXPECT_THROW, so that a computation that wrongly succeeds can
        // show the value it produced.
        try {
            const double v = c.usa(t.e);
            ADD_FAILURE() << "computed " << v;
        } catch (const ErrorInformado&) {
        }
        // Must hold before the first message is indexed; a failure here ends the whole test, not
        // just this case.
        ASSERT_EQ(t.ui.Textos().size(), 1);
        const QString m = t.ui.Textos()[0];
        EXPECT_TRUE(m.startsWith("Index. OpenDat.")) << m.toStdString();
        EXPECT_TRUE(m.contains(t.e.DirParam + c.archivo + " is damaged")) << m.toStdString();
        EXPECT_TRUE(m.contains(c.motivo)) << m.toStdString();
        EXPECT_EQ(t.ui.Mostrados[0].estilo, mb::Critical);
    }
    // Put right, the file is read again.
    test::EntornoPrueba t;
    t.planta.Escribe("ZUL/KTacnt.ZUL", normal.left(94 * 30));
    EXPECT_THROW(Stat_AreasZ(3, 3, t.e), ErrorInformado);
    t.planta.Escribe("ZUL/KTacnt.ZUL", normal);
    // The failed reading must not have been kept: after the repair the same call gives 2 * 0.49865
    // = 0.9973, and the message count stays at 1.
    EXPECT_NEAR(Stat_AreasZ(3, 3, t.e).Dentro, 2 * 0.49865, 1e-4);
    EXPECT_EQ(t.ui.Textos().size(), 1);
    // Damaged after a good reading: the copy kept of the good one does not hide it.
    t.planta.Escribe("ZUL/KTacnt.ZUL", cambia(normal, 94 * 12 + 20, "x"));
    EXPECT_THROW(Stat_AreasZ(3, 3, t.e), ErrorInformado);
    ASSERT_EQ(t.ui.Textos().size(), 2);
    EXPECT_TRUE(t.ui.Textos()[1].contains("of record 13 are not a number")) << t.ui.Textos()[1].toStdString();
}

// ------------------------------------------------------------------ Student t

TEST(Student, PublishedQuantiles) {
    test::EntornoPrueba t;
    // 58 records are one heading line and 57 rows of degrees of freedom.
    ASSERT_EQ(t.planta.Lee("ZUL/kttstudent.zul").size(), 58 * kLargoStudent);
    struct Caso {
        int gl;
        double p, t;
    } casos[] = {{10, 0.975, 2.228}, {20, 0.995, 2.845}, {1, 0.95, 6.314}, {1, 0.9995, 636.619}, {5, 0.99, 3.365},
                 {30, 0.90, 1.310}, {60, 0.975, 2.000}, {120, 0.995, 2.617}, {9999, 0.975, 1.960}, {9999, 0.995, 2.576}};
    for (const auto& c : casos) EXPECT_NEAR(Stat_TStudent(c.gl, c.p, t.e), c.t, 1e-3) << c.gl << " " << c.p;
}

TEST(Student, InterpolatesBetweenRowsAndColumnsAndLimitsItsArguments) {
    test::EntornoPrueba t;
    auto T = [&](int gl, double p) { return Stat_TStudent(gl, p, t.e); };
    // Above 40 the rows are two apart up to 50, so 45 lies exactly halfway between 44 and 46.
    EXPECT_DOUBLE_EQ(T(45, 0.975), (T(44, 0.975) + T(46, 0.975)) / 2);
    // The looser tolerance leaves room for the error of a straight line between rows, which the
    // exact quantile does not have.
    EXPECT_NEAR(T(45, 0.975), bm::quantile(bm::students_t(45), 0.975), 2e-3);
    EXPECT_DOUBLE_EQ(T(41, 0.975), (T(40, 0.975) + T(42, 0.975)) / 2);
    EXPECT_DOUBLE_EQ(T(10, 0.9625), (T(10, 0.95) + T(10, 0.975)) / 2);
    // Interpolation is linear in the probability: (0.9992 - 0.999) / (0.9995 - 0.999) = 0.4.
    EXPECT_NEAR(T(10, 0.9992), T(10, 0.999) + 0.4 * (T(10, 0.9995) - T(10, 0.999)), 1e-9);
    // Arguments outside the table take the nearest edge: probabilities are held to 0.90 .. 0.9995
    // and degrees of freedom to 1 .. 9999.
    EXPECT_EQ(T(10, 0.5), T(10, 0.90));
    EXPECT_EQ(T(10, 1.0), T(10, 0.9995));
    EXPECT_EQ(T(0, 0.975), T(1, 0.975));
    EXPECT_EQ(T(20000, 0.975), T(9999, 0.975));
}

TEST(Student, ReaderFindsRowHOnLineHPlusOne) {
    test::EntornoPrueba t(true);
    // Line 1 a heading; row h, column c holds h + c / 10.
    QByteArray f = QByteArray(63, 'H') + "\r\n" + Fijo(57, kLargoStudent, 8, 7, 8, [](int h, int c) { return h + c / 10.0; }, 1);
    // Each row labelled with its degrees of freedom, as the file's layout has it.
    const int grados[] = {42, 44, 46, 48, 50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 500, 1000, 9999};
    // The labels are required, since a row with the wrong one is rejected as damage. Rows 1 to 40
    // carry their own number; row 41 takes grados[0] = 42 and row 57 grados[16] = 9999.
    for (int h = 1; h <= 57; ++h)
        f.replace(qsizetype(h) * kLargoStudent, 7, Campo(h <= 40 ? h : grados[h - 41], 7, 0).toLatin1());
    t.planta.Escribe("ZUL/kttstudent.zul", f);
    const double prob[] = {0.90, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    const int gl[] = {1, 7, 40, 42, 100, 1000, 9999};
    // Row in which each entry of gl stands; the two arrays must keep the same order. For 100
    // degrees of freedom the row is 50, so probability 0.975, the third column, reads 50.3.
    const int fila[] = {1, 7, 40, 41, 50, 56, 57};
    for (size_t i = 0; i < std::size(gl); ++i)
        for (int c = 0; c < 8; ++c) EXPECT_NEAR(Stat_TStudent(gl[i], prob[c], t.e), fila[i] + (c + 1) / 10.0, 1e-9) << gl[i];
    EXPECT_NEAR(Stat_TStudent(55, 0.95, t.e), 45.5 + 0.2, 1e-9);   // halfway between 50 (row 45) and 60
}

// ------------------------------------------------------------------ Pearson curves

namespace {
// Distances from the mean in sigmas, in the form the three tables use. inferior and mediana are
// measured downwards, so mediana is positive when the median lies below the mean.
struct Percentil {
    double inferior, superior, mediana;
};
// Standardized percentiles of known members of the system.
template <class D>
Percentil DeDistribucion(const D& d, double media, double sigma) {
    // 0.00135 is the normal area beyond three sigmas, so a normal curve gives 3 on both sides. The
    // upper percentile goes through complement, which avoids the rounding of 1 - 0.00135.
    return {(media - bm::quantile(d, 0.00135)) / sigma, (bm::quantile(bm::complement(d, 0.00135)) - media) / sigma,
            (media - bm::quantile(d, 0.5)) / sigma};
}
}  // namespace

TEST(Pearson, CellsOfNamedDistributionsHoldTheirExactPercentiles) {
    test::EntornoPrueba t;
    const QByteArray A = t.planta.Lee("ZUL/kttab1A.zul"), B = t.planta.Lee("ZUL/kttab1B.zul"), M = t.planta.Lee("ZUL/kttab2.zul");
    for (const QByteArray* f : {&A, &B, &M}) ASSERT_EQ(f->size(), 69 * kLargoPearson);
    // g is the skewness and k the excess kurtosis that pick the cell; p comes from closed forms or
    // from Boost. For the exponential, mean and sigma are both 1, so the upper distance is
    // -ln(0.00135) - 1, about 5.608, and the median distance 1 - ln 2, about 0.307.
    struct Caso {
        const char* que;
        double g, k;
        Percentil p;
    } casos[] = {
        {"normal", 0, 0, {3.000, 3.000, 0}},
        {"uniform", 0, -1.2, {std::sqrt(3.0) * (1 - 2 * 0.00135), std::sqrt(3.0) * (1 - 2 * 0.00135), 0}},
        {"U-shaped beta", 0, -1.4, DeDistribucion(bm::beta_distribution<>(9.0 / 14, 9.0 / 14), 0.5, std::sqrt(1 / (4 * (18.0 / 14 + 1))))},
        {"beta(1/2, 3/2)", 1.0, 0.0, DeDistribucion(bm::beta_distribution<>(0.5, 1.5), 0.25, 0.25)},
        {"t with 9 degrees", 0, 1.2, DeDistribucion(bm::students_t(9), 0, std::sqrt(9.0 / 7))},
        {"exponential", 2.0, 6.0, {1 - 0.00135, -std::log(0.00135) - 1, 1 - std::log(2.0)}},
    };
    for (const auto& c : casos) {
        // Columns step by 0.1 in skewness and rows by 0.2 in kurtosis from -1.4, so g = 2, k = 6
        // is column 20, row 37. Rounding is needed because a product just under a whole number
        // would be cut to the cell before.
        const int a = int(std::lround(c.g * 10)), b = int(std::lround((c.k + 1.4) * 5));
        // The cells are written to three decimals, so they may be off by 5e-4; the rest of the
        // tolerance is margin.
        EXPECT_NEAR(Celda(A, b, a), c.p.inferior, 6e-4) << c.que;
        EXPECT_NEAR(Celda(B, b, a), c.p.superior, 6e-4) << c.que;
        EXPECT_NEAR(Celda(M, b, a), c.p.mediana, 6e-4) << c.que;
    }
}

namespace {
// The member of the system with skewness g and excess kurtosis k found by integrating its
// defining equation p'/p = -(x + c1) / (c0 + c1 x + c2 x^2) step by step on a fine grid;
// valid above the gamma line. The grid variable s maps onto x = tan(s) when the quadratic
// has no real root, else onto x = r + e^s above its larger root r.
class CurvaPorEcuacion {
public:
    // Solves for the curve with mean 0 and variance 1. The caller must stay above the gamma line,
    // 2 b2 - 3 b1 - 6 > 0, which makes both A and c2 positive; on the line c2 is 0 and the roots
    // would divide by it. For g = 0.5, k = 3, A is 39 and c0, c1, c2 are about 0.596, 0.115 and
    // 0.135.
    CurvaPorEcuacion(double g, double k) {
        const double b1 = g * g, b2 = k + 3, A = 10 * b2 - 12 * b1 - 18;
        const double c0 = (4 * b2 - 3 * b1) / A, c1 = g * (b2 + 3) / A, c2 = (2 * b2 - 3 * b1 - 6) / A;
        const double disc = c1 * c1 - 4 * c0 * c2;
        // The sign of the discriminant decides the map: complex roots leave the whole line as
        // support, as in the example above, while real roots leave the part to the right of r2.
        const bool raices = disc > 0;
        const double r1 = raices ? (-c1 - std::sqrt(disc)) / (2 * c2) : 0, r2 = raices ? (-c1 + std::sqrt(disc)) / (2 * c2) : 0;
        // With real roots, s runs from e^-30 above the root to e^40, far enough for what lies
        // outside to be negligible. For the tangent, the midpoints never touch the ends, where it
        // is infinite.
        const double lo = raices ? -30.0 : -M_PI / 2, hi = raices ? 40.0 : M_PI / 2;
        const int n = 400000;
        const double h = (hi - lo) / n;
        std::vector<double> L(n);
        x_.resize(n);
        // d log(density in s) / ds at the grid points (midpoints of n equal steps).
        auto derivada = [&](double s, double& x) {
            if (raices) {
                // The density in s includes dx/ds = e^s = x - r2. That factor cancels one root of
                // the quadratic, so nothing is divided by a vanishing x - r2 at the lower end, and
                // its logarithm contributes the final + 1.
                x = r2 + std::exp(s);
                return -(x + c1) / (c2 * (x - r1)) + 1;
            }
            x = std::tan(s);
            // Here dx/ds is 1 + x^2: it multiplies the equation, and the derivative of its
            // logarithm adds 2x.
            return -(x + c1) * (1 + x * x) / (c0 + c1 * x + c2 * x * x) + 2 * x;
        };
        std::vector<double> d(n);
        for (int j = 0; j < n; ++j) d[size_t(j)] = derivada(lo + (j + 0.5) * h, x_[size_t(j)]);
        // The starting value is arbitrary, since a constant added to the logarithm disappears when
        // the weights are scaled to sum to 1.
        L[0] = 0;
        // Trapezoid rule between neighbouring midpoints, giving the logarithm of the density in s.
        for (int j = 1; j < n; ++j) L[size_t(j)] = L[size_t(j - 1)] + h * (d[size_t(j - 1)] + d[size_t(j)]) / 2;
        const double maximo = *std::max_element(L.begin(), L.end());
        q_.resize(n);
        acum_.resize(n);
        double z = 0;
        for (int j = 0; j < n; ++j) {
            // Subtracting the maximum makes the largest weight 1, so the exponential cannot
            // overflow.
            q_[size_t(j)] = std::exp(L[size_t(j)] - maximo);
            z += q_[size_t(j)];
            // x_[j] sits in the middle of its step, so the fraction below it counts the earlier
            // steps whole and its own by half.
            acum_[size_t(j)] = z - q_[size_t(j)] / 2;
        }
        for (int j = 0; j < n; ++j) {
            // The total is known only after the first pass, hence the second loop. The step h is
            // common to all weights and drops out here.
            q_[size_t(j)] /= z;
            acum_[size_t(j)] /= z;
        }
    }
    // Moment about 0. As the mean is 0 and the variance 1, the third equals the skewness and the
    // fourth the kurtosis, k + 3.
    double Momento(int r) const {
        double s = 0;
        for (size_t j = 0; j < q_.size(); ++j) s += std::pow(x_[j], r) * q_[j];
        return s;
    }
    // Fraction below x.
    double F(double x) const {
        // The binary search relies on x_ increasing, which both maps ensure. Between grid points
        // the fraction is interpolated linearly, and outside the grid it is 0 or 1.
        size_t j = size_t(std::lower_bound(x_.begin(), x_.end(), x) - x_.begin());
        if (j == 0) return 0;
        if (j >= x_.size()) return 1;
        double t = (x - x_[j - 1]) / (x_[j] - x_[j - 1]);
        return acum_[j - 1] + t * (acum_[j] - acum_[j - 1]);
    }

private:
    // Parallel arrays over the grid: position, probability of the step, and probability below the
    // position.
    std::vector<double> x_, q_, acum_;
};
}  // namespace

TEST(Pearson, CellsAboveTheGammaLineMatchTheCurveOfTheirMoments) {
    test::EntornoPrueba t;
    const QByteArray A = t.planta.Lee("ZUL/kttab1A.zul"), B = t.planta.Lee("ZUL/kttab1B.zul"), M = t.planta.Lee("ZUL/kttab2.zul");
    // Type IV cells (complex roots) and type VI cells (real roots), cells (a, b).
    const std::pair<int, int> celdas[] = {{5, 22}, {1, 8}, {10, 38}, {15, 47}, {15, 27}, {11, 19}, {19, 44}};
    for (auto [a, b] : celdas) {
        const double g = a / 10.0, k = -1.4 + 0.2 * b;
        // Built from the cell's moments alone, so the table is checked by a route that shares none
        // of its numbers.
        CurvaPorEcuacion c(g, k);
        // The equation's coefficients give the moments asked for ...
        EXPECT_NEAR(c.Momento(1), 0, 1e-5) << g << " " << k;
        EXPECT_NEAR(c.Momento(2), 1, 1e-5) << g << " " << k;
        EXPECT_NEAR(c.Momento(3), g, 1e-4) << g << " " << k;
        EXPECT_NEAR(c.Momento(4), k + 3, 1e-3) << g << " " << k;
        // ... and the table's distances, good to the half thousandth they are written to,
        // bracket the probabilities.
        const double lp = -Celda(A, b, a), up = Celda(B, b, a), med = -Celda(M, b, a);
        // F grows with x, so a probability reached between the two points proves the percentile
        // lies within 6e-4 of the cell, without inverting F.
        EXPECT_LT(c.F(lp - 6e-4), 0.00135) << g << " " << k;
        EXPECT_GT(c.F(lp + 6e-4), 0.00135) << g << " " << k;
        EXPECT_LT(c.F(up - 6e-4), 0.99865) << g << " " << k;
        EXPECT_GT(c.F(up + 6e-4), 0.99865) << g << " " << k;
        EXPECT_LT(c.F(med - 6e-4), 0.5) << g << " " << k;
        EXPECT_GT(c.F(med + 6e-4), 0.5) << g << " " << k;
    }
}

TEST(Pearson, OnlyCellsWithoutADistributionAreBlankAndTheRestIsSmooth) {
    test::EntornoPrueba t;
    for (const char* nombre : {"ZUL/kttab1A.zul", "ZUL/kttab1B.zul", "ZUL/kttab2.zul"}) {
        const QByteArray f = t.planta.Lee(nombre);
        for (int b = 0; b <= 68; ++b) {
            EXPECT_NEAR(f.mid(133 * b, 5).trimmed().toDouble(), -1.4 + 0.2 * b, 1e-9) << nombre;
            EXPECT_EQ(f.mid(133 * b + 131, 2), "\r\n");
            for (int a = 0; a <= 20; ++a) {
                const double g = a / 10.0, k = -1.4 + 0.2 * b;
                bool vacia;
                Celda(f, b, a, &vacia);
                // Kurtosis can never be less than skewness squared plus 1, and a cell at or under
                // that bound must be blank. Skewness 1 with excess kurtosis -1 lies exactly on it;
                // the 1e-9 keeps rounding from deciding such cells.
                EXPECT_EQ(vacia, k + 3 - g * g - 1 <= 1e-9) << nombre << " " << g << " " << k;
            }
        }
        // Away from the boundary each cell lies on the cubic through its two neighbours on
        // each side, along both arguments: a cell fitted with the wrong member of the system
        // would not.
        auto cubica = [](double a2, double a1, double b1, double b2) { return (-a2 + 4 * a1 + 4 * b1 - b2) / 6; };
        // Starting at 2 and stopping two short of the edge keeps the neighbours on both sides
        // inside the table.
        for (int b = 2; b <= 66; ++b)
            for (int a = 2; a <= 18; ++a) {
                // The moments two columns right and two rows up, the corner nearest the blank
                // region. If it is clear of the boundary, so are the four neighbours used in each
                // direction.
                const double g = (a + 2) / 10.0, k = -1.4 + 0.2 * (b - 2);
                if (k + 3 - g * g - 1 < 0.6) continue;
                const double v = Celda(f, b, a);
                EXPECT_NEAR(v, cubica(Celda(f, b, a - 2), Celda(f, b, a - 1), Celda(f, b, a + 1), Celda(f, b, a + 2)), 0.01)
                    << nombre << " " << a << " " << b;
                EXPECT_NEAR(v, cubica(Celda(f, b - 2, a), Celda(f, b - 1, a), Celda(f, b + 1, a), Celda(f, b + 2, a)), 0.01)
                    << nombre << " " << a << " " << b;
            }
    }
}

TEST(Pearson, ReaderInterpolatesTheFourCellsAroundItsArgumentsAndLimitsThem) {
    test::EntornoPrueba t(true);
    // Line b + 1, field a holds 100 b + a (plus 10000 for table "1B").
    auto tabla = [](double extra) {
        QByteArray t;
        // The contents are linear in both indices, so interpolating between four cells must
        // reproduce 100 b + a exactly. For g = 0.35, k = 0.7 the position is a = 3.5, b = 10.5,
        // giving 1053.5.
        for (int b = 0; b <= 68; ++b) {
            QByteArray l = Campo(-1.4 + 0.2 * b, 5, 1).toLatin1();
            for (int a = 0; a <= 20; ++a) l += Campo(extra + 100 * b + a, 6, 0).toLatin1();
            t += l + "\r\n";
        }
        return t;
    };
    t.planta.Escribe("ZUL/kttab1A.zul", tabla(0));
    t.planta.Escribe("ZUL/kttab1B.zul", tabla(10000));
    // valor is the expected reading; gLimitado and kLimitado are what the arguments must hold
    // afterwards. For g = 5, k = 20 these are 1.999 and 12.19, so b = 67.95 and a = 19.99 give
    // 6814.99.
    struct Caso {
        const char* tabla;
        double g, k, valor, gLimitado, kLimitado;
    } casos[] = {
        {"1A", 0.3, 0.6, 1003, 0.3, 0.6},
        {"1A", 0.35, 0.7, 1053.5, 0.35, 0.7},
        {"1A", 0.0, -1.4, 0.005 * 100, 0.0, -1.399},   // k limited to -1.399
        {"1A", 5.0, 20.0, 6719.99 + 95, 1.999, 12.19},
        {"1A", -1.0, 0.0, 700, 0.0, 0.0},
        {"1B", 2.0, 0.6, 11019.99, 1.999, 0.6},
        // Just below a grid line: the weight belongs to the cell the index chose.
        {"1A", 0.3 - 5e-7, 0.6 - 5e-7, 1003, 0.3 - 5e-7, 0.6 - 5e-7},
    };
    for (const auto& c : casos) {
        // Copies, because the call overwrites its arguments with the limited values checked below.
        double g = c.g, k = c.k;
        EXPECT_NEAR(Stat_TablaPearson(c.tabla, g, k, t.e), c.valor, 0.01) << c.tabla << " " << c.g << " " << c.k;
        EXPECT_DOUBLE_EQ(g, c.gLimitado);
        EXPECT_DOUBLE_EQ(k, c.kLimitado);
    }
}

TEST(Pearson, ShippedTableAtTheNormalPointGivesTheNormalPercentiles) {
    test::EntornoPrueba t;
    double g = 0, k = 0;
    EXPECT_NEAR(Stat_TablaPearson("1A", g, k, t.e), 3.0, 1e-3);
    EXPECT_NEAR(Stat_TablaPearson("1B", g, k, t.e), 3.0, 1e-3);
    EXPECT_NEAR(Stat_TablaPearson("2", g, k, t.e), 0.0, 1e-3);
    // A right-skewed curve: short lower tail, long upper tail, median below the mean.
    g = 1.0;
    k = 1.5;
    EXPECT_LT(Stat_TablaPearson("1A", g, k, t.e), 3.0);
    EXPECT_GT(Stat_TablaPearson("1B", g, k, t.e), 3.0);
    EXPECT_GT(Stat_TablaPearson("2", g, k, t.e), 0.0);
}

// ------------------------------------------------------------------ sampling standards

TEST(TablasMuestreo, EachReaderFindsRecordKAtItsOffset) {
    test::EntornoPrueba t(true);
    // Each field names its own place: 1703 is record 17, field 3, so a wrong offset shows which
    // field was read instead.
    auto rc = [](int r, int c) { return 100.0 * r + c; };
    t.planta.Escribe("ZUL/KT105A2N.ZUL", Fijo(40, kLargo105, 26, 5, 1, rc));
    t.planta.Escribe("ZUL/KT414B3.ZUL", Fijo(60, kLargo414B3, 14, 6, 1, rc));
    t.planta.Escribe("ZUL/KTZ19B3.ZUL", Fijo(50, kLargoZ19B3, 11, 6, 1, rc));
    // Fields count from 0 in this table because the first one is the row label, hence the c - 1.
    t.planta.Escribe("ZUL/KTZ19B5.ZUL", Fijo(392, kLargoZ19B5, 15, 7, 1, [](int r, int c) { return 100.0 * r + c - 1; }));
    // The expected value spells out record and field. For x = 1.234 in KTZ19B5, 123.4 + 0.4999 is
    // cut to 123 and the rows start at record 2, so record 125, field 3 gives 12503; x outside the
    // table takes its first or last row.
    struct Caso {
        const char* que;
        std::function<double()> f;
        double valor;
    } casos[] = {
        {"105 TM", [&] { return Stat_Tabla105("TM", 3, 9, t.e); }, 1703},
        {"105 MP", [&] { return Stat_Tabla105("MP", 2, 5, t.e); }, 1905},
        {"105 MP last field", [&] { return Stat_Tabla105("MP", 1, 26, t.e); }, 1826},
        {"105 beyond the fields", [&] { return Stat_Tabla105("MP", 1, 27, t.e); }, 0},
        {"105 beyond the file", [&] { return Stat_Tabla105("MP", 30, 1, t.e); }, 0},
        {"105 other kind", [&] { return Stat_Tabla105("tm", 3, 9, t.e); }, 0},
        {"414B3 TM", [&] { return Stat_Tabla414B3("TM", 3, 14, t.e); }, 2114},
        {"414B3 MP", [&] { return Stat_Tabla414B3("MP", 3, 1, t.e); }, 3701},
        {"414B3 other", [&] { return Stat_Tabla414B3("XX", 3, 1, t.e); }, 0},
        {"Z19B3 TM", [&] { return Stat_TablaZ19B3("TM", 2, 11, t.e); }, 1911},
        {"Z19B3 MP", [&] { return Stat_TablaZ19B3("MP", 2, 4, t.e); }, 3304},
        {"Z19B5 x 1.234", [&] { return Stat_TablaZ19B5(1.234, 3, t.e); }, 12503},
        {"Z19B5 x 0.005", [&] { return Stat_TablaZ19B5(0.005, 14, t.e); }, 214},   // 0.5 + 0.4999 rounds down
        {"Z19B5 label", [&] { return Stat_TablaZ19B5(0, 0, t.e); }, 200},
        {"Z19B5 above", [&] { return Stat_TablaZ19B5(5, 1, t.e); }, 39201},
        {"Z19B5 below", [&] { return Stat_TablaZ19B5(-1, 1, t.e); }, 201},
    };
    for (const auto& c : casos) EXPECT_EQ(c.f(), c.valor) << c.que;
    // Arguments beyond a table and unknown kinds answer 0 quietly, without a message to the user.
    EXPECT_TRUE(t.ui.Mostrados.empty());
}

TEST(TablasMuestreo, PolynomialOf414WithinItsLimit) {
    test::EntornoPrueba t(true);
    QByteArray f;
    // Eleven coefficients in rising powers and then the limit, 12 fields of 18 characters and the
    // line end. Coefficients not given are written as 0.
    auto registro = [](std::vector<double> a, double limite) {
        QByteArray r;
        for (int i = 0; i <= 10; ++i) r += Campo(i < int(a.size()) ? a[size_t(i)] : 0.0, 18, 9).toLatin1();
        return r + Campo(limite, 18, 6).toLatin1() + "\r\n";
    };
    // Decoys: reading record 1 or 2 by mistake would give 9 + 18 + 36 = 63 at x = 2 instead of the
    // 7 expected from record 3.
    f += registro({9, 9, 9}, 100);
    f += registro({9, 9, 9}, 100);
    f += registro({1, 2, 0.5}, 4);    // record 3: 1 + 2x + x^2/2 for 0 < x <= 4
    f += registro({-5}, 10);          // record 4: negative sums answer 0
    ASSERT_EQ(f.size(), 4 * kLargo414);
    t.planta.Escribe("ZUL/KT414.ZUL", f);
    // 1 + 2 * 2 + 4 / 2 = 7; at x = 4, the limit itself and still inside, 1 + 8 + 8 = 17.
    EXPECT_DOUBLE_EQ(Stat_Tabla414(2, 3, t.e), 7);
    EXPECT_DOUBLE_EQ(Stat_Tabla414(4, 3, t.e), 17);
    // Zero and negative x answer a fixed 50 and x past the limit a fixed 0.01, in both cases
    // without evaluating the polynomial.
    EXPECT_EQ(Stat_Tabla414(0, 3, t.e), 50);
    EXPECT_EQ(Stat_Tabla414(-1, 3, t.e), 50);
    EXPECT_EQ(Stat_Tabla414(4.01, 3, t.e), 0.01);
    EXPECT_EQ(Stat_Tabla414(1, 4, t.e), 0);
    EXPECT_EQ(Stat_Tabla414(1, 9, t.e), 0.01);   // a record the file does not hold has limit 0
}

TEST(TablasMuestreo, MissingSamplingFileIsReported) {
    test::EntornoPrueba t(true);
    // The directory is created so that the missing file is the sole reason for the failure.
    QDir().mkpath(t.e.DirParam);
    EXPECT_THROW(Stat_TablaZ19B5(1, 1, t.e), ErrorInformado);
    EXPECT_TRUE(t.ui.Mostro("KTZ19B5.ZUL"));
    EXPECT_EQ(Stat_Tabla105("ZZ", 1, 1, t.e), 0);   // an unknown kind opens nothing
    // Still the one message from the first call, which confirms that the unknown kind did not try
    // to open its absent table.
    EXPECT_EQ(t.ui.Textos().size(), 1);
}
