/*
 * Runs SQL on an SQLite file and turns its results and failures into the ADO types and error
 * numbers the rest of the program works with. The constructor opens the file through a wrapping
 * file layer, checks header, schema and password in that order, and only then marks the connection
 * as open, which changes how later damage is reported. Queries go through Abre, which hands a
 * private statement to a CursorSqlite. Commands go through Ejecuta, which borrows statements from
 * a cache and gives them back. Engine failures meet in Falla, which picks the error to throw.
 * Verified passwords and damaged files are remembered for the whole process behind mutexes, while
 * a connection itself is used by one thread at a time.
 */
#include "platform/ado/MotorSqlite.h"

#include "platform/ClaveHash.h"
#include "platform/Disco.h"
#include "platform/Texto.h"
#include "platform/ado/Error.h"
#include "platform/ado/Fecha.h"
#include "platform/ado/Filas.h"
#include "platform/ado/FuncionesJet.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <sodium.h>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace kstr::ado::detalle {

namespace {

const char* kTablaClave = "__kstr_acceso";

// Passwords already verified against a stored hash in this run, kept as keyed digests so
// that the slow hash is paid once per file and password.
class CacheVerificadas {
public:
    // An entry is bound to the stored hash as well as to the password, so once the file's hash
    // changes, earlier entries for it stop matching by themselves.
    bool Contiene(const QString& hash, const QString& clave) {
        QMutexLocker l(&m_);
        return s_.contains(Digesto(hash, clave));
    }
    void Agrega(const QString& hash, const QString& clave) {
        QMutexLocker l(&m_);
        s_.insert(Digesto(hash, clave));
    }

private:
    // Call with m_ held: the first call creates the random key, and a second key made by a racing
    // thread would leave earlier digests unfindable. The key lives only in memory, so digests mean
    // nothing to another run.
    QByteArray Digesto(const QString& hash, const QString& clave) {
        if (!llave_) {
            // sodium_init returns 1 when the library was already started, so only a negative
            // result is a failure.
            if (sodium_init() < 0) throw std::runtime_error("password hashing library failed to start");
            randombytes_buf(llave_data_, sizeof llave_data_);
            llave_ = true;
        }
        // The zero byte marks where the hash ends. Without it, hash "ab" with password "c" and
        // hash "a" with password "bc" would give the same digest.
        QByteArray entrada = hash.toLatin1() + '\0' + clave.toUtf8();
        QByteArray out(32, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), 32,
                           reinterpret_cast<const unsigned char*>(entrada.constData()), size_t(entrada.size()),
                           llave_data_, sizeof llave_data_);
        // The joined buffer holds the password in plain bytes, so it is overwritten before its
        // memory is released.
        sodium_memzero(entrada.data(), size_t(entrada.size()));
        return out;
    }
    QMutex m_;
    QSet<QByteArray> s_;
    bool llave_ = false;
    unsigned char llave_data_[32];
};

CacheVerificadas& Verificadas() {
    static CacheVerificadas c;
    return c;
}

// SQLite returns null for names that do not exist, such as the table of an expression column; they
// become an empty string here.
QString Utf8(const char* s) { return QString::fromUtf8(s ? s : ""); }

// Gives expression columns, which have no declared type, a type from the value in the first row.
// Text and NULL both end as adVarWChar.
Tipo TipoDeValor(int tipoSqlite) {
    switch (tipoSqlite) {
    case SQLITE_INTEGER: return adInteger;
    case SQLITE_FLOAT: return adDouble;
    case SQLITE_BLOB: return adLongVarBinary;
    default: return adVarWChar;
    }
}

