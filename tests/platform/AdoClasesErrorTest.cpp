// The kinds of failure the database layer tells apart from the rest: a name the table or the
// record set lacks, and a null where a value is required, each keeping its number.
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;
using namespace kstr::ado;

namespace {

enum class Clase { Ninguna, SinColumna, Nulo, Otra };
struct Visto {
    Clase clase = Clase::Ninguna;
    long numero = 0;
};
Visto Falla(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorSinColumna& e) {
        return {Clase::SinColumna, e.Numero()};
    } catch (const ErrorNulo& e) {
        return {Clase::Nulo, e.Numero()};
    } catch (const ErrorVB& e) {
        return {Clase::Otra, e.Numero()};
    }
    return {};
}

TEST(AdoClasesError, MissingNamesAndNullsAreKindsOfTheirOwn) {
    QTemporaryDir dir;
    CreaBaseArchivo(dir.path() + "/h.mdb", "");
    Connection cnx;
    cnx.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.path() + "/h.mdb;Jet OLEDB:Database Password=;");
    cnx.Execute("CREATE TABLE T (A DOUBLE, B TEXT(9))");
    cnx.Execute("INSERT INTO T (A, B) VALUES (1, NULL)");
    Recordset rs;
    rs.Open("SELECT A, B FROM T", cnx);
    struct Caso {
        const char* que;
        std::function<void()> f;
        Clase clase;
        long numero;
    } casos[] = {
        {"a column the table lacks", [&] { Recordset r; r.Open("SELECT A, C FROM T", cnx); }, Clase::SinColumna, ado::err::FaltaParametro},
        {"in a condition", [&] { cnx.Execute("UPDATE T SET A = 2 WHERE C = 1"); }, Clase::SinColumna, ado::err::FaltaParametro},
        {"a field by name", [&] { (void)rs.Value("C"); }, Clase::SinColumna, ado::err::ElementoNoEncontrado},
        {"a field by index", [&] { (void)rs.Fields(5); }, Clase::SinColumna, ado::err::ElementoNoEncontrado},
        {"a required null", [&] { (void)Requerido(rs.Value("B"), "B"); }, Clase::Nulo, kstr::err::UsoNoValidoDeNull},
        {"a required value", [&] { EXPECT_EQ(Requerido(rs.Value("A"), "A").toDouble(), 1.0); }, Clase::Ninguna, 0},
        {"a missing table", [&] { Recordset r; r.Open("SELECT A FROM NOHAY", cnx); }, Clase::Otra, ado::err::ObjetoNoExiste},
        {"a syntax error", [&] { Recordset r; r.Open("SELECT A FROM T WHERE", cnx); }, Clase::Otra, ado::err::ErrorEnComando},
    };
    for (const Caso& c : casos) {
        const Visto v = Falla(c.f);
        EXPECT_EQ(v.clase, c.clase) << c.que;
        EXPECT_EQ(v.numero, c.numero) << c.que;
    }
}

}  // namespace
