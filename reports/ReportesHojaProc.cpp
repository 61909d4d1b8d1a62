/*
 * Computes and writes the HTML bodies of the data-sheet, means-and-ranges and Pareto reports, and
 * holds the file and formatting helpers they share. Each body reads the recordset once, forward
 * from its current row, and keeps running sums instead of the values. The data-sheet body writes
 * its rows while it sums, whereas the other two first calculate a result and then write it from
 * memory. The bodies leave their table open for CierraPagina, which has to come last.
 */
#include "reports/ReportesHojaProc.h"

#include "core/output/Encabezado.h"
#include "core/output/Salida.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "platform/ado/Recordset.h"
#include "reports/BytesSalida.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <unordered_map>

namespace kstr {

QString ArchivoReporte(const QString& dirDatos, const QString& titulo, const QDateTime& cuando) {
    // The parts are joined as they are, so dirDatos must already end in a separator. The time goes
    // down to seconds: the title "X" on 5 March 2024 at 14:07:09 gives "X_240305_140709.HTM", and
    // a second call within that second gives the same name.
    return dirDatos + titulo + cuando.toString("_yyMMdd_hhmmss") + ".HTM";
}

void BorraReporte(const QString& ruta, const QString& dirDatos) {
    // Deletes only a plain file lying directly in the data folder. An empty path, a subfolder or
    // any other place is left alone, so callers may pass whatever path they hold, even one already
    // deleted.
    if (ruta.isEmpty() || dirDatos.isEmpty()) return;
    const QFileInfo f(ruta);
    if (QDir(f.absolutePath()) == QDir(dirDatos) && f.isFile()) QFile::remove(ruta);
}

QString Esc(const QString& texto) {
    // Most texts hold nothing to escape: they are answered as they are, without a copy.
    for (QChar c : texto)
        if (c == u'<' || c == u'>' || c == u'&' || c == u'"') return texto.toHtmlEscaped();
    return texto;
}

void CierraPagina(QTextStream& f) { f << "</table>\r\n<p></p>\r\n</body></html>\r\n"; }

void PaginaVacia(QTextStream& f, const QString& texto) { f << "<p>" << Esc(texto) << "</p>\r\n</body></html>\r\n"; }

// The titles are packed in slots of 12 characters, counted from 1: j = 3 reads 12 characters from
// offset 24. A slot past the end of the text gives an empty title.
QString TituloEmpacado(const QString& texto, int j) { return texto.mid(12 * (j - 1), 12).trimmed(); }

namespace {

// Text made only of blanks counts as missing, just like null, so it enters neither counts nor
// groups.
bool Falta(const QVariant& v) { return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); }

bool Numerica(const ColCarac& c) {
    const QString a = c.Anali.trimmed();
    return a == "V" || a == "A";
}

QString PatronDecimales(int d) { return d > 0 ? "0." + QString(d, '0') : "0"; }

// The decimals of a pattern made only of "0", a point and "0"s ("0", "0.000"); -1 for any
// other pattern.
int DecimalesFijos(const QString& patron) {
    // Up to 15 decimals are taken, as the size limit is 17 with the leading "0.". The pattern
    // "0.000" has size 5 and gives 3.
    if (patron == "0") return 0;
    if (!patron.startsWith("0.") || patron.size() > 17) return -1;
    for (qsizetype i = 2; i < patron.size(); ++i)
        if (patron[i] != '0') return -1;
    return int(patron.size() - 2);
}
QString FormatoValor(const ColCarac& c) {
    return c.FmtDato.trimmed().isEmpty() ? PatronDecimales(c.Decim) : c.FmtDato.trimmed();
}
QString FormatoEstad(const ColCarac& c) {
    // Statistics get one decimal more than the data they come from, unless the column has its own
    // pattern.
    return c.FmtEstad.trimmed().isEmpty() ? PatronDecimales(c.Decim + 1) : c.FmtEstad.trimmed();
}

// "d/MM/yyyy hh:mm:ss" (or without the seconds), written without the locale machinery.
QString FechaHora(const QDateTime& d, bool segundos) {
    if (!d.isValid()) return QString();
    const QDate f = d.date();
    const QTime h = d.time();
    char b[32];
    // The short pattern leaves the seconds argument unused, which printf formatting allows.
    const int n = std::snprintf(b, sizeof b, segundos ? "%d/%02d/%04d %02d:%02d:%02d" : "%d/%02d/%04d %02d:%02d", f.day(),
                                f.month(), f.year(), h.hour(), h.minute(), h.second());
    return QString::fromLatin1(b, n);
}

QString TextoValor(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return FechaHora(v.toDateTime(), true);
    // Fifteen significant digits keep a stored 0.1 reading as "0.1" instead of showing its binary
    // remainder.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

std::optional<double> Numero(const QVariant& v) {
    if (Falta(v)) return std::nullopt;
    bool ok = false;
    const double x = v.toDouble(&ok);
    // Text that is not a number, infinities and NaN all give no value, so one such cell cannot
    // spoil a column's sums.
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

double Desviacion(double suma, double suma2, double n) {
    // Sample deviation from running sums. The values 1, 2, 3 give suma 6 and suma2 14: 14 - 36/3 =
    // 2, over n - 1 = 2 is 1, whose root is 1. The test on the next line turns a slightly negative
    // rounding result, or NaN, into 0 instead of taking its root.
    const double q = Divide(suma2 - suma * suma / (n == 0 ? 1 : n), n - 1);
    return q > 0 ? std::sqrt(q) : 0.0;
}

// Ppk / Cpk by limit kind: "S" upper, "I" lower, "B" the ratio of smaller size (the upper on a tie).
std::optional<double> IndiceK(const QString& limite, const LimitesReporte& l, double media, double s) {
    // Distances from the mean to each limit, in deviations. With limits 1 and 10, mean 6 and s 1,
    // sup is 4 and inf is 5, so "B" takes 4/3 = 1.33. With the mean at 11 sup is -1, still the
    // smaller in size, and the index turns negative. Any other limit kind has no index.
    const double sup = Divide(l.Sup - media, s), inf = Divide(media - l.Inf, s);
    if (limite == "S") return Divide(sup, 3);
    if (limite == "I") return Divide(inf, 3);
    if (limite == "B") return Divide(std::fabs(inf) < std::fabs(sup) ? inf : sup, 3);
    return std::nullopt;
}

// Escaping happens here, so callers pass plain text; text already escaped would be escaped twice.
QString Celda(const QString& texto, const QString& atributos = QString()) { return CeldaHTM(Esc(texto), atributos); }

// A value in its column's pattern: the fixed patterns written directly, as FormatoVB writes them.
struct Formato {
    QString patron;
    int decimales;
    // The pattern is examined once, when the column is set up, and not again for each cell.
    explicit Formato(const QString& p = "0") : patron(p), decimales(DecimalesFijos(p)) {}
    QString operator()(double x) const { return decimales >= 0 ? FijoVB(x, decimales) : FormatoVB(x, patron); }
    void Escribe(BytesSalida& b, double x) const {
        char t[80];
        // A negative length means the direct writer did not produce the number; the text then
        // comes from operator(), which has its own fallback to FormatoVB.
        const int n = decimales >= 0 ? FijoVBBytes(x, decimales, t) : -1;
        if (n >= 0) b.Bytes(t, n);
        else b << (*this)(x);
    }
};

// The cell of a value, as Celda(TextoValor(v)) writes it (the text trimmed when asked).
void CeldaValor(BytesSalida& b, const QVariant& v, bool recorta) {
    b << "<td>";
    // Each cast below relies on the type its case has just established and reads the value in
    // place, without a copy. A null value reaches the default case and gives an empty cell.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        b.Entero(v.toLongLong());
        break;
    case QMetaType::QDateTime:
        b.FechaHora(*static_cast<const QDateTime*>(v.constData()), false);
        break;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        b.Html(recorta ? s.trimmed() : s);
        break;
    }
    default: {
        const QString s = TextoValor(v);
        b.Html(recorta ? s.trimmed() : s);
    }
    }
    b << "</td>";
}

}  // namespace

