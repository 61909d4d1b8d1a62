#pragma once
// The number format of a scale's labels, as Salida::Escala writes them.
#include <QString>

namespace kstr {

// The format of the labels of a scale from a to b in n intervals: whole numbers when a step
// is 2 or more, else as many decimals as tell the steps apart (1 to 6). n must not be 0.
QString FormatoEscala(double a, double b, int n);

}  // namespace kstr
