// Writes the statistical table files an installation ships in its settings folder:
//   KTacnt.ZUL      areas of the standard normal curve from 0 to z
//   kttstudent.zul  Student t quantiles
//   kttab1A.zul     Pearson curves: (mean - 0.135 % point) / sigma, for skewness >= 0
//   kttab1B.zul     Pearson curves: (99.865 % point - mean) / sigma
//   kttab2.zul      Pearson curves: (mean - median) / sigma
// Every file has fixed records ending in CR LF, so record k starts at byte (k - 1) * L + 1.
// The Pearson curve of each (skewness, excess kurtosis) cell is the member of the Pearson
// system with those moments; closed-form quantiles are used where the member is a named
// distribution and the type IV curve is integrated numerically. Cells outside the region
// where a distribution exists (kurtosis <= skewness^2 + 1) are left blank.
//
// usage: gentablas <output-folder>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace bm = boost::math;

namespace {

constexpr double kColaInf = 0.00135;   // the 0.135 % point
constexpr double kPi = 3.14159265358979323846;

std::string Campo(double v, int ancho, int decimales) {
    char b[64];
    std::snprintf(b, sizeof b, "%*.*f", ancho, decimales, v);
    std::string s(b);
    if (int(s.size()) != ancho) throw std::runtime_error("value " + s + " does not fit its field");
    return s;
}

void Graba(const fs::path& ruta, const std::string& datos) {
    fs::path tmp = ruta;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << datos;
        if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, ruta);
}

// ---------------------------------------------------------------- normal areas
double AreaNormal(double z) { return 0.5 * std::erf(z / std::sqrt(2.0)); }

std::string TablaNormal() {
    std::string t;
    for (int r = 0; r < 40; ++r) {            // z = 0.0 .. 3.9, hundredths in the fields
        t += Campo(r / 10.0, 4, 1);
        for (int k = 0; k <= 10; ++k) t += Campo(AreaNormal((10 * r + k) / 100.0), 8, 6);
        t += "\r\n";
    }
    for (int z = 4; z <= 6; ++z) {            // tails: 10000 (A - 0.4999) by tenths
        t += Campo(z, 4, 1);
        for (int k = 0; k <= 10; ++k) t += Campo(10000.0 * (AreaNormal(z + k / 10.0) - 0.4999), 8, 6);
        t += "\r\n";
    }
    return t;
}

// ---------------------------------------------------------------- Student t
std::string TablaStudent() {
    const double prob[] = {0.90, 0.95, 0.975, 0.99, 0.995, 0.9975, 0.999, 0.9995};
    std::vector<int> gl;
    for (int g = 1; g <= 40; ++g) gl.push_back(g);
    for (int g : {42, 44, 46, 48, 50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 500, 1000, 9999}) gl.push_back(g);
    std::string t = "     gl";
    for (double p : prob) t += Campo(p, 7, 4);
    t += "\r\n";
    for (int g : gl) {
        t += Campo(g, 7, 0);
        bm::students_t d(g);
        for (double p : prob) t += Campo(bm::quantile(bm::complement(d, 1.0 - p)), 7, 3);
        t += "\r\n";
    }
    return t;
}

// ---------------------------------------------------------------- Pearson curves
struct Percentiles {
    bool existe = false;
    double inferior = 0;   // (mean - x(0.00135)) / sigma
    double superior = 0;   // (x(0.99865) - mean) / sigma
    double mediana = 0;    // (mean - x(0.5)) / sigma
};

// Quantiles of a distribution given as lower and upper tail quantile functions.
template <class Inf, class Sup>
Percentiles Estandariza(double media, double sigma, Inf inf, Sup sup) {
    Percentiles r;
    r.existe = true;
    r.inferior = (media - inf(kColaInf)) / sigma;
    r.superior = (sup(kColaInf) - media) / sigma;
    r.mediana = (media - inf(0.5)) / sigma;
    return r;
}

// Type IV: density proportional to cos(t)^e exp(-nu t) in t = atan((x - lambda) / alfa),
// integrated piecewise with Gauss-Legendre rules over pieces narrow against the peak.
class TipoIV {
public:
    TipoIV(double b0, double b1, double b2) {
        lambda_ = -b1 / (2 * b2);
        alfa_ = std::sqrt(b0 / b2 - lambda_ * lambda_);
        e_ = 1 / b2 - 2;
        nu_ = (lambda_ + b1) / (b2 * alfa_);
        moda_ = std::atan(-nu_ / e_);
        logMax_ = LogG(moda_);
        // Pieces a quarter of the peak's width wide near the mode, growing geometrically further out.
        double w = std::cos(moda_) / std::sqrt(e_);
        std::vector<double> desv{0.0};
        for (int j = 1; j <= 160; ++j) desv.insert(desv.end(), {j * 0.25 * w, -j * 0.25 * w});
        for (double d = 60 * w; d < 4; d *= 1.5) desv.insert(desv.end(), {d, -d});
        std::sort(desv.begin(), desv.end());
        cortes_.push_back(-kPi / 2);
        for (double d : desv) {
            double t = moda_ + d;
            if (t > cortes_.back() + 1e-15 && t < kPi / 2 - 1e-15) cortes_.push_back(t);
        }
        cortes_.push_back(kPi / 2);
        acum_.assign(cortes_.size(), 0.0);
        for (size_t i = 1; i < cortes_.size(); ++i) acum_[i] = acum_[i - 1] + Integra(cortes_[i - 1], cortes_[i]);
        total_ = acum_.back();
    }