QString FijoVB(double valor, int decimales) {
    char b[80];
    const int n = FijoVBBytes(valor, decimales, b);
    return n < 0 ? FormatoVB(valor, PatronDecimales(decimales)) : QString::fromLatin1(b, n);
}

// ---------------------------------------------------------------- data-sheet report

std::vector<ResumenColumna> CuerpoRHoja(QTextStream& f, ado::Recordset& rs, const EstadoHoja& h,
                                        const QString& listaColumnas, const OpcionesRHoja& o, const TextosRHoja& t,
                                        const std::vector<LimitesReporte>& limites) {
    // A chosen column with its running state: j is its place in the sheet and in the limits, i its
    // field in the recordset, k its subgroup size. subMax and subMin belong to the subgroup being
    // filled, and previo holds the last value when k is 1.
    struct Elegida {
        int j;
        int i;
        const ColCarac* c;
        bool numerica;
        int k;
        Formato formato;
        double subMax = 0, subMin = 0, previo = 0;
    };
    std::vector<Elegida> cols;
    for (int j = 1; j <= h.NumColumnas(); ++j) {
        const ColCarac& c = h.Columnas[size_t(j)];
        // The "?" before and the blank after delimit a whole key, so "A1" is not found inside
        // "?A10 ".
        if (!listaColumnas.contains("?" + c.Clave.trimmed() + " ")) continue;
        // A subgroup size below 1 becomes 1, since k is used as a divisor further down.
        cols.push_back({j, rs.IndiceCampo(c.Clave.trimmed()), &c, Numerica(c), std::max<int>(1, c.TSubG), Formato(FormatoValor(c))});
    }
    std::vector<ResumenColumna> res(cols.size());
    QString titulo = Celda(t.N, "width=200") + Celda(t.Fecha, "width=500") + Celda(t.Turno, "width=200") +
                     Celda(t.Operador, "width=200");
    // Four blank cells stand under number, date, shift and operator, so that the units fall under
    // their own columns.
    QString unidades = CeldaHTM("") + CeldaHTM("", "width=500") + CeldaHTM("") + CeldaHTM("");
    QString claves = unidades;
    for (const Elegida& e : cols) {
        titulo += Celda(e.c->Clave.trimmed(), "width=200");
        unidades += Celda(e.c->Unidad.trimmed());
        claves += Celda(e.c->Clave.trimmed(), "width=200");
    }
    if (o.Bitacora) titulo += Celda(t.Bitacora, "width=400");
    f << "<table border=1 cellpadding=5>\r\n";
    if (o.Datos) f << "<tr>" << titulo << "</tr>\r\n<tr>" << unidades << "</tr>\r\n";

    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR"), iB = rs.IndiceCampo("BITACORA");
    static const QVariant kNulo;
    // A field the recordset lacks reads as null and gives blank cells. kNulo is static because the
    // lambda returns a reference to it.
    auto valor = [&](int i) -> const QVariant& { return i < 0 ? kNulo : rs.Value(i); };
    long fila = 0;
    {
        // The byte writer and the later lines write to the same stream, so this block ends the
        // writer before f is used directly again.
        BytesSalida b(f);
        for (; !rs.Eof(); rs.MoveNext()) {
            ++fila;
            if (o.Datos) {
                b << (fila % 2 ? "<tr class=alt>" : "<tr>");
                CeldaValor(b, valor(iN), false);
                CeldaValor(b, valor(iF), false);
                CeldaValor(b, valor(iT), true);
                CeldaValor(b, valor(iO), true);
            }
            for (size_t q = 0; q < cols.size(); ++q) {
                Elegida& e = cols[q];
                ResumenColumna& r = res[q];
                const QVariant& v = valor(e.i);
                const bool falta = Falta(v);
                std::optional<double> x;
                if (e.numerica && !falta) {
                    // Doubles are read directly, avoiding a conversion per cell; other types go
                    // through Numero, which applies the same finite-value rule.
                    if (v.typeId() == QMetaType::Double) {
                        const double d = *static_cast<const double*>(v.constData());
                        if (std::isfinite(d)) x = d;
                    } else {
                        x = Numero(v);
                    }
                }
                if (o.Datos) {
                    if (x) {
                        b << "<td>";
                        e.formato.Escribe(b, *x);
                        b << "</td>";
                    } else if (falta) {
                        b << "<td></td>";
                    } else {
                        CeldaValor(b, v, true);
                    }
                }
                if (falta) continue;
                // Filled cells of text columns are counted too, which is why their count appears
                // in the summary; the sums below take only numbers.
                ++r.n;
                if (!x) continue;
                r.Suma += *x;
                r.Suma2 += *x * *x;
                if (r.n == 1) r.Max = r.Min = *x;
                r.Max = std::max(r.Max, *x);
                r.Min = std::min(r.Min, *x);
                // The place within the subgroup follows from the count: with k = 3, values 1 and 4
                // start a subgroup and values 3 and 6 close one. The values 4, 7, 5 add a range of
                // 3. A last subgroup that never fills adds no range, though its values stay in the
                // sums and extremes.
                const bool primero = (r.n - 1) % e.k == 0;
                e.subMax = primero ? *x : std::max(e.subMax, *x);
                e.subMin = primero ? *x : std::min(e.subMin, *x);
                if (r.n % e.k == 0) {
                    ++r.Subgrupos;
                    if (e.k == 1) {
                        // Single values use moving ranges, and the first has none before it: 5, 8,
                        // 6 add 3 and 2. Hence the mean range is later divided by one less than
                        // the number of subgroups, here 5/2 = 2.5.
                        if (r.Subgrupos >= 2) r.SumaRangos += std::fabs(e.previo - *x);
                        e.previo = *x;
                    } else {
                        r.SumaRangos += e.subMax - e.subMin;
                    }
                }
            }
            if (o.Datos) {
                // This is the last column, so a row without a note can omit the cell without
                // shifting the others.
                if (o.Bitacora && !Falta(valor(iB))) {
                    b << "<td class=left>";
                    b.Html(AjustaRenglon(LimpiaTexto(valor(iB).toString()).trimmed(), 50));
                    b << "</td>";
                }
                b << "</tr>\r\n";
                b.Fila();
            }
        }
    }
    // With data rows this repeats the heading at the foot; without them it is the only heading
    // above the summary, and it shows just the column keys.
    f << "<tr>" << (o.Datos ? titulo : claves) << "</tr>\r\n<tr>" << unidades << "</tr>\r\n";

    // The figures of each column.
    for (size_t q = 0; q < cols.size(); ++q) {
        const Elegida& e = cols[q];
        ResumenColumna& r = res[q];
        if (!e.numerica) continue;
        const LimitesReporte l = size_t(e.j) < limites.size() ? limites[size_t(e.j)] : LimitesReporte{};
        const QString lim = e.c->Limit.trimmed();
        const double media = Divide(r.Suma, double(r.n));
        // S comes from all values together and feeds Pp and Ppk. SigmaCp, below, comes from the
        // mean range within subgroups and feeds Cp and Cpk. With limits 4 and 10 and a deviation
        // of 0.5, Pp or Cp is 6/3 = 2; both need limit kind "B".
        r.S = Desviacion(r.Suma, r.Suma2, double(r.n));
        if (lim == "B") r.Pp = Divide(l.Sup - l.Inf, 6 * r.S);
        r.Ppk = IndiceK(lim, l, media, r.S);
        // Without one complete subgroup SigmaCp, Cp and Cpk stay unset, and the summary shows them
        // blank.
        if (r.Subgrupos > 0) {
            r.RangoMedio = Divide(r.SumaRangos, e.k == 1 ? double(r.Subgrupos - 1) : double(r.Subgrupos));
            r.SigmaCp = Divide(*r.RangoMedio, Stat_d2f(e.k));
            if (lim == "B") r.Cp = Divide(l.Sup - l.Inf, 6 * *r.SigmaCp);
            r.Cpk = IndiceK(lim, l, media, *r.SigmaCp);
        }
    }
    if (o.Resumen) {
        auto renglon = [&](const QString& etiqueta, const std::function<QString(size_t)>& celda) {
            f << "<tr>" << CeldaHTM("") << Celda(etiqueta) << CeldaHTM("") << CeldaHTM("");
            // A text column gets a blank in every row but the count, recognised by its label
            // Item[7]. The cell function is not called for it otherwise, so these functions may
            // assume a numeric column.
            for (size_t q = 0; q < cols.size(); ++q) f << Celda(cols[q].numerica || etiqueta == t.Item[7] ? celda(q) : QString());
            f << "</tr>\r\n";
        };
        auto lim = [&](size_t q) {
            const int j = cols[q].j;
            return size_t(j) < limites.size() ? limites[size_t(j)] : LimitesReporte{};
        };
        auto tipo = [&](size_t q) { return cols[q].c->Limit.trimmed(); };
        auto fv = [&](size_t q, double x) { return cols[q].formato(x); };
        auto opc = [](const std::optional<double>& x, const QString& formato) { return x ? FormatoVB(*x, formato) : QString(); };
        renglon(t.Item[7], [&](size_t q) { return FormatoVB(double(res[q].n), "######0"); });
        if (o.Sumas) renglon(t.Item[8], [&](size_t q) { return fv(q, res[q].Suma); });
        renglon(t.Item[13], [&](size_t q) { return res[q].n ? fv(q, res[q].Max) : QString(); });
        renglon(t.Item[11], [&](size_t q) { return tipo(q) == "B" || tipo(q) == "S" ? fv(q, lim(q).Sup) : QString(); });
        renglon(t.Item[9], [&](size_t q) { return FormatoVB(Divide(res[q].Suma, double(res[q].n)), FormatoEstad(*cols[q].c)); });
        renglon(t.Item[17], [&](size_t q) { return fv(q, lim(q).Med); });
        renglon(t.Item[14], [&](size_t q) { return res[q].n ? fv(q, res[q].Min) : QString(); });
        renglon(t.Item[12], [&](size_t q) { return tipo(q) == "B" || tipo(q) == "I" ? fv(q, lim(q).Inf) : QString(); });
        if (o.Pp) {
            renglon(t.Item[10] + " (Pp) :", [&](size_t q) { return FormatoVB(res[q].S, FormatoEstad(*cols[q].c)); });
            renglon(t.Item[4] + " (Pp) :", [&](size_t q) { return opc(res[q].Pp, "##0.000"); });
            renglon(t.Item[5] + " (Ppk) :", [&](size_t q) { return opc(res[q].Ppk, "##0.000"); });
        }
        if (o.Cp) {
            renglon(t.Item[10] + " (Cp) :", [&](size_t q) { return opc(res[q].SigmaCp, FormatoEstad(*cols[q].c)); });
            renglon(t.Item[4] + " (Cp) :", [&](size_t q) { return opc(res[q].Cp, "##0.000"); });
            renglon(t.Item[5] + " (Cpk) :", [&](size_t q) { return opc(res[q].Cpk, "##0.000"); });
        }
        f << "<tr>" << claves << "</tr>\r\n";
    }
    return res;
}

