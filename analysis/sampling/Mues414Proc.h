#pragma once
// The MIL-STD-414 variables plan, standard deviation method, Form 2 (chart 22), without
// widgets: the plan of KT414B3.ZUL for the batch size, level and AQL of the chart parameters,
// the mean and standard deviation of the newest n values, the estimated percent defective
// beyond each limit from the polynomials of KT414.ZUL, the verdict against M and the OC curve.
#include "analysis/sampling/Mues105Proc.h"

#include <QString>
#include <vector>

namespace kstr {

struct Plan414 {
    int32_t Lote = 0;
    QString Nivel;
    float AQL = 0;     // the table's value at or above the one asked for
    int Columna = 0;   // AQL column 1..14
    int Clase = 0;     // batch-size class 1..17
    int Letra = 0;     // code-letter number 1..16 (B .. Q)
    int n = 0;         // sample size (the batch size when smaller)
    double M = 0;      // maximum allowable percent defective
};
// The plan for the settings of `g`, which are bounded and get the table's AQL. A missing or
// short table, or a level without code letter, is told to the user naming the file, and
// ErrorInformado is thrown with `g` untouched.
Plan414 CalculaPlan414(GrafParmRec& g, const EntornoDat& e);
// The same for ANSI Z1.9 from KTZ19B3.ZUL (letters B = 1 ... P = 14): batch size at least 3,
// the AQL column by fixed class bounds (ColumnaZ19).
Plan414 CalculaPlanZ19(GrafParmRec& g, const EntornoDat& e);
int ColumnaZ19(float aql);

struct Muestra414 {
    long Cuenta = 0;    // non-null values read (at most n)
    double Media = 0, S = 0;
};
// The first n non-null numeric values in query order: their count, mean and standard
// deviation (n - 1 divisor; 1e-12 for no spread). Mean and S only when all n were there.
Muestra414 MuestraVariables(const PasoCampo& paso, int n);

struct ResultadoMues414 {
    Plan414 Plan;
    Muestra414 Muestra;
    double L = 0, U = 0;
    double QU = 0, QL = 0, pU = 0, pL = 0, p = 0;
    bool Rechazado = false;
    std::vector<std::pair<double, double>> Curva;   // (p %, Pa), p up to 8 x AQL
};
// The estimate of percent defective at quality index q for code-letter number `letra`.
using Estimador414 = std::function<double(double q, int letra)>;
// Indices, estimates and verdict by limit kind ("S" upper only, "I" lower only, "B" both,
// anything else none), and the OC curve over `filas` plot rows (normal approximation with
// k = z_M, areas from KTacnt.ZUL).
ResultadoMues414 EvaluaMues414(const Plan414& plan, const Muestra414& m, const QString& tipoLimite, double L,
                               double U, const Estimador414& estima, const EntornoDat& e, int filas = 307);

struct DibujoMues414 {
    bool Monitor = false;   // compact page
    int Idioma = 1;         // chart language
    QString Formato;        // the characteristic's display format
    std::function<void()> Encabezado;
};
// The page: plan and sample values, estimates, verdict and OC curve (texts of table 31).
void DibujaMues414(Salida& s, const ResultadoMues414& r, const DibujoMues414& d);
// The shortage text at the top left: n asked for, values missing.
void FaltanMues414(Salida& s, int idioma, int n, long cuenta);

}  // namespace kstr
