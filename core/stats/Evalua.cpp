#include "core/stats/Evalua.h"

#include "core/base/Errores.h"
#include "core/base/Rutinas.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kstr {

namespace {

[[noreturn]] void Falla(long n, const QString& que) { throw ErrorVB(n, que, "Eval"); }
[[noreturn]] void Sintaxis(const QString& que) { Falla(err::SintaxisFormula, "Syntax error: " + que); }
[[noreturn]] void Desborda() { Falla(err::Desbordamiento, "Overflow"); }

double Verifica(double v) {
    if (std::isnan(v)) Falla(err::LlamadaNoValida, "Invalid procedure call or argument");
    if (std::isinf(v)) Desborda();
    return v;
}

// One value while an expression is worked out: a number, a text, a date (its day count from
// 30 December 1899, the fraction the time of day) or a truth value (-1 true, 0 false).
struct Valor {
    enum Tipo { Numero, Texto, Fecha, Logico } tipo = Numero;
    double n = 0;
    QString s;

    static Valor Num(double x) { return {Numero, Verifica(x), {}}; }
    static Valor Txt(QString t) { return {Texto, 0, std::move(t)}; }
    static Valor Log(bool b) { return {Logico, b ? -1.0 : 0.0, {}}; }
    static Valor Fec(double d) {
        // The dates a date-time holds: years 100 to 9999.
        if (!(d >= -657434 && d < 2958466)) Desborda();
        return {Fecha, d, {}};
    }
};

const QDate kDiaCero(1899, 12, 30);

double SerieDe(const QDateTime& d) {
    return double(kDiaCero.daysTo(d.date())) + d.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime FechaDe(double x) {
    const double dias = std::floor(x);
    const qint64 ms = qint64(std::llround((x - dias) * 86400000.0));
    return QDateTime(kDiaCero.addDays(qint64(dias)), QTime(0, 0)).addMSecs(ms);
}

// The whole text as a number: blanks, a sign, digits with "." as decimal point, an exponent.
std::optional<double> NumeroDeTexto(const QString& t) {
    static const QRegularExpression re(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)");
    if (!re.match(t).hasMatch()) return std::nullopt;
    return Verifica(std::strtod(t.trimmed().toLatin1().constData(), nullptr));
}

double ANumero(const Valor& v) {
    if (v.tipo != Valor::Texto) return v.n;
    if (const auto x = NumeroDeTexto(v.s)) return *x;
    Falla(err::TipoNoCoincide, "Type mismatch: \"" + v.s + "\"");
}

double AFecha(const Valor& v) {
    if (v.tipo != Valor::Texto) return v.n;
    const QDateTime d = FechaDeTexto(v.s);
    if (d.isValid()) return SerieDe(d);
    return ANumero(v);
}

QString ATexto(const Valor& v) {
    switch (v.tipo) {
    case Valor::Texto: return v.s;
    case Valor::Logico: return v.n != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Valor::Fecha: {
        const QDateTime d = FechaDe(v.n);
        if (std::floor(v.n) == 0) return d.toString("hh:mm:ss");
        return d.time() == QTime(0, 0) ? d.toString("yyyy-MM-dd") : d.toString("yyyy-MM-dd hh:mm:ss");
    }
    case Valor::Numero: break;
    }
    return TextoNumero(v.n);
}

// Whole numbers as the logical operators, integer division and Mod take them: halves to the
// even neighbour, within 32 bits.
int32_t Entero32(double v) {
    const double r = std::nearbyint(v);
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max())) Desborda();
    return int32_t(r);
}