    double X(double t) const { return lambda_ + alfa_ * std::tan(t); }

    // Quantile for a lower-tail probability p.
    double Cuantil(double p) const {
        double objetivo = p * total_;
        size_t i = 1;
        while (i + 1 < acum_.size() && acum_[i] < objetivo) ++i;
        double a = cortes_[i - 1], b = cortes_[i], base = acum_[i - 1];
        auto f = [&](double t) { return base + Integra(a, t) - objetivo; };
        return X(Raiz(f, a, b));
    }
    // Quantile for an upper-tail probability q, integrating the upper tail itself.
    double CuantilSup(double q) const {
        double objetivo = q * total_;
        size_t i = acum_.size() - 1;
        while (i > 1 && total_ - acum_[i - 1] < objetivo) --i;
        double a = cortes_[i - 1], b = cortes_[i], base = total_ - acum_[i];
        auto f = [&](double t) { return base + Integra(t, b) - objetivo; };
        return X(Raiz(f, a, b));
    }
    // Mean and second moment, to check the fit.
    double Momento(int orden) const {
        double s = 0;
        for (size_t i = 1; i < cortes_.size(); ++i)
            s += bm::quadrature::gauss<double, 30>::integrate(
                [&](double t) { return std::pow(X(t), orden) * G(t); }, cortes_[i - 1], cortes_[i]);
        return s / total_;
    }

private:
    double LogG(double t) const { return e_ * std::log(std::cos(t)) - nu_ * t; }
    double G(double t) const {
        double c = std::cos(t);
        return c <= 0 ? 0.0 : std::exp(LogG(t) - logMax_);
    }
    double Integra(double a, double b) const {
        if (b <= a) return 0.0;
        return bm::quadrature::gauss<double, 30>::integrate([&](double t) { return G(t); }, a, b);
    }
    template <class F>
    static double Raiz(F f, double a, double b) {
        double fa = f(a), fb = f(b);
        if (fa == 0) return a;
        if (fb == 0 || (fa > 0) == (fb > 0)) return std::abs(fa) < std::abs(fb) ? a : b;
        std::uintmax_t it = 200;
        auto r = bm::tools::toms748_solve(f, a, b, fa, fb, bm::tools::eps_tolerance<double>(50), it);
        return (r.first + r.second) / 2;
    }

    double lambda_, alfa_, e_, nu_, moda_, logMax_, total_;
    std::vector<double> cortes_, acum_;
};

void Comprueba(bool bien, const std::string& que, double g, double k) {
    if (!bien) throw std::runtime_error("Pearson fit check failed (" + que + ") at skewness " + std::to_string(g) +
                                        ", kurtosis " + std::to_string(k));
}

