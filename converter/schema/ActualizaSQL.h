#pragma once
// The upgrade of server catalogs of page "SQL": a 2012 catalog completed with the
// descriptions of the sixth and seventh language, and the steps by which the configuration
// of a 2005 or 2008 catalog is copied into a new 2012 one.
#include <QString>
#include <QStringList>
#include <vector>

namespace kstr {

namespace ado {
class Connection;
}

// One description column a 2012 catalog may lack.
struct ColumnaIdioma {
    QString tabla, columna, tipo;
    // "ALTER TABLE <tabla> ADD <columna> <tipo>".
    QString Sentencia() const;
};
// The twelve columns, in the order they are added: AXCDesc6, AXCDesc7, CARDesc6 ... PRODesc7.
const std::vector<ColumnaIdioma>& ColumnasIdioma2012();

// Adds to the catalog open on `cnx` each of the twelve columns its table lacks (names
// compared case aside), one statement each, in order; a table that has some of them is
// completed. Answers the statements run. A statement the server refuses is thrown (ErrorVB)
// after the ones before it ran.
QStringList AgregaIdiomas2012(ado::Connection& cnx);

// Where a configuration table's rows come from in the copy of an old catalog.
enum class OrigenCopia { Anterior, Modelo };
struct PasoCopia {
    QString tabla;
    OrigenCopia origen;
};
// The copy steps of the configuration, in order, for old version `version` (2005 or 2008):
// every table from the old catalog, INS a second time from the model; AXC and ESP from the
// old catalog only for 2008 (2005 takes them from the model and from CXP afterwards).
std::vector<PasoCopia> PasosCopiaConf(int version);

}  // namespace kstr
