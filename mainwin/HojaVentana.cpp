/*
 * Joins the data sheet to the main window: it carries out the steps of opening and layout on the
 * grid, and answers the grid's events. ComboForm_Close hands this object to AbreHoja and then
 * reads the remaining rows; CerrarHojaDatos saves pending edits, runs the monitors and lets the
 * data go. Between the two, abierta_ tells that a sheet is in place. Window events can run in the
 * middle of an opening or a close, so abriendo_ and cerrando_ mark that one is under way.
 */
#include "mainwin/HojaVentana.h"

#include "core/base/Rutinas.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"
#include "platform/widgets/grid/DBDropDown.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QScopeGuard>
#include <QTimer>

namespace kstr {

namespace {

const QString kNombre = QStringLiteral("HojaVentana");

// Handlers of waiting events run before this returns, even a request to close, so a caller cannot
// count on the window's state being the same afterwards.
void ProcesaEventos() { QCoreApplication::processEvents(); }

int Flags(const QString& texto) { return int(ValNum(texto)); }

}  // namespace

// The window is the parent, so this object is deleted with it. The object name set below is what
// De searches for.
HojaVentana::HojaVentana(PrincipalHoja& w, KstrContexto& ctx) : QObject(&w.Ventana()), w_(w), ctx_(ctx) {
    setObjectName(kNombre);
    grid_ = &w.Grid();
    nota_ = &w.Nota();
    etiquetaNota_ = &w.EtiquetaNota();
    // Lists are numbered from 1. The rows of each belong to this object, while the drop-down is a
    // child of the window; the same number joins the two.
    for (int i = 1; i <= kListasHoja; ++i) {
        DataDrop[size_t(i)] = std::make_unique<FilasLista>();
        auto* d = new DBDropDown(&w.Ventana());
        d->setObjectName(QString("TDBDropDown_%1").arg(i));
        d->hide();
        TDBDropDown[size_t(i)] = d;
    }
    EnlazaGrid();
    w.Ventana().installEventFilter(this);
    RecalculaFila = [this](int colAbs) { RecalculaFilaActual(colAbs); };
}

HojaVentana& HojaVentana::Adjunta(PrincipalHoja& w, KstrContexto& ctx) {
    // A second call for the same window gives back the existing part, so the grid's events are not
    // bound twice.
    if (HojaVentana* h = De(&w.Ventana())) return *h;
    auto* h = new HojaVentana(w, ctx);
    // Looked up at each call: the sheet part goes with the window's children.
    QWidget* p = &w.Ventana();
    EnlaceHoja e;
    e.Abre = [p] { if (HojaVentana* x = De(p)) x->ComboForm_Close(); };
    e.Cierra = [p] { if (HojaVentana* x = De(p)) x->CerrarHojaDatos(); };
    e.Minuto = [p] { if (HojaVentana* x = De(p)) x->Timer2_Timer(); };
    e.Caracteristica = [h](int colAbs) -> std::optional<CaracteristicaHoja> {
        const EstadoHoja& s = h->ctx_.Hoja;
        // Without an open sheet, or with a column outside 1 to NumColumnas, there is no answer
        // instead of an invalid index.
        if (!h->abierta_ || colAbs < 1 || colAbs > s.NumColumnas()) return std::nullopt;
        const ColCarac& c = s.Columnas[size_t(colAbs)];
        return CaracteristicaHoja{c.Origen, c.Captura, {c.InfOp, c.Avi01, c.Avi02, c.Avi03}, c.Posic, c.Ancho};
    };
    e.ReiniciaFechasCambio = [h] {
        // The far date stands for no change yet. MarcaRevision only moves FechaCambioMonitor to an
        // earlier date: a row of 10 March 2024 replaces 2999, one of 5 March then replaces that,
        // and one of 20 March changes nothing.
        h->ctx_.FechaCambioMonitor = h->ctx_.FechaCambioRangos = QDateTime(QDate(2999, 12, 31), QTime(0, 0));
    };
    w.EnlazaHoja(e);
    return *h;
}

HojaVentana* HojaVentana::De(QWidget* principal) {
    // Direct children are enough, since the constructor makes the part a child of the window
    // itself. A null window gives null.
    return principal ? principal->findChild<HojaVentana*>(kNombre, Qt::FindDirectChildrenOnly) : nullptr;
}

void HojaVentana::EnlazaGrid() {
    DBGrid* g = &w_.Grid();
    g->EstiloFila = [this](Marcador m, EstiloCelda& e) { EstiloFila(m, e); };
    g->EstiloDeCelda = [this](Marcador m, int col, EstiloCelda& e) { EstiloCelda_(m, col, e); };
    g->RatonArriba = [this](int boton, int, double x, double y) { MarcaRevision(boton, x, y); };
    g->CambioFilaColumna = [this](MarcadorNulo anterior, int colAnterior) { CambioFila(anterior, colAnterior); };
    g->AntesEditarColumna = [this](int k, int tecla, bool& cancela) { AntesEditar(k, tecla, cancela); };
    g->AntesActualizarColumna = [this](int k, const QVariant& anterior, bool& cancela) {
        AntesActualizar(k, anterior, cancela);
    };
    g->DespuesActualizarColumna = [this](int k) { DespuesActualizar(k); };
    g->TeclaAbajo = [this](int& codigo, int shift) { TeclaAbajo(codigo, shift); };
    g->TeclaPulsada = [this](int& caracter) { TeclaPulsada(caracter); };
    g->ErrorDatos = [this](int codigo, int& respuesta) { ErrorDatos(codigo, respuesta); };
    w_.Datos().Fuente().PonEscritura([this](const std::function<void()>& f) { EscribeSinBloqueo(f); });
    g->ClicCabecera = [g](int k) { g->PonColumnaActual(k); };
    // The note keeps at most 998 characters, however they arrive (typed, pasted, dropped).
    QPlainTextEdit* b = &w_.Nota();
    connect(b, &QPlainTextEdit::textChanged, this, [b] {
        if (b->toPlainText().size() <= kLargoNota) return;
        // Setting the text fires textChanged again, but the shortened text passes the length test
        // and the second round ends there. It also puts the cursor at the start, hence the move to
        // the end.
        b->setPlainText(b->toPlainText().left(kLargoNota));
        b->moveCursor(QTextCursor::End);
    });
    b->installEventFilter(this);
    w_.EtiquetaNota().installEventFilter(this);
}

void HojaVentana::Reporta(const QString& texto, int estilo) { ctx_.ui->Mensaje(texto, estilo); }

// ------------------------------------------------------------------ opening

void HojaVentana::ComboForm_Close() {
    // The opening lets the window's events through; a close of the window among them waits for
    // the opening's end (the window may be deleted when it closes), then runs from the event loop.
    ++abriendo_;
    // The counter allows an opening started by an event inside this one: only the outermost end
    // carries out the retained close. The guard also runs on the early return and on an exception.
    const auto fin = qScopeGuard([this] {
        if (--abriendo_ > 0 || !cierreRetenido_) return;
        cierreRetenido_ = false;
        QWidget* v = static_cast<QWidget*>(parent());
        // The window is the timer's context, so the call is dropped if the window is gone by then.
        // The lambda holds the window and not this object.
        QTimer::singleShot(0, v, [v] { v->close(); });
    });
    if (!AbreHoja(ctx_, *this)) return;
    leidas_ = 0;
    LeeRestoHoja();
}

void HojaVentana::ResaltaFormato(bool on) { w_.ResaltaFormato(on); }
int HojaVentana::ConteoEleccion() { return w_.ConteoEleccion(); }
void HojaVentana::ListasActivas(bool on) { w_.CombosEnable(on); }
void HojaVentana::FocoFormato() { w_.FocoFormato(); }
void HojaVentana::LlenaCaracteristicas(const ConsultaLista& q) { w_.LlenaCaracteristicas(q); }
void HojaVentana::Progreso(const QString& texto) { w_.TextoCaracteristica(texto); }
void HojaVentana::Eventos() { ProcesaEventos(); }

void HojaVentana::Enlaza(const EnlaceHojaDatos& e) {
    EnlaceDatos& d = w_.Datos();
    // Read from the file as it stands now: a connection kept from before would still read a
    // damaged file that the opening's repair has put aside.
    d.Suelta();
    if (d.Conexion().IsOpen()) d.Conexion().Close();
    d.PonCadenaConexion(e.Cadena);
    d.PonTipoComando(EnlaceDatos::ComandoTexto);
    d.PonOrigenRegistros(e.Registros);
    d.PonOrigenCola(e.Cola);
    // Comes last, so that the data is read with the connection string and sources set above.
    d.Refresca();
}

void HojaVentana::Dispone() {
    // From here a close treats the sheet as open, even if the layout below does not finish: it
    // stores a note under edit and runs the monitors.
    abierta_ = true;
    InitTabla();
}

void HojaVentana::OcultaMapa() { w_.OcultaMapa(); }

void HojaVentana::MuestraHoja() {
    DBGrid* g = &w_.Grid();
    g->setEnabled(true);
    g->show();
    // Going to column 1 first makes the later step to 6 a real change of column, even when
    // MuestraGrid had already left the grid at 6.
    g->PonColumnaActual(1);
    ProcesaEventos();
    g->PonColumnaActual(6);
    w_.PartesHoja(true);
    w_.CierraPuertos();
    ProcesaEventos();
    g->setFocus();
}

void HojaVentana::DisponeVentanas(bool monitor) {
    if (!monitor) {
        w_.Acomoda();
        return;
    }
    Operacion(op::ActualizaG);
    w_.MosaicoVentanas();
    w_.RefrescoGraficas(500);
}

void HojaVentana::RelojRangos() { w_.RelojRangos().start(); }

void HojaVentana::UltimaFila() {
    ado::Recordset& rs = w_.Datos().Recordset();
    // An empty sheet has no last record to move to.
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        w_.Grid().Sincroniza();
        w_.Grid().PonMarcador(std::nullopt);
    }
}