// ---------------------------------------------------------------- means and ranges

ResultadoXSR CalculaXSR(ado::Recordset& rs, const QString& campo, int k) {
    // Adds up one subgroup at a time and turns it into a row when full. With k = 2 the values 1,
    // 3, 4, 8 give means 2 and 6, ranges 2 and 4, and a moving range of 4; the averages are then 4
    // for the means, 3 for the ranges and 4/1 for the moving range.
    ResultadoXSR r;
    r.Individual = k < 2;
    const int iX = rs.IndiceCampo(campo), iF = rs.IndiceCampo("FECHA"), iT = rs.IndiceCampo("TURNO"),
              iO = rs.IndiceCampo("OPERADOR");
    if (iX < 0) return r;
    const int tam = r.Individual ? 1 : k;
    double sx = 0, sx2 = 0, mx = 0, mn = 0;
    long tomados = 0;
    double sumMR = 0;
    double sm = 0, sm2 = 0, ss = 0, ss2 = 0, sr = 0, sr2 = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::optional<double> x = Numero(rs.Value(iX));
        // A row without a number takes no place in a subgroup, so a subgroup is k successive
        // numbers, not k successive rows.
        if (!x) continue;
        const bool primero = tomados % tam == 0;
        ++tomados;
        sx = primero ? *x : sx + *x;
        sx2 = primero ? *x * *x : sx2 + *x * *x;
        mx = primero ? *x : std::max(mx, *x);
        mn = primero ? *x : std::min(mn, *x);
        // Only a full subgroup passes. Date, shift and operator therefore come from the row that
        // completes it, and an incomplete last subgroup is left out altogether.
        if (tomados % tam != 0) continue;
        FilaXSR fila;
        fila.i = int(r.Filas.size()) + 1;
        const QVariant& fe = rs.Value(iF);
        fila.Fecha = fe.typeId() == QMetaType::QDateTime ? fe.toDateTime() : QDateTime::fromString(fe.toString(), Qt::ISODate);
        fila.Turno = iT >= 0 ? rs.Value(iT).toString().trimmed() : QString();
        fila.Operador = iO >= 0 ? rs.Value(iO).toString().trimmed() : QString();
        fila.m = sx / tam;
        fila.s = r.Individual ? 0 : Desviacion(sx, sx2, tam);
        fila.r = mx - mn;
        // The moving range compares this mean with the one before, so it must be taken before the
        // row is appended; the first row has none.
        if (!r.Filas.empty()) {
            fila.mr = std::fabs(fila.m - r.Filas.back().m);
            sumMR += *fila.mr;
        }
        sm += fila.m, sm2 += fila.m * fila.m;
        ss += fila.s, ss2 += fila.s * fila.s;
        sr += fila.r, sr2 += fila.r * fila.r;
        r.Filas.push_back(fila);
    }
    const double n = double(r.Filas.size());
    r.Resumen = r.Filas.size() >= 2;
    // Averages of moving ranges and deviations divide by n - 1, so fewer than two rows get no
    // summary.
    if (!r.Resumen) return r;
    r.PromM = sm / n, r.PromS = ss / n, r.PromR = sr / n, r.PromMR = sumMR / (n - 1);
    r.DesvM = Desviacion(sm, sm2, n), r.DesvS = Desviacion(ss, ss2, n), r.DesvR = Desviacion(sr, sr2, n);
    return r;
}

