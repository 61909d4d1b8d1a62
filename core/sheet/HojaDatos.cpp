/*
 * Finds where a sheet is stored, brings its table in line with the column records, renumbers its
 * rows, and writes its audit copy and change log. UbicaHoja comes first, since the other routines
 * use the names and connection string it sets. Ejecutor repeats a locked statement when the user
 * agrees; in a transaction of the embedded engine, ReintentaEntero repeats the whole work instead.
 * Repair and renumbering of embedded files share RehaceJet, while server kinds run the statement
 * list of PasosRenumera. Database errors mostly end as a message or report and the answer false.
 */
#include "core/sheet/HojaDatos.h"

#include "core/db/BaseDatos.h"
#include "core/db/Dialecto.h"
#include "core/db/Esquema.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace kstr {

namespace {

// These two kinds are stored as doubles and all others as text; Revisa judges the table's columns
// by this split.
bool EsNumerico(const QString& anali) { return anali == "V" || anali == "A"; }

// The schema lookups compare plain names, while h.HojaDatos may hold the form written for SQL.
QString Desnudo(const QString& tabla) { return TablaSQLReverse(tabla); }

bool EsFijo(const QString& nombre) { return CamposFijosHoja().contains(nombre.toUpper()); }

// True when the user agrees to run again what was refused as locked.
bool OtraVez(const EntornoHoja& e, const QString& lugar, const ErrorVB& x, int intento) {
    // With ReintentosBloqueo at 3, attempts 0 to 2 may ask and attempt 3 gives up, so a statement
    // runs at most four times. Errors other than a lock are refused without asking.
    if (x.Numero() != ado::err::Bloqueado || intento >= e.ReintentosBloqueo) return false;
    const QString t = TextoError(lugar, x) + "\n" + "O por favor espere 2 segundos y continue.";
    // Nothing here waits: the time the user leaves the box open is the pause before the next
    // attempt.
    return e.ui->Mensaje(t, mb::OKCancel | mb::Information) == Respuesta::OK;
}

// Runs statements for one routine: reports progress, repeats a statement refused as locked
// once the user agrees (at most e.ReintentosBloqueo times), and passes over the statements
// that may name a missing object. Inside a transaction of the embedded engine a locked
// statement cannot be repeated alone (the transaction may read an old state): the error
// goes to whoever runs the transaction, which starts it again (ReintentaEntero).
class Ejecutor {
public:
    // Keeps references to the connection and the environment, so both must outlive it. Without
    // e.Cnx the engine counts as not embedded.
    Ejecutor(ado::Connection& cnx, const EntornoHoja& e, QString lugar)
        : cnx_(cnx), e_(e), lugar_(std::move(lugar)), jet_(e.Cnx && e.Cnx->TipoCnx == kJet4) {}

