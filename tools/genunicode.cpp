// Converts a UTF-8 text file into the suite's Unicode text form: UTF-16LE with the byte-order
// mark FF FE and CR LF line ends (the company file KTCompa.ZUL is made this way).
//
// usage: genunicode <input.txt> <output>
#include "Utf8.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {
void Unidad(std::string& out, uint32_t u) {
    out += char(u & 0xFF);
    out += char((u >> 8) & 0xFF);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: genunicode <input.txt> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "genunicode: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    std::string out("\xFF\xFE", 2);
    std::u16string u;
    try {
        u = kstr::herramientas::Utf16(s, argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "genunicode: " << e.what() << "\n";
        return 1;
    }
    for (char16_t c : u) {
        if (c == u'\r') continue;
        if (c == u'\n') { Unidad(out, '\r'); Unidad(out, '\n'); continue; }
        Unidad(out, c);
    }
    std::filesystem::path salida = argv[2];
    std::filesystem::create_directories(salida.parent_path());
    std::ofstream o(salida, std::ios::binary);
    o.write(out.data(), std::streamsize(out.size()));
    if (!o) { std::cerr << "genunicode: cannot write " << argv[2] << "\n"; return 1; }
    return 0;
}
