#pragma once
// The bound grid every table of the suite is shown in. It shows the rows of a FuenteFilas
// (fetched only as they are painted), one Columna per shown field, an add-new row at the
// end, side-by-side panes (splits) that each show a set of columns and scroll apart
// horizontally while sharing the rows, filter cells above the columns, per-row and
// per-cell styles asked of the caller while painting, several selected rows kept by
// bookmark, printing with page header and footer, and export of the rows shown.
//
// Events are std::function members, one handler each, called synchronously on the
// window's thread; arguments passed by reference are the handler's answers (cancel flags,
// a key that may be changed or discarded with 0). Around one edit the grid raises, in
// this order:
//   TeclaAbajo, TeclaPulsada            for the key that starts it (when it is a key)
//   AntesEditarColumna(col, key or 0, cancel)
//   ... typing (TeclaAbajo/TeclaPulsada for each key) ...
//   AntesActualizarColumna(col, old value or Null, cancel)   cancel keeps the cell in edit
//   DespuesActualizarColumna(col)                              the value is stored
//   CambioFilaColumna(previous bookmark or Null, previous column)   when the cell moves
// A value is stored in the source cell by cell, when its edit ends (Enter, a move, Update).
// On the add-new row the first printable key creates the row (unless the before-edit
// handler created it itself); the grid is then on that new, stored row. A source that
// reads its rows lazily is read as the rows come into view or the cursor moves past the
// last one read; the add-new row shows once every row has been read.
//
// Positions and sizes given to or taken from the caller are in twips (1/1440 inch),
// measured from the grid's top-left corner; column widths too.
#include "platform/widgets/grid/FuenteFilas.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QPainter;
class QPrinter;

namespace kstr {

class Interaccion;
class ErrorVB;
class DBGrid;
class DBDropDown;
class FuenteMemoria;

namespace detalle {
class ModeloGrid;
class PanelGrid;
class CabeceraGrid;
class DelegadoGrid;
class EditorCelda;
}  // namespace detalle

struct EstiloCelda {
    std::optional<QColor> texto;
    std::optional<QColor> fondo;
};

enum class Alineacion { General, Izquierda, Centro, Derecha };

namespace grid {
// Code of the data-error event when the source refuses to store a value or a new row.
constexpr int ErrorGrabar = 32;
// Mouse buttons and shift state as the events give them.
constexpr int BotonIzquierdo = 1, BotonDerecho = 2, BotonCentral = 4;
constexpr int Mayusculas = 1, Control = 2, Alt = 4;
}  // namespace grid

// Key codes of TeclaAbajo (the classic virtual-key numbers): letters and digits are their
// upper-case characters; Enter 13, Esc 27, Tab 9, Backspace 8, Delete 46, Insert 45,
// PageUp 33, PageDown 34, End 35, Home 36, Left 37, Up 38, Right 39, Down 40, F1..F12 112..123.
int CodigoTecla(int teclaQt);

// One column of a grid. Owned by its grid; valid until the columns are rebuilt.
class Columna {
public:
    ~Columna();
    int Indice() const { return indice_; }
    QString Titulo() const { return titulo_; }
    void PonTitulo(const QString& t);
    double Ancho() const { return ancho_; }
    void PonAncho(double twips);
    // The source field shown, by name; an unknown name leaves the column unbound.
    QString CampoDatos() const { return campoNombre_; }
    void PonCampoDatos(const QString& nombre);
    int Campo() const { return campo_; }
    // Display pattern (FormatoCelda) and input mask (classic notation).
    QString FormatoNumero() const { return formato_; }
    void PonFormatoNumero(const QString& f);
    QString Mascara() const { return mascara_; }
    void PonMascara(const QString& m) { mascara_ = m; }
    // Characters an edit may hold; 0 = no limit.
    int LimiteCaracteres() const { return limite_; }
    void PonLimiteCaracteres(int n) { limite_ = std::max(0, n); }
    bool Visible() const { return visible_; }
    void PonVisible(bool v);
    Alineacion Alin() const { return alin_; }
    void PonAlineacion(Alineacion a);
    Alineacion AlineacionTitulo() const { return alinTitulo_; }
    void PonAlineacionTitulo(Alineacion a);
    // Cells of this column ask EstiloDeCelda for their colours.
    bool PideEstilo() const { return pideEstilo_; }
    void PonPideEstilo(bool s);
    bool Bloqueada() const { return bloqueada_; }
    void PonBloqueada(bool b) { bloqueada_ = b; }
    // A list of allowed values offered while the cell is edited (not owned).
    DBDropDown* Lista() const { return lista_ ? lista_ : listaValores_.get(); }
    void PonLista(DBDropDown* l) { lista_ = l; }
    // Values the column offers, each stored value with the text shown for it: a cell shows
    // the text of its value, an edit starts from that text, and a text (or value) typed or
    // chosen from the list the cell's button drops open stores its value; anything else
    // typed is stored as typed.
    struct ValorOfrecido {
        QVariant valor;
        QString texto;
    };
    void PonValores(std::vector<ValorOfrecido> v);
    const std::vector<ValorOfrecido>& Valores() const { return valores_; }
    // A check box: a cell shows a box, ticked for a true value; a click on the cell, Space
    // or F2 stores the opposite value through the usual update events.
    bool Casilla() const { return casilla_; }
    void PonCasilla(bool s);

