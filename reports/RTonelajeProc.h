#pragma once
// The tonnage report and the tonnage shares of the compliance indices, without widgets: the
// totals of the tonnage sheet (format, machine and product "TONELAJE") per calendar period
// and characteristic column, the product each column stands for, and the report's lines.
#include "core/base/Rutinas.h"
#include "reports/CalendarioCliente.h"
#include "reports/HojaCliente.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kstr::cli {

inline const QString kTonelaje = QStringLiteral("TONELAJE");

// One characteristic column of the tonnage format, in position order.
struct ColumnaTonelaje {
    QString Clave;
    QString Descripcion;   // first description
    QString Producto;      // the product key its formula field names, trimmed and upper case
};

// Totals by period 1..K and column 0..n (0: the period's total over the columns taken).
class TablaTonelaje {
public:
    // Empties the table for `periodos` periods over `columnas`.
    void Prepara(int periodos, std::vector<ColumnaTonelaje> columnas);
    // Adds `valor` to column c (1..n) of period k (1..K) and to the period's total.
    void Suma(int k, int c, double valor);
    double Total(int k, int c = 0) const;
    int Periodos() const { return int(total_.size()) - 1; }
    const std::vector<ColumnaTonelaje>& Columnas() const { return columnas_; }
    // The share of `producto` in period k: the first column naming it over the period's total;
    // 0 when no column names it, when either tonnage is 0 or before any pass.
    double FactorTonelaje(const QString& producto, int k) const;

private:
    std::vector<ColumnaTonelaje> columnas_;        // index 0 unused
    std::vector<std::vector<double>> total_;       // index 0 unused
};

// The first lines of every customer report: the print font, "!", "@", "@", the company name.
QStringList LineasApertura(const FuenteVentana& f, const QString& empresa);

// What the report's texts need besides the totals.
struct TextosTonelaje {
    QString Formato, Descripcion;   // the tonnage format's key and description
    QString Filtro, Columnas;       // the data selection's filter and column list
    bool Mensual = false;
};
// The format's section: its title lines, the column heads with the start and end dates of
// each period, a line per column (only when the tonnage product has its machine), the total
// line.
QStringList SeccionTonelaje(const TextosTonelaje& x, const std::vector<Ventana>& periodos, const TablaTonelaje& t,
                            bool conMaquina);

// The tonnage pass over the periods.
struct PasoTonelaje {
    bool HayFormato = false;   // the format "TONELAJE" has its row
    bool ConMaquina = false;   // its product has the machine "TONELAJE"
    QString Descripcion;       // the format's description in the report language
    TablaTonelaje Tabla;
};
// Reads the tonnage sheet once per period and adds the chosen columns' values (all columns
// when the data selection lists none). A missing format row, a format without columns and a
// failure are told through the environment's ui (`ventana` names the place); what was added
// before a failure stays.
PasoTonelaje PasaTonelaje(const EntornoCliente& e, const std::vector<Ventana>& periodos, int idioma,
                          const QString& ventana);

}  // namespace kstr::cli