    long long Corre(const QString& sql, const QVariantList& params = {}, bool pasaSiFalta = false) {
        // Noted before running, so that after a failure Actual() names the statement that was
        // refused.
        actual_ = sql;
        for (int intento = 0;; ++intento) {
            if (e_.Avance) e_.Avance(sql);
            try {
                return cnx_.Execute(sql, params);
            } catch (const ErrorVB& x) {
                // Answers 0, the same as a statement that changed no rows; callers cannot tell the
                // two apart.
                if (pasaSiFalta && x.Numero() == ado::err::ObjetoNoExiste) return 0;
                // The order of the tests matters: inside an embedded transaction the error leaves
                // without a question, and the user is asked only once, by ReintentaEntero.
                if ((jet_ && cnx_.EnTransaccion()) || !OtraVez(e_, lugar_, x, intento)) throw;
            }
        }
    }
    const QString& Actual() const { return actual_; }
    const QString& Lugar() const { return lugar_; }

private:
    ado::Connection& cnx_;
    const EntornoHoja& e_;
    QString lugar_;
    QString actual_;
    bool jet_;
};

// Runs `trabajo` inside a transaction of `cnx`, or inside the caller's when one is open.
template <class F>
void EnTransaccion(ado::Connection& cnx, F&& trabajo) {
    // Only the call that began the transaction ends it. Nested in a caller's transaction, a
    // failure just passes through and the caller decides about the rollback.
    const bool propia = !cnx.EnTransaccion();
    if (propia) cnx.BeginTrans();
    try {
        trabajo();
        // The commit stands inside the try so that a refused commit is rolled back like any failed
        // statement.
        if (propia) cnx.CommitTrans();
    } catch (...) {
        if (propia && cnx.EnTransaccion()) {
            try {
                // A failure of the rollback itself is swallowed, or it would hide the error that
                // caused it.
                cnx.RollbackTrans();
            } catch (...) {
            }
        }
        throw;
    }
}

// Runs `trabajo` in a transaction of its own, started again from the beginning when the
// engine refuses it as locked and the user agrees. Inside the caller's transaction it runs
// once: the caller decides.
template <class F>
void ReintentaEntero(ado::Connection& cnx, const EntornoHoja& e, const QString& lugar, F&& trabajo) {
    if (cnx.EnTransaccion()) {
        trabajo();
        return;
    }
    // `trabajo` may run several times, so it must build its results afresh on each run.
    // EnTransaccion has rolled back before the question is asked, so this work keeps no lock while
    // the box is open.
    for (int intento = 0;; ++intento) {
        try {
            EnTransaccion(cnx, trabajo);
            return;
        } catch (const ErrorVB& x) {
            if (!OtraVez(e, lugar, x, intento)) throw;
        }
    }
}

// ---- the embedded engine ----

// The table's name as the file keeps it (empty when there is none).
QString NombreGuardado(ado::Connection& cnx, const QString& tabla) {
    // SQLite ignores case in table names but its schema keeps the spelling given at creation. The
    // stored spelling is needed where later queries compare it exactly, as IndicesHoja does.
    ado::Recordset rs;
    rs.Open("SELECT name FROM sqlite_schema WHERE type='table' AND lower(name)=lower(?)", cnx, {tabla});
    return rs.Eof() ? QString() : rs.Value(0).toString();
}

// The default goes in as it stands, so it must already be SQL text, quotes included. A column
// without a declared type is allowed in SQLite and gets none here.
QString Definicion(const ado::InfoColumna& c, const QString& tipo) {
    QString d = "[" + c.nombre + "]";
    if (!tipo.isEmpty()) d += " " + tipo;
    if (c.requerido) d += " NOT NULL";
    if (c.predeterminado.isValid() && !c.predeterminado.isNull()) d += " DEFAULT " + c.predeterminado.toString();
    return d;
}

// INTEGER PRIMARY KEY makes N the row's own id, and AUTOINCREMENT keeps numbers of deleted rows
// from being used again. It must be part of CREATE TABLE because SQLite cannot add a primary key
// later. The constraint's name is what IndicesHoja reads back.
QString DefinicionN(const QString& clave) { return "[N] INTEGER CONSTRAINT [" + clave + "] PRIMARY KEY AUTOINCREMENT"; }

// While it lives, pages freed on `cnx` are not wiped when `rapido` (the engine may be built to
// overwrite every freed page, which writes it once more into the log and then into the file);
// the connection's own setting comes back at the end. Meant for a rebuild whose freed pages
// hold only rows the new table holds too.
class BorradoSinLimpiar {
public:
    BorradoSinLimpiar(ado::Connection& cnx, bool rapido) : cnx_(cnx) {
        if (!rapido) return;
        ado::Recordset rs;
        rs.Open("PRAGMA secure_delete", cnx);
        if (rs.Eof()) return;
        antes_ = rs.Value(0).toInt();
        rs.Close();
        cnx.Execute("PRAGMA secure_delete=FAST");
    }
    ~BorradoSinLimpiar() {
        // Tests whether a value was saved, not the value itself: a saved 0 is put back too. Errors
        // are swallowed because a destructor may run while another exception is on its way.
        if (!antes_) return;
        try {
            cnx_.Execute("PRAGMA secure_delete=" + QString::number(*antes_));
        } catch (...) {
        }
    }
    // A copy would restore the setting a second time, perhaps while the first object still needs
    // it.
    BorradoSinLimpiar(const BorradoSinLimpiar&) = delete;
    BorradoSinLimpiar& operator=(const BorradoSinLimpiar&) = delete;

private:
    ado::Connection& cnx_;
    std::optional<int> antes_;
};

// Rebuilds `tabla` of an embedded sheet in one transaction: a new table with the types of
// `nuevosTipos` (upper-case column -> declared type) is filled from the old one, which is
// dropped only then, and takes its name and indexes. Without `o` (the structure check) N
// stays as it was; with `o` N is made the counting key and the table is renumbered,
// re-indexed, reordered and logged as `o` says (`e` gives the change-log row's user and
// clock). A text that does not convert to a new number type throws the conversion error
// with `*columna` naming it.
void RehaceJet(ado::Connection& cnx, Ejecutor& x, const QString& tabla, const QMap<QString, QString>& nuevosTipos,
               const OpcionesRenumera* o, const EntornoHoja* e, QString* columna) {
    const bool renumera = o && o->renumera;
    const auto modo = o ? o->indices : OpcionesRenumera::Indices::Conserva;
    // The names follow the index mode: "N" with "FechaN", or "PKey_N" with "Fecha_N".
    const QString clave = modo == OpcionesRenumera::Indices::NFechaN ? "N" : "PKey_N";
    const QString indiceFecha = modo == OpcionesRenumera::Indices::NFechaN ? "FechaN" : "Fecha_N";
    // Room for both tables in memory: the old one is read once, in date order, and freed.
    cnx.Execute("PRAGMA cache_size=-131072");
    // Every old row is written into the new table, unless some are left out: only then are
    // the old table's pages wiped as it is dropped.
    const BorradoSinLimpiar sinLimpiar(cnx, !(o && o->desde.isValid()));
    // sinLimpiar is declared outside this call, so its setting still holds when a transaction
    // begun here commits.
    EnTransaccion(cnx, [&] {
        const QString nombre = NombreGuardado(cnx, Desnudo(tabla));
        if (nombre.isEmpty())
            ado::Lanza(ado::err::ObjetoNoExiste, "The database engine cannot find the input table or query '" + tabla + "'.",
                       ado::kFuenteSqlite);
        std::vector<ado::InfoColumna> cols = cnx.Columnas(nombre);
        if (o && o->fijasPrimero) {   // N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS, then the others in table order
            std::vector<ado::InfoColumna> orden;
            for (const QString& f : CamposFijosHoja())
                for (const auto& c : cols)
                    if (c.nombre.toUpper() == f) orden.push_back(c);
            for (const auto& c : cols)
                if (!EsFijo(c.nombre)) orden.push_back(c);
            cols = orden;
        }
        // A table Datos is copied into Datos_Renum unless the caller gives another name.
        const QString copia = (o && !o->copia.isEmpty()) ? Desnudo(o->copia) : nombre + "_Renum";
        // destino and origen run in parallel: entry i of one is filled from entry i of the other.
        // An entry added to only one would shift values into the wrong columns.
        QStringList defs, destino, origen, numericas;
        for (const auto& c : cols) {
            const QString u = c.nombre.toUpper();
            // With options, N becomes the counting key whatever it was before. Without them an N
            // that does not count goes on below as an ordinary column and keeps its declaration.
            if (u == "N" && (o || c.autoIncremento)) {
                defs << DefinicionN(clave);
                // When renumbering, N is left out of the INSERT, and SQLite then counts it up in
                // the order the SELECT delivers the rows. Otherwise the old numbers are copied.
                if (!renumera) destino << "[N]", origen << "[N]";
                continue;
            }
            const QString tipo = nuevosTipos.value(u, c.declarado);
            defs << Definicion(c, tipo);
            destino << "[" + c.nombre + "]";
            QString expr = "[" + c.nombre + "]";
            if (nuevosTipos.contains(u)) {
                const ado::Tipo nuevo = ado::TipoDeclarado(tipo);
                if (nuevo == ado::adDouble) {
                    // Blank text becomes NULL. Other text is left to the new column's type: '12.5'
                    // is stored as the number 12.5, while 'abc' stays text without an error and is
                    // found by the check after the fill.
                    expr = "CASE WHEN trim(" + expr + ")='' THEN NULL ELSE " + expr + " END";
                    numericas << c.nombre;
                } else if (c.tipo == ado::adDouble || c.tipo == ado::adSingle) {
                    // A plain cast would turn the real 12.0 into the text "12.0". Whole values
                    // below 1e15 go through an integer first and give "12"; 12.5 is cast directly
                    // and gives "12.5".
                    expr = "CASE WHEN typeof(" + expr + ")='real' AND " + expr + "=CAST(" + expr + " AS INTEGER) AND abs(" +
                           expr + ")<1e15 THEN CAST(CAST(" + expr + " AS INTEGER) AS TEXT) ELSE CAST(" + expr +
                           " AS TEXT) END";
                }
            }
            origen << expr;
        }
        // Indexes of the old table, made again on the new one under the same names (unless
        // the caller asks for exactly the key and the date index).
        QStringList indices;
        // True from the start when the caller names the index set, since the old indexes are then
        // not read; the date index is made below in that case anyway.
        bool conFechaN = modo != OpcionesRenumera::Indices::Conserva;
        {
            // Indexes SQLite makes by itself have no SQL text and come back with the table, so
            // they are left out. The statements name the table by its old name and therefore run
            // only after the rename.
            ado::Recordset rs;
            rs.Open("SELECT name, sql FROM sqlite_schema WHERE type='index' AND lower(tbl_name)=lower(?) AND sql IS NOT NULL",
                    cnx, {nombre});
            for (; !rs.Eof() && modo == OpcionesRenumera::Indices::Conserva; rs.MoveNext()) {
                indices << rs.Value(1).toString();
                if (rs.Value(0).toString().compare("Fecha_N", Qt::CaseInsensitive) == 0) conFechaN = true;
            }
        }
        // A copy left behind under this name would make the CREATE fail.
        x.Corre("DROP TABLE IF EXISTS [" + copia + "]");
        x.Corre("CREATE TABLE [" + copia + "] (" + defs.join(", ") + ")");
        QString llenado = "INSERT INTO [" + copia + "] (" + destino.join(", ") + ") SELECT " + origen.join(", ") +
                          " FROM [" + nombre + "]";
        QVariantList params;
        // Rows before the date are dropped for good with the old table, and so are rows without
        // FECHA, because a comparison with NULL does not hold.
        if (o && o->desde.isValid()) llenado += " WHERE [FECHA] >= ?", params << o->desde;
        // N decides between rows of one date, so they keep their old order. Rows 7 of 2 January
        // and 8 of 1 January become 2 and 1. Rows without a date sort first in SQLite and get the
        // lowest numbers.
        if (renumera) llenado += " ORDER BY [FECHA], [N]";
        else if (o) llenado += " ORDER BY [N]";
        x.Corre(llenado, params);
        // SQLite stores text in a number column without complaint, so the types are counted after
        // the fill. This must come before the old table is dropped; the error then undoes the
        // whole rebuild.
        for (const QString& c : numericas) {
            ado::Recordset rs;
            rs.Open("SELECT count(*) FROM [" + copia + "] WHERE typeof([" + c + "])='text'", cnx);
            if (rs.Value(0).toLongLong() > 0) {
                if (columna) *columna = c;
                ado::Lanza(ado::err::TipoNoCoincide, "Data type mismatch in criteria expression.", ado::kFuenteSqlite);
            }
        }
        // Dropping the old table also drops its indexes and frees their names. Only then can the
        // copy take the table's name and the saved statements make the indexes again.
        x.Corre("DROP TABLE [" + nombre + "]");
        x.Corre("ALTER TABLE [" + copia + "] RENAME TO [" + nombre + "]");
        for (const QString& s : indices) x.Corre(s);
        // With the indexes kept, the date index is added only when the table had no Fecha_N. The
        // structure check passes no options and adds none.
        if (o && (!conFechaN || modo != OpcionesRenumera::Indices::Conserva))
            x.Corre("CREATE INDEX [" + indiceFecha + "] ON [" + nombre + "] ([FECHA], [N])");
        // Written in the same transaction, so the log tells of a renumbering only if it took
        // effect.
        if (o && !o->registro.isEmpty() && e) {
            if (NombreGuardado(cnx, "Log").isEmpty()) x.Corre(SentenciaCreaLog(kJet4, "[Log]"));
            x.Corre("INSERT INTO [Log] (Fecha, Usuario, Accion) VALUES (?, ?, ?)",
                    {e->Hora().Ahora(), e->Usuario, o->registro.left(250)});
        }
    });
}

// ---- the server kinds ----

enum class Grupo { Prepara, Restaura, Cierra };
// Prepara builds the copy and drops the table, Restaura brings the table back from the copy,
// Cierra adds key and index. The groups let a renumbering that stopped halfway go on from its
// copy.
struct Paso {
    QString sql;
    Grupo grupo;
    bool pasaSiFalta = false;
};

// Only composes the statements, in the order they must run. `otras` must hold the columns other
// than the six fixed ones, already in their SQL form.
std::vector<Paso> PasosRenumera(const QString& tipo, const QString& tabla, const QStringList& otras, bool viejo,
                                const QString& copia = QString()) {
    const QString bare = Desnudo(tabla);
    const QString r = TablaSQL(tipo, copia.isEmpty() ? bare + "_Renum" : Desnudo(copia));
    QStringList l1;
    for (const char* f : {"Fecha", "Turno", "Operador", "Bitacora", "Flags"}) l1 << CampoSQL(tipo, f);
    l1 << otras;
    // L1 leaves N out, for filling a table that counts by itself; L2 puts N first, for copying
    // numbers already given.
    const QString L1 = l1.join(","), L2 = CampoSQL(tipo, "N") + "," + L1;
    std::vector<Paso> p;
    // Usually there is no copy to drop, so a missing one is passed over.
    p.push_back({"Drop Table " + r, Grupo::Prepara, true});
    if (!viejo) {
        // Copies the structure without rows, since 1=0 never holds. The next statement fills it
        // without N, leaving the numbers to the copy's counter. That INSERT names no target
        // columns, so L1 has to follow the table's own order: the five fixed fields, then the
        // others.
        p.push_back({"Select * Into " + r + " From " + tabla + " where 1=0", Grupo::Prepara});
        p.push_back({"Insert Into " + r + " Select " + L1 + " From " + tabla + " Order By FECHA,N", Grupo::Prepara});
        p.push_back({"Drop Table " + tabla, Grupo::Prepara});
        // SQL Server can rename the copy; the others copy the rows back and drop it. sp_rename
        // takes the new name without quoting, hence `bare`.
        if (tipo == kSqlServer) {
            p.push_back({"sp_rename '" + r + "', '" + bare + "'", Grupo::Restaura});
        } else {
            p.push_back({"Select " + L2 + " Into " + tabla + " From " + r, Grupo::Restaura});
            p.push_back({"Drop Table " + r, Grupo::Restaura});
        }
    } else {
        // The older way copies the rows with their numbers, removes N and adds a counting N, so
        // the engine numbers rows that are already in place.
        p.push_back({"Select * Into " + r + " From " + tabla + " Order By FECHA,N", Grupo::Prepara});
        p.push_back({tipo == kSybase9 ? "Alter Table " + r + " Drop N" : "Alter Table " + r + " Drop Column N", Grupo::Prepara});
        if (tipo == kSybase9) p.push_back({"Alter Table " + r + " Add N INT NOT NULL DEFAULT AUTOINCREMENT", Grupo::Prepara});
        else if (tipo == kJet4) p.push_back({"Alter Table " + r + " Add Column N AUTOINCREMENT", Grupo::Prepara});
        else p.push_back({"Alter Table " + r + " Add N INT IDENTITY", Grupo::Prepara});
        p.push_back({"Drop Table " + tabla, Grupo::Prepara});
        // The N just added stands last in the copy; naming it first in L2 puts it back at the
        // front, where VerifyStructOK looks for it.
        p.push_back({"Select " + L2 + " Into " + tabla + " From " + r, Grupo::Restaura});
        p.push_back({"Drop Table " + r, Grupo::Restaura});
    }
    if (tipo == kSybase9) p.push_back({"Alter Table " + tabla + " MODIFY [N] INT NOT NULL DEFAULT AUTOINCREMENT", Grupo::Cierra});
    // An embedded sheet has a file to itself, so a fixed key name is enough. On a server many
    // sheets share one catalog and the table's name keeps the key names apart.
    if (tipo == kJet4) p.push_back({"Alter Table " + tabla + " ADD CONSTRAINT PKey_N PRIMARY KEY (N)", Grupo::Cierra});
    else
        p.push_back({"Alter Table " + tabla + " ADD CONSTRAINT " + TablaSQL(tipo, "N_" + bare) + " PRIMARY KEY (N)",
                     Grupo::Cierra});
    p.push_back({"Create Index [Fecha_N] On " + tabla + "(Fecha,N)", Grupo::Cierra});
    return p;
}

void RenumeraServidor(ado::Connection& cnx, Ejecutor& x, const QString& tipo, const QString& tabla, bool viejo,
                      const QString& copiaPedida) {
    const QString bare = Desnudo(tabla);
    const QString copia = copiaPedida.isEmpty() ? bare + "_Renum" : Desnudo(copiaPedida);
    // Both are looked up before anything runs, because together they show where an earlier
    // renumbering stopped.
    const bool hayTabla = TablaExiste(cnx, tipo, bare), hayCopia = TablaExiste(cnx, tipo, copia);
    QStringList otras;
    // A copy left by a renumbering that stopped after dropping the table is put back first.
    const bool restaura = !hayTabla && hayCopia;
    // When only the copy is left, it is the one place the column names can still be read from.
    for (const auto& c : cnx.Columnas(restaura ? copia : bare))
        if (!EsFijo(c.nombre)) otras << CampoSQL(tipo, c.nombre);
    const auto pasos = PasosRenumera(tipo, tabla, otras, viejo, copiaPedida);
    // Sybase commits every change of structure at once: there the copy is the protection.
    const bool transaccion = tipo != kSybase9 && !cnx.EnTransaccion();
    if (transaccion) cnx.BeginTrans();
    try {
        for (const auto& p : pasos) {
            // With the table gone, the first step of this group would drop the only copy of the
            // rows.
            if (restaura && p.grupo == Grupo::Prepara) continue;
            x.Corre(p.sql, {}, p.pasaSiFalta);
        }
        if (transaccion) cnx.CommitTrans();
    } catch (...) {
        if (transaccion && cnx.EnTransaccion()) {
            try {
                cnx.RollbackTrans();
            } catch (...) {
            }
        }
        throw;
    }
}

// The connection string passes through MascaraClave because this text appears in messages.
QString LugarRenumera(bool viejo, const QString& strCnx, const QString& tabla, const OpcionesRenumera& o) {
    if (!o.lugar.isEmpty()) return o.lugar;
    return QString(viejo ? "Module1. RenumeraIndexaOLD(" : "Module1. RenumeraIndexa(") + MascaraClave(strCnx) + ", " +
           tabla + ")";
}

// The renumbering on the open `cnx`; a failure is told (or handed to o.informe) and answered
// false, `cnx` left open.
bool RenumeraEn(ado::Connection& cnx, const QString& lugar, const QString& tabla, const EntornoHoja& e, bool viejo,
                const OpcionesRenumera& o) {
    PunteroOcupado ocupado(*e.ui);
    const QString tipo = e.Cnx->TipoCnx;
    Ejecutor x(cnx, e, lugar);
    try {
        // The embedded engine makes no difference between the two ways: `viejo` changes only the
        // texts there. Options other than `copia`, `lugar` and `informe` have no effect on the
        // server kinds.
        if (tipo == kJet4) ReintentaEntero(cnx, e, lugar, [&] { RehaceJet(cnx, x, tabla, {}, &o, &e, nullptr); });
        else RenumeraServidor(cnx, x, tipo, tabla, viejo, o.copia);
        return true;
    } catch (const ErrorVB& err) {
        // With a report function no box appears. The older way leaves the failed statement out of
        // the text.
        if (o.informe) o.informe(lugar, err, viejo ? QString() : x.Actual());
        else e.ui->Mensaje(TextoError(lugar, err, viejo ? QString() : x.Actual()), mb::Exclamation);
        return false;
    }
}

// Opens its own connection, so the caller should have closed any that holds the table. It is
// closed again whether or not the renumbering succeeded.
bool Renumera(const QString& strCnx, const QString& tabla, const EntornoHoja& e, bool viejo, const OpcionesRenumera& o) {
    const QString lugar = LugarRenumera(viejo, strCnx, tabla, o);
    ado::Connection cnx;
    try {
        cnx.Open(strCnx);
    } catch (const ErrorVB& err) {
        if (o.informe) o.informe(lugar, err, QString());
        else e.ui->Mensaje(TextoError(lugar, err), mb::Exclamation);
        return false;
    }
    const bool ok = RenumeraEn(cnx, lugar, tabla, e, viejo, o);
    cnx.Close();
    return ok;
}

// Surplus columns do not count against EnOrden: they are reported but do not hinder the use of the
// sheet.
struct Revision {
    QStringList faltan, angostas, tipoMal;   // keys of the column records
    QStringList sobran;                       // table columns no record names
    QString listaTipoMal;                     // "KEY;KEY;"
    bool EnOrden() const { return faltan.isEmpty() && angostas.isEmpty() && tipoMal.isEmpty(); }
};

Revision Revisa(const std::vector<ado::InfoColumna>& cols, const EstadoHoja& h) {
    Revision r;
    const int n = int(cols.size());
    QSet<int> usadas;
    for (int k = 1; k <= h.NumColumnas(); ++k) {
        const ColCarac& c = h.Columnas[size_t(k)];
        // The search starts behind the six fixed fields, so a key spelled like one of them is not
        // taken for it. With fewer than seven columns every key is missing.
        int i = 6;
        while (i < n && cols[size_t(i)].nombre.compare(c.Clave, Qt::CaseInsensitive) != 0) ++i;
        if (i >= n) {
            r.faltan << c.Clave;
            continue;
        }
        usadas.insert(i);
        const ado::InfoColumna& t = cols[size_t(i)];
        if (EsNumerico(c.Anali)) {
            if (t.tipo != ado::adDouble) r.tipoMal << c.Clave, r.listaTipoMal += c.Clave + ";";
        } else if (t.tipo != ado::adVarChar && t.tipo != ado::adVarWChar) {
            // A wrong type is not also checked for width: the change of type sets both at once.
            r.tipoMal << c.Clave, r.listaTipoMal += c.Clave + ";";
        } else if (t.tamano < c.Largo) {
            // Only too narrow counts: a field of 8 for a length of 12 is listed, one of 20 is left
            // as it is.
            r.angostas << c.Clave;
        }
    }
    for (int i = 6; i < n; ++i)
        if (!usadas.contains(i)) r.sobran << cols[size_t(i)].nombre;
    return r;
}

// Null when no record has the key. The pointer leads into h.Columnas and must not be kept across a
// change of that list.
const ColCarac* Registro(const EstadoHoja& h, const QString& clave) {
    for (int k = 1; k <= h.NumColumnas(); ++k)
        if (h.Columnas[size_t(k)].Clave.compare(clave, Qt::CaseInsensitive) == 0) return &h.Columnas[size_t(k)];
    return nullptr;
}

// A file that does not exist answers false; opening it is what then fails. The test looks at the
// owner's write permission.
bool SoloLectura(const QString& ruta) {
    QFileInfo fi(BuscaArchivo(ruta));
    return fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner);
}

}  // namespace

