#pragma once
// The three HTML reports of the open sheet without widgets: the data-sheet report (the
// samples and a summary per chosen column with the capability figures), the means, ranges
// and deviations of one characteristic, and the free Pareto of one characteristic grouped by
// any column. Each reads the rows of the analysis query from the current row to the end (date
// and N order) and writes the body of the page; every text from the sheet, the catalog or the
// language table is escaped.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class QTextStream;

namespace kstr {

namespace ado {
class Recordset;
}

// The report file of a window: data folder + caption + "_yymmdd_hhnnss.HTM".
QString ArchivoReporte(const QString& dirDatos, const QString& titulo, const QDateTime& cuando);
// Deletes `ruta` when it lies directly in `dirDatos` (and nothing else).
void BorraReporte(const QString& ruta, const QString& dirDatos);
// Plain text as HTML.
QString Esc(const QString& texto);
// The end of every page with rows, and the paragraph of an empty selection.
void CierraPagina(QTextStream& f);
void PaginaVacia(QTextStream& f, const QString& texto);

// ---- data-sheet report

struct OpcionesRHoja {
    bool Datos = true, Bitacora = false, Resumen = true, Sumas = false, Cp = false, Pp = false;
};

// What the summary of one chosen column gathered and works out.
struct ResumenColumna {
    long n = 0;
    double Suma = 0, Suma2 = 0, Max = 0, Min = 0;
    long Subgrupos = 0;
    double SumaRangos = 0;
    std::optional<double> RangoMedio, SigmaCp;   // none when no subgroup was completed
    double S = 0;                                // overall standard deviation
    std::optional<double> Pp, Ppk, Cp, Cpk;      // by limit kind
};

// The limits of each column at the selection's end date: LSupE, LMedE, LInfE.
struct LimitesReporte {
    double Sup = 0, Med = 0, Inf = 0;
};

// The texts of the page in the report language.
struct TextosRHoja {
    QString N, Fecha, Turno, Operador;   // items 44, 45, 47, 48 of table 0
    QString Bitacora;                    // item 2 of table 34
    std::array<QString, 18> Item;        // table 34 items 0..17
};

// Writes the body (from "<table" on, without the closing lines) and answers the summary of
// each chosen column, in column order.
std::vector<ResumenColumna> CuerpoRHoja(QTextStream& f, ado::Recordset& rs, const EstadoHoja& h,
                                        const QString& listaColumnas, const OpcionesRHoja& o, const TextosRHoja& t,
                                        const std::vector<LimitesReporte>& limites);

// ---- means, ranges and deviations

struct FilaXSR {
    int i = 0;
    QDateTime Fecha;
    QString Turno, Operador;
    double m = 0, s = 0, r = 0;
    std::optional<double> mr;
};
struct ResultadoXSR {
    std::vector<FilaXSR> Filas;
    bool Individual = false;            // subgroup size below 2
    bool Resumen = false;               // two rows or more
    double PromM = 0, PromS = 0, PromR = 0, PromMR = 0;
    double DesvM = 0, DesvS = 0, DesvR = 0;
};
// The subgroups of characteristic field `campo` (rows without a value skipped; a last
// incomplete subgroup left out).
ResultadoXSR CalculaXSR(ado::Recordset& rs, const QString& campo, int k);
// The table of `r`: the title row (`titulos` 1..8), a row a subgroup, and the two summary rows.
void EscribeXSR(QTextStream& f, const ResultadoXSR& r, const std::array<QString, 9>& titulos, const QString& promedios,
                const QString& desviaciones, const QString& formatoEstad);

// ---- free Pareto

struct GrupoPareto {
    QString Clave, Desc;
    double Total = 0;
};
struct ResultadoRPareto {
    std::vector<GrupoPareto> Grupos;    // largest total first, every group
    double TotalTamano = 0, GranTotal = 0;
};
// Groups the rows by `columnaClave` ("FECHA", "TURNO", "OPERADOR", "BITACORA" or a
// characteristic key), characters ini..fin of its text ("yyyy-mm-dd" for FECHA); weight the
// value of characteristic `col` (kinds V and A) or 1; the size total of `columnaTamano`.
ResultadoRPareto CalculaRPareto(ado::Recordset& rs, const EstadoHoja& h, int col, const QString& columnaClave,
                                const QString& columnaTamano, int ini, int fin,
                                const std::map<QString, QString>& descripciones);
// The page body of `r` (size total paragraph, table, closing row); `titulos` 1..7.
void EscribeRPareto(QTextStream& f, const ResultadoRPareto& r, const std::array<QString, 8>& titulos,
                    const QString& etiquetaTamano, const QString& columnaClave, const QString& columnaTamano,
                    const QString& clave);

// The value with `decimales` fixed decimals, exactly as FormatoVB writes the pattern "0.00..".
QString FijoVB(double valor, int decimales);

// Title j (1..n) of a packed text of 12 characters a title, trimmed.
QString TituloEmpacado(const QString& texto, int j);

}  // namespace kstr