// Forward-only reader that runs one row ahead at the start: the constructor already takes the
// first step, and pendiente_ says that this row has not been handed out yet. The first Siguiente
// therefore delivers it without stepping, and later calls step first. A statement that returns no
// rows has thus done its work once the cursor exists.
class CursorSqlite : public Cursor {
public:
    // Owns `st` from here on, also when the first step fails.
    CursorSqlite(const MotorSqlite* m, sqlite3_stmt* st) : m_(m), st_(st), liberar_{st} {
        int n = sqlite3_column_count(st_);
        cols_.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            ColumnaResultado& c = cols_[size_t(i)];
            c.nombre = Utf8(sqlite3_column_name(st_, i));
            const char* decl = sqlite3_column_decltype(st_, i);
            c.tablaBase = Utf8(sqlite3_column_table_name(st_, i));
            c.columnaBase = Utf8(sqlite3_column_origin_name(st_, i));
            if (decl) {
                c.tipo = TipoDeclarado(Utf8(decl), &c.tamano);
                declarado_.push_back(true);
            } else {
                c.tipo = adEmpty;
                declarado_.push_back(false);
            }
        }
        Paso();  // the first row fixes the types of expression columns and runs statements
        for (int i = 0; i < n; ++i)
            if (!declarado_[size_t(i)])
                cols_[size_t(i)].tipo = hay_ ? TipoDeValor(sqlite3_column_type(st_, i)) : adVarWChar;
        // Catches declared columns whose declaration TipoDeclarado left as adEmpty; expression
        // columns already got their type in the loop before.
        for (auto& c : cols_)
            if (c.tipo == adEmpty) c.tipo = adVarWChar;
    }

    const std::vector<ColumnaResultado>& Columnas() const override { return cols_; }

    bool Siguiente(QVariant* d) override {
        if (!pendiente_) Paso();
        pendiente_ = false;
        if (!hay_) return false;
        const int n = int(cols_.size());
        for (int i = 0; i < n; ++i) d[i] = Valor(i);
        return true;
    }

    // Same row protocol as Siguiente, but the raw values go straight to the writer without
    // building a QVariant per column. Both share pendiente_, so mixing the two calls neither
    // repeats nor skips a row.
    bool SiguienteFila(EscritorFila& destino) override {
        if (!pendiente_) Paso();
        pendiente_ = false;
        if (!hay_) return false;
        const int n = int(cols_.size());
        // Locals stay in registers across the engine's calls. The statement's own value
        // objects are read once each (the connection is one thread's).
        EscritorFila d = destino;
        sqlite3_stmt* const st = st_;
        for (int i = 0; i < n; ++i) {
            sqlite3_value* v = sqlite3_column_value(st, i);
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: d.Nulo(i); break;
            case SQLITE_INTEGER: d.Entero(i, sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: d.Real(i, sqlite3_value_double(v)); break;
            case SQLITE_TEXT: {
                // The text is fetched before its length, because fetching it may convert the value
                // and the byte count must describe the converted form. The pointer stays valid
                // only until the statement moves on.
                const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                d.Texto(i, p, sqlite3_value_bytes(v));
                break;
            }
            default: {
                const void* p = sqlite3_value_blob(v);
                d.Binario(i, p, sqlite3_value_bytes(v));
            }
            }
        }
        return true;
    }

private:
    // Moves the statement one row and records the outcome in hay_ and fin_. After the end or an
    // error it no longer steps, because SQLite would restart a finished statement: a query would
    // begin again at its first row and an INSERT would insert twice.
    void Paso() {
        if (fin_) {
            hay_ = false;
            return;
        }
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            hay_ = true;
        } else if (rc == SQLITE_DONE) {
            hay_ = false;
            fin_ = true;
        } else {
            hay_ = false;
            // Set before Falla throws, so a caller that catches the error and asks for another row
            // gets "no more rows" and not a second run.
            fin_ = true;
            m_->Falla(rc);
        }
        pendiente_ = true;
    }

    // Reads by the type the value has in this row, not by the column's type: SQLite may store text
    // in a column declared as a number. ValorCelda receives both, the column's type and the class
    // of the stored value.
    QVariant Valor(int i) const {
        const Tipo t = cols_[size_t(i)].tipo;
        Celda c;
        switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: c.i = sqlite3_column_int64(st_, i); return ValorCelda(t, Clase::Entero, c, nullptr, 0);
        case SQLITE_FLOAT: c.d = sqlite3_column_double(st_, i); return ValorCelda(t, Clase::Real, c, nullptr, 0);
        case SQLITE_TEXT: {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
            return ValorCelda(t, Clase::Texto, c, p, sqlite3_column_bytes(st_, i));
        }
        default: {
            const char* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
            return ValorCelda(t, Clase::Binario, c, p, sqlite3_column_bytes(st_, i));
        }
        }
    }

    // Not owned. Paso calls Falla through it, so the engine has to outlive the stepping of its
    // cursors.
    const MotorSqlite* m_;
    sqlite3_stmt* st_;
    // A member and not a destructor of the cursor, because a constructor that throws runs no
    // destructor of its own class but does destroy the members already built. That releases the
    // statement when the first Paso fails.
    struct Finaliza {
        sqlite3_stmt* st;
        ~Finaliza() { sqlite3_finalize(st); }
    } liberar_;
    std::vector<ColumnaResultado> cols_;
    std::vector<bool> declarado_;
    bool hay_ = false, fin_ = false, pendiente_ = false;
};

// Decides whether the text left after the first statement may be ignored. Semicolons count as
// blank, so "; ;" passes, while a trailing comment does not.
bool SoloBlancos(const char* p) {
    while (*p) {
        if (!(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';')) return false;
        ++p;
    }
    return true;
}

