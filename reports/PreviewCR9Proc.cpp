/*
 * Turns a report definition and a selection tree into SQL with bound values, then lays the
 * resulting rows out on A4 pages. ArmaConsulta checks the size of the trees and lets Arma write
 * text and values side by side; Paginador opens the result. It measures the columns once and, with
 * a fixed number of rows per page, finds a page by moving the record set. That one cursor is
 * shared by Existe, Dibuja and the two writers, so they position it anew before reading, while
 * TextoCelda reads whatever row is current. Definitions live in a registry keyed by upper-case
 * name.
 */
#include "reports/PreviewCR9Proc.h"

#include "reports/PaginaVista.h"

#include "platform/ErrorVB.h"
#include "platform/ado/Criterio.h"
#include "platform/ado/Error.h"

#include <QFile>
#include <QPainter>
#include <QFontMetricsF>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kstr::rep {

namespace {

// Placed after a text's last character, a bound of this many blanks compares like the text
// without its trailing blanks against any key of the catalog.
const QString kRelleno(64, QLatin1Char(' '));

// Built on first use, so a definition can be registered during static initialisation. A map keeps
// its elements in place, so pointers from BuscaDefinicion stay valid as more definitions are
// added.
std::map<QString, Definicion>& Registro() {
    static std::map<QString, Definicion> r;
    return r;
}

QString SinBlancosFinales(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s;
}

// A LIKE pattern that matches `texto` literally ("!" escapes).
QString Literal(const QString& texto) {
    QString r;
    for (QChar c : texto) {
        // "50%" becomes "50!%" and "a!b" becomes "a!!b". The escape character must be the one
        // named in Arma's ESCAPE clause.
        if (c == '%' || c == '_' || c == '!') r += '!';
        r += c;
    }
    return r;
}

// Appends the condition for one node to `sql` and its values to `p`. The markers are positional,
// so the left part must be written completely before the right one. Joined parts get their own
// parentheses: A and B come out as "(A) AND (B)", which keeps the tree's grouping whatever the
// precedence of the operators. It recurses, so the caller has to run CompruebaTamano first.
void Arma(const Definicion& d, const Seleccion& s, QString& sql, QVariantList& p) {
    using T = Seleccion::Tipo;
    switch (s.tipo) {
    case T::Todo:
        sql += "1 = 1";
        return;
    case T::No:
        sql += "NOT (";
        Arma(d, s.partes.at(0), sql, p);
        sql += ")";
        return;
    case T::Y:
    case T::O:
        sql += "(";
        Arma(d, s.partes.at(0), sql, p);
        sql += s.tipo == T::Y ? ") AND (" : ") OR (";
        Arma(d, s.partes.at(1), sql, p);
        sql += ")";
        return;
    default:
        break;
    }
    const Columna* c = d.Busca(s.campo);
    if (!c) throw ErrorVB(3265, "No encontré el campo " + s.campo, "Reporte");
    const QString col = c->Sql();
    if (s.tipo == T::Empieza || s.tipo == T::Contiene) {
        sql += "COALESCE(" + col + ", '') LIKE ? ESCAPE '!'";
        const QString lit = Literal(s.valor.toString());
        p << QVariant(s.tipo == T::Empieza ? lit + "%" : "%" + lit + "%");
        return;
    }
    // The operator is pasted into the SQL as text, so one outside the list must stop here. Values
    // go through markers instead.
    if (!Operadores().contains(s.op)) throw ErrorVB(5, "Operador no válido " + s.op, "Reporte");
    if (c->tipo != 'T') {
        sql += col + " " + s.op + " ?";
        p << s.valor;
        return;
    }
    // Text: trailing blanks aside. The bounds of a range keep to the bare column, so that the
    // catalog's key indexes serve the range and the order.
    const QString v = SinBlancosFinales(s.valor.toString());
    // A NULL field meets neither range bound, whereas the COALESCE in the last branch makes it
    // count as an empty text.
    if (s.op == ">=") {
        sql += col + " >= ?";
        p << QVariant(v);
    } else if (s.op == "<=") {
        sql += col + " <= ?";
        p << QVariant(v + kRelleno);
    } else {
        sql += "RTRIM(COALESCE(" + col + ", '')) " + s.op + " ?";
        p << QVariant(v);
    }
}

// Refuses a selection that nests deeper or holds more conditions than a criterion may,
// walking it without recursion before anything recurses along it.
void CompruebaTamano(const Seleccion& s) {
    std::vector<std::pair<const Seleccion*, int>> pila{{&s, 0}};
    int terminos = 0;
    while (!pila.empty()) {
        // The root has depth 0 and a child one more than its parent. Joining and negating nodes
        // count towards the total just as comparisons do, and a tree exactly at either limit
        // passes.
        const auto [n, hondo] = pila.back();
        pila.pop_back();
        if (hondo > ado::kAnidadoMaximo)
            throw ErrorVB(ado::err::ArgumentoInvalido,
                          "La selección anida más de " + QString::number(ado::kAnidadoMaximo) + " niveles", "Reporte");
        if (++terminos > ado::kTerminosMaximo)
            throw ErrorVB(ado::err::ArgumentoInvalido,
                          "La selección tiene más de " + QString::number(ado::kTerminosMaximo) + " condiciones",
                          "Reporte");
        for (const Seleccion& h : n->partes) pila.push_back({&h, hondo + 1});
    }
}

}  // namespace

