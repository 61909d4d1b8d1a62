#pragma once
// Internal interface between Connection/Recordset and the engines (SQLite file, ODBC). Not
// for use outside platform/ado.
#include "platform/ado/Tipos.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

namespace kstr::ado::detalle {

class EscritorFila;

struct ColumnaResultado {
    QString nombre;
    Tipo tipo = adVarWChar;
    int tamano = 0;
    QString tablaBase;     // table the column comes from, empty for expressions
    QString columnaBase;   // its name in that table
    bool autoIncremento = false;
};

// A statement whose rows are read forward only, one at a time.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnaResultado>& Columnas() const = 0;
    // Writes the next row's values into `destino` (one per column); false past the last row.
    virtual bool Siguiente(QVariant* destino) = 0;
    // Writes the next row into `destino` as the record set keeps it; false past the last row.
    // Engines that read values in their own form override it; the base goes through Siguiente.
    virtual bool SiguienteFila(EscritorFila& destino);

private:
    std::vector<QVariant> fila_;
};

class Motor {
public:
    virtual ~Motor() = default;
    virtual std::unique_ptr<Cursor> Abre(const QString& sql, const QVariantList& params) = 0;
    virtual long long Ejecuta(const QString& sql, const QVariantList& params) = 0;
    // Row id of the last insert on engines that have one (SQLite), else -1.
    virtual long long UltimoId() = 0;
    virtual void Inicia() = 0;
    // A transaction holding the write lock from its start; engines without one begin as usual.
    virtual void IniciaEscritura() { Inicia(); }
    virtual void Confirma() = 0;
    virtual void Deshace() = 0;
    virtual QStringList Tablas() = 0;
    virtual std::vector<InfoColumna> Columnas(const QString& tabla) = 0;
    // Row-identity column usable in statements ("rowid"), empty when the engine has none.
    virtual QString ColumnaFila() const = 0;
    // Parameters of a null-safe comparison "a IS b" of this engine, or empty.
    virtual bool TieneIs() const = 0;
    // How long a statement waits for another connection's lock before failing busy.
    virtual void EsperaBloqueo(int /*ms*/) {}
};

}  // namespace kstr::ado::detalle
