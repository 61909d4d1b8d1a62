#pragma once
// The sheets the customer reports read, on records of their own: the format's columns, the
// sheet of one machine and product with its column records, limit history and connection,
// and its sample query over a manufacturing or an expiry window. The program's open sheet,
// its connection and chosen columns are never touched, and no sheet is changed: one whose
// columns are not in line with its format is passed over.
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kstr::cli {

// What the sheets need of the program. `Hoja` gives ui, Lang, the configuration connection
// and the program folder; its Cnx is copied, never changed.
struct EntornoCliente {
    EntornoHoja Hoja;
    const SeleDataRec* SeleData = nullptr;   // filter and column list
};

// The keys a catalog query with one bound key answers that a scope list holds (trimmed,
// compared ignoring case), upper case, in the query's order; every key when `alcance` is
// empty.
QStringList EnAlcance(ado::Connection& conf, const QString& sql, const QString& clave, const QStringList& alcance);

class HojaCliente {
public:
    explicit HojaCliente(const EntornoCliente& e);
    ~HojaCliente();
    HojaCliente(const HojaCliente&) = delete;
    HojaCliente& operator=(const HojaCliente&) = delete;

    // The format's columns in position order; answers their number.
    int Formato(const QString& formato);
    // The sheet of (machine, product) of the format: false when it does not exist or its
    // columns are not in line with the format.
    bool Abre(const QString& maquina, const QString& producto);
    // Its rows with Fecha from `desde` to `hasta` (or, by expiry, CADUCI from the "yymmdd"
    // text of `desde` to that of `hasta`), the data selection's filter as a checked condition,
    // ordered by Fecha, N. A filter the sheet cannot take throws ErrorVB -2147217900.
    ado::Recordset Consulta(const QDateTime& desde, const QDateTime& hasta, bool caducidad);
    void Cierra();

    // The chosen columns of the data selection's list (every column when it is empty), by
    // the columns of this format, in position order.
    std::vector<int> Elegidas() const;

    const EstadoHoja& Hoja() const { return hoja_; }
    const EntornoHoja& Entorno() const { return eh_; }

private:
    const EntornoCliente& e_;
    ConexionRec cnx_;
    EntornoHoja eh_;
    EstadoHoja hoja_;
    QString formato_;
    ado::Connection datos_;
};

}  // namespace kstr::cli
