// Writes the two MIL-STD-414 table files from the transcription of the standard's Tables A-2
// and B-3 (data/tables/MIL-STD-414.txt):
//
// KT414B3.ZUL, records of 84 characters and CR LF:
//   1..17    largest lot of the class (characters 1-10), then the code-letter number
//            (B = 1, C = 2 ... Q = 16) of levels I II III IV V, 5 characters each
//   18       the 14 AQL values, 6 characters each
//   18 + c   the sample size of code-letter number c, per AQL column
//   34 + c   M, the maximum allowable percent defective, per AQL column
// An arrow cell gets the n and M of the first plan below it in its column.
//
// KT414.ZUL, records of 216 characters and CR LF: record c holds a0..a10 (18 characters
// each) of the degree-10 least-squares polynomial in Q of the estimated percent defective
//   p(Q) = 100 I_x((n-2)/2, (n-2)/2),  x = max(0, 1/2 - Q sqrt(n) / (2 (n-1)))
// for the sample size n of letter c, over 0 <= Q <= Q_max, and Q_max at character 199:
// the Q where p falls to 0.005 (or x reaches 0 first).
//
// KTZ19B3.ZUL and KTZ19B5.ZUL, from the ANSI Z1.9 source (data/tables/ANSI-Z1.9.txt), whose
// code letters and plans are derived from MIL-STD-414's (checked here against the 414 source):
//   KTZ19B3, records of 66 characters: 1..16 the classes (levels S3 S4 I II III), 17 the 11
//   AQLs, 17 + c the sample sizes and 31 + c the M values of Z1.9 letter c (B = 1 ... P = 14)
//   KTZ19B5, records of 105 characters: record 1 a heading, record 2 + i the estimate above
//   for Q = i / 100 (i = 0..390): the Q in characters 1-7, then for letter c at 7c + 1.
//
// usage: gen414 <MIL-STD-414 source> <ANSI Z1.9 source> <output-folder>
#include "FuenteTabla.h"

#include <boost/math/special_functions/beta.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kstr::herramientas::EscribeTabla;
using kstr::herramientas::RecorreFuente;

constexpr int kClases = 17, kNiveles = 5, kAQL = 14, kLargoB3 = 84, kLargoPol = 216, kGrado = 10;
const std::string kLetras = "BCDEFGHIJKLMNOPQ";

struct Fuente {
    std::vector<long> bordes;
    std::vector<std::array<int, kNiveles>> letras;
    std::vector<std::string> aql;
    std::vector<int> n;
    std::vector<std::vector<std::string>> celdas;  // per letter, per AQL: M or "v"
};

[[noreturn]] void Falla(int linea, const std::string& que) {
    throw std::runtime_error("line " + std::to_string(linea) + ": " + que);
}

int NumeroLetra(const std::string& s, int linea) {
    const auto p = s.size() == 1 ? kLetras.find(s[0]) : std::string::npos;
    if (p == std::string::npos) Falla(linea, "'" + s + "' is not a code letter");
    return int(p) + 1;
}

bool EsNumero(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789.") == std::string::npos;
}

Fuente Lee(const std::string& ruta) {
    Fuente r;
    RecorreFuente(ruta, [&r](const std::string& seccion, const std::vector<std::string>& t, int num) {
        if (seccion == "[TABLA A-2]") {
            if (t.size() != 1 + kNiveles) Falla(num, "a lot class needs its bound and 5 code letters");
            std::array<int, kNiveles> c{};
            for (int i = 0; i < kNiveles; ++i) c[size_t(i)] = NumeroLetra(t[size_t(i + 1)], num);
            const long b = std::stol(t[0]);
            if (!r.bordes.empty() && b <= r.bordes.back()) Falla(num, "the lot classes must grow");
            r.bordes.push_back(b);
            r.letras.push_back(c);
        } else if (seccion == "[TABLA B-3]") {
            if (t[0] == "AQL") {
                r.aql.assign(t.begin() + 1, t.end());
                if (r.aql.size() != kAQL) Falla(num, "14 AQL values expected");
                for (const std::string& a : r.aql)
                    if (!EsNumero(a)) Falla(num, "AQL '" + a + "' is not a number");
                return;
            }
            if (NumeroLetra(t[0], num) != int(r.n.size()) + 1) Falla(num, "code letters out of order");
            if (t.size() != 2 + kAQL) Falla(num, "a code letter needs its sample size and 14 cells");
            r.n.push_back(std::stoi(t[1]));
            r.celdas.emplace_back(t.begin() + 2, t.end());
            for (const std::string& c : r.celdas.back())
                if (c != "v" && !EsNumero(c)) Falla(num, "cell '" + c + "' is neither a number nor an arrow");
        } else {
            Falla(num, "line outside a section");
        }
    });
    if (r.bordes.size() != kClases) throw std::runtime_error("Table A-2 needs 17 lot classes");
    if (r.bordes.back() < 999999) throw std::runtime_error("the last lot class must reach 999999");
    if (r.n.size() != kLetras.size()) throw std::runtime_error("Table B-3 needs the 16 code letters");
    if (r.aql.empty()) throw std::runtime_error("Table B-3 lacks its AQL line");
    return r;
}

