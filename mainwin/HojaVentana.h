#pragma once
// The data sheet of the main window: opening, creating and closing it (ComboForm_Close,
// CerrarHojaDatos), the grid's layout (InitTabla) and reread (RefrescaTabla2), the footer
// that describes the current column, the row and cell colours and the supervisors' review
// marks. It reaches the main window only through PrincipalHoja (its grid, data control and
// note box, the lists, footer, menus, ports and clocks) and keeps the sixteen lists of allowed
// values of the grid. What the opening and the layout decide runs in HojaVentanaProc; this
// class does the widget work those steps hand back.
//
// One is attached to a main window by Adjunta, which gives the window its sheet part (opening,
// closing, minute tick); RegistraHojaDatos registers its menu operations ("MFixCar1", "Mbuscar").
#include "mainwin/Contexto.h"
#include "mainwin/Cascada.h"
#include "mainwin/HojaVentanaPieProc.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/HojaVentanaTablaProc.h"
#include "mainwin/PrincipalHoja.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <array>
#include <functional>
#include <memory>

class QKeyEvent;

namespace kstr {

class DBDropDown;
class DialBusc;

class HojaVentana : public QObject, private VistaApertura, private VistaTabla {
    Q_OBJECT
public:
    // The sheet part of `w` (made on the first call).
    static HojaVentana& Adjunta(PrincipalHoja& w, KstrContexto& ctx);
    static HojaVentana* De(QWidget* principal);

    // Opens, creates or rebuilds the sheet of the current selection; every refusal or failure
    // has been shown when it stops, with the lists enabled again. A close of the window during
    // the opening is held back and carried out from the event loop once the opening has ended.
    void ComboForm_Close();
    // Closes the open sheet: stores a pending edit, hides the grid and its parts, runs the
    // monitors, releases the sheet's connections. Safe with no sheet open.
    void CerrarHojaDatos();
    // Lays the grid out for the sheet just bound.
    void InitTabla();
    // Rereads the open sheet into the grid, keeping the layout, row position and column.
    void RefrescaTabla2();

    // The footer for a change to grid column k, and for a row change on characteristic c, at
    // the current row's date d.
    void PieCambioColumna(int k, const QDateTime& d);
    void PieCambioFila(int c, const QDateTime& d);

    bool Abierta() const { return abierta_; }
    KstrContexto& Contexto() const { return ctx_; }

    // ---- editing: every edit, typed, pasted or captured, passes the grid's rules
    // One reading of an instrument for grid column k of the current row (the add-new row
    // starts a new row): checked, stored, logged and followed up as a typed value, and then
    // the column's cursor move. True when stored; a refused reading leaves the cell as it was.
    // `enRenglon`, when given, runs once the row exists and before the value is checked (the
    // reading's own date and operator go on the row there); false from it enters nothing.
    bool ValorCapturado(int k, const QString& texto, const std::function<bool()>& enRenglon = {});
    // Moves the current cell as a value stored in grid column k would move it (the column's
    // after-entry key): a field of an instrument record that could not be read is passed over.
    void PasaCelda(int k);
    // Bits 1 and 2 of the grid's current row, stored when they change.
    void MonitorRowActual();
    // The menu entries and the range monitor's minute clock.
    void MFixCar1_Click();
    void Mbuscar_Click();
    void Timer2_Timer();
    // Recalculates the calculated columns of the current row after characteristic `colAbs`
    // changed (0: the row became current); the formula code sets it.
    std::function<void(int colAbs)> RecalculaFila;
    // The calculated columns: after a stored value of characteristic colAbs every one of them
    // is evaluated for the current row and stored (emptied when it has no value); on entering
    // a row (0) only the current column, and only when it has a value. The menu entry
    // recalculates a range of rows through the dialog DialRCal.
    void RecalculaFilaActual(int colAbs);
    void MRecalc_Click();