    // Current row: the shown text (the edit text while the cell is edited) and the value.
    QString Texto() const;
    QVariant Valor() const;
    // Current row: puts the text or value into the cell as a pending edit, without the
    // before-edit event; the update events follow when the edit ends. For a column that is
    // not the current one the value is stored at once, without events.
    void PonTexto(const QString& t);
    void PonValor(const QVariant& v);
    QString TextoEn(Marcador m) const;
    QVariant ValorEn(Marcador m) const;
    // Left edge in twips in the first pane that shows the column; -1 when not in view.
    double Izquierda() const;
    // Text of the column's filter cell.
    QString FiltroTexto() const;
    void PonFiltroTexto(const QString& t);

private:
    friend class DBGrid;
    Columna(DBGrid* g, int i);
    DBGrid* g_;
    int indice_;
    QString titulo_;
    double ancho_ = 1200;
    QString campoNombre_;
    int campo_ = -1;
    QString formato_;
    QString mascara_;
    int limite_ = 0;
    bool visible_ = true;
    Alineacion alin_ = Alineacion::General;
    Alineacion alinTitulo_ = Alineacion::Izquierda;
    bool pideEstilo_ = false;
    bool bloqueada_ = false;
    DBDropDown* lista_ = nullptr;
    QString filtro_;
    std::vector<ValorOfrecido> valores_;
    std::unique_ptr<FuenteMemoria> filasValores_;
    std::unique_ptr<DBDropDown> listaValores_;
    bool casilla_ = false;
};

struct OpcionesImpresion {
    // Page patterns: "\t" opens the next section (left, centre, right), "\p" is the page
    // number, "\P" the page count, "\\" a backslash.
    QString encabezado;
    QString pie;
    QFont fuente;              // rows; the grid's font when left default
    QFont fuenteEncabezado;
    QFont fuentePie;
    bool repiteTitulos = true; // column captions on every page
    bool colores = true;       // row and cell styles as on screen
};

struct SeccionesPagina {
    QString izquierda, centro, derecha;
};
// The three sections of a page pattern for page `pagina` of `paginas`.
SeccionesPagina SeccionesPatron(const QString& patron, int pagina, int paginas);

class DBGrid : public QWidget {
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    // ---- binding
    // Binds to a source (not owned; nullptr unbinds). With `columnas` the columns are
    // rebuilt, one per field; otherwise the current columns are kept and rebound by name.
    void PonFuente(FuenteFilas* f, bool columnas = true);
    FuenteFilas* Fuente() const { return fuente_; }
    // Rereads the rows from the source, keeping columns, current column and, when its
    // bookmark still exists, the current row.
    void Refresca();
    // Picks up what changed in the source behind the grid's back (rows added or removed,
    // the source's current row moved). Run after every event handler too.
    void Sincroniza();

    // ---- columns
    int Columnas() const { return int(columnas_.size()); }
    Columna& Col(int k);   // ErrorVB 9 when k is out of range
    Columna& AgregaColumna(const QString& titulo, const QString& campo = QString());
    void QuitaColumnas();
    void ReconstruyeColumnas();

