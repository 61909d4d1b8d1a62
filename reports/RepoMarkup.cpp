/*
 * Lays out a marked-up text file as pages of texts, boxes and pictures, draws them, and can also
 * export the text with tabs. Compositor reads the file and builds a MaquetaMarca, using the output
 * only for its fonts and measures; DibujaMarca then replays that model on the output. FiletoSalida
 * keeps the necessary order: PreparaSalida sets the scale, ComponeMarca measures with it,
 * DibujaMarca paints. Lines wider than the page are cut into horizontal pages. FiletoExcel takes a
 * separate path through TextoTabulado and needs no output.
 */
#include "reports/RepoMarkup.h"

#include "core/base/Rutinas.h"
#include "platform/Interaccion.h"
#include "platform/Texto.h"

#include <QDir>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kstr::rep {

namespace {

// A line of the page being laid out, by what it does there.
enum class Clase { Comando, Plantilla, Nada, Centrada, Texto };

struct LineaPagina {
    QString t;
    Clase clase = Clase::Texto;
    int numero = 0;   // line of the file, from 1
};

// The first character alone decides; an empty line is text and so takes its height on the page.
Clase ClaseCuerpo(const QString& l) {
    if (l.startsWith('[')) return Clase::Comando;
    if (l.startsWith('!')) return Clase::Plantilla;
    if (l.startsWith('~')) return Clase::Centrada;
    return Clase::Texto;
}

// The rest of a header line.
Clase ClaseCabecera(const QString& resto) {
    if (resto.startsWith('@') || resto.startsWith('&')) return Clase::Nada;
    return ClaseCuerpo(resto);
}

// Counted against the page's lines: body text and centred lines, and header rests that hold
// text (not empty, not a command, template, page break or "@").
bool CuentaCabecera(const QString& resto) {
    return !resto.isEmpty() && !QStringLiteral("@[!&").contains(resto.front());
}

// The fields of the text lines that follow a template.
struct Campos {
    // Both vectors have the same length and share their index. The starting values mean one field
    // from column 1, which holds until a template is met.
    std::vector<int> inicio{1};    // start column of each field, ascending
    std::vector<int> decimal{0};   // decimal column of each field, 0 for none
    bool fijo = false;
};

Campos DePlantilla(const QString& t, int C) {
    Campos c;
    if (t.size() >= 2 && t[1] == '*') {
        c.fijo = true;
        return c;
    }
    c.inicio.clear();
    c.decimal.clear();
    for (int p = 1; p <= int(t.size()); ++p) {
        // A field starts at each "!" and also at the first column of each horizontal page, so that
        // no field runs across a cut. With C = 90, "!----.--!---" gives starts 1 and 9 and
        // decimals 6 and 0. The text must not be empty: column 1 is what guarantees a first field
        // for back().
        if (p == 1 || t[p - 1] == '!' || p % C == 1) {
            c.inicio.push_back(p);
            c.decimal.push_back(0);
        }
        if (t[p - 1] == '.') c.decimal.back() = p;
    }
    return c;
}

bool HayTexto(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return !c.isSpace(); });
}

QStringList Lineas(const QString& archivo) {
    const QString t = Desde1252(LeeArchivo(archivo));
    QStringList l = t.split('\n');
    // The newline that ends the file does not make another line, and an empty file gives none.
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    for (QString& s : l)
        if (s.endsWith('\r')) s.chop(1);
    return l;
}

// The numbers of a box or picture command after its name: each must be a number.
std::vector<double> Numeros(QString args, int cuantos, const LineaPagina& l, const QString& archivo) {
    args = args.trimmed();
    if (args.endsWith(']')) args.chop(1);
    const QStringList partes = args.split(',');
    std::vector<double> r;
    for (const QString& p : partes) {
        bool ok = false;
        const double v = p.trimmed().toDouble(&ok);
        // Reading stops at the first part that is not a finite number. "10,20,30,x" yields three,
        // too few for a picture, and throws; a bad part after the needed ones is ignored.
        if (!ok || !std::isfinite(v)) break;
        r.push_back(v);
    }
    if (int(partes.size()) < cuantos || int(r.size()) < cuantos)
        throw ErrorVB(err::TipoNoCoincide,
                      "Type mismatch: line " + QString::number(l.numero) + " of " + archivo + " needs " +
                          QString::number(cuantos) + " numbers: " + l.t,
                      "Preview");
    return r;
}

