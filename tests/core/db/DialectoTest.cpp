// SQL pieces by database kind: the server texts as the suite sends them, and the embedded
// engine's forms run on a real file.
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "platform/ClaveHash.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kstr;

namespace {
std::string S(const QString& s) { return s.toStdString(); }
const QDateTime kMarzo(QDate(2012, 3, 5), QTime(14, 7, 9));
}  // namespace

TEST(Dialecto, NamesDatesTypesAndCleanUpByKind) {
    struct Caso { QString obtenido, esperado; } casos[] = {
        {CampoSQL(kJet4, "PESO"), "[PESO]"},
        {CampoSQL(kSqlServer, "PESO"), "[PESO]"},
        {CampoSQL(kSybase9, "PESO"), "[PESO]"},
        {CampoSQL(kInformix10, "PESO"), "PESO"},
        {CampoSQL("[ORACLE]", "PESO"), ""},
        {TablaSQL(kJet4, "Datos"), "[Datos]"},
        {TablaSQL(kSqlServer, "Datos_F_M_P"), "[Datos_F_M_P]"},
        {TablaSQL(kSybase9, "Datos_F_M_P"), "Datos_F_M_P"},
        {TablaSQL(kInformix10, "Datos_PESO_M1_P1"), "datos_peso_m1_p1"},
        {TablaSQL("", "x"), ""},
        {TablaSQLReverse("[x"), "x"},
        {TablaSQLReverse("x]"), "x"},
        {TablaSQLReverse("[]"), ""},
        {TablaSQLReverse("[[a]]"), "[a]"},
        {FechaHoraSQL(kSqlServer, kMarzo, kMarzo), "'20120305 14:07:09'"},
        {FechaHoraSQLIso(kSqlServer, kMarzo, kMarzo), "'2012-03-05 14:07:09'"},
        {FechaHoraSQL(kSybase9, kMarzo, kMarzo), "'2012-03-05 14:07:09'"},
        {FechaHoraSQL("[OTRO]", kMarzo, kMarzo), "'2012-03-05 14:07:09'"},
        {FechaHoraSQL(kInformix10, kMarzo, kMarzo, "dd/mm/yyyy"), "'05/03/2012 14:07:09'"},
        {FechaHoraSQL(kJet4, kMarzo, kMarzo), "'2012-03-05 14:07:09'"},
        {FechaHoraSQL(kSqlServer, kMarzo, QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0))), "'20120305 00:00:00'"},
        {TipoCampo(kJet4, "V", 9), "DOUBLE"},
        {TipoCampo(kJet4, "A", 30), "DOUBLE"},
        {TipoCampo(kJet4, "D", 9), "TEXT(14)"},
        {TipoCampo(kJet4, "D", 14), "TEXT(14)"},
        {TipoCampo(kJet4, "L", 30), "TEXT(30)"},
        {TipoCampo(kSqlServer, "V", 9), "FLOAT"},
        {TipoCampo(kSqlServer, "D", 9), "NVARCHAR(14)"},
        {TipoCampo(kInformix10, "D", 30), "NVARCHAR(30)"},
        {TipoCampo(kSybase9, "A", 14), "DOUBLE"},
        {TipoCampo(kSybase9, "D", 14), "VARCHAR(14)"},
        {TipoCampo("[X]", "V", 9), ""},
        {LimpiaCampo("D.INT"), "D:INT"},
        {LimpiaCampo("turno"), "Xturno"},
        {LimpiaCampo("A[1]"), "A_1_"},
        {LimpiaCampo(" n "), "NXX   "},
        {LimpiaCampo("FECHA"), "XFECHA"},
        {LimpiaCampo("flags"), "Xflags"},
        {LimpiaCampo("A!B`C "), "A_B_C "},
        {LimpiaCampo("PESO"), "PESO"},
        {SelectTop(kSqlServer, 1, "N,Fecha from [Datos_F_M_P] order by N Desc"),
         "Select Top 1 N,Fecha from [Datos_F_M_P] order by N Desc"},
        {SelectTop(kJet4, 1, "N,Fecha from [Datos] order by N Desc"), "Select N,Fecha from [Datos] order by N Desc LIMIT 1"},
    };
    for (const auto& k : casos) EXPECT_EQ(S(k.obtenido), S(k.esperado));
}

