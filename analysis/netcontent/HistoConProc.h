#pragma once
// The net-content page of prepackaged goods (HistoCon): the nominal quantity and its
// tolerable negative error T, the counts beyond the nominal, beyond one T (T1) and two T
// (T2) on the deficient side, the mean criterion with its factor k and the acceptance number
// c, and the histogram with the normal curve and the lines at Qn, Qn -+ T, Qn -+ 2T.
#include "analysis/histogram/HistoProc.h"

namespace kstr {

// T of the nominal quantity and its label, drawn as shown.
struct ErrorTolerable {
    double T = 0;
    QString Etiqueta;
};
ErrorTolerable TDe(double qn);
// Acceptance number of T1 defectives and factor of the mean criterion by n.
int AceptacionC(long n);
double FactorK(long n);

struct ParamCon {
    const ColCarac* Col = nullptr;   // Anali, Limit
    double LSL = 0, USL = 0;         // specification in force at the end of the range
    GrafParmRec* Gp = nullptr;       // intervals, scale; the basis is left at "PP"
    EntornoDat Tablas;
};

struct ResultadoCon {
    bool Abajo = true;               // deficient side below Qn (limit kinds "I" and "B")
    double Qn = 0, T = 0, QnBanda = 0;
    QString EtiquetaT;
    long n = 0;
    long Mas = 0, T1 = 0, T2 = 0;    // beyond Qn, beyond by more than T, by more than 2T
    double Media = 0, Sigma = 0;
    int c = 0;
    double k = 0;
    bool MediaMas = false;           // the mean lies beyond Qn on the deficient side
    double t = 0;
    bool FallaMedia = false;         // text 47 of the mean criterion
    bool FallaT1 = false, FallaT2 = false;
    bool SigmaValida = false;
    double p0 = 0, p1 = 0, p2 = 0;   // expected tails beyond Qn, Qn -+ T, Qn -+ 2T
    // Histogram: 2u + 1 cells of width H over a .. b.
    int o = 0, tt = 0, u = 0;
    double a = 0, b = 0, H = 0;
    std::vector<double> Frecuencias;
};

// DibujaHistoCon's computation: two passes over the values. Its indices are always on the
// overall spread; the capability basis of gp is left as it is.
ResultadoCon CalculaHistoCon(const PasoValores& paso, const ParamCon& p);

QString TituloHistoCon(const TablaIdioma& lang, int idioma);
// Draws the page (nothing when n = 0).
void DibujaHistoCon(Salida& s, const ResultadoCon& r, const DibujoHisto& d);

}  // namespace kstr
