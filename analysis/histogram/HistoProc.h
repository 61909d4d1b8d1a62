#pragma once
// The histogram and capability page of one characteristic, two-sided (HistoBil) or with one
// specification limit (HistoUni): two passes over the values of the analysis query give the
// mean, the sigma of the capability basis, the moments, the class counts, the normal or
// Pearson indices, the expected and observed fractions out of specification and the
// Anderson-Darling statistic; the page is then drawn through the output layer. No widget and
// no database: the window hands over its query as a pass over the values.
#include "core/output/Salida.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/OpenDat.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

namespace kstr {

namespace ado {
class Recordset;
}

// One pass over the non-empty values of the query in their order (date, then sample number).
// The computation runs it twice.
using PasoValores = std::function<void(const std::function<void(double)>& valor)>;

// The passes over an open query: from its first row, the finite numbers of field `campo`
// (empty and other values are skipped).
PasoValores PasoRecordset(ado::Recordset& rs, const QString& campo);

// At most this many values are kept, for the normality test.
constexpr long kValoresNormalidad = 8003;

struct ParamHisto {
    const ColCarac* Col = nullptr;   // Anali, Limit, TSubG
    double LIE = 0, NOM = 0, LSE = 0;  // specification in force at the end of the range
    GrafParmRec* Gp = nullptr;       // settings; the automatic scale is stored back as the manual one
    EntornoDat Tablas;               // the normal-area and Pearson table files
    // The range of the classes is the mean -+ k sigma (0.99 .. 1.01 of the mean for a sigma
    // below 1e-7) instead of the limits, which are then not checked (normal probability plot).
    bool RangoSigma = false;
};

enum class EstadoHisto {
    Pagina,         // draw the page
    SinTolerancia,  // two-sided upper limit not above the lower: the page stays cleared
    SinSubgrupo,    // no complete subgroup (no value at all included)
};

struct ResultadoHisto {
    EstadoHisto Estado = EstadoHisto::Pagina;
    QChar Lado = 'B';                // 'B' two-sided, 'S' upper limit only, 'I' lower only
    bool Pearson = false;
    QString Base = "CP";             // "CP", "PP", "1/CP", "1/PP"
    bool Inversa = false;            // the "1/" bases
    double k = 3;                    // sigma multiplier
    int m = 1;                       // subgroup size
    double LIE = 0, NOM = 0, LSE = 0, T = 0;

    long n = 0;                      // non-empty values
    long g = 0;                      // complete subgroups
    bool Incompleto = false;         // n not a multiple of m
    double Media = 0, Sigma = 0;
    double Asimetria = 0, Curtosis = 0;   // as measured (the Pearson lookup limits copies)
    long Sobre = 0, Bajo = 0;        // values above LSE, below LIE

    // Pearson percentiles and indices.
    double Lp = 0, Up = 0, M = 0, CpPearson = 0, CpL = 0, CpU = 0, CpkPearson = 0;

    // Classes: K, L, N; range [F, G], width E, centre C; counts 0..2N.
    int K = 0, L = 0, N = 0;
    double F = 0, G = 0, E = 0, C = 0;
    std::vector<double> Frecuencias;

    // Normal capability.
    bool SigmaValida = false;        // s >= 1e-7
    double zU = 0, zL = 0, zN = 0;
    // The indices as shown, "#0.000" or "-": the first (Cp, Pp, Cr, Pr; two-sided only) and the
    // second (Cpk, Ppk, Crk, Prk; the one index of a one-sided page).
    QString Indice1, Indice2;
    double ValorIndice1 = 0, ValorIndice2 = 0;

    // Expected (normal or Pearson) and observed fractions.
    double EspDentro = 0, EspBajo = 0, EspSobre = 0;
    double ObsDentro = 0, ObsBajo = 0, ObsSobre = 0;

    double A2 = 0;                   // Anderson-Darling
    std::vector<double> Ordenados;   // the kept values (at most kValoresNormalidad), sorted
    // Skewness, kurtosis and Anderson-Darling are defined: the values spread (their own
    // standard deviation is at least 1e-7).
    bool FormaValida = false;
};

// A shape figure of `r` (skewness, kurtosis, Anderson-Darling) as the pages show it: in
// `formato`, or "-" when the values do not spread and the figure is undefined.
QString TextoForma(const ResultadoHisto& r, double v, const QString& formato);

// The class (0 .. 2n) of x among 2n + 1 classes of width e centred on c: (x - c) / e rounded
// as RedondeoVB does; the outermost classes take everything further out.
size_t ClaseHisto(double x, int n, double c, double e);

// The class counts of many values, each as ClaseHisto gives it. With a finite centre and a
// positive finite width the class only grows with x, and (below a thousand classes) is found
// against the lower ends of the classes without a division.
class ConteoClases {
public:
    ConteoClases(int n, double c, double e);
    void Cuenta(double x) {
        if (desde_.empty()) return CuentaDividiendo(x);
        // A first guess from the inverse of the width is at most one class off (the two
        // quotients differ in their last digits only); the lower ends settle it.
        const double* const d = desde_.data();
        long j = long(std::max(0.0, std::min((x - c_) * inversa_ + medio_, ultima_)));
        j -= x < d[j];
        j += x >= d[j + 1];
        ++cuentas_[size_t(j)];
    }
    const std::vector<long>& Cuentas() const { return cuentas_; }   // classes 0 .. 2n

private:
    void CuentaDividiendo(double x);
    int n_;
    double c_, e_, inversa_ = 0, medio_ = 0, ultima_ = 0;
    std::vector<long> cuentas_;
    std::vector<double> desde_;   // lower ends, NaN at both ends; empty: divide
};

// HistoBil: the whole computation; a limit kind "S" or "I" computes the one-sided page.
ResultadoHisto CalculaHisto(const PasoValores& paso, const ParamHisto& p);

// The axis of the page: its ends sit at 340 -+ h so that class centres fall on bar centres.
struct EjeHisto {
    double Desde = 0, Hasta = 0;     // F - L E .. G + L E
    int h = 0;
    double X(double v) const;
};
EjeHisto EjeDe(const ResultadoHisto& r);

struct DibujoHisto {
    const ColCarac* Col = nullptr;   // formats of values and statistics
    bool Monitor = false;            // monitor right: no header band; compact figures on screen
    int Idioma = 1;                  // chart language of every text of the page
    std::function<void()> Encabezado;   // draws the header band (not in monitor mode)
};

// The page title, text 0 (normal) or 1 (Pearson) of table 28.
QString TituloHisto(const TablaIdioma& lang, int idioma, bool pearson);
// Draws the page of `r` on the current output object.
void DibujaHisto(Salida& s, const ResultadoHisto& r, const DibujoHisto& d);

}  // namespace kstr