    // ---- rows and current cell
    int Filas() const;                 // stored rows shown (the add-new row not counted)
    void PonPermiteAgregar(bool s);
    bool PermiteAgregar() const { return permiteAgregar_; }
    void PonPermiteEditar(bool s);
    bool PermiteEditar() const { return permiteEditar_; }
    bool EnFilaNueva() const;          // the current row is the add-new row
    MarcadorNulo Marcador() const;     // Null on the add-new row or with no rows
    bool PonMarcador(MarcadorNulo m);  // Null goes to the add-new row; false when refused
    int Fila() const { return fila_; }
    bool PonFila(int fila);
    // Leaves no row current (a search that found nothing): nothing is shown as current and
    // Fila() is -1 until a click, an arrow key or PonFila makes a row current again.
    void QuitaFilaActual();
    int ColumnaActual() const { return col_; }
    bool PonColumnaActual(int col);
    bool MueveA(int fila, int col);    // false when the pending edit was refused
    bool Editando() const { return editando_; }
    bool EditaPendiente() const { return editando_ && modificado_; }
    // Ends the pending edit (update events); false when refused.
    bool Actualiza();
    void CancelaEdicion();
    // Starts editing the current cell as F2 would (before-edit event with key 0).
    bool Edita();

    int FilaEn(double yTwips) const;     // row under y, -1 for none (the add-new row counts)
    int ColumnaEn(double xTwips) const;  // column under x, -1 for none
    double TopFila(int fila) const;      // -1 when the row is not in view
    int PrimeraFilaVisible() const;
    // Scrolls the rows so that row `fila` shows whole (the add-new row counts); the current
    // cell stays where it is.
    void MuestraFila(int fila);
    int FilasVisibles() const;
    double AltoFila() const;
    void PonAltoFila(double twips);

    // ---- appearance
    void PonColorFondo(const QColor& c);
    void PonColorTexto(const QColor& c);
    QColor ColorFondo() const { return fondo_; }
    QColor ColorTexto() const { return texto_; }
    void PonPideEstiloFila(bool s);
    bool PideEstiloFila() const { return pideEstiloFila_; }
    enum class TrasEnter { Quieto, Derecha, Abajo };
    void PonDireccionTrasEnter(TrasEnter d) { trasEnter_ = d; }
    // The colours a cell is painted with now (styles and selection applied).
    EstiloCelda EstiloEfectivo(int fila, int col) const;
    QString TextoMostrado(int fila, int col) const;

    // ---- panes (splits)
    int Paneles() const { return int(paneles_.size()); }
    int AgregaPanel();                   // answers its index; it shows every column
    void QuitaPanel(int i);              // the last pane is never removed
    // One character per grid column: '1' shown; positions beyond the mask count as '0'.
    void PonMascaraPanel(int i, const QString& mascara);
    QString MascaraPanel(int i) const;
    void PonPrimeraColumnaPanel(int i, int col);
    int PrimeraColumnaPanel(int i) const;
    bool PanelMuestra(int i, int col) const;

    // ---- filter cells
    void PonFiltrosVisibles(bool s);
    bool FiltrosVisibles() const { return filtrosVisibles_; }
    void LimpiaFiltros();
    void FocoAFiltro(int col = -1);

    // ---- several selected rows
    enum class Seleccion { Ninguna, Simple, Extendida };
    void PonSeleccionMultiple(Seleccion s) { modoSeleccion_ = s; }
    const std::vector<kstr::Marcador>& Seleccionados() const { return seleccion_; }
    void Selecciona(kstr::Marcador m);
    void Deselecciona(kstr::Marcador m);
    void LimpiaSeleccion();
    bool EstaSeleccionado(kstr::Marcador m) const { return seleccionSet_.contains(m); }

    // ---- print and export
    // Prints the rows shown (every row of the source) and the columns shown; answers the
    // number of pages.
    int Imprime(QPrinter& impresora, const OpcionesImpresion& o);
    // Writes a first line of captions and one line per row shown: each field as prefix +
    // shown text + suffix, fields joined by the delimiter, CR LF, Windows-1252. Throws
    // ErrorVB 75 when the file cannot be written.
    void ExportaDelimitado(const QString& ruta, const QString& delimitador = "\t", const QString& prefijo = QString(),
                           const QString& sufijo = QString(), bool titulos = true);
    // Columns shown, in the order of the panes.
    std::vector<int> ColumnasMostradas() const;

    // Messages of the grid itself (data errors) go here; nullptr uses real dialogs.
    void PonInteraccion(Interaccion* i) { interaccion_ = i; }
    const ErrorVB* UltimoErrorDatos() const { return ultimoError_.get(); }

