#pragma once
// UTF-8 to UTF-16 for the build-time generators. Throws std::runtime_error naming `donde`
// on a byte that starts no character or a character cut short by the end of the text.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kstr::herramientas {

inline std::u16string Utf16(const std::string& s, const std::string& donde) {
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
        else throw std::runtime_error("invalid UTF-8 in " + donde);
        if (i + n > s.size()) throw std::runtime_error("truncated UTF-8 in " + donde);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r += char16_t(0xD800 + (cp >> 10));
            r += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            r += char16_t(cp);
        }
    }
    return r;
}

}  // namespace kstr::herramientas
