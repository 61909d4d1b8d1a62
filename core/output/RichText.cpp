/*
 * Splits a rich text into its tables and its lines, each line into runs of control words and text,
 * and draws the runs one after another. RichTextaPicture first measures all lines in up to six
 * passes, lowering the size factor between them, and then draws with the factor it ends with.
 * Font, colour and tab stops live in the output object and the Renderizador and carry over from
 * line to line. Alto must therefore run before Recorre or Linea on each line: it puts that state
 * back and starts the tab count again.
 */
#include "core/output/RichText.h"

#include "platform/ErrorVB.h"
#include "platform/Texto.h"

#include <algorithm>
#include <cstring>

namespace kstr {

namespace {

// The whole number after the first `desde` characters of a control word; 0 without one.
int NumeroTras(const QString& palabra, qsizetype desde) {
    qsizetype i = desde;
    bool negativo = i < palabra.size() && palabra[i] == '-';
    if (negativo) ++i;
    long v = 0;
    // Reading stops once v has nine digits, so the result fits an int. "\fs24" read from 3 gives
    // 24.
    for (; i < palabra.size() && palabra[i].isDigit() && v < 100000000; ++i) v = v * 10 + palabra[i].digitValue();
    return int(negativo ? -v : v);
}

// Characters written as \'hh (code 128 and above) become the characters themselves.
QString DecodificaEscapes(const QString& linea) {
    if (!linea.contains("\\'")) return linea;
    QString r;
    r.reserve(linea.size());
    for (qsizetype i = 0; i < linea.size(); ++i) {
        // Two characters must follow the quote mark. A code below 128 stays as written, so a coded
        // brace or backslash does not turn into markup before Tramos splits the line.
        if (linea[i] == '\\' && i + 3 < linea.size() && linea[i + 1] == '\'') {
            bool ok = false;
            int c = linea.mid(i + 2, 2).toInt(&ok, 16);
            if (ok && c >= 128) {
                r += Desde1252(QByteArray(1, char(c)));
                i += 3;
                continue;
            }
        }
        r += linea[i];
    }
    return r;
}

struct Tramo {
    QStringList palabras;   // control words, each with its backslash
    QString texto;          // the text run that follows them (line end included)
};

// A line as control runs and text runs; characters before the first backslash are skipped.
std::vector<Tramo> Tramos(const QString& linea) {
    std::vector<Tramo> r;
    qsizetype pos = linea.indexOf('\\');
    if (pos < 0) return r;
    const qsizetype n = linea.size();
    while (pos < n) {
        Tramo t;
        QString control;
        // The control run reaches to the next blank, which is dropped: "\b\fs24 Title" gives the
        // words "\b" and "\fs24" and the text "Title".
        qsizetype blanco = linea.indexOf(' ', pos);
        if (blanco >= 0) {
            control = linea.mid(pos, blanco - pos);
            pos = blanco + 1;
        } else {
            qsizetype fin = linea.indexOf('\n', pos);
            if (fin < 0) fin = n;
            // Without a blank the words stop before the line end, which goes into the text: "\par"
            // with CR LF gives the word "\par" and the text CR LF.
            qsizetype corte = (fin > pos && linea[fin - 1] == '\r') ? fin - 1 : fin;
            control = linea.mid(pos, corte - pos);
            pos = fin;
        }
        for (const QString& w : control.split('\\', Qt::SkipEmptyParts)) t.palabras << "\\" + w;
        qsizetype sig = linea.indexOf('\\', pos);
        t.texto = sig < 0 ? linea.mid(pos) : linea.mid(pos, sig - pos);
        pos = sig < 0 ? n : sig;
        r.push_back(std::move(t));
    }
    return r;
}

struct EstadoRTF {
    // What Aplica can change, except the index of the next tab stop, which Restaura sets to 0
    // instead.
    QString fuente;
    double puntos;
    bool negrita, cursiva, subrayado;
    uint32_t color;
    std::vector<double> tabs;
};

class Renderizador {
public:
    Renderizador(ObjSalida& o, const TablasRTF& t, double k) : o_(o), t_(t), k_(k) {}

    EstadoRTF Guarda() const { return {o_.FontName, o_.FontSize, o_.FontBold, o_.FontItalic, o_.FontUnderline, o_.ForeColor, tabs_}; }
    void Restaura(const EstadoRTF& e) {
        o_.FontName = e.fuente;
        o_.FontSize = e.puntos;
        o_.FontBold = e.negrita;
        o_.FontItalic = e.cursiva;
        o_.FontUnderline = e.subrayado;
        o_.ForeColor = e.color;
        tabs_ = e.tabs;
        tab_ = 0;
    }

