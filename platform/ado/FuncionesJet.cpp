#include "platform/ado/FuncionesJet.h"

#include "platform/ado/Fecha.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace kstr::ado::detalle {

namespace {

QString Texto(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : QString();
}

void Resultado(sqlite3_context* c, const QString& s) {
    QByteArray b = s.toUtf8();
    sqlite3_result_text(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// A date argument: ISO text or a serial day count. Invalid for anything else.
QDateTime Fecha(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return FechaDeTexto(t, sqlite3_value_bytes(v));
    }
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return FechaDeSerie(sqlite3_value_double(v));
    default: return {};
    }
}

template <int Parte>
void ParteFecha(sqlite3_context* c, int, sqlite3_value** a) {
    QDateTime d = Fecha(a[0]);
    if (!d.isValid()) return sqlite3_result_null(c);
    int r = 0;
    switch (Parte) {
    case 0: r = d.date().year(); break;
    case 1: r = d.date().month(); break;
    case 2: r = d.date().day(); break;
    case 3: r = d.time().hour(); break;
    case 4: r = d.time().minute(); break;
    case 5: r = d.time().second(); break;
    case 6: r = d.date().dayOfWeek() % 7 + 1; break;  // Sunday = 1
    }
    sqlite3_result_int(c, r);
}

bool Nulo(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

void Mid(sqlite3_context* c, int n, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    QString s = Texto(a[0]);
    qsizetype inicio = sqlite3_value_int64(a[1]);
    if (inicio < 1) return sqlite3_result_error(c, "Invalid procedure call or argument (Mid)", -1);
    qsizetype largo = n > 2 ? sqlite3_value_int64(a[2]) : s.size();
    if (largo < 0) return sqlite3_result_error(c, "Invalid procedure call or argument (Mid)", -1);
    Resultado(c, s.mid(inicio - 1, largo));
}

void Left(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    qint64 n = sqlite3_value_int64(a[1]);
    if (n < 0) return sqlite3_result_error(c, "Invalid procedure call or argument (Left)", -1);
    Resultado(c, Texto(a[0]).left(n));
}

void Right(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    qint64 n = sqlite3_value_int64(a[1]);
    if (n < 0) return sqlite3_result_error(c, "Invalid procedure call or argument (Right)", -1);
    Resultado(c, Texto(a[0]).right(n));
}

void Len(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, Texto(a[0]).size());
}

// Leading number of a text as the classic Val reads it: blanks skipped, stops at the first
// character that cannot continue the number; 0 when there is none.
double ValTexto(const QString& s0) {
    QString s;
    for (QChar ch : s0)
        if (ch != ' ' && ch != '\t') s += ch;
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
    bool punto = false, exp = false;
    while (i < s.size()) {
        QChar ch = s[i];
        if (ch.isDigit()) num += ch;
        else if (ch == '.' && !punto && !exp) { punto = true; num += ch; }
        else if ((ch == 'e' || ch == 'E') && !exp && num.size() > 0) {
            exp = true;
            num += ch;
            if (i + 1 < s.size() && (s[i + 1] == '-' || s[i + 1] == '+')) num += s[++i];
        } else break;
        ++i;
    }
    bool ok = false;
    double v = num.toDouble(&ok);
    while (!ok && !num.isEmpty()) {
        num.chop(1);
        v = num.toDouble(&ok);
    }
    return ok ? v : 0.0;
}

void Val(sqlite3_context* c, int, sqlite3_value** a) {
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: return sqlite3_result_error(c, "Invalid use of Null (Val)", -1);
    case SQLITE_INTEGER: return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    case SQLITE_FLOAT: return sqlite3_result_double(c, sqlite3_value_double(a[0]));
    default: sqlite3_result_double(c, ValTexto(Texto(a[0])));
    }
}

void Nz(sqlite3_context* c, int n, sqlite3_value** a) {
    if (!Nulo(a[0])) return sqlite3_result_value(c, a[0]);
    if (n > 1) return sqlite3_result_value(c, a[1]);
    sqlite3_result_int(c, 0);
}

double Numero(sqlite3_value* v, bool* ok) {
    *ok = true;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return Texto(v).trimmed().toDouble(ok);
    default: *ok = false; return 0;
    }
}