// The letter whose plan stands in cell (i, j): the first non-arrow at or below it.
int Destino(const Fuente& f, int i, int j) {
    for (int k = i; k < int(f.n.size()); ++k)
        if (f.celdas[size_t(k)][size_t(j)] != "v") return k;
    throw std::runtime_error("column " + f.aql[size_t(j)] + " ends in an arrow");
}

std::string Derecha(const std::string& s, size_t ancho) {
    if (s.size() > ancho) throw std::runtime_error("'" + s + "' does not fit " + std::to_string(ancho) + " characters");
    return std::string(ancho - s.size(), ' ') + s;
}

std::string Registro(std::string s, int largo) {
    if (s.size() > size_t(largo)) throw std::runtime_error("record too long");
    s.resize(size_t(largo), ' ');
    return s + "\r\n";
}

std::string Cientifico(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.10E", v);
    return b;
}

double Estimado(int n, double q) {
    const double x = std::max(0.0, 0.5 - q * std::sqrt(double(n)) / (2.0 * (n - 1)));
    const double a = (n - 2) / 2.0;
    if (x <= 0) return 0;
    if (a <= 0) return 50;  // n = 2 has no spread of its own
    return 100 * boost::math::ibeta(a, a, x);
}

// The Q where the estimate falls to 0.005, or where x reaches 0.
double QMaximo(int n) {
    double lo = 0, hi = (n - 1) / std::sqrt(double(n));
    if (Estimado(n, hi * (1 - 1e-12)) > 0.005) return hi;
    for (int i = 0; i < 200; ++i) {
        const double m = (lo + hi) / 2;
        (Estimado(n, m) > 0.005 ? lo : hi) = m;
    }
    return hi;
}

// Least-squares coefficients of the degree-10 polynomial through (q, p), by Householder QR
// on the Vandermonde matrix in t = q / qmax, then scaled back to powers of q.
std::array<double, kGrado + 1> Ajuste(const std::vector<double>& q, const std::vector<double>& p, double qmax) {
    const int m = int(q.size()), k = kGrado + 1;
    std::vector<std::vector<long double>> a(size_t(m), std::vector<long double>(size_t(k), 0.0L));
    std::vector<long double> b(p.begin(), p.end());
    for (int i = 0; i < m; ++i) {
        long double t = q[size_t(i)] / qmax, pot = 1;
        for (int j = 0; j < k; ++j, pot *= t) a[size_t(i)][size_t(j)] = pot;
    }
    for (int j = 0; j < k; ++j) {
        long double norma = 0;
        for (int i = j; i < m; ++i) norma += a[size_t(i)][size_t(j)] * a[size_t(i)][size_t(j)];
        norma = std::sqrt(norma);
        const long double alfa = a[size_t(j)][size_t(j)] > 0 ? -norma : norma;
        std::vector<long double> v(size_t(m), 0);
        for (int i = j; i < m; ++i) v[size_t(i)] = a[size_t(i)][size_t(j)];
        v[size_t(j)] -= alfa;
        long double vv = 0;
        for (int i = j; i < m; ++i) vv += v[size_t(i)] * v[size_t(i)];
        if (vv == 0) continue;
        for (int c = j; c < k; ++c) {
            long double s = 0;
            for (int i = j; i < m; ++i) s += v[size_t(i)] * a[size_t(i)][size_t(c)];
            s = 2 * s / vv;
            for (int i = j; i < m; ++i) a[size_t(i)][size_t(c)] -= s * v[size_t(i)];
        }
        long double s = 0;
        for (int i = j; i < m; ++i) s += v[size_t(i)] * b[size_t(i)];
        s = 2 * s / vv;
        for (int i = j; i < m; ++i) b[size_t(i)] -= s * v[size_t(i)];
    }
    std::array<long double, kGrado + 1> c{};
    for (int j = k - 1; j >= 0; --j) {
        long double s = b[size_t(j)];
        for (int l = j + 1; l < k; ++l) s -= a[size_t(j)][size_t(l)] * c[size_t(l)];
        c[size_t(j)] = s / a[size_t(j)][size_t(j)];
    }
    std::array<double, kGrado + 1> r{};
    for (int j = 0; j < k; ++j) r[size_t(j)] = double(c[size_t(j)] / std::pow((long double)qmax, j));
    return r;
}

