#include "platform/ado/Criterio.h"

#include "platform/ado/Error.h"
#include "platform/ado/Fecha.h"

#include <QDateTime>
#include <QRegularExpression>

namespace kstr::ado {

namespace {

bool EsNumero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool Nulo(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }

[[noreturn]] void Malo(const QString& detalle) {
    Lanza(err::ArgumentoInvalido,
          "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another. (" +
              detalle + ")");
}

}  // namespace

int ComparaValores(const QVariant& a, const QVariant& b) {
    bool na = Nulo(a), nb = Nulo(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (EsNumero(a) && EsNumero(b)) {
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (EsNumero(a) || EsNumero(b)) {
        bool ok1, ok2;
        double x = a.toString().trimmed().toDouble(&ok1), y = b.toString().trimmed().toDouble(&ok2);
        if (EsNumero(a)) x = a.toDouble(), ok1 = true;
        if (EsNumero(b)) y = b.toDouble(), ok2 = true;
        if (ok1 && ok2) return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        QDateTime x = a.typeId() == QMetaType::QDateTime ? a.toDateTime() : FechaDeTexto(a.toString());
        QDateTime y = b.typeId() == QMetaType::QDateTime ? b.toDateTime() : FechaDeTexto(b.toString());
        if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct Criterio::Nodo {
    enum Tipo { Y, O, No, Compara, EsNulo } tipo;
    std::shared_ptr<const Nodo> a, b;
    int columna = -1;
    QString op;
    QVariant valor;
    QRegularExpression patron;
};

namespace {

using NodoP = std::shared_ptr<const Criterio::Nodo>;

class Analizador {
public:
    Analizador(const QString& t, const std::function<int(const QString&)>& c) : t_(t), col_(c) {}

    NodoP Todo() {
        NodoP n = Expresion();
        Blancos();
        if (p_ < t_.size()) Malo("unexpected text at position " + QString::number(p_ + 1));
        return n;
    }

private:
    void Blancos() {
        while (p_ < t_.size() && t_[p_].isSpace()) ++p_;
    }
    bool Palabra(const char* w) {
        Blancos();
        QString pw = QString::fromLatin1(w);
        if (t_.mid(p_, pw.size()).compare(pw, Qt::CaseInsensitive) != 0) return false;
        qsizetype fin = p_ + pw.size();
        if (fin < t_.size() && (t_[fin].isLetterOrNumber() || t_[fin] == '_')) return false;
        p_ = fin;
        return true;
    }
    void Nuevo() {
        if (++nodos_ > kTerminosMaximo)
            Malo("more than " + QString::number(kTerminosMaximo) + " conditions");
    }
    void Entra() {
        if (++anidado_ > kAnidadoMaximo)
            Malo("brackets and NOT nested more than " + QString::number(kAnidadoMaximo) + " deep");
    }

    NodoP Expresion() {
        NodoP n = Termino();
        while (Palabra("OR")) {
            Nuevo();
            auto o = std::make_shared<Criterio::Nodo>();
            o->tipo = Criterio::Nodo::O;
            o->a = n;
            o->b = Termino();
            n = o;
        }
        return n;
    }
    NodoP Termino() {
        NodoP n = Factor();
        while (Palabra("AND")) {
            Nuevo();
            auto o = std::make_shared<Criterio::Nodo>();
            o->tipo = Criterio::Nodo::Y;
            o->a = n;
            o->b = Factor();
            n = o;
        }
        return n;
    }
    NodoP Factor() {
        if (Palabra("NOT")) {
            Entra();
            auto o = std::make_shared<Criterio::Nodo>();
            o->tipo = Criterio::Nodo::No;
            o->a = Factor();
            --anidado_;
            return o;
        }
        Blancos();
        if (p_ < t_.size() && t_[p_] == '(') {
            Entra();
            ++p_;
            NodoP n = Expresion();
            Blancos();
            if (p_ >= t_.size() || t_[p_] != ')') Malo("missing ')'");
            ++p_;
            --anidado_;
            return n;
        }
        return Comparacion();
    }
    QString Nombre() {
        Blancos();
        if (p_ < t_.size() && t_[p_] == '[') {
            qsizetype f = t_.indexOf(']', p_);
            if (f < 0) Malo("missing ']'");
            QString n = t_.mid(p_ + 1, f - p_ - 1);
            p_ = f + 1;
            return n;
        }
        qsizetype i = p_;
        while (p_ < t_.size() && (t_[p_].isLetterOrNumber() || t_[p_] == '_' || t_[p_] == '.' || t_[p_] == ':'))
            ++p_;
        if (i == p_) Malo("a field name was expected at position " + QString::number(i + 1));
        return t_.mid(i, p_ - i);
    }
    QVariant Valor() {
        Blancos();
        if (p_ >= t_.size()) Malo("a value was expected");
        QChar c = t_[p_];
        if (c == '\'' || c == '"') {
            QString s;
            ++p_;
            for (;;) {
                if (p_ >= t_.size()) Malo("unterminated text");
                if (t_[p_] == c) {
                    if (p_ + 1 < t_.size() && t_[p_ + 1] == c) {
                        s += c;
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                s += t_[p_++];
            }
            return s;
        }
        if (c == '#') {
            qsizetype f = t_.indexOf('#', p_ + 1);
            if (f < 0) Malo("unterminated date");
            QString s = t_.mid(p_ + 1, f - p_ - 1).trimmed();
            p_ = f + 1;
            QDateTime d = FechaDeTexto(s);
            if (!d.isValid()) {
                static const QRegularExpression us(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)");
                auto m = us.match(s);
                if (m.hasMatch())
                    d = QDateTime(QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt()),
                                  QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()));
            }
            if (!d.isValid()) Malo("bad date #" + s + "#");
            return d;
        }
        if (Palabra("NULL")) return QVariant();
        if (Palabra("TRUE")) return QVariant(true);
        if (Palabra("FALSE")) return QVariant(false);
        qsizetype i = p_;
        if (p_ < t_.size() && (t_[p_] == '-' || t_[p_] == '+')) ++p_;
        while (p_ < t_.size() && (t_[p_].isDigit() || t_[p_] == '.' || t_[p_] == 'e' || t_[p_] == 'E' ||
                                  ((t_[p_] == '-' || t_[p_] == '+') && (t_[p_ - 1] == 'e' || t_[p_ - 1] == 'E'))))
            ++p_;
        bool ok = false;
        double v = t_.mid(i, p_ - i).toDouble(&ok);
        if (!ok) Malo("bad value at position " + QString::number(i + 1));
        return v;
    }
    NodoP Comparacion() {
        QString nombre = Nombre();
        int c = col_(nombre);
        if (c < 0) Malo("no field named '" + nombre + "'");
        auto n = std::make_shared<Criterio::Nodo>();
        n->columna = c;
        if (Palabra("IS")) {
            bool no = Palabra("NOT");
            if (!Palabra("NULL")) Malo("NULL expected after IS");
            n->tipo = Criterio::Nodo::EsNulo;
            if (!no) return n;
            auto o = std::make_shared<Criterio::Nodo>();
            o->tipo = Criterio::Nodo::No;
            o->a = n;
            return o;
        }
        if (NodoP lista = Lista(c)) return lista;
        n->tipo = Criterio::Nodo::Compara;
        Blancos();
        static const char* ops[] = {"<=", ">=", "<>", "=", "<", ">"};
        for (const char* o : ops) {
            QString s = QString::fromLatin1(o);
            if (t_.mid(p_, s.size()) == s) {
                n->op = s;
                p_ += s.size();
                break;
            }
        }
        if (n->op.isEmpty()) {
            if (Palabra("LIKE")) n->op = "LIKE";
            else Malo("comparison expected after '" + nombre + "'");
        }
        n->valor = Valor();
        if (n->op == "LIKE") {
            QString pat = n->valor.toString(), re;
            for (QChar ch : pat) {
                if (ch == '*' || ch == '%') re += ".*";
                else if (ch == '?' || ch == '_') re += ".";
                else re += QRegularExpression::escape(QString(ch));
            }
            n->patron = QRegularExpression(QRegularExpression::anchoredPattern(re),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
        }
        if (n->op == "=" && Nulo(n->valor)) n->tipo = Criterio::Nodo::EsNulo;
        return n;
    }

    // "[NOT] IN (v, ...)" after a field: the comparisons with each value joined by OR in a
    // balanced tree (so long lists stay shallow in the SQL too), negated after NOT; nullptr,
    // with the position kept, when no list follows.
    NodoP Lista(int c) {
        const qsizetype guarda = p_;
        const bool no = Palabra("NOT");
        if (!Palabra("IN")) {
            p_ = guarda;
            return nullptr;
        }
        Blancos();
        if (p_ >= t_.size() || t_[p_] != '(') Malo("'(' expected after IN");
        ++p_;
        std::vector<NodoP> valores;
        for (;;) {
            Nuevo();
            auto e = std::make_shared<Criterio::Nodo>();
            e->columna = c;
            e->op = "=";
            e->valor = Valor();
            e->tipo = Nulo(e->valor) ? Criterio::Nodo::EsNulo : Criterio::Nodo::Compara;
            valores.push_back(e);
            Blancos();
            if (p_ < t_.size() && t_[p_] == ',') {
                ++p_;
                continue;
            }
            if (p_ < t_.size() && t_[p_] == ')') {
                ++p_;
                break;
            }
            Malo("',' or ')' expected in the list of IN");
        }
        while (valores.size() > 1) {
            std::vector<NodoP> pares;
            for (size_t i = 0; i < valores.size(); i += 2) {
                if (i + 1 == valores.size()) {
                    pares.push_back(valores[i]);
                    break;
                }
                auto o = std::make_shared<Criterio::Nodo>();
                o->tipo = Criterio::Nodo::O;
                o->a = valores[i];
                o->b = valores[i + 1];
                pares.push_back(o);
            }
            valores.swap(pares);
        }
        if (!no) return valores.front();
        auto o = std::make_shared<Criterio::Nodo>();
        o->tipo = Criterio::Nodo::No;
        o->a = valores.front();
        return o;
    }

    const QString& t_;
    const std::function<int(const QString&)>& col_;
    qsizetype p_ = 0;
    int anidado_ = 0, nodos_ = 0;
};

bool Evalua(const Criterio::Nodo& n, const std::function<QVariant(int)>& f) {
    switch (n.tipo) {
    case Criterio::Nodo::Y: return Evalua(*n.a, f) && Evalua(*n.b, f);
    case Criterio::Nodo::O: return Evalua(*n.a, f) || Evalua(*n.b, f);
    case Criterio::Nodo::No: return !Evalua(*n.a, f);
    case Criterio::Nodo::EsNulo: return Nulo(f(n.columna));
    case Criterio::Nodo::Compara: {
        const QVariant v = f(n.columna);
        if (Nulo(v) || Nulo(n.valor)) return false;
        if (n.op == "LIKE") {
            QString s = v.typeId() == QMetaType::QDateTime ? TextoFecha(v.toDateTime()) : v.toString();
            return n.patron.match(s).hasMatch();
        }
        int c = ComparaValores(v, n.valor);
        if (n.op == "=") return c == 0;
        if (n.op == "<>") return c != 0;
        if (n.op == "<") return c < 0;
        if (n.op == ">") return c > 0;
        if (n.op == "<=") return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

}  // namespace

Criterio Criterio::Analiza(const QString& texto, const std::function<int(const QString&)>& columna) {
    Criterio c;
    if (texto.trimmed().isEmpty()) return c;
    Analizador a(texto, columna);
    c.raiz_ = a.Todo();
    return c;
}

bool Criterio::Cumple(const std::function<QVariant(int)>& valor) const { return !raiz_ || Evalua(*raiz_, valor); }

namespace {
QString EnSql(const Criterio::Nodo& n, const std::function<QString(int)>& nombre, QVariantList& params) {
    switch (n.tipo) {
    case Criterio::Nodo::Y:
    case Criterio::Nodo::O: {
        // One side after the other, so the markers take their values in text order.
        const QString a = EnSql(*n.a, nombre, params);
        const QString b = EnSql(*n.b, nombre, params);
        return "(" + a + (n.tipo == Criterio::Nodo::Y ? " AND " : " OR ") + b + ")";
    }
    case Criterio::Nodo::No: return "(NOT " + EnSql(*n.a, nombre, params) + ")";
    case Criterio::Nodo::EsNulo: return "(" + nombre(n.columna) + " IS NULL)";
    case Criterio::Nodo::Compara:
        if (n.op == "LIKE") {
            QString p = n.valor.toString();
            p.replace('*', '%').replace('?', '_');
            params << p;
        } else {
            params << n.valor;
        }
        return "(" + nombre(n.columna) + " " + n.op + " ?)";
    }
    return QString();
}
}  // namespace

QString Criterio::Sql(const std::function<QString(int)>& nombre, QVariantList& params) const {
    return raiz_ ? EnSql(*raiz_, nombre, params) : QString();
}

std::vector<ClaveOrden> AnalizaOrden(const QString& texto, const std::function<int(const QString&)>& columna) {
    std::vector<ClaveOrden> r;
    for (QString parte : texto.split(',', Qt::SkipEmptyParts)) {
        parte = parte.trimmed();
        if (parte.isEmpty()) continue;
        bool desc = false;
        if (parte.endsWith(" DESC", Qt::CaseInsensitive)) desc = true, parte.chop(5);
        else if (parte.endsWith(" ASC", Qt::CaseInsensitive)) parte.chop(4);
        parte = parte.trimmed();
        if (parte.startsWith('[') && parte.endsWith(']')) parte = parte.mid(1, parte.size() - 2);
        int c = columna(parte);
        if (c < 0) Malo("no field named '" + parte + "'");
        r.push_back({c, desc});
    }
    return r;
}

}  // namespace kstr::ado
