#pragma once
// What direct capture decides without a port or a widget: which device codes read through
// the continuous-gauge window and how its results fill the columns, whether an open port
// serves the current column, how the current cell moves, whether a reading may enter a
// column and what text it enters as, the vendor program's files and the port event texts.
#include "core/sheet/EstadoHoja.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace kstr {

class Interaccion;

// "MUX10C", "DXDC", "DXDC2", "YP200C" and every code whose first four characters are "MX8C".
bool EsEquipoIndicador(const QString& equipo);
// The gauge kind handed to the window: "MX8C" for the whole MX8C family, else the code.
QString MuxIndicador(const QString& equipo);
// The fewest readings a gauge series must hold: 20 for "MX8C..." and "MUX10C", else 10.
int MinimoLecturas(const QString& equipo);
// "No se alcanzó el mínimo de " + minimum + " lecturas: " + n.
QString TextoMinimoLecturas(int minimo, long n);

// The gauge results, in the order they fill the current column and those right of it.
enum class ResultadoIndicador { Min, Max, Rng };
std::vector<ResultadoIndicador> ColumnasIndicador(const QString& equipo);

// The footer of a gauge column on port p: blank and code, "-" channel, " COM" p ":"
// settings, the multichannel text, the cursor key in braces unless it is "RIGHT".
QString PieIndicador(const ColCarac& c, int p, const QString& textoMulticanal);

// An open serial port serves the column when its tag and settings equal the column's device
// code and settings, both trimmed and upper-cased; otherwise it is closed and opened again.
bool PuertoSirve(const QString& etiqueta, const QString& configuracion, const ColCarac& c);

// Where the current cell goes for a move of dr rows and dc columns: `fila` is the current row
// counted within the visible rows, `visibles` their number, `col` the current grid column,
// `columnas` the grid's columns. The first characteristic column is grid column 6.
struct CeldaMovida {
    int fila, col;
};
CeldaMovida MueveCelda(int fila, int visibles, int col, int columnas, int dr, int dc);

// A reading checked for column c before it is entered: refused when the column's kind and
// capture limits do not take it (the red footer labels say which limit), else the text
// the cell gets. A numeric reading without a number ("+", "+ 12.5") is refused too.
struct LecturaColumna {
    bool acepta = false;
    bool rojoInferior = false, rojoSuperior = false;
    QString texto;
};
LecturaColumna RevisaLectura(const ColCarac& c, const QString& valor, Interaccion& ui);

// The vendor program's result file: its count, then the reading line. nullopt when the file
// holds no count. The record handed to the parser on port 0 is the count as two digits, eight
// characters of the reading line from its second one with the first "," made ".", and a line
// feed.
struct ResultadoVendedor {
    long n = 0;
    QByteArray registro;
};
std::optional<ResultadoVendedor> LeeResultadoVendedor(const QByteArray& contenido);
// The first item of the program's timing file as seconds; nullopt when it holds no number.
std::optional<double> LeeSegundosVendedor(const QByteArray& contenido);

// The box text of a serial event on port p, nullopt for the events that are ignored.
std::optional<QString> TextoEventoSerie(int p, int evento);

}  // namespace kstr