void HojaVentana::Refresco(int ms) {
    // The mark is raised before the timer starts, so a tick finds it set however short the wait.
    w_.Marca(MarcaHoja::Refresco, true);
    w_.ArrancaRefresco(ms);
}

void HojaVentana::TerminaPrograma() {
    QWidget* v = &w_.Ventana();
    // The close runs from the event loop, because closing may delete the window, and this object
    // with it, while a call is still inside.
    QTimer::singleShot(0, v, [v] { v->close(); });
}

// ------------------------------------------------------------------ closing

void HojaVentana::CerrarHojaDatos() {
    auto pasa = &PasaPorAltoCierre;
    DBGrid* g = &w_.Grid();
    EnlaceDatos& datos = w_.Datos();
    // A note being edited is stored while the sheet is whole; the focus changes of the close
    // (the grid and the box hidden, the monitors' progress) then leave the sheet alone.
    if (abierta_ && w_.Nota().hasFocus()) NotaPierdeFoco();
    cerrando_ = true;
    const auto fin = qScopeGuard([this] { cerrando_ = false; });
    try {
        Paso(pasa, [&] {
            // Two edits may be waiting. One is still in the grid, and Actualiza stores it; the
            // other is in the recordset, where ADO saves a changed record when the position moves,
            // so MoveFirst serves as the save.
            if (g->EditaPendiente()) g->Actualiza();
            if (datos.TieneRecordset() && datos.Recordset().EditMode() != ado::adEditNone) {
                datos.Recordset().MoveFirst();
                g->Sincroniza();
            }
        });
        // The clock stops before the monitors run, since they let events through and a tick could
        // otherwise work on a sheet that is half closed.
        w_.RelojRangos().stop();
        w_.PartesHoja(false);
        // The monitors run while the sheet's data is still connected, and are skipped when no
        // sheet was open.
        if (abierta_) Paso(pasa, [&] { Monitores(); });
        Paso(pasa, [&] {
            if (ctx_.RsHoja.IsOpen()) ctx_.RsHoja.Close();
            ctx_.RsHoja = ado::Recordset();
        });
        Paso(pasa, [&] {
            if (!datos.CadenaConexion().isEmpty()) datos.Suelta();
        });
        // The connection goes after the recordset and the grid's data link have been released.
        Paso(pasa, [&] {
            if (ctx_.CnxDatos.IsOpen()) ctx_.CnxDatos.Close();
        });
        // Reached only when the steps above end without an exception. After a failure the sheet
        // still counts as open, and a later close goes through the same steps.
        abierta_ = false;
    } catch (const ErrorVB& e) {
        Reporta(MensajeFallaCierre(e, ctx_), mb::Critical);
    } catch (const std::exception& e) {
        Reporta(TextoError("KSTRMain. CerrarHojaDatos.", e) + "\n", mb::Critical);
    }
}

