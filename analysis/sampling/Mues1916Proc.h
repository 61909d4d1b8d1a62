#pragma once
// The MIL-STD-1916 zero-acceptance plans (chart 24) without widgets: the plan of KT1916.ZUL
// for the batch size, verification level and stage of the chart parameters; for an
// attributes characteristic the count of defectives, for a variables one the k criterion
// (and the F criterion for two-sided limits); the verdict, the OC curve of the attributes
// plan, and the two pages they are drawn on.
#include "analysis/sampling/Mues105Proc.h"
#include "analysis/sampling/Mues414Proc.h"

#include <QString>
#include <array>
#include <vector>

namespace kstr {

constexpr int kLargo1916 = 57;

struct Plan1916 {
    int32_t Lote = 0;
    int Nivel = 1;          // verification level 1..7
    QString Etapa;          // "N", "A" tightened, "R" reduced
    int Clase = 0;          // batch-size class 1..11
    int Letra = 0;          // code letter 1..5 (A .. E)
    int Columna = 0;        // plan column 0 (R), 1..7 (I..VII), 8 (T)
    int n = 0;              // sample size of the plan's kind, cut to the batch size
    int nAtributos = 0;     // attributes sample size of the same letter and column, cut likewise
    double k = 0, F = 0;    // variables constants, of the level's own column
    double w = 0;           // right end of the p axis (percent)
};
// The plan for the settings of `g`, which are bounded (window bounds). `variables` reads
// the variables records too. A missing or short table, or a class without code letter, is
// told to the user naming the file, and ErrorInformado is thrown with `g` untouched.
Plan1916 CalculaPlan1916(GrafParmRec& g, bool variables, const EntornoDat& e);
// The p-axis range of a verification level: 30, 15, 5, 2.5, 1, 0.4, 0.15 percent.
double Rango1916(int nivel);
// Pa = (1 - p / 100)^n, 281 points over 0..w.
std::vector<std::pair<double, double>> CurvaCero(int n, double w);

struct ResultadoMues1916Atr {
    Plan1916 Plan;
    Conteo105 Conteo;
    bool Rechazado = false;
    std::vector<std::pair<double, double>> Curva;
    std::array<std::pair<double, double>, 5> Tabla{};   // p 0.125, 0.25, 0.5, 1, 2 w
};
ResultadoMues1916Atr EvaluaMues1916Atr(const Plan1916& plan, const Conteo105& conteo);

struct ResultadoMues1916Var {
    Plan1916 Plan;
    Muestra414 Muestra;
    QString Tipo;               // limit kind
    double L = 0, U = 0;
    long Fuera = 0;             // values beyond the limits
    double QU = 0, QL = 0, Razon = 0;
    bool Criterio1 = false, Criterio2 = false, Criterio3 = false;
    bool Rechazado = true;
    std::vector<std::pair<double, double>> Curva;
};
// The first n non-null values beyond the limits of the kind ("S" above U, "I" below L, "B"
// either, other kinds none).
long CuentaFuera(const PasoCampo& paso, int n, const QString& tipoLimite, double L, double U);
// Indices, criteria and verdict for a sample of all n values; the OC curve of the
// attributes plan.
ResultadoMues1916Var EvaluaMues1916Var(const Plan1916& plan, const Muestra414& m, long fuera,
                                       const QString& tipoLimite, double L, double U);

struct DibujoMues1916 {
    bool Monitor = false;   // compact page
    int Idioma = 1;         // chart language
    QString Formato;        // the characteristic's display format (variables)
    std::function<void()> Encabezado;
};
void DibujaMues1916Atr(Salida& s, const ResultadoMues1916Atr& r, const DibujoMues1916& d);
void DibujaMues1916Var(Salida& s, const ResultadoMues1916Var& r, const DibujoMues1916& d);
// The variables shortage at the top left: n asked for, values missing.
void FaltanMues1916(Salida& s, int idioma, int n, long cuenta);

}  // namespace kstr
