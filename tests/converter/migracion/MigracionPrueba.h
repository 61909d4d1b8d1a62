#pragma once
// Local installations for the migration tests: a configuration database, sheets with a few
// characteristic columns and their log and audit tables, written as the suite writes them.
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/PaginaMigracion.h"
#include "core/db/Esquema.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QFile>
#include <QDir>
#include <QString>
#include <QVariantList>

namespace kstr::test {

inline const QString kClaveHoja = "HOJA";

// The converter's report as text.
inline QString LeeReporte(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? Desde1252(f.readAll()) : QString();
}

// The page's fields for a SQL Server run from `carpeta` to `servidor` (catalog KSTR2012).
inline PaginaMigracion PaginaPrueba(const QString& dirPrograma, const QString& carpeta, const QString& servidor) {
    PaginaMigracion p;
    p.dirPrograma = dirPrograma;
    p.txtMDBRuta = carpeta;
    p.txtMDBPass = kClaveHoja;
    p.cboProvider = kProveedorSqlServer;
    p.servidor = {servidor, "kestrion", "pw"};
    p.txtSQLCatalog = "KSTR2012";
    p.txtFecha = "yyyymmdd hh:mm:ss";
    return p;
}

inline void AbreJet(ado::Connection& c, const QString& ruta, const QString& clave = kClaveHoja) {
    c.Open(ConnStrJET(ruta, clave));
}

// A sheet file at `ruta` with Datos (the fixed columns, DIAM double, COLOR text 14), Log and
// Audit of the same columns, all empty. `turnoNulo` leaves the shift optional, as in sheets
// of old versions.
inline void CreaHojaPrueba(const QString& ruta, const QString& clave = kClaveHoja, bool turnoNulo = false) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    ado::CreaBaseArchivo(ruta, clave);
    ado::Connection c;
    AbreJet(c, ruta, clave);
    c.Execute("CREATE TABLE [Datos] ([N] INTEGER CONSTRAINT [PKey_N] PRIMARY KEY AUTOINCREMENT, [FECHA] DATETIME NOT NULL, "
              "[TURNO] SMALLINT" + QString(turnoNulo ? "" : " NOT NULL") +
              ", [OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [DIAM] DOUBLE, [COLOR] TEXT(14))");
    c.Execute("CREATE INDEX [Fecha_N] ON [Datos] ([FECHA], [N])");
    c.Execute(SentenciaCreaLog("[JET4]", "[Log]"));
    c.Execute("CREATE TABLE [Audit] ([N] INTEGER NOT NULL, [FECHA] DATETIME NOT NULL, [TURNO] SMALLINT NOT NULL, "
              "[OPERADOR] TEXT(10) NOT NULL, [BITACORA] MEMO, [FLAGS] SMALLINT, [DIAM] DOUBLE, [COLOR] TEXT(14))");
}

struct FilaMuestra {
    QDateTime fecha;
    QVariant turno;
    QString operador;
    QVariant bitacora, flags, diam, color;
};

inline void AgregaMuestra(ado::Connection& c, const FilaMuestra& f, const QString& tabla = "Datos", int n = 0) {
    QVariantList v{f.fecha, f.turno, f.operador, f.bitacora, f.flags, f.diam, f.color};
    QString cols = "[FECHA],[TURNO],[OPERADOR],[BITACORA],[FLAGS],[DIAM],[COLOR]", marcas = "?,?,?,?,?,?,?";
    if (tabla == "Audit") {
        v.prepend(n);
        cols = "[N]," + cols;
        marcas += ",?";
    }
    c.Execute("INSERT INTO [" + tabla + "] (" + cols + ") VALUES (" + marcas + ")", v);
}

inline void AgregaLog(ado::Connection& c, const QDateTime& fecha, const QString& usuario, const QString& accion,
                      const QString& razon) {
    c.Execute("INSERT INTO [Log] (FECHA, USUARIO, ACCION, RAZON) VALUES (?,?,?,?)", {fecha, usuario, accion, razon});
}

inline QDateTime Dia(int y, int m, int d, int h = 8, int mi = 0, int s = 0) { return {QDate(y, m, d), QTime(h, mi, s)}; }

// A local installation in folder `datos` (ending in "/"): KSTR2012.MDB with formats F1, F2,
// machines M1..M3, product P1 linked to F1 and to M1, M2 (and the generic "***" links), two
// characteristics and one limit row; the sheet F1/M1/P1 with four samples (one before 2000),
// two log rows (one "Creado") and one audit row; F1/M2/P1 empty and last changed in 1998;
// F1/M3/P1, which no link reaches, with one sample.
inline void CreaInstalacionPrueba(const QString& datos) {
    CreaBaseConfiguracion(datos + "KSTR2012.MDB", kClaveHoja);
    ado::Connection c;
    AbreJet(c, datos + "KSTR2012.MDB");
    for (const char* f : {"F1", "F2"}) c.Execute("INSERT INTO FRM (FRMCLAVE) VALUES (?)", {f});
    for (const char* m : {"M1", "M2", "M3"}) c.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES (?)", {m});
    c.Execute("INSERT INTO PRO (PROCLAVE) VALUES ('P1')");
    c.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1','F1'), ('***','F1')");
    c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1','P1'), ('M2','P1'), ('***','P1')");
    c.Execute("INSERT INTO CAR (CARCLAVE) VALUES ('DIAM'), ('COLOR')");
    c.Execute("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE) VALUES ('M1', 'P1', 'DIAM', ?, 0.5)", {Dia(2012, 1, 1)});
    c.Close();
    // F1/M1/P1: rows inside and outside the range, a log and an audit trail.
    CreaHojaPrueba(datos + "F1/M1/P1.mdb");
    ado::Connection h;
    AbreJet(h, datos + "F1/M1/P1.mdb");
    AgregaMuestra(h, {Dia(2012, 3, 5, 9), 2, "O'Brien", "nota \"x\"", 0, 10.5, "AZUL"});
    AgregaMuestra(h, {Dia(2012, 3, 5, 8), 1, "ANA", QVariant(), 0, 10.25, QVariant()});
    AgregaMuestra(h, {Dia(1999, 12, 31, 23), 3, "VIEJO", QVariant(), 0, 1.0, "ROJO"});
    AgregaMuestra(h, {Dia(2012, 3, 5, 8), 1, "ANA2", QVariant(), 1, 10.0, QVariant()});
    AgregaLog(h, Dia(2012, 1, 2), "ADMIN", "Hoja Creado", "");
    AgregaLog(h, Dia(2012, 3, 6), "ADMIN", "Editado", "corrige 'x'");
    AgregaMuestra(h, {Dia(2012, 3, 5, 9), 2, "ANA", QVariant(), 0, 9.0, "AZUL"}, "Audit", 41);
    h.Close();
    // F1/M2/P1 unchanged since long before the start date: passed over.
    CreaHojaPrueba(datos + "F1/M2/P1.mdb");
    QFile viejo(datos + "F1/M2/P1.mdb");
    viejo.open(QIODevice::ReadWrite);
    viejo.setFileTime(Dia(1998, 1, 1), QFileDevice::FileModificationTime);
    viejo.close();
    // F1/M3/P1 has no product-on-machine link: only the orphan walk finds it.
    CreaHojaPrueba(datos + "F1/M3/P1.mdb");
    ado::Connection o;
    AbreJet(o, datos + "F1/M3/P1.mdb");
    AgregaMuestra(o, {Dia(2012, 4, 1, 9), 2, "HUERFANO", QVariant(), 0, 1.5, QVariant()});
    o.Close();

}

}  // namespace kstr::test