// The range and status monitors of the sheet being closed.
void HojaVentana::Monitores() {
    MonitorRangos(ctx_);
    AvisosMonitor a;
    // Events run at each report so that the text is painted while the monitor works.
    a.Caracteristica = [this](const QString& t) {
        w_.TextoCaracteristica(t);
        ProcesaEventos();
    };
    a.Listas = [this](bool on) { w_.CombosEnable(on); };
    MonitorTotal(ctx_, a);
}

// ------------------------------------------------------------------ grid layout

void HojaVentana::InitTabla() { DisponeTabla(ctx_, *this, ColumnasFijas); }

void HojaVentana::Reconstruye() { w_.Grid().PonFuente(&w_.Datos().Fuente(), true); }

void HojaVentana::QuitaPaneles() {
    DBGrid& g = w_.Grid();
    while (g.Paneles() > 1) g.QuitaPanel(g.Paneles() - 1);
}

// Title, width, limit and format change only when given, and otherwise keep what the column had.
// Cell styles are not requested here, while ColumnaCaracteristica turns them on for its columns.
void HojaVentana::ColumnaFija(const ColumnaFijaHoja& f) {
    Columna& c = w_.Grid().Col(f.indice);
    if (f.titulo) c.PonTitulo(*f.titulo);
    if (f.ancho) c.PonAncho(*f.ancho);
    if (f.limite) c.PonLimiteCaracteres(*f.limite);
    if (!f.formato.isEmpty()) c.PonFormatoNumero(f.formato);
    c.PonPideEstilo(false);
}

