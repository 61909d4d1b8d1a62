#pragma once
// The collective and stratified histograms (HistoCol): a grid of small histograms on one
// page, one per chosen numeric characteristic ("HCOL") or per stratum of one characteristic
// ("HEST"). Each panel takes the statistics of the histogram page (CalculaHisto) over its
// values and draws them small (HistoColBil two-sided, HistoColUni one limit). The strata come
// from one grouped query of the sheet; each stratum's rows are read with its key bound as a
// parameter, the user's filter untouched.
#include "analysis/histogram/HistoProc.h"
#include "core/sheet/RangoAnalisis.h"

namespace kstr {

namespace ado {
class Connection;
}

// At most this many panels fit the grid; the stratified page draws at most kMaxEstratos.
constexpr int kMaxPaneles = 256;
constexpr int kMaxEstratos = 25;

// Columns and rows of the grid for P panels (P above 256 takes the 16 x 16 grid).
struct Rejilla { int Columnas = 1, Filas = 1; };
Rejilla RejillaColectiva(int paneles);

// One panel: the statistics of its values and where it goes.
struct Panel {
    ResultadoHisto R;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int CeldaX1 = 0, CeldaX2 = 640, CeldaY1 = 0, CeldaY2 = 480;   // the cell its texts keep within
    QString Titulo;
    QString Fijo;                    // the end of the title that is never cut (a stratum's value)
    QString Clave;                   // what an empty panel is told under
    bool Vacio = false;              // a limit kind other than "B", "S", "I": the cell stays empty
};

// The rectangle of panel p (from 1) in a grid whose top is t: "HCOL" and "HEST" place them
// differently.
void LugarPanelColectivo(Panel& q, int p, const Rejilla& g, int t);
void LugarPanelEstrato(Panel& q, int p, const Rejilla& g, int t);

// The statistics of one panel of characteristic `col` with its specification.
Panel CalculaPanel(const PasoValores& paso, const ColCarac& col, double lie, double nom, double lse,
                   GrafParmRec& gp, const EntornoDat& tablas);

// The capability text of a panel, "Cp=1.23 : Cpk=1.01", "Cp:Cpk = -", "Cpk=0.00" ...
QString TextoCapacidad(const ResultadoHisto& r);

// Draws one panel (nothing for an empty cell or a panel without tolerance; a panel without a
// complete subgroup says why), with the step counts of its scales by the grid's rows. Under the
// plot come the value scale and the title with the capability text beside it, or on a line of
// its own when the two would meet; texts that would pass the cell's edges make the plot
// shorter and, while it would keep less than 35 % of the cell's height, are written smaller
// (down to seven tenths); a title wider than the cell loses the end of its descriptive part,
// never Fijo.
void DibujaPanel(Salida& s, const Panel& q, int filas, int idioma);

struct PaginaColectiva {
    int Paneles = 0;                 // panels counted (cells of the grid)
    int Fuera = 0;                   // panels beyond the grid, not drawn
    std::vector<Panel> Celdas;
    QString Motivo;                  // why a page has no panel ("" when it has)
};
// The page: background, header (through `encabezado`, unless monitor), the grid lines, the
// panels, and the count of panels left out; or, with no panel, the page's Motivo under the header.
void DibujaColectiva(Salida& s, const PaginaColectiva& p, bool monitor, const std::function<void()>& encabezado,
                     int idioma, bool estratos);
// Top of the grid: 2 in monitor mode, else 77 under the header.
inline int TopeRejilla(bool monitor) { return monitor ? 2 : 77; }

// ---- the strata

struct Estrato {
    QVariant Valor;                  // the key as the grouped query gives it
    long Cuenta = 0;
};
// The grouped query of the strata: the key ExprAgrupa of gp's stratification column over the
// rows N renIni..renFin whose column is not null and pass the selection's filter, in key
// order. Throws ErrorVB when the filter is refused or the engine fails.
std::vector<Estrato> LeeEstratos(ado::Connection& cnx, const QString& tipo, const EstadoHoja& h,
                                 const SeleDataRec& s, const GrafParmRec& gp, int32_t renIni, int32_t renFin);
// The analysis query of `columnas` with the stratum's key bound as one more condition.
ConsultaAnalisis ConsultaEstrato(const QString& columnas, const EstadoHoja& h, const QString& tipo,
                                 const SeleDataRec& s, const GrafParmRec& gp, const QVariant& valor);
// The stratification column of the sheet: FECHA, TURNO, OPERADOR or a characteristic key;
// another is replaced by the first characteristic, stored in gp. Answers the column.
QString ColumnaEstrato(GrafParmRec& gp, const EstadoHoja& h);

}  // namespace kstr
