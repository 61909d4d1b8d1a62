/*
 * Builds the schema statements and the copy plan for bringing a configuration database to 2012.
 * AgregaIdiomas2012 adds the listed language columns that are missing and returns the statements
 * it ran, so a second call adds nothing.
 */
#include "converter/schema/ActualizaSQL.h"

#include "converter/schema/MigraMDBaSQL.h"
#include "platform/ado/Connection.h"

namespace kstr {

QString ColumnaIdioma::Sentencia() const { return "ALTER TABLE " + tabla + " ADD " + columna + " " + tipo; }

const std::vector<ColumnaIdioma>& ColumnasIdioma2012() {
    // Two columns for each of six tables, such as AXCDesc6 NVARCHAR(40). Entries of one table must
    // stay together, because AgregaIdiomas2012 rereads the existing columns when the table name
    // changes.
    static const std::vector<ColumnaIdioma> c = [] {
        std::vector<ColumnaIdioma> r;
        const std::pair<const char*, int> tablas[] = {{"AXC", 40}, {"CAR", 40}, {"EST", 30},
                                                      {"FRM", 30}, {"MAQ", 30}, {"PRO", 40}};
        for (const auto& [t, ancho] : tablas)
            for (int i : {6, 7})
                r.push_back({t, QString(t) + "Desc" + QString::number(i), "NVARCHAR(" + QString::number(ancho) + ")"});
        return r;
    }();
    return c;
}

QStringList AgregaIdiomas2012(ado::Connection& cnx) {
    QStringList hechas;
    QString tabla;
    QStringList tiene;
    for (const ColumnaIdioma& c : ColumnasIdioma2012()) {
        if (c.tabla != tabla) {
            tabla = c.tabla;
            tiene.clear();
            for (const auto& i : cnx.Columnas(tabla)) tiene << i.nombre.toUpper();
        }
        if (tiene.contains(c.columna.toUpper())) continue;
        cnx.Execute(c.Sentencia());
        hechas << c.Sentencia();
    }
    return hechas;
}

std::vector<PasoCopia> PasosCopiaConf(int version) {
    std::vector<PasoCopia> r;
    for (const QString& t : TablasConfiguracion()) {
        // These two are copied only from version 2008. INS gets two steps, first the earlier
        // database and then the model.
        if ((t == "AXC" || t == "ESP") && version != 2008) continue;
        r.push_back({t, OrigenCopia::Anterior});
        if (t == "INS") r.push_back({t, OrigenCopia::Modelo});
    }
    return r;
}

}  // namespace kstr