class Compositor {
public:
    Compositor(const PedidoMarca& p, ObjSalida& o) : p_(p), o_(o) {
        // At least one column and one line, since C_ is used as a divisor and both bound the
        // loops.
        C_ = std::max(1, p.columnas);
        R_ = std::max(1, p.renglones);
        // PreparaSalida gives the printer a scale 2% larger than its width, so the real width is
        // asked for there.
        m_.W = o.EsImpresora() ? o.AnchoTwips() : o.ScaleWidth();
        m_.X0 = m_.W * p.margen / 100.0;
        // Three column widths are kept spare. With W = 10000, a margin of 7 and 90 columns, X0 is
        // 700 and each column measures 9300 / 93 = 100.
        m_.w = (m_.W - m_.X0) / (C_ + 3);
        if (!o.EsImpresora()) {
            const double base = p.apaisado ? 12150.0 : 16650.0;
            // Away from the printer the fonts shrink or grow with the height of the output; on the
            // printer the factor stays 1.
            factor_ = o.AltoTwips() / base;
        }
    }

    // A failure is stored in the model instead of thrown, and the sheets laid out before it are
    // returned too. The model is moved out, so this can be called once per object.
    MaquetaMarca Compone() {
        try {
            Recorre();
        } catch (const ErrorVB& e) {
            m_.falla = e;
        } catch (const std::exception& e) {
            m_.falla = ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "Preview");
        }
        return std::move(m_);
    }

