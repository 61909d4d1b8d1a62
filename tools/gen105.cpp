// Writes the attributes sampling tables from the readable transcriptions of the standards.
//
// KT105A2N.ZUL, the single sampling plans for normal inspection, from Tables I and II-A of
// MIL-STD-105 (data/tables/MIL-STD-105E.txt). Records of 130 characters and CR LF:
//   1..15    largest lot of the class (characters 1-10), then the code-letter number
//            (A = 1, B = 2 ... R = 16) of levels S1 S2 S3 S4 I II III, 5 characters each
//   16       the 26 AQL values, 5 characters each
//   17       the sample size of each code letter
//   17 + c   the acceptance number of each AQL for code-letter number c
// The file holds numbers only: an arrow cell of the table gets the acceptance number that,
// at its own letter's sample size, gives the Poisson probability of acceptance at the
// column's AQL closest to that of the plan the arrow points to (the smaller number on a
// tie). An arrow pointing past the edge of the table points the other way.
//
// KT1916.ZUL, the zero-acceptance plans, from Tables I and II of MIL-STD-1916
// (data/tables/MIL-STD-1916.txt). Records of 55 characters and CR LF, nine fields of 5
// characters at 11 + 5j, j = 0 the reduced column R, 1..7 the levels I..VII, 8 column T:
//   1..11    largest lot of the class (characters 1-10), then the code-letter number (A = 1
//            ... E = 5) per column (R takes that of level I, T that of level VII)
//   11 + c   attributes sample size of code letter c
//   16 + c   variables sample size, 21 + c the constant k, 26 + c the factor F
// The variables plan of a cell is the one with the same two points of its OC curve as the
// attributes plan (Pa 0.95 and 0.10, unknown sigma, normal approximation):
//   k = (z1 zb + z2 za) / (za + zb),  n = (1 + k^2 / 2) ((za + zb) / (z1 - z2))^2, at least 2,
// z1, z2 the deviates of the fractions defective at those points, za = z(0.05), zb = z(0.10);
// F = 1 / (2 z(P/2)), P the upper-tail area beyond k: the largest s / (U - L) at which a
// centred batch has no more beyond both limits together than one side has at Q = k.
//
// usage: gen105 <source> <output-file>
//        gen105 --1916 <source> <output-file>
#include "FuenteTabla.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kstr::herramientas::EscribeTabla;
using kstr::herramientas::RecorreFuente;

constexpr int kClases = 15, kNiveles = 7, kAQL = 26, kLargo = 130;
const std::string kLetras = "ABCDEFGHJKLMNPQR";

struct Fuente {
    std::vector<long> bordes;
    std::vector<std::array<int, kNiveles>> letras;   // code-letter numbers
    std::vector<std::string> aql;                      // as written
    std::vector<int> n;                                // sample size per letter
    std::vector<std::vector<std::string>> celdas;      // per letter, per AQL: number, "^" or "v"
};

[[noreturn]] void Falla(int linea, const std::string& que) {
    throw std::runtime_error("line " + std::to_string(linea) + ": " + que);
}

int NumeroLetra(const std::string& s, int linea) {
    const auto p = s.size() == 1 ? kLetras.find(s[0]) : std::string::npos;
    if (p == std::string::npos) Falla(linea, "'" + s + "' is not a code letter");
    return int(p) + 1;
}

// A lot class: its bound, growing, and one code letter per level.
template <size_t N>
void Clase(const std::vector<std::string>& t, int num, const std::string& letras, std::vector<long>& bordes,
           std::vector<std::array<int, N>>& clases) {
    if (t.size() != 1 + N) Falla(num, "a lot class needs its bound and " + std::to_string(N) + " code letters");
    std::array<int, N> c{};
    for (size_t i = 0; i < N; ++i) {
        const auto p = t[i + 1].size() == 1 ? letras.find(t[i + 1][0]) : std::string::npos;
        if (p == std::string::npos) Falla(num, "'" + t[i + 1] + "' is not a code letter");
        c[i] = int(p) + 1;
    }
    const long b = std::stol(t[0]);
    if (!bordes.empty() && b <= bordes.back()) Falla(num, "the lot classes must grow");
    bordes.push_back(b);
    clases.push_back(c);
}

