#pragma once
// The export of the selected rows of the open sheet without widgets: the text of the
// clipboard (fields as they stand) and of a file (texts quoted with inner quotes doubled,
// numbers bare, a missing value as ""), with or without the title block, the sample number
// and the sample identification, and the four separators. Every row has one field for every
// title.
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <array>

class QTextStream;

namespace kstr {

namespace ado {
class Recordset;
}

enum class SeparadorExport { Tab, Coma, Espacio, Enter };

struct OpcionesExport {
    bool Titulos = true, Numero = true, Identificacion = true;
    SeparadorExport Separador = SeparadorExport::Tab;
    bool Archivo = false;   // file layout; clipboard layout otherwise
};

// The texts of the title block, in the current language.
struct TextosExport {
    std::array<QString, 4> Descripciones;   // station, machine, format, product
    QString N, Fecha, Turno, Operador;
    QString Bitacora;                       // the clipboard's or the file's logbook title
};

// Writes the title block (when chosen) and one line per row of `rs` (from its current row to
// its end; fields N, FECHA, TURNO, OPERADOR, BITACORA, FLAGS and the sheet's columns by name)
// into `salida`, each line ended by CR LF. `listaColumnas` is the "?key " list of chosen
// columns. Answers the rows written.
long EscribeExport(QTextStream& salida, ado::Recordset& rs, const EstadoHoja& h, const QString& listaColumnas,
                   const OpcionesExport& o, const TextosExport& t);

// The file layout's quoting: the text in double quotes, inner double quotes doubled.
QString CitaExport(const QString& texto);

}  // namespace kstr
