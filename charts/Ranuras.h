#pragma once
// Where the points of a chart stand across its plot: point k in the middle of the k-th of n
// equal slots between xIzq and xDer.
#include "core/stats/Divide.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kstr {

// The point under page x: 0.5 + n (x - xIzq) / (xDer - xIzq) to the nearest whole number,
// halves upward, n = |puntosEje| (a negative count means an automatic one).
inline int32_t PuntoEnX(double x, int32_t puntosEje, int xIzq = 60, int xDer = 502) {
    const int32_t n = std::abs(puntosEje);
    return int32_t(std::floor(0.5 + Divide(n * (x - xIzq), xDer - xIzq) + 0.5));
}

}  // namespace kstr
