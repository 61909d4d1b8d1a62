#include "platform/ado/Connection.h"
#include "platform/ado/Exclusivo.h"

#include "platform/Disco.h"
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
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <functional>
#include <limits>
#include <set>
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
    if (v.startsWith("msdasql")) return Proveedor::Odbc;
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
    if (p == Proveedor::Ninguno && ItemCadena(cs, "Provider").isEmpty() &&
        (!ItemCadena(cs, "DSN").isEmpty() || !ItemCadena(cs, "Driver").isEmpty()))
        p = Proveedor::Odbc;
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
    case Proveedor::Odbc: motor_ = std::make_shared<detalle::MotorOdbc>(p, QString(), cs); break;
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

void Connection::BeginTransEscritura() {
    Requiere();
    if (transaccion_) Lanza(err::OperacionNoPermitida, "A transaction is already open on this connection.");
    motor_->IniciaEscritura();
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

}  // namespace

namespace detalle {

void TomaExclusivo(MotorSqlite& m, int esperaMs) {
    QElapsedTimer t;
    t.start();
    sqlite3_busy_timeout(m.Db(), 0);
    for (;;) {
        bool solo = false;
        try {
            solo = Primero(m, "PRAGMA journal_mode=DELETE").compare("delete", Qt::CaseInsensitive) == 0;
            if (solo) {
                // Taken in the normal locking mode, so a refusal leaves no lock behind that
                // would keep the other connection from finishing what it was writing.
                m.Ejecuta("BEGIN EXCLUSIVE", {});
                // Another program may have opened the file and put it back into write-ahead
                // mode in between: then it is not ours alone.
                solo = Primero(m, "PRAGMA journal_mode").compare("delete", Qt::CaseInsensitive) == 0;
                // Held from here on past the commit, until the connection closes.
                if (solo) m.Ejecuta("PRAGMA locking_mode=EXCLUSIVE", {});
                m.Ejecuta(solo ? "COMMIT" : "ROLLBACK", {});
            }
        } catch (const ErrorVB& e) {
            if (e.Numero() != err::Bloqueado) throw;
            solo = false;   // refused: another connection has the file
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

}  // namespace detalle

namespace {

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
    try {
        Comprueba(m, m.Ruta());
    } catch (const ErrorVB& e) {
        if (e.Numero() == err::ArchivoDanado) detalle::AnotaDano(m.Ruta());
        throw;
    }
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

namespace {

bool DiscoSinEspacio(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

// Copies `de` to the new file `a` through the checked writer, so that a full disk is told as
// such (3026). A part of `de` that cannot be read (a bad sector) is copied as zeros: the repair
// skips it as any other damage.
void CopiaEntera(const QString& de, const QString& a, const QString& mostrado) {
    const int fi = ::open(QFile::encodeName(de).constData(), O_RDONLY | O_CLOEXEC);
    if (fi < 0)
        Lanza(err::FalloNoEspecificado,
              "Could not read '" + mostrado + "' to recover it (" + QString::fromLocal8Bit(std::strerror(errno)) + ").",
              kFuenteSqlite);
    const int fo = ::open(QFile::encodeName(a).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int e = fo < 0 ? errno : 0;
    bool ok = fo >= 0;
    std::vector<char> buf(65536);
    for (off_t pos = 0; ok;) {
        ssize_t n = ::pread(fi, buf.data(), buf.size(), pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Sector by sector, zeros where nothing can be read.
            n = ssize_t(buf.size());
            for (ssize_t k = 0; k < n; k += 512) {
                const ssize_t r = ::pread(fi, buf.data() + k, 512, pos + k);
                if (r < 0) {
                    std::memset(buf.data() + k, 0, 512);
                } else if (r < 512) {   // the end of the file
                    n = k + r;
                    break;
                }
            }
        }
        if (n == 0) break;
        if (!disco::EscribeTodo(fo, buf.data(), size_t(n))) {
            ok = false;
            e = errno;
        }
        pos += n;
    }
    if (ok && ::fsync(fo) != 0) {
        ok = false;
        e = errno;
    }
    if (fo >= 0 && ::close(fo) != 0 && ok) {
        ok = false;
        e = errno;
    }
    ::close(fi);
    if (ok) return;
    ::unlink(QFile::encodeName(a).constData());
    if (DiscoSinEspacio(e))
        Lanza(err::DiscoLleno, "Not enough space on disk to repair '" + mostrado + "'; it was left as it is.",
              kFuenteSqlite);
    Lanza(err::FalloNoEspecificado,
          "Could not copy '" + mostrado + "' to recover it (" + QString::fromLocal8Bit(std::strerror(e)) + ").",
          kFuenteSqlite);
}

QString Cita(const QString& nombre) { return "\"" + QString(nombre).replace("\"", "\"\"") + "\""; }

// A statement on the repair's connection, finalised when it goes.
class Paso {
public:
    Paso(sqlite3* db, const QString& sql) {
        const QByteArray t = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, t.constData(), int(t.size()), &st_, nullptr);
    }
    ~Paso() { sqlite3_finalize(st_); }
    Paso(const Paso&) = delete;
    Paso& operator=(const Paso&) = delete;
    bool Listo() const { return rc_ == SQLITE_OK && st_; }
    int Codigo() const { return rc_; }
    sqlite3_stmt* operator*() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Results of reading the damaged file that mean "this part cannot be read"; anything else
// (memory, a full disk, an interrupt) stops the repair.
bool Ilegible(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOMEM: case SQLITE_FULL: case SQLITE_INTERRUPT: return false;
    default: return rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE;
    }
}

struct Objeto {
    QString tipo, nombre, tabla, sql;
};

// Whether two values are the same stored value (type and content).
bool MismoValor(sqlite3_value* a, sqlite3_value* b) {
    const int t = sqlite3_value_type(a);
    if (t != sqlite3_value_type(b)) return false;
    switch (t) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        const void* x = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void* y = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        const int n = sqlite3_value_bytes(a);
        return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(x, y, size_t(n)) == 0);
    }
    }
}

// Copies the rows of table `t` of the damaged file open in `o` into the same table of the
// fresh file of `m`, skipping what cannot be read. The two stay apart: damage met in a
// statement would spoil the transaction that writes the fresh file.
// Every read start lies beyond the one before, and every row read, start sought or row
// looked up counts against `presupuesto` (the damaged file's size in bytes, more than the
// rows it can hold): the copy ends whatever the damage, a table whose budget ran out is told
// as one with an unknown number lost.
TablaRescatada CopiaTabla(MotorSqlite& m, MotorSqlite& o, const Objeto& t, const std::vector<Objeto>& indices,
                          qint64 presupuesto) {
    sqlite3* db = m.Db();
    sqlite3* dd = o.Db();
    TablaRescatada r;
    r.nombre = t.nombre;
    QStringList cols;
    {
        Paso c(db, "SELECT name FROM main.pragma_table_info(?)");
        if (!c.Listo()) m.Falla(c.Codigo());
        const QByteArray n = t.nombre.toUtf8();
        sqlite3_bind_text(*c, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(*c) == SQLITE_ROW) cols << Cita(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*c, 0))));
    }
    const QString de = Cita(t.nombre);
    const bool conFila = Paso(dd, "SELECT rowid FROM " + de + " LIMIT 0").Listo();
    QStringList marcas;
    for (int i = 0; i < cols.size() + (conFila ? 1 : 0); ++i) marcas << "?";
    Paso ins(db, "INSERT INTO main." + Cita(t.nombre) + " (" + (conFila ? QStringList{"rowid"} + cols : cols).join(", ") +
                     ") VALUES (" + marcas.join(", ") + ")");
    if (!ins.Listo()) m.Falla(ins.Codigo());
    const QString lista = (conFila ? QStringList{"rowid"} + cols : cols).join(", ");
    qint64 pasos = 0;
    auto agotado = [&] { return ++pasos > presupuesto; };
    // The row under the same rowid in the fresh file, to tell a row read twice from another
    // one that damage gave the same number.
    Paso ya(db, conFila ? "SELECT " + lista + " FROM main." + de + " WHERE rowid = ?" : QString("SELECT 1"));
    std::set<qint64> rechazadas;   // rowids of rows refused, each counted lost once
    qint64 perdidasRechazo = 0;
    enum class Guardada { Nueva, Repetida, Rechazada };
    // Stores the current row of `sel`. A row the fresh file refuses is lost (a duplicate that
    // only damage can have made), unless it is the very row stored before under its rowid.
    auto guarda = [&](sqlite3_stmt* sel) {
        sqlite3_reset(*ins);
        const int n = sqlite3_column_count(sel);
        for (int i = 0; i < n; ++i) sqlite3_bind_value(*ins, i + 1, sqlite3_column_value(sel, i));
        const int rc = sqlite3_step(*ins);
        if (rc == SQLITE_DONE) return Guardada::Nueva;
        if ((rc & 0xFF) != SQLITE_CONSTRAINT) m.Falla(rc);
        if (!conFila) {
            ++perdidasRechazo;
            return Guardada::Rechazada;
        }
        const qint64 fila = sqlite3_column_int64(sel, 0);
        sqlite3_reset(*ya);
        sqlite3_bind_int64(*ya, 1, fila);
        bool igual = sqlite3_step(*ya) == SQLITE_ROW && sqlite3_column_count(*ya) == n;
        for (int i = 0; igual && i < n; ++i) igual = MismoValor(sqlite3_column_value(*ya, i), sqlite3_column_value(sel, i));
        sqlite3_reset(*ya);
        if (igual) return Guardada::Repetida;
        if (rechazadas.insert(fila).second) ++perdidasRechazo;
        return Guardada::Rechazada;
    };
    if (!conFila) {
        Paso sel(dd, "SELECT " + lista + " FROM " + de);
        int rc = sel.Codigo();
        if (sel.Listo())
            while (!agotado() && (rc = sqlite3_step(*sel)) == SQLITE_ROW)
                if (guarda(*sel) == Guardada::Nueva) ++r.salvadas;
        r.perdidas = perdidasRechazo;
        if (!sel.Listo() || rc != SQLITE_DONE) {
            if (sel.Listo() && rc != SQLITE_ROW && !Ilegible(rc)) m.Falla(rc);
            r.danada = true;
            r.exacto = false;
        }
        return r;
    }
    constexpr qint64 kMin = std::numeric_limits<qint64>::min(), kMax = std::numeric_limits<qint64>::max();
    bool completa = true;   // the budget was enough
    // Reads the table in its stored order with `sel` (rowid first, then from rowid ?1 on),
    // handing each row to `fila`. Past damage it starts again beyond every row read so far
    // in that read, so each start lies beyond the one before.
    auto recorre = [&](Paso& sel, const std::function<void(sqlite3_stmt*)>& fila) {
        // Whether a read from `desde` on starts at a row numbered `desde` or more, or at the
        // end, without meeting damage.
        auto lee = [&](qint64 desde) {
            sqlite3_reset(*sel);
            sqlite3_bind_int64(*sel, 1, desde);
            const int rc = sqlite3_step(*sel);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE && !Ilegible(rc)) m.Falla(rc);
            return rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_int64(*sel, 0) >= desde);
        };
        qint64 desde = kMin;
        for (;;) {
            sqlite3_reset(*sel);
            sqlite3_bind_int64(*sel, 1, desde);
            int rc = SQLITE_DONE;
            bool leyo = false;
            qint64 mayor = desde;   // the largest rowid from `desde` on read in this read
            while ((completa = !agotado()) && (rc = sqlite3_step(*sel)) == SQLITE_ROW) {
                const qint64 f = sqlite3_column_int64(*sel, 0);
                if (f >= desde && (!leyo || f > mayor)) {
                    mayor = f;
                    leyo = true;
                }
                fila(*sel);
            }
            if (!completa || rc == SQLITE_DONE) break;
            if (!Ilegible(rc)) m.Falla(rc);
            r.danada = true;
            qint64 malo = desde;
            if (leyo) {
                if (mayor == kMax) break;
                if ((completa = !agotado()) && lee(mayor + 1)) {
                    desde = mayor + 1;
                    continue;
                }
                if (!completa) break;
                malo = mayor + 1;
            }
            // The smallest start past the damage from which the rows read again: steps that
            // double until one reads, then halving back between the last that failed and it.
            qint64 bueno = 0;
            bool hallado = false;
            for (quint64 paso = 1; (completa = !agotado());) {
                const qint64 s = quint64(kMax) - quint64(malo) < paso ? kMax : qint64(quint64(malo) + paso);
                if (lee(s)) {
                    bueno = s;
                    hallado = true;
                    break;
                }
                malo = s;
                if (s == kMax) break;
                if (paso < (quint64(1) << 62)) paso *= 2;
            }
            if (!hallado) break;   // nothing can be read beyond this damage, or the budget is spent
            while (quint64(bueno) - quint64(malo) > 1 && (completa = !agotado())) {
                const qint64 medio = qint64(quint64(malo) + (quint64(bueno) - quint64(malo)) / 2);
                if (lee(medio)) bueno = medio;
                else malo = medio;
            }
            if (!completa) break;
            desde = bueno;
        }
        sqlite3_reset(*sel);
    };
    std::vector<qint64> guardadas;   // rowids saved
    {
        Paso sel(dd, "SELECT " + lista + " FROM " + de + " WHERE rowid >= ? ORDER BY rowid");
        if (!sel.Listo()) {
            r.danada = true;
            r.exacto = false;
            return r;
        }
        recorre(sel, [&](sqlite3_stmt* st) {
            if (guarda(st) == Guardada::Nueva) {
                guardadas.push_back(sqlite3_column_int64(st, 0));
                ++r.salvadas;
            }
        });
    }
    std::sort(guardadas.begin(), guardadas.end());
    if (!r.danada && completa) {
        r.perdidas = perdidasRechazo;
        return r;
    }
    r.danada = true;
    r.exacto = false;
    // Each number a read in order skipped, up to the last the table's counter handed out
    // (else the last saved), is looked up by itself; those that meet damage are counted lost.
    qint64 tope = guardadas.empty() ? 0 : guardadas.back();
    {
        Paso sec(dd, "SELECT seq FROM sqlite_sequence WHERE name = ?");
        const QByteArray n = t.nombre.toUtf8();
        if (sec.Listo()) sqlite3_bind_text(*sec, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sec.Listo() && sqlite3_step(*sec) == SQLITE_ROW) tope = sqlite3_column_int64(*sec, 0);
    }
    tope = std::min(tope, kMax - 1);
    Paso una(dd, "SELECT " + lista + " FROM " + de + " WHERE rowid = ?");
    qint64 ilegibles = 0;
    std::vector<qint64> halladas;
    // Looks up the row numbered `f`; false when the budget is spent.
    auto busca = [&](qint64 f) {
        completa = !agotado();
        if (!completa) return false;
        sqlite3_reset(*una);
        sqlite3_bind_int64(*una, 1, f);
        const int x = sqlite3_step(*una);
        if (x == SQLITE_ROW) {
            if (guarda(*una) == Guardada::Nueva) {
                halladas.push_back(f);
                ++r.salvadas;
            }
        } else if (x != SQLITE_DONE) {
            if (!Ilegible(x)) m.Falla(x);
            ++ilegibles;
        }
        return true;
    };
    const qint64 primera = std::min<qint64>(1, guardadas.empty() ? 1 : guardadas.front());
    if (una.Listo() && completa) {
        qint64 previa = primera - 1;
        bool sigue = true;
        for (size_t i = 0; sigue && previa < tope; ++i) {
            const qint64 siguiente = i < guardadas.size() ? std::min(guardadas[i], tope + 1) : tope + 1;
            for (qint64 f = previa + 1; sigue && f < siguiente; ++f) sigue = busca(f);
            previa = std::max(previa, siguiente);
        }
    }
    // Numbers beyond those that only a read of the numbers alone reaches (it does not look
    // into the rows, so damage in their contents does not stop it), each looked up by itself.
    if (una.Listo() && completa) {
        std::vector<qint64> numeros;
        Paso solo(dd, "SELECT rowid FROM " + de + " WHERE rowid >= ? ORDER BY rowid");
        if (solo.Listo()) recorre(solo, [&](sqlite3_stmt* st) { numeros.push_back(sqlite3_column_int64(st, 0)); });
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        for (qint64 f : numeros) {
            if ((f >= primera && f <= tope) || std::binary_search(guardadas.begin(), guardadas.end(), f)) continue;
            if (!busca(f)) break;
        }
    }
    guardadas.insert(guardadas.end(), halladas.begin(), halladas.end());
    std::sort(guardadas.begin(), guardadas.end());
    guardadas.erase(std::unique(guardadas.begin(), guardadas.end()), guardadas.end());
    r.perdidas = perdidasRechazo + ilegibles;
    if (!completa) return r;
    // An index that still reads whole lists every row: those not saved yet are fetched one
    // by one, and the rest are counted lost.
    for (const Objeto& i : indices) {
        if (i.tabla.compare(t.nombre, Qt::CaseInsensitive) != 0) continue;
        Paso todas(dd, "SELECT rowid FROM " + de + " INDEXED BY " + Cita(i.nombre));
        if (!todas.Listo()) continue;
        std::vector<qint64> listadas;
        int rc;
        while ((completa = !agotado()) && (rc = sqlite3_step(*todas)) == SQLITE_ROW)
            listadas.push_back(sqlite3_column_int64(*todas, 0));
        if (!completa) return r;
        if (rc != SQLITE_DONE) {
            if (!Ilegible(rc)) m.Falla(rc);
            continue;
        }
        std::sort(listadas.begin(), listadas.end());
        listadas.erase(std::unique(listadas.begin(), listadas.end()), listadas.end());
        if (!una.Listo()) continue;
        qint64 perdidas = 0;
        for (qint64 f : listadas) {
            if (std::binary_search(guardadas.begin(), guardadas.end(), f)) continue;
            if (agotado()) return r;
            sqlite3_reset(*una);
            sqlite3_bind_int64(*una, 1, f);
            const int x = sqlite3_step(*una);
            if (x == SQLITE_ROW && guarda(*una) == Guardada::Nueva) ++r.salvadas;
            else if (x == SQLITE_ROW || x == SQLITE_DONE || Ilegible(x)) ++perdidas;
            else m.Falla(x);
        }
        r.perdidas = perdidas + perdidasRechazo;
        r.exacto = true;
        break;
    }
    return r;
}

