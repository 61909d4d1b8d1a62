#include "platform/widgets/grid/FormatoCelda.h"

#include "platform/Idiomas.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

namespace kstr {

namespace {

// The language of month and day names; 0 until set: the system's names.
struct IdiomaNombres {
    int idioma = 0;
    QLocale locale = QLocale::system();
};
IdiomaNombres& IdiomaFechas() {
    static IdiomaNombres i;
    return i;
}

// Sections of a pattern split at ';' outside quotes and escapes.
QStringList Secciones(const QString& p) {
    QStringList r;
    QString cur;
    bool comillas = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == '"') comillas = !comillas;
        if (!comillas && c == '\\' && i + 1 < p.size()) {
            cur += c;
            cur += p[++i];
            continue;
        }
        if (!comillas && c == ';') {
            r << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    r << cur;
    return r;
}

QString Nombrado(const QString& p) {
    const QString n = p.trimmed().toLower();
    if (n == "fixed") return "0.00";
    if (n == "standard") return "#,##0.00";
    if (n == "percent") return "0.00%";
    if (n == "scientific") return "0.00E+00";
    if (n == "general date") return "yyyy-mm-dd hh:nn:ss";
    if (n == "long date") return "dddd, d mmmm yyyy";
    if (n == "medium date") return "dd-mmm-yy";
    if (n == "short date") return "dd/mm/yyyy";
    if (n == "long time") return "hh:nn:ss";
    if (n == "medium time") return "hh:nn AM/PM";
    if (n == "short time") return "hh:nn";
    return p;
}

// Shortest exact text of a number, without exponent for ordinary magnitudes.
QString NumeroCorto(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::fabs(x) < 1e15 && x == std::floor(x)) return QString::number(qint64(x));
    QString s = QString::number(x, 'g', 15);
    if (s.contains('e')) {
        s.replace("e+", "E+").replace("e-", "E-");
    }
    return s;
}

bool ComoNumero(const QVariant& v, double& x) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        x = v.toDouble();
        return true;
    case QMetaType::Bool:
        x = v.toBool() ? -1 : 0;
        return true;
    case QMetaType::QString: {
        bool ok = false;
        x = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default: return false;
    }
}

bool ComoFecha(const QVariant& v, QDateTime& d) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: d = v.toDateTime(); return d.isValid();
    case QMetaType::QDate: d = QDateTime(v.toDate(), QTime(0, 0)); return d.isValid();
    case QMetaType::QTime: d = QDateTime(QDate(1899, 12, 30), v.toTime()); return d.isValid();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                              "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
            d = QDateTime::fromString(s, f);
            if (d.isValid()) return true;
        }
        return false;
    }
    default: {
        double x;
        if (!ComoNumero(v, x)) return false;
        // Day serial counted from 30 December 1899, the fraction the time of day.
        const double dias = std::floor(x);
        d = QDateTime(QDate(1899, 12, 30).addDays(qint64(dias)), QTime(0, 0))
                .addMSecs(qint64(std::llround((x - dias) * 86400000.0)));
        return d.isValid();
    }
    }
}