    // ---- events
    std::function<void(int col, int tecla, bool& cancela)> AntesEditarColumna;
    std::function<void(int col, const QVariant& anterior, bool& cancela)> AntesActualizarColumna;
    std::function<void(int col)> DespuesActualizarColumna;
    std::function<void(MarcadorNulo anterior, int colAnterior)> CambioFilaColumna;
    std::function<void(int& codigo, int shift)> TeclaAbajo;
    std::function<void(int& caracter)> TeclaPulsada;
    std::function<void(int boton, int shift, double x, double y)> RatonArriba;
    std::function<void(int col)> ClicCabecera;
    std::function<void(int codigo, int& respuesta)> ErrorDatos;
    std::function<void(kstr::Marcador m, EstiloCelda& e)> EstiloFila;
    std::function<void(kstr::Marcador m, int col, EstiloCelda& e)> EstiloDeCelda;
    std::function<void()> CambioFiltro;
    std::function<void()> CambioSeleccion;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class Columna;
    friend class detalle::ModeloGrid;
    friend class detalle::PanelGrid;
    friend class detalle::CabeceraGrid;
    friend class detalle::DelegadoGrid;
    friend class detalle::EditorCelda;

    bool Filtra(QObject* o, QEvent* e);
    void FallaEvento(const ErrorVB& e);
    template <class F>
    void Protegido(F&& f);
    void Reinicia(int filas);
    bool NuevaDeseada() const;
    int Ultima() const;
    void AjustaFilas();
    void TraeHasta(int fila);
    double TwipsPorPixel() const;
    int Px(double twips) const;
    void AlCambiarFuente(const CambioFuente& c);
    void ReaplicaPaneles();
    void AplicaAnchos();
    void ActualizaVista();
    void AseguraVisible();
    detalle::PanelGrid* PanelDeColumna(int col) const;
    bool Tecla(QKeyEvent* e);
    bool Navega(int teclaQt, Qt::KeyboardModifiers m);
    void MueveTrasEnter();
    bool PuedeEditar(int col) const;
    bool IniciaEdicion(int tecla, const QString* texto);
    bool CreaFilaNueva();
    void AbreEditor(const QString& texto, bool modificado);
    void CierraEditor();
    void ReubicaEditor();
    void AbreLista();
    bool ConfirmaEdicion();
    void ReportaErrorDatos(const ErrorVB& e);
    QString TextoCrudo(int fila, int col) const;
    // The shown text of value `v` in a column that offers values, and the value of an edit.
    static QString TextoOfrecido(const Columna& c, const QVariant& v);
    static QVariant ValorOfrecido(const Columna& c, const QVariant& edicion);
    bool EsCasilla(int col) const;
    bool AlternaCasilla();
    QString TextoEdicion() const;
    void PonEdicion(const QVariant& v);
    void ClicFila(int fila, Qt::KeyboardModifiers m, bool enSelector);
    void AlternaSeleccion(kstr::Marcador m);
    void AvisaSeleccion();
    void FiltroEditado(int col, const QString& t);
    void RepintaTodo();
    void DibujaPagina(QPainter& p, const QRect& area, const std::vector<int>& cols, const std::vector<double>& anchos,
                      int desde, int hasta, int pagina, int paginas, const OpcionesImpresion& o, double escala);

    FuenteFilas* fuente_ = nullptr;
    int observador_ = 0;
    std::unique_ptr<detalle::ModeloGrid> modelo_;
    std::unique_ptr<detalle::DelegadoGrid> delegado_;
    QHBoxLayout* capa_ = nullptr;
    std::vector<detalle::PanelGrid*> paneles_;
    std::vector<QString> mascaras_;
    std::vector<std::unique_ptr<Columna>> columnas_;
    int filasModelo_ = 0;      // stored rows the model shows
    bool conNueva_ = false;    // the add-new row follows them (only once every row is known)
    int fila_ = -1;
    int col_ = -1;
    MarcadorNulo marcador_;
    int posicionConocida_ = -1;
    bool anteriorNulo_ = true;
    bool permiteAgregar_ = true;
    bool permiteEditar_ = true;
    bool editando_ = false;
    bool modificado_ = false;
    bool confirmando_ = false;
    QVariant valorEdicion_;
    detalle::EditorCelda* editor_ = nullptr;
    QColor fondo_;
    QColor texto_;
    bool pideEstiloFila_ = false;
    TrasEnter trasEnter_ = TrasEnter::Quieto;
    int altoFilaPx_ = 0;
    bool filtrosVisibles_ = false;
    Seleccion modoSeleccion_ = Seleccion::Ninguna;
    std::vector<kstr::Marcador> seleccion_;
    QSet<kstr::Marcador> seleccionSet_;
    int anclaSeleccion_ = -1;
    Interaccion* interaccion_ = nullptr;
    std::unique_ptr<ErrorVB> ultimoError_;
    bool sincronizando_ = false;
    bool aplicandoAnchos_ = false;
    bool saliendo_ = false;
};

}  // namespace kstr
