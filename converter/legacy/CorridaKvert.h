#pragma once
// What every upgrade run of page "MDB Conf" shares: the work copy of the 2012 database that
// replaces it in one rename only when the run completes, the one connection to that copy with
// its transaction, and the failure handling by number (recorded and passed over, or recorded,
// shown and the run abandoned, the target then as it was).
#include "converter/legacy/CompletaCatalogo.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <functional>

namespace kstr {

struct EntradaKvert {
    QString txtVerAnt;           // the old location: a folder or an old database
    QString txtVerAct;           // the 2012 configuration database
    QString claveLegado;         // the legacy database password, the converter's setting
    double VersionAnterior = 1.1;
    Interaccion* ui = nullptr;
    const ReporteKvert* reporte = nullptr;
    ProgresoKvert progreso;      // the page's progress line; may be empty
};

enum class FinKvert { Completa, Abandonada };

class CorridaKvert {
protected:
    // `nombre` names the run in its records ("Kvert11a12"); `recuperable` tells the failure
    // numbers after which the run goes on with its next step.
    CorridaKvert(const EntradaKvert& e, QString nombre, std::function<bool(long)> recuperable);
    virtual ~CorridaKvert() = default;

    // Copies the target, runs `cuerpo` on the copy, puts the copy in place and writes the
    // progress record; an abandoned run removes the copy.
    FinKvert Corre(const std::function<void()>& cuerpo);

    // The connection to the work copy with its transaction, opened and committed.
    void Abre();
    void Cierra();
    const QString& Trabajo() const { return trabajo_; }
    const QString& Nombre() const { return nombre_; }

    // Runs one step; a recoverable failure is recorded and skips the rest of the step, any
    // other abandons the run.
    template <class F>
    void Paso(F&& f) {
        try {
            f();
        } catch (const ErrorVB& e) {
            Maneja(e);
        }
    }
    void Maneja(const ErrorVB& e);
    // Records the failure, shows it, and leaves the run.
    [[noreturn]] void Falla(const ErrorVB& e);
    // An error record: the date, the error text, the last statement; then the action line.
    void Registra(const ErrorVB& e, const QString& accion);
    void Avisa(const QString& t) const;

    const EntradaKvert& e_;
    QString ultima_;            // the last statement built, quoted by the records
    ado::Connection cnx_;

private:
    struct Abandono {};
    void Prepara();
    void Reemplaza();
    QString nombre_;
    std::function<bool(long)> recuperable_;
    QString destino_, trabajo_;
};

}  // namespace kstr
