#pragma once
// Storage of a data sheet on every engine: where it lives, its three tables (samples,
// change log, deleted rows), the check that brings its columns in line with the format's
// characteristics, the renumbering of the sample number in time order, the copy of rows into
// the audit table and the change-log writer. Every rebuild of a table runs in one
// transaction, or keeps its copy until the table exists again, so no row is lost when the
// work stops half-way.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QVariantList>
#include <functional>

namespace kstr {

class ErrorVB;

namespace ado {
class Connection;
}

// Sets the keys, table names, column list and path text of the sheet of (format, machine,
// product) for kind c.TipoCnx, and c.StrCnxDatos: on "[JET4]" the file ArchivoHoja; on a
// server the tables "Datos_", "Log_", "Audit_" + keys in the catalog c.Catalogo + "DATA".
// The column list uses h.Columnas as they stand (call again after they are filled).
void UbicaHoja(EstadoHoja& h, ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto);
// The embedded sheet file: DirDatos + format + "/" + machine + "/" + product + ".mdb" (format
// and machine trimmed, the product as given).
QString ArchivoHoja(const ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto);
// A legacy record file of the sheet: the first 8 characters of the product (trimmed), "." +
// `letra` ('d' data, 'b' log notes), the rest of the product key (trimmed).
QString ArchivoLegado(const ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto,
                      QChar letra);
// "N,Fecha,Turno,Operador,Bitacora,Flags" followed by "," and the quoted key of each column.
QString CamposHojaDe(const QString& tipo, const EstadoHoja& h);

// Brings the columns of h.HojaDatos in line with h.Columnas: adds the missing ones (also to
// h.TablaAudit when it exists), widens narrow text columns and changes wrong types, after
// asking when `pregunta`. Extra columns are kept (and, when asking, named in the change
// log). A sheet already in line answers true untouched. False, after the message, when the
// user cancels, the file is read-only, an error stops it, or a column is still missing or
// of the wrong type afterwards. `ruta` names the sheet in messages (the embedded file path,
// which is compacted after a repair). Uses e.Cnx (StrCnxDatos, kind), e.ui, e.Lang,
// e.Usuario; leaves `cnxDatos` closed.
bool VerifyStructOK(const QString& ruta, bool pregunta, bool muestra, EstadoHoja& h, ado::Connection& cnxDatos,
                    const EntornoHoja& e);

// How VerifyStructOK works; the defaults are the main program's.
struct OpcionesEstructura {
    bool pregunta = true;   // ask before changing; name the extra columns in the change log
    bool muestra = true;    // show the failures of a locked table or a text that is no number
    bool compacta = true;   // a repaired embedded file is compacted with the database password
    QString lugar;          // how failure texts begin; empty: "Module1. VerifyStructOK."
    QString noNumerico;     // the line under the column of a text that is no number; empty: text 83 of table 0
    // Receives each failure text in place of its box (and of the notes on columns still wrong).
    std::function<void(const QString&)> informe;
};
bool VerifyStructOK(const QString& ruta, EstadoHoja& h, ado::Connection& cnxDatos, const EntornoHoja& e,
                    const OpcionesEstructura& o);

// The check above without changing anything: true when h.HojaDatos, on the open `cnxDatos`,
// has a column of the right type and width for every column record (extra columns allowed);
// false when one is missing, too narrow or of another type, or the table is missing. Asks,
// logs, alters and compacts nothing.
bool EstructuraEnOrden(ado::Connection& cnxDatos, const EstadoHoja& h);

// How RenumeraIndexa works; the defaults are the main program's. The copy name, the index
// names, the re-index-only mode, the rows kept, the change-log row and the column order apply
// to embedded sheets; a server sheet takes only the copy name (its key and index are its kind's own).
struct OpcionesRenumera {
    enum class Indices {
        Conserva,    // the table's indexes are made again, Fecha_N added when it has none; key PKey_N
        PKeyFecha,   // exactly the key PKey_N on N and the index Fecha_N on (FECHA, N)
        NFechaN,     // exactly the key N on N and the index FechaN on (FECHA, N)
    };
    bool renumera = true;         // false: every row keeps its N; only key and indexes are made anew
    QString copia;                // work table of the rebuild; empty: the table's name + "_Renum"
    Indices indices = Indices::Conserva;
    bool fijasPrimero = true;     // N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS first, the others in table order
    QString registro;             // a change-log row written in the same transaction; empty: none
    QDateTime desde;              // valid: only the rows dated from this moment on are kept, the others go
    QString lugar;                // how a failure text begins; empty: "Module1. RenumeraIndexa(<masked>, <table>)"
    // Receives a failure (where, the error, the statement under way) in place of the warning box.
    std::function<void(const QString&, const ErrorVB&, const QString&)> informe;
};

// Renumbers N of `tabla` 1..n in (FECHA, N) order on its own connection opened with
// `strCnx`; afterwards N counts on from n. The whole rebuild runs in one transaction (a work
// table left by an earlier run is dropped first), so the old table stays whole until the
// renumbered one has replaced it. A statement refused as locked is run again, from the start,
// when the user agrees (at most e.ReintentosBloqueo times, Cancel gives up). False after a
// warning (or o.informe) when it could not.
bool RenumeraIndexa(const QString& strCnx, const QString& tabla, const EntornoHoja& e);
bool RenumeraIndexa(const QString& strCnx, const QString& tabla, const EntornoHoja& e, const OpcionesRenumera& o);
// The same on the caller's open connection `cnx`, left open. Inside the caller's transaction
// the rebuild becomes part of it and runs once: after false the caller must roll back (a
// locked step is reported like any other failure, and starting again is the caller's choice).
bool RenumeraIndexa(ado::Connection& cnx, const QString& tabla, const EntornoHoja& e, const OpcionesRenumera& o);
// The key (first, empty when the table has none) and then the other indexes of `tabla` of an
// embedded sheet, in name order.
QStringList IndicesHoja(ado::Connection& cnx, const QString& tabla);
// The same, also making N an auto-increment column when it is not one.
bool RenumeraIndexaOLD(const QString& strCnx, const QString& tabla, const EntornoHoja& e);

// Statements of the renumbering on server kind `tipo` (table `tabla` as passed through
// TablaSQL, `otras` the quoted characteristic columns in table order); `viejo` for the
// variant that rebuilds N. For inspection and for the server road of the renumbering.
QStringList SentenciasRenumera(const QString& tipo, const QString& tabla, const QStringList& otras, bool viejo);

// Copies the rows of `seleccion` (the sample table followed by a WHERE clause whose "?"
// markers take `params`) into the audit table, creating it from those rows (N a plain integer,
// last) when it does not exist. True when every row is copied; otherwise the failure is
// shown ("Module1. GrabaAudit.") and nothing was copied: the caller must not delete them.
// Runs inside the caller's transaction when one is open on `cnxDatos`.
bool GrabaAudit(ado::Connection& cnxDatos, const EstadoHoja& h, const QString& seleccion, const QVariantList& params,
                const EntornoHoja& e);

// Appends a change-log row (now, e.Usuario, the first 250 characters of `accion`) to the
// sheet's log table, creating it when missing. Texts go in as parameters. A failure is shown
// ("Module1. GrabaLog(" + accion + ")") and answered false; the caller goes on.
bool GrabaLog(ado::Connection& cnxDatos, const EstadoHoja& h, const QString& accion, const EntornoHoja& e);
// Takes back the change-log line `accion` written by this user since `desde` (to the second)
// for a change the database then refused; false when it could not (the line stays).
bool QuitaLog(ado::Connection& cnxDatos, const EstadoHoja& h, const QString& accion, const QDateTime& desde,
              const EntornoHoja& e);

}  // namespace kstr
