// The routers' writer on real sheet files: the row it fills or adds, the grouping window,
// the numbers a numeric column takes, and the sheets it cannot find.
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/ApoyoRuteador.h"
#include "routers/GrabaRuteador.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Graba : ::testing::Test, test::PlantaRuteador {
    Graba() {
        EXPECT_TRUE(Arranca(TipoRuteador::Excel));
        k->EnArranque = false;
        // A sheet F1/M1/P1 with a numeric and a text column.
        hoja = p.Dir() + "F1/M1/P1.MDB";
        QDir().mkpath(p.Dir() + "F1/M1");
        ado::CreaBaseArchivo(hoja, "");
        auto c = Abre();
        for (const QString& s : SentenciasModeloHoja()) c->Execute(s);
        c->Execute("ALTER TABLE Datos ADD COLUMN [DIAM] DOUBLE");
        c->Execute("ALTER TABLE Datos ADD COLUMN [LARGO] DOUBLE");
        c->Execute("ALTER TABLE Datos ADD COLUMN [NOTA] NVARCHAR(30)");
    }
    std::unique_ptr<ado::Connection> Abre() {
        auto c = std::make_unique<ado::Connection>();
        c->Open(ConnStr(ConexionRec{}, kJet4, hoja));
        return c;
    }
    QStringList Filas(const QString& campos) {
        auto c = Abre();
        ado::Recordset rs;
        rs.Open("SELECT " + campos + " FROM Datos ORDER BY N", *c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant& v = rs.Value(i);
                f << (v.isNull()                                  ? QString("-")
                      : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString("yyyy-MM-dd HH:mm:ss")
                                                           : v.toString());
            }
            r << f.join("|");
        }
        return r;
    }
    int Escribe(const QString& carac, const QString& valor, const QDateTime& t, const QString& opera = "OP1") {
        return GrabaKSTR(*k, {"F1 ", " M1", "P1", carac, {}, {}, opera, valor, 300}, t);
    }
    QString hoja;
    const QDateTime t0{QDate(2024, 2, 1), QTime(10, 0, 0)};
};

}  // namespace

TEST_F(Graba, ValuesWithinTheWindowShareTheFirstValuesRow) {
    ASSERT_EQ(Escribe("DIAM", "10.01", t0), 0);   // an empty sheet: a new row dated then
    ASSERT_EQ(Escribe("LARGO", "50.2", t0.addSecs(300), "OP2"), 0);   // exactly 300 s: the same row
    ASSERT_EQ(Escribe("LARGO", "50.3", t0.addSecs(301)), 0);          // filled: a new row
    ASSERT_EQ(Escribe("DIAM", "10.02", t0.addSecs(302 + 300)), 0);    // 301 s after that row: new
    EXPECT_EQ(Filas("FECHA, TURNO, OPERADOR, DIAM, LARGO"),
              QStringList({"2024-02-01 10:00:00|1|OP1|10.01|50.2", "2024-02-01 10:05:01|1|OP1|-|50.3",
                           "2024-02-01 10:10:02|1|OP1|10.02|-"}));
}

TEST_F(Graba, TheShiftOfANewRowIsThatOfItsOwnMoment) {
    // The shipped shifts: the first ends at 06:00 and belongs to the night shift.
    ASSERT_EQ(Escribe("DIAM", "1", QDateTime(QDate(2024, 2, 1), QTime(5, 59, 59))), 0);
    ASSERT_EQ(Escribe("DIAM", "2", QDateTime(QDate(2024, 2, 1), QTime(6, 0, 0))), 0);
    const QStringList f = Filas("TURNO");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0], BuscaTurno(k->Turnos, "0559").trimmed());
    EXPECT_EQ(f[1], BuscaTurno(k->Turnos, "0600").trimmed());
    EXPECT_NE(f[0], f[1]);
}

TEST_F(Graba, WhatANumericOrATextColumnTakes) {
    struct Caso {
        const char* carac;
        const char* valor;
        int codigo;
        const char* guardado;
    } casos[] = {
        {"DIAM", "12.5 mm", 0, "12.5"}, {"DIAM", "12 5", 0, "125"},     {"DIAM", "\t-3.25\n", 0, "-3.25"},
        {"DIAM", "abc", 4, nullptr},     {"DIAM", "", 4, nullptr},       {"NOTA", " raya  larga ", 0, " raya  larga "},
    };
    int n = 0;
    for (const auto& c : casos) {
        const QDateTime t = t0.addSecs(1000 * ++n);   // each in a row of its own
        EXPECT_EQ(Escribe(c.carac, c.valor, t), c.codigo) << c.valor;
        if (!c.guardado) continue;
        EXPECT_EQ(Filas(c.carac).last(), c.guardado) << c.valor;
    }
    EXPECT_EQ(Filas("N").size(), 4);   // the refused values stored nothing
}

TEST_F(Graba, SheetsThatCannotBeFoundAndColumnsThatDoNotExist) {
    EXPECT_EQ(GrabaKSTR(*k, {"F9", "M1", "P1", "DIAM", {}, {}, "OP", "1", 300}, t0), grabaRuteador::SinFormato);
    EXPECT_EQ(GrabaKSTR(*k, {"F1", "M9", "P1", "DIAM", {}, {}, "OP", "1", 300}, t0), grabaRuteador::SinMaquina);
    EXPECT_EQ(GrabaKSTR(*k, {"F1", "M1", "P7", "DIAM", {}, {}, "OP", "1", 300}, t0), grabaRuteador::SinHoja);
    EXPECT_FALSE(QFile::exists(p.Dir() + "F1/M1/P7.MDB"));   // no file made
    EXPECT_THROW(GrabaKSTR(*k, {"F1", "M1", "P1", "PESO", {}, {}, "OP", "1", 300}, t0), ErrorVB);
    EXPECT_TRUE(Filas("N").isEmpty());
}
