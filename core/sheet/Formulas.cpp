#include "core/sheet/Formulas.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/stats/Divide.h"
#include "core/stats/Evalua.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <QStringList>
#include <charconv>
#include <cmath>

namespace kstr {

namespace {

// Where a column key ends in a formula.
bool FinDeClave(QChar c) { return QStringLiteral("+-*/^() ,<>=#").contains(c); }

QString TextoValor(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return TextoNumero(v.toDouble());
    case QMetaType::QDateTime: return TextoDeFecha(v.toDateTime());
    default: return v.toString();
    }
}

bool Numerica(const QString& kind) { return kind == QLatin1String("V") || kind == QLatin1String("A"); }

// The number at the start of `t` ("." as decimal point, blanks around it); `entero` when the
// whole text is that number. False when it does not begin with one.
bool LeeNumero(QStringView t, double& x, bool& entero) {
    t = t.trimmed();
    char buf[64];
    if (t.isEmpty() || t.size() >= qsizetype(sizeof buf)) return false;
    qsizetype n = 0;
    for (QChar c : t) {
        if (c.unicode() > 127) return false;
        buf[n++] = char(c.unicode());
    }
    const char* a = buf;
    if (*a == '+' && n > 1 && a[1] != '-') ++a;
    const auto r = std::from_chars(a, buf + n, x, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(x)) return false;
    entero = r.ptr == buf + n;
    return true;
}

// A number of a formula's own text ("." as decimal point); other texts as ValNum reads them.
double Numero(const QString& t) {
    double x = 0;
    bool entero = false;
    return LeeNumero(t, x, entero) && entero ? x : ValNum(t);
}

// The leading number of a piece of a compiled formula (the "5)" of "AVGV(@001,5)").
double NumeroInicial(QStringView t) {
    double x = 0;
    bool entero = false;
    return LeeNumero(t, x, entero) ? x : ValNum(t.toString());
}

// The number FormatoNum(x, formato) writes, read back: x rounded to the pattern's decimals.
double Redondeado(double x, const QString& formato) {
    const qsizetype punto = formato.indexOf('.');
    const int decimales = punto < 0 ? 0 : int(formato.size() - punto - 1);
    if (!(x >= -999999999.0 && x <= 999999999.0) || formato.contains(',') || formato.contains('E', Qt::CaseInsensitive))
        return ValNum(FormatoNum(x, formato).trimmed());
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimales);
    double y = 0;
    std::from_chars(buf, r.ptr, y, std::chars_format::fixed);
    return y == 0 ? 0.0 : y;   // no negative zero
}

// A stored value as a number; texts with either decimal separator.
double NumeroDe(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toDouble();
    default: return Numero(ComaPunto(v.toString().trimmed()));
    }
}