    // Applies the words of one control run; a tab moves `x`.
    void Aplica(const QStringList& palabras, double& x) {
        for (const QString& w : palabras) {
            // Tab stops are read from the run that holds \pard, wherever they stand in it. They
            // are page units, not offsets from x0, and do not follow k_: \tx4597 gives 4597 / 9195
            // * 640 = 319.97, rounded to 320.
            if (w.startsWith("\\pard")) {
                tabs_.clear();
                tab_ = 0;
                for (const QString& t : palabras)
                    if (t.startsWith("\\tx")) tabs_.push_back(RedondeoVB(NumeroTras(t, 3) / 9195.0 * 640));
            }
            // A tab beyond the last stop leaves x where it is.
            if (w.startsWith("\\tab") && tab_ < tabs_.size()) x = tabs_[tab_++];
            if (w.startsWith("\\f") && !w.startsWith("\\fs")) {
                // Fonts go by their place in the table; a number outside it keeps the font in
                // force, while a colour number outside its table gives black.
                int n = NumeroTras(w, 2);
                if (n >= 0 && size_t(n) < t_.Fuentes.size()) o_.FontName = t_.Fuentes[size_t(n)];
            }
            // Sizes come in half points: \fs24 is 12 points, or 6 when k_ is 0.5.
            if (w.startsWith("\\fs")) o_.FontSize = NumeroTras(w, 3) / 2.0 * k_;
            if (w.startsWith("\\plain")) o_.FontBold = o_.FontItalic = o_.FontUnderline = false;
            if (w.startsWith("\\b")) o_.FontBold = true;
            if (w.startsWith("\\b0")) o_.FontBold = false;
            if (w.startsWith("\\i")) o_.FontItalic = true;
            if (w.startsWith("\\i0")) o_.FontItalic = false;
            if (w.startsWith("\\ul")) o_.FontUnderline = true;
            if (w.startsWith("\\ulnone")) o_.FontUnderline = false;
            if (w.startsWith("\\cf")) {
                int n = NumeroTras(w, 3);
                o_.ForeColor = (n >= 1 && size_t(n) <= t_.Colores.size()) ? t_.Colores[size_t(n - 1)] : 0;
            }
        }
    }

    // The line's height: the tallest "A" of the fonts in force at its runs.
    double Alto(const std::vector<Tramo>& tramos, double x0) {
        EstadoRTF inicio = Guarda();
        double h = 0, x = x0;
        for (const Tramo& t : tramos) {
            Aplica(t.palabras, x);
            if (t.texto.startsWith('}')) break;
            // The line end counts as text here, so a line holding nothing but \par still takes the
            // height of its font.
            if (!t.texto.isEmpty()) h = std::max(h, o_.TextHeight("A"));
        }
        // Besides the font and colour this sets tab_ to 0, so that the Recorre or Linea that
        // follows begins at the first tab stop.
        Restaura(inicio);
        return h;
    }

    // Lays a line out without drawing it; answers the share of their width to which the
    // runs that end the line would have to shrink to end at xMax (1 when they do).
    double Recorre(const std::vector<Tramo>& tramos, double x0, double xMax) {
        double x = x0, columna = x0, factor = 1;
        for (size_t j = 0; j < tramos.size(); ++j) {
            const Tramo& t = tramos[j];
            const size_t tab = tab_;
            Aplica(t.palabras, x);
            if (tab_ != tab) columna = x;
            if (t.texto.startsWith('}')) break;
            QString visible = t.texto;
            visible.remove('\r').remove('\n');
            if (visible.isEmpty()) continue;
            x += o_.TextWidth(visible);
            // Tab stops stay put when sizes shrink, so just the part after the last tab can give
            // way. With columna at 400, x at 660 and xMax at 640 the factor is 240 / 260 = 0.92.
            // Runs before a tab are left to Linea, which cuts them.
            if (!TabDespues(tramos, j) && x > xMax && x > columna)
                factor = std::min(factor, (xMax - columna) / (x - columna));
        }
        return factor;
    }

