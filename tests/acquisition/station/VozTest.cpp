// Spoken values: the Spanish words of a number, the word files played in order with their
// pauses on a clock that runs in no time, and the word files the build synthesises.
#include "acquisition/station/Voz.h"
#include "core/base/Reloj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Seconds since midnight that move on only by the pauses asked for.
class RelojVoz : public Reloj {
public:
    double SegundosDelDia() const override { return std::fmod(t, 86400); }
    QDateTime Ahora() const override { return QDateTime(QDate(2026, 5, 4), QTime(0, 0)).addMSecs(qint64(t * 1000)); }
    void Pausa(double s, bool) override { t += s; }
    double t = 36000;
};

// A player that keeps what it was told: the file of each word and the clock at its start.
class Grabadora : public Reproductor {
public:
    explicit Grabadora(const Reloj& r) : reloj(r) {}
    void Cierra() override { ++cierres; }
    void Abre(const QString& ruta) override { abierto = ruta; }
    void Toca() override {
        palabras << QFileInfo(abierto).completeBaseName();
        inicios.push_back(reloj.SegundosDelDia());
    }
    const Reloj& reloj;
    QString abierto;
    QStringList palabras;
    std::vector<double> inicios;
    int cierres = 0;
};

struct Hablar : ::testing::Test {
    void SetUp() override { voz.IniciaVoz(); }
    QString Palabras(double n) { return voz.TextoDe(n).trimmed(); }
    RelojVoz reloj;
    Grabadora g{reloj};
    Voz voz{g, reloj, "/planta/Voz/"};
};

}  // namespace

TEST_F(Hablar, NumbersReadAsSpanishWords) {
    const std::pair<double, const char*> casos[] = {
        {0, "CERO"},
        {1, "UNO"},
        {16, "DIECISEIS"},
        {21, "VEINTIUNO"},
        {30, "TREINTA"},
        {31, "TREINTA Y UNO"},
        {35.07, "TREINTA Y CINCO PUNTO CERO SIETE"},
        {100, "CIEN"},
        {101, "CIENTO UNO"},
        {110, "CIENTO DIEZ"},
        {200, "DOSCIENTOS"},
        {1000, "MIL"},
        {1001, "MIL UNO"},
        {2500, "DOS MIL QUINIENTOS"},
        {21000, "VEINTIUNO MIL"},
        {1000000, "UN MILLON"},
        {1001000, "UN MILLON UN MIL"},
        {2000000000, "DOS MIL MILLONES"},
        {0.5, "CERO PUNTO CINCO"},
        {2.005, "DOS PUNTO CERO CERO CINCO"},
        {999999999999, "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y "
                       "NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE"},
        {1e12, "ERROR"},
        {-12.5, "MENOS DOCE PUNTO CINCO"},
        {-1e12, "ERROR"},
    };
    for (const auto& [n, t] : casos) EXPECT_EQ(Palabras(n), t) << n;
    EXPECT_EQ(voz.CentenasEnLetras(1000), "ERROR ");
    EXPECT_EQ(voz.CentenasEnLetras(0), "");
}

TEST_F(Hablar, EachWordPlaysItsFileAndHoldsItsPause) {
    voz.DiNumero(35.07);
    EXPECT_EQ(g.palabras, (QStringList{"TREINTA", "Y", "CINCO", "PUNTO", "CERO", "SIETE"}));
    EXPECT_EQ(g.abierto, "/planta/Voz/SIETE.wav");
    EXPECT_EQ(g.cierres, 6);   // each word closes the one before
    // 0.75 + 0.2 + 0.75 + 0.75 + 0.75 + 0.75 = 3.95 s in all, each pause from its word's start.
    const double pausas[] = {0.75, 0.2, 0.75, 0.75, 0.75};
    for (size_t i = 0; i < std::size(pausas); ++i) EXPECT_NEAR(g.inicios[i + 1] - g.inicios[i], pausas[i], 0.051) << i;
    EXPECT_NEAR(reloj.t - 36000, 3.95, 0.3);
    EXPECT_GE(reloj.t - 36000, 3.95 - 1e-9);
    const std::pair<const char*, double> largos[] = {{"Y", 0.2}, {"", 0.2}, {"UN", 0.5}, {"MIL", 0.5},
                                                     {"CERO", 0.75}, {"VEINTIUNO", 1.0}, {"MILLONES", 1.0}};
    for (const auto& [w, s] : largos) EXPECT_EQ(Voz::Pausa(w), s) << w;
}

TEST_F(Hablar, APauseAcrossMidnightEndsAfterItsLength) {
    reloj.t = 86399.9;
    voz.DiPalabra("CINCO");
    EXPECT_GE(reloj.t - 86399.9, 0.75 - 1e-9);
    EXPECT_LT(reloj.t - 86399.9, 0.9);
}

TEST(VozArchivos, TheBuildSynthesisesEveryWordAndAMissingOneIsSilent) {
    // The list the build synthesises from holds exactly the vocabulary.
    QFile f(QStringLiteral(KSTR_SOURCE_DIR) + "/data/voz/palabras.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lista;
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        if (!l.startsWith('#')) lista << l.section('\t', 0, 0);
    lista.sort();
    EXPECT_EQ(lista, Voz::Vocabulario());
    EXPECT_EQ(Voz::Vocabulario().size(), 55);
    // Where the synthesiser was there, each word has its file, a RIFF WAV.
    const QString carpeta = QStringLiteral(KSTR_PLANT_TEMPLATE) + "/Voz/";
    if (QDir(carpeta).exists())
        for (const QString& w : Voz::Vocabulario()) {
            QFile wav(carpeta + w + ".wav");
            ASSERT_TRUE(wav.open(QIODevice::ReadOnly)) << w.toStdString();
            EXPECT_EQ(wav.read(4), "RIFF") << w.toStdString();
        }
    // The system player on a file that is not there: no sound, no failure, the pause holds.
    RelojVoz reloj;
    ReproductorSistema r;
    Voz voz(r, reloj, "/no/existe/Voz/");
    voz.IniciaVoz();
    voz.DiNumero(7);
    EXPECT_GE(reloj.t - 36000, 0.75 - 1e-9);
}
