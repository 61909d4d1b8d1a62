/*
 * Shows numbers, dates and texts the way a workbook cell does under a given format code, and
 * converts between dates and day serials. A code is first split into sections by sign, and the
 * chosen section is then cut into literal pieces and format pieces. From there a section with date
 * letters goes to the date writer, and any other is reduced to one numeric block with text before
 * and after it. Everything works on its arguments and constant tables alone, so calls are
 * independent of each other. The split into pieces is what keeps quoted words and colour tags from
 * being taken for date letters, so both the date test and the writers start from it.
 */
#include "platform/office/FormatoNumero.h"

#include <QRegularExpression>
#include <algorithm>
#include <QStringList>
#include <cmath>

namespace kstr::office {

namespace {

// Counting from this day makes 1 March 1900 serial 61. Earlier serials are one lower than the real
// distance in days, which the conversions below correct at 61.
const QDate kEpoca(1899, 12, 30);

// Sections split at ';' outside quotes, brackets and escapes.
QStringList Secciones(const QString& f) {
    QStringList s;
    QString actual;
    bool comillas = false;
    int corchete = 0;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == '\\' && !comillas && i + 1 < f.size()) {
            // The backslash is kept, because Piezas still has to see the escape when it reads the
            // section.
            actual += c;
            actual += f[++i];
            continue;
        }
        if (c == '"') comillas = !comillas;
        else if (!comillas && c == '[') ++corchete;
        else if (!comillas && c == ']' && corchete > 0) --corchete;
        if (c == ';' && !comillas && corchete == 0) {
            s << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // The last section is added even when empty, so the list is never empty and callers may take
    // the first entry unchecked.
    s << actual;
    return s;
}

// A section's pieces: literal text and format characters, brackets resolved. `elapsed`
// receives the bracketed elapsed-time code ("h", "m", "s") when there is one.
struct Pieza {
    bool literal;
    QString texto;
};

// Neighbouring characters of the same kind are merged, so literal and format pieces alternate.
// "#,##0.00" is a single format piece; "h:mm" is "h", ":" and "mm".
std::vector<Pieza> Piezas(const QString& s, QString* elapsed = nullptr) {
    std::vector<Pieza> p;
    auto lit = [&](const QString& t) {
        if (!p.empty() && p.back().literal) p.back().texto += t;
        else p.push_back({true, t});
    };
    auto fmt = [&](QChar c) {
        if (!p.empty() && !p.back().literal) p.back().texto += c;
        else p.push_back({false, QString(c)});
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '"') {
            const int fin = s.indexOf('"', i + 1);
            lit(s.mid(i + 1, (fin < 0 ? s.size() : fin) - i - 1));
            // Without a closing quote the rest of the section is literal and the loop ends here.
            i = fin < 0 ? s.size() : fin;
        } else if (c == '\\' && i + 1 < s.size()) {
            lit(QString(s[++i]));
        } else if (c == '_' && i + 1 < s.size()) {
            lit(QStringLiteral(" "));   // space the width of the next character
            ++i;
        } else if (c == '*' && i + 1 < s.size()) {
            ++i;                         // fill character: nothing at a fixed width
        } else if (c == '[') {
            const int fin = s.indexOf(']', i);
            const QString dentro = s.mid(i + 1, (fin < 0 ? s.size() : fin) - i - 1);
            if (dentro.startsWith('$')) {
                // Currency and locale tag: "[$€-C0A]" shows "€".
                const int guion = dentro.indexOf('-');
                // Without a dash the length is -1, which takes all the rest; "[$-409]" gives an
                // empty text and shows nothing.
                lit(dentro.mid(1, guion < 0 ? -1 : guion - 1));
            } else if (!dentro.isEmpty() && QStringLiteral("hms").contains(dentro[0].toLower()) &&
                       dentro.count(dentro[0]) == dentro.size()) {
                if (elapsed) *elapsed = dentro.toLower();
                // Each letter in the brackets becomes one marker character, so the length of the
                // run later gives the minimum number of digits. Other bracket contents, such as
                // "[Red]", fall through and leave nothing in the output.
                for (qsizetype k = 0; k < dentro.size(); ++k) fmt(QChar(u'\x01'));   // elapsed field
            }
            i = fin < 0 ? s.size() : fin;
        } else if (s.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0 ||
                   s.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
            const int n = s.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0 ? 5 : 3;
            for (int k = 0; k < n; ++k) fmt(s[i + k]);
            // One less than the length, because the loop adds the last step itself.
            i += n - 1;
        } else if (QStringLiteral("$-+/():!^&'~{}<>= ").contains(c)) {
            // The sign in "0.00E+00" also ends up here as a literal; FormateaNumero puts it back
            // into the numeric block.
            lit(QString(c));
        } else {
            fmt(c);
        }
    }
    return p;
}

bool TieneFecha(const QString& seccion) {
    QString elapsed;
    for (const Pieza& pz : Piezas(seccion, &elapsed)) {
        // Quoted words do not count: a code such as 0 "days" stays numeric in spite of its d, y
        // and s.
        if (pz.literal) continue;
        for (QChar c : pz.texto) {
            const QChar l = c.toLower();
            if (l == 'y' || l == 'd' || l == 'h' || l == 's' || l == 'm' || c == QChar(u'\x01'))
                return true;
        }
    }
    return false;
}

QString General(double v) {
    if (v == 0) return QStringLiteral("0");
    // Whole numbers below 1e11 are shown in full, without a point.
    if (std::fabs(v) < 1e11 && v == std::floor(v)) return QString::number(v, 'f', 0);
    const double a = std::fabs(v);
    if (a >= 1e11 || a < 1e-9) {
        QString t = QString::number(v, 'E', 5);   // 1.23457E+11
        // Excel drops trailing zeros of the mantissa: 1.00000E+12 -> 1E+12.
        const int e = t.indexOf('E');
        QString m = t.left(e), x = t.mid(e);
        if (m.contains('.')) {
            while (m.endsWith('0')) m.chop(1);
            if (m.endsWith('.')) m.chop(1);
        }
        // Exponent with at least two digits and its sign.
        return m + x;
    }
    // Up to ten significant digits in a width of eleven characters.
    const int enteros = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    // Digits before the point use up the allowance: 1234.5 has four, so six decimals are written,
    // and "1234.500000" is then trimmed to "1234.5".
    const int decimales = std::max(0, 10 - enteros);
    QString t = QString::number(v, 'f', decimales);
    if (t.contains('.')) {
        while (t.endsWith('0')) t.chop(1);
        if (t.endsWith('.')) t.chop(1);
    }
    return t;
}

// Rounds half away from zero, as the workbook program does.
double Redondea(double v, int decimales) {
    const double f = std::pow(10.0, decimales);
    // The small addition makes up for binary fractions that fall just short of a half. 1.005 times
    // 100 is 100.49999999999999, which would round to 1.00 without it and gives 1.01 with it.
    const double r = std::round(std::fabs(v) * f + 1e-9) / f;
    return v < 0 ? -r : r;
}

QString Agrupa(const QString& enteros) {
    QString r;
    const int n = enteros.size();
    for (int i = 0; i < n; ++i) {
        r += enteros[i];
        // A comma goes in wherever a multiple of three digits remains: "1234567" gets one with six
        // left and one with three left, giving "1,234,567". The input must be bare digits, without
        // a sign.
        const int quedan = n - i - 1;
        if (quedan > 0 && quedan % 3 == 0) r += ',';
    }
    return r;
}

// One numeric block ("#,##0.00", "0%", "0.00E+00") applied to |v|.
QString Numerico(double v, const QString& bloque) {
    QString b = bloque;
    // The exponent part is cut off first, so that its zeros are not counted as digits of the
    // number.
    const int pe = b.indexOf('E', 0, Qt::CaseInsensitive);
    QString exp;
    if (pe >= 0) {
        exp = b.mid(pe);
        b = b.left(pe);
    }
    const int punto = b.indexOf('.');
    QString ent = punto < 0 ? b : b.left(punto);
    QString dec = punto < 0 ? QString() : b.mid(punto + 1);
    // Trailing commas scale by thousands.
    QString& cola = punto < 0 ? ent : dec;
    // "0.0,," shows 1234567 as "1.2". These commas must be gone before the grouping test below, or
    // a scaling comma would also switch on thousands separators.
    while (cola.endsWith(',')) {
        cola.chop(1);
        v /= 1000;
    }
    const bool miles = ent.contains(',');
    int minEnteros = ent.count('0');
    int maxDec = 0, minDec = 0;
    for (QChar c : dec) {
        // minDec ends at the position of the last 0, maxDec at the count of all places. "0.0#"
        // gives 1 and 2, so 1.5 shows as "1.5" and 1.25 as "1.25".
        if (c == '0') { ++maxDec; minDec = maxDec; }
        else if (c == '#' || c == '?') ++maxDec;
    }
    QString signoExp;
    int exponente = 0;
    if (!exp.isEmpty()) {
        // Zero has no logarithm, so it keeps exponent 0.
        if (v != 0) {
            exponente = int(std::floor(std::log10(v)));
            v /= std::pow(10.0, exponente);
            // Rounding can push the mantissa to 10. Under "0.00E+00", 9999 is first 9.999 with
            // exponent 3, which would show as 10.00; the step turns it into "1.00E+04".
            if (Redondea(v, maxDec) >= 10) { v /= 10; ++exponente; }
        }
    }
    v = Redondea(v, maxDec);
    QString t = QString::number(v, 'f', maxDec);
    QString e = t, d;
    if (maxDec > 0) {
        e = t.left(t.indexOf('.'));
        d = t.mid(t.indexOf('.') + 1);
        while (d.size() > minDec && d.endsWith('0')) d.chop(1);
    }
    // A block without a 0 before the point shows no leading zero: "#.##" writes 0.5 as ".5".
    if (e == "0" && minEnteros == 0) e.clear();
    while (e.size() < minEnteros) e.prepend('0');
    // Grouping follows the padding, so filled-in zeros are grouped too: "0,000" shows 7 as
    // "0,007".
    if (miles) e = Agrupa(e);
    QString r = e;
    if (maxDec > 0 || punto >= 0) {
        // A point in the format is written even when no decimals remain: "0.##" shows 3 as "3.".
        if (!d.isEmpty() || punto >= 0) r += '.' + d;
    }
    if (!exp.isEmpty()) {
        // A plus appears only if the format has "E+"; a negative exponent shows its minus either
        // way.
        const bool mas = exp.size() > 1 && exp[1] == '+';
        const int cifras = std::max<qsizetype>(1, exp.count('0'));
        QString x = QString::number(std::abs(exponente)).rightJustified(cifras, '0');
        r += exp[0].toUpper();
        if (exponente < 0) r += '-';
        else if (mas) r += '+';
        r += x;
    }
    return r;
}

const char* const kMeses[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
// Starts on Monday to match QDate::dayOfWeek, which counts Monday as 1; the names stay English
// whatever the locale.
const char* const kDias[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Expects a serial that is not negative; FormateaNumero turns negative ones away first.
QString FormateaFecha(double v, const QString& seccion) {
    QString elapsed;
    const std::vector<Pieza> piezas = Piezas(seccion, &elapsed);
    // Seconds rounded as shown: fractional digits after "ss." count.
    int fraccion = 0;
    for (const Pieza& pz : piezas) {
        if (pz.literal) continue;
        const int p = pz.texto.indexOf(QStringLiteral("s."), 0, Qt::CaseInsensitive);
        if (p >= 0) {
            int k = p + 2;
            while (k < pz.texto.size() && pz.texto[k] == '0') { ++fraccion; ++k; }
        }
    }
    const double escala = 86400.0 * std::pow(10.0, fraccion);
    // Rounding the whole time before it is taken apart lets a carry run through all fields: 59.96
    // seconds with one decimal becomes 1 minute 0.0 rather than 60.0 seconds.
    const double total = std::round(v * escala) / std::pow(10.0, fraccion);   // seconds
    // Serials below 61 are moved on by a day so that 1 is 1 January 1900. Elapsed fields use the
    // total instead of this date, so the added day does not reach them.
    const QDateTime fecha = kEpoca.startOfDay(Qt::UTC).addSecs(
        qint64(std::floor(total + 1e-9)) + (v < 61 ? 86400 : 0));
    const QDate dia = fecha.date();
    const QTime hora = fecha.time();
    // Looked up over all pieces beforehand, because the hour usually comes before the AM/PM mark
    // that changes it.
    bool ampm = false;
    for (const Pieza& pz : piezas)
        if (!pz.literal && (pz.texto.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive) ||
                            pz.texto.contains(QStringLiteral("A/P"), Qt::CaseInsensitive)))
            ampm = true;

    QString r;
    bool ultimoFueHora = false;
    for (size_t ip = 0; ip < piezas.size(); ++ip) {
        const Pieza& pz = piezas[ip];
        // Literals leave ultimoFueHora as it is, so the colon in "h:mm" does not break the link
        // between hour and minutes.
        if (pz.literal) { r += pz.texto; continue; }
        const QString& t = pz.texto;
        int i = 0;
        while (i < t.size()) {
            const QChar c = t[i];
            const QChar l = c.toLower();
            int n = 1;
            while (i + n < t.size() && t[i + n].toLower() == l) ++n;
            if (c == QChar(u'\x01')) {
                // Elapsed fields count from the full total and do not wrap at a day: 1.5 under
                // "[h]:mm:ss" gives "36:00:00".
                const double seg = std::floor(total + 1e-9);
                const qint64 h = qint64(seg) / 3600, m = qint64(seg) / 60, s = qint64(seg);
                const qint64 valor = elapsed.startsWith('h') ? h : elapsed.startsWith('m') ? m : s;
                r += QString::number(valor).rightJustified(n, '0');
                ultimoFueHora = elapsed.startsWith('h');
            } else if (t.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
                r += hora.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
                n = 5;
            } else if (t.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
                r += hora.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
                n = 3;
            } else if (l == 'y') {
                r += n <= 2 ? QString::number(dia.year() % 100).rightJustified(2, '0')
                            : QString::number(dia.year());
            } else if (l == 'd') {
                if (n == 1) r += QString::number(dia.day());
                else if (n == 2) r += QString::number(dia.day()).rightJustified(2, '0');
                else if (n == 3) r += QString::fromLatin1(kDias[dia.dayOfWeek() - 1]).left(3);
                else r += QString::fromLatin1(kDias[dia.dayOfWeek() - 1]);
            } else if (l == 'h') {
                int h = hora.hour();
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                if (ampm) { h %= 12; if (h == 0) h = 12; }
                r += n == 1 ? QString::number(h) : QString::number(h).rightJustified(2, '0');
                ultimoFueHora = true;
            } else if (l == 'm') {
                // Minutes after an hour or before seconds; the month otherwise.
                bool minuto = ultimoFueHora && n <= 2;
                if (!minuto && n <= 2) {
                    // Look ahead past literals for seconds.
                    QString resto = t.mid(i + n);
                    // The rest of this piece and all later format pieces are joined, so the m in
                    // "mm:ss" is recognised as minutes across the colon.
                    for (size_t k = ip + 1; k < piezas.size(); ++k)
                        if (!piezas[k].literal) resto += piezas[k].texto;
                    int k = 0;
                    while (k < resto.size() && !resto[k].isLetter() && resto[k] != QChar(u'\x01')) ++k;
                    if (k < resto.size() && resto[k].toLower() == 's') minuto = true;
                }
                if (minuto) {
                    r += n == 1 ? QString::number(hora.minute())
                                : QString::number(hora.minute()).rightJustified(2, '0');
                } else if (n == 1) {
                    r += QString::number(dia.month());
                } else if (n == 2) {
                    r += QString::number(dia.month()).rightJustified(2, '0');
                } else if (n == 3) {
                    r += QString::fromLatin1(kMeses[dia.month() - 1]).left(3);
                } else if (n == 5) {
                    r += QString::fromLatin1(kMeses[dia.month() - 1]).left(1);
                } else {
                    r += QString::fromLatin1(kMeses[dia.month() - 1]);
                }
                ultimoFueHora = false;
                // This branch has set the flag itself, so it advances here and skips the common
                // end of the loop.
                i += n;
                continue;
            } else if (l == 's') {
                r += n == 1 ? QString::number(hora.second())
                            : QString::number(hora.second()).rightJustified(2, '0');
                if (i + n < t.size() && t[i + n] == '.' && fraccion > 0) {
                    // The date holds whole seconds only, so the fraction comes from the total.
                    // Under "mmss.0", 0.0007 is 60.48 seconds, rounded to 60.5, and shows as
                    // "0100.5".
                    const double frac = total - std::floor(total + 1e-9);
                    r += '.' + QString::number(qint64(std::llround(frac * std::pow(10.0, fraccion))))
                                   .rightJustified(fraccion, '0');
                    // Also steps over the point and its zeros, which have just been written.
                    n += 1 + fraccion;
                }
                ultimoFueHora = false;
            } else if (c == '.') {
                r += c;
            } else if (c == '0' || c == '#' || c == '@') {
                // stray placeholders in a date code
            } else {
                r += c;
            }
            // Any other format character between an hour and an m breaks the link, so that m is
            // judged by what follows it.
            if (l != 'h' && c != QChar(u'\x01')) ultimoFueHora = ultimoFueHora && (l == 'h');
            i += n;
        }
    }
    return r;
}

}  // namespace

// Format codes that a workbook refers to by number alone. A number that is not listed gives a null
// string, which sets it apart from an actual code.
QString FormatoIntegrado(int id) {
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

bool EsFormatoFecha(const QString& formato) {
    if (formato.isEmpty() || formato.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return false;
    // The first section alone decides, even if later ones differ.
    return TieneFecha(Secciones(formato).first());
}

QString FormateaNumero(double v, const QString& formato) {
    if (!std::isfinite(v)) return QStringLiteral("#NUM!");
    const QStringList s = Secciones(formato);
    QString seccion = s[0];
    double valor = v;
    bool signo = v < 0;
    // With a section of its own, a negative number loses its automatic minus, since the section
    // brings its own marking: "#,##0 ;(#,##0)" shows -1234 as "(1,234)".
    if (s.size() >= 2 && v < 0) {
        seccion = s[1];
        valor = -v;
        signo = false;
    } else if (s.size() >= 3 && v == 0) {
        seccion = s[2];
    }
    // An empty section means General only when it is the whole code. Among several sections it
    // shows nothing, so ";;" hides every finite number.
    if (seccion.trimmed().compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0 ||
        (seccion.trimmed().isEmpty() && s.size() == 1))
        return General(v);
    if (TieneFecha(seccion)) {
        // A negative serial has no date, so the cell is filled with hash marks.
        if (v < 0) return QStringLiteral("#######");
        return FormateaFecha(v, seccion);
    }
    const std::vector<Pieza> piezas = Piezas(seccion);
    // The numeric block: the format characters; literal text before and after it.
    QString bloque, antes, despues;
    // visto turns true at the first placeholder, and from then on literal text is collected in
    // despues instead of antes.
    bool visto = false, porcentaje = false, fraccion = false;
    for (const Pieza& pz : piezas) {
        if (pz.literal) {
            (visto ? despues : antes) += pz.texto;
            continue;
        }
        for (QChar c : pz.texto) {
            if (c == '%') {
                porcentaje = true;
                (visto ? despues : antes) += c;
            } else if (c == '/' || c == '?') {
                fraccion = fraccion || c == '/';
                bloque += c;
                visto = true;
            } else if (c == '0' || c == '#' || c == '.' || c == ',' || c.toUpper() == 'E' ||
                       ((c == '+' || c == '-') && bloque.endsWith(QChar('E'), Qt::CaseInsensitive))) {
                // This is how "0.00E+00" is put together again: the plus waits in despues as a
                // literal, and the next 0 moves it into the block ahead of itself.
                if (!despues.isEmpty() && visto) {
                    // Placeholders after literal text: join them to the block.
                    bloque += despues;
                    despues.clear();
                }
                bloque += c;
                visto = true;
            } else if (c == '@') {
                despues += General(valor);
            } else {
                (visto ? despues : antes) += c;
            }
        }
    }
    // Piezas delivers the slash as a literal, so the loop above does not see it in "# ?/?" and the
    // section text is tested instead. Fractions are shown in the General form.
    if (seccion.contains('?') && seccion.contains('/')) fraccion = true;
    if (fraccion || bloque.isEmpty()) {
        if (bloque.isEmpty()) return (signo ? QStringLiteral("-") : QString()) + antes + despues;
        return General(v);
    }
    // Scaled before rounding, so the decimals apply to the percentage: 0.256 under "0.00%" gives
    // "25.60%".
    if (porcentaje) valor *= 100;
    QString num = Numerico(std::fabs(valor), bloque);
    // A negative number that rounds to nothing but zeros drops its minus: -0.001 under "0.00"
    // shows "0.00".
    const bool cero = std::none_of(num.begin(), num.end(), [](QChar c) { return c >= '1' && c <= '9'; });
    if ((signo || (valor < 0 && s.size() < 2)) && !cero) num.prepend('-');
    return antes + num + despues;
}

QString FormateaTexto(const QString& t, const QString& formato) {
    const QStringList s = Secciones(formato);
    QString seccion;
    // A fourth section is the one for text. A single section is used only if it contains "@"; with
    // any other layout the text comes back unchanged.
    if (s.size() >= 4) seccion = s[3];
    else if (s.size() == 1 && s[0].contains('@')) seccion = s[0];
    else return t;
    QString r;
    for (const Pieza& pz : Piezas(seccion)) {
        if (pz.literal) { r += pz.texto; continue; }
        // Each "@" is replaced by the text and other format characters vanish, so "Ref. "@ turns
        // A1 into "Ref. A1".
        for (QChar c : pz.texto) r += c == '@' ? t : QString();
    }
    return r;
}

double NumeroDeFecha(const QDateTime& f) {
    // The date and time as shown on the clock, whatever the time zone.
    const QDateTime reloj(f.date(), f.time(), Qt::UTC);
    // Both ends are in UTC, where each day has 86400000 ms; in local time a clock change would
    // shift the fraction. Noon adds 0.5.
    const double n = double(kEpoca.startOfDay(Qt::UTC).msecsTo(reloj)) / 86400000.0;
    // Before 1 March 1900 the workbook counts one day less (its 29 February 1900).
    return n < 61 ? n - 1 : n;
}

QDateTime FechaDeNumero(double n) {
    // Undoes the correction of NumeroDeFecha: serial 1 becomes 2 days after the base date, 1
    // January 1900.
    const double dias = n < 61 ? n + 1 : n;
    // Rounding to the nearest millisecond absorbs the binary error of the fraction, so a third of
    // a day is exactly 8:00.
    const qint64 ms = qint64(std::llround(dias * 86400000.0));
    const QDateTime u = kEpoca.startOfDay(Qt::UTC).addMSecs(ms);
    // The clock reading is carried over as it stands into a local time, without converting between
    // zones.
    return QDateTime(u.date(), u.time());
}

}  // namespace kstr::office
