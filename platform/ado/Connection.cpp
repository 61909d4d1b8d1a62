#include "platform/ado/Connection.h"

#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/MotorOdbc.h"
#include "platform/ado/MotorSqlite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace kstr::ado {

namespace {

QMutex mutexOdbc;
QMap<int, QString>& Controladores() {
    static QMap<int, QString> m;
    return m;
}

Proveedor ProveedorDe(const QString& p) {
    QString v = p.trimmed().toLower();
    if (v.startsWith("microsoft.jet.oledb")) return Proveedor::Jet;
    if (v.startsWith("sqloledb")) return Proveedor::SqlServer;
    if (v.startsWith("asaprov")) return Proveedor::SqlAnywhere;
    if (v.startsWith("ifxoledbc")) return Proveedor::Informix;
    return Proveedor::Ninguno;
}

}  // namespace

std::vector<ItemConexion> ItemsCadena(const QString& s) {
    std::vector<ItemConexion> r;
    qsizetype p = 0;
    const qsizetype n = s.size();
    while (p < n) {
        qsizetype igual = s.indexOf('=', p), fin = s.indexOf(';', p);
        if (fin < 0) fin = n;
        if (igual < 0 || igual > fin) {  // an item without a value
            p = fin + 1;
            continue;
        }
        ItemConexion it;
        it.nombre = s.mid(p, igual - p).trimmed();
        qsizetype v = igual + 1;
        while (v < n && s[v] == ' ') ++v;
        if (v < n && (s[v] == '"' || s[v] == '\'')) {
            // A quoted value ends at its closing quote; a doubled quote stands for one.
            const QChar q = s[v];
            qsizetype k = v + 1;
            QString valor;
            while (k < n) {
                if (s[k] == q) {
                    if (k + 1 < n && s[k + 1] == q) {
                        valor += q;
                        k += 2;
                        continue;
                    }
                    break;
                }
                valor += s[k++];
            }
            it.valor = valor;
            it.desde = v;
            it.hasta = qMin(k + 1, n);
            qsizetype f = s.indexOf(';', it.hasta);
            fin = f < 0 ? n : f;
        } else {
            it.valor = s.mid(igual + 1, fin - igual - 1);
            it.desde = igual + 1;
            it.hasta = fin;
        }
        r.push_back(it);
        p = fin + 1;
    }
    return r;
}

