#pragma once
// The capability summary across the plant (HabilCol), without widgets: for every
// characteristic of the formats in scope, on the machines and products in scope, over each
// active period, the within (Cp, Cpk) or overall (Pp, Ppk) indices sorted into seven classes,
// and the page that shows them as two 100 % stacked-bar charts with their tables.
//
// The walk over the scope (RecorreAlcance) keeps its own column records, limit history,
// connection settings and sheet names: the sheet a program has open is never touched. Each
// sheet is read once per period, row by row with running sums (no value is kept).
#include "core/output/Salida.h"
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/RecorridoAlcance.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace kstr {

constexpr int kClasesHabil = 7;     // classes 1..7
constexpr int kPeriodosHabil = 3;   // periods 1..3

// Class of an index: 1 from 1.33 on, 2 from 1, 3 from 0.67, 4 from 0, 5 below 0.
int ClaseIndice(double indice);
// Colour of class 1..7 (RGB as the settings keep colours); black outside.
uint32_t ColorClase(int clase);

// One period: date windows 1..3 of the data selection. Rows count from the start date at
// 00:00:00 to the end date at 23:59:59; limits are those in force at that end.
struct PeriodoHabil {
    QDate Inicio, Fin;
    bool Activo() const { return Inicio.isValid() && Inicio > QDate(1900, 1, 1); }
    QDateTime Desde() const { return QDateTime(Inicio, QTime(0, 0)); }
    QDateTime Hasta() const { return QDateTime(Fin, QTime(23, 59, 59)); }
};
using PeriodosHabil = std::array<PeriodoHabil, kPeriodosHabil + 1>;   // 1..3
PeriodosHabil PeriodosDe(const SeleDataRec& s);

// What one characteristic needs of its column record and limit history for one period.
struct LimitesHabil {
    QString Clave;
    QChar Limite = 'B';              // 'B', 'S', 'I', other: none
    int TSubG = 1;
    double LSE = 1, LIE = 0;         // specification in force at the period's end
    double LSC = 1, LIC = 0;         // control limits in force at the period's end
    double LSR = 0, LIR = 0;         // range-chart limits of the column record
};

// Running sums of one characteristic over one period, and the out-of-control flag.
struct SumasHabil {
    long n = 0;
    double Suma = 0, Cuadrados = 0;
    double Minimo = 1e38, Maximo = -1e38, SumaSubgrupo = 0;
    long k = 0;                      // values (subgroup size 1) or complete subgroups
    double SumaRangos = 0, Anterior = 0;
    bool FueraControl = false;       // an out-of-limit point without "CAP" in its log entry
};
// One row: `bitacora` its log text (null when it has none), `valor` the characteristic's
// value (null is skipped). A mark "*<key>" in the log text clears the flag first.
void AcumulaHabil(SumasHabil& a, const LimitesHabil& l, const QVariant& bitacora, const QVariant& valor);

struct OpcionesHabil {
    int MinDatos = 2;
    bool FueraCtrl = false;          // class 7 for an out-of-control characteristic
    bool Global = false;             // overall sigma ("PP", "1/PP"): Pp and Ppk
    std::array<bool, 4> Criticidad{false, false, true, true};   // levels 1..3
    static OpcionesHabil De(const GrafParmRec& g);
};

// Where one characteristic goes: class 0 for a chart that does not count it.
struct ClasesHabil {
    int Cp = 0, Cpk = 0;
    double ValorCp = 0, ValorCpk = 0;
};
ClasesHabil ClasificaHabil(const SumasHabil& a, const LimitesHabil& l, const OpcionesHabil& o);

// Counts and lists by period 0..3 (0 unused) and class 0..7 (0 the total, filled by the page).
struct ResultadoHabil {
    using Cuentas = std::array<std::array<double, kClasesHabil + 1>, kPeriodosHabil + 1>;
    using Detalles = std::array<std::array<QString, kClasesHabil + 1>, kPeriodosHabil + 1>;
    Cuentas CuentaCp{}, CuentaCpk{};
    // One line a characteristic: format, machine, product, key, values TAB-separated, then the
    // index ("##0.000"), nothing (class 6) or the out-of-control text (class 7); CR LF.
    Detalles DetalleCp, DetalleCpk;
    bool HayFormato = false;         // a key of the scope had its format row
    int Hojas = 0;                   // sheets read
    bool FiltroAvisado = false;      // a filter a sheet could not take has been told
};

// Adds one characteristic's classes to `r` under period `p` with the line head `linea`
// (format, machine, product, key and values, each followed by TAB).
void CuentaHabil(ResultadoHabil& r, int p, const ClasesHabil& c, const QString& linea, const QString& textoFuera);

// What the walk needs. `Hoja` gives ui, Lang, the configuration connection, the document
// folders and the program folder; its Cnx is copied, never changed.
struct EntornoHabil {
    EntornoHoja Hoja;
    const GrafParmRec* GrafParm = nullptr;
    const SeleDataRec* SeleData = nullptr;   // periods, filter, column list
    QStringList Formatos, Maquinas, Productos;   // scope, already adjusted
    // Told the progress before each sheet and period ("" at the end); may be empty.
    std::function<void(const QString&)> Avance;
};

// HabiliProc's computation: every format of the scope in list order (a key without format
// row is passed over; one without characteristics is warned about by name and the others go
// on; none at all is warned about). Keys reach the catalog as bound parameters.
ResultadoHabil CalculaHabil(const EntornoHabil& e);
// HabiliProcDeta: one format into `r`. Failures other than a missing name or a null are
// shown ("HabilCol. HabiliProcDeta.") and end this format.
void HabiliProcDeta(const QString& formato, const EntornoHabil& e, ResultadoHabil& r);

// ---- the page

struct DibujoHabil {
    int Idioma = 1;                  // chart language
    bool Global = false;             // "Pp"/"Ppk" titles
    bool FueraCtrl = false;          // rows and swatches of class 7
    PeriodosHabil Periodos;
    std::function<void()> Encabezado;   // the header band (drawn with the monitor right too)
};

// The page; fills class 0 of both counts with the totals.
void DibujaHabil(Salida& s, ResultadoHabil& r, const DibujoHabil& d);
// The bar of period p from (x1, y1) to (x2, y2): classes 1..7 from the bottom, each its share
// of the sum, an empty class a line.
void StackBar(Salida& s, const ResultadoHabil::Cuentas& c, int p, double x1, double y1, double x2, double y2);
// One class rectangle: on paper filled (colour backgrounds) or hatched with fill style
// `estilo` (1 transparent .. 7 diagonal cross); on screen filled with the palette's gradient,
// a line when y1 = y2; outlined when `borde`.
void RectanguloRayado(Salida& s, double x1, double y1, double x2, double y2, uint32_t color, bool borde, int estilo);

// A bar segment of the page: which chart, period and class.
struct SegmentoHabil {
    bool Cpk = false;
    int Periodo = 0, Clase = 0;
};
// The segment under page point (x, y); none off the bars, on an empty bar or above its top.
std::optional<SegmentoHabil> SegmentoEn(const ResultadoHabil& r, double x, double y);

// The list of a segment: caption and table message (program language).
struct ListaHabil {
    QString Titulo, Mensaje;
};
ListaHabil ListaSegmento(const ResultadoHabil& r, const SegmentoHabil& g, const PeriodosHabil& periodos, bool global,
                         const TablaIdioma& lang);

}  // namespace kstr