void Exec(MotorSqlite& m, const QString& sql) {
    const QByteArray t = sql.toUtf8();
    const int rc = sqlite3_exec(m.Db(), t.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) m.Falla(rc);
}

// Fills the fresh file of `m` from the damaged file open in `o`.
std::vector<TablaRescatada> Rescata(MotorSqlite& m, MotorSqlite& o, const QString& mostrado) {
    sqlite3* db = m.Db();
    std::vector<Objeto> objetos;
    {
        Paso e(o.Db(), "SELECT type, name, tbl_name, sql FROM sqlite_schema");
        int rc = e.Codigo();
        auto texto = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*e, i))); };
        if (e.Listo())
            while ((rc = sqlite3_step(*e)) == SQLITE_ROW) objetos.push_back({texto(0), texto(1), texto(2), texto(3)});
        if (!e.Listo() || rc != SQLITE_DONE)
            Lanza(err::ArchivoDanado,
                  "The list of tables of the database '" + mostrado + "' cannot be read; nothing could be recovered and "
                  "it was left as it is.",
                  kFuenteSqlite);
    }
    auto propio = [](const Objeto& o) {
        return o.nombre.startsWith("sqlite_", Qt::CaseInsensitive) || o.nombre == "__kstr_acceso" ||
               o.tabla == "__kstr_acceso" || o.sql.isEmpty();
    };
    std::vector<Objeto> tablas, indices, resto;
    for (const Objeto& o : objetos) {
        if (o.tipo == "index") indices.push_back(o);   // those the engine makes for keys too
        if (propio(o)) continue;
        if (o.tipo == "table") tablas.push_back(o);
        else resto.push_back(o);
    }
    std::vector<TablaRescatada> r;
    Exec(m, "BEGIN");
    try {
        for (const Objeto& t : tablas) Exec(m, t.sql);
        // Whatever the damage, the work on each table is bounded by the file's size.
        const qint64 presupuesto = std::max<qint64>(QFileInfo(o.Ruta()).size(), 65536);
        for (const Objeto& t : tablas) r.push_back(CopiaTabla(m, o, t, indices, presupuesto));
        // Counters of the tables: never below what the damaged file says it handed out.
        if (Paso(db, "SELECT 1 FROM main.sqlite_sequence").Listo()) {
            Paso sec(o.Db(), "SELECT name, seq FROM sqlite_sequence");
            Paso pon(db, "UPDATE main.sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2");
            if (sec.Listo() && pon.Listo())
                while (sqlite3_step(*sec) == SQLITE_ROW) {
                    sqlite3_reset(*pon);
                    sqlite3_bind_value(*pon, 1, sqlite3_column_value(*sec, 0));
                    sqlite3_bind_value(*pon, 2, sqlite3_column_value(*sec, 1));
                    const int rc = sqlite3_step(*pon);
                    if (rc != SQLITE_DONE) m.Falla(rc);
                }
        }
        // Indexes, views and triggers built anew on the rows saved (views first: a trigger
        // may name one).
        std::stable_sort(resto.begin(), resto.end(), [](const Objeto& a, const Objeto& b) {
            auto orden = [](const QString& t) { return t == "index" ? 0 : t == "view" ? 1 : 2; };
            return orden(a.tipo) < orden(b.tipo);
        });
        for (const Objeto& o : resto) Exec(m, o.sql);
        Exec(m, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    bool algo = false, dano = false;
    for (const auto& t : r) {
        algo = algo || t.salvadas > 0;
        dano = dano || t.danada;
    }
    if (dano && !algo)
        Lanza(err::ArchivoDanado, "No row of the database '" + mostrado + "' can be read; it was left as it is.",
              kFuenteSqlite);
    return r;
}

}  // namespace

