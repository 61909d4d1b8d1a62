// Writes KT105A2N.ZUL, the single sampling plans for normal inspection, from the readable
// transcription of the standard's Tables I and II-A (data/tables/MIL-STD-105E.txt). Records
// of 130 characters and CR LF:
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
// usage: gen105 <source> <output-file>
#include <boost/math/special_functions/gamma.hpp>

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

Fuente Lee(const std::string& ruta) {
    std::ifstream f(ruta);
    if (!f) throw std::runtime_error("cannot open " + ruta);
    Fuente r;
    std::string l, seccion;
    int num = 0;
    while (std::getline(f, l)) {
        ++num;
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.find_first_not_of(" \t") == std::string::npos || l[0] == '#') continue;
        if (l[0] == '[') {
            seccion = l.substr(0, l.find(']') + 1);
            continue;
        }
        std::istringstream is(l);
        std::vector<std::string> t;
        for (std::string x; is >> x;) t.push_back(x);
        if (seccion == "[TABLA I]") {
            if (t.size() != 1 + kNiveles) Falla(num, "a lot class needs its bound and 7 code letters");
            std::array<int, kNiveles> c{};
            for (int i = 0; i < kNiveles; ++i) c[size_t(i)] = NumeroLetra(t[size_t(i + 1)], num);
            const long b = std::stol(t[0]);
            if (!r.bordes.empty() && b <= r.bordes.back()) Falla(num, "the lot classes must grow");
            r.bordes.push_back(b);
            r.letras.push_back(c);
        } else if (seccion == "[TABLA II-A]") {
            if (t[0] == "AQL") {
                r.aql.assign(t.begin() + 1, t.end());
                if (r.aql.size() != kAQL) Falla(num, "26 AQL values expected");
                continue;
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
    }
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

std::string Registro(std::string s) {
    if (s.size() > size_t(kLargo)) throw std::runtime_error("record too long");
    s.resize(size_t(kLargo), ' ');
    return s + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen105 <source> <output-file>\n";
        return 2;
    }
    try {
        const Fuente f = Lee(argv[1]);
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
        const std::filesystem::path destino = argv[2];
        std::filesystem::path tmp = destino;
        tmp += ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
            o << out;
            if (!o) throw std::runtime_error("cannot write " + tmp.string());
        }
        std::filesystem::rename(tmp, destino);
    } catch (const std::exception& e) {
        std::cerr << "gen105: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
