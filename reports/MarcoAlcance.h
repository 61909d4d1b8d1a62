#pragma once
// The scope reports' frame, without widgets: the scope (the shared key lists, a list of one key
// or none meaning the current selection's key), the walk over the scope's sheets on records of
// its own (the open sheet, its columns and its chosen columns are never touched), the date
// window (the data selection's, or in an unattended run the start of the command line's period
// to now), the HTML page (<data folder><caption>_yymmdd_hhnnss.HTM, its head and its end, the
// previous run's page deleted) and the error rules.
//
// How a report plugs in: it derives from InformeAlcance and writes only its own part: lines
// under the title (Cabeza), a format's header (Formato), a sheet's section (Hoja, called only
// for a sheet whose sample query returned rows, with the record set on its first row) and the
// format's tables (FinFormato). HazInforme runs the whole page. Texts are escaped with Esc and
// cells made with CeldaHTM; the page is named and deleted by ArchivoReporte / BorraReporte. The window part (scope
// buttons, font, language, viewer, mail, unattended timer) is VentanaAlcance.
#include "core/base/Rutinas.h"
#include "core/settings/Registros.h"
#include "core/settings/Turnos.h"
#include "core/sheet/EstadoHoja.h"
#include "core/sheet/RecorridoAlcance.h"
#include "platform/ErrorVB.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QTextStream;

