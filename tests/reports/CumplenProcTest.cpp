// Compliance figures of one characteristic: stretches of constant limits, counts, deviations,
// shares, conformance and indices against figures worked out by hand, on the shipped
// normal-area table; and the rows one result is stored as.
#include "core/EntornoPrueba.h"
#include "core/stats/TablasEstadisticas.h"
#include "reports/CumplenProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kstr {
namespace {

using cumplen::kNoAplica;
using cumplen::ResultadoTramo;

// Runs each case of a table through cumplen::Tramos and checks the results, then tests the derived
// counts and the stored rows separately. A case gives a characteristic, its limit history, its
// samples and one expectation for each result. Historia turns the limits into the form Tramos
// reads, Toma receives the samples in time order, Termina returns the results and Compara checks
// them one by one. Days are offsets from this midnight, and samples fall at noon, so a limit dated
// on the same day is already in force.
const QDateTime kDia0(QDate(2026, 3, 1), QTime(0, 0));

// One sample: day after kDia0 (at noon), value (empty: none) and log text.
struct Muestra {
    int dia;
    QString valor;
    QString bitacora = {};
};
// One entry of the limit history in force from day `dia`.
struct Limite {
    int dia;
    double infE, supE, infN, supN;
};
// The figures a result must show; a field left unset is not checked.
struct Esperado {
    // An empty field skips the check. kNoAplica does check: a plain figure must equal it, while an
    // index must hold no value at all.
    double n;
    std::optional<double> media = {}, s = {}, sigmaCorto = {};
    std::optional<double> espInf = {}, espSup = {}, pDC = {}, pDE = {}, cnf = {};
    std::optional<double> cpk = {}, ppk = {};   // kNoAplica: none expected
    std::optional<double> minimo = {}, datosP = {};
};

double AreaTabla(double z) {
    // The table's area at z rounded to hundredths (four decimals).
    const double zr = std::round(z * 100) / 100;
    // The area runs from the mean to z and keeps the sign of z, so a limit on the wrong side of
    // the mean subtracts. Four decimals leave an error of up to 0.005 percent a side, which is why
    // conformance is compared within 0.01.
    return std::round(0.5 * std::erf(zr / std::sqrt(2.0)) * 1e4) / 1e4;
}

struct Caso {
    const char* nombre;
    QChar anali, limit;
    // A size of 1 takes the short sigma from moving ranges of neighbouring values; a larger one
    // takes it from the ranges of complete subgroups.
    int tsubg;
    // A stretch with fewer samples than this gives no result.
    double minimo;
    std::vector<Limite> historia;
    std::vector<Muestra> muestras;
    std::vector<Esperado> esperados;
};

TablaSpecsRec Historia(const std::vector<Limite>& ls) {
    TablaSpecsRec t;
    // Columns count from 1, so position 0 stays empty and the history goes into position 1,
    // matching the Col given to the characteristic.
    t.Columna.resize(2);
    std::vector<HistEsp> h;
    // Cases list their limits oldest first and the history is built newest first, hence the
    // reverse walk. The middle figure of each group is the midpoint of its two limits.
    for (auto it = ls.rbegin(); it != ls.rend(); ++it)
        h.push_back({kDia0.addDays(it->dia), it->infE, (it->infE + it->supE) / 2, it->supE, it->infN,
                     (it->infN + it->supN) / 2, it->supN});
    // This last and oldest entry covers dates before a case's first limit, so a search by date
    // finds an entry for every sample.
    h.push_back({QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 0, 0.5, 1, 0, 0.5, 1});
    t.Columna[1] = h;
    return t;
}

void Compara(const char* caso, size_t i, const ResultadoTramo& r, const Esperado& e) {
    SCOPED_TRACE(std::string(caso) + ", result " + std::to_string(i + 1));
    const double tol = 1e-6;
    EXPECT_EQ(r.n, e.n);
    auto cifra = [&](const char* nombre, double real, const std::optional<double>& esperado, double t) {
        if (esperado) {
            EXPECT_NEAR(real, *esperado, t) << nombre;
        }
    };
    cifra("mean", r.Media, e.media, tol);
    cifra("s", r.DesvStd, e.s, 1e-4);
    cifra("short sigma", r.SigmaCorto, e.sigmaCorto, 1e-4);
    cifra("lower spec", r.EspInf, e.espInf, tol);
    cifra("upper spec", r.EspSup, e.espSup, tol);
    cifra("% within control", r.pDentroControl, e.pDC, tol);
    cifra("% within spec", r.pDentroEspec, e.pDE, tol);
    cifra("conformance", r.Conformidad, e.cnf, 0.01);   // the table holds five decimals
    cifra("minimum", r.Minimo, e.minimo, tol);
    cifra("DatosP", r.DatosP, e.datosP, tol);
    auto indice = [&](const char* nombre, const std::optional<double>& real, const std::optional<double>& esperado) {
        if (!esperado) return;
        // The optional has to be empty: an index of 0 would be a real result, with the mean on the
        // limit.
        if (*esperado == kNoAplica) {
            EXPECT_FALSE(real.has_value()) << nombre << " = " << real.value_or(0);
            return;
        }
        EXPECT_TRUE(real.has_value()) << nombre;
        if (real) {
            EXPECT_NEAR(*real, *esperado, 1e-4) << nombre;
        }
    };
    indice("Cpk", r.Cpk, e.cpk);
    indice("Ppk", r.Ppk, e.ppk);
}

TEST(Cumplen, StretchesAndTheirFigures) {
    const std::vector<Limite> fijos = {{0, 2, 8, 3, 7}};
    // Values 10 and 11.128: mean 10.564, moving range 1.128, short sigma 1; s = 0.564 * sqrt 2.
    const double s2 = 0.564 * std::sqrt(2.0);
    // Subgroups of 5 over 1..12: two ranges of 4, the last two values outside them.
    const double s12 = std::sqrt(13.0);
    // In the Cpk case the mean 10.564 lies below the lower limit 11.464, so with a short sigma of
    // 1 the index is -0.9 / 3 = -0.3. In the upper-only case the values 8, 2.5, 8.5 and 5 leave
    // only 5 inside control 3 to 7, which is 25 percent, while only 8.5 exceeds the specification
    // 8, which leaves 75. For 1 to 12 the squared deviations add up to 143, and 143 / 11 = 13
    // gives s.
    const std::vector<Caso> casos = {
        {"limits change on the third of five samples", 'V', 'B', 1, 1,
         {{0, 0, 10, 2, 8}, {3, 1, 11, 3, 9}},
         {{1, "5"}, {2, "6"}, {3, "7"}, {4, "8"}, {5, "9"}},
         {{2, 5.5, {}, {}, 0, 10}, {3, 8, 1, {}, 1, 11}}},
        {"a minimum of 5 drops the stretch of four, keeps the one of five", 'V', 'B', 1, 5,
         {{0, 0, 10, 2, 8}, {5, 1, 11, 3, 9}},
         {{1, "5"}, {2, "6"}, {3, "7"}, {4, "8"}, {5, "9"}, {6, "10"}, {7, "9"}, {8, "8"}, {9, "7"}},
         {{5, 8.6, {}, {}, 1, 11}}},
        {"Cpk takes the nearer limit with its sign", 'V', 'B', 1, 1,
         {{0, 11.464, 11.764, 0, 20}},
         {{1, "10"}, {2, "11.128"}},
         {{2, 10.564, s2, 1.0, {}, {}, 100, 0,
           100 * (AreaTabla((10.564 - 11.464) / s2) + AreaTabla((11.764 - 10.564) / s2)),
           -0.3, (10.564 - 11.464) / s2 / 3}}},
        {"verdicts: 30 out of both, 3 out of control, 1 neither", 'D', 'B', 1, 1, fijos,
         {{1, "30"}, {2, "3"}, {3, "1"}, {4, "1"}},
         {{4, {}, {}, {}, {}, {}, 50, 75, {}, {}, {}, {}, 0}}},
        {"marks withdraw their own characteristic's value", 'V', 'B', 1, 1, fijos,
         {{1, "5", "@DIAM <RA> 13"}, {2, "4", "x @DIAM <ME>"}, {3, "6", "@DIAM2 <RA> 1"}, {4, "5", "@DIAM <OK>"},
          {5, ""}},
         {{2, 5.5}}},
        {"limit kind N keeps only n, mean and s", 'V', 'N', 1, 1, fijos,
         {{1, "4"}, {2, "6"}},
         {{2, 5, std::sqrt(2.0), kNoAplica, kNoAplica, kNoAplica, kNoAplica, kNoAplica, kNoAplica, kNoAplica,
           kNoAplica, kNoAplica}}},
        {"one sample: no spread, so no conformance and no indices", 'V', 'B', 1, 1, fijos,
         {{1, "5"}},
         {{1, 5, 0, 0, 2, 8, 100, 100, kNoAplica, kNoAplica, kNoAplica}}},
        {"constant values keep their shares within limits", 'V', 'B', 1, 1, fijos,
         {{1, "9"}, {2, "9"}, {3, "9"}},
         {{3, 9, 0, 0, 2, 8, 0, 0, kNoAplica, kNoAplica, kNoAplica}}},
        {"subgroups of 5 over 12 samples", 'V', 'B', 5, 1, {{0, -100, 100, -100, 100}},
         {{1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, "5"}, {1, "6"}, {1, "7"}, {1, "8"}, {1, "9"}, {1, "10"},
          {1, "11"}, {1, "12"}},
         {{12, 6.5, s12, 4 / 2.326}}},
        {"moving range of 10, 12, 11", 'V', 'B', 1, 1, {{0, 0, 20, 0, 20}},
         {{1, "10"}, {2, "12"}, {3, "11"}},
         {{3, 11, 1, 1.5 / 1.128}}},
        {"upper only: equal to the limit is inside, below control is out of control", 'V', 'S', 1, 1,
         {{0, 2, 8, 3, 7}},
         {{1, "8"}, {2, "2.5"}, {3, "8.5"}, {4, "5"}},
         {{4, {}, {}, {}, kNoAplica, 8, 25, 75}}},
        {"lower only: conformance from the lower side", 'V', 'I', 1, 1, {{0, 4, 6, 0, 100}},
         {{1, "5"}, {2, "7"}},
         {{2, 6, std::sqrt(2.0), 2 / 1.128, 4, kNoAplica, 100, 100, 100 * (0.5 + AreaTabla(2 / std::sqrt(2.0))),
           (2 / (2 / 1.128)) / 3, (2 / std::sqrt(2.0)) / 3}}},
        {"an unknown limit kind gives nothing", 'V', 'X', 1, 1, fijos, {{1, "5"}, {2, "6"}}, {}},
    };
    test::EntornoPrueba t;
    const ArchivoDat ktacnt = AbreKTacnt(t.e);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        cumplen::Carac k;
        // The log marks are matched against this key: @DIAM <RA> removes a value, while @DIAM2
        // <RA> belongs to another characteristic and must not.
        k.Clave = "DIAM";
        k.Anali = c.anali;
        k.Limit = c.limit;
        k.TSubG = c.tsubg;
        k.Col = 1;
        const TablaSpecsRec h = Historia(c.historia);
        cumplen::Tramos tr(k, h, c.minimo, ktacnt);
        // An empty log or value is passed as a null QVariant, not as an empty string, and a sample
        // without a value must not count in n.
        for (const Muestra& m : c.muestras)
            tr.Toma(kDia0.addDays(m.dia).addSecs(12 * 3600), m.bitacora.isEmpty() ? QVariant() : QVariant(m.bitacora),
                    m.valor.isEmpty() ? QVariant() : QVariant(m.valor));
        // A change of limits ends a stretch, but the last one has no change after it, so its
        // result depends on this call after the final sample.
        const auto r = tr.Termina();
        // The sizes must agree before the loop, which indexes both lists. It also catches a
        // stretch that should have been dropped.
        ASSERT_EQ(r.size(), c.esperados.size());
        for (size_t i = 0; i < r.size(); ++i) Compara(c.nombre, i, r[i], c.esperados[i]);
    }
}