// The default member destruction would recurse once per level and could exhaust the stack on a
// deep tree. Here the children are moved to a heap list first; a node taken from that list hands
// over its own children before it dies, so its destructor finds nothing left to do.
Seleccion::~Seleccion() {
    std::vector<Seleccion> resto;
    for (Seleccion& h : partes) resto.push_back(std::move(h));
    partes.clear();
    while (!resto.empty()) {
        Seleccion n = std::move(resto.back());
        resto.pop_back();
        for (Seleccion& h : n.partes) resto.push_back(std::move(h));
        n.partes.clear();
    }
}

const Columna* Definicion::Busca(const QString& campo) const {
    for (const Columna& c : columnas)
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const QStringList& Operadores() {
    static const QStringList ops{"=", "<", ">", "<=", ">=", "<>"};
    return ops;
}

// Neither the field nor the operator is checked when a leaf is built; Arma does that when the
// query is put together.
Seleccion Seleccion::Compara(const QString& campo, const QString& op, const QVariant& valor) {
    Seleccion s;
    s.tipo = Tipo::Compara;
    s.campo = campo;
    s.op = op;
    s.valor = valor;
    return s;
}
Seleccion Seleccion::Empieza(const QString& campo, const QString& texto) {
    // The "=" merely fills the operator: Arma handles this kind before it looks at `op`.
    Seleccion s = Compara(campo, "=", texto);
    s.tipo = Tipo::Empieza;
    return s;
}
Seleccion Seleccion::Contiene(const QString& campo, const QString& texto) {
    Seleccion s = Compara(campo, "=", texto);
    s.tipo = Tipo::Contiene;
    return s;
}
Seleccion Seleccion::No(Seleccion a) {
    Seleccion s;
    s.tipo = Tipo::No;
    s.partes.push_back(std::move(a));
    return s;
}
Seleccion Seleccion::Y(Seleccion a, Seleccion b) {
    // An empty side adds no condition, so the other is returned alone. Two empty sides give an
    // empty selection, for which ArmaConsulta writes no WHERE.
    if (a.Vacia()) return b;
    if (b.Vacia()) return a;
    Seleccion s;
    s.tipo = Tipo::Y;
    s.partes.push_back(std::move(a));
    s.partes.push_back(std::move(b));
    return s;
}
// Empty sides are kept here, unlike in Y: an empty selection matches everything and is written "1
// = 1", so the whole OR matches everything too. Dropping it would narrow the result.
Seleccion Seleccion::O(Seleccion a, Seleccion b) {
    Seleccion s;
    s.tipo = Tipo::O;
    s.partes.push_back(std::move(a));
    s.partes.push_back(std::move(b));
    return s;
}

Consulta ArmaConsulta(const Definicion& d, const Seleccion& s, const std::vector<Orden>& orden) {
    Consulta q;
    QStringList cols;
    // The columns are selected in the order of the definition, and the cell code relies on it:
    // column c of a row is described by columnas[c].
    for (const Columna& c : d.columnas) cols << c.Sql();
    q.sql = "SELECT " + cols.join(", ") + " FROM " + d.desde;
    // Both trees are measured before they are joined, because copying them into Y recurses just as
    // Arma does.
    CompruebaTamano(s);
    if (d.propia) CompruebaTamano(*d.propia);
    const Seleccion todo = d.propia ? Seleccion::Y(*d.propia, s) : s;
    if (!todo.Vacia()) {
        q.sql += " WHERE ";
        Arma(d, todo, q.sql, q.parametros);
    }
    QStringList por;
    // Rows of one group have to arrive together for Dibuja to blank the repeats, so the group
    // columns lead the order. The limit covers a group count larger than the number of columns.
    for (int g = 0; g < std::min<int>(d.grupos, int(d.columnas.size())); ++g) por << d.columnas[size_t(g)].Sql();
    for (const Orden& o : orden) {
        const Columna* c = d.Busca(o.campo);
        if (!c) throw ErrorVB(3265, "No encontré el campo " + o.campo, "Reporte");
        por << c->Sql() + (o.descendente ? " DESC" : "");
    }
    if (!por.isEmpty()) q.sql += " ORDER BY " + por.join(", ");
    return q;
}

Encabezados EncabezadosDe(const Definicion& d, const std::function<QString(const QString&)>& formula) {
    std::array<QString, 4> t;
    for (size_t i = 0; i < 4; ++i) {
        const QString& e = d.encabezado[i];
        if (!(e.startsWith("{@") && e.endsWith('}'))) {
            t[i] = e;
            continue;
        }
        // "{@COMPA}" has 8 characters; skipping 2 and taking 8 - 3 = 5 leaves "COMPA".
        QString v = formula(e.mid(2, e.size() - 3));
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
        t[i] = v;
    }
    return {t[0], t[1], t[2], t[3]};
}

// ------------------------------------------------------------------ pages

namespace {
constexpr double kMargen = 36;       // points around the page
constexpr double kCabecera = 112;    // top of the column headings
constexpr double kPie = 40;          // room kept under the last row
}  // namespace

// The query runs here, and Medidas then fixes orientation, letter and rows per page for the life
// of the object. `d` is held by reference and must outlive it.
Paginador::Paginador(const Definicion& d, Encabezados e, ado::Connection& cnx, const Consulta& q)
    : d_(d), e_(std::move(e)) {
    rs_.Open(q.sql, cnx, q.parametros);
    Medidas();
}

void Paginador::Medidas() {
    // Widths in characters of an average letter; landscape when the
    // columns do not fit upright, then a smaller letter down to 5 points, then cut.
    std::vector<double> car;
    double total = 0;
    for (const Columna& c : d_.columnas) {
        // The wider of data and heading counts, capped at 40 and 12 characters, plus 1.5 for the
        // gap: 8 characters of data under a 20-character heading give 12 + 1.5 = 13.5.
        const double n = std::max<double>(std::min(c.caracteres, 40), std::min<int>(int(c.titulo.size()), 12)) + 1.5;
        car.push_back(n);
        total += n;
    }
    // Depends on apaisado_ through Ancho: 595 - 72 = 523 points upright and 842 - 72 = 770 once
    // the flag is set. That is why it is a function called anew and not a stored value.
    auto util = [this] { return Ancho() - 2 * kMargen; };
    letra_ = 8;
    constexpr double kLetra = 0.62;   // an average letter of a key, in points a point of size
    // At 8 points a character takes 4.96, so 105 characters (520.8 points) stay upright and 106
    // (525.76) turn the page.
    apaisado_ = total * letra_ * kLetra > util();
    // For 200 characters the letter becomes 770 / 124, about 6.2 points. From about 248 characters
    // on it stays at 5.
    if (apaisado_) letra_ = std::max(5.0, std::min(8.0, util() / (total * kLetra)));
    // Once the letter is at its floor the second term rules: 300 characters get 770 / 300, about
    // 2.57 points each instead of 3.1, so the columns still end at the margin and Dibuja cuts the
    // texts.
    const double k = std::min(letra_ * kLetra, util() / total);
    anchos_.clear();
    for (double n : car) anchos_.push_back(n * k);
    // Upright at 8 points: 842 - 36 - 40 - 112 - 14.4 = 639.6 points, divided by 11.6 a row, gives
    // 55 rows. The line height must match `alto` in Dibuja. At least one row is kept, since this
    // number is also a divisor.
    filasPagina_ = std::max(1, int((Alto() - kMargen - kPie - kCabecera - letra_ * 1.8) / (letra_ * 1.45)));
}

// Tries to reach the first row of page n: with 55 rows a page, page 3 exists if there is a row
// after the first 110. This moves the shared cursor.
bool Paginador::Existe(int n) {
    if (n < 1) return false;
    if (n == 1) return true;
    rs_.MoveFirst();
    rs_.Move(long(n - 1) * filasPagina_);
    return !rs_.Eof();
}

int Paginador::PaginasConocidas() const {
    if (!rs_.TodoLeido()) return -1;
    auto& rs = const_cast<ado::Recordset&>(rs_);
    const long filas = rs.RecordCount();
    // Rounds up: 56 rows at 55 a page give 110 / 55 = 2. No rows would give 0, raised to 1 because
    // an empty report still has its heading page.
    return std::max(1, int((filas + filasPagina_ - 1) / filasPagina_));
}

int Paginador::Paginas() {
    if (!rs_.TodoLeido()) {
        rs_.MoveLast();
    }
    return PaginasConocidas();
}

// Needs the cursor on a row. NULL shows as empty text. With 2 decimals 1234.5 becomes "1234.50";
// with -1 it stays "1234.5", up to 12 significant digits. The decimals apply to floating values;
// integers take the default path.
QString Paginador::TextoCelda(int c) {
    const QVariant& v = rs_.Value(c);
    if (!v.isValid() || v.isNull()) return QString();
    const int decimales = d_.columnas[size_t(c)].decimales;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return decimales >= 0 ? QString::number(v.toDouble(), 'f', decimales) : QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDateTime:
        return v.toDateTime().toString("d/MM/yyyy");
    default:
        return v.toString();
    }
}

