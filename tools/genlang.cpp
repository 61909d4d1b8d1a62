// Builds the language file KTLang.ZUL (UTF-16LE, byte-order mark, CR LF) from readable
// sources: one folder per language "<n>-<code>", each holding *.txt files of lines
//   <table>.<item><TAB><text>          a text of the KT edition
//   <table>.<item>:KV<TAB><text>       the same item as the KV edition gives it
// Blank lines and lines starting with '#' are skipped. A text missing in a language falls
// back to English (2), then Spanish (1). A key given twice in one language stops the build.
//
// usage: genlang <lang-folder> <output-file> [current-language]
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kstr::herramientas::Utf16;

struct Clave {
    int tabla, item;
    bool operator<(const Clave& o) const { return tabla != o.tabla ? tabla < o.tabla : item < o.item; }
};
struct Textos {
    std::string kt;
    std::string kv;
    bool hayKt = false, hayKv = false;
};

void Linea(std::string& out, const std::u16string& s) {
    for (char16_t u : s) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    out += std::string("\r\0\n\0", 4);
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: genlang <lang-folder> <output> [current-language]\n";
        return 2;
    }
    try {
        fs::path raiz = argv[1];
        std::string actual = argc > 3 ? argv[3] : "1";
        std::map<int, std::map<Clave, Textos>> idiomas;  // language -> texts
        for (const auto& d : fs::directory_iterator(raiz)) {
            if (!d.is_directory()) continue;
            std::string nombre = d.path().filename().string();
            int n = std::atoi(nombre.c_str());
            if (n < 1 || n > 7) continue;
            auto& tabla = idiomas[n];
            std::vector<fs::path> archivos;
            for (const auto& f : fs::directory_iterator(d.path()))
                if (f.path().extension() == ".txt") archivos.push_back(f.path());
            std::sort(archivos.begin(), archivos.end());
            for (const auto& a : archivos) {
                std::ifstream in(a, std::ios::binary);
                std::string l;
                int nl = 0;
                while (std::getline(in, l)) {
                    ++nl;
                    if (!l.empty() && l.back() == '\r') l.pop_back();
                    if (l.empty() || l[0] == '#') continue;
                    std::string donde = a.string() + ":" + std::to_string(nl);
                    auto tab = l.find('\t');
                    if (tab == std::string::npos) throw std::runtime_error("no TAB in " + donde);
                    std::string k = l.substr(0, tab), texto = l.substr(tab + 1);
                    bool kv = false;
                    if (k.size() > 3 && k.compare(k.size() - 3, 3, ":KV") == 0) { kv = true; k.resize(k.size() - 3); }
                    auto punto = k.find('.');
                    if (punto == std::string::npos) throw std::runtime_error("bad key in " + donde);
                    Clave c{std::stoi(k.substr(0, punto)), std::stoi(k.substr(punto + 1))};
                    if (c.tabla < 0 || c.item < 0) throw std::runtime_error("bad key in " + donde);
                    auto& t = tabla[c];
                    if ((kv && t.hayKv) || (!kv && t.hayKt))
                        throw std::runtime_error("duplicate key " + k + " in " + donde);
                    (kv ? t.kv : t.kt) = texto;
                    (kv ? t.hayKv : t.hayKt) = true;
                    Utf16(texto, donde);  // validate now
                }
            }
        }
        const int nIdiomas = 7;
        int maxTabla = 0, maxItem = 0;
        std::map<Clave, bool> claves;
        for (auto& [n, t] : idiomas)
            for (auto& [c, x] : t) {
                claves[c] = true;
                maxTabla = std::max(maxTabla, c.tabla);
                maxItem = std::max(maxItem, c.item);
            }
        auto texto = [&](int idioma, const Clave& c, bool kv) -> std::string {
            for (int n : {idioma, 2, 1}) {
                auto i = idiomas.find(n);
                if (i == idiomas.end()) continue;
                auto j = i->second.find(c);
                if (j == i->second.end()) continue;
                if (kv && j->second.hayKv) return j->second.kv;
                if (j->second.hayKt) return j->second.kt;
            }
            return {};
        };
        auto tieneKv = [&](const Clave& c) {
            for (auto& [n, t] : idiomas) {
                auto j = t.find(c);
                if (j != t.end() && j->second.hayKv) return true;
            }
            return false;
        };
        std::string out("\xFF\xFE", 2);
        Linea(out, Ascii(actual));
        Linea(out, Ascii(std::to_string(maxTabla)));
        Linea(out, Ascii(std::to_string(maxItem)));
        Linea(out, Ascii(std::to_string(nIdiomas)));
        for (int t = 0; t <= maxTabla; ++t) {
            Linea(out, Ascii(std::to_string(t)));
            int ultimo = -1;
            for (auto& [c, x] : claves)
                if (c.tabla == t) ultimo = std::max(ultimo, c.item);
            for (int i = 0; i <= ultimo; ++i) {
                Clave c{t, i};
                char num[8];
                std::snprintf(num, sizeof num, "%03d", i % 1000);
                for (int idioma = 1; idioma <= nIdiomas; ++idioma)
                    Linea(out, Ascii(std::string(num) + "KT   ") + Utf16(texto(idioma, c, false), "output"));
                if (tieneKv(c))
                    for (int idioma = 1; idioma <= nIdiomas; ++idioma)
                        Linea(out, Ascii(std::string(num) + "KV   ") + Utf16(texto(idioma, c, true), "output"));
            }
            Linea(out, Ascii("END"));
        }
        fs::path salida = argv[2];
        fs::create_directories(salida.parent_path());
        std::ofstream o(salida, std::ios::binary);
        o.write(out.data(), std::streamsize(out.size()));
        if (!o) throw std::runtime_error("cannot write " + salida.string());
    } catch (const std::exception& e) {
        std::cerr << "genlang: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