// -1, 0 or 1. Two texts compare character by character; a text that reads as a number (or,
// against a date, as a date) compares as one; any other text is greater than every number.
int Compara(const Valor& a, const Valor& b) {
    auto signo = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
    const bool ta = a.tipo == Valor::Texto, tb = b.tipo == Valor::Texto;
    if (ta && tb) {
        const int c = a.s.compare(b.s);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (!ta && !tb) return signo(a.n, b.n);
    const Valor& t = ta ? a : b;
    const Valor& o = ta ? b : a;
    std::optional<double> x = NumeroDeTexto(t.s);
    if (!x && o.tipo == Valor::Fecha) {
        const QDateTime d = FechaDeTexto(t.s);
        if (d.isValid()) x = SerieDe(d);
    }
    if (!x) return ta ? 1 : -1;
    return ta ? signo(*x, b.n) : signo(a.n, *x);
}

// ---- functions

QDateTime FechaArg(const Valor& v) { return FechaDe(AFecha(v)); }

// The count of `intervalo` boundaries between two dates.
double DiferenciaFechas(const QString& intervalo, const QDateTime& a, const QDateTime& b) {
    const QString i = intervalo.trimmed().toLower();
    const QDate da = a.date(), db = b.date();
    if (i == "yyyy") return db.year() - da.year();
    if (i == "q") return (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
    if (i == "m") return (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
    if (i == "d" || i == "y") return double(da.daysTo(db));
    if (i == "w") return double(da.daysTo(db) / 7);
    if (i == "ww") {
        // Weeks begin on Sunday; 31 December 1899 was one.
        auto semana = [](const QDate& d) { return std::floor(double(QDate(1899, 12, 31).daysTo(d)) / 7.0); };
        return semana(db) - semana(da);
    }
    const QDateTime base(kDiaCero, QTime(0, 0));
    const double sa = double(base.secsTo(a)), sb = double(base.secsTo(b));
    if (i == "h") return std::floor(sb / 3600) - std::floor(sa / 3600);
    if (i == "n") return std::floor(sb / 60) - std::floor(sa / 60);
    if (i == "s") return sb - sa;
    Falla(err::LlamadaNoValida, "Invalid procedure call or argument: \"" + intervalo + "\"");
}

QDateTime SumaFecha(const QString& intervalo, double cuanto, const QDateTime& d) {
    const QString i = intervalo.trimmed().toLower();
    if (std::fabs(cuanto) > 1e7) Desborda();
    const int n = int(std::trunc(cuanto));
    if (i == "yyyy") return d.addYears(n);
    if (i == "q") return d.addMonths(3 * n);
    if (i == "m") return d.addMonths(n);
    if (i == "d" || i == "y" || i == "w") return d.addDays(n);
    if (i == "ww") return d.addDays(7 * qint64(n));
    if (i == "h") return d.addSecs(3600 * qint64(n));
    if (i == "n") return d.addSecs(60 * qint64(n));
    if (i == "s") return d.addSecs(qint64(n));
    Falla(err::LlamadaNoValida, "Invalid procedure call or argument: \"" + intervalo + "\"");
}

double Redondea(double x, int decimales) {
    if (decimales < 0) Falla(err::LlamadaNoValida, "Invalid procedure call or argument");
    const double escala = std::pow(10.0, std::min(decimales, 15));
    return Verifica(std::nearbyint(x * escala) / escala);
}

Valor Funcion(const QString& nombre, const std::vector<Valor>& a) {
    const QString f = nombre.toLower();
    auto cuenta = [&](size_t menos, size_t mas) {
        if (a.size() < menos || a.size() > mas) Falla(err::ArgumentosIncorrectos, "Wrong number of arguments: " + nombre);
    };
    auto x = [&](size_t i) { return ANumero(a[i]); };
    auto t = [&](size_t i) { return ATexto(a[i]); };
    auto largo = [&](size_t i) {
        const double v = x(i);
        if (v < 0) Falla(err::LlamadaNoValida, "Invalid procedure call or argument");
        return qsizetype(std::min(v, 1e9));
    };
    using Un = double (*)(double);
    static const std::pair<const char*, Un> unarias[] = {
        {"abs", [](double v) { return std::fabs(v); }},
        {"atn", [](double v) { return std::atan(v); }},
        {"cos", [](double v) { return std::cos(v); }},
        {"sin", [](double v) { return std::sin(v); }},
        {"tan", [](double v) { return std::tan(v); }},
        {"exp", [](double v) { return std::exp(v); }},
        {"int", [](double v) { return std::floor(v); }},
        {"fix", [](double v) { return std::trunc(v); }},
        {"sgn", [](double v) { return double((v > 0) - (v < 0)); }},
        {"cdbl", [](double v) { return v; }},
        {"csng", [](double v) { return double(float(v)); }},
        {"log", [](double v) { return v > 0 ? std::log(v) : std::nan(""); }},
        {"sqr", [](double v) { return v >= 0 ? std::sqrt(v) : std::nan(""); }},
        {"clng", [](double v) { return double(Entero32(v)); }},
        {"cint", [](double v) {
             const double r = std::nearbyint(v);
             if (r < -32768 || r > 32767) Desborda();
             return r;
         }},
    };
    for (const auto& [n, g] : unarias)
        if (f == QLatin1String(n)) {
            cuenta(1, 1);
            return Valor::Num(g(x(0)));
        }
    if (f == "round") {
        cuenta(1, 2);
        return Valor::Num(Redondea(x(0), a.size() > 1 ? int(Entero32(x(1))) : 0));
    }
    if (f == "cbool") {
        cuenta(1, 1);
        if (a[0].tipo == Valor::Texto) {
            const QString s = a[0].s.trimmed().toLower();
            if (s == "true") return Valor::Log(true);
            if (s == "false") return Valor::Log(false);
        }
        return Valor::Log(x(0) != 0);
    }
    if (f == "cdate") {
        cuenta(1, 1);
        return Valor::Fec(AFecha(a[0]));
    }
    if (f == "cstr") {
        cuenta(1, 1);
        return Valor::Txt(t(0));
    }
    if (f == "len") {
        cuenta(1, 1);
        return Valor::Num(double(t(0).size()));
    }
    if (f == "left" || f == "right") {
        cuenta(2, 2);
        const QString s = t(0);
        return Valor::Txt(f == "left" ? s.left(largo(1)) : s.right(largo(1)));
    }
    if (f == "mid") {
        cuenta(2, 3);
        const double desde = x(1);
        if (desde < 1) Falla(err::LlamadaNoValida, "Invalid procedure call or argument");
        const QString s = t(0);
        return Valor::Txt(s.mid(qsizetype(std::min(desde, 1e9)) - 1, a.size() > 2 ? largo(2) : -1));
    }
    if (f == "ucase" || f == "lcase") {
        cuenta(1, 1);
        return Valor::Txt(f == "ucase" ? t(0).toUpper() : t(0).toLower());
    }
    if (f == "trim" || f == "ltrim" || f == "rtrim") {
        cuenta(1, 1);
        QString s = t(0);
        qsizetype i = 0, j = s.size();
        if (f != "rtrim")
            while (i < j && s[i] == ' ') ++i;
        if (f != "ltrim")
            while (j > i && s[j - 1] == ' ') --j;
        return Valor::Txt(s.mid(i, j - i));
    }
    if (f == "instr") {
        cuenta(2, 3);
        const size_t k = a.size() == 3 ? 1 : 0;
        const double desde = a.size() == 3 ? x(0) : 1;
        if (desde < 1) Falla(err::LlamadaNoValida, "Invalid procedure call or argument");
        const QString s = t(k), buscado = t(k + 1);
        if (desde > double(s.size()) + 1) return Valor::Num(0);
        return Valor::Num(double(s.indexOf(buscado, qsizetype(desde) - 1) + 1));
    }
    if (f == "isnumeric") {
        cuenta(1, 1);
        return Valor::Log(a[0].tipo != Valor::Texto || NumeroDeTexto(a[0].s).has_value());
    }
    if (f == "isdate") {
        cuenta(1, 1);
        return Valor::Log(a[0].tipo == Valor::Fecha || (a[0].tipo == Valor::Texto && FechaDeTexto(a[0].s).isValid()));
    }
    using Parte = int (*)(const QDateTime&);
    static const std::pair<const char*, Parte> partes[] = {
        {"year", [](const QDateTime& d) { return d.date().year(); }},
        {"month", [](const QDateTime& d) { return d.date().month(); }},
        {"day", [](const QDateTime& d) { return d.date().day(); }},
        {"hour", [](const QDateTime& d) { return d.time().hour(); }},
        {"minute", [](const QDateTime& d) { return d.time().minute(); }},
        {"second", [](const QDateTime& d) { return d.time().second(); }},
        {"weekday", [](const QDateTime& d) { return d.date().dayOfWeek() % 7 + 1; }},
    };
    for (const auto& [n, g] : partes)
        if (f == QLatin1String(n)) {
            cuenta(1, 1);
            return Valor::Num(g(FechaArg(a[0])));
        }
    if (f == "dateserial") {
        cuenta(3, 3);
        const double y = x(0), m = x(1), d = x(2);
        if (std::fabs(y) > 9999 || std::fabs(m) > 1e6 || std::fabs(d) > 1e7) Desborda();
        const QDate q = QDate(int(y), 1, 1).addMonths(int(m) - 1).addDays(qint64(d) - 1);
        return Valor::Fec(double(kDiaCero.daysTo(q)));
    }
    if (f == "datediff") {
        cuenta(3, 3);
        return Valor::Num(DiferenciaFechas(t(0), FechaArg(a[1]), FechaArg(a[2])));
    }
    if (f == "dateadd") {
        cuenta(3, 3);
        return Valor::Fec(SerieDe(SumaFecha(t(0), x(1), FechaArg(a[2]))));
    }
    Falla(err::TipoNoCoincide, "Type mismatch: '" + nombre + "'");
}

// ---- operators

Valor Suma(const Valor& a, const Valor& b) {
    if (a.tipo == Valor::Texto && b.tipo == Valor::Texto) return Valor::Txt(a.s + b.s);
    const double r = ANumero(a) + ANumero(b);
    return (a.tipo == Valor::Fecha || b.tipo == Valor::Fecha) ? Valor::Fec(Verifica(r)) : Valor::Num(r);
}

Valor Resta(const Valor& a, const Valor& b) {
    const double r = ANumero(a) - ANumero(b);
    return ((a.tipo == Valor::Fecha) != (b.tipo == Valor::Fecha)) ? Valor::Fec(Verifica(r)) : Valor::Num(r);
}

Valor Logica(const Valor& a, const Valor& b, int32_t (*op)(int32_t, int32_t)) {
    const int32_t r = op(Entero32(ANumero(a)), Entero32(ANumero(b)));
    if (a.tipo == Valor::Logico && b.tipo == Valor::Logico) return Valor::Log(r != 0);
    return Valor::Num(r);
}

// Recursive descent over the precedence levels, loosest first. While `calla_` is above 0 the
// text is only read, not worked out: the part of IIf that is not answered.
class Analizador {
public:
    explicit Analizador(const QString& s) : s_(s) {}

    Valor Todo() {
        Valor v = Expresion();
        Blancos();
        if (p_ < s_.size()) Sintaxis("unexpected '" + s_.mid(p_, 1) + "' at " + QString::number(p_ + 1));
        return v;
    }

private:
    // Characters of the longest number literal read (digits, point and exponent).
    static constexpr int kCifrasMaximas = 63;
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
    bool Toma(const char* par) {
        Blancos();
        if (QStringView(s_).mid(p_, 2) == QLatin1String(par)) {
            p_ += 2;
            return true;
        }
        return false;
    }
    static bool DeNombre(QChar c) { return c.isLetterOrNumber() || c == '_'; }
    bool TomaPalabra(const char* w) {
        Blancos();
        const qsizetype n = qsizetype(std::strlen(w));
        if (p_ < s_.size() && QStringView(s_).mid(p_, n).compare(QLatin1String(w), Qt::CaseInsensitive) == 0 &&
            (p_ + n >= s_.size() || !DeNombre(s_[p_ + n]))) {
            p_ += n;
            return true;
        }
        return false;
    }
    // Nesting (parentheses, signs, Not) deeper than any formula needs is refused rather than
    // run out of stack.
    struct Nivel {
        explicit Nivel(int& n) : n_(n) {
            if (++n_ > 600) Sintaxis("expression nested too deeply");
        }
        ~Nivel() { --n_; }
        int& n_;
    };
    template <class F>
    Valor Calcula(F&& f) {
        return calla_ > 0 ? Valor{} : f();
    }

    Valor Expresion() { return Logico(0); }
    // The logical operators, loosest first: Imp, Eqv, Xor, Or, And; then Not.
    Valor Logico(size_t nivel) {
        using Op = int32_t (*)(int32_t, int32_t);
        static const std::pair<const char*, Op> niveles[] = {
            {"imp", [](int32_t x, int32_t y) { return int32_t(~x | y); }},
            {"eqv", [](int32_t x, int32_t y) { return int32_t(~(x ^ y)); }},
            {"xor", [](int32_t x, int32_t y) { return int32_t(x ^ y); }},
            {"or", [](int32_t x, int32_t y) { return int32_t(x | y); }},
            {"and", [](int32_t x, int32_t y) { return int32_t(x & y); }},
        };
        if (nivel == std::size(niveles)) return Not();
        const auto& [palabra, op] = niveles[nivel];
        Valor v = Logico(nivel + 1);
        while (TomaPalabra(palabra)) {
            Valor b = Logico(nivel + 1);
            v = Calcula([&] { return Logica(v, b, op); });
        }
        return v;
    }
    Valor Not() {
        const Nivel nivel(profundidad_);
        if (TomaPalabra("not")) {
            Valor v = Not();
            return Calcula([&] {
                const int32_t r = ~Entero32(ANumero(v));
                return v.tipo == Valor::Logico ? Valor::Log(r != 0) : Valor::Num(r);
            });
        }
        return Comparacion();
    }
    Valor Comparacion() {
        Valor v = Une();
        for (;;) {
            int op;
            if (Toma("<=")) op = 1;
            else if (Toma(">=")) op = 2;
            else if (Toma("<>")) op = 3;
            else if (Toma('<')) op = 4;
            else if (Toma('>')) op = 5;
            else if (Toma('=')) op = 6;
            else return v;
            Valor b = Une();
            v = Calcula([&] {
                const int c = Compara(v, b);
                const bool r[] = {false, c <= 0, c >= 0, c != 0, c < 0, c > 0, c == 0};
                return Valor::Log(r[op]);
            });
        }
    }
    Valor Une() {
        Valor v = Suma_();
        while (Toma('&')) {
            Valor b = Suma_();
            v = Calcula([&] { return Valor::Txt(ATexto(v) + ATexto(b)); });
        }
        return v;
    }
    Valor Suma_() {
        Valor v = Modulo();
        for (;;) {
            if (Toma('+')) {
                Valor b = Modulo();
                v = Calcula([&] { return Suma(v, b); });
            } else if (Toma('-')) {
                Valor b = Modulo();
                v = Calcula([&] { return Resta(v, b); });
            } else {
                return v;
            }
        }
    }
    Valor Modulo() {
        Valor v = DivEntera();
        while (TomaPalabra("mod")) {
            Valor b = DivEntera();
            v = Calcula([&] {
                const int32_t y = Entero32(ANumero(b)), x = Entero32(ANumero(v));
                if (y == 0) Falla(err::DivisionPorCero, "Division by zero");
                return Valor::Num(double(int64_t(x) % y));
            });
        }
        return v;
    }
    Valor DivEntera() {
        Valor v = Producto();
        while (Toma('\\')) {
            Valor b = Producto();
            v = Calcula([&] {
                const int32_t y = Entero32(ANumero(b)), x = Entero32(ANumero(v));
                if (y == 0) Falla(err::DivisionPorCero, "Division by zero");
                return Valor::Num(double(int64_t(x) / y));
            });
        }
        return v;
    }
    Valor Producto() {
        Valor v = Signo();
        for (;;) {
            if (Toma('*')) {
                Valor b = Signo();
                v = Calcula([&] { return Valor::Num(ANumero(v) * ANumero(b)); });
            } else if (Toma('/')) {
                Valor b = Signo();
                v = Calcula([&] {
                    const double y = ANumero(b), x = ANumero(v);
                    if (y == 0) {
                        if (x == 0) Desborda();
                        Falla(err::DivisionPorCero, "Division by zero");
                    }
                    return Valor::Num(x / y);
                });
            } else {
                return v;
            }
        }
    }
    Valor Signo() {
        const Nivel nivel(profundidad_);
        if (Toma('-')) {
            Valor v = Signo();
            return Calcula([&] { return Valor::Num(-ANumero(v)); });
        }
        if (Toma('+')) return Signo();
        return Potencia();
    }
    Valor Potencia() {
        Valor v = Primario();
        while (Toma('^')) {
            // The exponent may carry its own sign: 2^-1.
            Valor e = Exponente();
            v = Calcula([&] { return Valor::Num(std::pow(ANumero(v), ANumero(e))); });
        }
        return v;
    }
    Valor Exponente() {
        const Nivel nivel(profundidad_);
        if (Toma('-')) {
            Valor v = Exponente();
            return Calcula([&] { return Valor::Num(-ANumero(v)); });
        }
        if (Toma('+')) return Exponente();
        return Primario();
    }
    Valor Primario() {
        Blancos();
        if (p_ >= s_.size()) Sintaxis("expression ends too soon");
        if (Toma('(')) {
            const Nivel nivel(profundidad_);
            Valor v = Expresion();
            if (!Toma(')')) Sintaxis("expected ')'");
            return v;
        }
        const QChar c = s_[p_];
        if (c == '"') return Cadena();
        if (c == '#') return FechaLiteral();
        if (c.isLetter()) return Nombre();
        return Numero();
    }
    Valor Cadena() {
        QString t;
        for (++p_;; ++p_) {
            if (p_ >= s_.size()) Sintaxis("unterminated string");
            if (s_[p_] == '"') {
                if (p_ + 1 < s_.size() && s_[p_ + 1] == '"') {
                    t += '"';
                    ++p_;
                    continue;
                }
                ++p_;
                return Valor::Txt(t);
            }
            t += s_[p_];
        }
    }
    Valor FechaLiteral() {
        const qsizetype fin = s_.indexOf('#', p_ + 1);
        if (fin < 0) Sintaxis("unterminated date");
        const QString t = s_.mid(p_ + 1, fin - p_ - 1).trimmed();
        p_ = fin + 1;
        if (calla_ > 0) return {};
        QDateTime d = FechaDeTexto(t);
        if (!d.isValid()) {
            const QTime h = QTime::fromString(t, t.count(':') == 2 ? "H:mm:ss" : "H:mm");
            if (!h.isValid()) Sintaxis("not a date: #" + t + "#");
            d = QDateTime(kDiaCero, h);
        }
        return Valor::Fec(SerieDe(d));
    }
    bool Cifra(qsizetype i) const { return i < s_.size() && s_[i] >= '0' && s_[i] <= '9'; }
    Valor Numero() {
        const qsizetype a = p_;
        while (Cifra(p_)) ++p_;
        if (p_ < s_.size() && s_[p_] == '.') {
            ++p_;
            while (Cifra(p_)) ++p_;
        }
        if (p_ == a || (p_ == a + 1 && s_[a] == '.')) Sintaxis("unexpected '" + s_.mid(a, 1) + "' at " + QString::number(a + 1));
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            qsizetype q = p_ + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (Cifra(q)) {
                while (Cifra(q)) ++q;
                p_ = q;
            }
        }
        // Never a shorter number than the one written.
        char buf[kCifrasMaximas + 1];
        const qsizetype n = p_ - a;
        if (n > kCifrasMaximas)
            Sintaxis("number of more than " + QString::number(kCifrasMaximas) + " characters at " + QString::number(a + 1));
        if (calla_ > 0) return {};
        for (qsizetype i = 0; i < n; ++i) buf[i] = char(s_[a + i].unicode());
        buf[n] = 0;
        return Valor::Num(std::strtod(buf, nullptr));
    }
    Valor Nombre() {
        const qsizetype a = p_;
        while (p_ < s_.size() && DeNombre(s_[p_])) ++p_;
        const QString nombre = s_.mid(a, p_ - a);
        const QString n = nombre.toLower();
        if (n == "true" || n == "false") return Valor::Log(n == "true");
        if (!Toma('(')) Falla(err::NombreNoDefinido, "Variable is undefined: '" + nombre + "'");
        if (n == "iif") return IIf();
        std::vector<Valor> args;
        if (!Toma(')')) {
            do {
                args.push_back(Expresion());
            } while (Toma(','));
            if (!Toma(')')) Sintaxis("expected ')'");
        }
        return calla_ > 0 ? Valor{} : Funcion(nombre, args);
    }
    // IIf(condition, then, else): only the part it answers is worked out.
    Valor IIf() {
        const Valor c = Expresion();
        if (!Toma(',')) Falla(err::ArgumentosIncorrectos, "Wrong number of arguments: IIf");
        const bool si = calla_ > 0 ? true : ANumero(c) != 0;
        calla_ += si ? 0 : 1;
        Valor a = Expresion();
        calla_ -= si ? 0 : 1;
        if (!Toma(',')) Falla(err::ArgumentosIncorrectos, "Wrong number of arguments: IIf");
        calla_ += si ? 1 : 0;
        Valor b = Expresion();
        calla_ -= si ? 1 : 0;
        if (!Toma(')')) Sintaxis("expected ')'");
        return si ? a : b;
    }

    const QString& s_;
    qsizetype p_ = 0;
    int calla_ = 0;
    int profundidad_ = 0;
};

}  // namespace

double EvaluaExpresion(const QString& expresion) { return Verifica(ANumero(Analizador(expresion).Todo())); }

double Eval(const QString& expresion, Interaccion& ui) {
    try {
        return EvaluaExpresion(expresion);
    } catch (const ErrorVB& e) {
        if (e.Numero() == err::Desbordamiento || e.Numero() == err::DivisionPorCero) return 0;
        ui.Mensaje(TextoError("Module1. Eval(" + expresion + ")", e), mb::Exclamation);
        return 1E30;
    }
}

QString TextoNumero(double x) {
    if (x == 0) return QStringLiteral("0");
    if (std::fabs(x) < 1e15 && x == std::trunc(x)) return QString::number(qint64(x));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    QString s = QString::fromLatin1(buf, r.ptr - buf);
    s.replace('e', 'E');
    return s;
}

}  // namespace kstr