// Draws headings, rows and page number for page n and positions the cursor itself, so pages can be
// drawn in any order. A page beyond the last row gets its headings and no rows.
void Paginador::Dibuja(int n, ObjSalida& o) {
    o.Escala(0, 0, Ancho(), Alto());
    o.ForeColor = RGBVB(0, 0, 0);
    o.DrawWidth = 1;
    o.FontName = "Arial";
    // `alinea` says what x means: 0 the left edge, 1 the centre, 2 the right edge. The font is set
    // first because TextWidth measures with the current one. A text 100 points wide centred on
    // 297.5 starts at 247.5.
    auto texto = [&o](double x, double y, const QString& s, double pts, bool negrita, int alinea = 0) {
        o.FontSize = pts;
        o.FontBold = negrita;
        const double w = alinea ? o.TextWidth(s) : 0;
        o.CurrentX = alinea == 1 ? x - w / 2 : alinea == 2 ? x - w : x;
        o.CurrentY = y;
        o.Imprime(s);
    };
    const double centro = Ancho() / 2;
    texto(kMargen, kMargen, e_.compania, 9, true);
    texto(centro, kMargen + 18, e_.titulo1, 12, true, 1);
    texto(centro, kMargen + 36, e_.titulo2, 10, false, 1);
    texto(kMargen, kMargen + 56, e_.titulo3, 8, false);

    // Headings and their rule.
    double x = kMargen;
    for (size_t i = 0; i < d_.columnas.size(); ++i) {
        // The cutting loop below measures before texto sets any font, so size and weight must
        // already be those of the heading.
        o.FontSize = letra_;
        o.FontBold = true;
        QString t = d_.columnas[i].titulo;
        while (t.size() > 1 && o.TextWidth(t) > anchos_[i] - 2) t.chop(1);
        const bool numero = d_.columnas[i].tipo == 'N';
        texto(numero ? x + anchos_[i] - 2 : x, kCabecera, t, letra_, true, numero ? 2 : 0);
        x += anchos_[i];
    }
    const double alto = letra_ * 1.45;
    double y = kCabecera + letra_ * 1.6;
    o.Linea(kMargen, y, Ancho() - kMargen, y);
    y += 2;

    // Rows of the page.
    o.FontSize = letra_;
    // The headings left the font bold. The cells are measured and painted with what is set here.
    o.FontBold = false;
    rs_.MoveFirst();
    if (n > 1) rs_.Move(long(n - 1) * filasPagina_);
    // The cells go straight to the surface's painter in one font (a recording surface takes
    // them call by call).
    QPainter* pintor = o.Registro ? nullptr : o.Pintor();
    std::optional<QFontMetricsF> m;
    if (pintor) {
        // Font and pen are set once for the whole page, as the cells bypass Imprime, and the
        // metrics come from the painter's own device so that widths fit its resolution.
        pintor->setFont(o.FuenteQt());
        pintor->setPen(ColorQt(o.ForeColor));
        m.emplace(o.FuenteQt(), pintor->device());
    }
    // The group values of the row above: a value repeated under it is left blank.
    const size_t grupos = size_t(std::clamp<int>(d_.grupos, 0, int(d_.columnas.size())));
    QStringList previos;
    for (int f = 0; f < filasPagina_ && !rs_.Eof(); ++f, rs_.MoveNext()) {
        x = kMargen;
        QStringList grupo;
        // `previos` is empty on the first row of a page, so the group values are printed again at
        // the top of each page.
        bool igual = !previos.isEmpty();
        for (size_t g = 0; g < grupos; ++g) grupo << TextoCelda(int(g));
        for (size_t i = 0; i < d_.columnas.size(); ++i) {
            QString t = TextoCelda(int(i));
            if (i < grupos) {
                // Once an outer group differs, the inner ones are shown even when equal: after (A,
                // 1), the row (B, 1) prints both values. `grupo` keeps the full texts, so a
                // blanked cell still compares correctly with the next row.
                igual = igual && grupo[qsizetype(i)] == previos[qsizetype(i)];
                if (igual) t.clear();
            }
            const double w = anchos_[i] - 2;
            if (t.isEmpty()) {
                x += anchos_[i];
                continue;
            }
            // No letter is wider than the size itself: short texts need no measuring.
            if (t.size() * letra_ > w && o.TextWidth(t) > w) {
                // Cut to the width (halving the excess first keeps long texts cheap).
                while (t.size() > 1 && o.TextWidth(t) > w) t.chop(std::max<qsizetype>(1, (t.size() - int(w / (letra_ * 0.6))) / 2));
            }
            const bool numero = d_.columnas[i].tipo == 'N';
            if (pintor) {
                const double px = numero ? o.PxX(x + w) - m->horizontalAdvance(t) : o.PxX(x);
                // drawText expects the baseline while y is the top of the row, hence the ascent.
                // Numbers start their own width to the left of the column's right edge.
                pintor->drawText(QPointF(px, o.PxY(y) + m->ascent()), t);
            } else {
                texto(numero ? x + w : x, y, t, letra_, false, numero ? 2 : 0);
            }
            x += anchos_[i];
        }
        previos = grupo;
        y += alto;
    }
    texto(centro, Alto() - kMargen, QString("- %1 -").arg(n), 8, false, 1);
}

