// A local plant moved to the server and brought back into a new empty folder, for real over
// unixODBC with the SQLite driver standing in for the server: every table holds the same
// rows, values, dates and order.
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/MigraSQLaMDB.h"
#include "core/db/Esquema.h"
#include "platform/ado/Recordset.h"
#include "tests/converter/migracion/MigracionPrueba.h"
#include "tests/support/ServidorGrabado.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::Dia;

// Every row of a query as text lines; dates to the second, nulls apart from empty texts.
QStringList Filas(const QString& ruta, const QString& sql) {
    // A connection for each call, so the file is read as it was left on disk and not through the
    // migration's own connection.
    ado::Connection c;
    test::AbreJet(c, ruta);
    QStringList r;
    ado::Recordset rs;
    // Eof is tested before the first read, so a query without rows gives an empty list.
    for (rs.Open(sql, c); !rs.Eof(); rs.MoveNext()) {
        QStringList v;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant x = rs.Value(i);
            // Dates get one fixed format, so the comparison does not hang on Qt's default text for
            // them. Fractions of a second are not compared.
            v << (x.isNull() ? "NULL" : x.typeId() == QMetaType::QDateTime ? x.toDateTime().toString("yyyy-MM-ddThh:mm:ss")
                                                                           : x.toString());
        }
        r << v.join("|");
    }
    return r;
}