// The write seam of platform/Disco.h for the engine: a file layer over the default one whose
// writes fail as on a full disk once the seam's budget is spent, and that reports a write
// refused by a file-size limit or a quota as a full disk.
struct ArchivoSeam {
    // Must stay the first member: SQLite hands back a pointer to it, and Real casts that pointer
    // to the whole structure.
    sqlite3_file base;
    // The default layer's file object, allocated separately in SeamOpen because its size is known
    // only at run time, and freed in SeamClose.
    sqlite3_file* real;
};
sqlite3_vfs* vfsReal = nullptr;
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ArchivoSeam*>(f)->real; }
int SeamClose(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
    sqlite3_free(r);
    return rc;
}
int SeamRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
int SeamWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    // The budget is asked before anything is written, so a refused write leaves the real file
    // untouched.
    if (!disco::ConsumeEscritura(n)) return SQLITE_FULL;
    // Cleared so that a value left by an earlier call is not taken for the cause of this failure.
    // The mask below strips the extended part of the code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xFF is 10, SQLITE_IOERR.
    errno = 0;
    const int rc = Real(f)->pMethods->xWrite(Real(f), p, n, o);
    // A file-size limit or a quota is a full disk for the user.
    if ((rc & 0xFF) == SQLITE_IOERR && (errno == EFBIG || errno == ENOSPC || errno == EDQUOT)) return SQLITE_FULL;
    return rc;
}
int SeamTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int SeamSync(sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); }
int SeamFileSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int SeamLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int SeamUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int SeamReserved(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int SeamControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int SeamSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int SeamDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int SeamShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p) {
    return Real(f)->pMethods->xShmMap(Real(f), i, n, w, p);
}
int SeamShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void SeamShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int SeamShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
int SeamFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int SeamUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }
// Filled by position, so the order has to follow sqlite3_io_methods. Version 3 promises the
// shared-memory calls, which write-ahead mode uses, and the memory-mapped fetch calls. The
// forwarders use the default layer's pointers without testing them, so that layer must offer the
// same version.
const sqlite3_io_methods kMetodosSeam = {3,          SeamClose,    SeamRead,    SeamWrite,    SeamTruncate,
                                         SeamSync,   SeamFileSize, SeamLock,    SeamUnlock,   SeamReserved,
                                         SeamControl, SeamSector,  SeamDevice,  SeamShmMap,   SeamShmLock,
                                         SeamShmBarrier, SeamShmUnmap, SeamFetch, SeamUnfetch};
int SeamOpen(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* salida) {
    auto* a = reinterpret_cast<ArchivoSeam*>(f);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. Keeping it
    // null until the real file is open leaves the cleanup of failures to this function alone.
    a->base.pMethods = nullptr;
    a->real = static_cast<sqlite3_file*>(sqlite3_malloc(vfsReal->szOsFile));
    if (!a->real) return SQLITE_NOMEM;
    // Zeroed so that the test of pMethods after a failed xOpen does not read leftover memory.
    std::memset(a->real, 0, size_t(vfsReal->szOsFile));
    int rc = vfsReal->xOpen(vfsReal, nombre, a->real, flags, salida);
    if (rc != SQLITE_OK) {
        if (a->real->pMethods) a->real->pMethods->xClose(a->real);
        sqlite3_free(a->real);
        a->real = nullptr;
        return rc;
    }
    a->base.pMethods = &kMetodosSeam;
    return SQLITE_OK;
}
int SeamDelete(sqlite3_vfs*, const char* n, int s) { return vfsReal->xDelete(vfsReal, n, s); }
int SeamAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return vfsReal->xAccess(vfsReal, n, fl, r); }
int SeamFull(sqlite3_vfs*, const char* n, int k, char* o) { return vfsReal->xFullPathname(vfsReal, n, k, o); }
void* SeamDlOpen(sqlite3_vfs*, const char* n) { return vfsReal->xDlOpen(vfsReal, n); }
void SeamDlError(sqlite3_vfs*, int n, char* m) { vfsReal->xDlError(vfsReal, n, m); }
void (*SeamDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return vfsReal->xDlSym(vfsReal, h, s); }
void SeamDlClose(sqlite3_vfs*, void* h) { vfsReal->xDlClose(vfsReal, h); }
int SeamRandom(sqlite3_vfs*, int n, char* o) { return vfsReal->xRandomness(vfsReal, n, o); }
int SeamSleep(sqlite3_vfs*, int us) { return vfsReal->xSleep(vfsReal, us); }
int SeamTime(sqlite3_vfs*, double* t) { return vfsReal->xCurrentTime(vfsReal, t); }
int SeamLastError(sqlite3_vfs*, int n, char* m) { return vfsReal->xGetLastError(vfsReal, n, m); }
int SeamTime64(sqlite3_vfs*, sqlite3_int64* t) { return vfsReal->xCurrentTimeInt64(vfsReal, t); }

