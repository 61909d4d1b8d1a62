// Converts a UTF-8 text file into the suite's Unicode text form: UTF-16LE with the byte-order
// mark FF FE and CR LF line ends (the company file KTCompa.ZUL is made this way).
//
// usage: genunicode <input.txt> <output>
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
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else { std::cerr << "genunicode: invalid UTF-8 in " << argv[1] << "\n"; return 1; }
        if (i + n > s.size()) { std::cerr << "genunicode: truncated UTF-8 in " << argv[1] << "\n"; return 1; }
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp == '\r') continue;
        if (cp == '\n') { Unidad(out, '\r'); Unidad(out, '\n'); continue; }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            Unidad(out, 0xD800 + (cp >> 10));
            Unidad(out, 0xDC00 + (cp & 0x3FF));
        } else {
            Unidad(out, cp);
        }
    }
    std::filesystem::path salida = argv[2];
    std::filesystem::create_directories(salida.parent_path());
    std::ofstream o(salida, std::ios::binary);
    o.write(out.data(), std::streamsize(out.size()));
    if (!o) { std::cerr << "genunicode: cannot write " << argv[2] << "\n"; return 1; }
    return 0;
}