// ---- where a sheet lives ----

QString ArchivoHoja(const ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto) {
    // Format and machine are trimmed but the product is not, so blanks in it become part of the
    // file name.
    return c.DirDatos + formato.trimmed() + "/" + maquina.trimmed() + "/" + producto + ".mdb";
}

QString ArchivoLegado(const ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto,
                      QChar letra) {
    // The product is cut into a name of up to eight characters and an extension that begins with
    // `letra`: "ABCDEFGHIJ" with D gives ABCDEFGH.DIJ.
    return c.DirDatos + formato.trimmed() + "/" + maquina.trimmed() + "/" + producto.left(8).trimmed() + "." + letra +
           producto.mid(8).trimmed();
}

// The columns follow the order of the records, which need not be the table's, so a statement using
// this list must name the fields on both sides.
QString CamposHojaDe(const QString& tipo, const EstadoHoja& h) {
    QString r = "N,Fecha,Turno,Operador,Bitacora,Flags";
    for (int k = 1; k <= h.NumColumnas(); ++k) r += "," + CampoSQL(tipo, h.Columnas[size_t(k)].Clave);
    return r;
}

// Load h.Columnas before calling this, because CamposHoja is built from them. It also sets
// c.StrCnxDatos, which VerifyStructOK opens.
void UbicaHoja(EstadoHoja& h, ConexionRec& c, const QString& formato, const QString& maquina, const QString& producto) {
    h.Formato = formato.trimmed();
    h.Maquina = maquina.trimmed();
    h.Producto = producto;
    const QString tipo = c.TipoCnx;
    if (tipo == kJet4) {
        // The keys become folder and file names, so each is tested before a path is made. By the
        // time this throws, h already holds the new keys but keeps its former table names and
        // path.
        for (const QString& k : {formato, maquina, producto})
            if (!ClaveEsNombre(k))
                throw ErrorVB(kstr::err::NombreArchivoIncorrecto, "Bad file name or number: the key '" + k.trimmed() +
                                                                "' cannot name a sheet's folder or file.");
        h.HojaDatos = "Datos", h.TablaLog = "Log", h.TablaAudit = "Audit";
        h.RutaHoja = ArchivoHoja(c, formato, maquina, producto);
        c.StrCnxDatos = ConnStr(c, h.RutaHoja);
    } else {
        // Server sheets share one catalog, so the keys go into the table names: F1, M1 and P1 give
        // Datos_F1_M1_P1.
        const QString claves = h.Formato + "_" + h.Maquina + "_" + producto.trimmed();
        h.HojaDatos = TablaSQL(tipo, "Datos_" + claves);
        h.TablaLog = TablaSQL(tipo, "Log_" + claves);
        h.TablaAudit = TablaSQL(tipo, "Audit_" + claves);
        const QString catalogo = c.Catalogo + "DATA";
        // No file path here, only a text of server, catalog and table that messages can show.
        h.RutaHoja = c.ServidorDSN + "/" + catalogo + "/" + h.HojaDatos;
        c.StrCnxDatos = ConnStr(c, catalogo);
    }
    h.CamposHoja = CamposHojaDe(tipo, h);
}

