// The migration from a server catalog pair back into Jet files, for real over unixODBC with
// the SQLite driver standing in for the server: the configuration, new and existing sheets,
// the analysis kinds of new columns, and what a run does with bad input.
#include "converter/schema/ExportaSQLaMDB.h"
#include "converter/schema/MigraSQLaMDB.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "tests/support/ConsultaPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kstr {
namespace {

using test::FilasTexto;
using test::PrimerValor;

QString Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A server with the configuration catalog KSTR2012 and its data catalog KSTR2012DATA, and a
// local plant folder with an empty 2012 database.
class ServidorPrueba {
public:
    ServidorPrueba() {
        ado::DefineControladorOdbc(ado::Proveedor::SqlServer, "SQLite3");
        previo_ = QDir::currentPath();
        QDir().mkpath(srv.path());
        QDir::setCurrent(srv.path());
        CreaBaseConfiguracion(srv.path() + "/KSTR2012", QString());
        ado::CreaBaseArchivo(srv.path() + "/KSTR2012DATA", QString());
        conf.Open(ConnStrJET(srv.path() + "/KSTR2012", QString()));
        datos.Open(ConnStrJET(srv.path() + "/KSTR2012DATA", QString()));
        QDir().mkpath(local.path());
        CreaBaseConfiguracion(local.path() + "/KSTR2012.MDB", "clave");
        pg.dirPrograma = prog.path() + "/";
        pg.txtMDBRuta = local.path();
        pg.txtMDBPass = "clave";
        pg.cboProvider = "SQLSERVER";
        pg.servidor = {"SERVER", "kestrion", ""};
        pg.txtSQLCatalog = "KSTR2012";
        pg.txtFecha = "yyyy-mm-dd hh:mm:ss";
        pg.txtFecIni = "2000-01-01 00:00:00";
        pg.txtFecFin = "2030-01-01 00:00:00";
        pg.direccion = DireccionMigracion::SQLaMDB;
    }
    ~ServidorPrueba() { QDir::setCurrent(previo_); }

    // A plant on the server: format F1 (DIAM V, COLOR text 14), products P1 and P2 on
    // machines M1 and M2, the generic keys linked too.
    void Planta() {
        for (const char* k : {"DIAM", "COLOR"}) conf.Execute("INSERT INTO CAR (CARCLAVE) VALUES (?)", {k});
        conf.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F1')");
        conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'DIAM', 1, 1)");
        conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', 'COLOR', 2, 2)");
        for (const char* p : {"P1", "P2", "***"}) conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {p});
        for (const char* p : {"P1", "P2"})
            for (const char* m : {"M1", "M2", "***"})
                conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, p});
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('***', 'P1', 'DIAM', 'V')");
        conf.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('M1', 'P2', 'DIAM', 'A')");
    }
    // The three tables of a server sheet with `n` samples a day apart from 2001-01-01 08:00:01.
    void Hoja(const QString& sufijo, int n, bool logAudit = true) {
        datos.Execute("CREATE TABLE [Datos_" + sufijo +
                      "] ([N] INTEGER PRIMARY KEY, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
                      "[OPERADOR] NVARCHAR(10) NOT NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT, "
                      "[COLOR] NVARCHAR(14))");
        for (int i = 1; i <= n; ++i)
            datos.Execute("INSERT INTO [Datos_" + sufijo + "] VALUES (?, ?, 1, 'OP', ?, 0, ?, ?)",
                          {i * 10, QDateTime(QDate(2001, 1, i), QTime(8, 0, 1)),
                           i == 1 ? QVariant("O'Brien \"x\"") : QVariant(), i * 1.5, i == 2 ? QVariant() : QVariant("rojo")});
        if (!logAudit) return;
        datos.Execute("CREATE TABLE [Log_" + sufijo +
                      "] ([FECHA] DATETIME NOT NULL, [USUARIO] NVARCHAR(10), [ACCION] NVARCHAR(250), [RAZON] NVARCHAR(250))");
        datos.Execute("INSERT INTO [Log_" + sufijo + "] VALUES ('2001-02-03 04:05:06', 'ADMIN', 'Creado', NULL)");
        datos.Execute("CREATE TABLE [Audit_" + sufijo +
                      "] ([N] INTEGER, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, [OPERADOR] NVARCHAR(10) NOT "
                      "NULL, [BITACORA] NVARCHAR(2000), [FLAGS] SMALLINT, [DIAM] FLOAT, [COLOR] NVARCHAR(14))");
        datos.Execute("INSERT INTO [Audit_" + sufijo + "] VALUES (7, '2001-01-05 10:00:00', 2, 'OP', NULL, 1, 3.25, 'azul')");
    }
    QString Sheet(const QString& rel) const { return local.path() + "/" + rel; }

    QTemporaryDir srv, local, prog;
    ado::Connection conf, datos;
    PaginaMigracion pg;
    ProgresoGuardado progreso;
    InteraccionGuion ui;

