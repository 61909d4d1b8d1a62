#pragma once
// The walk over the data sheets of a scope of the plant: every format of a key list, its
// products kept by a product list (FXP), their machines kept by a machine list (PXM), one
// sheet each. The walk keeps its own column records, limit history, connection settings and
// sheet names: the sheet a program has open, its connection and its chosen columns are never
// touched. It changes nothing in any sheet: a sheet whose columns are not in line with its
// format is passed over (and told to the visitor). Keys reach the catalog as bound
// parameters.
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kstr {

namespace ado {
class Connection;
}

// A scope list with at most one key becomes the current key alone.
void AjustaAlcance(QStringList& lista, const QString& actual);

// A sheet's value as a number (a text is read as the program reads typed numbers).
double NumeroValor(const QVariant& v);

// One sheet of the walk, open and in line with its format.
struct HojaRecorrida {
    QString Formato;              // trimmed, as the key list gave it
    QString Maquina, Producto;    // as the catalog holds them, upper-cased
    EstadoHoja& Hoja;             // the walk's column records (limits loaded for this sheet)
    ConexionRec& Cnx;             // the walk's connection settings (StrCnxDatos of this sheet)
    ado::Connection& Datos;       // open on the sheet; closed by the walk afterwards
};

// What a report or an analysis does with the walk. Every hook may throw; see RecorreAlcance.
class VisitaAlcance {
public:
    virtual ~VisitaAlcance() = default;
    // A format key that has its FRM row, before its sheets; `h` holds its column records
    // (LeeColumnasFormato), `columnas` their number. False: the format's sheets are not walked.
    virtual bool Formato(const QString& formato, EstadoHoja& h, int columnas) = 0;
    // A product of the format kept by the product list, before its machines.
    virtual void Producto(const QString& /*producto*/) {}
    // One sheet.
    virtual void Hoja(HojaRecorrida& h) = 0;
    // A sheet that exists but is not in line with its format (`ruta` names it).
    virtual void Desigual(const QString& /*ruta*/) {}
    // After the format's sheets (not after a failure in them).
    virtual void FinFormato(const QString& /*formato*/) {}
};

struct AlcanceRecorrido {
    EntornoHoja Hoja;                 // ui, Lang, CnxConf, Cnx (copied, never changed)
    QStringList Formatos, Maquinas, Productos;   // already adjusted (AjustaAlcance)
    // Told the progress before each sheet ("" at the end); may be empty.
    std::function<void(const QString&)> Avance;
};

// What the walk saw.
struct ResultadoRecorrido {
    int Formatos = 0;                 // keys that had their format row
    int Hojas = 0;                    // sheets handed to the visitor
};

// Walks the scope in list order. A key without format row is passed over. A missing column
// or a null inside a sheet's hook passes that sheet over; any other error of a format's walk
// is handed to `falla` with the format key (the walk goes on with the next format); without
// `falla` it reaches the caller. A sheet that cannot be opened is left out after the
// connection routine's message.
ResultadoRecorrido RecorreAlcance(const AlcanceRecorrido& a, VisitaAlcance& v,
                                  const std::function<void(const QString& formato, const std::exception&)>& falla = {});

}  // namespace kstr
