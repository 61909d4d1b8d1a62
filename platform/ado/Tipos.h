#pragma once
// Column types and schema records of the database layer. Type numbers are the classic data
// type numbers (5 double, 202 variable text, 7 date ...) that the suite compares against.
#include <QString>
#include <QVariant>
#include <vector>

namespace kstr::ado {

enum Tipo : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adDate = 7,
    adBoolean = 11,
    adBigInt = 20,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

// Connection state.
enum Estado : int { adStateClosed = 0, adStateOpen = 1 };

// Which provider a connection speaks; set by the Provider item of its connection string.
// Odbc: any database an ODBC driver reaches ("Provider=MSDASQL", or a string of "DSN=" or
// "Driver=" without a provider), the string handed to the driver manager as it stands.
enum class Proveedor { Ninguno, Jet, SqlServer, SqlAnywhere, Informix, Odbc };

// One column of a table as the schema lists it.
struct InfoColumna {
    QString nombre;
    Tipo tipo = adVarWChar;
    int tamano = 0;            // declared characters of a text, 0 when not declared
    bool autoIncremento = false;
    bool requerido = false;    // NOT NULL
    bool clave = false;        // part of the primary key
    QString declarado;         // declared type text as the engine keeps it
    QVariant predeterminado;   // default expression text as declared (null when none)
};

// Type of a column from its declared type text ("DOUBLE", "TEXT(30)", "DATETIME" ...), with
// the declared size in `tamano` when the text carries one.
Tipo TipoDeclarado(const QString& declarado, int* tamano = nullptr);

}  // namespace kstr::ado
