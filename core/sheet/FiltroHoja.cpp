#include "core/sheet/FiltroHoja.h"

#include "core/base/Rutinas.h"
#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

namespace kstr {

namespace {

[[noreturn]] void Rechaza(const QString& que) {
    throw ErrorVB(ado::err::ErrorEnComando, "The filter is not accepted: " + que, "kstr");
}

bool EsNombre(QChar c, bool primero) { return c.isLetter() || c == '_' || (!primero && c.isDigit()); }

}  // namespace

QStringList ColumnasDeLista(const QString& camposHoja) {
    QStringList r;
    for (const QString& c : camposHoja.split(',', Qt::SkipEmptyParts)) r << TablaSQLReverse(c.trimmed());
    return r;
}

CondicionFiltro TraduceFiltro(const QString& filtro, const QStringList& columnas, const QString& tipo) {
    CondicionFiltro r;
    const QString f = filtro;
    QStringList partes;
    int nivel = 0;
    qsizetype i = 0;
    auto constante = [&](const QVariant& v) {
        partes << "?";
        r.params << v;
    };
    while (i < f.size()) {
        const QChar c = f[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == '(' || c == ')') {
            nivel += c == '(' ? 1 : -1;
            if (nivel < 0) Rechaza("a ')' without its '('");
            partes << QString(c);
            ++i;
        } else if (QString("=<>!").contains(c)) {
            qsizetype j = i + 1;
            while (j < f.size() && QString("=<>").contains(f[j])) ++j;
            QString op = f.mid(i, j - i);
            if (op == "!=") op = "<>";
            if (!QStringList{"=", "<>", "<", ">", "<=", ">="}.contains(op)) Rechaza("the operator " + op);
            partes << op;
            i = j;
        } else if (c == '\'' || c == '"') {
            QString texto;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= f.size()) Rechaza("a text without its closing quote");
                if (f[j] == c) {
                    if (j + 1 < f.size() && f[j + 1] == c) {
                        texto += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                texto += f[j];
            }
            constante(texto);
            i = j + 1;
        } else if (c == '#') {
            const qsizetype j = f.indexOf('#', i + 1);
            if (j < 0) Rechaza("a date without its closing '#'");
            const QDateTime d = FechaDeTexto(f.mid(i + 1, j - i - 1));
            if (!d.isValid()) Rechaza("the date " + f.mid(i, j - i + 1));
            constante(d);
            i = j + 1;
        } else if (c.isDigit() || (c == '.' && i + 1 < f.size() && f[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < f.size() && (f[j].isDigit() || f[j] == '.')) ++j;
            if (j < f.size() && (f[j] == 'e' || f[j] == 'E')) {
                qsizetype k = j + 1;
                if (k < f.size() && (f[k] == '+' || f[k] == '-')) ++k;
                if (k < f.size() && f[k].isDigit()) {
                    j = k;
                    while (j < f.size() && f[j].isDigit()) ++j;
                }
            }
            bool ok = false;
            const double x = f.mid(i, j - i).toDouble(&ok);
            if (!ok) Rechaza("the number " + f.mid(i, j - i));
            constante(x);
            i = j;
        } else if (c == '-' && i + 1 < f.size() && (f[i + 1].isDigit() || f[i + 1] == '.')) {
            partes << "-";
            ++i;
        } else if (EsNombre(c, true) || c == '[') {
            QString nombre;
            if (c == '[') {
                const qsizetype j = f.indexOf(']', i + 1);
                if (j < 0) Rechaza("a '[' without its ']'");
                nombre = f.mid(i + 1, j - i - 1);
                i = j + 1;
            } else {
                qsizetype j = i;
                while (j < f.size() && EsNombre(f[j], false)) ++j;
                nombre = f.mid(i, j - i);
                i = j;
            }
            const QString palabra = nombre.toUpper();
            if (c != '[' && QStringList{"AND", "OR", "NOT", "LIKE", "IS", "NULL"}.contains(palabra)) {
                partes << palabra;
                continue;
            }
            qsizetype k = 0;
            while (k < columnas.size() && columnas[k].compare(nombre, Qt::CaseInsensitive) != 0) ++k;
            if (k >= columnas.size()) Rechaza("the sheet has no column " + nombre);
            partes << CampoSQL(tipo, columnas[k]);
        } else {
            Rechaza(QString("the character ") + c);
        }
    }
    if (nivel != 0) Rechaza("a '(' without its ')'");
    r.sql = partes.join(' ');
    return r;
}

}  // namespace kstr
