#pragma once
// The customer letter without widgets: the counts of values read and of values outside the
// chosen limits per product and characteristic over the scope's sheets, and the letter
// workbook filled from a template of the customer folder through its defined names.
#include "reports/CumplenProc.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kstr::carta {

// One letter value: "<product>_<characteristic>_M" (values read) or "_R" (values outside).
struct ValorCarta {
    QString Nombre;
    double Numero = 0;
};

struct PedidoCarta {
    cumplen::PedidoRecorrido Recorrido;
    bool Especificacion = false;   // outside the specification limits; else the control limits
};

struct ResultadoCarta {
    cumplen::ResultadoRecorrido Recorrido;
    std::vector<ValorCarta> Valores;
};

// Whether one value counts as outside: kind D when its first letter is "R"; kinds V and A
// outside the specification limits by the limit kind, or outside the control limits on
// either side, by `especificacion`.
bool FueraCarta(const QVariant& valor, const ColCarac& c, bool especificacion);

// The counts of the scope. The limits are those in force now (the column records').
ResultadoCarta Cuenta(const PedidoCarta& p, const EntornoHoja& e);

// The templates of the customer folder: "*.xls", then "*.xlsx", each sorted.
QStringList Plantillas(const QString& carpeta);
// The proposed save name: `carpeta` + "Cartas/Carta_" + yymmdd + ".xlsx".
QString NombrePropuesto(const QString& carpeta, const QDate& hoy);

// Fills the workbook `plantilla` and writes it to `destino` (never over the template):
// a name "VU_<variable>" takes the variable's text, any other name that equals a letter value's
// name (the first of them) takes its number; other names keep the template's content.
// `avance` is told each name (index from 1, count, name and reference). ErrorVB when the
// template cannot be read (1005 for a legacy .xls) or the file cannot be written.
void LlenaCarta(const QString& plantilla, const QString& destino, const QHash<QString, QString>& variables,
                const std::vector<ValorCarta>& valores,
                const std::function<void(int, int, const QString&)>& avance = {});

}  // namespace kstr::carta
