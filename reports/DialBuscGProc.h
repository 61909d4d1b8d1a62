#pragma once
// The general search (DialBuscG), without widgets: every sheet of a scope whose format holds
// a column, the rows of a period that pass a condition, read into one result table with one
// column per characteristic found (its catalog data from the first sheet that has it) and the
// statistics of each characteristic column.
//
// The search keeps its own connection settings and column records: the sheet a program has
// open is never touched. The condition is checked against the sheets' own columns before any
// sheet is read; its constants, the period and every key reach the engine bound.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace kstr {

// The language shown beside `idioma`: 2 beside 1, 3, 6 and 7; 1 beside 2; 5 beside 4; 4 beside 5.
int IdiomaAlternoDe(int idioma);

// The condition the window writes when the text or the column changes: the column contains
// the text.
QString CondicionContiene(const QString& columna, const QString& texto);

// The statistics of one result column; FA and FB are fractions (0..1), empty for a side
// without specification limit.
struct EstadBusca {
    long NDatos = 0;
    double Min = 0, Max = 0, Media = 0, RangoP = 0, SDRMC = 0, SDSSD = 0;
    double PP = 0, PPK = 0, SDRD2 = 0, CP = 0, CPK = 0;
    std::optional<double> FA, FB;
    double FI = 0;
};

// StatCalc: the statistics of the numbers of `valores` (rows 1..; other values are passed
// over) with limit type `uniLim` ('B', 'S', 'I', other: none) and subgroup size `tMues` (below
// 1 counts as 1). `areas` gives the normal areas (Stat_AreasZ).
struct AreasNormales;
using AreasZ = std::function<AreasNormales(double zl, double zu)>;
EstadBusca StatCalc(QChar uniLim, double usl, double lsl, int tMues, const std::vector<QVariant>& valores,
                    const AreasZ& areas);
// StatCalcAlfa: the count of values neither null nor empty.
EstadBusca StatCalcAlfa(const std::vector<QVariant>& valores);

struct ParamBusqueda {
    QString Columna;                           // the chosen column key
    QString Condicion;                         // the row condition (txtFilter)
    QDateTime Desde, Hasta;                    // the period, both ends included
    QStringList Formatos, Maquinas, Productos; // the scope, already adjusted
    int Idioma = 1, IdiomaAlterno = 2;
};

struct HojaEncontrada {
    QString Ubicacion;                         // file path or server table
    QString Formato, Maquina, Producto;
    long Filas = 0;                            // rows counted in the first pass
};

struct ResultadoBusqueda {
    // ColumnasBusca: 1..3 product, machine, format; 4..9 the sheet's fixed columns; from 10
    // on one per characteristic (key + kind); entry 0 unused. The fields the search fills:
    // Clave, Desc[Idioma] and Desc[IdiomaAlterno], Unidad, Anali, Limit, LimSupE, LimMedE,
    // LimInfE, TSubG, FmtDato, FmtEstad; ClaveAnali holds the identity (key + "." + kind).
    std::vector<ColCarac> Columnas;
    // Valores[r][k]: row 1..T, column 1..C; row and column 0 unused. An invalid QVariant for a
    // column the record's sheet does not have, a null one for a null value.
    std::vector<std::vector<QVariant>> Valores;
    std::vector<EstadBusca> Estad;             // per column; 10.. filled
    std::vector<HojaEncontrada> Hojas;
    QString Log;                               // one line per sheet examined, CR LF
    bool Detenida = false;
    long Contados = 0;                         // T
    QDateTime Desde, Hasta;                    // the period searched

    int Filas() const { return int(Valores.size()) - 1; }
    int NumColumnas() const { return int(Columnas.size()) - 1; }
    // UbicaCol: the first column whose key is `nombre`, case aside; -99 when none.
    int UbicaCol(const QString& nombre) const;
};

struct EntornoBusqueda {
    EntornoHoja Hoja;                          // ui, Lang, Cnx (copied), CnxConf
    // Before each sheet (pass 1: the product key; pass 2: "Reading ..."); may be empty.
    std::function<void(const QString&)> Avance;
    // Asked after each combination of the first pass: true stops it.
    std::function<bool()> Detener;
    AreasZ Areas;
};

// The whole search. Throws ErrorVB -2147217900 naming what was refused when the condition does
// not keep to the form of the sheet filters or names a column no sheet of the scope has; no
// sheet has been read then. Other database failures reach the caller.
ResultadoBusqueda Busca(const ParamBusqueda& p, const EntornoBusqueda& e);

// The grid as shown: rows of cells (column 0 the labels), catalog rows, records, statistics.
std::vector<QStringList> RejillaBusqueda(const ResultadoBusqueda& r, int idioma, int idiomaAlterno);
// The display and statistics formats of `decimales` decimals.
QString FormatoDato(int decimales);
QString FormatoEstad(int decimales);

}  // namespace kstr