void EscribeXSR(QTextStream& f, const ResultadoXSR& r, const std::array<QString, 9>& titulos, const QString& promedios,
                const QString& desviaciones, const QString& formatoEstad) {
    auto num = [&](double x) { return Celda(FormatoVB(x, formatoEstad)); };
    f << "<tr>";
    for (int j = 1; j <= 8; ++j) f << Celda(titulos[size_t(j)], "width=400");
    f << "</tr>\r\n";
    for (const FilaXSR& x : r.Filas) {
        f << (x.i % 2 ? "<tr class=alt>" : "<tr>") << Celda(QString::number(x.i))
          << Celda(FechaHora(x.Fecha, false)) << Celda(x.Turno) << Celda(x.Operador) << num(x.m);
        // Single values have no deviation or range of their own; the dashes keep the moving range
        // in the eighth column.
        if (r.Individual) f << Celda("-") << Celda("-");
        else f << num(x.s) << num(x.r);
        if (x.mr) f << num(*x.mr);
        f << "</tr>\r\n";
    }
    if (!r.Resumen) return;
    // Three blanks put the label under the operator, the fourth column, and the figures start
    // under the mean, the fifth.
    const QString vacias = CeldaHTM("") + CeldaHTM("") + CeldaHTM("");
    if (r.Individual) {
        f << "<tr>" << vacias << Celda(promedios) << num(r.PromM) << Celda("-") << Celda("-") << num(r.PromMR) << "</tr>\r\n";
        f << "<tr>" << vacias << Celda(desviaciones) << num(r.DesvM) << "</tr>\r\n";
    } else {
        f << "<tr>" << vacias << Celda(promedios) << num(r.PromM) << num(r.PromS) << num(r.PromR) << num(r.PromMR)
          << "</tr>\r\n";
        f << "<tr>" << vacias << Celda(desviaciones) << num(r.DesvM) << num(r.DesvS) << num(r.DesvR) << "</tr>\r\n";
    }
}