// Name of the file layer every file is opened with; it passes everything on to the default
// layer while the seam is not set.
const char* CapaArchivos() {
    // Static because SQLite keeps the pointer and links the structure into its own list. The
    // initialiser sets vfsReal before registration, so the forwarders find it ready.
    static sqlite3_vfs vfs = [] {
        vfsReal = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v{};
        v.iVersion = 2;
        v.szOsFile = int(sizeof(ArchivoSeam));
        v.mxPathname = vfsReal->mxPathname;
        v.zName = "kstr-disco";
        v.xOpen = SeamOpen;
        v.xDelete = SeamDelete;
        v.xAccess = SeamAccess;
        v.xFullPathname = SeamFull;
        v.xDlOpen = SeamDlOpen;
        v.xDlError = SeamDlError;
        v.xDlSym = SeamDlSym;
        v.xDlClose = SeamDlClose;
        v.xRandomness = SeamRandom;
        v.xSleep = SeamSleep;
        v.xCurrentTime = SeamTime;
        v.xGetLastError = SeamLastError;
        v.xCurrentTimeInt64 = SeamTime64;
        return v;
    }();
    // The 0 registers the layer without making it the default; it applies to connections that name
    // it. If registration fails the name is null, which makes sqlite3_open_v2 use the default
    // layer.
    static const bool registrado = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registrado ? vfs.zName : nullptr;
}

}  // namespace

