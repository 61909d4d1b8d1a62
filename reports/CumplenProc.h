#pragma once
// Compliance of one characteristic on one data sheet: the samples are taken in order of date
// and number and cut into stretches during which the limits in force stay the same; each
// stretch gives its count, mean, deviations, the shares within control and specification,
// the conformance under a normal model, Cpk and Ppk. The rows of the compliance table (BR5)
// are built from those figures. Nothing here shows a window.
#include "core/sheet/EstadoHoja.h"
#include "reports/PreviewCR9Proc.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kstr {

class ArchivoDat;

namespace ado {
class Connection;
class Recordset;
}

namespace cumplen {

// A figure that does not apply.
constexpr double kNoAplica = -999.9;

// What the computation reads of a characteristic: key (trimmed), analysis kind (V, A, D),
// limit kind (B, S, I, N), subgroup size (at least 1), and its column in the limit history.
struct Carac {
    QString Clave;
    QChar Anali = 'V';
    QChar Limit = 'B';
    int TSubG = 1;
    int Col = 1;
    static Carac De(const ColCarac& c, int col);
};

// The tests the compliance figures and the customer letter share. Equal to a limit is inside.
// Out of specification by the limit kind: B both sides, S above, I below, others never.
bool FueraEspecificacion(double x, QChar limite, double inferior, double superior);
// Out of control: below the lower or above the upper limit, whatever the limit kind.
bool FueraControl(double x, double inferior, double superior);
// The row's log text withdraws the characteristic's value ("@<key> <RA>" or "@<key> <ME>").
bool ValorRetirado(const QString& bitacora, const QString& clave);
// A sample value as a number: numbers as they are, texts by their leading number.
double Numero(const QVariant& v);
// A row's date as the sheet gives it (a date-time, or its text).
QDateTime FechaDe(const QVariant& v);

// One closed stretch. Figures that do not apply hold kNoAplica; Cpk and Ppk are empty then.
struct ResultadoTramo {
    double n = 0, DatosP = 0, Media = 0, DesvStd = 0, SigmaCorto = 0;
    double EspInf = 0, EspSup = 0, CtlInf = 0, CtlSup = 0;
    double Minimo = 0, Maximo = 0;
    double pDentroControl = 0, pDentroEspec = 0, Conformidad = 0;
    std::optional<double> Cpk, Ppk;

    // The counts and shares the table stores, from the percentages and n (kNoAplica for
    // limit kind N): within control; within specification but out of control; out of
    // specification.
    bool Ninguno() const { return pDentroControl == kNoAplica; }
    double DC() const;
    double pDC() const;
    double DE_DC() const;
    double pDE_DC() const;
    double FE() const;
    double pFE() const;
};

// The stretches of one characteristic over the rows of one sheet. Take the rows in order;
// Termina closes the open stretch and answers every result in stretch order. A stretch of
// fewer than `minimo` samples gives nothing. `ktacnt` is the normal-area table, open for the
// whole pass; `historia` the sheet's limit history (defaults 0, 0.5, 1 without an entry).
class Tramos {
public:
    Tramos(const Carac& c, const TablaSpecsRec& historia, double minimo, const ArchivoDat& ktacnt);
    // One row: its date, log text and the characteristic's value (null or empty: passed over).
    void Toma(const QDateTime& fecha, const QVariant& bitacora, const QVariant& valor);
    std::vector<ResultadoTramo> Termina();
    const QString& Clave() const { return c_.Clave; }

private:
    void Cierra();
    struct Limites {
        double infE = 0, medE = 0, supE = 0, infN = 0, medN = 0, supN = 0;
    };
    // The limits in force at `fecha`: the newest entry from that moment or before.
    Limites EnVigor(const QDateTime& fecha) const;
    const Carac c_;
    // The column's history, newest first, with each entry's moment as a number.
    std::vector<std::pair<qint64, const HistEsp*>> historia_;
    const double minimo_;
    const ArchivoDat& ktacnt_;
    std::vector<ResultadoTramo> resultados_;
    bool abierto_ = false;
    Limites lim_;
    double n_ = 0, suma_ = 0, cuadrados_ = 0, min_ = 1e38, max_ = -1e38;
    double fueraEspec_ = 0, fueraControl_ = 0;
    long tomados_ = 0, k_ = 0;
    double sumaRangos_ = 0, minSub_ = 1e38, maxSub_ = -1e38, anterior_ = 0;
};

// ---- the rows of the compliance table

constexpr int kLargoTexto = 60;
// The text cut to 60 characters, then trimmed.
QString Corta(const QString& texto);
// "01 <description>": the characteristic's place in the format's column order (the last two
// digits from 100 on), a blank, the description.
QString TextoCaracteristica(int posicion, const QString& descripcion);
// "TODAS LAS MAQUINAS" and the product total's "·TOTAL <description>".
QString TodasLasMaquinas();
QString TotalDeTipo(const QString& descripcionProducto);

struct FilaBR5 {
    QString Formato, Maquina, Proceso, Tipo, Caracteristica;
    ResultadoTramo r;
};
// The rows one result is stored as: under its machine; again under all machines when the
// product has two or more machines in the scope; again under the product total when asked.
// `formato`, `maquina`, `proceso` are already "<key> <description>"; texts are cut here.
std::vector<FilaBR5> FilasDe(const ResultadoTramo& r, const QString& formato, const QString& maquina,
                             const QString& proceso, const QString& tipo, const QString& caracteristica,
                             int maquinasEnAlcance, bool totalPorTipo);

// The compliance table of the work database: made when the file lacks it (with the index of
// the report's order), then emptied.
void PreparaBR5(ado::Connection& work, const QString& tipoCnx);
// Appends one row through `rs` (open on "Select * from BR5" for appending). CPK and PPK are
// written only when the result has them.
void Grabar(ado::Recordset& rs, const FilaBR5& f);

// The compliance report over BR5: grouped by format, machine and product, the period line
// from the formula {@PERIODO}. Registered under the name "BR5".
rep::Definicion DefinicionBR5();
void RegistraBR5();

}  // namespace cumplen
}  // namespace kstr

