#pragma once
// Local installations for the migration tests: a configuration database, sheets with a few
// characteristic columns and their log and audit tables, written as the suite writes them.
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/PaginaMigracion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QVariantList>

namespace kstr::test {

inline const QString kClaveHoja = "HOJA";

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

}  // namespace kstr::test
