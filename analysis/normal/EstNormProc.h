#pragma once
// The normal probability plot of one characteristic (EstNorm): the statistics of the
// histogram page over the values (one pass, then the classes over mean -+ k sigma), the
// quartiles of the kept values, the plotted cumulative shares with their correlation r and
// its critical value; the page is the plot, a box plot, the histogram and a column of figures.
#include "analysis/histogram/HistoProc.h"

namespace kstr {

struct ResultadoNormal {
    ResultadoHisto H;                // statistics, classes and Anderson-Darling
    bool SinDatos = false;           // 4 values or fewer in complete subgroups: the page says why
    double Cuartil[5] = {0, 0, 0, 0, 0};   // minimum, lower quartile, median, upper quartile, maximum
    struct Punto { int Clase; double z; };
    std::vector<Punto> Puntos;       // the classes plotted (-3 <= z <= 3)
    int c = 0;                       // classes in the correlation (-6 < z < 6)
    double r = 0;
    double Critico = 0;              // 0: fewer than 5 points, no critical value nor verdict
    // The verdict, with a critical value: normal only when neither test rejects.
    bool RechazaR = false;           // r below its critical value
    bool RechazaAD = false;          // Anderson-Darling above its 5 % critical value
    bool EsNormal() const { return Critico > 0 && !RechazaR && !RechazaAD; }
};

// The 5 % critical value of the Anderson-Darling statistic with mean and sigma estimated from
// the sample (the statistic already corrected for the sample size).
constexpr double kCriticoAD5 = 0.752;

// The critical value of r for c points; 0 below 5.
double CriticoR(int c);
// Quartiles of sorted values: positions (n + 1) j / 4 (n odd) or n j / 4 + 0.5 (n even),
// interpolated; 8003 values or more take the values at 2001, 4002 and 6003.
void Cuartiles(const std::vector<double>& ordenados, long n, double q[5]);

ResultadoNormal CalculaEstNorm(const PasoValores& paso, const ColCarac& col, GrafParmRec& gp, const EntornoDat& tablas);

// The probability axis: the cumulative shares of z = -3 .. 3 right-aligned at x + 64, from
// bottom up to top.
void EscalaACN(Salida& s, int x, int top, int bottom);

// The page title, text 53 of table 28.
QString TituloEstNorm(const TablaIdioma& lang, int idioma);
// Draws the page on the current output object (DibujoHisto as for the histogram).
void DibujaEstNorm(Salida& s, const ResultadoNormal& r, const DibujoHisto& d, const EntornoDat& tablas);

}  // namespace kstr