namespace kstr::cumplen {

// ---- the walk over the scope, shared by the compliance report and the customer letter

// What a walk reads: the scope (lists with at most one key stand for the current format,
// machine and product), the period of manufacture or of expiry ("yymmdd" texts of the
// column CADUCI, both ends included), the data selection's filter and column list, the
// criticality levels 1..3 taken, and the report language 1..7.
struct PedidoRecorrido {
    QStringList Formatos, Maquinas, Productos;
    QDateTime Inicio, Fin;
    bool Caducidad = false;
    QString Filtro, Columnas;
    std::array<bool, 4> Nivel{false, true, true, true};
    int Idioma = 1;
    QString Ventana;   // names the window in messages ("RCumplen")
};

// One characteristic taken on a sheet: its column, the column record and its description.
struct ColumnaTomada {
    int Col = 0;
    int Posicion = 0;   // place in the format's column order, from 1
    ColCarac Rec;
};

// What the walk tells its user, in order: each format, each product of it with the count of
// its machines in the scope, each sheet found with its taken characteristics (also when it
// has no rows in the period), every row of the period, the end of the sheet and of the
// product. Each may be empty.
struct Visita {
    std::function<void(const QString& clave, const QString& descripcion)> Formato;
    std::function<void(const QString& clave, const QString& descripcion, int maquinas)> Producto;
    std::function<void(const QString& clave, const QString& descripcion, const EstadoHoja& h,
                       const std::vector<ColumnaTomada>& cols)>
        Hoja;
    std::function<void(ado::Recordset& fila)> Fila;
    std::function<void()> FinHoja;
    std::function<void()> FinProducto;
    // Told before each sheet (empty text at the end).
    std::function<void(const QString&)> Avance;
};

struct ResultadoRecorrido {
    bool HayFormato = false;
    bool Incompleto = false;   // a failure cut the walk short (told)
    int Hojas = 0;             // sheets with rows in the period
    long CaduciIlegibles = 0;  // rows left out for an empty or unreadable expiry date
};

// The walk. It works on its own sheet records and connections: the program's open sheet is
// not touched. Keys reach the databases bound. Failures are shown with the window's name,
// the routine and the step, and mark the result incomplete.
ResultadoRecorrido Recorre(const PedidoRecorrido& p, const EntornoHoja& e, const Visita& v);

// The expiry text "yymmdd" of a date, and whether a text is one.
QString TextoCaducidad(const QDate& d);
bool CaducidadLegible(const QString& texto);

}  // namespace kstr::cumplen

namespace kstr::cumplen {

// The compliance run: BR5 of the open work database `work` emptied (made when missing), then
// every result of the scope stored (minimum sample count `Minimo`; with `TotalTipo` each
// result also under its product description's total).
struct PedidoCumplen {
    PedidoRecorrido Recorrido;
    double Minimo = 1;
    bool TotalTipo = true;
};
struct ResultadoCumplen {
    ResultadoRecorrido Recorrido;
    long Filas = 0;   // BR5 rows written
};
ResultadoCumplen Cumplimiento(const PedidoCumplen& p, const EntornoHoja& e, ado::Connection& work);

// The period line's formula: a quoted text "<from> <start> <to> <end>" (texts 1 and 2 of
// table 10 of the report language, date-times as the language writes them).
// The heading line of a report whose walk was cut short.
QString TextoIncompleto();

QString FormulaPeriodo(const TablaIdioma& lang, int idioma, const QDateTime& inicio, const QDateTime& fin,
                       Interaccion& ui);

}  // namespace kstr::cumplen
