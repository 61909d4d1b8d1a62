#pragma once
// Error numbers raised by the database layer, as the provider numbers the suite acts on.
// Every failure is thrown as ErrorVB(number, description, source); descriptions never hold
// a password (connection strings in them are masked).
#include "platform/ErrorVB.h"

namespace kstr::ado {

namespace err {
constexpr long ClaveIncorrecta = 3031;           // not a valid database password
constexpr long ArchivoDanado = 3049;             // database damaged or not a database
constexpr long ArchivoEnUso = 3045;              // file already in use by another connection
constexpr long DiscoLleno = 3026;                // not enough space on disk
constexpr long FormatoNoReconocido = 3343;       // unrecognised database format
constexpr long SinFilaActual = 3021;             // BOF or EOF, no current record
constexpr long OperacionNoPermitida = 3219;      // not allowed in this context
constexpr long ElementoNoEncontrado = 3265;      // no field of that name or index
constexpr long NoActualizable = 3251;            // record set cannot be updated
constexpr long ObjetoCerrado = 3704;             // object closed
constexpr long ArgumentoInvalido = 3001;         // bad argument (filter, sort, bookmark ...)
constexpr long CampoPequeno = 3163;              // text longer than the field's size
constexpr long ConversionValor = 3421;           // value of the wrong type for the field
constexpr long FalloNoEspecificado = -2147467259;   // 0x80004005 provider failure
constexpr long LoginRechazado = -2147217843;        // 0x80040E4D login failed
constexpr long ProveedorNoCarga = -2147220999;      // 0x80040154 provider library not loaded
constexpr long ObjetoNoExiste = -2147217865;        // 0x80040E37 table or object missing
constexpr long ErrorEnComando = -2147217900;        // 0x80040E14 syntax error in statement
constexpr long FaltaParametro = -2147217904;        // 0x80040E10 unknown name / no value given
constexpr long TipoNoCoincide = -2147217913;        // 0x80040E07 conversion failed
constexpr long FilaNoEncontrada = -2147217864;      // 0x80040E38 row changed or deleted by others
constexpr long ValorDuplicado = -2147217873;        // 0x80040E2F integrity (key, not null)
constexpr long Bloqueado = -2147217887;             // 0x80040E21 busy, try again
}  // namespace err

// Source texts of the providers.
inline const QString kFuenteSqlite = "SQLite database engine";
inline const QString kFuenteOdbc = "ODBC driver manager";
inline const QString kFuenteAdo = "Database layer";

[[noreturn]] inline void Lanza(long numero, const QString& descripcion, const QString& fuente = kFuenteAdo) {
    throw ErrorVB(numero, descripcion, fuente);
}

}  // namespace kstr::ado
