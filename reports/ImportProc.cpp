/*
 * Splits pasted spreadsheet text into cells and writes them into the open sheet's table, and
 * appends the rows of outside sheet files to local ones. For a paste, the rows from CeldasPegadas
 * go to PegaCeldas, which names each grid column, picks a Clase from the database's column type
 * and converts each text with Valor before storing it. Both calls need the same colInicio, because
 * the splitting of line breaks depends on the grid column a cell will land in. Each paste and each
 * appended file runs in one transaction, so an error leaves no half-written rows.
 */
#include "reports/ImportProc.h"

#include "core/base/Rutinas.h"
#include "core/db/Conexion.h"
#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace kstr {

// Reads the text once, character by character; "a TAB b CR LF c" gives the rows {a, b} and {c}. A
// blank line still gives a row, holding one empty cell, so it uses up a sample number in
// PegaCeldas.
std::vector<QStringList> CeldasPegadas(const QString& texto, int colInicio) {
    std::vector<QStringList> filas;
    QStringList fila;
    QString celda;
    bool abierta = false;   // something of the current row has been read
    auto cierraCelda = [&] {
        fila << celda;
        celda.clear();
    };
    // Closes the pending cell first, so a row has at least one cell and the text after its last
    // TAB is not lost.
    auto cierraFila = [&] {
        cierraCelda();
        filas.push_back(fila);
        fila.clear();
        abierta = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == '\t') {
            cierraCelda();
            abierta = true;
        } else if (c == '\r') {
            cierraFila();
            // CR LF is one row end. Without this skip the LF would be read on its own and add an
            // empty row, or a line break when the paste starts in column 4.
            if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            // The closed cells tell which grid column is being read: a paste from column 2 with
            // two cells closed is at 2 + 2 = 4, the logbook. There a lone LF is text, so a row
            // ending in that column is closed by a CR or by the end of the text.
            if (colInicio + int(fila.size()) == 4) {
                celda += "\r\n";
                abierta = true;
            } else {
                cierraFila();
            }
        } else if (c.unicode() >= 32) {
            celda += c;
            abierta = true;
        }
    }
    // Text that ends with a line end has nothing open here and gets no extra row; text that ends
    // with a TAB does, and its last empty cell counts.
    if (abierta) cierraFila();
    return filas;
}

// Key columns start at grid column 6, which is Columnas[1]; entry 0 of Columnas is not reached. A
// column outside the grid gives an empty name.
QString NombreColumnaGrid(const EstadoHoja& h, int col) {
    static const QStringList fijas = {"N", "FECHA", "TURNO", "OPERADOR", "BITACORA", "FLAGS"};
    if (col >= 0 && col <= 5) return fijas[col];
    const int k = col - 5;
    return k >= 1 && k <= h.NumColumnas() ? h.Columnas[size_t(k)].Clave.trimmed() : QString();
}

