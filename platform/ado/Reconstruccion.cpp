#include "platform/ado/Reconstruccion.h"

#include "platform/Disco.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Exclusivo.h"
#include "platform/ado/MotorSqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace kstr::ado {

namespace {

using detalle::MotorSqlite;

QString Cita(const QString& nombre) { return "\"" + QString(nombre).replace("\"", "\"\"") + "\""; }

QStringList ColumnasDe(MotorSqlite& m, const QString& esquema, const QString& tabla) {
    QStringList r;
    auto c = m.Abre("SELECT name FROM pragma_table_info(?, ?)", {tabla, esquema});
    QVariant v[1];
    while (c->Siguiente(v)) r << v[0].toString();
    return r;
}

// Runs one statement on `m`, not kept in its cache (a kept statement would hold the attached
// file), with `valor` bound to its one marker when not null.
void Corre(MotorSqlite& m, const QString& sql, const QString& valor = QString()) {
    sqlite3_stmt* st = nullptr;
    const QByteArray t = sql.toUtf8();
    int rc = sqlite3_prepare_v2(m.Db(), t.constData(), int(t.size()), &st, nullptr);
    if (rc == SQLITE_OK && !valor.isNull()) {
        const QByteArray v = valor.toUtf8();
        sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW && rc != SQLITE_OK) m.Falla(rc);
}

// Makes the rename of an entry of `carpeta` last across a power cut.
void SincronizaCarpeta(const QString& carpeta) {
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void ReemplazaPorCopia(const QString& ruta0, const QString& clave, const QString& plantilla, const QString& nuevo0,
                       const QStringList& tablas,
                       const std::function<void(const QString&)>& antesDeTabla,
                       const std::function<void()>& antesDeReemplazar, bool creaFaltantes) {
    const QString ruta = BuscaArchivo(ruta0);
    MotorSqlite viejo(ruta, clave);
    detalle::TomaExclusivo(viejo, 0);
    // The old file is held from here until this engine goes, past the rename: no row another
    // program stores meanwhile can be lost with it, and a second rebuild of the same file
    // cannot reach the work file meanwhile.
    const QString nuevo = BuscaArchivo(nuevo0);
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(nuevo + s);
    if (!QFile::copy(BuscaArchivo(plantilla), nuevo))
        Lanza(err::FalloNoEspecificado, "Could not copy '" + plantilla + "' to '" + nuevo + "'.", kFuenteSqlite);
    {
        // The password goes in while the file is small, and its journal is the plain one, so
        // the rename carries no log beside it.
        MotorSqlite n(nuevo, QString());
        n.PonClave(clave);
        n.Ejecuta("PRAGMA journal_mode=DELETE", {});
        if (creaFaltantes)
            for (const QString& t : tablas) {
                if (!ColumnasDe(n, "main", t).isEmpty()) continue;
                auto c = viejo.Abre("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE", {t});
                QVariant v[1];
                if (c->Siguiente(v) && !v[0].toString().isEmpty()) Corre(n, v[0].toString());
            }
    }
    Corre(viejo, "ATTACH DATABASE ? AS nueva", nuevo);
    // Locks on the new file end with the transaction, so it can be opened on its own after.
    Corre(viejo, "PRAGMA nueva.locking_mode=NORMAL");
    struct Suelta {
        MotorSqlite& m;
        ~Suelta() {
            if (!sqlite3_get_autocommit(m.Db())) sqlite3_exec(m.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(m.Db(), "DETACH DATABASE nueva", nullptr, nullptr, nullptr);
        }
    } suelta{viejo};
    Corre(viejo, "BEGIN");
    for (const QString& t : tablas) {
        if (antesDeTabla) antesDeTabla(t);
        const QStringList cols = ColumnasDe(viejo, "main", t);
        if (cols.isEmpty())
            Lanza(err::ObjetoNoExiste, "The database '" + ruta + "' has no table " + t + ".", kFuenteSqlite);
        const QStringList destino = ColumnasDe(viejo, "nueva", t);
        if (destino.isEmpty())
            Lanza(err::ObjetoNoExiste, "The database '" + nuevo + "' has no table " + t + ".", kFuenteSqlite);
        QStringList citadas;
        for (const QString& c : cols) citadas << Cita(c);
        const QString lista = citadas.join(", ");
        // With the same columns in the same order the engine copies the rows and indexes
        // whole; otherwise each column goes to the one of its name.
        const QString sql = destino == cols
                                ? "INSERT INTO nueva." + Cita(t) + " SELECT * FROM main." + Cita(t)
                                : "INSERT INTO nueva." + Cita(t) + " (" + lista + ") SELECT " + lista + " FROM main." + Cita(t);
        try {
            Corre(viejo, sql);
        } catch (const ErrorVB& e) {
            throw ErrorVB(e.Numero(), e.Descripcion() + " (" + t + ")", e.Fuente());
        }
    }
    Corre(viejo, "COMMIT");
    // The rows were just written by this engine: the structure check suffices.
    {
        auto c = viejo.Abre("PRAGMA nueva.quick_check", {});
        QVariant v[1];
        if (!c->Siguiente(v) || v[0].toString() != "ok")
            Lanza(err::ArchivoDanado, "'" + nuevo + "' failed its integrity check (" + v[0].toString().left(200) + ").",
                  kFuenteSqlite);
    }
    Corre(viejo, "DETACH DATABASE nueva");
    if (antesDeReemplazar) antesDeReemplazar();
    QFile::setPermissions(nuevo, QFile(ruta).permissions());
    QFile::remove(ruta + "-shm");
    if (std::rename(QFile::encodeName(nuevo).constData(), QFile::encodeName(ruta).constData()) != 0)
        Lanza(err::FalloNoEspecificado, "Could not put '" + nuevo + "' in the place of '" + ruta + "'.", kFuenteSqlite);
    SincronizaCarpeta(QFileInfo(ruta).absolutePath());
}

void CopiaRetenida(const QString& ruta0, const QString& clave, const QString& destino) {
    const QString ruta = BuscaArchivo(ruta0);
    MotorSqlite m(ruta, clave);
    // Held, the log is back in the file: the bytes are the whole database.
    detalle::TomaExclusivo(m, 0);
    const QFileInfo fd(destino);
    QString temporal;
    do {
        temporal = fd.absolutePath() + "/." + fd.fileName() + ".copia-" +
                   QString::number(QRandomGenerator::global()->generate(), 16);
    } while (QFileInfo::exists(temporal));
    const QByteArray t = QFile::encodeName(temporal);
    int e = disco::CopiaDurable(ruta, temporal);
    if (e == 0 && ::link(t.constData(), QFile::encodeName(destino).constData()) != 0) e = errno ? errno : EIO;
    ::unlink(t.constData());
    if (e == 0) {
        SincronizaCarpeta(fd.absolutePath());
        return;
    }
    if (e == EEXIST) Lanza(kstr::err::AccesoDenegado, "Path/File access error: " + destino + " exists.", kFuenteSqlite);
    if (e == ENOENT) Lanza(kstr::err::RutaNoEncontrada, "Path not found: " + destino, kFuenteSqlite);
    if (e == ENOSPC || e == EDQUOT || e == EFBIG) Lanza(err::DiscoLleno, "Disk full: " + destino, kFuenteSqlite);
    Lanza(kstr::err::ErrorES, "Device I/O error: " + destino, kFuenteSqlite);
}

}  // namespace kstr::ado