// ---- structure check ----

bool VerifyStructOK(const QString& ruta, bool pregunta, bool muestra, EstadoHoja& h, ado::Connection& cnx,
                    const EntornoHoja& e) {
    OpcionesEstructura o;
    o.pregunta = pregunta, o.muestra = muestra;
    return VerifyStructOK(ruta, h, cnx, e, o);
}

bool VerifyStructOK(const QString& ruta, EstadoHoja& h, ado::Connection& cnx, const EntornoHoja& e,
                    const OpcionesEstructura& o) {
    // Once the connection has been opened, every return from here on leaves `cnx` closed, whether
    // the answer is true or false.
    const QString lugar = o.lugar.isEmpty() ? QString("Module1. VerifyStructOK.") : o.lugar;
    const bool pregunta = o.pregunta, muestra = o.muestra;
    const QString tipo = e.Cnx->TipoCnx;
    Interaccion& ui = *e.ui;
    // A failure text goes to the caller's report when it asked so, else into a box.
    auto dice = [&](const QString& t, int estilo) {
        if (o.informe) o.informe(t);
        else ui.Mensaje(t, estilo);
    };
    QString enCurso;   // key of the column being changed
    // Optional so that it begins only after the questions and can be ended before the final
    // messages.
    std::optional<PunteroOcupado> ocupado;
    try {
        if (!OpenDBOK(e.Cnx->StrCnxDatos, cnx, *e.Cnx, ui, *e.Lang)) return false;
        if (tipo == kJet4 && SoloLectura(ruta)) {
            cnx.Close();
            ui.Mensaje(lugar + "\n\n" + ruta + "\n\n" + e.T(16, 4), mb::Exclamation);
            return false;
        }
        const QString tabla = Desnudo(h.HojaDatos);
        std::vector<ado::InfoColumna> cols = cnx.Columnas(tabla);
        // N must count by itself before the columns are compared, because the cure rebuilds the
        // table and the columns are then read again.
        if (!cols.empty() && cols[0].nombre.compare("N", Qt::CaseInsensitive) == 0 && !cols[0].autoIncremento) {
            const QString aviso = "Field N Property ISAUTOINCREMENT = False";
            if (tipo == kSybase9) {
                cnx.Close();
                ui.Mensaje(aviso + "\n\n" + "Corrija en Sybase Central", mb::Exclamation);
                return false;
            }
            const QString q = aviso + "\n" + e.T(56, 0) + " " + "2001-2005" + "\n\n" + e.T(57, 0);
            if (ui.Mensaje(q, mb::OKCancel | mb::Question, e.T(5, 0)) != Respuesta::OK) {
                cnx.Close();
                return false;
            }
            // The renumbering opens its own connection and drops the table, so this one has to be
            // closed first.
            cnx.Close();
            if (!RenumeraIndexaOLD(e.Cnx->StrCnxDatos, h.HojaDatos, e)) return false;
            if (!OpenDBOK(e.Cnx->StrCnxDatos, cnx, *e.Cnx, ui, *e.Lang)) return false;
            cols = cnx.Columnas(tabla);
        }
        Revision r = Revisa(cols, h);
        // Surplus columns are only written to the change log, never removed, and without
        // `pregunta` not even that.
        if (pregunta && !r.sobran.isEmpty()) {
            QString accion = QString::number(r.sobran.size()) + " " + e.T(6, 67) + " ";
            for (const QString& s : r.sobran) accion += CampoSQL(tipo, s) + " ";
            GrabaLog(cnx, h, accion, e);
        }
        if (r.EnOrden()) {
            cnx.Close();
            return true;
        }
        // Cancel is the default button, so pressing Enter by habit does not start the change.
        if (tipo == kSybase9) {
            const QString t = "[SYBASE9] No se permiten cambios a la estructura si existen otras Conexiones a la hoja de datos" +
                              QString("\n") + "Verifique en Sybase Central";
            if (ui.Mensaje(t, mb::OKCancel | mb::Exclamation | mb::DefaultButton2) != Respuesta::OK) {
                cnx.Close();
                return false;
            }
        }
        // Without `pregunta` the repair goes ahead with no question about the columns.
        if (pregunta) {
            QString q = ruta + "\n\n";
            if (!r.faltan.isEmpty())
                q += e.T(50, 0) + "  " + QString::number(r.faltan.size()) + "  " + e.T(54, 0) + "\n";
            if (!r.angostas.isEmpty())
                q += e.T(51, 0) + "     " + QString::number(r.angostas.size()) + "  " + e.T(54, 0) + "\n";
            if (!r.tipoMal.isEmpty())
                q += e.T(80, 0) + "     " + QString::number(r.tipoMal.size()) + "  " + e.T(54, 0) + "\n" + r.listaTipoMal + "\n";
            q += "\n" + e.T(52, 0);
            if (ui.Mensaje(q, mb::OKCancel | mb::Question, e.T(53, 0) + " " + h.Formato) != Respuesta::OK) {
                cnx.Close();
                return false;
            }
        }
        ocupado.emplace(ui);
        Ejecutor x(cnx, e, lugar);
        const bool hayAudit = TablaExiste(cnx, tipo, h.TablaAudit);
        // Missing columns go to the audit table as well, because GrabaAudit names every column of
        // the sheet when it inserts there. A table that is missing is passed over; the check after
        // the repair finds what is still lacking.
        auto agrega = [&] {
            for (int k = 1; k <= h.NumColumnas(); ++k) {
                const ColCarac& c = h.Columnas[size_t(k)];
                if (!r.faltan.contains(c.Clave)) continue;
                enCurso = c.Clave.toUpper();
                const QString def = " ADD " + CampoSQL(tipo, c.Clave).toUpper() + " " + TipoCampo(tipo, c.Anali, c.Largo);
                x.Corre("ALTER TABLE " + h.HojaDatos + def, {}, true);
                if (hayAudit) x.Corre("ALTER TABLE " + h.TablaAudit + def, {}, true);
            }
        };
        QStringList cambiar = r.angostas + r.tipoMal;
        if (tipo == kJet4) {
            // One transaction: the columns are added and the table rebuilt with the new types,
            // or nothing changes.
            ReintentaEntero(cnx, e, lugar, [&] {
                agrega();
                if (!cambiar.isEmpty()) {
                    QMap<QString, QString> tipos;
                    for (const QString& k : cambiar) {
                        // Not null here: the keys in `cambiar` were taken from these same records.
                        const ColCarac* c = Registro(h, k);
                        tipos.insert(k.toUpper(), TipoCampo(tipo, c->Anali, c->Largo));
                    }
                    // The additions left their last key here. Cleared, it can name only the column
                    // whose text RehaceJet could not convert.
                    enCurso.clear();
                    RehaceJet(cnx, x, h.HojaDatos, tipos, nullptr, nullptr, &enCurso);
                    enCurso = enCurso.toUpper();
                }
            });
        } else {
            agrega();
            // SQL Server and the other kinds spell this change differently. The statements run one
            // by one outside a common transaction begun here, so columns already changed stay
            // changed if a later one fails.
            const QString verbo = (tipo == kSqlServer) ? " ALTER COLUMN " : " MODIFY ";
            for (int k = 1; k <= h.NumColumnas(); ++k) {
                const ColCarac& c = h.Columnas[size_t(k)];
                if (!cambiar.contains(c.Clave)) continue;
                enCurso = c.Clave.toUpper();
                x.Corre("ALTER TABLE " + h.HojaDatos + verbo + CampoSQL(tipo, c.Clave).toUpper() + " " +
                            TipoCampo(tipo, c.Anali, c.Largo),
                        {}, true);
            }
        }
        // What the repair could not do is named, and the sheet is not taken as in line.
        const Revision despues = Revisa(cnx.Columnas(tabla), h);
        // Goes by a fresh reading of the table, not by which statements succeeded, since a
        // statement may have been passed over.
        for (int k = 1; k <= h.NumColumnas(); ++k) {
            const ColCarac& c = h.Columnas[size_t(k)];
            if (despues.faltan.contains(c.Clave))
                dice("VerifyStructOK. El campo " + c.Clave + " debería estar", mb::Exclamation);
            else if (despues.tipoMal.contains(c.Clave) || despues.angostas.contains(c.Clave))
                dice("VerifyStructOK. El campo " + c.Clave + " debería ser " + TipoCampo(tipo, c.Anali, c.Largo),
                     mb::Exclamation);
        }
        cnx.Close();
        ocupado.reset();
        // The connection is closed first because this works on the file at `ruta`.
        if (o.compacta) ContraPone(ruta, *e.Cnx, ui);
        return despues.EnOrden();
    } catch (const ErrorVB& x) {
        // The transaction of an embedded repair has been rolled back by now, so the sheet has the
        // columns it had before.
        cnx.Close();
        ocupado.reset();
        const long n = x.Numero();
        if (n == ado::err::TablaEnUso || n == ado::err::ErrorEnComando) {
            // `muestra` silences only a table in use, a failed command and text that is no number;
            // other errors are told in any case.
            if (muestra)
                dice(TextoError(lugar, x, "Asegúrese de que nadie esté usando esta hoja, reinicie Kestrion y reintente."),
                     mb::Exclamation);
        } else if (n == ado::err::TipoNoCoincide) {
            if (muestra)
                dice(TextoError(lugar, x, enCurso + "\n" + (o.noNumerico.isEmpty() ? e.T(83, 0) : o.noNumerico)),
                     mb::Exclamation);
        } else {
            dice(TextoError(lugar, x), mb::Critical);
        }
        return false;
    }
}

