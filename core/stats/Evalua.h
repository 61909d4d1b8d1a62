#pragma once
// Arithmetic text evaluated as the suite's formulas write it: numbers, + - * / ^, integer
// division \, Mod, parentheses and unary signs, with the usual precedence (^ binds tighter
// than a sign; \ and Mod round their operands to whole numbers).
#include "platform/Interaccion.h"

#include <QString>

namespace kstr {

// The value of `expresion`. Overflow and division by zero answer 0 without a message; any
// other error (a syntax error, an invalid argument) is reported and answers 1E30.
double Eval(const QString& expresion, Interaccion& ui);

// The same without reporting: throws ErrorVB (6 overflow, 11 division by zero, 5 invalid
// argument, 1002 syntax error).
double EvaluaExpresion(const QString& expresion);

}  // namespace kstr
