#include "platform/ado/DialectoServidor.h"

#include "platform/ado/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kstr::ado {

namespace {

std::function<void(const SentenciaServidor&)>& Observador() {
    static std::function<void(const SentenciaServidor&)> o;
    return o;
}

bool NombreSimple(const QString& n) {
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]{0,127}$");
    return re.match(n).hasMatch();
}

// `sql` with `patron` replaced outside quoted texts and bracketed names.
QString FueraDeCitas(const QString& sql, const QRegularExpression& patron, const QString& por) {
    QString r;
    QString tramo;
    auto vacia = [&] {
        r += QString(tramo).replace(patron, por);
        tramo.clear();
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"' || c == '[') {
            vacia();
            const QChar cierre = c == '[' ? QChar(']') : c;
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j] != cierre) ++j;
            r += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        tramo += c;
    }
    vacia();
    return r;
}

QString Catalogos(const QString& servidor) {
    // Each bare-named file of the folder, as a one-column table of names.
    QStringList filas;
    const QDir d(servidor);
    for (const QString& f : d.entryList(QDir::Files, QDir::Name))
        if (NombreSimple(f)) filas << "SELECT '" + f + "' AS name";
    if (filas.isEmpty()) return "(SELECT NULL AS name WHERE 0)";
    return "(" + filas.join(" UNION ALL ") + ")";
}

}  // namespace

MotorServidor MotorDeProducto(const QString& producto) {
    return producto.contains("sqlite", Qt::CaseInsensitive) ? MotorServidor::Sqlite : MotorServidor::Otro;
}

bool ControladorSqlite(const QString& driver) { return driver.contains("sqlite", Qt::CaseInsensitive); }

QString ArchivoCatalogoSqlite(const QString& servidor, const QString& catalogo) {
    if (servidor.isEmpty() || !NombreSimple(catalogo) || !QFileInfo(servidor).isDir()) return {};
    return QDir(servidor).filePath(catalogo);
}

SentenciaAdaptada AdaptaSentencia(MotorServidor motor, const QString& sql, const QString& servidor) {
    if (motor != MotorServidor::Sqlite) return {sql, false};
    // Only definitions and the catalog's lists are mapped: rows pass untouched.
    if (!sql.trimmed().startsWith("CREATE", Qt::CaseInsensitive) && !sql.contains("sys", Qt::CaseInsensitive))
        return {sql, false};
    static const QRegularExpression creaBase(R"(^\s*CREATE\s+DATABASE\s+(\S+)\s*;?\s*$)",
                                             QRegularExpression::CaseInsensitiveOption);
    if (const auto m = creaBase.match(sql); m.hasMatch()) {
        QString nombre = m.captured(1);
        if (nombre.startsWith('[') && nombre.endsWith(']')) nombre = nombre.mid(1, nombre.size() - 2);
        const QString archivo = ArchivoCatalogoSqlite(servidor, nombre);
        if (archivo.isEmpty())
            Lanza(err::ErrorEnComando, "CREATE DATABASE: '" + nombre + "' is no catalog name of this server.",
                  kFuenteOdbc);
        QFile f(archivo);
        if (!f.exists() && !f.open(QIODevice::WriteOnly))
            Lanza(err::FalloNoEspecificado, "CREATE DATABASE: the catalog file cannot be made.", kFuenteOdbc);
        return {sql, true};
    }
    // Index names belong to their table on the servers, to the whole database on SQLite.
    static const QRegularExpression creaIndice(R"(^(\s*CREATE\s+(?:UNIQUE\s+)?INDEX\s+)\[?([A-Za-z0-9_]+)\]?(\s+ON\s+)\[([^\]]+)\])",
                                               QRegularExpression::CaseInsensitiveOption);
    if (const auto m = creaIndice.match(sql); m.hasMatch())
        return {m.captured(1) + "[" + m.captured(4) + "_" + m.captured(2) + "]" + m.captured(3) + "[" + m.captured(4) + "]" +
                    sql.mid(m.capturedEnd(0)),
                false};
    static const QRegularExpression identidad(R"(\bINT\s+IDENTITY\s+PRIMARY\s+KEY(\s+CLUSTERED)?)",
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression agrupada(R"(\s+CLUSTERED\b)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression objetos(R"(\bsysobjects\b)", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bases(R"(\bsysdatabases\b)", QRegularExpression::CaseInsensitiveOption);
    QString r = FueraDeCitas(sql, identidad, "INTEGER PRIMARY KEY AUTOINCREMENT");
    r = FueraDeCitas(r, agrupada, "");
    r = FueraDeCitas(r, objetos, "sqlite_master");
    if (bases.match(r).hasMatch()) r = FueraDeCitas(r, bases, Catalogos(servidor));
    return {r, false};
}

void ObservaServidor(std::function<void(const SentenciaServidor&)> observador) { Observador() = std::move(observador); }

void AvisaSentencia(const SentenciaServidor& s) {
    if (Observador()) Observador()(s);
}

}  // namespace kstr::ado
