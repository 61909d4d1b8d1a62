// Rebuilding an embedded file into a fresh one: columns go by name, the password follows, and
// a failure or a file in use leaves the original as it was.
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Reconstruccion.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

QString Cadena(const QString& ruta, const QString& clave = QString()) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + ruta + ";Jet OLEDB:Database Password=" + clave + ";";
}

QStringList Filas(const QString& cadena, const QString& sql) {
    Connection c;
    c.Open(cadena);
    Recordset rs;
    QStringList r;
    for (rs.Open(sql, c); !rs.Eof(); rs.MoveNext()) {
        QStringList v;
        for (int i = 0; i < rs.FieldCount(); ++i) v << rs.Value(i).toString();
        r << v.join("|");
    }
    return r;
}

void Crea(const QString& ruta, const QString& clave, const QStringList& sentencias) {
    CreaBaseArchivo(ruta, clave);
    Connection c;
    c.Open(Cadena(ruta, clave));
    for (const QString& s : sentencias) c.Execute(s);
}

struct Reconstruccion : ::testing::Test {
    QTemporaryDir dir;
    QString viejo = dir.path() + "/KSTR2012.MDB", nuevo = dir.path() + "/KSTRNVA.MDB",
            plantilla = dir.path() + "/VACIA.MDB";
    // The new structure: A keyed, with a column the old file lacks; B as it was.
    void Plantilla() {
        QFile::remove(plantilla);
        Crea(plantilla, "", {"CREATE TABLE A (K TEXT PRIMARY KEY, X INTEGER, Y TEXT, Z TEXT DEFAULT 'nuevo')",
                         "CREATE TABLE B (K TEXT, V DOUBLE)"});
    }
};

}  // namespace

TEST_F(Reconstruccion, ColumnsGoByNameAndThePasswordFollows) {
    // The old A has its columns in another order and lacks Z.
    Crea(viejo, "clave-1",
         {"CREATE TABLE A (Y TEXT, K TEXT PRIMARY KEY, X INTEGER)", "INSERT INTO A VALUES ('y1', 'k1', 1)",
          "INSERT INTO A VALUES ('y2', 'k2', 2)", "CREATE TABLE B (K TEXT, V DOUBLE)", "INSERT INTO B VALUES ('b', 2.5)"});
    Plantilla();
    QStringList vistas;
    bool avisado = false;
    ReemplazaPorCopia(viejo, "clave-1", plantilla, nuevo, {"A", "B"}, [&](const QString& t) { vistas << t; },
                      [&] { avisado = QFileInfo::exists(nuevo); });
    EXPECT_EQ(vistas, (QStringList{"A", "B"}));
    EXPECT_TRUE(avisado);
    EXPECT_FALSE(QFileInfo::exists(nuevo));
    EXPECT_EQ(Filas(Cadena(viejo, "clave-1"), "SELECT K, X, Y, Z FROM A ORDER BY K"),
              (QStringList{"k1|1|y1|nuevo", "k2|2|y2|nuevo"}));
    EXPECT_EQ(Filas(Cadena(viejo, "clave-1"), "SELECT K, V FROM B"), QStringList{"b|2.5"});
    try {
        Filas(Cadena(viejo, "otra"), "SELECT 1");
        ADD_FAILURE() << "opened with another password";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), ado::err::ClaveIncorrecta);
    }
}

TEST_F(Reconstruccion, AFailureOrAFileInUseLeavesTheOriginal) {
    struct Caso {
        const char* nombre;
        QStringList viejas;
        long numero;       // 0: any number
        bool abierto;      // another connection holds the old file
        const char* dice;  // what the message names
    } casos[] = {
        {"a column the new table lacks",
         {"CREATE TABLE A (K TEXT PRIMARY KEY, X INTEGER, W TEXT)", "INSERT INTO A VALUES ('k', 1, 'w')",
          "CREATE TABLE B (K TEXT, V DOUBLE)"},
         0, false, "(A)"},
        {"a table the old file lacks", {"CREATE TABLE A (K TEXT PRIMARY KEY, X INTEGER)", "INSERT INTO A VALUES ('k', 1)"},
         ado::err::ObjetoNoExiste, false, "has no table B"},
        {"the old file in use",
         {"CREATE TABLE A (K TEXT PRIMARY KEY, X INTEGER)", "INSERT INTO A VALUES ('k', 1)", "CREATE TABLE B (K TEXT, V DOUBLE)"},
         ado::err::ArchivoEnUso, true, "in use"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(viejo);
        QFile::remove(nuevo);
        Crea(viejo, "", c.viejas);
        Plantilla();
        const QStringList antes = Filas(Cadena(viejo), "SELECT * FROM A");
        Connection otra;
        if (c.abierto) otra.Open(Cadena(viejo));
        try {
            ReemplazaPorCopia(viejo, "", plantilla, nuevo, {"A", "B"});
            ADD_FAILURE() << "no failure";
        } catch (const ErrorVB& e) {
            if (c.numero) {
                EXPECT_EQ(e.Numero(), c.numero) << e.what();
            }
            EXPECT_TRUE(e.Descripcion().contains(c.dice)) << e.what();
        }
        otra.Close();
        EXPECT_EQ(Filas(Cadena(viejo), "SELECT * FROM A"), antes);
        // A work file is made only once the old file is held, and then keeps none of its rows.
        ASSERT_EQ(QFileInfo::exists(nuevo), !c.abierto);
        if (!c.abierto) {
            EXPECT_EQ(Filas(Cadena(nuevo), "SELECT count(*) FROM A"), QStringList{"0"});
        }
    }
}