void HojaVentana::SueltaListas() {
    listas_ = 0;
    for (int i = 1; i <= kListasHoja; ++i) DataDrop[size_t(i)]->Suelta();
}

void HojaVentana::ColumnaCaracteristica(int k, const AjusteCaracteristica& a) {
    Columna& col = w_.Grid().Col(k);
    col.PonAncho(a.ancho);
    col.PonLimiteCaracteres(a.limite.value_or(0));
    col.PonFormatoNumero(a.formato);
    col.PonPideEstilo(true);
    // A list left from an earlier layout is taken off, so AdjuntaLista has to come after this call
    // for the same column.
    col.PonLista(nullptr);
}

void HojaVentana::LlenaLista(int par, const ConsultaLista& q) { DataDrop[size_t(par)]->Llena(ctx_.CnxConf, q); }
int HojaVentana::FilasDeLista(int par) { return DataDrop[size_t(par)]->Filas(); }
void HojaVentana::SueltaLista(int par) { DataDrop[size_t(par)]->Suelta(); }

void HojaVentana::AdjuntaLista(int par, int k, double alto, const QStringList& titulos) {
    // Keeps the number of the last pair attached; SueltaListas sets it back to 0.
    listas_ = par;
    DBDropDown* d = TDBDropDown[size_t(par)];
    d->PonFuente(&DataDrop[size_t(par)]->Fuente());
    d->PonTamano(kAnchoLista, alto);
    for (int i = 0; i < 3; ++i) {
        // value() gives an empty title when fewer than three are passed.
        d->PonTitulo(i, titulos.value(i));
        d->PonAnchoColumna(i, kAnchosColumnasLista[i]);
    }
    w_.Grid().Col(k).PonLista(d);
}

