#pragma once
// What the server road does with a statement an engine cannot take as the suite writes it.
// A server connection learns after it opens which engine answers (the driver's name of the
// database product); the suite's statements are written for the classic servers, and the
// forms below are mapped here, in one place, for the engines that read them otherwise:
//   SQLite (its ODBC driver stands in for a server): "IDENTITY" keys become AUTOINCREMENT
//   keys, "CLUSTERED" is dropped, an index of a bracketed table takes the table's name in
//   front of its own (index names are the database's there, the table's on a server), the object list "sysobjects" is sqlite_master, and a
//   server's catalogs are the database files of the folder its server name gives: the list
//   "sysdatabases" lists them and "CREATE DATABASE <name>" makes an empty one.
// Every other engine gets the statement as written.
#include <QString>
#include <QVariantList>
#include <functional>

namespace kstr::ado {

enum class MotorServidor { Otro, Sqlite };

// The engine a driver names as its database product ("SQLite", "Microsoft SQL Server" ...).
MotorServidor MotorDeProducto(const QString& producto);
// True when the ODBC driver `driver` (as odbcinst.ini names it) is the SQLite one.
bool ControladorSqlite(const QString& driver);

// The database file of catalog `catalogo` on a SQLite "server" whose name is the folder
// `servidor`; empty when `servidor` names no folder or `catalogo` is not a bare name (a path
// is left to the driver as it stands).
QString ArchivoCatalogoSqlite(const QString& servidor, const QString& catalogo);

// A statement as the engine gets it. `hecha` is true when the mapping did the work itself
// (a catalog made), so nothing is to be sent.
struct SentenciaAdaptada {
    QString sql;
    bool hecha = false;
};
// `sql` mapped for engine `motor`; `servidor` is the server name of the connection (the
// catalogs' folder on SQLite). Throws ErrorVB (-2147217900) for a CREATE DATABASE whose
// name is not a bare name.
SentenciaAdaptada AdaptaSentencia(MotorServidor motor, const QString& sql, const QString& servidor);

// One statement sent to a server: as the caller wrote it, as the engine got it, its bound
// values and the connection's catalog.
struct SentenciaServidor {
    QString catalogo;
    QString escrita, enviada;
    QVariantList parametros;
};
// Every statement a server connection runs from now on is passed to `observador` before it
// runs (an empty function stops it). For tests that check the texts a server receives; one
// observer at a time, on the connections' thread.
void ObservaServidor(std::function<void(const SentenciaServidor&)> observador);
// Called by the server engine for each statement.
void AvisaSentencia(const SentenciaServidor& s);

}  // namespace kstr::ado
