#pragma once
// Record sets: the rows of a query read through a cursor that moves both ways.
//
// Rows are fetched from the engine only as the cursor reaches them, so opening a large result
// costs what its first row costs; RecordCount asks the engine for the count without fetching
// rows, and MoveLast, Filter, Sort and the first change fetch the rest. Fetched rows are kept
// for the life of the record set and shared with its clones.
//
// A record set over one table (every column from the same table) is updatable: AddNew,
// SetValue and Update, CancelUpdate, Delete write through to that table at once, identifying a
// row by its primary key when the query selects it, else by all its original values. Moving
// off a row being edited stores it first. New rows are read back, so defaults and counters
// appear.
//
// Values are QVariant: null is an invalid QVariant; numbers int/qlonglong/double; yes/no bool;
// dates QDateTime (local time); texts QString; binary QByteArray.
//
// Positions are 1-based (AbsolutePosition); BOF and EOF are the places before the first and
// after the last row. A record set keeps its engine open until it is closed, even when its
// connection is closed. Single-threaded, like its connection.
#include "platform/ado/Connection.h"
#include "platform/ado/Tipos.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

namespace kstr::ado {

namespace detalle {
union Celda;
enum class Clase : uint8_t;
}  // namespace detalle

// AbsolutePosition outside the rows.
constexpr long adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3;
// EditMode values.
constexpr int adEditNone = 0, adEditInProgress = 1, adEditAdd = 2;

class Recordset;

// Two queries that let a record set stand on its last rows without reading the rows before
// them: `inversa` gives the rows of the query in exactly the opposite order (its ORDER BY
// reversed, ending on a unique key) and `cuenta` their number, both taking the query's
// parameters. Only the embedded engine uses them, whose statements on one connection share
// one snapshot; the others read forward as usual. Any edit reads the rest of the rows first.
struct ConsultasCola {
    QString inversa;
    QString cuenta;
};

// One column of a record set's current row. A light handle: valid while its record set is.
class Field {
public:
    QString Name() const;
    Tipo Type() const;
    int DefinedSize() const;       // declared characters of a text, 0 when not declared
    bool AutoIncrement() const;
    // The current row's value (the edited one while the row is being edited).
    QVariant Value() const;
    bool IsNull() const;
    // The value as fetched, before edits of the current row.
    QVariant OriginalValue() const;
    // Sets the value of the current row (starts an edit when none is in progress).
    void SetValue(const QVariant& v);
    int Index() const { return i_; }

private:
    friend class Recordset;
    Field(Recordset* rs, int i) : rs_(rs), i_(i) {}
    Recordset* rs_;
    int i_;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs `sql` on `cnx` with `params` bound to its "?" markers in order, and stands on the
    // first row (EOF and BOF when there is none).
    void Open(const QString& sql, Connection& cnx, const QVariantList& params = {});
    // The same, reaching the last rows through `cola` (kept for Requery).
    void Open(const QString& sql, Connection& cnx, const QVariantList& params, const ConsultasCola& cola);
    void Close();
    int State() const;
    bool IsOpen() const { return d_ != nullptr; }
    const QString& Source() const;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves n rows from the current one (negative backwards); past the ends gives BOF/EOF.
    void Move(long n);
    long AbsolutePosition() const;     // 1.., adPosBOF, adPosEOF
    void SetAbsolutePosition(long n);  // 1..RecordCount; anything else throws 3001
    // Rows of the record set (as filtered); asks the engine when rows remain unfetched.
    long RecordCount();
    // True when RecordCount answers without asking the engine or reading rows.
    bool ConteoConocido() const;
    // True when every row has been read from the engine.
    bool TodoLeido() const;

    // An opaque mark of the current row, valid for this record set and its clones.
    QVariant Bookmark() const;
    void SetBookmark(const QVariant& b);