// ---------------------------------------------------------------- free Pareto

ResultadoRPareto CalculaRPareto(ado::Recordset& rs, const EstadoHoja& h, int col, const QString& columnaClave,
                                const QString& columnaTamano, int ini, int fin,
                                const std::map<QString, QString>& descripciones) {
    ResultadoRPareto r;
    if (col < 1 || col > h.NumColumnas()) return r;
    const ColCarac& c = h.Columnas[size_t(col)];
    ini = std::max(1, ini);
    fin = std::min(15, fin);
    // The key is cut from characters ini to fin, limited to 1..15. On a date, 1 to 7 yields
    // "2024-03" and so groups by month. If fin is below ini the length is 0, and all rows fall
    // into one group with an empty key.
    const int largo = std::max(0, fin - ini + 1);
    const bool porFecha = columnaClave == "FECHA";
    const int iX = rs.IndiceCampo(c.Clave.trimmed()), iK = rs.IndiceCampo(columnaClave),
              iS = columnaTamano.isEmpty() ? -1 : rs.IndiceCampo(columnaTamano);
    if (iX < 0 || iK < 0) return r;
    // A numeric characteristic adds its value to the group, any other adds 1 per row, so the
    // result is either a sum or a count of occurrences.
    const bool pesa = Numerica(c);
    std::unordered_map<QString, size_t> indice;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant& v = rs.Value(iX);
        const QVariant& k = rs.Value(iK);
        if (Falta(v) || Falta(k)) continue;
        // The size is added only for rows that also enter a group, so the rates divide by the size
        // of the rows counted.
        if (iS >= 0)
            if (const std::optional<double> t = Numero(rs.Value(iS))) r.TotalTamano += *t;
        QString clave;
        if (porFecha) {
            const QDateTime d = k.typeId() == QMetaType::QDateTime ? k.toDateTime() : QDateTime::fromString(k.toString(), Qt::ISODate);
            clave = d.toString("yyyy-MM-dd").mid(ini - 1, largo);
        } else {
            // The padding lets short keys fill the cut: "AB" cut from 1 to 4 becomes "AB" and two
            // blanks. Those blanks stay in the key, so the description lookup trims it.
            clave = (TextoValor(k).trimmed() + QString(10, ' ')).mid(ini - 1, largo);
        }
        const double peso = pesa ? Numero(v).value_or(0) : 1.0;
        // The map holds positions in Grupos, which stay right while the vector grows and moves its
        // elements. Sorting changes them, so it waits until the last row has been read.
        auto [it, nuevo] = indice.try_emplace(clave, r.Grupos.size());
        if (nuevo) r.Grupos.push_back({clave, QString(), 0});
        r.Grupos[it->second].Total += peso;
        r.GranTotal += peso;
    }
    for (GrupoPareto& g : r.Grupos) {
        const auto d = descripciones.find(g.Clave.trimmed());
        g.Desc = d == descripciones.end() || d->second.trimmed().isEmpty() ? "." : d->second.trimmed();
    }
    // The stable sort keeps groups of equal total in the order they first appeared.
    std::stable_sort(r.Grupos.begin(), r.Grupos.end(), [](const GrupoPareto& a, const GrupoPareto& b) { return a.Total > b.Total; });
    return r;
}