void HojaVentana::PermiteEdicion() {
    w_.Grid().PonPermiteEditar(true);
    w_.Grid().PonPermiteAgregar(true);
}

int HojaVentana::ColumnasGrid() { return w_.Grid().Columnas(); }
bool HojaVentana::VistaFija() { return w_.Marcado(MarcaHoja::ColumnasFijas); }
bool HojaVentana::VistaAuditoria() { return w_.Marcado(MarcaHoja::Auditoria); }
void HojaVentana::QuitaVistaFija() { w_.Marca(MarcaHoja::ColumnasFijas, false); }

// Panes are only added here; surplus ones are removed by QuitaPaneles, which leaves one. A
// negative first column leaves that pane's scrolling alone.
void HojaVentana::Paneles(const std::vector<PanelHoja>& p) {
    DBGrid& g = w_.Grid();
    while (g.Paneles() < int(p.size())) g.AgregaPanel();
    for (size_t i = 0; i < p.size(); ++i) g.PonMascaraPanel(int(i), p[i].mascara);
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].primera >= 0) g.PonPrimeraColumnaPanel(int(i), p[i].primera);
}

void HojaVentana::ColumnaVisible(int k, bool visible) { w_.Grid().Col(k).PonVisible(visible); }

void HojaVentana::MuestraGrid(int fondo, int texto, bool estiloFila) {
    DBGrid& g = w_.Grid();
    g.PonColumnaActual(6);
    g.PonColorFondo(Color(fondo));
    g.PonColorTexto(Color(texto));
    g.PonPideEstiloFila(estiloFila);
    g.show();
}

// Rereads the rows and returns to the same place by position, not by content. If the current row
// was 120 and 118 rows remain, the last one becomes current. After rows are inserted above, the
// same position may hold another record.
void HojaVentana::RefrescaTabla2() {
    PunteroOcupado reloj(*ctx_.ui);
    DBGrid* g = &w_.Grid();
    const int columna = g->ColumnaActual();
    const long posicion = w_.Datos().TieneRecordset() ? w_.Datos().Recordset().AbsolutePosition() : ado::adPosUnknown;
    w_.Datos().Refresca();
    ado::Recordset& rs = w_.Datos().Recordset();
    // The position is negative when there is no recordset or no current record, and then no row is
    // restored.
    if (posicion >= 1) {
        if (posicion <= rs.RecordCount()) rs.SetAbsolutePosition(posicion);
        else rs.MoveLast();
        g->Sincroniza();
    }
    g->PonColumnaActual(columna);
}

// ------------------------------------------------------------------ footer and colours

QColor HojaVentana::Color(int codigo) const { return ColorDeCodigo(ctx_, codigo); }

QDateTime HojaVentana::FechaFila() const {
    DBGrid* g = &w_.Grid();
    // A new row has no date yet, and a grid with fewer than two columns has no date column, so the
    // current time is used.
    if (g->EnFilaNueva() || g->Columnas() < 2) return ctx_.Hora().Ahora();
    const QVariant v = g->Col(1).Valor();
    // The cell may hold a real date or its text. Text that gives no valid date falls back to the
    // current time below.
    const QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
    return d.isValid() ? d : ctx_.Hora().Ahora();
}

void HojaVentana::PieCambioColumna(int k, const QDateTime& d) {
    w_.MuestraPie(PieColumna(ctx_, k, d, w_.Marcado(MarcaHoja::CapturaDirecta)), true);
}

void HojaVentana::PieCambioFila(int c, const QDateTime& d) {
    PieHoja p;
    PieFila(p, ctx_, c, d);
    w_.MuestraPie(p, false);
}