// The Pearson curve with skewness g >= 0 and excess kurtosis k, standardized.
Percentiles Pearson(double g, double k) {
    const double b1 = g * g, b2 = k + 3;
    if (b2 - b1 - 1 <= 1e-9) return {};          // no distribution (or only a two-point one)
    if (g == 0) {
        if (std::abs(k) < 1e-12) {
            double z = -bm::quantile(bm::normal(), kColaInf);
            return {true, z, z, 0.0};
        }
        if (k < 0) {                              // symmetric beta (type II)
            double a = 1.5 * (b2 - 1) / (3 - b2);  // alpha = beta = r / 2
            bm::beta_distribution<> d(a, a);
            double s = std::sqrt(1 / (4 * (2 * a + 1)));
            return Estandariza(0.5, s, [&](double p) { return bm::quantile(d, p); },
                               [&](double q) { return bm::quantile(bm::complement(d, q)); });
        }
        double nu = 4 + 6 / k;                    // type VII: Student t
        bm::students_t d(nu);
        double s = std::sqrt(nu / (nu - 2));
        return Estandariza(0.0, s, [&](double p) { return bm::quantile(d, p); },
                           [&](double q) { return bm::quantile(bm::complement(d, q)); });
    }
    const double D = 2 * b2 - 3 * b1 - 6;         // 0 on the gamma line
    if (std::abs(D) < 1e-12) {                    // type III: gamma
        double forma = 4 / b1;
        bm::gamma_distribution<> d(forma, 1.0);
        return Estandariza(forma, std::sqrt(forma), [&](double p) { return bm::quantile(d, p); },
                           [&](double q) { return bm::quantile(bm::complement(d, q)); });
    }
    if (D < 0) {                                  // type I: beta, fitted by its moments
        double r = 6 * (b2 - b1 - 1) / (6 + 3 * b1 - 2 * b2);
        double t = (r + 2) * g / std::sqrt((r + 2) * (r + 2) * b1 + 16 * (r + 1));
        double a = r / 2 * (1 - t), b = r / 2 * (1 + t);
        bm::beta_distribution<> d(a, b);
        double m = a / (a + b), s = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1)));
        Comprueba(std::abs(bm::skewness(d) - g) < 1e-7 && std::abs(bm::kurtosis_excess(d) - k) < 1e-6, "beta", g, k);
        return Estandariza(m, s, [&](double p) { return bm::quantile(d, p); },
                           [&](double q) { return bm::quantile(bm::complement(d, q)); });
    }
    // Above the gamma line: the differential equation p'/p = -(x + c1) / (c0 + c1 x + c2 x^2),
    // x measured from the mean in units of sigma.
    const double A = 10 * b2 - 12 * b1 - 18;
    const double c0 = (4 * b2 - 3 * b1) / A, c1 = g * (b2 + 3) / A, c2 = D / A;
    const double disc = c1 * c1 - 4 * c0 * c2;
    if (disc > 0) {                               // type VI: beta of the second kind
        double raiz = std::sqrt(disc);
        double r1 = (-c1 - raiz) / (2 * c2), r2 = (-c1 + raiz) / (2 * c2);   // r1 < r2 < 0
        double q1 = -((r2 + c1) / (r2 - r1)) / c2;   // exponent of (x - r2)
        double q2 = -((r1 + c1) / (r1 - r2)) / c2;   // exponent of (x - r1)
        double a = q1 + 1, b = -q2 - a;
        double ancho = r2 - r1;
        double ey = a / (b - 1), vy = a * (a + b - 1) / ((b - 2) * (b - 1) * (b - 1));
        double media = r2 + ancho * ey, sigma = ancho * std::sqrt(vy);
        Comprueba(std::abs(media) < 1e-7 && std::abs(sigma - 1) < 1e-7, "type VI", g, k);
        bm::beta_distribution<> u(a, b), v(b, a);   // U = y / (1 + y), 1 - U
        auto x = [&](double uu, double uc) { return r2 + ancho * uu / uc; };
        return Estandariza(media, sigma,
                           [&](double p) { double uu = bm::quantile(u, p); return x(uu, 1 - uu); },
                           [&](double q) { double uc = bm::quantile(v, q); return x(1 - uc, uc); });
    }
    // Type IV. No cell lies on the type V boundary between IV and VI (a double root); one
    // that did would fail the fit check below rather than be written.
    TipoIV d(c0, c1, c2);
    double media = d.Momento(1), var = d.Momento(2) - media * media;
    Comprueba(std::abs(media) < 1e-6 && std::abs(var - 1) < 1e-5, "type IV", g, k);
    return Estandariza(media, std::sqrt(var), [&](double p) { return d.Cuantil(p); },
                       [&](double q) { return d.CuantilSup(q); });
}

// Rounded to thousandths, without a negative zero.
double Milesimas(double v) {
    double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0.0 : r;
}

void TablasPearson(const fs::path& dir) {
    std::string t1a, t1b, t2;
    for (int b = 0; b <= 68; ++b) {
        double k = (2 * b - 14) / 10.0;
        std::string etiqueta = Campo(k, 5, 1);
        t1a += etiqueta;
        t1b += etiqueta;
        t2 += etiqueta;
        for (int a = 0; a <= 20; ++a) {
            double g = a / 10.0;
            Percentiles p = Pearson(g, k);
            if (!p.existe) {
                t1a += "      ";
                t1b += "      ";
                t2 += "      ";
                continue;
            }
            t1a += Campo(Milesimas(p.inferior), 6, 3);
            t1b += Campo(Milesimas(p.superior), 6, 3);
            t2 += Campo(Milesimas(p.mediana), 6, 3);
        }
        t1a += "\r\n";
        t1b += "\r\n";
        t2 += "\r\n";
    }
    Graba(dir / "kttab1A.zul", t1a);
    Graba(dir / "kttab1B.zul", t1b);
    Graba(dir / "kttab2.zul", t2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gentablas <output-folder>\n";
        return 2;
    }
    try {
        fs::path dir(argv[1]);
        fs::create_directories(dir);
        Graba(dir / "KTacnt.ZUL", TablaNormal());
        Graba(dir / "kttstudent.zul", TablaStudent());
        TablasPearson(dir);
    } catch (const std::exception& e) {
        std::cerr << "gentablas: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
