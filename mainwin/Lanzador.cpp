/*
 * Routes chart requests to windows. The click and monitor paths put the chart number in the
 * context, ask the main window for the current characteristic column and pass it to MuestraGraf,
 * which reuses an open window, runs a modal chart or makes a new window. The number travels in
 * `ctx_.TipoGrafica`, not as an argument, so it must be set before MuestraGraf is called. The
 * registered operations find the launcher again as a named child of the main window.
 */
#include "mainwin/Lanzador.h"

#include "mainwin/HojaVentana.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/LanzadorProc.h"
#include "mainwin/VentanasPrograma.h"
#include "core/base/Rutinas.h"

#include <QScreen>
#include <QWidget>

namespace kstr {

namespace {
// The constructor sets this object name and De searches for it; the two must agree.
const QString kNombre = QStringLiteral("Lanzador");
constexpr int kAltoMinimoGrafica = 240;   // a chart window cut to the screen keeps at least this height
}  // namespace

Lanzador::Lanzador(KSTRMain& w, KstrContexto& ctx) : QObject(&w), w_(w), ctx_(ctx) { setObjectName(kNombre); }

// A second call for the same window returns the launcher already there and ignores `ctx`. A new
// one is owned by the window, its Qt parent, which deletes it.
Lanzador& Lanzador::Adjunta(KSTRMain& w, KstrContexto& ctx) {
    if (Lanzador* l = De(&w)) return *l;
    return *new Lanzador(w, ctx);
}

Lanzador* Lanzador::De(QWidget* principal) {
    return principal ? principal->findChild<Lanzador*>(kNombre, Qt::FindDirectChildrenOnly) : nullptr;
}

QList<VentanaGrafica*> Lanzador::Abiertas() const {
    QList<VentanaGrafica*> r;
    // Windows that are not charts are left out and the order is kept, so positions in this list
    // are not positions in VentanasAbiertas.
    for (QWidget* v : w_.VentanasAbiertas())
        if (auto* g = dynamic_cast<VentanaGrafica*>(v)) r << g;
    return r;
}

void Lanzador::Refresca() {
    if (RefrescaTabla) RefrescaTabla();
    else if (HojaVentana* h = HojaVentana::De(&w_)) h->RefrescaTabla2();
}

void Lanzador::MuestraPrincipal() {
    AlFrente(&w_);
    // The keyboard stays with the main window; the windows it shows stay in front of it.
    for (QWidget* v : w_.VentanasAbiertas())
        if (!v->isMinimized()) v->raise();
}

void ColocaBajoBarras(QWidget* v, QWidget* principal) {
    auto* m = qobject_cast<KSTRMain*>(principal);
    if (!v || !m || !m->isVisible() || m->isMinimized()) return;
    const KSTRMain& w = *m;
    // The grid's top is where the menu bar and the selection band end.
    const QWidget* zona = w.Table2;
    // geometry() is relative to the parent, so the parent has to do the mapping to global
    // coordinates.
    const int bajo = zona->parentWidget()->mapToGlobal(zona->geometry().topLeft()).y();
    // The new window's frame is taken to be the main window's.
    const int bordeAlto = w.frameGeometry().height() - w.height();
    const int bordeAncho = w.frameGeometry().width() - w.width();
    const QScreen* s = w.screen();
    const QRect r = LugarBajoBarras(QRect(0, 0, v->width() + bordeAncho, v->height() + bordeAlto),
                                    w.frameGeometry().left(), bajo, s ? s->availableGeometry() : QRect(),
                                    kAltoMinimoGrafica + bordeAlto);
    v->move(r.topLeft());
    // move places the outer frame while resize sets the inside, so the border added for the
    // calculation is taken off again: a frame of 800 with a border of 40 gives 760.
    v->resize(v->width(), r.height() - bordeAlto);
}

void Lanzador::MuestraGraf(int c) {
    // The previous clone is closed before it is replaced. Without a sheet a fresh Recordset takes
    // its place. This happens before the chart number is checked, so an unknown number renews it
    // too.
    if (ctx_.RsHoja.IsOpen()) ctx_.RsHoja.Close();
    ctx_.RsHoja = w_.Data2.TieneRecordset() ? w_.Data2.Recordset().Clone() : ado::Recordset();
    ctx_.SaltaRedibujo = false;
    const int n = ctx_.TipoGrafica;
    const EntradaGrafica* e = EntradaDe(n);
    if (!e) return;

    const QList<VentanaGrafica*> abiertas = Abiertas();
    std::vector<GraficaAbierta> vistas;
    for (VentanaGrafica* g : abiertas) vistas.push_back({g->Tag, g->ColAbs});
    // `vistas` is filled in step with `abiertas`, so the index returned is valid for both.
    const int i = VentanaReusada(vistas, n, c, ctx_.Poder.Monitor);
    if (i >= 0) {
        VentanaGrafica* g = abiertas[i];
        // Set before Muestra, because the window found may have been showing another
        // characteristic, as in monitor mode or for a single-instance chart.
        g->ColAbs = int16_t(c);
        g->Muestra();
        AlFrente(g->Ventana());
        return;
    }
    if (e->Inst == Instancias::Modal) {
        if (const auto* f = tabla_.BuscaModal(n)) {
            // The sheet is opened again afterwards; its data selection's filter and chosen
            // columns stay those it had before.
            const QString filtro = ctx_.SeleData.Filtro, columnas = ctx_.SeleData.Columnas;
            (*f)(ctx_, &w_);
            if (w_.Hoja.Abre) {
                w_.Hoja.Abre();
                ctx_.SeleData.Filtro = filtro;
                ctx_.SeleData.Columnas = columnas;
                if (ctx_.ExpandeColumnas) ctx_.ExpandeColumnas(ctx_);
            }
        }
        return;
    }
    const auto* f = tabla_.BuscaNueva(n);
    if (!f) return;
    VentanaGrafica* g = (*f)(ctx_, &w_, n);
    if (!g) return;
    // `Tag` and `ColAbs` are what VentanaReusada compares on the next request; without them the
    // window would not be found and a second one would be made.
    g->Tag = int16_t(n);
    g->ColAbs = int16_t(c);
    // An empty sub-type in the table leaves the value the maker gave.
    if (*e->TipGra) g->TipGra = QString::fromLatin1(e->TipGra);
    ColocaBajoBarras(g->Ventana(), &w_);
    g->Muestra();
    AlFrente(g->Ventana());
}

void AlFrente(QWidget* w) {
    if (!w) return;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

void Lanzador::BotonGraf_Click(int n) {
    try {
        Refresca();
        ctx_.TipoGrafica = n;
        int c = 0;
        if (w_.ColumnaCaracteristica(&c)) MuestraGraf(c);
    } catch (const std::exception&) {
    }
}

// Unlike a chart button, this does not reread the grid, and exceptions reach the caller.
void Lanzador::MGrafUsu_Click(int n) {
    ctx_.TipoGrafica = n;
    int c = 0;
    if (w_.ColumnaCaracteristica(&c)) MuestraGraf(c);
}

void Lanzador::ActualizaG() {
    if (!ctx_.Poder.Monitor || ctx_.RenglonNuevo) return;
    // Each round overwrites `TipoGrafica`, which afterwards holds the last chart shown.
    // MuestraPrincipal has to follow the loop because MuestraGraf activates the windows it shows.
    for (int i : GraficasMonitor(ctx_.MascaraGraficas, kBotonesGrafica)) {
        ctx_.TipoGrafica = i;
        int c = 0;
        if (w_.ColumnaCaracteristica(&c)) MuestraGraf(c);
    }
    MuestraPrincipal();
}

// The reread comes before the redraws. An exception at any step ends the rest, including bringing
// the main window to the front.
void Lanzador::ActualizaT() {
    try {
        Refresca();
        for (QWidget* v : w_.VentanasAbiertas()) {
            if (auto* g = dynamic_cast<VentanaGrafica*>(v)) g->Muestra();
            else v->show();
        }
        MuestraPrincipal();
    } catch (const std::exception&) {
    }
}

CursorHoja CursorDeHoja(KSTRMain& w) {
    CursorHoja c;
    if (!w.Data2.TieneRecordset()) return c;
    ado::Recordset& rs = w.Data2.Recordset();
    c.Filas = rs.RecordCount();
    // `Filas` is already set here, so a caller on the add-new row still gets the row count. These
    // tests must precede the reads below, which need a current row.
    if (w.Table2->EnFilaNueva() || rs.Eof() || rs.Bof() || rs.EditMode() == ado::adEditAdd) return c;
    c.N = rs.Value("N").toLongLong();
    const QVariant& f = rs.Value("FECHA");
    // The date may arrive as a date value or as text; text goes through FechaDeTexto.
    c.Fecha = f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString());
    return c;
}

// The result points into `ctx`, so it must not outlive it, and writes through those pointers
// change the context. `Monitor` is a copy taken at the time of the call.
EntornoRango EntornoRangoDe(KstrContexto& ctx) {
    EntornoRango e;
    e.ui = ctx.ui;
    e.Lang = &ctx.Lang;
    e.Cnx = &ctx.Cnx;
    e.Hoja = &ctx.Hoja;
    e.SeleData = &ctx.SeleData;
    e.Monitor = ctx.Poder.Monitor;
    e.SaltaRedibujo = &ctx.SaltaRedibujo;
    return e;
}

void RegistraLanzador(VentanasPrograma& v) {
    // Wraps a method taking a number as a window operation. The launcher is looked up on each
    // call, so registering may come before Adjunta; a window without a launcher makes the
    // operation do nothing.
    auto con = [](void (Lanzador::*f)(int)) {
        return [f](QWidget* w, int i) {
            if (Lanzador* l = Lanzador::De(w)) (l->*f)(i);
        };
    };
    v.RegistraAccion(op::MuestraGraf, con(&Lanzador::MuestraGraf));
    v.RegistraAccion(op::BotonGraf, con(&Lanzador::BotonGraf_Click));
    v.RegistraAccion(op::MGrafUsu, con(&Lanzador::MGrafUsu_Click));
    v.RegistraAccion(op::ActualizaG, [](QWidget* w, int) {
        if (Lanzador* l = Lanzador::De(w)) l->ActualizaG();
    });
    v.RegistraAccion(op::ActualizaT, [](QWidget* w, int) {
        if (Lanzador* l = Lanzador::De(w)) l->ActualizaT();
    });
}

}  // namespace kstr