// Binds one value to parameter i, counted from 1. Invalid and null-pointer variants become NULL,
// and types without a case of their own are bound as their text.
void Vincula(sqlite3_stmt* st, int i, const QVariant& v) {
    if (!v.isValid() || v.typeId() == QMetaType::Nullptr) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: sqlite3_bind_int64(st, i, v.toLongLong()); break;
    case QMetaType::ULong:
    // SQLite integers are signed 64-bit, so values from 2^63 upwards are stored as negatives:
    // 18446744073709551615 becomes -1.
    case QMetaType::ULongLong: sqlite3_bind_int64(st, i, sqlite3_int64(v.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); break;
    case QMetaType::QDateTime: {
        QByteArray b = TextoFecha(v.toDateTime()).toLatin1();
        // SQLITE_TRANSIENT makes SQLite take its own copy now. The buffer dies at the end of this
        // case, before the statement runs.
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        QByteArray b = TextoFecha(QDateTime(v.toDate(), QTime(0, 0))).toLatin1();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QTime: {
        // A time without a date is stored on 1899-12-30, day zero of OLE dates, so 08:30 becomes
        // that day at 08:30.
        QByteArray b = TextoFecha(QDateTime(QDate(1899, 12, 30), v.toTime())).toLatin1();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    }
}

// Since a constructor that throws runs no destructor, each failure after the open closes the
// handle here. With `rescate` the header check is skipped, so that a damaged file can still be
// opened for reading what is left. `mostrado` is the name used in most messages, the path itself
// when empty.
MotorSqlite::MotorSqlite(const QString& ruta, const QString& clave, bool rescate, const QString& mostrado) {
    ruta_ = BuscaArchivo(ruta);
    mostrado_ = mostrado.isEmpty() ? ruta_ : mostrado;
    rescate_ = rescate;
    QFileInfo fi(ruta_);
    if (ruta.isEmpty() || !fi.exists() || fi.isDir())
        Lanza(err::FalloNoEspecificado, "Could not find file '" + ruta + "'.", kFuenteSqlite);
    bool escritura = fi.isWritable();
    QByteArray r = QFile::encodeName(ruta_);
    // A file without write permission is opened read-only. SQLITE_OPEN_NOMUTEX drops SQLite's lock
    // on the connection, so two threads must not use it at once.
    int rc = sqlite3_open_v2(r.constData(), &db_,
                             (escritura ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX,
                             CapaArchivos());
    if (rc != SQLITE_OK) {
        if (db_) {
            sqlite3_close_v2(db_);
            // Cleared before Falla, which then takes its message from the result code and not from
            // a closed handle.
            db_ = nullptr;
        }
        Falla(rc);
    }
    if (!rescate) {
        try {
            CompruebaCabecera();
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    // Has to come before the first Ejecuta, which compares the file on disk with this device and
    // inode.
    struct stat st {};
    if (::stat(r.constData(), &st) == 0) {
        dispositivo_ = quint64(st.st_dev);
        nodo_ = quint64(st.st_ino);
    }
    sqlite3_extended_result_codes(db_, 0);
    // Waits up to 5 seconds for another connection's lock before reporting SQLITE_BUSY;
    // EsperaBloqueo changes it.
    sqlite3_busy_timeout(db_, 5000);
    // A file shorter than its header says is read as far as it goes.
    if (rescate) sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    try {
        // Makes SQLite read the schema now, so damage there fails the opening while abierto_ is
        // still false and is reported as a file that cannot be opened.
        Ejecuta("SELECT count(*) FROM sqlite_schema", {});
        CompruebaClave(clave);
        // A file already in write-ahead mode is left alone: setting the mode again waits for
        // the lock another station may hold.
        bool wal = false;
        {
            // The inner scope finalizes this cursor before the journal mode is changed, as an
            // unfinished read would stand in the way of the switch.
            auto c = Abre("PRAGMA journal_mode", {});
            QVariant v[1];
            wal = c->Siguiente(v) && v[0].toString().compare("wal", Qt::CaseInsensitive) == 0;
        }
        if (escritura) {
            if (!wal) sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            // Write-ahead mode is stored in the file, but this setting belongs to the connection,
            // so it is applied on each writable opening. With the log, NORMAL may lose the last
            // commits in a power cut but does not corrupt the file.
            sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
    } catch (...) {
        // Statements returned to the cache by the Ejecuta above have to be finalized, or
        // sqlite3_close_v2 would keep the connection alive.
        for (auto* st : cache_) sqlite3_finalize(st);
        cache_.clear();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
    RegistraFuncionesJet(db_);
    // Set last: from here on Falla treats corruption as damage found in use and notes the file.
    abierto_ = true;
}

// Compares device and inode with those seen at opening. A file deleted or replaced by another
// keeps living behind the open handle, and writes would go to the old copy without any error.
void MotorSqlite::CompruebaMismoArchivo() const {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta_).constData(), &st) != 0 || quint64(st.st_dev) != dispositivo_ ||
        quint64(st.st_ino) != nodo_)
        Lanza(err::FalloNoEspecificado,
              "The file '" + mostrado_ + "' was replaced or removed since it was opened; nothing was written. Open it again.",
              kFuenteSqlite);
}

// Cached statements go first. If a cursor still holds a statement, sqlite3_close_v2 puts off the
// real close until that one is finalized.
MotorSqlite::~MotorSqlite() {
    for (auto* st : cache_) sqlite3_finalize(st);
    if (db_) sqlite3_close_v2(db_);
}

// Read through the engine's own handle of the file: opening and closing the file apart would
// drop every lock this process holds on it (other connections' included), and another program
// could then take itself for the file's last user and remove its log under them.
void MotorSqlite::CompruebaCabecera() const {
    sqlite3_file* f = nullptr;
    sqlite3_int64 tam = 0;
    QByteArray h(100, '\0');
    int leidos = SQLITE_ERROR;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f && f->pMethods &&
        f->pMethods->xFileSize(f, &tam) == SQLITE_OK)
        leidos = f->pMethods->xRead(f, h.data(), 100, 0);
    // A short read is let through, so that a file under 100 bytes is reported as an unrecognized
    // format and not as an inaccessible one.
    if (leidos != SQLITE_OK && leidos != SQLITE_IOERR_SHORT_READ)
        Lanza(err::FalloNoEspecificado, "Could not use '" + mostrado_ + "'; file already in use or not accessible.",
              kFuenteSqlite);
    if (tam < 100) h.truncate(int(tam));
    auto u32 = [&](int p) {
        return (quint32(quint8(h[p])) << 24) | (quint32(quint8(h[p + 1])) << 16) | (quint32(quint8(h[p + 2])) << 8) |
               quint32(quint8(h[p + 3]));
    };
    if (h.size() < 100 || !h.startsWith(QByteArray("SQLite format 3\0", 16)))
        Lanza(err::FormatoNoReconocido, "Unrecognized database format '" + mostrado_ + "'.", kFuenteSqlite);
    // The page size is two bytes, high byte first: 0x10 0x00 is 4096. The largest size, 65536,
    // does not fit and is stored as 1.
    quint32 pagina = (quint32(quint8(h[16])) << 8) | quint32(quint8(h[17]));
    if (pagina == 1) pagina = 65536;
    // x & (x - 1) is zero only for powers of two: 4096 & 4095 is 0, while 5000 & 4999 is not.
    if (pagina < 512 || (pagina & (pagina - 1)) != 0)
        Lanza(err::FormatoNoReconocido, "Unrecognized database format '" + mostrado_ + "'.", kFuenteSqlite);
    quint32 paginas = u32(28);
    // A write-ahead log still to be applied may hold pages the main file lacks yet.
    QFileInfo wal(ruta_ + "-wal");
    // The page count at byte 28 can be relied on only when the change counter at byte 24 equals
    // the copy at byte 92; a writer that does not maintain the count leaves them different.
    bool cuentaValida = paginas > 0 && u32(24) == u32(92) && !(wal.exists() && wal.size() > 0);
    // With 4096-byte pages and a count of 10 the file needs 40960 bytes: 36864 is refused as cut
    // short, 45056 passes. A size that is not a whole number of pages is refused whatever the
    // count says.
    if (tam % pagina != 0 || (cuentaValida && qint64(paginas) * pagina > tam))
        Lanza(err::ArchivoDanado,
              "Cannot open database '" + mostrado_ + "'. It may not be a database that your application recognizes, or the file may be corrupt.",
              kFuenteSqlite);
}

// No table, no row or an empty hash means that the file has no password, and any `clave` is
// accepted. The table is looked up first because selecting from a missing one would throw. The
// cache is asked before the slow verification, and only verified passwords enter it.
void MotorSqlite::CompruebaClave(const QString& clave) {
    auto c = Abre("SELECT count(*) FROM sqlite_schema WHERE type='table' AND name=?", {QString(kTablaClave)});
    QVariant v[1];
    c->Siguiente(v);
    if (v[0].toInt() == 0) return;
    auto h = Abre(QString("SELECT hash FROM ") + kTablaClave, {});
    QVariant hv[1];
    if (!h->Siguiente(hv)) return;
    QString hash = hv[0].toString();
    if (hash.isEmpty()) return;
    if (Verificadas().Contiene(hash, clave)) return;
    if (!VerificaClave(hash, clave)) Lanza(err::ClaveIncorrecta, "Not a valid password.", kFuenteSqlite);
    Verificadas().Agrega(hash, clave);
}

// Replaces the stored hash, keeping at most one row. An empty password leaves the table empty,
// which CompruebaClave reads as no password. The new pair goes into the cache so that the next
// opening skips the slow hash.
void MotorSqlite::PonClave(const QString& clave) {
    Ejecuta(QString("CREATE TABLE IF NOT EXISTS ") + kTablaClave + " (hash TEXT)", {});
    Ejecuta(QString("DELETE FROM ") + kTablaClave, {});
    if (!clave.isEmpty()) {
        QString hash = HashClave(clave);
        Ejecuta(QString("INSERT INTO ") + kTablaClave + " (hash) VALUES (?)", {hash});
        Verificadas().Agrega(hash, clave);
    }
}

namespace {
// Files in which a statement of this run met damage, by their full path.
QMutex mutexDanos;
QSet<QString>& Danos() {
    static QSet<QString> s;
    return s;
}
// Brings different spellings of a path to one key, so a mark set through a relative name is found
// through the absolute one. Symbolic links are not resolved.
QString ClaveDano(const QString& ruta) { return QFileInfo(BuscaArchivo(ruta)).absoluteFilePath(); }
}  // namespace

void AnotaDano(const QString& ruta) {
    QMutexLocker l(&mutexDanos);
    Danos().insert(ClaveDano(ruta));
}
bool HayDano(const QString& ruta) {
    QMutexLocker l(&mutexDanos);
    return Danos().contains(ClaveDano(ruta));
}
void QuitaDano(const QString& ruta) {
    QMutexLocker l(&mutexDanos);
    Danos().remove(ClaveDano(ruta));
}

// Turns a result code into the provider's error and leaves by exception. The order matters: damage
// after opening first, then the codes with a meaning of their own, then the message text. The
// message is copied at the start, before another call on the connection can replace it.
void MotorSqlite::Falla(int rc) const {
    QString msg = db_ ? Utf8(sqlite3_errmsg(db_)) : Utf8(sqlite3_errstr(rc));
    if ((rc & 0xFF) == SQLITE_IOERR && db_) {
        const int e = sqlite3_system_errno(db_);
        // SeamWrite already does this for writes; here it covers other file operations that fail
        // for lack of space.
        if (e == ENOSPC || e == EFBIG || e == EDQUOT) rc = SQLITE_FULL;
    }
    const QString& r = mostrado_;
    if (abierto_ && ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB)) {
        // Damage inside a file that opened well, found where a statement reached it.
        if (!rescate_) AnotaDano(ruta_);
        Lanza(err::ArchivoDanado,
              "The database '" + r + "' is damaged (" + msg + "). It is repaired the next time it is opened.",
              kFuenteSqlite);
    }
    // The cases have no break: they count on Lanza not returning.
    switch (rc & 0xFF) {
    case SQLITE_NOTADB: Lanza(err::FormatoNoReconocido, "Unrecognized database format '" + r + "'.", kFuenteSqlite);
    case SQLITE_CORRUPT:
        Lanza(err::ArchivoDanado,
              "Cannot open database '" + r + "'. It may not be a database that your application recognizes, or the file may be corrupt.",
              kFuenteSqlite);
    case SQLITE_CANTOPEN: Lanza(err::FalloNoEspecificado, "Could not find file '" + r + "'.", kFuenteSqlite);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        Lanza(err::Bloqueado, "Could not update; currently locked by another session on this machine. (" + msg + ")",
              kFuenteSqlite);
    case SQLITE_CONSTRAINT: Lanza(err::ValorDuplicado, msg, kFuenteSqlite);
    case SQLITE_FULL:
        Lanza(err::DiscoLleno, "Not enough space on disk to write '" + r + "'; nothing of this change was stored.",
              kFuenteSqlite);
    case SQLITE_MISMATCH: Lanza(err::TipoNoCoincide, "Data type mismatch in criteria expression. (" + msg + ")", kFuenteSqlite);
    case SQLITE_READONLY: Lanza(err::FalloNoEspecificado, "Cannot update. Database or object is read-only.", kFuenteSqlite);
    default: break;
    }
    // SQLite reports these as the general SQLITE_ERROR, so its English message is the one thing
    // that tells them apart.
    if (msg.startsWith("no such table") || msg.startsWith("no such view"))
        Lanza(err::ObjetoNoExiste, "The database engine cannot find the input table or query. (" + msg + ")", kFuenteSqlite);
    if (msg.startsWith("no such column"))
        LanzaSinColumna(err::FaltaParametro, "No value given for one or more required parameters. (" + msg + ")",
                        kFuenteSqlite);
    if (msg.contains("syntax error") || msg.startsWith("near ") || msg.startsWith("incomplete input") ||
        msg.startsWith("unrecognized token"))
        Lanza(err::ErrorEnComando, "Syntax error in SQL statement. (" + msg + ")", kFuenteSqlite);
    if (msg.contains("already exists")) Lanza(err::ErrorEnComando, msg, kFuenteSqlite);
    Lanza(err::FalloNoEspecificado, msg, kFuenteSqlite);
}

// Returns a statement ready for binding, which the caller must finalize or give back. The cache is
// keyed by the SQL as passed in, so a hit also saves the translation by AdaptaSql.
sqlite3_stmt* MotorSqlite::Prepara(const QString& sql, bool cache) {
    if (cache) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            sqlite3_stmt* st = it.value();
            // Taken out while in use, so a nested Ejecuta with the same text prepares its own
            // statement and does not disturb this one.
            cache_.erase(it);
            sqlite3_reset(st);
            // A reset keeps the old bindings; without this call a value from the previous run
            // could remain.
            sqlite3_clear_bindings(st);
            return st;
        }
    }
    QByteArray s = AdaptaSql(sql).toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* cola = nullptr;
    // The + 1 counts the closing zero byte, which spares SQLite a copy of the text.
    int rc = sqlite3_prepare_v3(db_, s.constData(), int(s.size()) + 1, cache ? SQLITE_PREPARE_PERSISTENT : 0, &st, &cola);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        Falla(rc);
    }
    // Preparing succeeds without giving a statement when the text is empty or holds nothing but
    // blanks and comments.
    if (!st) Lanza(err::ErrorEnComando, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'SELECT' or 'UPDATE'.", kFuenteSqlite);
    // One statement per call: "SELECT 1; " passes, "SELECT 1; DELETE FROM t" is refused before
    // anything runs.
    if (cola && !SoloBlancos(cola)) {
        sqlite3_finalize(st);
        Lanza(err::ErrorEnComando, "Characters found after end of SQL statement.", kFuenteSqlite);
    }
    return st;
}