private:
    void Recorre() {
        const QStringList lineas = Lineas(p_.archivo);
        // All pages at once is possible only on the printer; other outputs get the one sheet asked
        // for.
        const bool todo = p_.todo && o_.EsImpresora();
        std::vector<LineaPagina> cabecera;
        int cuentaCabecera = 0;
        QString ultimaPlantilla;
        bool hayPlantilla = false;
        qsizetype i = 0;
        int pagina = 0;
        while (i < lineas.size()) {
            ++pagina;
            // Each page opens with all the headers read so far, including those first met on the
            // previous page.
            std::vector<LineaPagina> pl = cabecera;
            int cuenta = cuentaCabecera;
            // The last body template follows the headers, because a template inside a header would
            // otherwise govern the body text that continues here.
            if (hayPlantilla) pl.push_back({ultimaPlantilla, Clase::Plantilla, 0});
            // At least one counted line a page, so that headers that fill the page alone
            // still let the file advance.
            bool cuerpo = false;
            while (i < lineas.size() && (cuenta < R_ || !cuerpo)) {
                const QString& l = lineas[i];
                const int numero = int(++i);
                // The page break line is already consumed, so the next page starts with the line
                // after it.
                if (l.startsWith('&')) break;
                if (l.startsWith('@')) {
                    LineaPagina c{l.mid(1), ClaseCabecera(l.mid(1)), numero};
                    pl.push_back(c);
                    // Kept for the following pages as well as this one; its count is carried along
                    // so that each of them has the right room left for body text.
                    cabecera.push_back(c);
                    if (CuentaCabecera(c.t)) {
                        ++cuenta;
                        ++cuentaCabecera;
                    }
                    continue;
                }
                const Clase k = ClaseCuerpo(l);
                pl.push_back({l, k, numero});
                if (k == Clase::Plantilla) {
                    ultimaPlantilla = l;
                    hayPlantilla = true;
                } else if (k != Clase::Comando) {
                    ++cuenta;
                    cuerpo = true;
                }
            }
            // The last page laid out. When the loop stops at the requested page this is not the
            // length of the file; when the request lies beyond the end, it is.
            m_.paginas = pagina;
            // Pages before the requested one pass through here too, because their font commands
            // and templates remain in force afterwards.
            Horizontales(pagina, pl, todo);
            if (pagina >= p_.pagina && !todo) break;
        }
    }

    // The horizontal pages of one page: drawn when asked for (or all of them on the printer),
    // otherwise interpreted once for their commands and templates.
    void Horizontales(int pagina, const std::vector<LineaPagina>& pl, bool todo) {
        // Each turn looks at one slice of C_ columns: `aqui` says whether it holds text and
        // `resto` whether any text remains from it onwards. With 90 columns and text in columns 1
        // to 20 and at 200, sheets 1 and 3 exist and the blank sheet 2 is skipped without
        // renumbering.
        bool interpretada = false;
        for (int m = 1;; ++m) {
            const qsizetype f = qsizetype(m - 1) * C_;
            bool resto = false, aqui = false;
            for (const LineaPagina& l : pl) {
                if (l.clase != Clase::Texto && l.clase != Clase::Centrada) continue;
                if (l.t.size() <= f) continue;
                const QStringView s = QStringView(l.t).mid(f);
                if (!HayTexto(s)) continue;
                resto = true;
                if (HayTexto(s.left(C_))) {
                    aqui = true;
                    break;
                }
            }
            if (!resto) return;
            if (!aqui) continue;
            const bool dibuja = todo || (pagina == p_.pagina && m == p_.horizontal);
            if (dibuja) {
                Dibuja(pagina, m, pl);
            } else if (!interpretada) {
                for (const LineaPagina& l : pl) {
                    // The null sheet makes Comando apply fonts but add no boxes or pictures.
                    if (l.clase == Clase::Comando) Comando(l, nullptr);
                    else if (l.clase == Clase::Plantilla) campos_ = DePlantilla(l.t, C_);
                }
                interpretada = true;
            }
            if (m >= 0x7fff) return;
        }
    }

    void AplicaFuente() {
        // An empty name or a size of 0 means no command has set it yet, and the output keeps its
        // own.
        if (!fuente_.nombre.isEmpty()) o_.FontName = fuente_.nombre;
        if (fuente_.puntos > 0) o_.FontSize = fuente_.puntos * factor_;
        o_.FontBold = fuente_.negrita;
        o_.FontItalic = fuente_.cursiva;
        o_.ForeColor = 0;
    }

    void Texto(HojaMarca& h, double x, double y, const QString& t) {
        // Blank text leaves no element; the caller still moves down by the line's height.
        if (!HayTexto(t)) return;
        ElementoMarca e;
        e.tipo = ElementoMarca::Tipo::Texto;
        e.x = x;
        e.y = y;
        e.texto = t;
        // The font is read back from the output, so the model records the one actually used for
        // measuring.
        e.fuente = o_.FontName;
        e.puntos = o_.FontSize;
        e.negrita = o_.FontBold;
        e.cursiva = o_.FontItalic;
        h.elementos.push_back(std::move(e));
    }

    // The page goes into the model before its lines, so that a failure keeps what came first.
    void Dibuja(int pagina, int m, const std::vector<LineaPagina>& pl) {
        // The reference stays valid only while no other sheet is added to the vector, which holds
        // until this method returns.
        HojaMarca& h = m_.hojas.emplace_back();
        h.pagina = pagina;
        h.horizontal = m;
        const qsizetype f = qsizetype(m - 1) * C_;
        const double X0 = m_.X0, w = m_.w;
        double y = 0;
        AplicaFuente();
        for (const LineaPagina& l : pl) {
            switch (l.clase) {
            case Clase::Comando:
                Comando(l, &h);
                AplicaFuente();
                // Commands, templates and void headers leave `y` as it is; only lines that reach
                // the end of the loop take height.
                continue;
            case Clase::Plantilla:
                campos_ = DePlantilla(l.t, C_);
                continue;
            case Clase::Nada:
                continue;
            default:
                break;
            }
            const QString s = l.t.mid(f, C_);
            if (l.clase == Clase::Centrada) {
                // Text wider than the page starts at the left edge instead of at a negative
                // position.
                const double x = std::max(0.0, (m_.W - o_.TextWidth(s)) / 2);
                // The "~" mark is in the first slice only, so the later ones are drawn whole.
                Texto(h, x, y, f == 0 ? s.mid(1) : s);
            } else if (campos_.fijo) {
                // After "!*" each character gets its own element at its own column, which keeps
                // rules and tables aligned in any font.
                for (qsizetype u = 0; u < s.size(); ++u)
                    if (!s[u].isSpace()) Texto(h, X0 + double(u + 1) * w, y, QString(s[u]));
            } else if (campos_.inicio.back() > f) {
                const size_t n = campos_.inicio.size();
                for (size_t k = 0; k < n; ++k) {
                    const int c = campos_.inicio[k];
                    if (c < f + 1 || c > f + C_) continue;
                    const qsizetype desde = c - f - 1;
                    // The next field may start beyond this slice; mid() then stops at the end of
                    // the text.
                    const qsizetype hasta = k + 1 < n ? campos_.inicio[k + 1] - f - 1 : s.size();
                    if (desde >= s.size()) continue;
                    const QString t = s.mid(desde, hasta - desde);
                    double x = X0 + double(c - f) * w;
                    if (const int d = campos_.decimal[k]; d > 0) {
                        const qsizetype punto = t.indexOf('.');
                        // The right edge of the decimal point is set at column d. With X0 = 700, w
                        // = 100 and d = 9 that edge is 1600, so if "12." measures 250 the number
                        // starts at 1350. A number without a point is measured as if one followed
                        // it, which lines up its units.
                        x = X0 + double(d - f) * w - o_.TextWidth(punto >= 0 ? t.left(punto + 1) : t + '.');
                    }
                    Texto(h, x, y, t);
                }
            } else {
                Texto(h, X0, y, s);
            }
            y += o_.TextHeight("A");
        }
        // The label, in 8 points of the font in force.
        h.etiqueta = "P." + QString::number(pagina) + QChar(64 + std::min(m, 0xffbf));
        const double antes = o_.FontSize;
        // Set before Texto, which copies the size from the output, and put back afterwards.
        o_.FontSize = 8 * factor_;
        h.etiquetaPuntos = o_.FontSize;
        Texto(h, 0.9 * m_.W, 0, h.etiqueta);
        o_.FontSize = antes;
    }

    // A font command changes the font of the lines after it; a box or a picture is added to
    // `h` when the page is drawn.
    void Comando(const LineaPagina& l, HojaMarca* h) {
        const QString& t = l.t;
        if (t.mid(1, 3).compare(QLatin1String("BOX"), Qt::CaseInsensitive) == 0) {
            if (h) Caja(l, *h);
            return;
        }
        if (t.mid(1, 7).compare(QLatin1String("PICTURE"), Qt::CaseInsensitive) == 0) {
            if (h) Imagen(l, *h);
            return;
        }
        // The whole command is upper-cased, so a font name reaches the output in capitals.
        QString u = t.trimmed().toUpper();
        if (u.endsWith(']')) u.chop(1);
        // The names are nine characters long with their equals sign: "[FONTSIZE=12]" splits into
        // "FONTSIZE=" and "12". A command with another name is ignored.
        const QString clave = u.mid(1, 9), valor = u.mid(10);
        if (clave == QLatin1String("FONTNAME=")) {
            if (!valor.isEmpty()) fuente_.nombre = valor;
        } else if (clave == QLatin1String("FONTSIZE=")) {
            const double v = Val(valor);
            // A size that is zero or not a number keeps the previous one.
            if (v > 0) fuente_.puntos = v;
        } else if (clave == QLatin1String("FONTBOLD=")) {
            fuente_.negrita = Val(valor) != 0;
        } else if (clave == QLatin1String("FONTITAL=")) {
            fuente_.cursiva = Val(valor) != 0;
        }
    }

    // Positions and sizes in commands are percentages of the output's scale, rounded to whole
    // units.
    double EnX(double v) const { return std::round(v * o_.ScaleWidth() / 100.0); }
    double EnY(double v) const { return std::round(v * o_.ScaleHeight() / 100.0); }

    void Caja(const LineaPagina& l, HojaMarca& h) {
        // The seven numbers are left, top, width, height, columns, rows and pen width; the first
        // four are percentages.
        const std::vector<double> v = Numeros(l.t.mid(5), 7, l, p_.archivo);
        const double x = EnX(v[0]), y = EnY(v[1]), w = EnX(v[2]), hh = EnY(v[3]);
        const double c = std::round(v[4]), r = std::round(v[5]);
        const int pluma = std::max(1, int(std::clamp(std::round(v[6]), 1.0, 1000.0)));
        auto caja = [&](double x1, double y1, double x2, double y2) {
            ElementoMarca e;
            e.tipo = ElementoMarca::Tipo::Caja;
            e.x = x1;
            e.y = y1;
            e.x2 = x2;
            e.y2 = y2;
            e.pluma = pluma;
            h.elementos.push_back(std::move(e));
        };
        const double pasoX = c >= 1 ? std::round(w / c) : 0, pasoY = r >= 1 ? std::round(hh / r) : 0;
        // A step of nothing (fewer units than half the columns or rows) is one box.
        if (pasoX <= 0 || pasoY <= 0) {
            caja(x, y, x + w, y + hh);
            return;
        }
        // The 10 units held back stop rounding from starting an extra box. A width of 1000 in 3
        // columns gives a step of 333 and starts at 0, 333 and 666; 999 would also lie inside the
        // width but exceeds 990.
        for (double xi = x; xi <= x + w - 10; xi += pasoX)
            for (double yi = y; yi <= y + hh - 10; yi += pasoY) caja(xi, yi, xi + w / c, yi + hh / r);
    }

    void Imagen(const LineaPagina& l, HojaMarca& h) {
        const qsizetype coma = l.t.indexOf(',', 9);
        // Without a comma there are no numbers, so this call always throws and the lines below can
        // rely on `coma`.
        if (coma < 0) Numeros(QString(), 4, l, p_.archivo);
        const QString nombre = l.t.mid(9, coma - 9).trimmed();
        const std::vector<double> v = Numeros(l.t.mid(coma + 1), 4, l, p_.archivo);
        // Only pictures of the picture folder: a name may not leave it.
        const QStringList partes = QDir::fromNativeSeparators(nombre).split('/');
        if (nombre.isEmpty() || QDir::isAbsolutePath(QDir::fromNativeSeparators(nombre)) || partes.contains(".."))
            throw ErrorVB(err::AccesoDenegado,
                          "Path/File access error: the picture " + nombre + " is not in " + p_.dirImagen + " (line " +
                              QString::number(l.numero) + " of " + p_.archivo + ")",
                          "Preview");
        const QString ruta = BuscaArchivo(p_.dirImagen + nombre);
        QImageReader lector(ruta);
        QImage img = lector.read();
        if (img.isNull())
            throw ErrorVB(err::ArchivoNoEncontrado,
                          "File not found: " + p_.dirImagen + nombre + " (line " + QString::number(l.numero) + " of " +
                              p_.archivo + ")",
                          "Preview");
        ElementoMarca e;
        e.tipo = ElementoMarca::Tipo::Imagen;
        e.x = EnX(v[0]);
        e.y = EnY(v[1]);
        e.x2 = e.x + EnX(v[2]);
        e.y2 = e.y + EnY(v[3]);
        // For a picture the text field carries the path it was read from.
        e.texto = ruta;
        e.imagen = std::move(img);
        h.elementos.push_back(std::move(e));
    }

    // Held by reference, so the request and the output must outlive the compositor.
    const PedidoMarca& p_;
    ObjSalida& o_;
    MaquetaMarca m_;
    int C_ = 90, R_ = 66;
    double factor_ = 1;
    Campos campos_;
    FuenteMarca fuente_;
};

}  // namespace

