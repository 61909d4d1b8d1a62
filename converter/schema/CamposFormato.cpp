/*
 * Prepares a format's columns in two passes over the catalog: CamposFormato reads them with one
 * query, then AnalisisColumnas adds the analysis kind with up to four lookups per column. Both
 * keep element 0 of the vector as a placeholder, so real columns start at index 1.
 */
#include "converter/schema/CamposFormato.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace kstr {

int16_t LargoDeAncho(const QVariant& cxfAncho) {
    if (cxfAncho.isNull() || !cxfAncho.isValid()) return 9;
    bool ok = false;
    const int a = cxfAncho.toInt(&ok);
    return ok && a == 2 ? 14 : ok && a == 3 ? 30 : 9;
}

std::vector<ColCarac> CamposFormato(ado::Connection& conf, const QString& formato) {
    std::vector<ColCarac> r(1);
    ado::Recordset rs;
    rs.Open("Select CXFCARAC,CXFPOSIC,CXFANCHO from CXF, CAR where CXFFORMA=? and CXFCARAC=CARCLAVE order by CXFPOSIC",
            conf, {formato});
    for (; !rs.Eof(); rs.MoveNext()) {
        ColCarac c;
        c.Clave = rs.Value(0).toString().trimmed();
        const QVariant a = rs.Value(2);
        c.Ancho = int16_t(a.isNull() ? 1 : a.toInt());
        c.Largo = LargoDeAncho(a);
        r.push_back(c);
    }
    return r;
}

QString AnalisisCxp(ado::Connection& conf, const QString& producto, const QString& maquina, const QString& clave) {
    // The order decides: a row for (product, "***") hides one for ("***", machine). A row found
    // with an empty CXPANALI also ends the search and gives an empty text, not "L".
    const std::pair<QString, QString> pares[] = {{producto, maquina}, {producto, "***"}, {"***", maquina}, {"***", "***"}};
    for (const auto& [p, m] : pares) {
        ado::Recordset rs;
        rs.Open("Select CXPCARAC,CXPANALI from CXP where CXPPRODU=? and CXPMAQUI=? and CXPCARAC=?", conf, {p, m, clave});
        if (!rs.Eof()) return rs.Value(1).toString().left(1);
    }
    return "L";
}

void AnalisisColumnas(ado::Connection& conf, std::vector<ColCarac>& columnas, const QString& producto,
                      const QString& maquina) {
    for (size_t i = 1; i < columnas.size(); ++i)
        columnas[i].Anali = AnalisisCxp(conf, producto, maquina, columnas[i].Clave);
}

}  // namespace kstr