    // Lays out one line of height h with its top at y. A run ends before the tab stop that
    // the next tab of the line moves to, and before xMax.
    void Linea(const std::vector<Tramo>& tramos, double x0, double y, double h, double xMax) {
        double x = x0;
        for (size_t j = 0; j < tramos.size(); ++j) {
            const Tramo& t = tramos[j];
            Aplica(t.palabras, x);
            if (t.texto.startsWith('}')) break;
            QString visible = t.texto;
            visible.remove('\r').remove('\n');
            if (visible.isEmpty()) continue;
            double limite = xMax;
            if (TabDespues(tramos, j) && tab_ < tabs_.size()) limite = std::min(limite, tabs_[tab_] - kHueco);
            // The width left can be negative when x is already past the limit; the run then comes
            // back empty and is skipped without moving x.
            visible = RecortaTexto(o_, visible, limite - x);
            if (visible.isEmpty()) continue;
            o_.CurrentX = x;
            // Each run is lowered by what its font lacks to the line's height: with h = 20, a run
            // 12 high starts at y + 8.
            o_.CurrentY = y + h - o_.TextHeight("A");
            o_.Imprime(visible);
            x = o_.CurrentX;
        }
    }

private:
    static constexpr double kHueco = 6;   // room kept before a tab stop

    // A tab follows run j later in the line, before its end.
    static bool TabDespues(const std::vector<Tramo>& tramos, size_t j) {
        for (size_t i = j + 1; i < tramos.size(); ++i) {
            // Words come before the text of their run, so a tab counts even in the run whose text
            // closes the group.
            for (const QString& w : tramos[i].palabras)
                if (w.startsWith("\\tab")) return true;
            if (tramos[i].texto.startsWith('}')) return false;
        }
        return false;
    }

