#include "analysis/pareto/ParetoProc.h"

#include "core/base/Rutinas.h"
#include "platform/ado/Recordset.h"

#include <climits>
#include <cmath>

namespace kstr {

namespace {

bool Vacio(const QVariant* v) {
    if (!v || !v->isValid() || v->isNull()) return true;
    return v->typeId() == QMetaType::QString && v->toString().trimmed().isEmpty();
}

double Numero(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return ValNum(v.toString());
}

bool Fuera(QChar limite, double x, double lie, double lse) {
    if (limite == 'B') return x < lie || x > lse;
    if (limite == 'S') return x > lse;
    if (limite == 'I') return x < lie;
    return false;
}

QChar Letra(const QString& t) {
    const QString r = t.trimmed();
    return r.size() == 1 ? r[0] : QChar();
}

bool Rechazo(const QVariant& v) { return v.toString().trimmed().left(1).toUpper() == "R"; }

// A column's limit history with its dates as milliseconds, newest first: a date compares at
// the cost of a number.
struct Vigencia {
    qint64 Desde;
    double LIE, LSE;
};
std::vector<Vigencia> Vigencias(const std::vector<HistEsp>& hist) {
    std::vector<Vigencia> v;
    for (const HistEsp& e : hist) v.push_back({e.Fecha.isValid() ? e.Fecha.toMSecsSinceEpoch() : LLONG_MIN, e.LimInfE, e.LimSupE});
    return v;
}
// The entry in force at `ms`: the first not later than it.
const Vigencia* EnVigor(const std::vector<Vigencia>& v, qint64 ms) {
    for (const Vigencia& e : v)
        if (e.Desde <= ms) return &e;
    return nullptr;
}

}  // namespace

PasoFilas PasoFilasRecordset(ado::Recordset& rs, const EstadoHoja& h) {
    return [&rs, &h](const std::function<void(const FilaPareto&)>& fila) {
        const int n = h.NumColumnas();
        std::vector<int> campo(size_t(n + 1), -1);
        for (int j = 1; j <= n; ++j) campo[size_t(j)] = rs.IndiceCampo(h.Columnas[size_t(j)].Clave.trimmed());
        const int iFecha = rs.IndiceCampo("FECHA");
        FilaPareto f;
        f.Valor.assign(size_t(n + 1), nullptr);
        if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) {
            f.Fecha = iFecha >= 0 ? rs.Value(iFecha).toDateTime() : QDateTime();
            for (int j = 1; j <= n; ++j) f.Valor[size_t(j)] = campo[size_t(j)] >= 0 ? &rs.Value(campo[size_t(j)]) : nullptr;
            fila(f);
        }
    };
}

double CuentaValor(const ColCarac& c, const QVariant& v, bool totales, double lie, double lse) {
    return CuentaValor(Letra(c.Anali), Letra(c.Limit), v, totales, lie, lse);
}

double CuentaValor(QChar a, QChar limite, const QVariant& v, bool totales, double lie, double lse) {
    if (a == 'L') return 0;
    if (a == 'D') return Rechazo(v) ? 1 : 0;
    if (totales) {
        if (a == 'A') {
            const double x = std::floor(Numero(v));
            return x > 0 && std::isfinite(x) ? x : 0;   // a negative count adds nothing
        }
        if (a != 'V') return 0;
    }
    return Fuera(limite, Numero(v), lie, lse) ? 1 : 0;
}

std::vector<CategoriaPareto> CuentaPareto(const PasoFilas& paso, const ParamPareto& p) {
    const EstadoHoja& h = *p.Hoja;
    const int n = h.NumColumnas();
    const bool totales = p.Modo.trimmed() == "T";
    std::vector<CategoriaPareto> cat(size_t(n + 1));
    std::vector<bool> elegida(size_t(n + 1), false);
    std::vector<bool> limites(size_t(n + 1), false);
    std::vector<QChar> anali(size_t(n + 1)), limite(size_t(n + 1));
    for (int j = 1; j <= n; ++j) {
        const ColCarac& c = h.Columnas[size_t(j)];
        elegida[size_t(j)] = p.ListaColumnas.contains("?" + c.Clave.trimmed() + " ");
        const QString a = c.Anali.trimmed();
        anali[size_t(j)] = Letra(c.Anali), limite[size_t(j)] = Letra(c.Limit);
        limites[size_t(j)] = a != "L" && a != "D" && !(totales && a == "A");
        cat[size_t(j)].Nombre = c.Desc[size_t(std::clamp(p.Idioma, 1, 7))].left(32);
    }
    std::vector<std::vector<Vigencia>> vigencias(size_t(n + 1));
    for (int j = 1; j <= n && size_t(j) < h.TablaSpecs.Columna.size(); ++j)
        vigencias[size_t(j)] = Vigencias(h.TablaSpecs.Columna[size_t(j)]);
    paso([&](const FilaPareto& f) {
        if (p.ColAbs < 1 || p.ColAbs >= int(f.Valor.size()) || Vacio(f.Valor[size_t(p.ColAbs)])) return;
        const qint64 ms = f.Fecha.isValid() ? f.Fecha.toMSecsSinceEpoch() : LLONG_MIN;
        for (int j = 1; j <= n; ++j) {
            const QVariant* v = f.Valor[size_t(j)];
            if (!elegida[size_t(j)] || Vacio(v)) continue;
            double lie = 0, lse = 1;
            if (limites[size_t(j)]) {
                if (const Vigencia* e = EnVigor(vigencias[size_t(j)], ms)) lie = e->LIE, lse = e->LSE;
            }
            const double x = CuentaValor(anali[size_t(j)], limite[size_t(j)], *v, totales, lie, lse);
            if (x > 0) cat[size_t(j)].Cantidad += x;
        }
    });
    for (int j = 1; j <= n; ++j) cat[size_t(j)].Costo = cat[size_t(j)].Cantidad * h.Columnas[size_t(j)].Costo;
    return cat;
}

}  // namespace kstr