bool Reparacion::SoloIndices() const {
    for (const auto& t : tablas)
        if (t.danada || t.perdidas > 0) return false;
    return true;
}

QString Reparacion::Resumen() const {
    if (SoloIndices()) {
        qint64 n = 0;
        for (const auto& t : tablas) n += t.salvadas;
        return QString("Every row could be read (%1 in %2 tables); the indexes were rebuilt.").arg(n).arg(tablas.size());
    }
    QStringList l{"Rows saved and lost, table by table:"};
    for (const auto& t : tablas) {
        QString perdidas = t.exacto ? QString::number(t.perdidas) + " lost"
                           : t.perdidas > 0 ? "about " + QString::number(t.perdidas) + " lost"
                                            : "an unknown number lost";
        if (!t.danada && t.perdidas == 0) perdidas = "0 lost";
        l << QString("%1: %2 saved, %3").arg(t.nombre).arg(t.salvadas).arg(perdidas);
    }
    return l.join("\n");
}

bool DanoVisto(const QString& ruta) { return detalle::HayDano(ruta); }
void OlvidaDano(const QString& ruta) { detalle::QuitaDano(ruta); }

namespace {

// The folder of `ruta`, open for a lock on it; -1 when it cannot be opened.
int AbreCarpeta(const QString& carpeta) {
    return ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int Cerrojo(int fd, int modo) {
    int rc;
    while ((rc = ::flock(fd, modo)) != 0 && errno == EINTR) {}
    return rc;
}

// Held by a repair for its whole run on the folder of its work files: the clean-up of
// leftover work files takes it exclusively first, so it never removes a running repair's.
class CerrojoReparacion {
public:
    explicit CerrojoReparacion(const QString& carpeta) : fd_(AbreCarpeta(carpeta)) {
        if (fd_ >= 0) Cerrojo(fd_, LOCK_SH);
    }
    ~CerrojoReparacion() {
        if (fd_ >= 0) ::close(fd_);
    }
    CerrojoReparacion(const CerrojoReparacion&) = delete;
    CerrojoReparacion& operator=(const CerrojoReparacion&) = delete;

private:
    int fd_;
};

}  // namespace

Reparacion ReparaArchivo(const QString& ruta0, const QString& clave) {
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
    const CerrojoReparacion cerrojo(fi.absolutePath());
    const QString copia = Temporal(fi, "repara"), nueva = Temporal(fi, "reparada");
    auto limpia = [&] {
        BorraConDiarios(copia);
        BorraConDiarios(nueva);
    };
    try {
        CopiaEntera(ruta, copia, ruta);
        if (QFileInfo::exists(ruta + "-wal")) CopiaEntera(ruta + "-wal", copia + "-wal", ruta);
        Reparacion inf;
        {
            // Only with its password: a repair never opens a file to someone who lacks it.
            MotorSqlite origen(copia, clave, true, ruta);
            try {
                detalle::CreaArchivoSqlite(nueva, QString());
            } catch (const ErrorVB& e) {
                Lanza(e.Numero(),
                      e.Numero() == err::DiscoLleno
                          ? "Not enough space on disk to repair '" + ruta + "'; it was left as it is."
                          : "Could not make the repaired copy of '" + ruta + "' (" + e.Descripcion() + ").",
                      kFuenteSqlite);
            }
            MotorSqlite r(nueva, QString(), false, ruta);
            inf.tablas = Rescata(r, origen, ruta);
            r.PonClave(clave);
            Comprueba(r, ruta);
            r.Ejecuta("PRAGMA journal_mode=DELETE", {});
        }
        QFile::setPermissions(nueva, QFile(ruta).permissions());
        // The original stays whole under a dated name; then the checked copy takes its place.
        QString guardado = ruta + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + ".danado";
        for (int n = 2; QFileInfo::exists(guardado); ++n)
            guardado = ruta + "." + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss") + "-" +
                       QString::number(n) + ".danado";
        const QByteArray r = QFile::encodeName(ruta), g = QFile::encodeName(guardado);
        if (::link(r.constData(), g.constData()) != 0) CopiaEntera(ruta, guardado, ruta);
        if (QFileInfo::exists(ruta + "-wal") && !QFile::rename(ruta + "-wal", guardado + "-wal"))
            Lanza(err::FalloNoEspecificado, "Could not keep the log of '" + ruta + "' before repairing it.",
                  kFuenteSqlite);
        QFile::remove(ruta + "-shm");
        if (std::rename(QFile::encodeName(nueva).constData(), r.constData()) != 0)
            Lanza(err::FalloNoEspecificado, "Could not replace '" + ruta + "' by its repaired copy.", kFuenteSqlite);
        limpia();
        detalle::QuitaDano(ruta);
        inf.guardado = guardado;
        return inf;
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

bool SinReparacionEnCurso(const QString& carpeta, const std::function<void()>& haz) {
    const int fd = AbreCarpeta(carpeta);
    if (fd < 0) return false;
    if (Cerrojo(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    try {
        haz();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

}  // namespace kstr::ado