// Uses an uncached statement, because the cursor keeps it beyond this call and finalizes it.
// Building the cursor takes the first step, so errors of execution can already be thrown from
// here.
std::unique_ptr<Cursor> MotorSqlite::Abre(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = Prepara(sql, false);
    if (sqlite3_bind_parameter_count(st) != params.size()) {
        sqlite3_finalize(st);
        Lanza(err::FaltaParametro, "No value given for one or more required parameters.", kFuenteSqlite);
    }
    for (int i = 0; i < params.size(); ++i) Vincula(st, i + 1, params[i]);
    return std::make_unique<CursorSqlite>(this, st);
}

long long MotorSqlite::Ejecuta(const QString& sql, const QVariantList& params) {
    // Autocommit is on outside a transaction. The file is therefore checked for a lone statement
    // and for the BEGIN, but not again for what runs inside the transaction or for its COMMIT.
    if (sqlite3_get_autocommit(db_)) CompruebaMismoArchivo();
    sqlite3_stmt* st = Prepara(sql, true);
    // Gives the statement back on every way out, exceptions included. The reset ends the
    // statement, so that it holds no lock while it waits in the cache.
    struct Devuelve {
        MotorSqlite* m;
        const QString& sql;
        sqlite3_stmt* st;
        ~Devuelve() {
            sqlite3_reset(st);
            // At 64 entries the whole cache is emptied, which bounds the memory taken by SQL texts
            // that never repeat.
            if (m->cache_.size() >= 64) {
                for (auto* s : m->cache_) sqlite3_finalize(s);
                m->cache_.clear();
            }
            // A nested call may have returned the same text first; that one stays and this one is
            // finalized, as overwriting the entry would leak it.
            auto it = m->cache_.find(sql);
            if (it != m->cache_.end()) sqlite3_finalize(st);
            else m->cache_.insert(sql, st);
        }
    } devuelve{this, sql, st};
    if (sqlite3_bind_parameter_count(st) != params.size())
        Lanza(err::FaltaParametro, "No value given for one or more required parameters.", kFuenteSqlite);
    for (int i = 0; i < params.size(); ++i) Vincula(st, i + 1, params[i]);
    sqlite3_int64 antes = sqlite3_total_changes64(db_);
    int rc;
    // Rows are thrown away, but the statement has to be stepped to its end to take full effect.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) Falla(rc);
    // The difference of the running total, 123 - 120 = 3 rows, also counts rows changed by
    // triggers. It gives 0 for statements such as BEGIN, where sqlite3_changes would still show
    // the count of an earlier one.
    return sqlite3_total_changes64(db_) - antes;
}

