#pragma once
// Expression text evaluated as the suite's formulas write it. Operators, loosest first:
// Imp, Eqv, Xor, Or, And, Not; comparisons = <> < > <= >=; & (joins texts); + -; Mod; the integer
// division "\"; * /; a sign; ^ (binds tighter than a sign). Numbers use "." as decimal
// point; texts stand between double quotes ("" inside is one quote); dates between "#" signs;
// True is -1 and False 0. The logical operators work bit by bit on whole numbers, as on the
// -1/0 of comparisons. Functions (names case aside): Abs Atn Cos Exp Fix Int Log Round Sgn
// Sin Sqr Tan, CBool CDate CDbl CInt CLng CSng CStr, Len Left Right Mid UCase LCase Trim LTrim
// RTrim InStr, IsNumeric IsDate, Year Month Day Hour Minute Second Weekday DateSerial DateDiff
// DateAdd, and IIf, which evaluates only the part it answers.
#include "platform/Interaccion.h"

#include <QString>

namespace kstr {

// The value of `expresion` as a number (a date as its day count from 30 December 1899, a
// text that reads as a number as that number). Overflow and division by zero answer 0
// without a message; any other error (a syntax error, an invalid argument, a text where a
// number belongs) is reported and answers 1E30.
double Eval(const QString& expresion, Interaccion& ui);

// The same without reporting: throws ErrorVB (6 overflow, 11 division by zero, 5 invalid
// argument, 13 type mismatch, 450 wrong number of arguments, 500 unknown name, 1002 syntax
// error). Never answers an infinite value or NaN.
double EvaluaExpresion(const QString& expresion);

// A number as text in the standard conversion: up to 15 significant digits, "." as decimal
// point, no trailing zeros, and the exponent form ("1E+100", "1.5E-07") for magnitudes from
// 1E15 on and below 1E-4.
QString TextoNumero(double x);

}  // namespace kstr