QString CitaValorCadena(const QString& v) {
    const bool citar = v.contains(';') || v.contains('"') || v.contains('\'') ||
                       (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
    if (!citar) return v;
    QString d = v;
    return '"' + d.replace("\"", "\"\"") + '"';
}

QString ItemCadena(const QString& cadena, const QString& nombre) {
    for (const ItemConexion& it : ItemsCadena(cadena))
        if (it.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return it.valor;
    return {};
}

bool EsItemClave(const QString& nombre) {
    return nombre.compare("Password", Qt::CaseInsensitive) == 0 || nombre.compare("PWD", Qt::CaseInsensitive) == 0 ||
           nombre.compare("Jet OLEDB:Database Password", Qt::CaseInsensitive) == 0;
}

QString CadenaSinClave(const QString& cadena) {
    QString r = cadena;
    const auto items = ItemsCadena(cadena);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (EsItemClave(it->nombre) && it->hasta > it->desde) r.replace(it->desde, it->hasta - it->desde, "********");
    return r;
}

void DefineControladorOdbc(Proveedor p, const QString& driver) {
    QMutexLocker l(&mutexOdbc);
    Controladores()[int(p)] = driver;
}

QString ControladorOdbc(Proveedor p) {
    QMutexLocker l(&mutexOdbc);
    return Controladores().value(int(p));
}

Connection::Connection() = default;
Connection::~Connection() { Close(); }

void Connection::Requiere() const {
    if (!motor_) Lanza(err::ObjetoCerrado, "Operation is not allowed when the object is closed.");
}

void Connection::Open(const QString& cs) {
    Close();
    Proveedor p = ProveedorDe(ItemCadena(cs, "Provider"));
    switch (p) {
    case Proveedor::Jet:
        motor_ = std::make_shared<detalle::MotorSqlite>(ItemCadena(cs, "Data Source"),
                                                        ItemCadena(cs, "Jet OLEDB:Database Password"));
        break;
    case Proveedor::SqlServer:
    case Proveedor::SqlAnywhere:
    case Proveedor::Informix: {
        QString driver = ControladorOdbc(p);
        if (driver.isEmpty())
            Lanza(err::ProveedorNoCarga,
                  "Provider cannot be found. It may not be properly installed (no ODBC driver is set for '" +
                      ItemCadena(cs, "Provider") + "').",
                  kFuenteAdo);
        motor_ = std::make_shared<detalle::MotorOdbc>(p, driver, cs);
        break;
    }
    case Proveedor::Ninguno:
        if (cs.trimmed().isEmpty())
            Lanza(err::FalloNoEspecificado, "Data source name not found and no default driver specified.", kFuenteAdo);
        Lanza(err::ProveedorNoCarga, "Provider cannot be found. It may not be properly installed.", kFuenteAdo);
    }
    proveedor_ = p;
    cadena_ = cs;
    transaccion_ = false;
}

void Connection::Close() {
    if (motor_ && transaccion_) {
        try {
            motor_->Deshace();
        } catch (...) {
        }
    }
    motor_.reset();
    proveedor_ = Proveedor::Ninguno;
    transaccion_ = false;
}

QString Connection::RutaArchivo() const {
    auto* s = dynamic_cast<detalle::MotorSqlite*>(motor_.get());
    return s ? s->Ruta() : QString();
}

long long Connection::Execute(const QString& sql, const QVariantList& params) {
    Requiere();
    return motor_->Ejecuta(sql, params);
}

void Connection::BeginTrans() {
    Requiere();
    if (transaccion_) Lanza(err::OperacionNoPermitida, "A transaction is already open on this connection.");
    motor_->Inicia();
    transaccion_ = true;
}

void Connection::CommitTrans() {
    Requiere();
    if (!transaccion_) Lanza(err::OperacionNoPermitida, "No transaction is open on this connection.");
    motor_->Confirma();
    transaccion_ = false;
}

void Connection::RollbackTrans() {
    Requiere();
    if (!transaccion_) Lanza(err::OperacionNoPermitida, "No transaction is open on this connection.");
    transaccion_ = false;
    motor_->Deshace();
}

QStringList Connection::Tablas() {
    Requiere();
    return motor_->Tablas();
}

bool Connection::ExisteTabla(const QString& nombre) {
    for (const QString& t : Tablas())
        if (t.compare(nombre, Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::vector<InfoColumna> Connection::Columnas(const QString& tabla) {
    Requiere();
    return motor_->Columnas(tabla);
}

void Connection::PonEsperaBloqueo(int ms) {
    Requiere();
    motor_->EsperaBloqueo(ms);
}

void Connection::PonClaveArchivo(const QString& clave) {
    Requiere();
    auto* s = dynamic_cast<detalle::MotorSqlite*>(motor_.get());
    if (!s) Lanza(err::OperacionNoPermitida, "A database password can only be set on a database file.");
    s->PonClave(clave);
}

void CreaBaseArchivo(const QString& ruta, const QString& clave) { detalle::CreaArchivoSqlite(ruta, clave); }

namespace {

using detalle::MotorSqlite;

QString Primero(MotorSqlite& m, const QString& sql) {
    auto c = m.Abre(sql, {});
    QVariant v[1];
    return c->Siguiente(v) ? v[0].toString() : QString();
}

// Leaves write-ahead mode on `m`'s file and keeps the file locked for `m` alone until it
// closes. Another connection open on the file refuses it (3045); with `esperaMs` > 0 it is
// tried again until that time has passed.
void TomaExclusivo(MotorSqlite& m, int esperaMs) {
    QElapsedTimer t;
    t.start();
    sqlite3_busy_timeout(m.Db(), 0);
    for (;;) {
        bool solo = false;
        try {
            solo = Primero(m, "PRAGMA journal_mode=DELETE").compare("delete", Qt::CaseInsensitive) == 0;
            if (solo) {
                m.Ejecuta("PRAGMA locking_mode=EXCLUSIVE", {});
                m.Ejecuta("BEGIN EXCLUSIVE", {});
                // Another program may have opened the file and put it back into write-ahead
                // mode in between: then it is not ours alone.
                solo = Primero(m, "PRAGMA journal_mode").compare("delete", Qt::CaseInsensitive) == 0;
                m.Ejecuta(solo ? "COMMIT" : "ROLLBACK", {});
                if (!solo) m.Ejecuta("PRAGMA locking_mode=NORMAL", {});
            }
        } catch (const ErrorVB& e) {
            if (e.Numero() != err::Bloqueado) throw;
            if (!sqlite3_get_autocommit(m.Db())) sqlite3_exec(m.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(m.Db(), "PRAGMA locking_mode=NORMAL", nullptr, nullptr, nullptr);
        }
        if (solo) break;
        if (t.elapsed() >= esperaMs)
            Lanza(err::ArchivoEnUso,
                  "Could not use '" + m.Ruta() + "'; file already in use. Close it in every program and station first.",
                  kFuenteSqlite);
        // Windows keep repainting while it waits; typing waits for the outcome.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(50);
    }
    sqlite3_busy_timeout(m.Db(), 5000);
}

void Comprueba(MotorSqlite& m, const QString& que) {
    const QString r = Primero(m, "PRAGMA integrity_check");
    if (r != "ok") Lanza(err::ArchivoDanado, "'" + que + "' failed its integrity check (" + r.left(200) + ").", kFuenteSqlite);
}

QString Temporal(const QFileInfo& fi, const QString& clase) {
    QString t;
    do {
        t = fi.absolutePath() + "/." + fi.fileName() + "." + clase + "-" +
            QString::number(QRandomGenerator::global()->generate(), 16);
    } while (QFileInfo::exists(t));
    return t;
}

void BorraConDiarios(const QString& r) {
    for (const char* s : {"", "-wal", "-shm", "-journal"}) QFile::remove(r + s);
}

}  // namespace

void CompactaArchivo(const QString& ruta, const QString& claveActual, const QString& claveNueva, int esperaMs) {
    MotorSqlite m(ruta, claveActual);
    TomaExclusivo(m, esperaMs);
    // From here to the close nobody else reads or writes the file; it is rewritten in place
    // through its rollback journal, so the path always names one whole database.
    Comprueba(m, m.Ruta());
    m.Ejecuta("VACUUM", {});
    m.Ejecuta("BEGIN", {});
    try {
        m.PonClave(claveNueva);
        m.Ejecuta("COMMIT", {});
    } catch (...) {
        sqlite3_exec(m.Db(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QString ReparaArchivo(const QString& ruta0, const QString& clave) {
    const QString ruta = BuscaArchivo(ruta0);
    const QFileInfo fi(ruta);
    {
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            Lanza(err::FalloNoEspecificado, "Could not find file '" + ruta + "'.", kFuenteSqlite);
        if (!f.read(16).startsWith(QByteArray("SQLite format 3\0", 16)))
            Lanza(err::FormatoNoReconocido,
                  "'" + ruta + "' holds no database to recover (" + QString::number(fi.size()) +
                      " bytes); it was left as it is.",
                  kFuenteSqlite);
    }
    // The damaged file is only read: the work is done on a copy of it (and of its log).
    const QString copia = Temporal(fi, "repara"), nueva = Temporal(fi, "reparada");
    auto limpia = [&] {
        BorraConDiarios(copia);
        BorraConDiarios(nueva);
    };
    try {
        auto copiaUno = [&](const QString& de, const QString& a) {
            if (QFileInfo::exists(de) && !QFile::copy(de, a))
                Lanza(err::FalloNoEspecificado, "Could not copy '" + de + "' to recover it.", kFuenteSqlite);
        };
        copiaUno(ruta, copia);
        copiaUno(ruta + "-wal", copia + "-wal");
        {
            MotorSqlite origen(copia, clave, true);
            origen.Ejecuta("VACUUM INTO ?", {nueva});
        }
        {
            MotorSqlite r(nueva, clave);
            Comprueba(r, ruta);
            r.PonClave(clave);
            r.Ejecuta("PRAGMA journal_mode=DELETE", {});
        }
        QFile::setPermissions(nueva, QFile(ruta).permissions());
        // The original stays whole under a dated name; then the checked copy takes its place.
        QString guardado = ruta + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".danado";
        for (int n = 2; QFileInfo::exists(guardado); ++n)
            guardado = ruta + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + "-" +
                       QString::number(n) + ".danado";
        const QByteArray r = QFile::encodeName(ruta), g = QFile::encodeName(guardado);
        if (::link(r.constData(), g.constData()) != 0 && !QFile::copy(ruta, guardado))
            Lanza(err::FalloNoEspecificado, "Could not keep a copy of '" + ruta + "' before repairing it.",
                  kFuenteSqlite);
        if (QFileInfo::exists(ruta + "-wal") && !QFile::rename(ruta + "-wal", guardado + "-wal"))
            Lanza(err::FalloNoEspecificado, "Could not keep the log of '" + ruta + "' before repairing it.",
                  kFuenteSqlite);
        QFile::remove(ruta + "-shm");
        if (std::rename(QFile::encodeName(nueva).constData(), r.constData()) != 0)
            Lanza(err::FalloNoEspecificado, "Could not replace '" + ruta + "' by its repaired copy.", kFuenteSqlite);
        limpia();
        return guardado;
    } catch (...) {
        limpia();
        throw;
    }
}

QStringList CopiasHuerfanas(const QString& carpeta) {
    QStringList r;
    const QDir d(carpeta);
    const QRegularExpression patron(R"(^\..+\.(compacta|repara|reparada)-[0-9a-f]+(-wal|-shm|-journal)?$)");
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (patron.match(n).hasMatch()) r << d.filePath(n);
    return r;
}

}  // namespace kstr::ado