bool Vacia(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// The text between the parenthesis after a three-letter name and the closing one.
QString Interior(const QString& s) { return s.size() > 5 ? s.mid(4, s.size() - 5) : QString(); }

// The parts of a list at its commas, leaving alone those inside double quotes or parentheses;
// each part trimmed.
QStringList Partes(const QString& s) {
    QStringList r;
    QString actual;
    bool comillas = false;
    int nivel = 0;
    for (QChar c : s) {
        if (c == '"') comillas = !comillas;
        else if (!comillas && c == '(') ++nivel;
        else if (!comillas && c == ')') --nivel;
        if (c == ',' && !comillas && nivel == 0) {
            r << actual.trimmed();
            actual.clear();
        } else {
            actual += c;
        }
    }
    r << actual.trimmed();
    return r;
}

QString SinComillas(const QString& t) {
    if (t.size() >= 2 && t.startsWith('"') && t.endsWith('"')) return t.mid(1, t.size() - 2).replace("\"\"", "\"");
    return t;
}

// The references of a compiled formula, in order.
std::vector<int> Referencias(const QString& f) {
    std::vector<int> r;
    for (qsizetype i = 0; i + 3 < f.size(); ++i)
        if (f[i] == '@') {
            r.push_back(f.mid(i + 1, 3).toInt());
            i += 3;
        }
    return r;
}

// Division by zero or overflow inside a formula: the cell is not computed.
struct NoCalculada {};

class Evaluacion {
public:
    Evaluacion(const EstadoHoja& h, int i, FilasFormula& f, const OpcionesFormula& o)
        : h_(h), i_(i), f_(f), o_(o), F_(h.FormulaCompilada[size_t(i)]) {}

    ResultadoFormula Resultado() {
        ResultadoFormula r;
        if (F_.isEmpty()) return r;
        const QString kind = h_.Columnas[size_t(i_)].Anali;
        if (F_.startsWith(QLatin1String("INC"))) {
            r.hayValor = true;
            r.T = Incrementa(!Numerica(kind));
            r.X = Numero(r.T);
            if (!std::isfinite(r.X)) r.X = kNoCalculado;
            return r;
        }
        const QString cabeza = F_.left(3);
        static const QStringList listas{"SUM", "AVG", "MAX", "MIN", "RNG", "TST", "DIS", "WRD"};
        const bool lista = listas.contains(cabeza);
        const QString s = Sustituye(r.hayValor, !lista);
        if (!r.hayValor) return r;
        try {
            if (cabeza == QLatin1String("DIS")) {
                r.T = Disposicion(s);
                r.X = ValNum(r.T);
                return r;
            }
            if (cabeza == QLatin1String("WRD")) r.X = DiasHabiles(s);
            else if (lista) r.X = Lista(cabeza, s);
            else if (cabeza == QLatin1String("IIF")) r.X = Condicional(s);
            else r.X = Expresion(s);
        } catch (const NoCalculada&) {
            r.X = kNoCalculado;
        }
        if (!std::isfinite(r.X)) r.X = kNoCalculado;
        r.T = TextoNumero(r.X);
        r.error = error_;
        return r;
    }

private:
    // Each reference becomes the referenced cell of the current row: "00" when empty; a text
    // of a pass/fail column, or of a free column that is not a "#" date, between double quotes;
    // any other value with "." as decimal point; in an expression a negative number between
    // parentheses, so that -3 squared is 9.
    QString Sustituye(bool& hay, bool expresion) {
        QString r;
        r.reserve(F_.size() + 16);
        for (qsizetype k = 0; k < F_.size(); ++k) {
            if (F_[k] != '@' || k + 3 >= F_.size()) {
                r += F_[k];
                continue;
            }
            const int n = QStringView(F_).mid(k + 1, 3).toInt();
            k += 3;
            QString t = n >= 1 && n <= h_.NumColumnas() ? TextoValor(f_.Valor(n, 0)).trimmed() : QString();
            if (t.isEmpty()) {
                r += QLatin1String("00");
                continue;
            }
            hay = true;
            const QString kind = h_.Columnas[size_t(n)].Anali;
            if (kind == QLatin1String("D") || (kind == QLatin1String("L") && !t.startsWith('#'))) r += '"' + t.replace("\"", "\"\"") + '"';
            else if (expresion && t.startsWith('-')) r += '(' + ComaPunto(t) + ')';
            else r += ComaPunto(t);
        }
        return r;
    }

    double Expresion(const QString& s) {
        try {
            return EvaluaExpresion(s);
        } catch (const ErrorVB& e) {
            if (e.Numero() == err::Desbordamiento || e.Numero() == err::DivisionPorCero) throw NoCalculada{};
            if (error_.isEmpty()) error_ = TextoError("Module1. Eval(" + s + ")", e);
            return 1E30;
        }
    }

    double Lista(const QString& cabeza, const QString& s) {
        const bool vertical = F_.size() > 3 && F_[3] == 'V';
        std::vector<double> x;
        if (vertical) {
            const int c = QStringView(F_).mid(6, 3).toInt();
            const double kv = std::floor(NumeroInicial(QStringView(F_).mid(10)));
            const long k = kv >= 1 && kv <= 1e9 ? long(kv) : 0;
            if (c < 1 || c > h_.NumColumnas() || !Calcula(c, k)) {
                if (cabeza == QLatin1String("MIN")) return kNoCalculadoMinimo;
                if (cabeza == QLatin1String("RNG")) return kNoCalculadoRango;
                return kNoCalculado;
            }
            // The last k rows up to this one; empty cells are no measurements and are skipped.
            for (long atras = std::min(k - 1, f_.Anteriores()); atras >= 0; --atras) {
                const QVariant v = f_.Valor(c, atras);
                if (!Vacia(v)) x.push_back(NumeroDe(v));
            }
        } else {
            for (const QString& p : Partes(Interior(s)))
                if (p != QLatin1String("00")) x.push_back(Numero(p));
        }
        double suma = 0, cuadrados = 0, mayor = -1e100, menor = 1e100;
        for (double v : x) {
            suma += v;
            cuadrados += v * v;
            mayor = std::max(mayor, v);
            menor = std::min(menor, v);
        }
        const double n = double(x.size());
        if (cabeza == QLatin1String("SUM")) return suma;
        if (cabeza == QLatin1String("AVG")) return Divide(suma, n);
        if (cabeza == QLatin1String("MAX")) return mayor;
        if (cabeza == QLatin1String("MIN")) return menor;
        if (cabeza == QLatin1String("RNG")) return mayor - menor;
        // The t statistic of the mean against the nominal value in force at opening.
        if (!vertical || n == 0) return 0;
        const double m = Divide(suma, n);
        const double v = Divide(cuadrados - suma * suma / n, n - 1);
        const double sd = v > 0 ? std::sqrt(v) : 0;
        const double L = h_.Columnas[size_t(F_.mid(6, 3).toInt())].LimMedE;
        return o_.Brevia ? Divide(L - m, sd / std::sqrt(n)) : Divide(m - L, sd / std::sqrt(n));
    }

    // A vertical function computes where the nearest counting column to the left of its
    // column holds k, or, without one (or with it empty), where N is a multiple of k.
    bool Calcula(int c, long k) {
        if (k < 1) return false;
        long a = 0;
        for (int j = c - 1; j >= 1; --j)
            if (h_.FormulaCompilada[size_t(j)].startsWith(QLatin1String("INC("))) {
                const QVariant x = f_.Valor(j, 0);
                const double v = Vacia(x) ? 0 : std::floor(NumeroDe(x));
                a = v >= -2e9 && v <= 2e9 ? long(v) : 0;
                break;
            }
        return a != 0 ? k == a : f_.N() % k == 0;
    }

    QString Disposicion(const QString& s) {
        const QDateTime fecha = f_.Fecha();
        if (!fecha.isValid()) return QString();
        const std::vector<int> refs = Referencias(F_);
        const QStringList items = Partes(Interior(s));
        bool falta = false;
        for (size_t j = 0; j < refs.size() && j < size_t(items.size()); ++j) {
            const QString item = items[qsizetype(j)];
            const int n = refs[j];
            if (item == QLatin1String("00") || n < 1 || n > h_.NumColumnas()) {
                falta = true;
                continue;
            }
            const ColCarac& c = h_.Columnas[size_t(n)];
            const QString t = SinComillas(item);
            bool rechaza = false;
            if (Numerica(c.Anali) || c.Anali == QLatin1String("L")) {
                const double x = ValNum(t);
                const double inf = LInfE(h_.TablaSpecs, n, fecha), sup = LSupE(h_.TablaSpecs, n, fecha);
                if (c.Limit == QLatin1String("B")) rechaza = x > sup || x < inf;
                else if (c.Limit == QLatin1String("I")) rechaza = x < inf;
                else if (c.Limit == QLatin1String("S")) rechaza = x > sup;
            } else if (c.Anali == QLatin1String("D")) {
                rechaza = t.startsWith('R', Qt::CaseInsensitive);
            }
            if (rechaza) return QStringLiteral("R");
        }
        return falta ? QString() : QStringLiteral("A");
    }

    // Working days from the first date to the second (weekdays Sunday 1 to Saturday 7); 0
    // when either is not a date.
    double DiasHabiles(const QString& s) {
        const QStringList p = Partes(Interior(s));
        if (p.size() != 2) return 0;
        QDate d[2];
        for (int j = 0; j < 2; ++j) {
            const QString t = p[j];
            if (t.size() < 3) return 0;
            d[j] = FechaDeTexto(t.mid(1, t.size() - 2)).date();
            if (!d[j].isValid()) return 0;
        }
        const int w1 = d[0].dayOfWeek() % 7 + 1, w2 = d[1].dayOfWeek() % 7 + 1;
        const double D = double(d[0].daysTo(d[1]));
        const double b = std::floor(D / 7) + (w1 > w2 ? 1 : 0);
        double r = D - 2 * b;
        if (w1 == 7) r += 1;
        if (w2 == 7) r -= 1;
        return r;
    }

    double Condicional(const QString& s) {
        const QStringList p = Partes(Interior(s));
        if (p.size() < 3) return 0;
        if (Expresion(p[0]) == 0) return Expresion(p.mid(2).join(','));
        return Expresion(p[1]);
    }

    QString Incrementa(bool codigos) {
        const QString v = TextoValor(f_.Valor(i_, 0)).trimmed();
        if (f_.N() <= 1 || v.endsWith('*')) return v;
        if (f_.Anteriores() < 1) return QString();
        QString p = TextoValor(f_.Valor(i_, 1)).trimmed();
        if (p.endsWith('*')) p.chop(1);
        const double paso = NumeroInicial(QStringView(F_).mid(4));
        if (!codigos) {
            const double x = Numero(p) + paso;
            return std::isfinite(x) ? TextoNumero(x) : QString();
        }
        if (p.isEmpty()) return QString();
        const long veces = paso >= 1 ? long(std::min(std::floor(paso), 1e4)) : 0;
        for (long k = 0; k < veces; ++k) p = SiguienteCodigo(p);
        return p;
    }

    const EstadoHoja& h_;
    int i_;
    FilasFormula& f_;
    const OpcionesFormula& o_;
    const QString& F_;
    QString error_;
};

}  // namespace