// Replaces the wait set at opening; zero or less turns waiting off, and a lock then fails at once.
void MotorSqlite::EsperaBloqueo(int ms) { sqlite3_busy_timeout(db_, ms); }

// The rowid of the last insert on this connection, 0 if there was none; inserts of other
// connections do not affect it.
long long MotorSqlite::UltimoId() { return sqlite3_last_insert_rowid(db_); }

void MotorSqlite::Inicia() { Ejecuta("BEGIN", {}); }
// Plain BEGIN takes no lock until the first read or write. IMMEDIATE takes the write lock now, so
// a conflict shows here and not halfway through the work.
void MotorSqlite::IniciaEscritura() { Ejecuta("BEGIN IMMEDIATE", {}); }
void MotorSqlite::Confirma() { Ejecuta("COMMIT", {}); }
// Fails if no transaction is open, which can happen after an error such as a full disk, where
// SQLite may already have rolled back by itself.
void MotorSqlite::Deshace() { Ejecuta("ROLLBACK", {}); }

QStringList MotorSqlite::Tablas() {
    QStringList r;
    // In LIKE an underscore matches any character, so it is escaped to exclude just the names that
    // begin with "sqlite_". The password table is hidden by the bound name.
    auto c = Abre("SELECT name FROM sqlite_schema WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                  "AND name <> ? ORDER BY name",
                  {QString(kTablaClave)});
    QVariant v[1];
    while (c->Siguiente(v)) r << v[0].toString();
    return r;
}

