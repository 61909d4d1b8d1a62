#pragma once
// The suite's text report markup: fixed-column text whose first character may make a line a
// running header line ("@"), a page break ("&"), a font, box or picture command ("["), a
// column template ("!") or a centred line ("~"). A file is laid out into a model of the
// horizontal pages to draw (each text with its position and font, the boxes, the pictures,
// the page label), which is then drawn on a picture or on the PDF printer; and it converts to
// tab-separated text. Every call reads the file from its first line; nothing is kept.
#include "core/output/ObjSalida.h"
#include "platform/ErrorVB.h"

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

namespace kstr {

class Interaccion;

namespace rep {

struct FuenteMarca {
    QString nombre = "Courier New";
    double puntos = 10;   // as the file gives it
    bool negrita = true;
    bool cursiva = false;
};

// One drawing of a horizontal page, in the output's scale units.
struct ElementoMarca {
    enum class Tipo { Texto, Caja, Imagen };
    Tipo tipo = Tipo::Texto;
    double x = 0, y = 0;
    double x2 = 0, y2 = 0;   // Caja: the opposite corner; Imagen: right and bottom
    QString texto;           // Texto: what is drawn; Imagen: the file
    QString fuente;          // Texto: the font as applied (size scaled on a picture)
    double puntos = 0;
    bool negrita = false, cursiva = false;
    int pluma = 1;           // Caja
    QImage imagen;           // Imagen
};

struct HojaMarca {
    int pagina = 1;          // vertical page, from 1
    int horizontal = 1;      // from 1; its letter is 64 + horizontal
    QString etiqueta;        // "P.1A"; drawn at (0.9 W, 0) in 8 points
    double etiquetaPuntos = 8;
    std::vector<ElementoMarca> elementos;
};

// What the layout needs of the caller.
struct PedidoMarca {
    QString archivo;
    int pagina = 1, horizontal = 1;   // the page to draw
    double margen = 3;                // left margin in percent of the output width
    int renglones = 66;               // counted lines per page
    int columnas = 90;                // characters per horizontal page
    bool apaisado = false;            // printer orientation (scales the font on a picture)
    bool todo = false;                // every page (only on the printer)
    QString dirImagen;                // folder of pictures, ending in "/"
};

struct MaquetaMarca {
    double W = 0, X0 = 0, w = 0;      // output width, left edge, cell width
    std::vector<HojaMarca> hojas;     // drawn horizontal pages, in order
    int paginas = 0;                  // vertical pages laid out
    // The failure that ended the layout; `hojas` holds what came before it.
    std::optional<ErrorVB> falla;
};

// Sets the output's scale as the markup's positions expect it: on the printer twips over
// 1.02 times its page, on a picture its size in twips; clears the picture.
void PreparaSalida(ObjSalida& o);
// Lays the file out against the output (its fonts measure the texts; nothing is drawn). A
// failure (file missing or unreadable, a box or picture with arguments that are not numbers,
// a picture that cannot be read) ends the layout: the model keeps what came before it.
MaquetaMarca ComponeMarca(const PedidoMarca& p, ObjSalida& o);
// Draws the model on the output; on the printer every page after the first on a new sheet.
void DibujaMarca(const MaquetaMarca& m, ObjSalida& o);

// The preview's page: PreparaSalida, ComponeMarca and DibujaMarca; a failure is told through
// `ui` as `ventana` + ". FiletoSalida." and whatever came before it stays drawn. Answers the
// model drawn.
MaquetaMarca FiletoSalida(const PedidoMarca& p, ObjSalida& o, Interaccion& ui, const QString& ventana);

// The tab-separated form of a report file as bytes: a leading "@" removed; "&" and "[" lines
// left out; a template ("!") sets the tab columns to its "!" after the first character ("!*"
// keeps them) and is not written; every other line gets a TAB before each tab column and ends
// in CR LF. Throws ErrorVB 53 or 75 when the file cannot be read.
QByteArray TextoTabulado(const QString& archivo);
// Writes TextoTabulado of `origen` into `destino` (replaced whole); a failure is told as
// `ventana` + ". FiletoExcel." and leaves no new file. True when written.
bool FiletoExcel(const QString& origen, const QString& destino, Interaccion& ui, const QString& ventana);

}  // namespace rep
}  // namespace kstr