QString CompilaFormula(const QString& formula, const EstadoHoja& h, Interaccion& ui, const TablaIdioma& lang) {
    QString r;
    for (qsizetype k = 0; k < formula.size();) {
        if (formula[k] != '@') {
            r += formula[k++];
            continue;
        }
        qsizetype fin = k + 1;
        while (fin < formula.size() && !FinDeClave(formula[fin])) ++fin;
        const QString nombre = formula.mid(k + 1, fin - k - 1);
        int j = 1;
        for (; j <= h.NumColumnas() && j <= 999; ++j) {
            const QString clave = h.Columnas[size_t(j)].Clave.trimmed();
            if (!clave.isEmpty() && (nombre == clave || nombre == QLatin1String("[") + clave + "]")) break;
        }
        if (j > h.NumColumnas() || j > 999) {
            ui.Mensaje(lang.T(67, 0) + " " + formula + "\n" + nombre, mb::Exclamation);
            return QString();
        }
        r += '@' + QString("%1").arg(j, 3, 10, QChar('0'));
        k = fin;
    }
    return r;
}

void CompilaFormulas(EstadoHoja& h, Interaccion& ui, const TablaIdioma& lang) {
    h.FormulaCompilada.assign(size_t(h.NumColumnas() + 1), QString());
    for (int i = 1; i <= h.NumColumnas(); ++i) {
        const ColCarac& c = h.Columnas[size_t(i)];
        if (c.Captura == QLatin1String("C")) h.FormulaCompilada[size_t(i)] = CompilaFormula(c.Formu, h, ui, lang);
    }
}