Fuente Lee(const std::string& ruta) {
    Fuente r;
    RecorreFuente(ruta, [&r](const std::string& seccion, const std::vector<std::string>& t, int num) {
        if (seccion == "[TABLA I]") {
            Clase(t, num, kLetras, r.bordes, r.letras);
        } else if (seccion == "[TABLA II-A]") {
            if (t[0] == "AQL") {
                r.aql.assign(t.begin() + 1, t.end());
                if (r.aql.size() != kAQL) Falla(num, "26 AQL values expected");
                return;
            }
            if (NumeroLetra(t[0], num) != int(r.n.size()) + 1) Falla(num, "code letters out of order");
            if (t.size() != 2 + kAQL) Falla(num, "a code letter needs its sample size and 26 cells");
            r.n.push_back(std::stoi(t[1]));
            r.celdas.emplace_back(t.begin() + 2, t.end());
            for (const std::string& c : r.celdas.back())
                if (c != "^" && c != "v" && c.find_first_not_of("0123456789") != std::string::npos)
                    Falla(num, "cell '" + c + "' is neither a number nor an arrow");
        } else {
            Falla(num, "line outside a section");
        }
    });
    if (r.bordes.size() != kClases) throw std::runtime_error("Table I needs 15 lot classes");
    if (r.n.size() != kLetras.size()) throw std::runtime_error("Table II-A needs the 16 code letters");
    if (r.aql.empty()) throw std::runtime_error("Table II-A lacks its AQL line");
    return r;
}

// Poisson probability of c or fewer events with mean m.
double PaPoisson(int c, double m) { return m > 0 ? boost::math::gamma_q(c + 1.0, m) : 1.0; }

bool EsFlecha(const std::string& c) { return c == "^" || c == "v"; }

// The acceptance number of cell (letter i, column j), arrows resolved.
int Aceptacion(const Fuente& f, int i, int j) {
    const std::string& c = f.celdas[size_t(i)][size_t(j)];
    if (!EsFlecha(c)) return std::stoi(c);
    const int filas = int(f.n.size());
    auto busca = [&](int paso) {
        for (int k = i + paso; k >= 0 && k < filas; k += paso)
            if (!EsFlecha(f.celdas[size_t(k)][size_t(j)])) return k;
        return -1;
    };
    int destino = busca(c == "v" ? 1 : -1);
    if (destino < 0) destino = busca(c == "v" ? -1 : 1);
    if (destino < 0) throw std::runtime_error("column " + f.aql[size_t(j)] + " holds no plan");
    const double aql = std::stod(f.aql[size_t(j)]) / 100;
    const double meta = PaPoisson(std::stoi(f.celdas[size_t(destino)][size_t(j)]), f.n[size_t(destino)] * aql);
    const double m = f.n[size_t(i)] * aql;
    int mejor = 0;
    for (int a = 1, hasta = int(m + 12 * std::sqrt(m) + 50); a <= hasta; ++a)
        if (std::abs(PaPoisson(a, m) - meta) < std::abs(PaPoisson(mejor, m) - meta)) mejor = a;
    return mejor;
}

std::string Derecha(const std::string& s, size_t ancho) {
    if (s.size() > ancho) throw std::runtime_error("'" + s + "' does not fit " + std::to_string(ancho) + " characters");
    return std::string(ancho - s.size(), ' ') + s;
}

std::string Registro(std::string s, int largo = kLargo) {
    if (s.size() > size_t(largo)) throw std::runtime_error("record too long");
    s.resize(size_t(largo), ' ');
    return s + "\r\n";
}

// ---- MIL-STD-1916

constexpr int kClases1916 = 11, kNiveles1916 = 7, kColumnas1916 = 9, kLargo1916 = 55;
const std::string kLetras1916 = "ABCDE";

struct Fuente1916 {
    std::vector<long> bordes;
    std::vector<std::array<int, kNiveles1916>> letras;   // levels VII .. I, as printed
    std::vector<std::array<int, kColumnas1916>> n;       // letters A..E, columns T VII .. I R
};

Fuente1916 Lee1916(const std::string& ruta) {
    Fuente1916 r;
    RecorreFuente(ruta, [&r](const std::string& seccion, const std::vector<std::string>& t, int num) {
        if (seccion == "[TABLA I]") {
            Clase(t, num, kLetras1916, r.bordes, r.letras);
        } else if (seccion == "[TABLA II]") {
            if (t.size() != 1 + kColumnas1916) Falla(num, "a code letter needs 9 sample sizes");
            if (t[0].size() != 1 || kLetras1916.find(t[0][0]) != r.n.size()) Falla(num, "code letters out of order");
            std::array<int, kColumnas1916> c{};
            for (size_t j = 0; j < c.size(); ++j) {
                if (t[j + 1].find_first_not_of("0123456789") != std::string::npos || std::stoi(t[j + 1]) < 1)
                    Falla(num, "'" + t[j + 1] + "' is not a sample size");
                c[j] = std::stoi(t[j + 1]);
                if (j > 0 && c[j] > c[j - 1]) Falla(num, "the sample sizes must fall from T to R");
            }
            r.n.push_back(c);
        } else {
            Falla(num, "line outside a section");
        }
    });
    if (r.bordes.size() != kClases1916) throw std::runtime_error("Table I needs 11 lot classes");
    if (r.bordes.back() < 999999) throw std::runtime_error("the last lot class must reach 999999");
    if (r.n.size() != kLetras1916.size()) throw std::runtime_error("Table II needs the 5 code letters");
    return r;
}