    bool EnterPulsado = false;   // Enter was pressed: the after-update rule moves the cursor
    qint64 NotaRenglon = 0;      // N of the row whose log note is being edited
    bool AceptaDato = true;      // the reading asked for was accepted (direct capture)
    bool CapturaEquipo = false;  // one instrument edit is allowed into an automatic column
    int IntentosBloqueo = 40;    // tries of a locked write, 0.2 s each, before it is reported
    // Characteristic columns frozen at the left while MFixCar1 is ticked (at least 1).
    int16_t ColumnasFijas = 1;
    // The lists of allowed values: pair i is DataDrop[i] and TDBDropDown[i], i = 1..16.
    std::array<std::unique_ptr<FilasLista>, kListasHoja + 1> DataDrop;
    std::array<DBDropDown*, kListasHoja + 1> TDBDropDown{};
    // Lists handed out by the last layout.
    int ListasUsadas() const { return listas_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    HojaVentana(PrincipalHoja& w, KstrContexto& ctx);
    // ---- the opening's widget work (VistaApertura)
    void ResaltaFormato(bool on) override;
    int ConteoEleccion() override;
    void ListasActivas(bool on) override;
    void FocoFormato() override;
    void LlenaCaracteristicas(const ConsultaLista& q) override;
    void Progreso(const QString& texto) override;
    void Eventos() override;
    void Enlaza(const EnlaceHojaDatos& e) override;
    void Dispone() override;
    void OcultaMapa() override;
    void MuestraHoja() override;
    void DisponeVentanas(bool monitor) override;
    void RelojRangos() override;
    void UltimaFila() override;
    void Refresco(int ms) override;
    void TerminaPrograma() override;
    // ---- the layout's widget work (VistaTabla)
    void Reconstruye() override;
    void QuitaPaneles() override;
    void ColumnaFija(const ColumnaFijaHoja& f) override;
    void SueltaListas() override;
    void ColumnaCaracteristica(int k, const AjusteCaracteristica& a) override;
    void LlenaLista(int par, const ConsultaLista& q) override;
    int FilasDeLista(int par) override;
    void SueltaLista(int par) override;
    void AdjuntaLista(int par, int k, double alto, const QStringList& titulos) override;
    void PermiteEdicion() override;
    int ColumnasGrid() override;
    bool VistaFija() override;
    bool VistaAuditoria() override;
    void QuitaVistaFija() override;
    void Paneles(const std::vector<PanelHoja>& p) override;
    void ColumnaVisible(int k, bool visible) override;
    void MuestraGrid(int fondo, int texto, bool estiloFila) override;

    // Runs the main window's operation `nombre` when this build has it.
    void Operacion(const QString& nombre, int indice = 0);
    void AntesEditar(int k, int tecla, bool& cancela);
    void AntesActualizar(int k, const QVariant& anterior, bool& cancela);
    void DespuesActualizar(int k);
    void CambioFila(MarcadorNulo anterior, int colAnterior);
    void TeclaAbajo(int& codigo, int shift);
    void TeclaPulsada(int& caracter);
    void ErrorDatos(int codigo, int& respuesta);
    bool PuedeEditar(int k);
    bool CreaRenglon();
    void QuitaRenglonVacio();
    // Runs a write of the sheet, tried again for a bounded time while another station holds
    // its lock; then throws -2147217887 with a text for the user.
    void EscribeSinBloqueo(const std::function<void()>& escribe);
    // Writes a change-log line, tried again while the sheet is locked; false (reported once)
    // when the lock outlived the tries. Other failures are shown and answer true.
    bool GrabaLogHoja(const QString& accion);
    void SolicitudExterna(int k, const QString& nuevo, const QVariant& anterior);
    void MueveCursor(const QString& tecla);
    void Replica(const ColCarac& c, const QString& texto);
    void Aviso(const QString& texto);
    void NotaRecibeFoco();
    void NotaPierdeFoco();
    bool NotaTecla(QKeyEvent* e);
    void LeeRestoHoja();
    void EnlazaGrid();
    QDateTime FechaFila() const;
    QColor Color(int codigo) const;
    void EstiloFila(Marcador m, EstiloCelda& e);
    void EstiloCelda_(Marcador m, int col, EstiloCelda& e);
    void MarcaRevision(int boton, double x, double y);
    void Monitores();
    void Reporta(const QString& texto, int estilo);

    PrincipalHoja& w_;
    KstrContexto& ctx_;
    bool abierta_ = false;
    bool cerrando_ = false;      // the note box's focus changes belong to no sheet
    int abriendo_ = 0;           // openings under way
    bool cierreRetenido_ = false;  // the window was closed during one of them
    int listas_ = 0;
    int minutos_ = 0;   // minutes counted by the range monitor's clock
    long leidas_ = 0;   // rows of the sheet read so far while the window is idle
    QPointer<DialBusc> busca_;
    std::optional<long> renglonCreado_;  // N of the row the edit under way created
    // The change-log line of the value being stored, taken back if the database refuses it.
    struct LineaLog {
        QString accion;
        QDateTime desde;
    };
    std::optional<LineaLog> logSinGuardar_;
    void QuitaLogSinGuardar();
    QPointer<DBGrid> grid_;              // the window's grid, its note box and its caption
    QPointer<QWidget> nota_, etiquetaNota_;
};

// Registers the sheet's operations of the main window: opening and closing it, the range
// monitor's minute clock, freezing characteristic columns, the find dialog and the recalculation.
void RegistraHojaDatos(VentanasPrograma& v);

// Characters a row's log note keeps.
constexpr int kLargoNota = 998;

}  // namespace kstr