// |a| rounded half away from zero at `nd` decimals, on its 15-digit decimal form.
void Redondea(double a, int nd, QString& entero, QString& fraccion) {
    entero.clear();
    fraccion = QString(nd, '0');
    if (a == 0 || std::isnan(a) || std::isinf(a)) return;
    const QString s = QString::number(std::fabs(a), 'e', 14);   // d.dddddddddddddde±x
    const qsizetype e = s.indexOf('e');
    QString dig = s.left(e).remove('.');
    const int exp = s.mid(e + 1).toInt();
    int enteros = exp + 1;   // digits before the point
    // Digits kept: enteros + nd.
    int k = enteros + nd;
    if (k < 0) return;
    if (dig.size() < k + 1) dig += QString(k + 1 - dig.size(), '0');
    bool sube = dig[k] >= '5';
    QString keep = dig.left(k);
    if (sube) {
        int i = int(keep.size()) - 1;
        for (; i >= 0; --i) {
            if (keep[i] == '9') keep[i] = '0';
            else {
                keep[i] = QChar(keep[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            keep.prepend('1');
            ++enteros;
        }
    }
    if (enteros > 0) {
        entero = keep.left(enteros);
        fraccion = keep.mid(enteros);
    } else {
        fraccion = QString(-enteros, '0') + keep;
    }
    fraccion = fraccion.left(nd);
    if (fraccion.size() < nd) fraccion += QString(nd - fraccion.size(), '0');
    while (entero.startsWith('0')) entero.remove(0, 1);
}

struct Tok {
    enum K { Lit, Dig, Punto, Exp } k;
    QChar c;        // '0' or '#' for digits, 'E'/'e' for the exponent
    QString lit;
    bool expSigno = false;   // E+ (always a sign) rather than E-
};

QString FormateaNumero(double x, const QString& seccion, bool conSigno) {
    std::vector<Tok> t;
    bool miles = false, pct = false, punto = false, exp = false;
    for (qsizetype i = 0; i < seccion.size(); ++i) {
        const QChar c = seccion[i];
        if (c == '"') {
            const qsizetype f = seccion.indexOf('"', i + 1);
            const qsizetype fin = f < 0 ? seccion.size() : f;
            t.push_back({Tok::Lit, {}, seccion.mid(i + 1, fin - i - 1)});
            i = fin;
        } else if (c == '\\' && i + 1 < seccion.size()) {
            t.push_back({Tok::Lit, {}, QString(seccion[++i])});
        } else if (c == '0' || c == '#') {
            t.push_back({Tok::Dig, c, {}});
        } else if (c == '.' && !punto && !exp) {
            punto = true;
            t.push_back({Tok::Punto, c, {}});
        } else if (c == ',' && !punto && !exp) {
            bool antes = false;
            for (const Tok& k : t) antes = antes || k.k == Tok::Dig;
            if (antes) miles = true;
            else t.push_back({Tok::Lit, {}, ","});
        } else if ((c == 'E' || c == 'e') && i + 1 < seccion.size() && (seccion[i + 1] == '+' || seccion[i + 1] == '-') && !exp) {
            exp = true;
            t.push_back({Tok::Exp, c, {}, seccion[i + 1] == '+'});
            ++i;
        } else {
            if (c == '%') pct = true;
            t.push_back({Tok::Lit, {}, QString(c)});
        }
    }
    if (pct) x *= 100;
    int ni = 0, nd = 0, ne = 0, ceroIzq = -1;
    {
        int zona = 0;   // 0 integer, 1 decimals, 2 exponent
        for (const Tok& k : t) {
            if (k.k == Tok::Punto) zona = 1;
            else if (k.k == Tok::Exp) zona = 2;
            else if (k.k == Tok::Dig) {
                if (zona == 0) {
                    if (k.c == '0' && ceroIzq < 0) ceroIzq = ni;
                    ++ni;
                } else if (zona == 1) ++nd;
                else ++ne;
            }
        }
    }
    if (ni == 0 && nd == 0 && !exp) {
        // A pattern without placeholders: its literals only.
        QString r;
        for (const Tok& k : t) r += k.lit;
        return r;
    }
    const int minEnteros = ceroIzq < 0 ? 0 : ni - ceroIzq;
    double a = std::fabs(x);
    int e10 = 0;
    QString ent, frac;
    if (exp) {
        const int w = std::max(ni, 1);
        if (a != 0) e10 = int(std::floor(std::log10(a))) - (w - 1);
        Redondea(a / std::pow(10.0, e10), nd, ent, frac);
        if (ent.size() > w) {
            ++e10;
            Redondea(a / std::pow(10.0, e10), nd, ent, frac);
        }
    } else {
        Redondea(a, nd, ent, frac);
    }
    const bool cero = ent.isEmpty() && !frac.contains(QRegularExpression("[1-9]"));
    if (ent.size() < minEnteros) ent.prepend(QString(minEnteros - ent.size(), '0'));

    // Integer part.
    std::vector<Tok> ti, td, tx;
    {
        int zona = 0;
        for (const Tok& k : t) {
            if (k.k == Tok::Punto) { zona = 1; continue; }
            if (k.k == Tok::Exp) { zona = 2; tx.push_back(k); continue; }
            (zona == 0 ? ti : zona == 1 ? td : tx).push_back(k);
        }
    }
    QString parteEntera;
    if (miles) {
        QString g;
        for (qsizetype i = 0; i < ent.size(); ++i) {
            if (i > 0 && (ent.size() - i) % 3 == 0) g += ',';
            g += ent[i];
        }
        size_t i = 0;
        for (; i < ti.size() && ti[i].k != Tok::Dig; ++i) parteEntera += ti[i].lit;
        parteEntera += g;
        for (; i < ti.size(); ++i)
            if (ti[i].k == Tok::Lit) parteEntera += ti[i].lit;
    } else {
        QString resto = ent;
        QString r;
        int primerDig = -1;
        for (int i = int(ti.size()) - 1; i >= 0; --i) {
            if (ti[size_t(i)].k == Tok::Dig) {
                primerDig = i;
                if (!resto.isEmpty()) {
                    r.prepend(resto.back());
                    resto.chop(1);
                }
            } else {
                r.prepend(ti[size_t(i)].lit);
            }
        }
        if (!resto.isEmpty()) {
            // Digits beyond the placeholders go where the first placeholder stands.
            qsizetype pos = 0;
            for (int i = 0; i < primerDig; ++i) pos += ti[size_t(i)].lit.size();
            r.insert(pos, resto);
        }
        parteEntera = r;
    }

    // Decimal part: '#' placeholders drop trailing zeros.
    QString parteDecimal;
    if (punto) {
        int ultimoCero = -1, j = 0;
        for (const Tok& k : td)
            if (k.k == Tok::Dig) {
                if (k.c == '0') ultimoCero = j;
                ++j;
            }
        int corte = ultimoCero + 1;
        for (int i = int(frac.size()) - 1; i >= 0; --i)
            if (frac[i] != '0') {
                corte = std::max(corte, i + 1);
                break;
            }
        parteDecimal = ".";
        j = 0;
        for (const Tok& k : td) {
            if (k.k == Tok::Dig) {
                if (j < corte) parteDecimal += frac[j];
                ++j;
            } else {
                parteDecimal += k.lit;
            }
        }
    }

    QString parteExp;
    if (exp) {
        const Tok& te = tx.front();
        int ceros = 0;
        for (size_t i = 1; i < tx.size(); ++i)
            if (tx[i].k == Tok::Dig && tx[i].c == '0') ++ceros;
        QString n = QString::number(std::abs(e10));
        if (n.size() < ceros) n.prepend(QString(ceros - n.size(), '0'));
        parteExp = QString(te.c) + (e10 < 0 ? "-" : te.expSigno ? "+" : "") + n;
        for (size_t i = 1; i < tx.size(); ++i)
            if (tx[i].k == Tok::Lit) parteExp += tx[i].lit;
    }
    QString r = parteEntera + parteDecimal + parteExp;
    if (conSigno && x < 0 && !cero) r.prepend('-');
    return r;
}

QString FormateaFecha(const QDateTime& d, const QString& p) {
    const int idioma = IdiomaFechas().idioma;
    const QLocale& l = IdiomaFechas().locale;
    // Tokens: runs of one letter, literals; 'm' is minutes after an hour or before seconds.
    struct T {
        QChar letra;   // lower case, or 0 for a literal
        int n;
        QString lit;
    };
    std::vector<T> t;
    bool doce = false;
    QString ampm;
    for (qsizetype i = 0; i < p.size();) {
        const QChar c = p[i];
        const QString resto = p.mid(i);
        if (c == '"') {
            const qsizetype f = p.indexOf('"', i + 1);
            const qsizetype fin = f < 0 ? p.size() : f;
            t.push_back({QChar(), 0, p.mid(i + 1, fin - i - 1)});
            i = fin + 1;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            t.push_back({QChar(), 0, QString(p[i + 1])});
            i += 2;
            continue;
        }
        bool marca = false;
        for (const char* m : {"AM/PM", "am/pm", "A/P", "a/p", "AMPM"}) {
            if (resto.startsWith(QLatin1String(m))) {
                doce = true;
                t.push_back({QChar('t'), int(strlen(m)), QString::fromLatin1(m)});
                i += qsizetype(strlen(m));
                marca = true;
                break;
            }
        }
        if (marca) continue;
        const QChar lc = c.toLower();
        if (QString("dmyhnswq").contains(lc)) {
            int n = 0;
            while (i + n < p.size() && p[i + n].toLower() == lc) ++n;
            t.push_back({lc, n, {}});
            i += n;
            continue;
        }
        t.push_back({QChar(), 0, QString(c)});
        ++i;
    }
    // Minutes: an 'm' run right after an hour run or right before a seconds run.
    std::vector<bool> minutos(t.size(), false);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].letra != 'm' || t[i].n > 2) continue;
        for (int j = int(i) - 1; j >= 0; --j) {
            if (t[size_t(j)].letra.isNull()) continue;
            if (t[size_t(j)].letra == 'h') minutos[i] = true;
            break;
        }
        for (size_t j = i + 1; j < t.size(); ++j) {
            if (t[j].letra.isNull()) continue;
            if (t[j].letra == 's') minutos[i] = true;
            break;
        }
    }
    const QDate f = d.date();
    const QTime h = d.time();
    auto dos = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    QString r;
    for (size_t i = 0; i < t.size(); ++i) {
        const T& k = t[i];
        if (k.letra.isNull()) {
            r += k.lit;
            continue;
        }
        const int n = k.n;
        switch (k.letra.unicode()) {
        case 'd':
            if (n == 1) r += QString::number(f.day());
            else if (n == 2) r += dos(f.day());
            else if (n == 3) r += l.dayName(f.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) r += l.dayName(f.dayOfWeek(), QLocale::LongFormat);
            else r += dos(f.day()) + "/" + dos(f.month()) + "/" + QString::number(f.year());
            break;
        case 'm':
            if (minutos[i]) r += n == 1 ? QString::number(h.minute()) : dos(h.minute());
            else if (n == 1) r += QString::number(f.month());
            else if (n == 2) r += dos(f.month());
            else if (n == 3) r += idioma ? MesCorto(f.month(), idioma) : l.monthName(f.month(), QLocale::ShortFormat).remove('.');
            else r += l.monthName(f.month(), QLocale::LongFormat);
            break;
        case 'n': r += n == 1 ? QString::number(h.minute()) : dos(h.minute()); break;
        case 'y':
            if (n == 1) r += QString::number(f.dayOfYear());
            else if (n == 2) r += dos(f.year() % 100);
            else r += QString::number(f.year());
            break;
        case 'h': {
            int hh = h.hour();
            if (doce) {
                hh %= 12;
                if (hh == 0) hh = 12;
            }
            r += n == 1 ? QString::number(hh) : dos(hh);
            break;
        }
        case 's': r += n == 1 ? QString::number(h.second()) : dos(h.second()); break;
        case 'w': r += n == 1 ? QString::number(f.dayOfWeek() % 7 + 1) : QString::number(f.weekNumber()); break;
        case 'q': r += QString::number((f.month() - 1) / 3 + 1); break;
        case 't': {
            const bool pm = h.hour() >= 12;
            const QString& m = k.lit;
            if (m == "AM/PM") r += pm ? "PM" : "AM";
            else if (m == "am/pm") r += pm ? "pm" : "am";
            else if (m == "A/P") r += pm ? "P" : "A";
            else if (m == "a/p") r += pm ? "p" : "a";
            else r += pm ? "PM" : "AM";
            break;
        }
        default: break;
        }
    }
    return r;
}

}  // namespace

