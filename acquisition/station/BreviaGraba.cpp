// The label-keyed writer of the Brevia profile.
#include "acquisition/station/Brevia.h"
#include "acquisition/station/Tav.h"
#include "acquisition/station/VatLee.h"
#include "core/db/Dialecto.h"
#include "core/instrument/Decodifica.h"
#include "core/instrument/Equipos.h"
#include "core/settings/Turnos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"


namespace kstr {

namespace {

// A value a numeric column cannot take (no number, out of its range): nothing is written.
struct SinNumeroHoja {
    // The code ValorColumna gave for the rejected text; it becomes the call's codeErr without a
    // message box.
    int code;
};

// Raised when Columnas finds no column for the sheet, so that the box names the missing table.
constexpr long kSinTabla = -2147217865;

// One column to write. The name goes into the SQL text, while the value is bound to a ?
// placeholder.
struct Escrita {
    QString campo;   // quoted for the statement
    QVariant valor;
};

// A label row as read before anything is written; `n` is the key its UPDATE uses.
struct FilaEtiqueta {
    qint64 n = 0;
    QString bitacora;   // trimmed, null as empty
    QVariant valor;     // of the characteristic written (invalid when none)
};

// Zero is not empty: a numeric 0 reads as "0", so a row holding it counts as already having a
// value.
bool Vacio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

}  // namespace

// Columns and values are checked before the first write, so an unknown column or a rejected number
// stops the call with the sheet untouched. Then, without a condition, a single row is updated or
// added; with one, the label's rows are read first and their newest value decides between adding,
// filling and asking the operator.
void Brevia::GrabaKSTRBrevia(const EscrituraBrevia& w, QString& bitaco, const CondicionEtiqueta& where, int& codeErr,
                             long& cuenta) {
    codeErr = codeErr::Grabado;
    QString conDat, tabla;
    if (const int code = DireccionHoja(ctx_, w.Forma, w.Maqui, w.Produ, conDat, tabla); code != codeErr::Grabado) {
        codeErr = code;
        return;
    }
    Interaccion& ui = *ctx_.ui;
    const QString tipo = ctx_.Cnx.TipoCnx;
    PunteroOcupado ocupado(ui);
    // Declared outside the try, like the connection, because the error handler shows the last
    // statement and still has to commit or roll back.
    QString sentencia;
    ado::Connection cnx;
    long pendientes = 0;   // rows stored, counted once they are committed
    // The caller's count grows only after CommitTrans has returned, so a failed commit adds
    // nothing. Clearing `pendientes` keeps a second call from counting the same rows twice.
    const auto confirma = [&] {
        if (cnx.EnTransaccion()) cnx.CommitTrans();
        cuenta += pendientes;
        pendientes = 0;
    };
    try {
        if (conDat.isEmpty())
            throw ErrorVB(err::SinNumero, "No data sheet address for the database kind " + tipo, "TAV2012");
        ctx_.ConDat = conDat;
        // The number of rows a new label gets: a step of 3 makes agregaEtiqueta insert three.
        const int paso = BuscaPaso(w.Maqui, w.Forma);
        QString cadena = conDat;
        OpenDBOK(ctx_, cadena, cnx);
        const std::vector<ado::InfoColumna> cols = cnx.Columnas(tabla);
        if (cols.empty()) throw ErrorVB(kSinTabla, "The table " + tabla + " does not exist.", "TAV2012");
        // Every column named must be one of the sheet's; names reach SQL quoted.
        const auto columna = [&](const QString& clave) -> const ado::InfoColumna& {
            for (const auto& c : cols)
                if (c.nombre.compare(clave, Qt::CaseInsensitive) == 0) return c;
            throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found in this collection: " + clave, "TAV2012");
        };
        // Text columns take the text unchanged; the others need a conversion. A refusal leaves by
        // SinNumeroHoja, at a point where no transaction is open yet.
        const auto valor = [&](const ado::InfoColumna& c, const QString& texto) -> QVariant {
            if (c.tipo == ado::adVarWChar || c.tipo == ado::adVarChar || c.tipo == ado::adLongVarWChar) return texto;
            int code = codeErr::Grabado;
            const std::optional<QVariant> v = ValorColumna(c, texto, code);
            if (!v) throw SinNumeroHoja{code};
            return *v;
        };
        const QString t = TablaSQL(tipo, tabla);
        QString k;   // the characteristic's column, empty when none is written
        std::vector<Escrita> escritas;
        if (!w.Carac.isEmpty()) {
            const ado::InfoColumna& c = columna(w.Carac);
            k = CampoSQL(tipo, c.nombre);
            // Must be the first entry, since llena takes the characteristic's value from
            // escritas.front().
            escritas.push_back({k, valor(c, w.Valor)});
        }
        for (size_t i = 0; i < 3; ++i)
            if (!w.CaracA[i].isEmpty()) {
                const ado::InfoColumna& c = columna(w.CaracA[i]);
                escritas.push_back({CampoSQL(tipo, c.nombre), valor(c, w.ValorA[i])});
            }
        // Whole seconds: 10:15:30.480 becomes 10:15:30.000. The same moment serves the age test
        // below and the date of a new row.
        QDateTime ahora = ctx_.Hora().Ahora();
        ahora = ahora.addMSecs(-ahora.time().msec());
        // A new row: the reading's moment, its shift and operator, the logbook text tagged with
        // the characteristic, and the values.
        const auto nueva = [&] {
            const QDateTime cuando = MomentoLectura(w.Fecha, w.Hora, ahora);
            bool ok = false;
            // The shift follows the row's own time, not the clock, so a reading recorded late
            // keeps its shift. A shift that is no integer raises the error before the INSERT.
            const QString turno = TurnoDe(ctx_.Turnos, cuando.time());
            const int nTurno = turno.trimmed().toInt(&ok);
            if (!ok) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: TURNO " + turno, "TAV2012");
            QStringList campos{"FECHA", "TURNO", "OPERADOR"};
            QVariantList v{cuando, nTurno, w.Opera};
            // The comma puts both appends under the one `if`, keeping columns and values in step.
            // With PESO and the text "alto" the column gets "@PESO alto".
            if (!bitaco.isEmpty()) campos << "BITACORA", v << "@" + w.Carac + " " + bitaco;
            for (const Escrita& e : escritas) campos << e.campo, v << e.valor;
            sentencia = "INSERT INTO " + t + " (" + campos.join(", ") + ") VALUES (" +
                        QStringList(qsizetype(v.size()), "?").join(", ") + ")";
            cnx.Execute(sentencia, v);
            ++pendientes;
        };

        if (where.Vacia()) {
            // The newest row within the window whose column is still null, else a new row.
            if (k.isEmpty())
                throw ErrorVB(ado::err::ElementoNoEncontrado, "Item not found in this collection: ", "TAV2012");
            // The newest row alone is wanted: kJet4 takes LIMIT 1 at the end, the other kinds TOP
            // 1 at the start.
            const QString top = tipo == kJet4 ? QString() : QString("TOP 1 ");
            const QString limite = tipo == kJet4 ? QString(" LIMIT 1") : QString();
            sentencia = "SELECT " + top + "N, FECHA, " + k + " FROM " + t + " ORDER BY N DESC" + limite;
            ado::Recordset rs;
            rs.Open(sentencia, cnx);
            bool agrega = rs.Eof();
            qint64 n = 0;
            if (!agrega) {
                n = rs.Value(0).toLongLong();
                const double edad = double(rs.Value(1).toDateTime().msecsTo(ahora)) / 1000.0;
                // With a DTMP of 30, a row 20 seconds old whose column is null is reused; one 31
                // seconds old, or one already holding a value, leads to a new row.
                agrega = edad > w.DTMP || !rs.Value(2).isNull();
            }
            rs.Close();
            cnx.BeginTrans();
            if (agrega) {
                nueva();
            } else {
                QStringList sets;
                QVariantList v;
                for (const Escrita& e : escritas) sets << e.campo + " = ?", v << e.valor;
                // Bound last, because its placeholder in WHERE follows those of SET.
                v << n;
                sentencia = "UPDATE " + t + " SET " + sets.join(", ") + " WHERE N = ?";
                cnx.Execute(sentencia, v);
                ++pendientes;
            }
            confirma();
            return;
        }

        // The label's rows, newest first.
        QStringList condicion;
        QVariantList claves;
        // The pairs are joined with AND, so a row must match them all; the label's texts are
        // bound, never joined into the SQL.
        for (const auto& [clave, texto] : where.Pares) {
            condicion << CampoSQL(tipo, columna(clave).nombre) + " = ?";
            claves << texto;
        }
        sentencia = "SELECT N, BITACORA" + (k.isEmpty() ? QString() : ", " + k) + " FROM " + t + " WHERE " +
                    condicion.join(" AND ") + " ORDER BY N DESC";
        // The rows are copied out and the recordset goes with its block, so the updates below
        // don't run over an open query.
        std::vector<FilaEtiqueta> filas;
        {
            ado::Recordset rs;
            rs.Open(sentencia, cnx, claves);
            for (; !rs.Eof(); rs.MoveNext())
                filas.push_back({rs.Value(0).toLongLong(), rs.Value(1).toString().trimmed(),
                                 k.isEmpty() ? QVariant() : rs.Value(2)});
        }
        const auto agregaEtiqueta = [&] {
            // Each row carries the values, but the logbook text is cleared after the first: with a
            // step of 3, one row has the remark and two have none.
            for (int i = 1; i <= paso; ++i) {
                nueva();
                bitaco.clear();
            }
        };
        // The value into the label's rows (only those still empty, unless the operator chose
        // to substitute); the logbook text goes to the first row written.
        const auto llena = [&](bool todas) {
            for (const FilaEtiqueta& f : filas) {
                if (!todas && !Vacio(f.valor)) continue;
                QString set = k + " = ?";
                QVariantList v{escritas.front().valor};
                if (!bitaco.isEmpty()) {
                    set += ", BITACORA = ?";
                    // The old remark is kept and the new one appended: "@PESO alto" becomes "@PESO
                    // alto @PESO bajo".
                    v << f.bitacora + " @" + w.Carac + " " + bitaco;
                    bitaco.clear();
                }
                v << f.n;
                sentencia = "UPDATE " + t + " SET " + set + " WHERE N = ?";
                cnx.Execute(sentencia, v);
                ++pendientes;
            }
        };
        if (filas.empty()) {
            cnx.BeginTrans();
            agregaEtiqueta();
        } else if (k.isEmpty()) {
            // The label already has its rows and there is no characteristic to store, so the
            // result stays Grabado.
            return;
        } else if (Vacio(filas.front().valor)) {
            // Only the newest row is tested, but older empty ones are filled too. With rows empty,
            // empty and 12.5, the first two get the value and 12.5 stays.
            cnx.BeginTrans();
            llena(false);
        } else {
            // Stays the result after S, D or R, so the caller learns the label held a value even
            // though the new one was stored.
            codeErr = codeErr::Existente;
            SolicitudEntrada pide;
            pide.titulo = "Etiqueta existente";
            pide.prompt = QStringList{w.CaracA[0] + " = " + w.ValorA[0],
                                      w.CaracA[1] + " = " + w.ValorA[1],
                                      w.CaracA[2] + " = " + w.ValorA[2],
                                      QString(),
                                      "Ya existe el dato " + w.Carac + " = " + filas.front().valor.toString(),
                                      "El nuevo dato es " + w.Valor,
                                      QString(),
                                      "¿(S)ustituir, (D)uplicar, (R)eanalizar o (I)gnorar?"}
                              .join('\n');
            CentraEntrada(pide);
            // Only the first letter counts, so "sustituir" is S; an empty or other answer asks
            // again.
            QString r;
            while (r.isEmpty() || !QStringLiteral("SDRI").contains(r)) r = ui.Entrada(pide).texto.left(1).toUpper();
            if (r == "I") {
                codeErr = codeErr::Fallo;
                return;
            }
            // Begun only once the operator has answered, so no transaction stays open while the
            // box waits.
            cnx.BeginTrans();
            if (r == "S") {
                llena(true);
            } else {
                if (r == "R")
                    for (const FilaEtiqueta& f : filas) {
                        // The old rows keep their value and get the new one as a note, such as
                        // "@PESO <RA> 12.7"; the new rows then follow as for D.
                        sentencia = "UPDATE " + t + " SET BITACORA = ? WHERE N = ?";
                        cnx.Execute(sentencia, {f.bitacora + " @" + w.Carac + " <RA> " + w.Valor, f.n});
                        ++pendientes;
                    }
                agregaEtiqueta();
            }
        }
        confirma();
    } catch (const SinNumeroHoja& x) {
        codeErr = x.code;
    } catch (const std::exception& e) {
        // Rows stored before the failure stay stored and counted.
        try {
            // If this commit fails as well, the rows are rolled back and stay uncounted; an error
            // of the rollback itself is dropped so that the first failure is the one reported.
            confirma();
        } catch (...) {
            try {
                cnx.RollbackTrans();
            } catch (...) {
            }
        }
        const auto* vb = dynamic_cast<const ErrorVB*>(&e);
        // Other exceptions are wrapped, so the box has a source and a number to show for them too.
        const ErrorVB x = vb ? *vb : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "TAV2012");
        ui.Mensaje("Vat. GrabaKSTRBrevia (" + w.Forma + ", " + w.Maqui + ", " + w.Produ + ")\n" + x.Fuente() + "\n" +
                       QString::number(x.Numero()) + ".- " + x.Descripcion() + "\n\n" + w.Forma + " " + w.Carac +
                       "\n" + sentencia,
                   mb::Critical);
        codeErr = codeErr::Fallo;
    }
}

}  // namespace kstr
