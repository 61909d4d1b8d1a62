#pragma once
// Lookups in the statistical table files of the settings folder: normal areas and quantiles
// (KTacnt.ZUL), Student t (kttstudent.zul), Pearson-curve percentiles (kttab*.zul) and the
// sampling-standard tables. Files are read record by record at their fixed offsets, never
// loaded whole for a lookup; a computation that needs many normal areas may take the records
// of the open normal-area file read once (TablaNormal). A table file that cannot be opened is reported to the user and
// the lookup throws ErrorInformado (see OpenDat). The first opening of a file in a run (and of
// each new version of it) also checks it: its size in records, every record ending in CR LF,
// its row labels and numeric fields, and for the normal areas a few known values (0 at z = 0,
// 0.4987 at z = 3); a damaged file is reported the same way, naming it, and never read as
// numbers. Within a sound file a field the file does not hold reads as 0.
#include "core/sheet/OpenDat.h"

#include <QString>
#include <array>
#include <cstdint>

namespace kstr {

// Record lengths, CR LF included.
constexpr int kLargoKTacnt = 94;
constexpr int kLargoStudent = 65;
constexpr int kLargoPearson = 133;
constexpr int kLargo105 = 132;
constexpr int kLargo414 = 218;
constexpr int kLargo414B3 = 86;
constexpr int kLargoZ19B3 = 68;
constexpr int kLargoZ19B5 = 107;

// The normal-area file, opened once by callers that need many areas in one computation.
ArchivoDat AbreKTacnt(const EntornoDat& e);
// Signed area from 0 to z (z limited to -6..6), interpolated between hundredths below 4.
double Stat_AreaZ(double z, const ArchivoDat& ktacnt);
// z >= 0 whose area from 0 is a (a limited to 0..0.499); 0 when the table has none.
double Stat_ZdeArea(double a, const ArchivoDat& ktacnt);
// The records of an open KTacnt.ZUL, each read once, for a computation that looks up many
// areas or quantiles: Stat_AreaZ and Stat_ZdeArea give on it exactly what they give on the
// file (a field the file does not hold reads as 0 here too).
class TablaNormal {
public:
    explicit TablaNormal(const ArchivoDat& ktacnt);
    // The same, read once per version of the file (its path, size, inode and change times).
    static TablaNormal De(const ArchivoDat& ktacnt);
    // Field k (0..10) of record r (1..43), as read from the file.
    double Campo(int r, int k) const { return campos_[size_t(r - 1)][size_t(k)]; }

private:
    std::array<std::array<double, 11>, 43> campos_{};
};
double Stat_AreaZ(double z, const TablaNormal& ktacnt);
double Stat_ZdeArea(double a, const TablaNormal& ktacnt);
// Signed area from 0 to z after z is limited to -6..6 and rounded half up to hundredths
// (to tenths from 3.995 on), read without interpolation.
double AreaRedondeada(double z, const ArchivoDat& ktacnt);

struct AreasNormales {
    double Dentro = 0;   // area between -za and zb
    double ColaA = 0;    // beyond za on its side: 0.5 - A(za)
    double ColaB = 0;    // beyond zb: 0.5 - A(zb)
};
// With za = (mean - LSL)/sigma and zb = (USL - mean)/sigma: the fractions inside, below
// the lower and above the upper limit.
AreasNormales Stat_AreasZ(double za, double zb, const EntornoDat& e);

// Standard normal quantile; +-6 beyond the table.
double Stat_NormInv(double p, const EntornoDat& e);
// Student t quantile for gl degrees of freedom (1..9999) and cumulative probability p
// (0.90..0.9995), interpolated in both.
double Stat_TStudent(int32_t gl, double p, const EntornoDat& e);
// Pearson-curve table "1A", "1B" or "2" at skewness g and excess kurtosis k, interpolated;
// g and k are limited to the table in place (g 0..1.999, k -1.399..12.19).
double Stat_TablaPearson(const QString& tabla, double& g, double& k, const EntornoDat& e);

// Sampling-standard tables. The meaning of codes, rows and columns belongs to the windows
// that read them; these only find the value. Kinds other than "TM" and "MP" answer 0.
double Stat_Tabla105(const QString& tipo, int i, int j, const EntornoDat& e);
double Stat_Tabla414(double x, int registro, const EntornoDat& e);
double Stat_Tabla414B3(const QString& tipo, int codigo, int columna, const EntornoDat& e);
double Stat_TablaZ19B3(const QString& tipo, int codigo, int columna, const EntornoDat& e);
double Stat_TablaZ19B5(double x, int columna, const EntornoDat& e);

}  // namespace kstr
