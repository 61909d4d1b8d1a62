#pragma once
// What opening and closing a data sheet computes, without widgets: the format and its columns
// read from the catalog, the column records and the warning for characteristics without
// settings, the sheet's storage found or created on the engine in use, the remembered
// selection, and the messages of a failed opening or closing. Every key reaches SQL as a bound
// parameter. The whole opening (AbreHoja) and the grid's layout (DisponeTabla) run here, step
// by step with their error rules; the window does the widget work each step hands it back
// (VistaApertura, VistaTabla). Messages and questions go through the context's dialogs seam.
#include "core/sheet/AlmacenHoja.h"
#include "core/sheet/Monitor.h"
#include "mainwin/Contexto.h"
#include "mainwin/Cascada.h"
#include "mainwin/HojaVentanaTablaProc.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kstr {

// The environment of the sheet routines for the main program's context, and its selection.
EntornoHoja EntornoDe(KstrContexto& ctx);
ClavesHoja ClavesDe(const KstrContexto& ctx);

// The shared sheet routines (core/sheet) on the context's sheet, connections and selection.
int LeeColumnasFormato(KstrContexto& ctx);
void LeeDescripciones(KstrContexto& ctx);
bool UbicaAlmacenOK(KstrContexto& ctx);
bool MonitorRangos(KstrContexto& ctx);
bool MonitorTotal(KstrContexto& ctx, const AvisosMonitor& avisos);

// The format's row: true with ctx.DescFormato set; false after the message "EOF in " and the
// query when the format has no row.
bool LeeFormatoOK(KstrContexto& ctx);
// The characteristic list's rows: key and description in the current language.
ConsultaLista ConsultaCaracteristicas(const KstrContexto& ctx);
// The limit history (with its warning) and, for each column, its record from the catalog;
// `antes` is called with each column's index before it is read. Answers the keys of the
// columns without any settings row, each followed by two blanks.
QString CargaColumnas(KstrContexto& ctx, const std::function<void(int)>& antes);
// The warning for those columns.
QString AvisoSinConfiguracion(const KstrContexto& ctx, const QString& lista);


// The remembered selection: the user's station, the station's machine, the machine's product
// and format, each row updated only when it exists.
void RecuerdaSeleccion(KstrContexto& ctx);

// The data selection reset for a new sheet.
void ReiniciaSeleData(KstrContexto& ctx);

// Runs one step of a routine whose error handler passes over some numbers: those skip the
// step, the others reach the routine's handler.
template <class F>
void Paso(bool (*pasa)(long), F&& f) {
    try {
        f();
    } catch (const ErrorVB& e) {
        if (!pasa(e.Numero())) throw;
    }
}

// Failures of the opening: the numbers passed over (the step is skipped), and the message of
// any other, with its icon; `termina` when the program must end after it.
bool PasaPorAltoApertura(long numero);
struct FallaApertura {
    QString texto;
    int estilo = mb::Critical;
    bool termina = false;
};
FallaApertura MensajeFallaApertura(const ErrorVB& e, const KstrContexto& ctx);

// Failures of the closing: the numbers passed over, and the message of any other.
bool PasaPorAltoCierre(long numero);
QString MensajeFallaCierre(const ErrorVB& e, const KstrContexto& ctx);

// The binding of the grid's data control to the open sheet: its connection string, the rows
// in date order and the queries that let it stand on its newest rows (newest first, count).
struct EnlaceHojaDatos {
    QString Cadena;
    QString Registros;
    ado::ConsultasCola Cola;
};
EnlaceHojaDatos EnlaceDe(const KstrContexto& ctx);

// The widget work of the grid's layout, in the order DisponeTabla asks for it. Any call may
// throw ErrorVB; the layout's error rules decide what follows.
class VistaTabla {
public:
    virtual ~VistaTabla() = default;
    virtual void Reconstruye() = 0;          // one grid column per field of the bound rows
    virtual void QuitaPaneles() = 0;         // down to one pane
    virtual void ColumnaFija(const ColumnaFijaHoja& f) = 0;
    virtual void SueltaListas() = 0;         // every list of allowed values given back
    virtual void ColumnaCaracteristica(int k, const AjusteCaracteristica& a) = 0;   // grid column k
    virtual void LlenaLista(int par, const ConsultaLista& q) = 0;
    virtual int FilasDeLista(int par) = 0;
    virtual void SueltaLista(int par) = 0;
    // List pair `par` attached to grid column k, `alto` twips high, with its column captions.
    virtual void AdjuntaLista(int par, int k, double alto, const QStringList& titulos) = 0;
    virtual void PermiteEdicion() = 0;       // edits and new rows through the add-new row
    virtual int ColumnasGrid() = 0;
    virtual bool VistaFija() = 0;            // check marks of the frozen and the audit view
    virtual bool VistaAuditoria() = 0;
    virtual void QuitaVistaFija() = 0;
    virtual void Paneles(const std::vector<PanelHoja>& p) = 0;
    virtual void ColumnaVisible(int k, bool visible) = 0;
    // Current column 6, background and text colours (codes), row styling, grid shown.
    virtual void MuestraGrid(int fondo, int texto, bool estiloFila) = 0;
};

// Lays the grid out for the sheet just bound, with `fijas` frozen characteristic columns.
// Errors 94 and 3421 skip a step; 380 is shown and the next step runs; any other is shown
// with its stage ("Línea n") and ends the layout.
void DisponeTabla(KstrContexto& ctx, VistaTabla& v, int fijas);

// The widget work of the opening, in the order AbreHoja asks for it.
class VistaApertura {
public:
    virtual ~VistaApertura() = default;
    virtual void ResaltaFormato(bool on) = 0;
    virtual int ConteoEleccion() = 0;
    virtual void ListasActivas(bool on) = 0;
    virtual void FocoFormato() = 0;          // after a format without columns
    virtual void LlenaCaracteristicas(const ConsultaLista& q) = 0;
    virtual void Progreso(const QString& texto) = 0;   // the characteristic caption
    virtual void Eventos() = 0;              // pending window events processed
    virtual void Enlaza(const EnlaceHojaDatos& e) = 0;  // the data control bound and refreshed
    virtual void Dispone() = 0;              // the sheet counts as open; the grid is laid out
    virtual void OcultaMapa() = 0;
    // The grid shown on the first characteristic with the note, footer and menus by the
    // user's rights, direct capture's ports closed, the grid focused.
    virtual void MuestraHoja() = 0;
    // Monitor mode: the chart windows updated and tiled, the delayed chart refresh armed;
    // otherwise the window laid out.
    virtual void DisponeVentanas(bool monitor) = 0;
    virtual void RelojRangos() = 0;          // the range monitor's minute clock started
    virtual void UltimaFila() = 0;           // onto the add-new row after the last sample
    virtual void Refresco(int ms) = 0;       // the windows' refresh clock started, entry ticked
    virtual void TerminaPrograma() = 0;      // after a failure the program cannot go on from
};

// Opens, creates or rebuilds the sheet of the current selection. True when the sheet is open;
// false after a refusal or failure, shown when it stops, with the lists enabled again.
bool AbreHoja(KstrContexto& ctx, VistaApertura& v);

}  // namespace kstr