namespace {

// Decides how Valor converts a text and which texts it refuses; only Numero and Fecha can refuse
// one.
enum class Clase { Numero, Fecha, Operador, Memo, Texto };

struct Columna {
    QString nombre;
    Clase clase = Clase::Texto;
    int tamano = 0;
};

// Types not listed count as text when the database gives a length, and as Memo when the length is
// 0, so that nothing is cut.
Columna ColumnaDe(const ado::InfoColumna& k) {
    Columna c{k.nombre, Clase::Texto, k.tamano};
    switch (k.tipo) {
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adSingle:
    case ado::adDouble:
    case ado::adBigInt:
        c.clase = Clase::Numero;
        break;
    case ado::adDate:
        c.clase = Clase::Fecha;
        break;
    case ado::adLongVarChar:
    case ado::adLongVarWChar:
        c.clase = Clase::Memo;
        break;
    default:
        c.clase = k.tamano == 0 ? Clase::Memo : Clase::Texto;
    }
    // The name wins over the type, so a pasted operator is cut to 10 characters, as the one put
    // into added rows is.
    if (c.nombre.compare("OPERADOR", Qt::CaseInsensitive) == 0) c.clase = Clase::Operador;
    return c;
}

// A number typed with "." or "," as the decimal point, nothing else around it.
std::optional<double> Numero(const QString& texto) {
    QString t = texto.trimmed();
    // A single comma is a decimal point only when there is no dot: "1,5" reads 1.5 and "1,234"
    // reads 1.234, while "1,234.5" keeps its comma and is refused by the pattern.
    if (!t.contains('.') && t.count(',') == 1) t.replace(',', '.');
    static const QRegularExpression forma(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)");
    if (!forma.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double x = t.toDouble(&ok);
    return ok && std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}

// The value stored for `texto`, or nothing when the text does not fit the column.
std::optional<QVariant> Valor(const Columna& c, const QString& texto) {
    // An empty text fits every class and gives a null value, which clears the stored one. That
    // differs from nullopt, which means refused.
    if (texto.isEmpty()) return QVariant();
    switch (c.clase) {
    case Clase::Numero:
        if (const auto x = Numero(texto)) return QVariant(*x);
        return std::nullopt;
    case Clase::Fecha: {
        const QDateTime d = FechaDeTexto(texto);
        if (d.isValid()) return QVariant(d);
        return std::nullopt;
    }
    case Clase::Operador:
        return QVariant(texto.trimmed().left(10));
    case Clase::Memo:
        return QVariant(texto);
    case Clase::Texto:
        return QVariant(c.tamano > 0 ? texto.trimmed().left(c.tamano) : texto.trimmed());
    }
    return std::nullopt;
}

// An empty string counts as empty like a null, so a user without the right to change values may
// still fill it. A stored 0 is a value.
bool Vacio(const QVariant& v) {
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}  // namespace

ResultadoPegado PegaCeldas(ado::Connection& cnx, const EstadoHoja& h, const std::vector<QStringList>& filas,
                           long primerN, int colInicio, const EntornoPegado& e) {
    ResultadoPegado r;
    r.UltimoN = primerN;
    r.UltimaCol = colInicio;
    // Stops before the transaction opens, so the sample number in column 0 cannot be overwritten
    // by a paste.
    if (colInicio < 1) return r;
    std::vector<Columna> cols;   // by grid column
    const std::vector<ado::InfoColumna> info = cnx.Columnas(TablaSQLReverse(h.HojaDatos));
    const int ultima = 5 + h.NumColumnas();
    for (int g = 0; g <= ultima; ++g) {
        const QString n = NombreColumnaGrid(h, g);
        // A grid column the table does not list keeps this default: plain text, trimmed and not
        // cut.
        Columna c{n, Clase::Texto, 0};
        for (const ado::InfoColumna& k : info)
            if (k.nombre.compare(n, Qt::CaseInsensitive) == 0) c = ColumnaDe(k);
        cols.push_back(c);
    }
    const QString tabla = h.HojaDatos;
    cnx.BeginTrans();
    try {
        // One less than the first sample, because the loop counts up before using it: three rows
        // from sample 12 go to 12, 13 and 14, and UltimoN ends at 14.
        long n = primerN - 1;
        for (const QStringList& fila : filas) {
            ++n;
            ado::Recordset rs;
            rs.Open("SELECT * FROM " + tabla + " WHERE N = ?", cnx, {qlonglong(n)});
            const bool nueva = rs.Eof();
            // Holds the row's values from before the paste, by grid column, for the rights check
            // below; it stays empty for a new row.
            QVariantList actuales;
            if (!nueva)
                for (int g = 0; g <= ultima; ++g) {
                    const int i = rs.IndiceCampo(cols[size_t(g)].nombre);
                    actuales << (i >= 0 ? rs.Value(i) : QVariant());
                }
            rs.Close();
            // The row is added before its cells are checked, so it remains even when all of them
            // are refused. Pasted date, shift or operator cells replace these starting values in
            // the UPDATE.
            if (nueva)
                cnx.Execute("INSERT INTO " + tabla + " (N, FECHA, TURNO, OPERADOR, FLAGS) VALUES (?, ?, ?, ?, 0)",
                            {qlonglong(n), e.Ahora, e.Turno, e.Usuario.left(10)});
            QStringList asignaciones;
            QVariantList valores;
            for (qsizetype k = 0; k < fila.size(); ++k) {
                const int g = colInicio + int(k);
                // Cells past the last column count neither as written nor as refused.
                if (g > ultima) break;
                r.UltimaCol = std::max(r.UltimaCol, g);
                const Columna& c = cols[size_t(g)];
                // The test of nueva must come first: actuales has no entries for a new row, and
                // indexing it would run out of range.
                const bool libre = nueva || e.Modifica || Vacio(actuales[g]);
                const std::optional<QVariant> v = Valor(c, fila[k]);
                // A cell that fails on both counts is refused once. UltimaCol has already moved,
                // so it covers refused cells too.
                if (!libre || !v) {
                    ++r.Rechazadas;
                    continue;
                }
                asignaciones << CampoSQL(kJet4, c.nombre) + " = ?";
                valores << *v;
                ++r.Escritas;
            }
            // The values follow the order of the "?" marks, with N last for the WHERE. A row with
            // no accepted cell is skipped, since an empty SET list is not valid SQL.
            if (!asignaciones.isEmpty())
                cnx.Execute("UPDATE " + tabla + " SET " + asignaciones.join(", ") + " WHERE N = ?", valores << qlonglong(n));
            r.UltimoN = n;
        }
        cnx.CommitTrans();
    } catch (...) {
        // The error goes on to the caller after the rollback, so no counts are returned for a
        // failed paste.
        cnx.RollbackTrans();
        throw;
    }
    return r;
}

// ---------------------------------------------------------------- import from files

QStringList HojasDeCarpeta(const QString& carpeta) {
    // The paths are relative to `carpeta`. The "." and ".." entries must stay out, or the walk
    // would climb back and list files from the wrong level. A folder that does not exist gives an
    // empty list.
    QStringList r;
    const QDir raiz(carpeta);
    for (const QString& f : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QDir df(raiz.filePath(f));
        for (const QString& m : df.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            const QDir dm(df.filePath(m));
            for (const QString& a : dm.entryList(QDir::Files, QDir::Unsorted))
                if (a.endsWith(".mdb", Qt::CaseInsensitive)) r << f + "/" + m + "/" + a;
        }
    }
    return r;
}

ResultadoImporta ImportaHoja(const QString& externa, const QString& local, const QString& tabla,
                             const std::function<QString(const QString&)>& strCnx) {
    ResultadoImporta r;
    if (!QFileInfo::exists(local)) {
        r.Estado = ResultadoImporta::Estado::SinHojaLocal;
        return r;
    }
    // The inner catch rolls back and rethrows; this outer one turns a std::exception into
    // Estado::Error, so the caller reads the outcome from the result.
    try {
        ado::Connection de, a;
        de.Open(strCnx(externa));
        a.Open(strCnx(local));
        const std::vector<ado::InfoColumna> ce = de.Columnas(tabla), cl = a.Columnas(tabla);
        QStringList nombres, ajenas;
        for (const ado::InfoColumna& k : ce) {
            bool hay = false;
            // The comparison runs one way: outside columns A and B pass against local A, B and C,
            // and C is left out of the INSERT. An outside D stops the import, with "D" in Detalle.
            for (const ado::InfoColumna& l : cl) hay = hay || l.nombre.compare(k.nombre, Qt::CaseInsensitive) == 0;
            if (!hay) ajenas << k.nombre;
            else if (k.nombre.compare("N", Qt::CaseInsensitive) != 0) nombres << k.nombre;
        }
        // A file where the table shows no columns also ends here, with an empty Detalle.
        if (ce.empty() || !ajenas.isEmpty()) {
            r.Estado = ResultadoImporta::Estado::OtroFormato;
            r.Detalle = ajenas.join(" ");
            return r;
        }
        // One list of names feeds the SELECT, the INSERT and the "?" marks, so field i of the
        // source always meets its own column.
        QStringList citados, marcas;
        for (const QString& n : nombres) {
            citados << CampoSQL(kJet4, n);
            marcas << "?";
        }
        ado::Recordset rs;
        // Rows are read by date so that the new numbers follow it; the old N only decides between
        // equal dates.
        rs.Open("SELECT " + citados.join(", ") + " FROM " + tabla + " ORDER BY FECHA, N", de);
        ado::Recordset mx;
        mx.Open("SELECT MAX(N) FROM " + tabla, a);
        // MAX over an empty table gives one row with a null, which converts to 0, so numbering
        // starts at 1. With 40 as the highest local number, the first added row gets 41.
        qlonglong n = mx.Eof() ? 0 : mx.Value(0).toLongLong();
        mx.Close();
        a.BeginTrans();
        try {
            const QString ins =
                "INSERT INTO " + tabla + " (N, " + citados.join(", ") + ") VALUES (?, " + marcas.join(", ") + ")";
            for (; !rs.Eof(); rs.MoveNext()) {
                QVariantList v{++n};
                for (int i = 0; i < int(nombres.size()); ++i) v << rs.Value(i);
                a.Execute(ins, v);
                ++r.Filas;
            }
            a.CommitTrans();
        } catch (...) {
            a.RollbackTrans();
            throw;
        }
        rs.Close();
        r.Estado = r.Filas ? ResultadoImporta::Estado::Agregada : ResultadoImporta::Estado::Vacia;
    } catch (const std::exception& e) {
        r.Estado = ResultadoImporta::Estado::Error;
        // Rows counted before the failure were rolled back: an error on the seventh row arrives
        // here with 6.
        r.Filas = 0;
        r.Detalle = QString::fromUtf8(e.what());
    }
    return r;
}

}  // namespace kstr
