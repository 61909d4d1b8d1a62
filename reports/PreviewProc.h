#pragma once
// The work of the text report preview, without widgets: the page settings kept per report
// title in INFORME, the zoom levels and where the sheet stands in the window at each, the
// pan bars, the export file names and the documents folder.
#include "core/db/Conexion.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace kstr::vista {

// Margin in percent of the page width, counted lines per page, characters per horizontal page.
struct ConfPagina {
    double margen = 3;
    int renglones = 66;
    int columnas = 90;
};

// The row of the first 50 characters of `titulo` in INFORME of the work database; without
// one, margin 3 and the caller's lines and characters. Errors reach the caller.
ConfPagina LeeInfoConf(const ConexionRec& cnx, const QString& titulo, int renglones, int columnas);
// Stores the values in that row, adding it when there is none.
void GrabaInfoConf(const ConexionRec& cnx, const QString& titulo, const ConfPagina& c);

// The next zoom level: 1, 2, 3 upright; 1, 2 in landscape.
int SiguienteZoom(int nivel, bool apaisado);

// Where the frame and the sheet stand at a zoom level in a client area of `ventana` pixels
// whose controls take `izquierda` pixels at the left (the sheet always in the proportions of
// a letter page, 8.5 x 11 inches, turned in landscape), and which pan bars it needs: the
// whole sheet, the sheet's width, 1.33 times it upright; 1.4 times the width, the whole
// sheet in landscape.
struct Acomodo {
    QRect marco;
    QSize imagen;
    bool panVertical = false, panHorizontal = false;
};
Acomodo ZoomAcomoda(int nivel, bool apaisado, QSize ventana, int izquierda = 82);
// The picture's left (or top) edge for pan value v (0..6).
int Desplazamiento(int imagen, int marco, int v);

// The page label: page number and the letter of the horizontal page ("1A", "2B").
QString Etiqueta(int pagina, int horizontal);

// The file an export answer names: relative names in `documentos`; ".XLS" for the
// spreadsheet button, ".TXT" for the text one, also after an extension typed.
QString ArchivoExporta(const QString& respuesta, const QString& documentos, bool excel);
// The user's documents folder; the home folder when there is none.
QString CarpetaDocumentos();

}  // namespace kstr::vista