std::string Polinomio(int n) {
    const double qmax = QMaximo(n);
    std::vector<double> q, p;
    constexpr int kPuntos = 800;
    for (int i = 0; i <= kPuntos; ++i) {
        q.push_back(qmax * i / kPuntos);
        p.push_back(Estimado(n, q.back()));
    }
    std::string s;
    for (double c : Ajuste(q, p, qmax)) s += Derecha(Cientifico(c), 18);
    return s + Derecha(Cientifico(qmax), 18);
}

struct FuenteZ19 {
    std::vector<std::string> letras;   // Z1.9 letters, in order
    std::vector<int> n;
    std::vector<int> origen;           // index of the MIL-STD-414 letter each takes its plans from
    std::vector<int> columnas;         // MIL-STD-414 AQL column of each Z1.9 AQL
    std::vector<long> bordes;
    std::vector<std::array<int, kNiveles>> clases;   // Z1.9 letter index by class and level
};

FuenteZ19 LeeZ19(const std::string& ruta, const Fuente& m) {
    FuenteZ19 r;
    RecorreFuente(ruta, [&r, &m](const std::string& seccion, const std::vector<std::string>& t, int num) {
        auto letra = [&](const std::string& x) {
            for (size_t i = 0; i < r.letras.size(); ++i)
                if (r.letras[i] == x) return int(i);
            Falla(num, "'" + x + "' is not a Z1.9 code letter");
        };
        if (seccion == "[LETRAS]") {
            if (t.size() != 3) Falla(num, "a letter needs its sample size and its MIL-STD-414 letter");
            const int o = NumeroLetra(t[2], num) - 1;
            r.letras.push_back(t[0]);
            r.n.push_back(std::stoi(t[1]));
            if (m.n[size_t(o)] != r.n.back()) Falla(num, "the MIL-STD-414 letter has another sample size");
            r.origen.push_back(o);
        } else if (seccion == "[AQL]") {
            for (const std::string& a : t) {
                int c = -1;
                for (int j = 0; j < kAQL; ++j)
                    if (std::stod(m.aql[size_t(j)]) == std::stod(a)) c = j;
                if (c < 0) Falla(num, "AQL " + a + " is none of MIL-STD-414's");
                r.columnas.push_back(c);
            }
        } else if (seccion == "[TABLA A-2]") {
            if (t.size() != 2 + 2 * kNiveles || t[1 + kNiveles] != "|")
                Falla(num, "a lot class needs its bound, 5 letters, '|' and the 5 MIL-STD-414 letters");
            const long b = std::stol(t[0]);
            size_t k414 = 0;
            while (k414 + 1 < m.bordes.size() && m.bordes[k414] < b) ++k414;
            std::array<int, kNiveles> c{};
            for (int i = 0; i < kNiveles; ++i) {
                c[size_t(i)] = letra(t[size_t(1 + i)]);
                const int o = NumeroLetra(t[size_t(2 + kNiveles + i)], num) - 1;
                if (m.letras[k414][size_t(i)] != o + 1)
                    Falla(num, "the MIL-STD-414 letter is not that of the class holding the bound");
                // The Z1.9 letter of the same sample size, or the next larger.
                int d = -1;
                for (size_t z = 0; z < r.n.size() && d < 0; ++z)
                    if (r.n[z] >= m.n[size_t(o)]) d = int(z);
                if (d != c[size_t(i)]) Falla(num, "the letter is not the one derived from MIL-STD-414's");
            }
            if (!r.bordes.empty() && b <= r.bordes.back()) Falla(num, "the lot classes must grow");
            r.bordes.push_back(b);
            r.clases.push_back(c);
        } else {
            Falla(num, "line outside a section");
        }
    });
    if (r.letras.size() != 14) throw std::runtime_error("Z1.9 needs 14 code letters");
    if (r.columnas.size() != 11) throw std::runtime_error("Z1.9 needs 11 AQL columns");
    if (r.bordes.size() != 16 || r.bordes.back() < 999999) throw std::runtime_error("Z1.9 needs 16 lot classes to 999999");
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gen414 <MIL-STD-414 source> <ANSI Z1.9 source> <output-folder>\n";
        return 2;
    }
    try {
        const Fuente f = Lee(argv[1]);
        std::string b3;
        for (int r = 0; r < kClases; ++r) {
            std::string s = Derecha(std::to_string(f.bordes[size_t(r)]), 10);
            for (int nivel : f.letras[size_t(r)]) s += Derecha(std::to_string(nivel), 5);
            b3 += Registro(s, kLargoB3);
        }
        std::string s;
        for (const std::string& a : f.aql) s += Derecha(a, 6);
        b3 += Registro(s, kLargoB3);
        const int letras = int(f.n.size());
        for (int i = 0; i < letras; ++i) {
            s.clear();
            for (int j = 0; j < kAQL; ++j) s += Derecha(std::to_string(f.n[size_t(Destino(f, i, j))]), 6);
            b3 += Registro(s, kLargoB3);
        }
        for (int i = 0; i < letras; ++i) {
            s.clear();
            for (int j = 0; j < kAQL; ++j) s += Derecha(f.celdas[size_t(Destino(f, i, j))][size_t(j)], 6);
            b3 += Registro(s, kLargoB3);
        }
        std::string pol;
        for (int n : f.n) pol += Registro(Polinomio(n), kLargoPol);
        const FuenteZ19 z = LeeZ19(argv[2], f);
        std::string zb3;
        for (size_t r = 0; r < z.bordes.size(); ++r) {
            std::string x = Derecha(std::to_string(z.bordes[r]), 10);
            for (int c : z.clases[r]) x += Derecha(std::to_string(c + 1), 5);
            zb3 += Registro(x, 66);
        }
        s.clear();
        for (int c : z.columnas) s += Derecha(f.aql[size_t(c)], 6);
        zb3 += Registro(s, 66);
        for (int campo = 0; campo < 2; ++campo)
            for (size_t i = 0; i < z.letras.size(); ++i) {
                s.clear();
                for (int c : z.columnas) {
                    const int d = Destino(f, z.origen[i], c);
                    s += Derecha(campo == 0 ? std::to_string(f.n[size_t(d)]) : f.celdas[size_t(d)][size_t(c)], 6);
                }
                zb3 += Registro(s, 66);
            }
        std::string b5 = Registro("      Q" + [&] {
            std::string h;
            for (size_t i = 0; i < z.letras.size(); ++i) h += Derecha(z.letras[i] + std::to_string(z.n[i]), 7);
            return h;
        }(), 105);
        for (int i = 0; i <= 390; ++i) {
            char b[16];
            std::snprintf(b, sizeof b, "%7.2f", i / 100.0);
            std::string x = b;
            for (int n : z.n) {
                std::snprintf(b, sizeof b, "%7.3f", Estimado(n, i / 100.0));
                x += b;
            }
            b5 += Registro(x, 105);
        }
        const std::filesystem::path dir = argv[3];
        EscribeTabla(dir / "KT414B3.ZUL", b3);
        EscribeTabla(dir / "KT414.ZUL", pol);
        EscribeTabla(dir / "KTZ19B3.ZUL", zb3);
        EscribeTabla(dir / "KTZ19B5.ZUL", b5);
    } catch (const std::exception& e) {
        std::cerr << "gen414: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