void PonIdiomaFechas(int idioma) {
    IdiomaFechas().idioma = idioma >= 1 && idioma <= 7 ? idioma : 0;
    IdiomaFechas().locale = LocaleIdioma(idioma);
}

bool EsPatronFecha(const QString& patron) {
    const QString p = Nombrado(patron);
    bool comillas = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == '"') comillas = !comillas;
        if (comillas) continue;
        if (c == '\\') {
            ++i;
            continue;
        }
        if (QString("dmyhns").contains(c.toLower())) return true;
    }
    return false;
}

QString FormatoCelda(const QVariant& valor, const QString& patronOriginal) {
    const QString patron = Nombrado(patronOriginal);
    const QStringList sec = patron.isEmpty() ? QStringList() : Secciones(patron);
    if (valor.isNull() || !valor.isValid()) return sec.size() >= 4 ? FormateaNumero(0, sec[3], false) : QString();
    if (patron.isEmpty()) {
        QDateTime d;
        const int t = valor.typeId();
        if (t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime) {
            ComoFecha(valor, d);
            return FormateaFecha(d, d.time() == QTime(0, 0) && t != QMetaType::QTime ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss");
        }
        double x;
        if (t != QMetaType::QString && ComoNumero(valor, x)) return NumeroCorto(x);
        return valor.toString();
    }
    const QString lp = patron.trimmed().toLower();
    if (lp == "general number") {
        double x;
        return ComoNumero(valor, x) ? NumeroCorto(x) : valor.toString();
    }
    if (lp == "yes/no" || lp == "true/false" || lp == "on/off") {
        double x;
        if (!ComoNumero(valor, x)) return valor.toString();
        const bool b = x != 0;
        return lp == "yes/no" ? (b ? "Yes" : "No") : lp == "true/false" ? (b ? "True" : "False") : (b ? "On" : "Off");
    }
    if (EsPatronFecha(patron)) {
        QDateTime d;
        if (!ComoFecha(valor, d)) return valor.toString();
        return FormateaFecha(d, sec.value(0));
    }
    double x;
    if (!ComoNumero(valor, x)) return valor.toString();
    if (x < 0 && sec.size() >= 2 && !sec[1].isEmpty()) return FormateaNumero(-x, sec[1], false);
    if (x == 0 && sec.size() >= 3 && !sec[2].isEmpty()) return FormateaNumero(0, sec[2], false);
    return FormateaNumero(x, sec[0], true);
}

QString MascaraQt(const QString& m) {
    QString r;
    const QString metaQt = "AaNnXx90Dd#HhBb<>!;[]{}\\";
    for (qsizetype i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        switch (c.unicode()) {
        case '#': r += '9'; break;
        case '9': r += '0'; break;
        case '?': r += 'A'; break;
        case 'A': r += 'N'; break;
        case 'a': r += 'n'; break;
        case '&': r += 'X'; break;
        case 'C': r += 'x'; break;
        case '<': r += '<'; break;
        case '>': r += '>'; break;
        case '\\':
            if (i + 1 < m.size()) {
                const QChar l = m[++i];
                if (metaQt.contains(l)) r += '\\';
                r += l;
            }
            break;
        default:
            if (metaQt.contains(c)) r += '\\';
            r += c;
        }
    }
    return r;
}

}  // namespace kstr