TEST(Dialecto, GroupingKeyByKind) {
    GrafParmRec g;
    g.ColEstrato = "FECHA";
    g.NivelAgrupaIni = 1;
    g.NivelAgrupaFin = 7;
    EXPECT_EQ(S(ExprAgrupa(kSqlServer, g)), "substring(convert(nchar,FECHA,120),1,7)");
    EXPECT_EQ(S(ExprAgrupa(kSybase9, g)), "substring(convert(char,FECHA,120),1,7)");
    EXPECT_EQ(S(ExprAgrupa(kInformix10, g)), "substr(TO_CHAR(FECHA),1,7)");
    g.ColEstrato = "LOTE";
    g.NivelAgrupaIni = 3;
    g.NivelAgrupaFin = 5;
    EXPECT_EQ(S(ExprAgrupa(kSqlServer, g)), "substring(convert(nchar,[LOTE]),3,3)");
    EXPECT_EQ(S(ExprAgrupa(kSybase9, g)), "substring(convert(char,[LOTE]),3,3)");
    EXPECT_EQ(S(ExprAgrupa(kInformix10, g)), "substr(LOTE,3,3)");
    EXPECT_EQ(S(ExprAgrupa("[X]", g)), "");
}

TEST(Dialecto, EmbeddedFormsRunOnARealFile) {
    CosteHashReducido(true);
    QTemporaryDir dir;
    ado::CreaBaseArchivo(dir.path() + "/h.mdb", "");
    ado::Connection c;
    ConexionRec r;
    c.Open(ConnStr(r, kJet4, dir.path() + "/h.mdb"));
    c.Execute("CREATE TABLE " + TablaSQL(kJet4, "Datos") + " (N INTEGER PRIMARY KEY, FECHA DATETIME, " +
              CampoSQL(kJet4, "LOTE") + " " + TipoCampo(kJet4, "D", 14) + ", " + CampoSQL(kJet4, "PESO") + " " +
              TipoCampo(kJet4, "V", 9) + ")");
    struct Fila { QDateTime f; const char* lote; double peso; } filas[] = {
        {QDateTime(QDate(2012, 2, 28), QTime(23, 59, 59)), "AB123", 1},
        {QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)), "AB124", 2},
        {QDateTime(QDate(2012, 3, 5), QTime(15, 0, 0)), "CD900", 3},
        {QDateTime(QDate(2012, 11, 1), QTime(6, 0, 0)), "CD901", 4},
    };
    for (const auto& f : filas) c.Execute("INSERT INTO [Datos] (FECHA, LOTE, PESO) VALUES (?, ?, ?)", {f.f, f.lote, f.peso});
    auto valores = [&](const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString();
        return r.join(",");
    };
    EXPECT_EQ(S(valores("SELECT N FROM [Datos] WHERE FECHA >= " + FechaHoraSQL(kJet4, kMarzo, kMarzo) + " AND FECHA < " +
                        FechaHoraSQLIso(kJet4, QDateTime(QDate(2012, 11, 1), QTime()), QDateTime(QDate(2012, 11, 1), QTime())) +
                        " ORDER BY N")),
              "2,3");
    GrafParmRec g;
    g.ColEstrato = "FECHA";
    g.NivelAgrupaIni = 1;
    g.NivelAgrupaFin = 7;  // by month
    EXPECT_EQ(S(valores("SELECT " + ExprAgrupa(kJet4, g) + " AS K FROM [Datos] GROUP BY K ORDER BY K")),
              "2012-02,2012-03,2012-11");
    g.NivelAgrupaFin = 13;  // by hour
    EXPECT_EQ(S(valores("SELECT count(*) FROM (SELECT DISTINCT " + ExprAgrupa(kJet4, g) + " FROM [Datos])")), "4");
    g.ColEstrato = "LOTE";
    g.NivelAgrupaIni = 1;
    g.NivelAgrupaFin = 2;
    EXPECT_EQ(S(valores("SELECT DISTINCT " + ExprAgrupa(kJet4, g) + " FROM [Datos] ORDER BY 1")), "AB,CD");
    EXPECT_EQ(S(valores(SelectTop(kJet4, 1, "N, PESO FROM [Datos] ORDER BY N DESC"))), "4");
}

TEST(Dialecto, TableExistsComparesWholeNamesThroughTheCatalog) {
    CosteHashReducido(true);
    QTemporaryDir dir;
    ado::CreaBaseArchivo(dir.path() + "/h.mdb", "");
    ado::Connection c;
    EXPECT_FALSE(TablaExiste(c, kJet4, "Log"));  // closed connection
    c.Open(ConnStr(ConexionRec{}, kJet4, dir.path() + "/h.mdb"));
    c.Execute("CREATE TABLE LOG (A INTEGER)");
    c.Execute("CREATE TABLE Datos_a_b (A INTEGER)");
    struct Caso { QString nombre; bool existe; } casos[] = {
        {"Log", true}, {"[Log]", true}, {"log", true}, {"L_g", false}, {"L%", false}, {"Lo", false},
        {"Datos_a_b", true}, {"Datos%", false}, {"DatosXaXb", false}, {"Log' OR '1'='1", false},
    };
    for (const auto& k : casos) EXPECT_EQ(TablaExiste(c, kJet4, k.nombre), k.existe) << S(k.nombre);
    EXPECT_FALSE(TablaExiste(c, "[OTRO]", "Log"));
}
