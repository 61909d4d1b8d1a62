#pragma once
// Safe division used by every statistic: 0 when either operand is 0.
namespace kstr {
inline double Divide(double a, double b) { return (a == 0 || b == 0) ? 0.0 : a / b; }
}  // namespace kstr