    ObjSalida& o_;
    const TablasRTF& t_;
    double k_;
    std::vector<double> tabs_;
    size_t tab_ = 0;
};

}  // namespace

TablasRTF LeeTablasRTF(const QString& rtf) {
    TablasRTF t;
    qsizetype fin = 0;
    qsizetype i = rtf.indexOf("{\\fonttbl");
    if (i >= 0) {
        // Entries may sit in groups of their own, so braces are counted to find the one that
        // closes the table. Without it the table takes the rest of the text and Resto is empty.
        int nivel = 0;
        qsizetype cierre = rtf.size();
        for (qsizetype k = i; k < rtf.size(); ++k) {
            if (rtf[k] == '{') ++nivel;
            else if (rtf[k] == '}' && --nivel == 0) { cierre = k; break; }
        }
        QString grupo = rtf.mid(i + 9, cierre - i - 9);
        qsizetype p = 0;
        while ((p = grupo.indexOf('\\', p)) >= 0) {
            // The name runs from the first blank to the semicolon: "\f0\fswiss Arial;" gives
            // "Arial". The number after \f is not read; the order of the entries is what Aplica
            // counts on.
            qsizetype blanco = grupo.indexOf(' ', p);
            if (blanco < 0) break;
            qsizetype punto = grupo.indexOf(';', blanco);
            if (punto < 0) break;
            t.Fuentes.push_back(grupo.mid(blanco + 1, punto - blanco - 1).trimmed());
            p = punto + 1;
        }
        fin = std::max(fin, cierre + 1);
    }
    qsizetype j = rtf.indexOf("{\\colortbl");
    if (j >= 0) {
        qsizetype cierre = rtf.indexOf('}', j);
        if (cierre < 0) cierre = rtf.size();
        QString grupo = rtf.mid(j + 10, cierre - j - 10);
        qsizetype p = 0;
        // Searching for a backslash passes over the empty entry a colour table usually starts
        // with, so the first written colour is number 1. A component that is not given counts as
        // 0.
        while ((p = grupo.indexOf('\\', p)) >= 0) {
            qsizetype punto = grupo.indexOf(';', p);
            QString e = punto < 0 ? grupo.mid(p) : grupo.mid(p, punto - p);
            auto comp = [&](const char* nombre) {
                qsizetype q = e.indexOf(QLatin1String(nombre));
                return q < 0 ? 0 : std::clamp(NumeroTras(e, q + qsizetype(strlen(nombre))), 0, 255);
            };
            t.Colores.push_back(RGBVB(comp("red"), comp("green"), comp("blue")));
            if (punto < 0) break;
            p = punto + 1;
        }
        fin = std::max(fin, cierre + 1);
    }
    if (fin < rtf.size() && rtf[fin] == '\r') ++fin;
    if (fin < rtf.size() && rtf[fin] == '\n') ++fin;
    t.Resto = rtf.mid(fin);
    return t;
}

QString RecortaTexto(ObjSalida& o, const QString& texto, double ancho) {
    if (o.TextWidth(texto) <= ancho) return texto;
    const QString fin = QString(QChar(0x2026));
    // The longest start that fits with the mark, found by halving.
    qsizetype bajo = 0, alto = texto.size() - 1;
    while (bajo < alto) {
        // The middle is rounded up so that the range shrinks on each turn: with bajo 3 and alto 4,
        // m is 4 and either answer ends the search.
        const qsizetype m = (bajo + alto + 1) / 2;
        if (o.TextWidth(texto.left(m) + fin) <= ancho) bajo = m;
        else alto = m - 1;
    }
    // The search does not measure length 0, so the mark alone is checked here.
    if (bajo == 0 && o.TextWidth(fin) > ancho) return QString();
    return texto.left(bajo).trimmed() + fin;
}

bool RichTextaPicture(Salida& s, const QString& rtf, int x0, int y0, double xMax, double yMax) {
    // Declared outside the try so that the error message can quote the line in hand.
    QString linea;
    try {
        ObjSalida& o = s.O();
        TablasRTF t = LeeTablasRTF(rtf);
        std::vector<std::pair<QString, std::vector<Tramo>>> lineas;
        qsizetype p = 0;
        // A line counts when a line feed ends it; what follows the last one, such as the closing
        // brace, is not drawn.
        for (qsizetype lf; (lf = t.Resto.indexOf('\n', p)) >= 0; p = lf + 1) {
            linea = DecodificaEscapes(t.Resto.mid(p, lf - p + 1));
            if (linea.startsWith("{\\*")) {
                qsizetype c = linea.indexOf('}');
                if (c >= 0) linea = linea.mid(c);
            }
            // Tramos skips everything before the first backslash. The word put in front, which
            // Aplica does not react to, keeps a line of plain text from being lost.
            if (linea[0] != '\\' && linea[0] != '{' && linea[0] != '}') linea = "\\nada " + linea;
            lineas.emplace_back(linea, Tramos(linea));
        }
        // The factor is 1 on a page of 640 x 480 units measuring 9195 x 6150 twips, and 2 when
        // both measures double. The tighter direction decides.
        double k = std::min(o.AnchoTwips() * 640 / (9195 * o.ScaleWidth()), o.AltoTwips() * 480 / (6150 * o.ScaleHeight()));
        // The sizes shrink, all alike, while the lines would end below yMax, and a little
        // (to kMenor at most) so that the runs that end a line end at xMax; a run that would
        // need more is cut instead.
        constexpr double kMenor = 0.85;
        const EstadoRTF inicio = Renderizador(o, t, k).Guarda();
        const double k0 = k;
        for (int intento = 0; intento < 6; ++intento) {
            Renderizador r(o, t, k);
            double alto = 0, ancho = 1;
            for (const auto& [texto, tramos] : lineas) {
                linea = texto;
                alto += r.Alto(tramos, x0);
                ancho = std::min(ancho, r.Recorre(tramos, x0, xMax));
            }
            r.Restaura(inicio);
            double f = y0 + alto > yMax + 1e-9 && alto > 0 ? (yMax - y0) / alto * 0.98 : 1;
            // The limit is held against the first factor, so that several passes cannot add up to
            // a much larger reduction. With ancho at 0.9 in the first pass k drops to 0.891 of k0;
            // at 0.8 the width is ignored and Linea cuts the run.
            if (ancho < 1 && ancho * k >= k0 * kMenor) f = std::min(f, ancho * 0.99);
            if (f >= 1) break;
            k *= f;
        }
        // Starts from the same state as the measuring passes, as each of them ended with Restaura.
        // Nothing restores it afterwards: the object keeps the last line's font and colour.
        Renderizador r(o, t, k);
        double y = y0;
        for (const auto& [texto, tramos] : lineas) {
            linea = texto;
            const double h = r.Alto(tramos, x0);
            r.Linea(tramos, x0, y, h, xMax);
            y += h;
        }
    } catch (const std::exception& e) {
        s.Ui.Mensaje(TextoError("Salida. RichTextaPicture.", e, linea), mb::Exclamation);
        return false;
    }
    return true;
}

}  // namespace kstr