    int FieldCount() const;
    // A field by index or by name (case aside); throws 3265 when there is none.
    Field Fields(int i);
    Field Fields(const QString& nombre);
    int IndiceCampo(const QString& nombre) const;   // -1 when there is none
    // The current row's value; the reference stays valid until the record set moves, changes,
    // is requeried or closed.
    const QVariant& Value(const QString& nombre) const;
    const QVariant& Value(int i) const;
    void SetValue(const QString& nombre, const QVariant& v);
    // The value at `posicion` (1-based, as AbsolutePosition) without moving the cursor; an
    // invalid QVariant past the last row. For grids.
    QVariant ValorEn(long posicion, int columna);
    // The bookmark of the row at `posicion` (1-based) without moving the cursor; an invalid
    // QVariant when there is no such row. For grids.
    QVariant BookmarkEn(long posicion);
    // The position (1-based) of the row with bookmark `b` as the record set now shows its
    // rows (filter and sort applied); adPosUnknown when the row is not shown. For grids.
    long PosicionDe(const QVariant& b);

    // Updatable record sets only (else 3251).
    bool Updatable() const;
    QString TablaBase() const;
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    int EditMode() const { return modo_; }

    // Runs the query again (same parameters); filter and sort are kept, the cursor goes to the
    // first row; clones keep the old rows.
    void Requery();
    // A record set on the same rows with its own cursor (on the first row), filter and sort.
    Recordset Clone() const;

    // Shows only the rows meeting the criterion (see Criterio.h); empty shows all.
    void SetFilter(const QString& criterio);
    const QString& Filter() const { return filtro_; }
    // Orders the rows by "Field [ASC|DESC], ..."; empty restores the query's order.
    void SetSort(const QString& orden);
    const QString& Sort() const { return orden_; }
    // Moves to the first row from the current one (skipping `saltar` rows, forward or back)
    // meeting the criterion; true when found, else the cursor stands at EOF (or BOF backwards).
    bool Find(const QString& criterio, long saltar = 0, bool adelante = true);

    struct Datos;

private:
    friend class Field;
    void Requiere() const;
    void RequiereFila() const;
    bool Trae(long fila) const;     // fetches up to data row `fila`; true when it exists
    long TamanoVista() const;       // rows in the view when all are known
    bool HayPosicion(long pos) const;
    long FilaDe(long pos) const;    // data row of a view position
    void Sincroniza() const;        // rebuilds the view after a change by a clone
    void ConstruyeVista();
    // Sets the filter or sort `ajuste` and rebuilds the view; a refused one is put back.
    void CambiaVista(QString& ajuste, const QString& valor);
    void GuardaSiEdita();
    // Takes freshly opened data: view, edit mode and current row start over at the first row.
    void Adopta(std::shared_ptr<Datos> d);
    void AlPrincipio();   // first position of the view, nothing deleted under it
    QVariant Celda(long fila, int col) const;
    const QVariant& Actual(long fila, int col) const;   // built once per row and column
    [[gnu::noinline]] const QVariant& ValorLento(int i) const;
    [[gnu::noinline]] const QVariant& LeeActual(int col) const;   // reads it into the current row
    void NuevaActual(long fila) const;
    void ApuntaActual(long fila) const;
    void OlvidaActual() const {
        filaActual_ = -1;
        actual_.clear();
    }
    void Escribe(int i, const QVariant& v);

    std::shared_ptr<Datos> d_;
    mutable std::vector<long> vista_;   // data rows in order, when filtered/sorted/after deletes
    mutable bool vistaExplicita_ = false;
    mutable unsigned version_ = 0;
    long pos_ = 0;                      // view position 0-based; -1 BOF; EOF = past the end
    bool eof_ = true, bof_ = true;
    bool sobreBorrada_ = false;
    QString filtro_, orden_;
    int modo_ = adEditNone;
    std::vector<QVariant> buffer_;
    std::vector<bool> cambiado_;
    // Values of the current row read so far; fetched rows are kept compact, not as QVariant.
    struct Ranura {
        QVariant valor;
        unsigned vuelta = 0;    // read for the row of that turn
        Tipo tipo = adEmpty;    // of the column
        uint8_t forma = 0;      // what `valor` holds (see Filas::Lee)
    };
    mutable std::vector<Ranura> actual_;
    mutable unsigned vuelta_ = 0;
    mutable long filaActual_ = -1;
    mutable const detalle::Celda* celdasActual_ = nullptr;
    mutable const detalle::Clase* clasesActual_ = nullptr;
    mutable unsigned cambiosActual_ = 0;
};

}  // namespace kstr::ado