// Only looks: nothing is changed or asked, and the connection stays open. A table without columns
// is not in order even when the sheet has no column records.
bool EstructuraEnOrden(ado::Connection& cnx, const EstadoHoja& h) {
    const std::vector<ado::InfoColumna> cols = cnx.Columnas(Desnudo(h.HojaDatos));
    return !cols.empty() && Revisa(cols, h).EnOrden();
}

// ---- renumbering ----

QStringList SentenciasRenumera(const QString& tipo, const QString& tabla, const QStringList& otras, bool viejo) {
    // Only the texts, with the default name of the copy; nothing runs. Whether a statement may
    // fail on a missing object is not shown in the list.
    QStringList r;
    for (const auto& p : PasosRenumera(tipo, tabla, otras, viejo)) r << p.sql;
    return r;
}

bool RenumeraIndexa(const QString& strCnx, const QString& tabla, const EntornoHoja& e) {
    return Renumera(strCnx, tabla, e, false, OpcionesRenumera{});
}

bool RenumeraIndexa(const QString& strCnx, const QString& tabla, const EntornoHoja& e, const OpcionesRenumera& o) {
    return Renumera(strCnx, tabla, e, false, o);
}

// Works on the caller's connection and leaves it open. When a transaction is already open the
// renumbering joins it, and it takes effect only if the caller commits.
bool RenumeraIndexa(ado::Connection& cnx, const QString& tabla, const EntornoHoja& e, const OpcionesRenumera& o) {
    return RenumeraEn(cnx, LugarRenumera(false, cnx.ConnectionString(), tabla, o), tabla, e, false, o);
}

