#pragma once
// The MIL-STD-105 single sampling plan for normal inspection (chart 23) without widgets: the
// plan of KT105A2N.ZUL for the batch size, level and AQL of the chart parameters, the count
// of defectives among the values of the sample window, the verdict, the OC curve and table,
// and the page they are drawn on.
#include "analysis/sampling/PlanMuestreo.h"
#include "core/sheet/OpenDat.h"

#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace kstr {

// Records 1 to 16 of the table file.
struct Tabla105 {
    std::array<double, 15> Bordes{};                    // largest batch size of each class
    std::array<std::array<int, 7>, 15> Letras{};        // code-letter number by class and level
    std::array<float, 26> AQL{};
};
// Reads the classes and AQLs. A missing, damaged or short file is told to the user naming it,
// and ErrorInformado is thrown.
Tabla105 LeeTabla105(const EntornoDat& e);
// The same from a file the caller opened.
Tabla105 LeeTabla105(const ArchivoDat& f, const EntornoDat& e);

struct Plan105 {
    int32_t Lote = 0;
    QString Nivel;
    float AQL = 0;       // the table's value at or above the one asked for
    int Columna = 0;     // AQL column 1..26
    int Clase = 0;       // batch-size class 1..15
    int Letra = 0;       // code-letter number 1..16
    int n = 0;           // sample size (the batch size when smaller)
    double c = 0;        // acceptance number
};
// The plan for the settings of `g`, which are bounded and get the table's AQL. `g` changes only
// when the whole plan could be read (the table may throw ErrorInformado first).
Plan105 CalculaPlan105(GrafParmRec& g, const EntornoDat& e);
// The code letter of a code-letter number (1 = A ... 16 = R).
QChar LetraCodigo(int numero);


struct Conteo105 {
    long Cuenta = 0;      // non-null values
    double d = 0;         // defectives
    long Negativos = 0;   // counts below 0 (kind "A"), which add nothing
};
// Kind "A": each value is a number of defectives (its leading number); kind "D": a value whose
// first letter is R or r is one defective, any other value a good unit.
Conteo105 CuentaDefectivos(const PasoCampo& paso, const QString& anali);

// Probability of acceptance at p percent defective: the cumulative binomial with q = p / 100
// (held at most 1); for an AQL above 10 (defects per hundred units) the Poisson. Always 0..1.
double PaPlan105(int n, double c, double p, float aql);

struct ResultadoMues105 {
    Plan105 Plan;
    Conteo105 Conteo;
    bool Rechazado = false;
    std::vector<std::pair<double, double>> Curva;   // 281 points (p %, Pa)
    std::array<std::pair<double, double>, 5> Tabla{};   // p 0.5, 1, 2, 4, 8 AQL
};
// Counts, verdict, OC curve and table of a plan.
ResultadoMues105 EvaluaMues105(const Plan105& plan, const Conteo105& conteo);

struct DibujoMues105 {
    bool Monitor = false;   // compact page
    int Idioma = 1;         // chart language
    std::function<void()> Encabezado;
};
void DibujaMues105(Salida& s, const ResultadoMues105& r, const DibujoMues105& d);

}  // namespace kstr