void IntF(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    bool ok;
    double v = Numero(a[0], &ok);
    if (!ok) return sqlite3_result_error(c, "Type mismatch (Int)", -1);
    sqlite3_result_double(c, std::floor(v));
}

void CDbl(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_error(c, "Invalid use of Null (CDbl)", -1);
    bool ok;
    double v = Numero(a[0], &ok);
    if (!ok) return sqlite3_result_error(c, "Type mismatch (CDbl)", -1);
    sqlite3_result_double(c, v);
}

void CLng(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_error(c, "Invalid use of Null (CLng)", -1);
    bool ok;
    double v = Numero(a[0], &ok);
    if (!ok) return sqlite3_result_error(c, "Type mismatch (CLng)", -1);
    sqlite3_result_int64(c, qint64(std::nearbyint(v)));  // halves to the even number
}

QString TextoNumero(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

void CStr(sqlite3_context* c, int, sqlite3_value** a) {
    switch (sqlite3_value_type(a[0])) {
    case SQLITE_NULL: return sqlite3_result_error(c, "Invalid use of Null (CStr)", -1);
    case SQLITE_INTEGER: return Resultado(c, QString::number(sqlite3_value_int64(a[0])));
    case SQLITE_FLOAT: return Resultado(c, TextoNumero(sqlite3_value_double(a[0])));
    default: Resultado(c, Texto(a[0]));
    }
}

void Str(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    bool ok;
    double v = Numero(a[0], &ok);
    if (!ok) return sqlite3_result_error(c, "Type mismatch (Str)", -1);
    QString t = TextoNumero(v);
    Resultado(c, v >= 0 ? " " + t : t);
}

void UCase(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Resultado(c, Texto(a[0]).toUpper());
}

void LCase(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    Resultado(c, Texto(a[0]).toLower());
}

void InStr3(sqlite3_context* c, int, sqlite3_value** a) {
    if (Nulo(a[1]) || Nulo(a[2])) return sqlite3_result_null(c);
    qint64 inicio = sqlite3_value_int64(a[0]);
    if (inicio < 1) return sqlite3_result_error(c, "Invalid procedure call or argument (InStr)", -1);
    QString s = Texto(a[1]), b = Texto(a[2]);
    if (inicio > s.size() + 1) return sqlite3_result_int(c, 0);
    sqlite3_result_int64(c, s.indexOf(b, inicio - 1, Qt::CaseInsensitive) + 1);
}

void Space(sqlite3_context* c, int, sqlite3_value** a) {
    qint64 n = sqlite3_value_int64(a[0]);
    if (n < 0 || n > 1000000) return sqlite3_result_error(c, "Invalid procedure call or argument (Space)", -1);
    Resultado(c, QString(n, ' '));
}

void Now(sqlite3_context* c, int, sqlite3_value**) { Resultado(c, TextoFecha(QDateTime::currentDateTime())); }
void Hoy(sqlite3_context* c, int, sqlite3_value**) {
    Resultado(c, TextoFecha(QDateTime(QDate::currentDate(), QTime(0, 0))));
}
void Hora(sqlite3_context* c, int, sqlite3_value**) {
    Resultado(c, QTime::currentTime().toString("hh:mm:ss"));
}

// Format(value, pattern) for the patterns of dates (y m d h n s) and of numbers (0 # . ,).
QString FormatoFecha(const QDateTime& d, const QString& p) {
    QString r;
    for (qsizetype i = 0; i < p.size();) {
        QChar ch = p[i].toLower();
        qsizetype j = i;
        while (j < p.size() && p[j].toLower() == ch) ++j;
        qsizetype n = j - i;
        auto dos = [](int v, qsizetype n) { return n >= 2 ? QString("%1").arg(v, 2, 10, QChar('0')) : QString::number(v); };
        if (ch == 'y') r += n >= 4 ? QString::number(d.date().year()) : dos(d.date().year() % 100, 2);
        else if (ch == 'm') r += n >= 3 ? d.toString(n == 3 ? "MMM" : "MMMM") : dos(d.date().month(), n);
        else if (ch == 'd') r += n >= 3 ? d.toString(n == 3 ? "ddd" : "dddd") : dos(d.date().day(), n);
        else if (ch == 'h') r += dos(d.time().hour(), n);
        else if (ch == 'n') r += dos(d.time().minute(), n);
        else if (ch == 's') r += dos(d.time().second(), n);
        else r += p.mid(i, n);
        i = j;
    }
    return r;
}

QString FormatoNumero(double v, const QString& p) {
    qsizetype punto = p.indexOf('.');
    int decimales = 0;
    if (punto >= 0)
        for (qsizetype i = punto + 1; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i) ++decimales;
    QString r = QString::number(v, 'f', decimales);
    if (punto >= 0) {  // optional decimals '#' are dropped when zero
        int opcionales = 0;
        for (qsizetype i = punto + 1; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i)
            if (p[i] == '#') ++opcionales;
        while (opcionales-- > 0 && r.endsWith('0')) r.chop(1);
        if (r.endsWith('.')) r.chop(1);
    }
    return r;
}

void Format(sqlite3_context* c, int n, sqlite3_value** a) {
    if (Nulo(a[0])) return sqlite3_result_null(c);
    QString p = n > 1 ? Texto(a[1]) : QString();
    bool esFecha = p.contains(QRegularExpression("[yYdDhHnNsS]")) || (p.contains('m') && !p.contains('0'));
    if (esFecha) {
        QDateTime d = Fecha(a[0]);
        if (d.isValid()) return Resultado(c, FormatoFecha(d, p));
    }
    bool ok;
    double v = Numero(a[0], &ok);
    if (!ok || p.isEmpty()) return Resultado(c, Texto(a[0]));
    Resultado(c, FormatoNumero(v, p));
}

struct Def {
    const char* nombre;
    int args;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
    bool determinista;
};

}  // namespace

