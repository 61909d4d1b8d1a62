#pragma once
// The header band of every chart and analysis page, the HTML head of the reports, and the
// small services the chart, analysis and report windows share around them: the print
// button's legend, report text files, the header editor, window activation and documents.
#include "core/output/FuenteImpresion.h"
#include "core/settings/Registros.h"
#include "core/output/Salida.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

class QTextStream;

namespace kstr {

// What the header shows of the current selection; descriptions by language 1..7.
struct SeleccionEncabezado {
    QString NombreEmpresa;
    QString TituloGraf;
    QString Estacion, Formato, Maquina, Producto;
    std::array<QString, 8> DescEstacion, DescFormato, DescMaquina, DescProducto;
};

// The characteristic of the page.
struct ColumnaEncabezado {
    QString Clave;
    std::array<QString, 8> Desc;   // by language 1..7
    QString Unidad;
};

// Header flags: the level shown as "all".
namespace cabecera {
constexpr int TodosFormatos = 1, TodasMaquinas = 2, TodosProductos = 4;
}

// The texts of the header band, in the chart language.
struct TextosEncabezado {
    QString Titulo, Estacion, Formato, Maquina, Producto, Caracteristica, Ruta, Inicio, Fin, Filtro;
};
TextosEncabezado ArmaEncabezado(const SeleccionEncabezado& sel, const ColumnaEncabezado& col, int banderas,
                                const SeleDataRec& sd, const TablaIdioma& lang, int idiomaGraf, Interaccion& ui);

// The template text with the first occurrence of each placeholder (any case) replaced; the
// inserted texts are never searched again.
QString LlenaPlantilla(const QString& plantilla, const TextosEncabezado& t);

// Draws the header band on the current output object: the fixed layout, or the template
// KstrHead.rtf of `dirParam` when it exists; then the window's font is set again.
void HeadGraf(Salida& s, const FuenteVentana& ventana, const SeleccionEncabezado& sel, const ColumnaEncabezado& col,
              int banderas, const SeleDataRec& sd, const QString& dirParam);

// "<td" attributes ">" value "</td>"; `valor` is markup (escape plain text first).
QString CeldaHTM(const QString& valor, const QString& atributos = QString());
// The same cell appended to `fila`.
void AgregaCeldaHTM(QString& fila, QStringView valor, QStringView atributos = {});

// The start of every HTML report page: "<html>", the style sheet in the window's font (with the
// report's own style lines `estilos` before its end), "<body>" and "<p></p>".
void CabezaHTM(QTextStream& salida, const FuenteVentana& ventana, const QStringList& estilos = {});

// Writes the HTML head of a report into `salida` unless `archivoReporte` does not end in
// "HTM" (then a message and nothing written; answers false). Every text is escaped.
bool HeadRepo(QTextStream& salida, const FuenteVentana& ventana, const QString& titulo, bool conColumna,
              const QString& archivoReporte, const SeleccionEncabezado& sel, const ColumnaEncabezado& col,
              const SeleDataRec& sd, const TablaIdioma& lang, int idiomaGraf, Interaccion& ui);

// Tool tip of a print button: the next cell of the page and the printer.
QString LeyendaHoja(const TablaIdioma& lang, const ParamImpreRec& p, const QString& impresora);

// The text of a report file, its "!" and "[" lines left out, cut with a note before 29,998
// characters.
QString LeeReporte(const QString& ruta, const TablaIdioma& lang);

// Starts the header editor named in Menu.ZUL on KstrHead.rtf, as a program with its own
// argument list; nothing without the template.
void EditHead(const QString& dirParam, Interaccion& ui);

// Opens a document with the program the desktop associates with it.
void ViewDocumento(const QString& ruta, const TablaIdioma& lang, Interaccion& ui);

}  // namespace kstr