private:
    QString previo_;
};

TEST(MigraSQLaMDB, NewSheetsGetTheServerRowsAndTheirColumnsKinds) {
    ServidorPrueba s;
    s.Planta();
    s.Hoja("F1_M1_P1", 3);
    s.Hoja("F1_M2_P2", 1, false);
    s.pg.chkDatos = true;
    const ReporteKvert rep(s.pg.dirPrograma);
    ASSERT_TRUE(MigrarSQLaMDB(s.pg, s.progreso, rep, s.ui)) << s.ui.Textos().join("\n").toStdString();
    EXPECT_EQ("4", s.progreso.cuantos) << "every (format, product, machine), with or without server tables";
    EXPECT_TRUE(s.progreso.archivo.endsWith(" FIN"));
    ASSERT_TRUE(QFileInfo::exists(s.Sheet("F1/M1/P1.mdb"))) << Lee(rep.Ruta()).toStdString();
    ado::Connection h;
    h.Open(ConnStrJET(s.Sheet("F1/M1/P1.mdb"), "clave"));
    EXPECT_EQ("1|2001-01-01 08:00:01|1|OP|O'Brien \"x\"|0|1.5|rojo\n2|2001-01-02 08:00:01|1|OP||0|3|\n"
              "3|2001-01-03 08:00:01|1|OP||0|4.5|rojo",
              FilasTexto(h, "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Datos ORDER BY N").join("\n"));
    EXPECT_EQ(QStringList({"2001-02-03 04:05:06|ADMIN|Creado|"}), FilasTexto(h, "SELECT * FROM Log"));
    EXPECT_EQ(QStringList({"7|2001-01-05 10:00:00|2|OP||1|3.25|azul"}),
              FilasTexto(h, "SELECT N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, DIAM, COLOR FROM Audit"));
    QString tipos;
    for (const auto& c : h.Columnas("Datos")) tipos += c.nombre + ":" + c.declarado + " ";
    EXPECT_TRUE(tipos.contains("DIAM:DOUBLE")) << tipos.toStdString();   // V from (P1, ***)
    EXPECT_TRUE(tipos.contains("COLOR:TEXT(14)")) << tipos.toStdString();   // no CXP row: L, a text of 14
    h.Close();
    // P2 on M2: DIAM has only a row for M1, so it is a text column (at least 14 wide).
    h.Open(ConnStrJET(s.Sheet("F1/M2/P2.mdb"), "clave"));
    tipos.clear();
    for (const auto& c : h.Columnas("Datos")) tipos += c.nombre + ":" + c.declarado + " ";
    EXPECT_TRUE(tipos.contains("DIAM:TEXT(14)")) << tipos.toStdString();
    h.Close();
    // No server sample table: no folder, no file, nothing said.
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1/M2/P1.mdb")));
    EXPECT_FALSE(QFileInfo::exists(s.Sheet("F1/M1/P2.mdb")));
    EXPECT_TRUE(s.ui.Mostrados.size() == 1) << s.ui.Textos().join("\n").toStdString();   // the date confirmation
}

}  // namespace
}  // namespace kstr
