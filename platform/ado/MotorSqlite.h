#pragma once
// The embedded engine: an SQLite file opened as the desktop engine's database would be, with
// the database password checked against a salted hash kept in the file.
#include "platform/ado/Motor.h"

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace kstr::ado::detalle {

class MotorSqlite : public Motor {
public:
    // Opens the file at `ruta` (looked up case-insensitively) and checks `clave` against it.
    // Throws ErrorVB: -2147467259 missing file, 3343 not a database, 3049 damaged, 3031 wrong
    // password. A file that holds no password opens with any password.
    // With `rescate` the file's header is not checked for damage first (a repair reads what
    // it can of a damaged file), and damage met is not noted against the file. `mostrado` is
    // the file messages name (a repair's working copy names the user's file); empty: `ruta`.
    MotorSqlite(const QString& ruta, const QString& clave, bool rescate = false, const QString& mostrado = QString());
    ~MotorSqlite() override;

    std::unique_ptr<Cursor> Abre(const QString& sql, const QVariantList& params) override;
    long long Ejecuta(const QString& sql, const QVariantList& params) override;
    long long UltimoId() override;
    void Inicia() override;
    void IniciaEscritura() override;
    void Confirma() override;
    void Deshace() override;
    QStringList Tablas() override;
    std::vector<InfoColumna> Columnas(const QString& tabla) override;
    QString ColumnaFila() const override { return "rowid"; }
    bool TieneIs() const override { return true; }
    void EsperaBloqueo(int ms) override;

    const QString& Ruta() const { return ruta_; }
    sqlite3* Db() const { return db_; }
    // Stores the hash of `clave` as the file's password; an empty text removes it.
    void PonClave(const QString& clave);

    // Throws when the path no longer names the file this engine opened (it was replaced or
    // removed): a connection never writes into a file that is no longer the database.
    void CompruebaMismoArchivo() const;

    // Throws the error of result code `rc` as the provider numbers it. Damage a statement
    // meets (after the open) is 3049 naming the user's file, and is noted against the file
    // (DanoVisto) so that its next opening repairs it.
    [[noreturn]] void Falla(int rc) const;
    // The file messages name.
    const QString& Mostrado() const { return mostrado_; }

private:
    sqlite3_stmt* Prepara(const QString& sql, bool cache);
    void CompruebaCabecera() const;
    void CompruebaClave(const QString& clave);

    QString ruta_, mostrado_;
    bool rescate_ = false, abierto_ = false;
    sqlite3* db_ = nullptr;
    QHash<QString, sqlite3_stmt*> cache_;
    quint64 dispositivo_ = 0, nodo_ = 0;
};

// Notes that a statement met damage in the file at `ruta` (see DanoVisto in Connection.h).
void AnotaDano(const QString& ruta);
bool HayDano(const QString& ruta);
void QuitaDano(const QString& ruta);

// A new empty SQLite file at `ruta` (which must not exist), with `clave` as its password
// when not empty. Throws ErrorVB on failure.
void CreaArchivoSqlite(const QString& ruta, const QString& clave);

// Binds `v` as parameter `i` (1-based) of `st`: dates as ISO text, booleans as 1/0.
void Vincula(sqlite3_stmt* st, int i, const QVariant& v);

}  // namespace kstr::ado::detalle