QStringList IndicesHoja(ado::Connection& cnx, const QString& tabla) {
    const QString nombre = NombreGuardado(cnx, Desnudo(tabla));
    if (nombre.isEmpty()) return {};
    QString clave;
    {
        ado::Recordset rs;
        rs.Open("SELECT sql FROM sqlite_schema WHERE type='table' AND name=?", cnx, {nombre});
        // Finds the name with or without brackets: "CONSTRAINT [PKey_N] PRIMARY KEY" gives PKey_N.
        static const QRegularExpression re(R"(CONSTRAINT\s+\[?([^\]\s]+)\]?\s+PRIMARY\s+KEY)",
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(rs.Value(0).toString());
        if (m.hasMatch()) clave = m.captured(1);
    }
    // The first entry is the key's name, empty when the key has none, so the indexes start at
    // position 1.
    QStringList r{clave};
    ado::Recordset rs;
    rs.Open("SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name=? AND sql IS NOT NULL ORDER BY name", cnx,
            {nombre});
    for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(0).toString();
    return r;
}

// On an embedded file this does the same rebuild as RenumeraIndexa; only the server kinds run
// other statements.
bool RenumeraIndexaOLD(const QString& strCnx, const QString& tabla, const EntornoHoja& e) {
    return Renumera(strCnx, tabla, e, true, OpcionesRenumera{});
}

// ---- audit copy and change log ----

bool GrabaAudit(ado::Connection& cnx, const EstadoHoja& h, const QString& seleccion, const QVariantList& params,
                const EntornoHoja& e) {
    const QString tipo = e.Cnx->TipoCnx;
    const QString a = h.TablaAudit;
    // Falls back to building the list when UbicaHoja has not filled it.
    const QString campos = h.CamposHoja.isEmpty() ? CamposHojaDe(tipo, h) : h.CamposHoja;
    Ejecutor x(cnx, e, "Module1. GrabaAudit.");
    try {
        // Creating the table and copying the rows stand or fall together, and the existence test
        // is inside so that a repeated run looks again.
        ReintentaEntero(cnx, e, x.Lugar(), [&] {
            if (!TablaExiste(cnx, tipo, a)) {
                if (tipo == kJet4) {
                    // The audit table takes the sample table's columns, N a plain integer at the end.
                    QStringList defs, lista;
                    for (const auto& c : cnx.Columnas(Desnudo(h.HojaDatos))) {
                        // N goes to the end as a plain integer without key or counter, so the same
                        // row can be stored many times. Only the declared types are taken over:
                        // NOT NULL and defaults are left behind.
                        if (c.nombre.compare("N", Qt::CaseInsensitive) == 0) continue;
                        defs << "[" + c.nombre + "] " + c.declarado;
                        lista << "[" + c.nombre + "]";
                    }
                    defs << "[N] INTEGER";
                    lista << "[N]";
                    x.Corre("CREATE TABLE " + a + " (" + defs.join(", ") + ")");
                    // `seleccion` is what follows FROM: the table and, if wanted, a WHERE whose
                    // question marks `params` fills.
                    x.Corre("INSERT INTO " + a + " (" + lista.join(", ") + ") SELECT " + lista.join(", ") + " FROM " +
                                seleccion,
                            params);
                } else {
                    // The table made by Select Into may inherit N's counting, which would refuse
                    // the numbers of later copies. The values are parked in this helper column
                    // while N is dropped and added again as a plain int.
                    const QString aux = "NVANINT8901234567";
                    x.Corre("Select * into " + a + " from " + seleccion, params);
                    x.Corre("Alter Table " + a + " Add " + aux + " int");
                    x.Corre("Update " + a + " Set " + aux + "=N");
                    x.Corre("Alter Table " + a + " Drop Column N");
                    x.Corre("Alter Table " + a + " Add N int");
                    x.Corre("Update " + a + " Set N=" + aux);
                    x.Corre("Alter Table " + a + " Drop Column " + aux);
                }
            } else {
                // Fields are named on both sides because N stands last in the audit table and
                // first in the sheet.
                x.Corre("Insert into " + a + " (" + campos + ") Select " + campos + " from " + seleccion, params);
            }
        });
        return true;
    } catch (const ErrorVB& err) {
        e.ui->Mensaje(TextoError("Module1. GrabaAudit.", err, x.Actual()), mb::Critical);
        return false;
    }
}

namespace {
// Built from the three keys of `h`, not taken from h.TablaLog, so the log can be written without
// UbicaHoja having run.
QString TablaLog(const QString& tipo, const EstadoHoja& h) {
    return tipo == kJet4 ? QString("Log")
                         : TablaSQL(tipo, ("Log_" + h.Formato.trimmed() + "_" + h.Maquina.trimmed() + "_" +
                                           h.Producto.trimmed())
                                              .toUpper());
}
}  // namespace

bool QuitaLog(ado::Connection& cnx, const EstadoHoja& h, const QString& accion, const QDateTime& desde,
              const EntornoHoja& e) {
    const QString tipo = e.Cnx->TipoCnx;
    const QString nombre = TablaLog(tipo, h);
    try {
        // Without a log table there is nothing to take back, which counts as success.
        if (!TablaExiste(cnx, tipo, nombre)) return true;
        // The text is cut to 250 characters as GrabaLog cuts it; a longer one would never match
        // its row. All equal entries of this user since `desde` go, so that moment should come
        // from the clock e.Hora() that stamps them.
        cnx.Execute("DELETE FROM " + nombre + " WHERE Usuario = ? AND Accion = ? AND Fecha >= ?",
                    {e.Usuario, accion.left(250), desde});
        return true;
    } catch (const ErrorVB&) {
        // Fails silently, unlike GrabaLog: the caller learns of it only from the answer.
        return false;
    }
}

bool GrabaLog(ado::Connection& cnx, const EstadoHoja& h, const QString& accion, const EntornoHoja& e) {
    PunteroOcupado ocupado(*e.ui);
    const QString tipo = e.Cnx->TipoCnx;
    const QString nombre = TablaLog(tipo, h);
    Ejecutor x(cnx, e, "Module1. GrabaLog(" + accion + ")");
    try {
        // The log is created with its first entry, so a sheet never logged has no such table.
        if (!TablaExiste(cnx, tipo, nombre)) x.Corre(SentenciaCreaLog(tipo, nombre));
        x.Corre("INSERT INTO " + nombre + " (Fecha, Usuario, Accion) Values (?, ?, ?)",
                {e.Hora().Ahora(), e.Usuario, accion.left(250)});
        return true;
    } catch (const ErrorVB& err) {
        // The failure is told here and answered false, so a caller may go on without the entry, as
        // VerifyStructOK does.
        e.ui->Mensaje(TextoError("Module1. GrabaLog(" + accion + ")", err), mb::Critical);
        return false;
    }
}

}  // namespace kstr