void HojaVentana::EstiloFila(Marcador m, EstiloCelda& e) {
    DBGrid* g = &w_.Grid();
    // The flags are read from column 5, so a grid with fewer than six columns keeps its default
    // colours.
    if (g->Columnas() < 6) return;
    if (const auto s = EstiloFilaHoja(Flags(g->Col(5).TextoEn(m)), ctx_.BitRevision)) {
        e.texto = Color(s->frente);
        e.fondo = Color(s->fondo);
    }
}

void HojaVentana::EstiloCelda_(Marcador m, int col, EstiloCelda& e) {
    DBGrid* g = &w_.Grid();
    if (g->Columnas() < 6 || col < 0 || col >= g->Columnas()) return;
    // The row being painted need not be the current one, so date, text and flags are all read
    // through its marker m.
    const QVariant f = g->Col(1).ValorEn(m);
    const QDateTime fecha = f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString());
    if (const auto s = EstiloCeldaHoja(ctx_, col, g->Col(col).TextoEn(m), Flags(g->Col(5).TextoEn(m)), fecha)) {
        e.texto = Color(s->frente);
        e.fondo = Color(s->fondo);
    }
}

void HojaVentana::MarcaRevision(int, double x, double y) {
    const int bit = ctx_.BitRevision;
    DBGrid* g = &w_.Grid();
    // Without a positive review bit, or without an open sheet, clicks mark nothing.
    if (bit <= 0 || !abierta_) return;
    const int col = g->ColumnaEn(x), fila = g->FilaEn(y);
    // Only columns 0 to 5 react, so a click on a measured value does not change the row's flags.
    if (col < 0 || col > 5 || g->Filas() == 0 || fila < 0 || fila >= g->Filas()) return;
    try {
        // The clicked row is made current and waiting events run before the recordset is fetched,
        // because SetValue writes to the current record.
        g->PonFila(fila);
        Eventos();
        ado::Recordset& rs = w_.Datos().Recordset();
        const int flags = int(NullCero(rs.Value("FLAGS")));
        const auto nuevas = FlagsTrasRevision(flags, bit);
        // No value means that this click changes nothing, and the record is not written.
        if (!nuevas) return;
        rs.SetValue("FLAGS", *nuevas);
        rs.Update();
        g->Sincroniza();
        // The test uses the flags from before the click. With bit 4, old flags 6 give 6 & 4 = 4,
        // so the monitor's date may move back to this row; old flags 2 give 0 and leave it alone.
        if ((flags & bit) != 0) {
            const QDateTime d = rs.Value("FECHA").toDateTime();
            if (d.isValid() && d < ctx_.FechaCambioMonitor) ctx_.FechaCambioMonitor = d;
        }
        g->update();
    } catch (const ErrorVB& e) {
        // A busy provider gets only a beep, since the user can simply click again.
        if (e.Numero() == ado::err::ProveedorOcupado) {
            ctx_.ui->Beep();
            return;
        }
        try {
            // Drops the unsaved flag so that a later move does not try to write it. A failure here
            // is swallowed, and the first error is the one shown.
            if (w_.Datos().TieneRecordset()) w_.Datos().Recordset().CancelUpdate();
        } catch (const ErrorVB&) {
        }
        Reporta(TextoError("KSTRMain. Table2_MouseUp.", e), mb::Exclamation);
    }
}

// ------------------------------------------------------------------ operations

void HojaVentana::Operacion(const QString& nombre, int indice) {
    // A name that nobody has registered is passed over without a message.
    if (const auto* f = ctx_.Ventanas.BuscaAccion(nombre)) (*f)(&w_.Ventana(), indice);
}

// The sheet part is looked up when an operation runs, so registering needs no window to exist yet,
// and a window without a sheet part ignores the call.
void RegistraHojaDatos(VentanasPrograma& v) {
    v.RegistraAccion(op::MFixCar1, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->MFixCar1_Click();
    });
    v.RegistraAccion(op::Mbuscar, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->Mbuscar_Click();
    });
    v.RegistraAccion(op::MRecalc, [](QWidget* w, int) {
        if (HojaVentana* h = HojaVentana::De(w)) h->MRecalc_Click();
    });
}

}  // namespace kstr
