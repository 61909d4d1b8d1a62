#include "platform/ado/Connection.h"

#include "platform/ado/Error.h"
#include "platform/ado/MotorOdbc.h"
#include "platform/ado/MotorSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>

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

QString ItemCadena(const QString& cadena, const QString& nombre) {
    for (const QString& item : cadena.split(';')) {
        qsizetype igual = item.indexOf('=');
        if (igual < 0) continue;
        if (item.left(igual).trimmed().compare(nombre, Qt::CaseInsensitive) == 0) return item.mid(igual + 1);
    }
    return {};
}

QString CadenaSinClave(const QString& cadena) {
    QStringList items = cadena.split(';');
    for (QString& item : items) {
        qsizetype igual = item.indexOf('=');
        if (igual < 0) continue;
        QString n = item.left(igual).trimmed();
        if ((n.compare("Password", Qt::CaseInsensitive) == 0 || n.compare("PWD", Qt::CaseInsensitive) == 0 ||
             n.compare("Jet OLEDB:Database Password", Qt::CaseInsensitive) == 0) &&
            item.size() > igual + 1)
            item = item.left(igual + 1) + "********";
    }
    return items.join(';');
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

void Connection::PonClaveArchivo(const QString& clave) {
    Requiere();
    auto* s = dynamic_cast<detalle::MotorSqlite*>(motor_.get());
    if (!s) Lanza(err::OperacionNoPermitida, "A database password can only be set on a database file.");
    s->PonClave(clave);
}

void CreaBaseArchivo(const QString& ruta, const QString& clave) { detalle::CreaArchivoSqlite(ruta, clave); }

void CompactaArchivo(const QString& ruta0, const QString& claveActual, const QString& claveNueva) {
    using detalle::MotorSqlite;
    auto origen = std::make_unique<MotorSqlite>(ruta0, claveActual, true);
    const QString ruta = origen->Ruta();
    // Leaving the write-ahead mode needs the file to ourselves: another open connection makes
    // it fail, and the compaction with it. It also folds the log into the file.
    {
        auto c = origen->Abre("PRAGMA journal_mode=DELETE", {});
        QVariant v[1];
        c->Siguiente(v);
        if (v[0].toString().compare("delete", Qt::CaseInsensitive) != 0)
            Lanza(err::FalloNoEspecificado,
                  "Could not use '" + ruta + "'; file already in use.", kFuenteSqlite);
    }
    QFileInfo fi(ruta);
    QString temporal;
    do {
        temporal = fi.absolutePath() + "/." + fi.fileName() + ".compacta-" +
                   QString::number(QRandomGenerator::global()->generate(), 16);
    } while (QFileInfo::exists(temporal));
    auto limpia = [&] {
        QFile::remove(temporal);
        QFile::remove(temporal + "-wal");
        QFile::remove(temporal + "-shm");
        QFile::remove(temporal + "-journal");
    };
    try {
        origen->Ejecuta("VACUUM INTO ?", {temporal});
        {
            MotorSqlite copia(temporal, claveActual);
            copia.PonClave(claveNueva);
            auto c = copia.Abre("PRAGMA integrity_check", {});
            QVariant v[1];
            if (!c->Siguiente(v) || v[0].toString() != "ok")
                Lanza(err::ArchivoDanado, "The compacted copy of '" + ruta + "' failed its check.", kFuenteSqlite);
            c.reset();
            copia.Ejecuta("PRAGMA journal_mode=DELETE", {});
        }
        QFile::setPermissions(temporal, QFile(ruta).permissions());
        origen.reset();
        if (std::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) != 0)
            Lanza(err::FalloNoEspecificado, "Could not replace '" + ruta + "' by its compacted copy.", kFuenteSqlite);
        QFile::remove(ruta + "-wal");
        QFile::remove(ruta + "-shm");
    } catch (...) {
        limpia();
        throw;
    }
}

}  // namespace kstr::ado
