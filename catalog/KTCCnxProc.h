#pragma once
// What the instrument connection editor decides without a window: the query of the INS rows in
// a sort order, the layout of each known column (caption, width, limit, centring, the values a
// list offers or a check box), the values of a new row, and the key check before a row is
// written.
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace kstr {

class TablaIdioma;

namespace ktccnx {

// The sort clause at load, and the query of every row in the order `orden`.
QString OrdenInicial();
QString Consulta(const QString& orden);

// How a column's cells are edited.
enum class Celda { Texto, Lista, Casilla };

struct Ofrecido {
    QVariant valor;     // stored
    QString texto;      // shown
};

struct ColumnaCnx {
    QString campo;
    int item;                  // caption text of table 61
    QString sufijo;            // caption ending
    double ancho;              // twips
    int largo;                 // longest input
    bool centrada;
    Celda celda;
    std::vector<Ofrecido> valores;   // for a list
};
// The layout of the column of field `campo`; nullptr for a field this window does not know.
const ColumnaCnx* Columna(const QString& campo);

// A new row: every column but the key, as texts, with the handshake as the number 1 and DTR
// and RTS on.
std::vector<std::pair<QString, QVariant>> ValoresNuevos();

// The warning that refuses key `clave`, or nothing when it may be written: the first character
// outside letters, digits, "_" and "-" is named with its code (lower-case letters pass); a key
// that is empty or blank is refused too.
std::optional<QString> RevisaClave(const QString& clave, const TablaIdioma& lang);

// The grid's size in twips for a window of `ancho` by `alto` twips (never below zero).
std::pair<double, double> TamanoGrid(double ancho, double alto);

}  // namespace ktccnx
}  // namespace kstr