void PreparaSalida(ObjSalida& o) {
    if (o.EsImpresora()) {
        // The printer's scale is 2% larger than its size in twips, so percentages of it come out
        // slightly smaller on paper.
        o.Escala(0, 0, 1.02 * o.AnchoTwips(), 1.02 * o.AltoTwips());
    } else {
        o.Escala(0, 0, o.AnchoTwips(), o.AltoTwips());
        o.BackColor = RGBVB(255, 255, 255);
        o.Cls();
    }
}

MaquetaMarca ComponeMarca(const PedidoMarca& p, ObjSalida& o) { return Compositor(p, o).Compone(); }

void DibujaMarca(const MaquetaMarca& m, ObjSalida& o) {
    bool primera = true;
    for (const HojaMarca& h : m.hojas) {
        // The first sheet uses the page already open, so breaks go only between sheets. Other
        // outputs hold a single sheet and need none.
        if (!primera && o.EsImpresora()) o.NuevaPagina();
        primera = false;
        for (const ElementoMarca& e : h.elementos) {
            switch (e.tipo) {
            case ElementoMarca::Tipo::Texto:
                o.FontName = e.fuente;
                o.FontSize = e.puntos;
                o.FontBold = e.negrita;
                o.FontItalic = e.cursiva;
                o.ForeColor = 0;
                o.CurrentX = e.x;
                o.CurrentY = e.y;
                o.Imprime(e.texto);
                break;
            case ElementoMarca::Tipo::Caja:
                o.DrawWidth = e.pluma;
                o.Caja(e.x, e.y, e.x2, e.y2, 0);
                // Back to 1 so that a thick pen does not carry over to what is drawn next.
                o.DrawWidth = 1;
                break;
            case ElementoMarca::Tipo::Imagen: {
                // Both corners are converted to pixels and the size is taken from their
                // difference.
                const QRectF r(o.PxX(e.x), o.PxY(e.y), o.PxX(e.x2) - o.PxX(e.x), o.PxY(e.y2) - o.PxY(e.y));
                o.Mezcla(r, e.imagen, 255);
                break;
            }
            }
        }
    }
}