TEST(Cumplen, StoredCountsComeFromTheShares) {
    ResultadoTramo r;
    r.n = 20;
    r.pDentroControl = 80;
    r.pDentroEspec = 90;
    // Of 20 samples, 80 percent within control are 16. The 10 points between 90 and 80 are within
    // specification but out of control, 2 samples, and the 10 percent beyond specification are
    // another 2.
    EXPECT_DOUBLE_EQ(r.DC(), 16);
    EXPECT_DOUBLE_EQ(r.DE_DC(), 2);
    EXPECT_DOUBLE_EQ(r.pDE_DC(), 10);
    EXPECT_DOUBLE_EQ(r.FE(), 2);
    EXPECT_DOUBLE_EQ(r.pFE(), 10);
    // A share that does not apply must pass its marker on unchanged; calculating with it would
    // store a figure that looks real.
    r.pDentroControl = r.pDentroEspec = kNoAplica;
    for (double v : {r.DC(), r.pDC(), r.DE_DC(), r.pDE_DC(), r.FE(), r.pFE()}) EXPECT_EQ(v, kNoAplica);
}

TEST(Cumplen, RowsOfOneResult) {
    ResultadoTramo r;
    r.n = 3;
    // With "F1 " in front there are 61 characters before the blanks, so the cut at 60 leaves 57 of
    // the 58 letters.
    const QString largo = QString(58, 'D') + "  XYZ";
    struct Caso {
        const char* nombre;
        int maquinas;
        bool total;
        QStringList filas;   // Maquina | Proceso
    } casos[] = {
        {"one machine, no totals", 1, false, {"M1 Prensa|P1 Tubo"}},
        {"one machine with totals", 1, true, {"M1 Prensa|P1 Tubo", "TODAS LAS MAQUINAS|\u00B7TOTAL Tubo"}},
        {"three machines with totals", 3, true,
         {"M1 Prensa|P1 Tubo", "TODAS LAS MAQUINAS|P1 Tubo", "TODAS LAS MAQUINAS|\u00B7TOTAL Tubo"}},
        {"two machines", 2, false, {"M1 Prensa|P1 Tubo", "TODAS LAS MAQUINAS|P1 Tubo"}},
    };
    for (const Caso& c : casos) {
        QStringList filas;
        // The machine's own row comes first. A row for all machines follows only when there is
        // more than one, and the total row comes last when asked for, even with a single machine.
        for (const auto& f : cumplen::FilasDe(r, "F1 " + largo, "M1 Prensa", "P1 Tubo", "Tubo",
                                              cumplen::TextoCaracteristica(3, "Diámetro"), c.maquinas, c.total)) {
            filas << f.Maquina + "|" + f.Proceso;
            EXPECT_EQ(f.Formato, "F1 " + QString(57, 'D')) << c.nombre;   // cut at 60, then trimmed
            EXPECT_EQ(f.Caracteristica, "03 Diámetro");
            EXPECT_EQ(f.Tipo, "Tubo");
        }
        EXPECT_EQ(filas, c.filas) << c.nombre;
    }
    // The column number is written with two digits: 3 becomes 03, and 104 keeps only its last two.
    EXPECT_EQ(cumplen::TextoCaracteristica(104, "X"), "04 X");
    // The cut at 60 keeps the blank after the 59 letters, and trimming afterwards removes it. In
    // the opposite order the blank would stay.
    EXPECT_EQ(cumplen::Corta(QString(59, 'a') + " b"), QString(59, 'a'));
}

}  // namespace
}  // namespace kstr