bool EsCalculada(const EstadoHoja& h, int i) {
    return i >= 1 && i <= h.NumColumnas() && size_t(i) < h.FormulaCompilada.size() &&
           h.Columnas[size_t(i)].Captura == QLatin1String("C") && !h.FormulaCompilada[size_t(i)].isEmpty();
}

ResultadoFormula EvaluaFormula(const EstadoHoja& h, int i, FilasFormula& filas, const OpcionesFormula& o) {
    if (!EsCalculada(h, i)) return {};
    return Evaluacion(h, i, filas, o).Resultado();
}

QVariant ValorAlmacenado(const EstadoHoja& h, int i, const ResultadoFormula& r) {
    const ColCarac& c = h.Columnas[size_t(i)];
    auto dentro = [&](double x) { return x >= c.LimInfC && x <= c.LimSupC; };
    if (Numerica(c.Anali)) {
        if (!dentro(r.X)) return {};
        return Redondeado(r.X, c.FmtDato.trimmed());
    }
    if (c.Anali == QLatin1String("D")) return r.T == QLatin1String("A") || r.T == QLatin1String("R") ? QVariant(r.T) : QVariant();
    if (r.T.trimmed().isEmpty()) return {};
    if (c.Anali == QLatin1String("L")) {
        const double x = ValNum(r.T);
        if (!dentro(x)) return {};
        if (x == 0 || h.FormulaCompilada[size_t(i)].startsWith(QLatin1String("INC"))) return r.T;
        return FormatoNum(x, c.FmtDato).trimmed();
    }
    return r.T;
}

bool MismoValor(const QVariant& a, const QVariant& b) {
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb) return na == nb;
    const bool numA = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong;
    const bool numB = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong;
    if (numA && numB) return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

QString SiguienteCodigo(const QString& s) {
    if (s.isEmpty()) return s;
    const QChar t = s.back();
    const QString resto = s.left(s.size() - 1);
    const ushort u = t.unicode();
    if ((u >= '0' && u <= '8') || u == ' ') return resto + QChar(u == ' ' ? '1' : u + 1);
    if (u == '9') return s.size() == 1 ? QStringLiteral("0") : SiguienteCodigo(resto) + '0';
    if (u >= 'A' && u <= 'Y') return resto + QChar(u + 1);
    if (u == 'Z') return s.size() == 1 ? QStringLiteral("A") : SiguienteCodigo(resto) + 'A';
    return s.size() == 1 ? s : SiguienteCodigo(resto) + t;
}

// ---- the rows of a record set

QVariant FilasRecordset::Valor(int c, long atras) {
    if (atras == 0) return rs_.Value(c + 5);
    return rs_.ValorEn(rs_.AbsolutePosition() - atras, c + 5);
}

long FilasRecordset::Anteriores() {
    const long p = rs_.AbsolutePosition();
    return p >= 1 ? p - 1 : 0;
}

long FilasRecordset::N() { return long(NullCero(rs_.Value(0))); }

QDateTime FilasRecordset::Fecha() { return FechaDeCampo(rs_.Value(1)); }

QDateTime FechaDeCampo(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
}

}  // namespace kstr
