#include "analysis/pareto/ParetoLProc.h"

#include "core/base/Rutinas.h"
#include "core/db/LecturaCatalogo.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <memory>

namespace kstr {

bool EsColumnaFija(const QString& clave) {
    const QString k = clave.trimmed().toUpper();
    return k == "FECHA" || k == "TURNO" || k == "OPERADOR" || k == "BITACORA";
}

QString ClaveParetoL(GrafParmRec& g, const EstadoHoja& h, int colAbs) {
    if (colAbs >= 1 && colAbs <= h.NumColumnas()) {
        const ColCarac& c = h.Columnas[size_t(colAbs)];
        const QString a = c.Anali.trimmed();
        if (a != "V" && a != "A") g.ParetoClave = c.Clave.trimmed();
    }
    if (!EsColumnaFija(g.ParetoClave)) {
        bool hay = false;
        for (int i = 1; i <= h.NumColumnas(); ++i) hay = hay || h.Columnas[size_t(i)].Clave.trimmed() == g.ParetoClave.trimmed();
        if (!hay && h.NumColumnas() >= 1) g.ParetoClave = h.Columnas[1].Clave.trimmed();
    }
    if (g.NivelAgrupaIni < 1) g.NivelAgrupaIni = 1;
    if (g.NivelAgrupaFin > 14) g.NivelAgrupaFin = 14;
    return EsColumnaFija(g.ParetoClave) ? g.ParetoClave.trimmed().toUpper() : g.ParetoClave.trimmed();
}

QString ParteClave(const QVariant& v, bool fecha, int a, int b) {
    const QString t = fecha ? v.toDateTime().toString("yyyy-MM-dd") : NullVacio(v).trimmed() + QString(10, ' ');
    if (b < a) return QString();
    return t.mid(a - 1, b - a + 1);
}

PasoParetoL PasoRecordsetL(ado::Recordset& rs, const QString& campoValor, const QString& campoClave) {
    return [&rs, campoValor, campoClave](const std::function<void(const QVariant&, const QVariant&)>& fila) {
        const int iv = rs.IndiceCampo(campoValor), ic = rs.IndiceCampo(campoClave);
        if (iv < 0 || ic < 0) return;
        if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
        for (; !rs.Eof(); rs.MoveNext()) fila(rs.Value(iv), rs.Value(ic));
    };
}

namespace {
bool Vacio(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}
}  // namespace

ClavesParetoL AcumulaClaves(const PasoParetoL& paso, bool numerico, bool fecha, int a, int b) {
    ClavesParetoL k;
    QHash<QString, int> indice;
    paso([&](const QVariant& valor, const QVariant& clave) {
        if (Vacio(valor) || Vacio(clave)) return;
        double x = 1;
        if (numerico) {
            x = valor.typeId() == QMetaType::Double ? valor.toDouble() : ValNum(valor.toString());
        }
        const QString parte = ParteClave(clave, fecha, a, b);
        auto it = indice.constFind(parte);
        int i;
        if (it == indice.constEnd()) {
            i = int(k.Parte.size());
            indice.insert(parte, i);
            k.Parte.push_back(parte);
            k.Cantidad.push_back(0);
        } else {
            i = it.value();
        }
        k.Cantidad[size_t(i)] += x;
        k.Total += x;
    });
    return k;
}

std::vector<CategoriaPareto> CategoriasL(const ClavesParetoL& k, const BuscaClave& busca, const QString& otros) {
    const int distintas = int(k.Parte.size());
    const bool juntas = distintas > kCategoriasLista;
    std::vector<CategoriaPareto> cat(size_t(std::min(distintas, kCategoriasLista) + 1));
    for (int i = 0; i < distintas; ++i) {
        const int m = std::min(i + 1, kCategoriasLista);
        CategoriaPareto& c = cat[size_t(m)];
        const DatoClave d = busca ? busca(k.Parte[size_t(i)].trimmed()) : DatoClave{k.Parte[size_t(i)], 0};
        if (m < kCategoriasLista || !juntas) c.Nombre = d.Desc;
        else c.Nombre = otros;
        c.Cantidad += k.Cantidad[size_t(i)];
        c.Costo += k.Cantidad[size_t(i)] * d.Costo;
    }
    return cat;
}

BuscaClave BuscaCatalogo(ado::Connection& cnxConf, const ColCarac& col, const QString& producto,
                         const QString& maquina, int idioma) {
    const QString n = QString::number(std::clamp(idioma, 1, 7));
    auto mapa = std::make_shared<QHash<QString, DatoClave>>();
    const QString lista = col.Catal.trimmed();
    if (!lista.isEmpty()) {
        ado::Recordset rs;
        rs.Open("SELECT AXCCLAVE, AXCDESC" + n + ", AXCVALOR FROM AXC WHERE AXCTABLA = ?", cnxConf, {lista});
        for (; !rs.Eof(); rs.MoveNext())
            mapa->insert(TextoCampo(rs.Value(0)), {TextoCampo(rs.Value(1), false), NumeroCampo(rs.Value(2)).value_or(0)});
        rs.Close();
        return [mapa](const QString& parte) {
            auto it = mapa->constFind(parte);
            return it == mapa->constEnd() ? DatoClave{parte, 0} : it.value();
        };
    }
    // Descriptions, then the costs by precedence of their keys.
    auto desc = std::make_shared<QHash<QString, QString>>();
    {
        ado::Recordset rs;
        rs.Open("SELECT CARCLAVE, CARDESC" + n + " FROM CAR", cnxConf);
        for (; !rs.Eof(); rs.MoveNext()) desc->insert(TextoCampo(rs.Value(0)), TextoCampo(rs.Value(1), false));
    }
    const QString p = producto.trimmed(), m = maquina.trimmed();
    auto costo = std::make_shared<QHash<QString, std::pair<int, double>>>();
    {
        ado::Recordset rs;
        rs.Open("SELECT CXPCARAC, CXPPRODU, CXPMAQUI, CXPCOSTO FROM CXP WHERE (CXPPRODU = ? OR CXPPRODU = ?) "
                "AND (CXPMAQUI = ? OR CXPMAQUI = ?)",
                cnxConf, {p, "***", m, "***"});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString cp = TextoCampo(rs.Value(1)), cm = TextoCampo(rs.Value(2));
            // Precedence: own keys, machine "***", product "***", both.
            const int orden = cp == p && cm == m ? 0 : cp == p ? 1 : cm == m ? 2 : 3;
            const QString clave = TextoCampo(rs.Value(0));
            auto it = costo->find(clave);
            const double v = NumeroCampo(rs.Value(3)).value_or(0);
            if (it == costo->end()) costo->insert(clave, {orden, v});
            else if (orden < it->first) *it = {orden, v};
        }
    }
    return [desc, costo](const QString& parte) {
        DatoClave d{parte, 0};
        if (auto it = desc->constFind(parte); it != desc->constEnd()) d.Desc = it.value();
        if (auto it = costo->constFind(parte); it != costo->constEnd()) d.Costo = it->second;
        return d;
    };
}

}  // namespace kstr
