#include "core/stats/Evalua.h"

#include "core/base/Errores.h"

#include <cmath>
#include <limits>

namespace kstr {

namespace {

[[noreturn]] void Sintaxis(const QString& que) { throw ErrorVB(err::SintaxisFormula, "Syntax error: " + que, "Eval"); }

double Verifica(double v) {
    if (std::isnan(v)) throw ErrorVB(err::LlamadaNoValida, "Invalid procedure call or argument", "Eval");
    if (std::isinf(v)) throw ErrorVB(err::Desbordamiento, "Overflow", "Eval");
    return v;
}

// Round half to even into a 32-bit whole number, as integer division and Mod take operands.
long long Entero32(double v) {
    double r = std::nearbyint(v);
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
        throw ErrorVB(err::Desbordamiento, "Overflow", "Eval");
    return (long long)r;
}

// Recursive descent over the precedence levels: + -  <  Mod  <  \  <  * /  <  sign  <  ^.
class Analizador {
public:
    explicit Analizador(const QString& s) : s_(s) {}

    double Todo() {
        double v = Suma();
        Blancos();
        if (p_ < s_.size()) Sintaxis("unexpected '" + s_.mid(p_, 1) + "' at " + QString::number(p_ + 1));
        return v;
    }

private:
    void Blancos() {
        while (p_ < s_.size() && s_[p_].isSpace()) ++p_;
    }
    bool Toma(QChar c) {
        Blancos();
        if (p_ < s_.size() && s_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool TomaMod() {
        Blancos();
        if (s_.mid(p_, 3).compare("mod", Qt::CaseInsensitive) == 0 &&
            (p_ + 3 >= s_.size() || !(s_[p_ + 3].isLetterOrNumber() || s_[p_ + 3] == '_'))) {
            p_ += 3;
            return true;
        }
        return false;
    }

    double Suma() {
        double v = Modulo();
        for (;;) {
            if (Toma('+')) v = Verifica(v + Modulo());
            else if (Toma('-')) v = Verifica(v - Modulo());
            else return v;
        }
    }
    double Modulo() {
        double v = DivEntera();
        while (TomaMod()) {
            long long b = Entero32(DivEntera()), a = Entero32(v);
            if (b == 0) throw ErrorVB(err::DivisionPorCero, "Division by zero", "Eval");
            v = double(a % b);
        }
        return v;
    }
    double DivEntera() {
        double v = Producto();
        while (Toma('\\')) {
            long long b = Entero32(Producto()), a = Entero32(v);
            if (b == 0) throw ErrorVB(err::DivisionPorCero, "Division by zero", "Eval");
            v = double(a / b);
        }
        return v;
    }
    double Producto() {
        double v = Signo();
        for (;;) {
            if (Toma('*')) v = Verifica(v * Signo());
            else if (Toma('/')) {
                double b = Signo();
                if (b == 0) {
                    if (v == 0) throw ErrorVB(err::Desbordamiento, "Overflow", "Eval");
                    throw ErrorVB(err::DivisionPorCero, "Division by zero", "Eval");
                }
                v = Verifica(v / b);
            } else return v;
        }
    }
    double Signo() {
        if (Toma('-')) return -Signo();
        if (Toma('+')) return Signo();
        return Potencia();
    }
    double Potencia() {
        double v = Primario();
        while (Toma('^')) {
            // The exponent may carry its own sign: 2^-1.
            double e = ExponenteConSigno();
            v = Verifica(std::pow(v, e));
        }
        return v;
    }
    double ExponenteConSigno() {
        if (Toma('-')) return -ExponenteConSigno();
        if (Toma('+')) return ExponenteConSigno();
        return Primario();
    }
    double Primario() {
        Blancos();
        if (Toma('(')) {
            double v = Suma();
            if (!Toma(')')) Sintaxis("expected ')'");
            return v;
        }
        if (p_ >= s_.size()) Sintaxis("expression ends too soon");
        qsizetype a = p_;
        while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
        }
        if (p_ == a || (p_ == a + 1 && s_[a] == '.')) Sintaxis("unexpected '" + s_.mid(a, 1) + "' at " + QString::number(a + 1));
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            qsizetype q = p_ + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (q < s_.size() && s_[q].isDigit()) {
                while (q < s_.size() && s_[q].isDigit()) ++q;
                p_ = q;
            }
        }
        double v = std::strtod(s_.mid(a, p_ - a).toLatin1().constData(), nullptr);
        return Verifica(v);
    }

    const QString& s_;
    qsizetype p_ = 0;
};

}  // namespace

double EvaluaExpresion(const QString& expresion) { return Analizador(expresion).Todo(); }

double Eval(const QString& expresion, Interaccion& ui) {
    try {
        return EvaluaExpresion(expresion);
    } catch (const ErrorVB& e) {
        if (e.Numero() == err::Desbordamiento || e.Numero() == err::DivisionPorCero) return 0;
        ui.Mensaje(TextoError("Module1. Eval(" + expresion + ")", e), mb::Exclamation);
        return 1E30;
    }
}

}  // namespace kstr
