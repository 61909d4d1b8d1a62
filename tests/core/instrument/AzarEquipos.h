#pragma once
// Random input for the record decoders, from a fixed seed: bytes of every kind (NUL and
// record ends among them) and recorded samples changed here and there.
#include <QByteArray>

#include <iterator>
#include <random>

namespace kstr::test {

class Azar {
public:
    explicit Azar(uint32_t semilla) : g_(semilla) {}
    uint32_t Hasta(uint32_t n) { return n ? g_() % n : 0; }   // 0 .. n-1
    bool Moneda() { return g_() & 1; }

    QByteArray Bytes(int n) {
        static const char texto[] = "0123456789.,+- \t\r\nABCXYZVNmS=@<>/:;?*PSfrnoeCanalFecha";
        QByteArray b;
        for (int i = 0; i < n; ++i) {
            switch (Hasta(4)) {
            case 0: b += char(Hasta(256)); break;
            case 1: b += char(0); break;
            default: b += texto[Hasta(sizeof texto - 1)]; break;
            }
        }
        return b;
    }

    // A sample changed here and there: cut short, bytes replaced, a bad number spliced in.
    QByteArray Mutada(const QByteArray& m) {
        static const char* malos[] = {"1.2.3", "--5", "1e999", "NaN", "inf", "+", "", "0x1F", ",,", "\xff\xfe",
                                      "9999999999999999999999999", "-.", ".", "1,2,3"};
        QByteArray b = m;
        switch (Hasta(4)) {
        case 0: b.truncate(qsizetype(Hasta(uint32_t(b.size()) + 1))); break;
        case 1:
            for (int k = 0, n = int(Hasta(4)) + 1; k < n && !b.isEmpty(); ++k) b[Hasta(uint32_t(b.size()))] = char(Hasta(256));
            break;
        case 2: b.insert(qsizetype(Hasta(uint32_t(b.size()) + 1)), malos[Hasta(std::size(malos))]); break;
        default: b.replace(qsizetype(Hasta(uint32_t(b.size()) + 1)), 6, malos[Hasta(std::size(malos))]); break;
        }
        if (Moneda()) b += '\r';
        return b;
    }

private:
    std::mt19937 g_;
};

}  // namespace kstr::test
