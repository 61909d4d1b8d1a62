#pragma once
// Fixtures of the customer reports made from their rules: the customer calendar ROL.TXT
// (weeks begin on Saturday, week 1 holds 1 January, the month of a week is that of its last
// day; eleven comma-separated items a line).
#include "core/base/Rutinas.h"
#include "reports/CalendarioCliente.h"

#include <QDate>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{\n";
    for (const QString& s : l) *os << "  \"" << s.toStdString() << "\"\n";
    *os << "}";
}
QT_END_NAMESPACE

namespace kstr::test {

inline QStringList LineasRol(int desde, int hasta) {
    struct Sem {
        int anio, mes, num;
        QDate ini, fin;
    };
    std::vector<Sem> semanas;
    for (int a = desde; a <= hasta; ++a) {
        const QDate fin = cli::InicioAnioRol(a + 1);
        int n = 1;
        for (QDate d = cli::InicioAnioRol(a); d < fin; d = d.addDays(7), ++n)
            semanas.push_back({a, d.addDays(6).month(), n, d, d.addDays(6)});
    }
    auto primero = [&](int a, int mesDesde) {
        for (const Sem& s : semanas)
            if (s.anio == a && s.mes >= mesDesde) return s.ini;
        return QDate();
    };
    auto ultimo = [&](int a, int mesHasta) {
        QDate r;
        for (const Sem& s : semanas)
            if (s.anio == a && s.mes <= mesHasta) r = s.fin;
        return r;
    };
    QStringList l;
    for (const Sem& s : semanas) {
        const int q = (s.mes - 1) / 3 * 3 + 1;
        const QDate items[] = {s.ini,          s.fin,           primero(s.anio, s.mes), ultimo(s.anio, s.mes),
                               primero(s.anio, q), ultimo(s.anio, q + 2), primero(s.anio, 1), ultimo(s.anio, 12)};
        QStringList x{QString::number(s.anio), QString::number(s.mes), QString::number(s.num)};
        for (const QDate& d : items) x << FechaCorta(d);
        l << x.join(",");
    }
    return l;
}

}  // namespace kstr::test