// Page 1 exists even without rows, so an empty report still gives one page. The new page is
// started before drawing from page 2 on, which avoids a blank sheet at the end.
int EscribePDF(Paginador& p, const QString& archivo) {
    int paginas = 0;
    ImprimePDF(archivo, QPageSize::A4, p.Apaisado(), [&](ObjSalida& o) {
        for (int n = 1; p.Existe(n); ++n) {
            if (n > 1) o.NuevaPagina();
            p.Dibuja(n, o);
            ++paginas;
        }
    });
    return paginas;
}

long EscribeTSV(Paginador& p, const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ErrorVB(75, "No puedo escribir " + archivo, "Reporte");
    // A tab or line break inside a value would shift columns or split the row. Each is replaced
    // one for one, so "\r\n" becomes two blanks.
    auto limpia = [](QString s) {
        for (QChar& c : s)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return s;
    };
    QStringList t;
    for (const Columna& c : p.Def().columnas) t << limpia(c.titulo);
    f.write((t.join('\t') + '\n').toUtf8());
    ado::Recordset& filas = p.Filas();
    long cuenta = 0;
    // Starts from the first row whatever page was drawn last. Group values are written on every
    // row, since the blanking of repeats belongs to Dibuja. The count leaves out the heading line.
    for (filas.MoveFirst(); !filas.Eof(); filas.MoveNext(), ++cuenta) {
        t.clear();
        for (int c = 0; c < filas.FieldCount(); ++c) t << limpia(p.TextoCelda(c));
        f.write((t.join('\t') + '\n').toUtf8());
    }
    if (f.error() != QFileDevice::NoError) throw ErrorVB(75, "No puedo escribir " + archivo, "Reporte");
    return cuenta;
}

// Registering a name again, in whatever case, overwrites the stored definition in place, so
// pointers already handed out see the new content.
void RegistraDefinicion(const Definicion& d) { Registro()[d.nombre.toUpper()] = d; }

const Definicion* BuscaDefinicion(const QString& nombre) {
    auto it = Registro().find(nombre.toUpper());
    return it == Registro().end() ? nullptr : &it->second;
}

}  // namespace kstr::rep