void EscribeRPareto(QTextStream& f, const ResultadoRPareto& r, const std::array<QString, 8>& titulos,
                    const QString& etiquetaTamano, const QString& columnaClave, const QString& columnaTamano,
                    const QString& clave) {
    f << "<p></p>\r\n<p>" << Esc(etiquetaTamano + " (" + columnaTamano + "): " + QString::number(r.TotalTamano, 'g', 15))
      << "</p>\r\n<p></p>\r\n<table border=1 cellpadding=5>\r\n<tr>" << Celda(titulos[1], "width=150")
      << Celda(titulos[2] + " (" + columnaClave + ")", "width=600") << Celda(titulos[3] + " (" + clave + ")", "width=300");
    for (int j = 4; j <= 7; ++j) f << Celda(titulos[size_t(j)], "width=300");
    f << "</tr>\r\n";
    double acumulado = 0;
    int numero = 0;
    for (const GrupoPareto& g : r.Grupos) {
        // A group whose total is not above zero gets no row or number and does not enter the
        // running total.
        if (!(g.Total > 0)) continue;
        ++numero;
        acumulado += g.Total;
        // The rates divide by the total size, the shares by the grand total. A group of 5 with
        // size 200 and grand total 20 shows 5/200 = 0.025 as a percentage, 25000 per million, and
        // a share of 5/20 = 0.25; the last cell is the share accumulated so far.
        f << (numero % 2 ? "<tr class=alt>" : "<tr>") << Celda(QString::number(numero))
          << Celda(g.Clave + " " + g.Desc, "class=left") << Celda(FormatoVB(g.Total, "#,##0"))
          << Celda(FormatoVB(Divide(g.Total, r.TotalTamano), "####0.00%"))
          << Celda(FormatoVB(Divide(g.Total, r.TotalTamano) * 1000000, "####,##0.0"))
          << Celda(FormatoVB(Divide(g.Total, r.GranTotal), "####0.00%"))
          << Celda(FormatoVB(Divide(acumulado, r.GranTotal), "####0.00%")) << "</tr>\r\n";
    }
    // The closing row totals the groups listed above and stops after the rate per million, leaving
    // the share columns without cells.
    f << "<tr></tr>\r\n<tr>" << CeldaHTM("") << CeldaHTM("") << Celda(FormatoVB(acumulado, "######,##0"))
      << Celda(FormatoVB(Divide(acumulado, r.TotalTamano), "####0.00%"))
      << Celda(FormatoVB(Divide(acumulado, r.TotalTamano) * 1000000, "####,##0.0")) << "</tr>\r\n";
}

}  // namespace kstr