namespace kstr {

namespace ado {
class Connection;
class Recordset;
}  // namespace ado

// ---- scope and date window

// The three scope lists, each adjusted to the current selection's key when it holds one key or
// none (AjustaAlcance).
struct AlcanceInforme {
    QStringList Formatos, Maquinas, Productos;
};
AlcanceInforme AlcanceDe(const QStringList& formatos, const QStringList& maquinas, const QStringList& productos,
                         const QString& formato, const QString& maquina, const QString& producto);

// The period letters of an unattended run: H hour, T shift, D day, S week, M month, A year.
struct FechasInforme {
    QDateTime Desde, Hasta;
    bool LetraConocida = true;   // false: the letter was missing or unknown; the window is today's
};
// From the start of the period of `letra` (InicioPeriodo) to `ahora`; a missing or unknown
// letter gives the start of the current day.
FechasInforme FechasDesatendidas(const QDateTime& ahora, const QString& letra, const TurnosRec& turnos);

// ---- catalog texts

// The description in language `idioma` (1..7) of a catalog row: column <prefijo>DESC<idioma>
// of table `tabla` where <prefijo>CLAVE is `clave` (bound). None when there is no row.
std::optional<QString> DescripcionCatalogo(ado::Connection& cnxConf, const QString& tabla, const QString& prefijo,
                                           const QString& clave, int idioma);
// `texto` cut or padded with blanks to `ancho` characters.
QString Ajusta(const QString& texto, int ancho);

// ---- the page

// The page head: style sheet (report font; `estilos` are the report's own style lines, each
// without its line end), company line and the title with the date window (dates by FecLang in
// the program language `idiomaPrograma`), then "<p></p>".
struct CabezaInforme {
    FuenteVentana Fuente;
    QStringList Estilos;          // the report's own style lines
    QString Empresa;
    QString Titulo;               // the report's title text (report language)
    QString Del, Al;              // texts 1 and 2 of table 10
    QDateTime Desde, Hasta;
    int IdiomaPrograma = 1;
};
void CabezaPagina(QTextStream& f, const CabezaInforme& c, Interaccion& ui);
// "<p></p>" and "</body></html>".
void PiePagina(QTextStream& f);

// ---- the report

// A format of the scope as the report sees it.
struct FormatoInforme {
    QString Clave, Descripcion;   // description in the report language
    // The format's column records in position order, with units and descriptions (1..n).
    const EstadoHoja& Hoja;
};

// A sheet whose sample query returned rows.
struct HojaInforme {
    HojaRecorrida& Sheet;         // keys, column records with this sheet's limits, connection
    ado::Recordset& Muestras;     // CamposHoja in (Fecha, N) order, on its first row
};

class InformeAlcance {
public:
    virtual ~InformeAlcance() = default;
    // The window's name and its report procedure: failures are told as "<Nombre>. <Proc>."
    // and "<Nombre>. <Proc>Deta.".
    virtual QString Nombre() const = 0;
    virtual QString Procedimiento() const = 0;
    // The page title and the report's own style lines.
    virtual QString Titulo() const = 0;
    virtual QStringList Estilos() const { return {}; }
    // Lines under the title.
    virtual void Cabeza(QTextStream& /*f*/) {}
    // Before a format's sheets.
    virtual void Formato(QTextStream& /*f*/, const FormatoInforme& /*formato*/) {}
    // A product of the format kept by the product list, before its sheets.
    virtual void Producto(QTextStream& /*f*/, const QString& /*producto*/) {}
    // One sheet with rows in the date window.
    virtual void Hoja(QTextStream& f, HojaInforme& h) = 0;
    // After a format's sheets (its tables); not after a failure in the format.
    virtual void FinFormato(QTextStream& /*f*/, const FormatoInforme& /*formato*/) {}
};

// What a report takes of the program's settings.
struct OpcionesInforme {
    std::array<bool, 4> Criticidad{false, false, true, true};   // levels 1..3 included
    QString Filtro, Columnas;     // the data selection's filter text and column list
    int Idioma = 1;               // report language
    const TablaIdioma* Lang = nullptr;
    ado::Connection* CnxConf = nullptr;
};

// What a run needs of the program.
struct EntornoInforme {
    EntornoHoja Hoja;             // ui, Lang, CnxConf (open), Cnx (copied, never changed)
    AlcanceInforme Alcance;
    QString DirDatos;             // the page's folder (ends in "/")
    QString Caption;              // the window caption: the page's name
    QDateTime Ahora;              // the page's name and moment
    QDateTime Desde, Hasta;       // the date window
    QString Filtro, Columnas;     // of the data selection
    int Idioma = 1;               // report language 1..7
    int IdiomaPrograma = 1;
    FuenteVentana Fuente;
    QString Empresa;
    QString RutaAnterior;         // the previous run's page, deleted first
    std::function<void(const QString&)> Avance;   // progress line; may be empty
};

struct ResultadoInforme {
    QString Ruta;                 // the page (empty when none is left)
    bool Escrito = false;         // the page is complete: show it, mail it
    int Formatos = 0;             // keys that had their format row
    int Hojas = 0;                // sheets read
    QString Error;                // why nothing was written (told through ui)
};

// Runs the report into a new page. The previous page is deleted (a missing or locked file is
// passed over). A page that cannot be written, and a data-selection filter that does not
// validate on a sheet, are told and leave no page (Escrito false). A failure inside a format
// is told ("<Nombre>. <Proc>Deta.") and the next format runs; a sheet not in line with its
// format gets one line naming it on the page. No existing format: the 3-second message, and
// the page with its head alone is complete.
ResultadoInforme HazInforme(const EntornoInforme& e, InformeAlcance& informe);

// The format's header table: key and description, and the data selection's filter and column
// list when either is not blank.
void CabezaFormato(QTextStream& f, const FormatoInforme& formato, const QString& filtro, const QString& columnas);

// The mark of one value of column `col` (1-based) of a sheet, with the limits in force at
// `fecha`: '!' outside the tolerance by the column's limit kind (B both, S upper, I lower,
// other none) or, for kind "D", a verdict whose first letter is R (either case); '*' outside the
// control limits when `control` and the column's stage is "C" (fixed limits); ' ' otherwise.
// A value on a limit is inside. Null values and kind "L" are never marked; with `soloVA`, only
// kinds "V", "A" and "D" are judged, else every other kind is taken as a number.
QChar MarcaValor(const ColCarac& c, const TablaSpecsRec& t, int col, const QVariant& valor, const QDateTime& fecha,
                 bool control, bool soloVA);

// Opens the samples of a sheet: the CamposHoja columns of rows with Fecha in [desde, hasta],
// restricted by `filtro` when not blank (validated against the sheet's columns, its values
// bound; ErrorFiltroInforme when it does not validate), ordered by Fecha, N.
struct ErrorFiltroInforme : ErrorVB {
    using ErrorVB::ErrorVB;
};
void AbreMuestras(ado::Recordset& rs, HojaRecorrida& h, const QDateTime& desde, const QDateTime& hasta,
                  const QString& filtro);

}  // namespace kstr