void RegistraFuncionesJet(sqlite3* db) {
    static const Def defs[] = {
        {"Year", 1, ParteFecha<0>, true},   {"Month", 1, ParteFecha<1>, true}, {"Day", 1, ParteFecha<2>, true},
        {"Hour", 1, ParteFecha<3>, true},   {"Minute", 1, ParteFecha<4>, true}, {"Second", 1, ParteFecha<5>, true},
        {"Weekday", 1, ParteFecha<6>, true}, {"Mid", 2, Mid, true},            {"Mid", 3, Mid, true},
        {"kstr_left", 2, Left, true},       {"kstr_right", 2, Right, true},         {"Len", 1, Len, true},
        {"Val", 1, Val, true},              {"Nz", 1, Nz, true},               {"Nz", 2, Nz, true},
        {"Int", 1, IntF, true},             {"CDbl", 1, CDbl, true},           {"CLng", 1, CLng, true},
        {"CInt", 1, CLng, true},            {"CStr", 1, CStr, true},           {"Str", 1, Str, true},
        {"UCase", 1, UCase, true},          {"LCase", 1, LCase, true},         {"InStr", 3, InStr3, true},
        {"Space", 1, Space, true},          {"Now", 0, Now, false},            {"Date", 0, Hoy, false},
        {"Time", 0, Hora, false},           {"Format", 1, Format, true},       {"Format", 2, Format, true},
    };
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.nombre, d.args, SQLITE_UTF8 | (d.determinista ? SQLITE_DETERMINISTIC : 0),
                                   nullptr, d.f, nullptr, nullptr, nullptr);
}

QString AdaptaSql(const QString& sql) {
    if (!sql.contains("left", Qt::CaseInsensitive) && !sql.contains("right", Qt::CaseInsensitive)) return sql;
    QString r;
    r.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        QChar c = sql[i];
        if (c == '\'' || c == '"' || c == '[' || c == '`') {
            QChar fin = c == '[' ? QChar(']') : c;
            qsizetype j = sql.indexOf(fin, i + 1);
            j = j < 0 ? n : j + 1;
            r += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c.isLetter() || c == '_') {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == '_')) ++j;
            QString palabra = sql.mid(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace()) ++k;
            bool llamada = k < n && sql[k] == '(';
            if (llamada && (palabra.compare("left", Qt::CaseInsensitive) == 0 ||
                            palabra.compare("right", Qt::CaseInsensitive) == 0))
                r += "kstr_" + palabra.toLower();
            else r += palabra;
            i = j;
            continue;
        }
        r += c;
        ++i;
    }
    return r;
}

}  // namespace kstr::ado::detalle
