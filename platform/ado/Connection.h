#pragma once
// A connection to one database, opened from a connection string of the classic provider form
// ("Provider=...;Data Source=...;..."):
//   Microsoft.Jet.OLEDB.4.0  an SQLite file at Data Source, password in "Jet OLEDB:Database
//                            Password" checked against the salted hash kept in the file;
//   SQLOLEDB.1, ASAProv.90, Ifxoledbc.2  a server reached through unixODBC, with the driver
//                            named for that provider by DefineControladorOdbc.
// Every failure throws ErrorVB with the provider numbers of platform/ado/Error.h. A
// connection is used from one thread at a time.
#include "platform/ado/Tipos.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace kstr::ado {

namespace detalle {
class Motor;
}

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the database; a connection already open is closed first.
    void Open(const QString& connectionString);
    // Closes it; record sets opened on it keep their rows and the engine until they close.
    void Close();
    int State() const { return motor_ ? adStateOpen : adStateClosed; }
    bool IsOpen() const { return motor_ != nullptr; }
    Proveedor Kind() const { return proveedor_; }
    // The connection string as given to Open (it may hold a password: mask before showing).
    const QString& ConnectionString() const { return cadena_; }
    // The file path of an embedded database (as found on disk), empty for a server.
    QString RutaArchivo() const;

    // Runs one statement with `params` bound to its "?" markers in order; answers the rows
    // it changed. More than one statement in `sql` is refused.
    long long Execute(const QString& sql, const QVariantList& params = {});
    // Transactions do not nest: BeginTrans inside an open one throws.
    void BeginTrans();
    // A transaction that takes the write lock at once (waiting as a statement does), so a
    // read inside it never has to give way to another writer before its own write.
    void BeginTransEscritura();
    void CommitTrans();
    void RollbackTrans();
    bool EnTransaccion() const { return transaccion_; }

    // The user tables and views, in name order (the engine's own tables are left out).
    QStringList Tablas();
    // True when a table or view of exactly that name (case aside) exists.
    bool ExisteTabla(const QString& nombre);
    // The columns of `tabla` in table order; empty when the table does not exist.
    std::vector<InfoColumna> Columnas(const QString& tabla);

    // How long a statement waits for a lock another connection holds before it fails with
    // -2147217887 (5 s when opened; servers keep their own setting).
    void PonEsperaBloqueo(int ms);

    // Embedded files only: stores `clave` as the file's database password (its salted hash);
    // an empty text removes the password.
    void PonClaveArchivo(const QString& clave);

    // Engine shared with the record sets opened on this connection (internal).
    std::shared_ptr<detalle::Motor> Motor() const { return motor_; }

private:
    void Requiere() const;
    std::shared_ptr<detalle::Motor> motor_;
    Proveedor proveedor_ = Proveedor::Ninguno;
    QString cadena_;
    bool transaccion_ = false;
};

// One "name=value" item of a connection string: its value as meant (quotes taken off, a
// doubled quote read as one) and where the value stands in the string, quotes included.
struct ItemConexion {
    QString nombre, valor;
    qsizetype desde = 0, hasta = 0;
};
// The items of a connection string in order. A value in double or single quotes may hold
// ';' and '='; a bare value ends at the next ';'.
std::vector<ItemConexion> ItemsCadena(const QString& cadena);
// `v` as a connection-string value: bare when it can stand so, else in double quotes with
// its double quotes doubled, so that any text reads back whole.
QString CitaValorCadena(const QString& v);
// The value of item `nombre` of a connection string (names compared case aside), empty when
// the item is missing.
QString ItemCadena(const QString& cadena, const QString& nombre);
// True for the names of the items that hold a password.
bool EsItemClave(const QString& nombre);
// The connection string with the values of its password items replaced by asterisks.
QString CadenaSinClave(const QString& cadena);

// The ODBC driver (as named in odbcinst.ini) that serves a server provider.
void DefineControladorOdbc(Proveedor p, const QString& driver);
QString ControladorOdbc(Proveedor p);

// Creates a new empty embedded database file with `clave` as its password (none when empty).
// Throws ErrorVB when the file exists or cannot be written.
void CreaBaseArchivo(const QString& ruta, const QString& clave);

// Compacts the embedded database at `ruta` in place so that it carries `claveNueva` as its
// password; the file is opened with `claveActual` (its password, or any when it has none).
// The file is locked against every other connection for the whole run and rewritten through
// its journal, so no row another station stored is lost and the path always names a whole
// database. While another connection holds the file open it is refused with 3045 at once,
// or, with `esperaMs` > 0, once that time has passed without the file coming free. A file
// that fails its integrity check is refused with 3049; a full disk fails with 3026. On any
// failure the content is as it was.
void CompactaArchivo(const QString& ruta, const QString& claveActual, const QString& claveNueva, int esperaMs = 0);

// What a repair saved of one table.
struct TablaRescatada {
    QString nombre;
    qint64 salvadas = 0;
    qint64 perdidas = 0;
    bool danada = false;   // parts of its rows could not be read
    bool exacto = true;    // `perdidas` is counted (from an index that reads whole), not estimated
};
struct Reparacion {
    QString guardado;                    // the name the damaged original is kept under
    std::vector<TablaRescatada> tablas;  // in the order the file lists them
    // Every row was read: only indexes (or unused space) were damaged, and were rebuilt.
    bool SoloIndices() const;
    // The rows saved and lost of each table, as the user is told.
    QString Resumen() const;
};

// Repairs the damaged embedded database at `ruta` (password `clave`) with every row that can
// be read. The damaged file is never written: the work is done on a copy of it (and of its
// log). A fresh file of the same schema receives every table row by row; what cannot be read
// is skipped and the rows beyond it are sought out (each table's rows that an undamaged index
// still lists are fetched one by one, which also counts the rows lost); the indexes, views and
// triggers are then built anew, so damage only in indexes loses nothing. The result must pass
// the integrity check; the original is then kept whole under a dated name
// (`ruta`.yyyyMMdd-HHmmss.danado, with its log), and only then does the repaired file take its
// place. Messages name `ruta`, never a working copy. A file with nothing to recover (empty,
// not a database) is refused with 3343 and one of which nothing can be read with 3049, both
// left as they are; a full disk fails with 3026; any failure leaves every file as it was.
Reparacion ReparaArchivo(const QString& ruta, const QString& clave);

// True when a statement of this run met damage inside the embedded file at `ruta` (it opened
// well and broke on a page it read later); a repair of the file clears it.
bool DanoVisto(const QString& ruta);
void OlvidaDano(const QString& ruta);

// Hidden temporary files that an interrupted compaction or repair left in `carpeta`.
QStringList CopiasHuerfanas(const QString& carpeta);
// Runs `haz` while no repair, in this or another program, is at work in `carpeta` and none
// can start there; answers false without running it when one is (or the folder cannot be
// locked). A repair holds its folder from before it makes its first work file until it has
// removed its last, so what CopiasHuerfanas lists under `haz` was left by one that stopped.
bool SinReparacionEnCurso(const QString& carpeta, const std::function<void()>& haz);

}  // namespace kstr::ado
