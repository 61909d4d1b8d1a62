#pragma once
// What the table generators share: the reading of a transcription (sections in brackets,
// lines of blank-separated words, '#' comments) and the writing of a table file, whole or not
// at all.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kstr::herramientas {

// Calls `linea` with the section ("[NAME]", "" before the first) and the words of every line
// that is neither blank nor a comment, with its line number.
inline void RecorreFuente(
    const std::string& ruta,
    const std::function<void(const std::string& seccion, const std::vector<std::string>& t, int num)>& linea) {
    std::ifstream f(ruta);
    if (!f) throw std::runtime_error("cannot open " + ruta);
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
        linea(seccion, t, num);
    }
}

// Writes `out` into a temporary file beside `destino` and renames it over `destino`.
inline void EscribeTabla(const std::filesystem::path& destino, const std::string& out) {
    std::filesystem::path tmp = destino;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o << out;
        if (!o) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, destino);
}

}  // namespace kstr::herramientas