std::vector<InfoColumna> MotorSqlite::Columnas(const QString& tabla) {
    std::vector<InfoColumna> r;
    auto c = Abre("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {tabla});
    QVariant v[5];
    int claves = 0;
    while (c->Siguiente(v)) {
        InfoColumna i;
        i.nombre = v[0].toString();
        i.declarado = v[1].toString();
        i.tipo = TipoDeclarado(i.declarado, &i.tamano);
        i.requerido = v[2].toInt() != 0;
        i.predeterminado = v[3];
        // pk is the column's place in the primary key, counted from 1, and 0 outside it.
        i.clave = v[4].toInt() > 0;
        if (i.clave) ++claves;
        r.push_back(i);
    }
    // SQLite assigns values by itself only to a single-column key declared exactly INTEGER, which
    // is an alias of the rowid. A key declared INT, or one of two INTEGER columns, does not
    // qualify.
    for (auto& i : r)
        if (claves == 1 && i.clave && i.declarado.trimmed().compare("INTEGER", Qt::CaseInsensitive) == 0)
            i.autoIncremento = true;
    return r;
}

// Creates the file in write-ahead mode with an empty password table. These writes also give it a
// valid header, without which the constructor would refuse it. A password is set afterwards
// through a normal connection, which the empty table lets in.
void CreaArchivoSqlite(const QString& ruta, const QString& clave) {
    if (QFileInfo::exists(ruta)) Lanza(err::FalloNoEspecificado, "Database already exists.", kFuenteSqlite);
    sqlite3* db = nullptr;
    QByteArray r = QFile::encodeName(ruta);
    int rc = sqlite3_open_v2(r.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             CapaArchivos());
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE __kstr_acceso (hash TEXT)", nullptr, nullptr, nullptr);
    // Message and system error are read before the close, after which the handle can no longer be
    // asked.
    QString msg = db ? Utf8(sqlite3_errmsg(db)) : QString();
    const int e = db ? sqlite3_system_errno(db) : 0;
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        // Removes what a failed creation left behind; otherwise the next attempt would stop at
        // "Database already exists".
        QFile::remove(ruta);
        if ((rc & 0xFF) == SQLITE_FULL || e == ENOSPC || e == EFBIG || e == EDQUOT)
            Lanza(err::DiscoLleno, "Not enough space on disk to create database '" + ruta + "'.", kFuenteSqlite);
        Lanza(err::FalloNoEspecificado, "Could not create database '" + ruta + "'. (" + msg + ")", kFuenteSqlite);
    }
    if (!clave.isEmpty()) {
        MotorSqlite m(ruta, QString());
        m.PonClave(clave);
    }
}

}  // namespace kstr::ado::detalle