struct PlanVariables {
    int n;
    double k, F;
};

// The variables plan matching the OC curve of the attributes plan of sample size na.
PlanVariables Variables(int na) {
    const boost::math::normal z;
    auto desvio = [&z](double cola) { return boost::math::quantile(boost::math::complement(z, cola)); };
    const double za = desvio(0.05), zb = desvio(0.10);
    const double p1 = -std::expm1(std::log(0.95) / na), p2 = -std::expm1(std::log(0.10) / na);
    const double z1 = desvio(p1), z2 = desvio(p2);
    PlanVariables v;
    v.k = (z1 * zb + z2 * za) / (za + zb);
    const double r = (za + zb) / (z1 - z2);
    v.n = std::max(2, int(std::ceil((1 + v.k * v.k / 2) * r * r - 1e-9)));
    v.F = 1 / (2 * desvio(boost::math::cdf(boost::math::complement(z, v.k)) / 2));
    return v;
}

std::string Genera1916(const Fuente1916& f) {
    std::string out;
    for (int r = 0; r < kClases1916; ++r) {
        std::string s = Derecha(std::to_string(f.bordes[size_t(r)]), 10);
        const auto& l = f.letras[size_t(r)];   // VII .. I
        s += Derecha(std::to_string(l[kNiveles1916 - 1]), 5);
        for (int nivel = 1; nivel <= kNiveles1916; ++nivel) s += Derecha(std::to_string(l[size_t(kNiveles1916 - nivel)]), 5);
        s += Derecha(std::to_string(l[0]), 5);
        out += Registro(s, kLargo1916);
    }
    // Column j of the file is column 8 - j of the printed table (T VII .. I R).
    auto fila = [&](const std::function<std::string(int na)>& campo) {
        for (const auto& c : f.n) {
            std::string s(10, ' ');
            for (int j = 0; j < kColumnas1916; ++j) s += Derecha(campo(c[size_t(kColumnas1916 - 1 - j)]), 5);
            out += Registro(s, kLargo1916);
        }
    };
    auto decimal = [](double v) {
        char b[16];
        std::snprintf(b, sizeof b, "%.3f", v);
        return std::string(b);
    };
    fila([](int na) { return std::to_string(na); });
    fila([](int na) { return std::to_string(Variables(na).n); });
    fila([&](int na) { return decimal(Variables(na).k); });
    fila([&](int na) { return decimal(Variables(na).F); });
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool es1916 = argc == 4 && std::string(argv[1]) == "--1916";
    if (argc != 3 && !es1916) {
        std::cerr << "usage: gen105 <source> <output-file>\n       gen105 --1916 <source> <output-file>\n";
        return 2;
    }
    const char* fuente = argv[es1916 ? 2 : 1];
    try {
        if (es1916) {
            EscribeTabla(argv[3], Genera1916(Lee1916(fuente)));
            return 0;
        }
        const Fuente f = Lee(fuente);
        std::string out;
        for (int r = 0; r < kClases; ++r) {
            std::string s = Derecha(std::to_string(f.bordes[size_t(r)]), 10);
            for (int nivel : f.letras[size_t(r)]) s += Derecha(std::to_string(nivel), 5);
            out += Registro(s);
        }
        std::string s;
        for (const std::string& a : f.aql) s += Derecha(a, 5);
        out += Registro(s);
        s.clear();
        for (int n : f.n) s += Derecha(std::to_string(n), 5);
        out += Registro(s);
        for (int i = 0; i < int(f.n.size()); ++i) {
            s.clear();
            for (int j = 0; j < kAQL; ++j) s += Derecha(std::to_string(Aceptacion(f, i, j)), 5);
            out += Registro(s);
        }
        EscribeTabla(argv[2], out);
    } catch (const std::exception& e) {
        std::cerr << "gen105: " << fuente << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