MaquetaMarca FiletoSalida(const PedidoMarca& p, ObjSalida& o, Interaccion& ui, const QString& ventana) {
    PunteroOcupado ocupado(ui);
    PreparaSalida(o);
    MaquetaMarca m = ComponeMarca(p, o);
    DibujaMarca(m, o);
    // Told after drawing, so the user sees the part that could be laid out along with the message.
    if (m.falla) ui.Mensaje(TextoError(ventana + ". FiletoSalida.", *m.falla), mb::Exclamation);
    return m;
}

QByteArray TextoTabulado(const QString& archivo) {
    const QStringList lineas = Lineas(archivo);
    std::vector<qsizetype> tabs;   // 0-based positions, ascending
    QString r;
    for (QString l : lineas) {
        // A header loses its mark and is treated as an ordinary line, so it appears once and is
        // not repeated by page.
        if (l.startsWith('@')) l.remove(0, 1);
        if (l.startsWith('&') || l.startsWith('[')) continue;
        if (l.startsWith('!')) {
            // Unlike on the page, "!*" changes nothing here: the tabs of the previous template
            // stay in force.
            if (l.size() >= 2 && l[1] == '*') continue;
            tabs.clear();
            // Starts at 1 because the first field needs no tab before it.
            for (qsizetype p = 1; p < l.size(); ++p)
                if (l[p] == '!') tabs.push_back(p);
            continue;
        }
        // From right to left, so an insertion does not move the positions still to come. The
        // template "!--!--!" gives tabs at 3 and 6, and "abcdefgh" becomes "abc", "def" and "gh"
        // with a tab between each.
        for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
            if (*it <= l.size()) l.insert(*it, '\t');
            else l += '\t';   // a short line still gets its tab
        r += l;
        r += QLatin1String("\r\n");
    }
    return A1252(r);
}

bool FiletoExcel(const QString& origen, const QString& destino, Interaccion& ui, const QString& ventana) {
    PunteroOcupado ocupado(ui);
    try {
        // The text is built in full before the destination is written, so a failure while reading
        // the source does not touch the destination, provided they are different files.
        GrabaArchivo(destino, TextoTabulado(origen));
        return true;
    } catch (const std::exception& e) {
        ui.Mensaje(TextoError(ventana + ". FiletoExcel.", e), mb::Exclamation);
        return false;
    }
}

}  // namespace kstr::rep
