/*
 * Turns a plain-text template into certificate lines by writing values over the codes in place, so
 * text outside a value keeps its position. The template is read into lines, its header yields the
 * names of the user variables, and CertiProc then walks the body, checking alarm rules, filling in
 * variables and reading "@" codes in that order. The values come from a FuenteCert filled
 * beforehand: statistics taken over the whole record set, and one record cursor shared by the body
 * lines. A repeated line leaves that cursor past the last record. The remaining functions find
 * template files and keep variable texts in the CERTIFI table.
 */
#include "reports/CertiProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/stats/Evalua.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "reports/DialBuscGProc.h"
#include "reports/BytesSalida.h"
#include "reports/ReportesHojaProc.h"

#include "core/sheet/HistoriaLimites.h"

#include <QDir>
#include <QLatin1String>
#include <QSet>
#include <algorithm>
#include <array>

namespace kstr::cert {

namespace {

// The leading whole number of `t` (blanks, a sign, digits); 0 when there is none; `ok`
// tells whether a digit was read.
int Numero(const QString& t, bool* ok = nullptr) {
    int i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negativo = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
    long v = 0;
    bool digito = false;
    // Reading stops once v reaches 100000, so the result never exceeds 999999 and fits an int:
    // "1234567" gives 123456. Whatever follows the digits is ignored.
    while (i < t.size() && t[i].isDigit() && v < 100000) {
        v = v * 10 + t[i++].digitValue();
        digito = true;
    }
    if (ok) *ok = digito;
    return int(negativo ? -v : v);
}

// Overwrites `l` from `p` with `v`, lengthening it with blanks when needed.
void Sobrescribe(QString& l, qsizetype p, const QString& v) {
    // The line grows only as far as the end of the value; characters after p + v.size() are
    // neither moved nor changed, which is what lets positions read earlier from the line stay
    // valid.
    if (l.size() < p + v.size()) l.append(QString(p + v.size() - l.size(), ' '));
    l.replace(p, v.size(), v);
}

// Right-aligns `t` in `w` characters: "12.50" in 9 gets four blanks in front. A longer text keeps
// only its last `w` characters, so the width is never exceeded.
QString Derecha(const QString& t, int w) { return t.size() >= w ? t.right(w) : QString(w - t.size(), ' ') + t; }

// Two letters as one number, for quick lookups in the code tables.
constexpr int Par(const char* c) { return (c[0] << 8) | c[1]; }
// Run-time twin of the constexpr overload, packing the first letter into the high byte. Anything
// but two ASCII characters gives -1, which no table entry can equal, so a code cut off by the end
// of the line matches nothing.
int Par(const QString& l) { return l.size() == 2 && l[0].unicode() < 128 && l[1].unicode() < 128 ? (l[0].unicode() << 8) | l[1].unicode() : -1; }
template <size_t N>
bool EnTabla(const QString& letras, const std::array<int, N>& t) {
    const int p = Par(letras);
    return std::find(t.begin(), t.end(), p) != t.end();
}

// These codes count only when two digits follow, which PlanCodigos checks separately. A code added
// here also needs its branch in ValorColumna, whose last return takes whatever is left as CK.
bool EsCodigoColumna(const QString& letras) {
    static constexpr std::array<int, 16> k = {Par("CC"), Par("NC"), Par("UC"), Par("CN"), Par("ES"), Par("EI"),
                                              Par("ND"), Par("AV"), Par("MI"), Par("MA"), Par("SD"), Par("SS"),
                                              Par("SR"), Par("PP"), Par("PK"), Par("CK")};
    return EnTabla(letras, k);
}

// Whether two letters are a selection code (read by CodigoSeleccion), checked first so that
// record and column codes skip its table.
bool EsCodigoSeleccion(const QString& letras) {
    static constexpr std::array<int, 18> k = {Par("CU"), Par("NU"), Par("CE"), Par("NE"), Par("SN"), Par("BE"),
                                              Par("CM"), Par("NM"), Par("MN"), Par("BM"), Par("CP"), Par("NP"),
                                              Par("PN"), Par("BP"), Par("CF"), Par("NF"), Par("FN"), Par("BF")};
    return EnTabla(letras, k);
}

bool DosDigitos(const QString& l, qsizetype p) {
    return p + 1 < l.size() && l[p].isDigit() && l[p + 1].isDigit();
}

// The decimals of a pattern of "#"s, then "0" and as many "0" decimals ("##0.000"), which
// FormatoVB writes as the fixed-decimal routine does; -1 for any other pattern.
int DecimalesFijos(const QString& patron) {
    qsizetype i = 0;
    while (i < patron.size() && patron[i] == '#') ++i;
    if (i >= patron.size() || patron[i] != '0') return -1;
    if (++i == patron.size()) return 0;
    // The cap of 15 decimals sends longer patterns back to FormatoVB through the -1.
    if (patron[i] != '.' || patron.size() - i - 1 > 15) return -1;
    for (qsizetype j = i + 1; j < patron.size(); ++j)
        if (patron[j] != '0') return -1;
    // For "##0.000" the point is at i = 3 of 7 characters, so the result is 7 - 3 - 1 = 3.
    return int(patron.size() - i - 1);
}

// Column nn of a code, checked against the sheet's columns.
int Columna(int nn, const QString& linea, const FuenteCert& f) {
    // A number outside 1..n is reported through the callback, if there is one, and column 1 stands
    // in for it, so the certificate goes on instead of stopping.
    if (nn >= 1 && nn <= f.NumColumnas()) return nn;
    if (f.ColumnaInvalida) f.ColumnaInvalida(nn, linea);
    return 1;
}

QString ValorColumna(const QString& letras, const ColumnaCert& c) {
    const int w = c.Ancho();
    const QString fmt = c.Formato();
    auto num = [&](double x, const QString& formato) { return Derecha(FormatoVB(x, formato), w); };
    if (letras == "CC") return c.Col.Clave;
    if (letras == "NC") return c.Col.Desc[1].trimmed();
    if (letras == "UC") return c.Col.Unidad;
    if (letras == "CN") return c.Col.Desc[2].trimmed();
    // A limit of exactly 0 is taken as no limit and printed as blanks of the column's width, so
    // the rest of the line stays aligned. EI below follows the same rule.
    if (letras == "ES") return c.Lse == 0 ? QString(w, ' ') : num(c.Lse, fmt);
    if (letras == "EI") return c.Lie == 0 ? QString(w, ' ') : num(c.Lie, fmt);
    if (letras == "ND") return num(double(c.H.n), "0");
    if (letras == "AV") return num(c.H.Media, fmt);
    if (letras == "MI") return num(c.H.Minimo, fmt);
    if (letras == "MA") return num(c.H.Maximo, fmt);
    if (letras == "SD") return num(c.H.SigmaN, fmt);
    if (letras == "SS") return num(c.H.SigmaN1, fmt);
    if (letras == "SR") return num(c.H.SigmaW, fmt);
    if (letras == "PP") return num(c.H.Pp, "0.00");
    if (letras == "PK") return num(c.H.Ppk, "0.00");
    return num(c.H.Cpk, "0.00");   // CK
}

// A record's field as the certificate writes it; a null value as blanks of its width.
QString ValorRegistro(int nn, const QString& linea, const FuenteCert& f) {
    // The cursor is past its end after a repeated line, and from the start when the selection has
    // no rows; a record code read then stops the whole certificate.
    if (!f.Registros || f.Registros->Fin())
        throw ErrorVB(3021, "No current record: " + linea, "CertiProc");
    // Only numbers above the last column go through Columna, because 0 to -4 are fields of the
    // record itself, not columns. A lower number gives an empty text, which Codigos pads to the
    // code's three characters.
    if (nn > f.NumColumnas()) nn = Columna(nn, linea, f);
    if (nn < -4) return QString();
    const QVariant v = f.Registros->Campo(nn);
    // Dates are written from their fields: a formatted conversion asks the time zone each time.
    auto dos = [](char* t, int x) {
        t[0] = char('0' + x / 10 % 10);
        t[1] = char('0' + x % 10);
    };
    if (nn == -2) {
        const QTime t = v.toDateTime().time();
        // An invalid QTime answers -1 for its parts, which the two-digit writer cannot express, so
        // that case goes through asprintf.
        if (!t.isValid()) return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
        char b[8] = {0, 0, ':', 0, 0, ':', 0, 0};
        dos(b, t.hour()), dos(b + 3, t.minute()), dos(b + 6, t.second());
        return QString::fromLatin1(b, 8);
    }
    if (nn == -3) {
        const QDate d = v.toDateTime().date();
        if (d.year() < 0 || d.year() > 9999) return QString::asprintf("%04d-%02d-%d", d.year(), d.month(), d.day());
        char b[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
        dos(b, d.year() / 100), dos(b + 2, d.year() % 100), dos(b + 5, d.month());
        // The day carries no leading zero, so the text has 9 characters up to the 9th of the month
        // and 10 afterwards: the 5th ends in "-5", the 12th in "-12". The asprintf above uses the
        // same layout.
        int n = 8;
        if (d.day() >= 10) dos(b + 8, d.day()), n = 10;
        else b[8] = char('0' + d.day()), n = 9;
        return QString::fromLatin1(b, n);
    }
    if (nn <= 0) return v.isNull() ? QString() : v.toString();
    const ColumnaCert& c = f.Columnas[size_t(nn)];
    const QString a = c.Col.Anali.trimmed();
    if (a == "V" || a == "A") {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (v.isNull() || !ok) return QString(c.Ancho(), ' ');
        const QString fmt = c.Formato();
        const int w = c.Ancho(), d = DecimalesFijos(fmt);
        char t[80];
        // The fast routine is tried only for plain fixed-decimal patterns; a negative length from
        // it, or any other pattern, falls back to FormatoVB, so both routes must produce the same
        // text.
        const int n = d >= 0 ? FijoVBBytes(x, d, t) : -1;
        if (n < 0) return Derecha(FormatoVB(x, fmt), w);
        // Right-aligned in its width, as Derecha aligns it.
        QString r(w, ' ');
        // With n = 6 and w = 9 the text starts at r[3]. With n = 12 the loop starts at i = 3 and
        // fills r[0] to r[8], keeping the last nine characters.
        for (int i = std::max(0, n - w); i < n; ++i) r[w - n + i] = QLatin1Char(t[i]);
        return r;
    }
    return v.isNull() ? QString() : v.toString();
}

// A code of a line as the line's own text decides it: where it stands, how many characters
// it takes and what it reads. A line written once per record is read into these once.
struct CodigoLinea {
    enum Tipo { Seleccion, Columna, Registro };
    qsizetype p;
    int largo;
    Tipo tipo;
    QString letras, valor;   // the letters of a column code; the value of a selection code
    int nn;
};

// Every "@" of `l` read as a code. Only the codes the replacement reaches are used: it looks
// for the next one after what it wrote, so the text a code is read from is still the line's.
std::vector<CodigoLinea> PlanCodigos(const QString& l, const FuenteCert& f) {
    std::vector<CodigoLinea> plan;
    for (qsizetype p = l.indexOf('@'); p >= 0; p = l.indexOf('@', p + 1)) {
        const QString letras = l.mid(p + 1, 2).toUpper();
        QString sel;
        // Selection codes win over column codes, and an "@" that fits neither is read as a record
        // field. Letters without a number give 0 there, which is the operator field. Selection
        // values are resolved here, once for all records.
        if (EsCodigoSeleccion(letras) && CodigoSeleccion(letras, f.Seleccion, sel))
            plan.push_back({p, 3, CodigoLinea::Seleccion, QString(), sel, 0});
        else if (EsCodigoColumna(letras) && DosDigitos(l, p + 3))
            plan.push_back({p, 5, CodigoLinea::Columna, letras, QString(), Numero(l.mid(p + 3, 2))});
        else
            plan.push_back({p, 3, CodigoLinea::Registro, QString(), QString(), Numero(l.mid(p + 1, 2))});
    }
    return plan;
}

// The line with its "@" codes replaced from the current record.
QString Codigos(const QString& original, const std::vector<CodigoLinea>& plan, const FuenteCert& f) {
    QString l = original;
    qsizetype desde = 0;
    for (const CodigoLinea& c : plan) {
        // Positions in the plan belong to the original line and hold because values are
        // overwritten, not inserted. A code that an earlier value has covered is skipped: a
        // 9-character value at 10 sets `desde` to 19, so a code at 15 is not used.
        if (c.p < desde) continue;
        QString v = c.tipo == CodigoLinea::Seleccion ? c.valor
                    : c.tipo == CodigoLinea::Columna ? ValorColumna(c.letras, f.Columnas[size_t(Columna(c.nn, original, f))])
                                                     : ValorRegistro(c.nn, original, f);
        // A value shorter than its code is padded so that no letters of the code remain: "PH"
        // written over "@CC01" becomes "PH" and three blanks.
        if (v.size() < c.largo) v.append(QString(c.largo - v.size(), ' '));
        Sobrescribe(l, c.p, v);
        // The next code is looked for after what was written, so a value never holds one.
        desde = c.p + std::max<qsizetype>(3, v.size());
    }
    return l;
}
QString Codigos(const QString& l, const FuenteCert& f) { return Codigos(l, PlanCodigos(l, f), f); }

// Writes the user's values over the "&nn" codes. An empty or all-blank value, or a number without
// an entry in `valores`, leaves the code's text as it stands. The search resumes after the written
// value, so an "&" typed by the user is not read as a code.
QString Variables(QString l, const QStringList& valores) {
    qsizetype p = l.indexOf('&');
    while (p >= 0) {
        const int nn = Numero(l.mid(p + 1, 2));
        QString v;
        if (nn >= 1 && nn <= 99 && nn <= valores.size()) {
            v = valores[nn - 1];
            while (v.endsWith(' ')) v.chop(1);
        }
        if (!v.isEmpty()) Sobrescribe(l, p, v);
        p = l.indexOf('&', p + std::max<qsizetype>(3, v.size()));
    }
    return l;
}

// Only the first seven characters are compared, in any case, so whatever follows "[REPEAT" has no
// effect on the match.
bool EsRepeticion(const QString& l) {
    return l.left(7).toUpper() == QLatin1String("[REPEAT") || l.startsWith('|');
}

}  // namespace

int ColumnaCert::Ancho() const {
    // Largo wins when it is one of the three report widths; otherwise Ancho is a size class, where
    // 3 means 30, 2 means 14 and the rest 9. Largo 0 with Ancho 2 therefore gives 14.
    if (Col.Largo == 9 || Col.Largo == 14 || Col.Largo == 30) return Col.Largo;
    return Col.Ancho == 3 ? 30 : Col.Ancho == 2 ? 14 : 9;
}

QString ColumnaCert::Formato() const {
    const QString f = Col.FmtDato.trimmed();
    return f.isEmpty() ? FormatoDato(Col.Decim) : f;
}

QString SpacexTab(const QString& linea) {
    QString r = linea;
    return r.replace('\t', QLatin1String("       "));
}

bool EsComentario(const QString& linea) { return linea.left(3).toUpper() == QLatin1String("REM"); }

Encabezado LeeEncabezado(const QStringList& lineas) {
    int i = 0;
    while (i < lineas.size() && EsComentario(lineas[i])) ++i;
    // With nothing but comments, or no lines at all, there are no names and the body starts past
    // the end, so CertiProc returns an empty certificate.
    if (i >= lineas.size()) return {{}, i};
    bool ok = false;
    const int n = Numero(lineas[i], &ok);
    if (!ok || n < 0) throw ErrorVB(13, "The variable count is not a number: " + lineas[i].trimmed(), "CertiProc");
    if (n > kMaxVariables)
        throw ErrorVB(9, QString("%1 variables declared; at most %2").arg(n).arg(kMaxVariables), "CertiProc");
    // The names must all be present before the body. For a REM line, "2" and two names, i = 1 and
    // n = 2, so four lines are needed and the body begins at index 4. A REM line among the names
    // counts as a name.
    if (i + 1 + n > lineas.size())
        throw ErrorVB(9, QString("%1 variables declared; %2 names follow").arg(n).arg(lineas.size() - i - 1),
                      "CertiProc");
    Encabezado e;
    e.Nombres = lineas.mid(i + 1, n);
    e.Cuerpo = i + 1 + n;
    return e;
}

QStringList LeePlantilla(const QString& ruta) {
    QStringList l = Desde1252(LeeArchivo(ruta)).split('\n');
    // A final line break leaves one empty item after the split; only that one is dropped, so blank
    // lines before it stay in the certificate. An empty file gives an empty list.
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    for (QString& s : l) {
        if (s.endsWith('\r')) s.chop(1);
        s = SpacexTab(s);
    }
    return l;
}

// Copies the expression and puts a plain number in place of each code, so "@MA02>10" with a
// maximum of 12 becomes "12>10". Letters are compared as typed, without the upper-casing that
// PlanCodigos does. Numbers are not padded or rounded to the column's format, since they go to the
// evaluator.
QString ValoresAlarma(const QString& expresion, const FuenteCert& f) {
    static const char* const estad[] = {"AV", "MI", "MA", "SD", "SS", "PP", "PK", "SR", "CP", "CK", "ES", "EI"};
    QString r;
    qsizetype i = 0;
    while (i < expresion.size()) {
        if (expresion[i] != '@') {
            r += expresion[i++];
            continue;
        }
        const QString letras = expresion.mid(i + 1, 2);
        const bool esEstad = std::any_of(std::begin(estad), std::end(estad),
                                         [&](const char* c) { return letras == QLatin1String(c); });
        if (esEstad && DosDigitos(expresion, i + 3)) {
            const ColumnaCert& c = f.Columnas[size_t(Columna(Numero(expresion.mid(i + 3, 2)), expresion, f))];
            double x = 0;
            if (letras == "AV") x = c.H.Media;
            else if (letras == "MI") x = c.H.Minimo;
            else if (letras == "MA") x = c.H.Maximo;
            else if (letras == "SD") x = c.H.SigmaN;
            else if (letras == "SS") x = c.H.SigmaN1;
            else if (letras == "PP") x = c.H.Pp;
            else if (letras == "PK") x = c.H.Ppk;
            else if (letras == "SR") x = c.H.SigmaW;
            else if (letras == "CP") x = c.H.Cp;
            else if (letras == "CK") x = c.H.Cpk;
            else if (letras == "ES") x = c.Lse;
            else x = c.Lie;
            r += TextoNumero(x);
            i += 5;
            continue;
        }
        bool ok = false;
        // Two characters that are not a statistic with its digits must be a column number, read
        // from the current record. A null or non-numeric field throws, because a gap in the
        // expression could change what the rule means.
        const int nn = Numero(letras, &ok);
        if (!ok || nn < 1) throw ErrorVB(1002, "Unknown code @" + letras + " in " + expresion, "CertiProc");
        if (!f.Registros || f.Registros->Fin())
            throw ErrorVB(3021, "No current record: " + expresion, "CertiProc");
        const QVariant v = f.Registros->Campo(Columna(nn, expresion, f));
        bool num = false;
        const double x = v.toDouble(&num);
        if (v.isNull() || !num) throw ErrorVB(1002, "No number for @" + letras + " in " + expresion, "CertiProc");
        r += TextoNumero(x);
        i += 3;
    }
    return r;
}

bool AlarmaSostiene(const QString& conValores) {
    try {
        return EvaluaExpresion(conValores) != 0;
    } catch (const ErrorVB& e) {
        // Error 6 is overflow and 11 is division by zero. Every other ErrorVB is raised again as
        // 1002 with the expression added, so a mistyped rule is not mistaken for one that does not
        // hold.
        if (e.Numero() == 6 || e.Numero() == 11) return false;
        throw ErrorVB(1002, e.Descripcion() + ": " + conValores, "CertiProc");
    }
}

ResultadoCert CertiProc(const QStringList& lineas, const FuenteCert& f) {
    const Encabezado e = LeeEncabezado(lineas);
    ResultadoCert r;
    if (f.Registros) f.Registros->Primero();
    // Stays set from the mark until a line with "@" has been repeated. Lines without codes in
    // between are written once and do not use it up.
    bool repite = false;
    for (int i = e.Cuerpo; i < lineas.size(); ++i) {
        QString l = lineas[i];
        if (EsComentario(l)) continue;
        if (l.left(7).toUpper() == QLatin1String("[ALARM=")) {
            l = l.trimmed();
            // Drops the seven characters of "[ALARM=" and the closing bracket: "[ALARM=@CK01<1]"
            // has 15 characters, so mid(7, 7) leaves "@CK01<1". The trim above makes sure the
            // bracket is the last character.
            const QString expr = l.mid(7, l.size() - 8);
            const QString con = ValoresAlarma(expr, f);
            if (AlarmaSostiene(con)) {
                r.Lineas << QString() << "ALARM: " + expr << "       " + con << QString();
                // The walk continues after an alarm, so later rules are evaluated and reported
                // too; it is up to the caller to act on the flag.
                r.Alarma = true;
                if (f.Alarma) f.Alarma(expr, con);
            }
        }
        l = Variables(l, f.Valores);
        const bool marca = EsRepeticion(l);
        if (marca) repite = true;
        if (l.contains('@')) {
            if (repite && f.Registros) {
                const std::vector<CodigoLinea> plan = PlanCodigos(l, f);
                // Rewinding first lets a template hold several repeated lines. With no records the
                // line is not written at all. Afterwards the cursor stays at the end, and only
                // another repeated line rewinds it.
                for (f.Registros->Primero(); !f.Registros->Fin(); f.Registros->Siguiente()) r.Lineas << Codigos(l, plan, f);
                repite = false;
            } else {
                r.Lineas << Codigos(l, f);
            }
        } else if (!marca) {
            r.Lineas << l;
        }
    }
    return r;
}

QStringList ListaPlantillas(const QString& dirCCC) {
    const QDir d(dirCCC);
    const auto filtro = QDir::Files | QDir::Readable;
    QStringList r;
    for (const QString& n : d.entryList(filtro, QDir::Name | QDir::IgnoreCase))
        if (n.endsWith(".txt", Qt::CaseInsensitive)) r << n;
    for (const QString& n : d.entryList(filtro, QDir::Name | QDir::IgnoreCase))
        if (n.endsWith(".xls", Qt::CaseInsensitive) || n.endsWith(".xlsx", Qt::CaseInsensitive)) r << n;
    return r;
}

bool EsLibro(const QString& plantilla) {
    const QString t = plantilla.trimmed().toUpper();
    return t.endsWith("XLS") || t.endsWith("XLSX");
}

// "XLSX" does not end in "XLS", so the newer format is not matched here.
bool EsLibroBinario(const QString& plantilla) { return plantilla.trimmed().toUpper().endsWith("XLS"); }

QString NombrePropuesto(const QString& dirCCC, const QString& plantilla, const QString& producto,
                        const QDateTime& ahora) {
    const qsizetype punto = plantilla.lastIndexOf('.');
    const QString base = punto < 0 ? plantilla : plantilla.left(punto);
    const QString ext = punto < 0 ? QString() : plantilla.mid(punto);
    // `dirCCC` must already end in a separator. The template's base name becomes a folder:
    // "Cert.xlsx" with product "P1" gives "Cert/P1_", the time stamp and ".xlsx".
    return dirCCC + base + "/" + producto.trimmed() + "_" + ahora.toString("yyMMdd_HHmm") + ext;
}

int AgregaVariables(ado::Connection& cnx, const QString& plantilla, const QStringList& nombres) {
    const QHash<QString, QString> hay = ValoresGuardados(cnx, plantilla);
    int n = 0;
    QSet<QString> vistos;
    for (const QString& v : nombres) {
        // `hay` covers rows already stored and `vistos` names repeated within the list, so a name
        // declared twice gets one row. Names are compared exactly, including case and blanks.
        if (hay.contains(v) || vistos.contains(v)) continue;
        vistos.insert(v);
        cnx.Execute("INSERT INTO \"CERTIFI\" (\"ARCH\", \"CONC\", \"Text\") VALUES (?, ?, ?)",
                    {plantilla.trimmed(), v, v});
        ++n;
    }
    return n;
}

QHash<QString, QString> ValoresGuardados(ado::Connection& cnx, const QString& plantilla) {
    ado::Recordset rs;
    rs.Open("SELECT \"CONC\", \"Text\" FROM \"CERTIFI\" WHERE \"ARCH\" = ? ORDER BY \"CONC\"", cnx,
            {plantilla.trimmed()});
    QHash<QString, QString> r;
    // If a name has several rows, the last one read replaces the earlier ones.
    for (; !rs.Eof(); rs.MoveNext()) r.insert(rs.Value(0).toString(), rs.Value(1).toString());
    rs.Close();
    return r;
}

std::vector<ColumnaCert> ColumnasCert(const EstadoHoja& h, ado::Recordset& rsDatos, const QDateTime& fin,
                                      const EntornoDat& e) {
    // One entry more than the columns, so that index k is column k throughout; entry 0 stays
    // unused.
    std::vector<ColumnaCert> r(size_t(h.NumColumnas()) + 1);
    std::vector<std::vector<double>> valores(r.size());
    std::vector<int> indices(r.size(), -1);
    for (int k = 1; k <= h.NumColumnas(); ++k) {
        ColumnaCert& c = r[size_t(k)];
        c.Col = h.Columnas[size_t(k)];
        c.Lse = LSupE(h.TablaSpecs, k, fin);
        c.Lme = LMedE(h.TablaSpecs, k, fin);
        c.Lie = LInfE(h.TablaSpecs, k, fin);
        const QString a = c.Col.Anali.trimmed();
        // Columns of other kinds keep -1, which skips them in both loops below and leaves their
        // statistics at the defaults.
        if (a == "V" || a == "A") indices[size_t(k)] = rsDatos.IndiceCampo(c.Col.Clave.trimmed());
    }
    if (rsDatos.IsOpen()) {
        for (rsDatos.MoveFirst(); !rsDatos.Eof(); rsDatos.MoveNext())
            for (size_t k = 1; k < r.size(); ++k) {
                if (indices[k] < 0) continue;
                const QVariant& v = rsDatos.Value(indices[k]);
                bool ok = false;
                const double x = v.toDouble(&ok);
                // Nulls and non-numbers are left out column by column, so the count of data can
                // differ between columns over the same rows.
                if (!v.isNull() && ok) valores[k].push_back(x);
            }
        rsDatos.MoveFirst();
    }
    for (size_t k = 1; k < r.size(); ++k) {
        if (indices[k] < 0) continue;
        ColumnaCert& c = r[k];
        // Subgroup sizes below 1 are raised to 1 before the capability calculation.
        c.H = Stat_Habilidad(valores[k], c.Col.Limit.trimmed(), c.Lse, c.Lie, std::max<int>(1, c.Col.TSubG), e);
    }
    return r;
}

// Looks the field positions up once, so reading a record needs no search by name. Only a reference
// to the record set is kept: it must outlive this object, and moving it elsewhere moves this
// cursor too.
RegistrosRecordset::RegistrosRecordset(ado::Recordset& rs, const EstadoHoja& h) : rs_(rs) {
    for (int k = 1; k <= h.NumColumnas(); ++k) indices_.push_back(rs.IndiceCampo(h.Columnas[size_t(k)].Clave.trimmed()));
    for (const char* c : {"OPERADOR", "TURNO", "FECHA", "N"}) indices_.push_back(rs.IndiceCampo(c));
}
void RegistrosRecordset::Primero() {
    // MoveFirst is skipped on a closed or empty set; Fin then answers true and a loop over the
    // records ends at once.
    if (rs_.IsOpen() && !(rs_.Bof() && rs_.Eof())) rs_.MoveFirst();
}
bool RegistrosRecordset::Fin() const { return !rs_.IsOpen() || rs_.Eof(); }
void RegistrosRecordset::Siguiente() { rs_.MoveNext(); }
QVariant RegistrosRecordset::Campo(int k) const {
    // The last four entries are the fixed fields. With 3 columns there are 7 entries: Operador at
    // 3, Turno at 4, Fecha at 5 and N at 6. The order must match the constructor's list.
    const int columnas = int(indices_.size()) - 4;
    int i = -1;
    if (k >= 1 && k <= columnas) i = indices_[size_t(k - 1)];
    else if (k == 0) i = indices_[size_t(columnas)];
    else if (k == -1) i = indices_[size_t(columnas + 1)];
    else if (k == -2 || k == -3) i = indices_[size_t(columnas + 2)];
    else if (k == -4) i = indices_[size_t(columnas + 3)];
    if (i < 0) return QVariant();
    const QVariant& v = rs_.Value(i);
    // Time and date are read from the same field, and a driver may deliver it as text, so it is
    // converted here and ValorRegistro can rely on a date-time.
    if ((k == -2 || k == -3) && v.typeId() != QMetaType::QDateTime) return FechaDeTexto(v.toString());
    return v;
}

QString ArchivoCert(const QString& dirDatos, const QString& usuario, double segundos) {
    // The folder needs its closing separator, since the user key is appended directly to it.
    return dirDatos + usuario.trimmed() + TextoNumero(segundos);
}

}  // namespace kstr::cert