TEST(IdaVuelta, APlantToTheServerAndBackGivesTheSameRows) {
    QTemporaryDir dir;
    test::ServidorGrabado srv;
    // Both end in a slash because file names are appended directly.
    const QString ida = dir.path() + "/ida/", vuelta = dir.path() + "/vuelta/";
    QDir().mkpath(ida);
    QDir().mkpath(vuelta);
    CreaBaseConfiguracion(ida + "KSTR2012.MDB", test::kClaveHoja);
    {
        ado::Connection c;
        test::AbreJet(c, ida + "KSTR2012.MDB");
        c.Execute("INSERT INTO USU (USUCLAVE, USUDESCR, USUTWMOD) VALUES ('JUAN', 'Juan \"el\" O''Brien', 3)");
        c.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F1', 'Formato ''uno''')");
        for (const char* m : {"M1", "M2"}) c.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES (?)", {m});
        for (const char* p : {"P1", "P2"}) c.Execute("INSERT INTO PRO (PROCLAVE) VALUES (?)", {p});
        c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1','F1'), ('P2','F1')");
        // Both products use F1, so these three pairs make the three sheets listed in hojas.
        c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1','P1'), ('M2','P1'), ('M1','P2')");
        c.Execute("INSERT INTO CAR (CARCLAVE, CARUNIDM) VALUES ('DIAM', 'mm'), ('COLOR', NULL)");
        c.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'DIAM', 1, 1), ('F1', 'COLOR', 2, 2)");
        // The kinds are found through the *** rows: DIAM on P1 by its product row, DIAM on P2 and
        // COLOR by the general ones.
        c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLINFE) VALUES ('***', 'P1', 'DIAM', 'V', 0.25), "
                  "('***', '***', 'DIAM', 'V', 0.5), ('***', '***', 'COLOR', 'L', NULL)");
        c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE) VALUES ('M1', 'P1', 'DIAM', ?, 0.5)",
                  {Dia(2012, 1, 1, 7, 8, 9)});
        c.Execute("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('MITU01', 'Calibre ''A''')");
    }
    // Three sheets, each with samples (quotes, nulls, seconds), a log and an audit row.
    const char* hojas[] = {"F1/M1/P1.mdb", "F1/M2/P1.mdb", "F1/M1/P2.mdb"};
    // Shifts the seconds of the samples and the audit number in each sheet, so rows that landed in
    // the wrong sheet would differ.
    int k = 0;
    for (const char* h : hojas) {
        test::CreaHojaPrueba(ida + h);
        ado::Connection c;
        test::AbreJet(c, ida + h);
        // Each row has its own difficulty: 0 a quote in the operator, 1 both kinds of quotes in
        // the note, 2 a null DIAM, 3 a null COLOR.
        for (int i = 0; i < 4; ++i)
            test::AgregaMuestra(c, {Dia(2012, 3, 5 + i, 8, 30, 17 + i + k), 1 + i % 3, i == 0 ? "O'Brien" : "ANA",
                                    i == 1 ? QVariant("nota \"x\" 'y'") : QVariant(), i % 2, i == 2 ? QVariant() : QVariant(10.125 + i),
                                    i == 3 ? QVariant() : QVariant("AZUL")});
        test::AgregaLog(c, Dia(2012, 3, 6, 1, 2, 3), "ADMIN", "Editado", "corrige 'x'");
        // The audit rows are numbered 41, 42 and 43, apart from the samples, and N is compared at
        // the end.
        test::AgregaMuestra(c, {Dia(2012, 3, 4, 9, 0, 59), 2, "ANA", QVariant(), 0, 9.0, "ROJO"}, "Audit", 41 + k);
        ++k;
    }

    // One page serves both directions. Only the local folder and the direction change between the
    // runs, so the way back reads the catalogs the first run made.
    PaginaMigracion p;
    p.dirPrograma = dir.path() + "/";
    p.txtMDBRuta = ida;
    p.txtMDBPass = test::kClaveHoja;
    p.cboProvider = kProveedorSqlServer;
    p.servidor = {srv.Nombre(), "kestrion", "pw"};
    p.txtSQLCatalog = "KSTR2012";
    p.txtFecha = "yyyy-mm-dd hh:mm:ss";
    // The range takes in all the 2012 dates above, so a row lost on the way is not one the dates
    // left out.
    p.txtFecIni = "2000-01-01 00:00:00";
    p.txtFecFin = "2030-12-31 23:59:59";
    p.chkConfi = p.chkDatos = true;
    ProgresoGuardado progreso;
    InteraccionGuion ui;
    const ReporteKvert rep(p.dirPrograma);
    for (int i = 0; i < 4; ++i) ui.Responde(Respuesta::Yes);   // the dates, the two new catalogs
    p.direccion = DireccionMigracion::MDBaSQL;
    ASSERT_TRUE(MigrarMDBaSQL(p, progreso, rep, ui)) << ui.Textos().join("\n").toStdString();

    // Back into a new folder that holds only an empty 2012 database.
    CreaBaseConfiguracion(vuelta + "KSTR2012.MDB", test::kClaveHoja);
    p.txtMDBRuta = vuelta;
    p.direccion = DireccionMigracion::SQLaMDB;
    // Drops the messages of the first run, so the count below is of the way back alone.
    ui.Limpia();
    ASSERT_TRUE(MigrarSQLaMDB(p, progreso, rep, ui)) << ui.Textos().join("\n").toStdString();
    EXPECT_EQ(1, ui.Textos().size()) << ui.Textos().join("\n").toStdString();   // the dates only
    // One for each machine and product pair with a format, as in PXM.
    EXPECT_EQ("3", progreso.cuantos);

    for (const QString& t : TablasConfiguracion()) {
        QStringList orden;
        // SQL promises no order without ORDER BY. Sorting by every column position, as in 1,2,3
        // for three columns, leaves only identical rows tied, so both lists compare line by line.
        for (size_t i = 1; i <= TablaDelModelo(t)->columnas.size(); ++i) orden << QString::number(i);
        const QString sql = "SELECT * FROM " + t + " ORDER BY " + orden.join(",");
        EXPECT_EQ(Filas(ida + "KSTR2012.MDB", sql), Filas(vuelta + "KSTR2012.MDB", sql)) << t.toStdString();
    }
    for (const char* h : hojas) {
        // Stops here if the sheet was not made, before Filas tries to open it.
        ASSERT_TRUE(QFileInfo(vuelta + h).isFile()) << h;
        // Columns are named for Datos and Audit, so a different column order in the new file would
        // not matter. Log and Audit hold one row each and need no sorting.
        for (const char* sql : {"SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Datos ORDER BY N",
                                "SELECT * FROM Log", "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Audit"}) {
            const QStringList a = Filas(ida + h, sql), b = Filas(vuelta + h, sql);
            // Two empty lists would be equal, so the source must be seen to have rows first.
            EXPECT_FALSE(a.isEmpty()) << h << " " << sql;
            EXPECT_EQ(a.join("\n").toStdString(), b.join("\n").toStdString()) << h << " " << sql;
        }
    }
}

}  // namespace
}  // namespace kstr
