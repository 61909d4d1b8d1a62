/*
 * Puts together the shared dialog of the scope reports and drives one run from its buttons or from
 * the unattended start. The constructor lays out the widgets and wires the signals, and both ways
 * of running meet in BPreparar_Click, which packs scope, dates, language and font into an
 * EntornoInforme, has HazInforme run the derived window's report, then hands the page to Muestra
 * and Envia. The three scope lists, the selection and the report language live in the shared
 * context, so a change made here is seen outside the window. RutaReporte links one run to the next
 * and to closing, when the page is deleted. In unattended mode Activa must set the dates and scope
 * before BPreparar_Click.
 */
#include "reports/VentanaAlcance.h"

#include "common/SelForm.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/output/Encabezado.h"
#include "core/output/FuenteImpresion.h"
#include "mainwin/Arranque.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/SeleDato.h"
#include "platform/ErrorVB.h"
#include "reports/Mail.h"
#include "reports/ReportesHojaProc.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kstr {

VentanaAlcance::VentanaAlcance(KstrContexto& ctx, QWidget* padre, const QString& nombre, int tablaCaption)
    : QDialog(padre), ctx_(ctx), nombre_(nombre) {
    setObjectName(nombre);
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, tablaCaption));
    auto* capa = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    FrameAlcance = new QGroupBox(l.T(3, 36), this);
    auto* ca = new QVBoxLayout(FrameAlcance);
    auto boton = [&](QWidget* padreBoton, const char* objeto) {
        auto* b = new QPushButton(padreBoton);
        b->setObjectName(objeto);
        return b;
    };
    bFormato = boton(FrameAlcance, "bFormato");
    bMaquina = boton(FrameAlcance, "bMaquina");
    bProceso = boton(FrameAlcance, "bProceso");
    for (QPushButton* b : {bFormato, bMaquina, bProceso}) ca->addWidget(b);
    ca->addStretch();
    FrameSubgrupo = new QGroupBox(l.T(0, 0), this);
    auto* cs = new QVBoxLayout(FrameSubgrupo);
    bSelDato = boton(FrameSubgrupo, "bSelDato");
    bSelDato->setText(l.T(1, 0));
    cs->addWidget(bSelDato);
    cs->addStretch();
    FrameIdioma = new QGroupBox(l.T(7, 0), this);
    auto* ci = new QVBoxLayout(FrameIdioma);
    lstIdioma = new QListWidget(FrameIdioma);
    lstIdioma->setObjectName("lstIdioma");
    ListaIdiomas(*lstIdioma, l, ctx.GrafParm.IdiomaGraf);
    lstIdioma->setMaximumHeight(130);
    ci->addWidget(lstIdioma);
    arriba->addWidget(FrameAlcance);
    arriba->addWidget(FrameSubgrupo);
    arriba->addWidget(FrameIdioma);
    capa->addLayout(arriba);
    Propias = new QVBoxLayout;
    capa->addLayout(Propias);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    capa->addWidget(Label3);
    auto* botones = new QHBoxLayout;
    Letra = boton(this, "Letra");
    Letra->setText(l.T(1, 2));
    BPreparar = boton(this, "BPreparar");
    BPreparar->setText(l.T(2, 2));
    BPreparar->setDefault(true);
    botones->addWidget(Letra);
    botones->addStretch();
    botones->addWidget(BPreparar);
    capa->addLayout(botones);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    // Only an unattended window closes itself; the timer is started by Activa alone.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (Automatico()) close();
    });
    Captions();
    try {
        // The caption is the key the font is read and saved under, so the title must be set before
        // this. A failed read leaves the default font and the window still opens.
        LeeFuente(ctx.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};
    }
    MuestraFuente(Fuente, *Letra);

    connect(bFormato, &QPushButton::clicked, this, [this] { EligeAlcance("FORMA"); });
    connect(bMaquina, &QPushButton::clicked, this, [this] { EligeAlcance("MAQUI"); });
    connect(bProceso, &QPushButton::clicked, this, [this] { EligeAlcance("PRODU"); });
    connect(bSelDato, &QPushButton::clicked, this, [this] {
        SeleDato d(ctx_, this);
        d.exec();
    });
    connect(Letra, &QPushButton::clicked, this, [this] {
        // Cancelling changes nothing. When saving fails, the new font is still used for the
        // reports of this window.
        if (!EligeFuente(*ctx_.ui, Fuente)) return;
        try {
            GrabaFuente(ctx_.Cnx, windowTitle(), Fuente);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError(nombre_ + ". Letra_Click.", e), mb::Exclamation);
        }
        MuestraFuente(Fuente, *Letra);
    });
    connect(BPreparar, &QPushButton::clicked, this, [this] { BPreparar_Click(); });
    // Both functions are set before any run and may be replaced later. BPreparar_Click accepts
    // them empty: no Muestra shows nothing, and no Envia counts as sent.
    Muestra = [this](const QString& r) { ViewDocumento(r, ctx_.Lang, *ctx_.ui); };
    Envia = [this](const QString& r, const QString& para, bool automatico) {
        if (!automatico) {
            if (ctx_.AbreMail) ctx_.AbreMail(r);
            else MuestraMail(ctx_, this, r);
            return true;
        }
        Mail m(ctx_, this);
        m.Modo = "AUTO";
        m.Para = para;
        m.Content = "<Content1>";
        m.Adjunto = r;
        m.exec();
        return m.Enviado;
    };
    setMinimumWidth(520);
}

// Covers a window destroyed without passing through done(), which otherwise has already emptied
// the path.
VentanaAlcance::~VentanaAlcance() { BorraReporte(RutaReporte, ctx_.Cnx.DirDatos); }

void VentanaAlcance::Captions() {
    const TablaIdioma& l = ctx_.Lang;
    // An empty list counts as one, because the key of the open selection then stands for it: 0 or
    // 1 keys show "(1)", 3 keys show "(3)".
    auto cuenta = [](const QStringList& lista) { return QString::number(std::max<qsizetype>(1, lista.size())); };
    bFormato->setText(l.T(4, 36) + " (" + cuenta(ctx_.ListaFormatos) + ")");
    bMaquina->setText(l.T(5, 36) + " (" + cuenta(ctx_.ListaMaquinas) + ")");
    bProceso->setText(l.T(6, 36) + " (" + cuenta(ctx_.ListaProductos) + ")");
}

int VentanaAlcance::IdiomaInforme() const {
    // Rows count from 0 and languages from 1, so row 2 gives language 3. With no row selected
    // currentRow() is -1, which gives 0 and falls back to the program language held within 1 to 7.
    const int i = lstIdioma->currentRow() + 1;
    return i >= 1 && i <= 7 ? i : std::clamp(ctx_.Lang.Idioma, 1, 7);
}

void VentanaAlcance::EligeAlcance(const QString& tipo) {
    // A reference into the context, so SelForm works on the shared list itself. Any type other
    // than "FORMA" and "MAQUI" is taken as products.
    QStringList& lista = tipo == "FORMA" ? ctx_.ListaFormatos : tipo == "MAQUI" ? ctx_.ListaMaquinas : ctx_.ListaProductos;
    if (!Automatico()) {
        const QString& actual = tipo == "FORMA" ? ctx_.Formato : tipo == "MAQUI" ? ctx_.Maquina : ctx_.Producto;
        AjustaAlcance(lista, actual);
    }
    try {
        SelForm s(ctx_.CnxConf, ctx_.Lang, *ctx_.ui, lista, this);
        s.Tipo = tipo;
        s.Modo = Modo;
        s.exec();
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(nombre_ + ". SelForm.", e), mb::Exclamation);
    }
    Captions();
}

// Only records the result; closing is left to the timer.
void VentanaAlcance::Fin(int estado) { ctx_.EstadoModo = estado; }

bool VentanaAlcance::BPreparar_Click() {
    const bool automatico = Automatico();
    try {
        AntesDeInforme();
        ctx_.GrafParm.IdiomaGraf = int16_t(IdiomaInforme());
        ResultadoInforme r;
        {
            // The inner block ends this object's life before the page is shown or the mail window
            // opens.
            PunteroOcupado ocupado(*ctx_.ui);
            if (automatico && !ctx_.CnxConf.IsOpen() &&
                !OpenDBOK(ctx_.Cnx.StrCnxConf, ctx_.CnxConf, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) {
                Fin(salida::Error);
                return false;
            }
            // An interactive run takes the dates afresh at each press; an unattended one keeps
            // those Activa stored.
            if (!automatico) desde_ = ctx_.SeleData.FechaIni, hasta_ = ctx_.SeleData.FechaFin;
            EntornoInforme e;
            e.Hoja = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
            if (!automatico) {
                // A list of one key or none is the open selection's key.
                const AlcanceInforme a = AlcanceDe(ctx_.ListaFormatos, ctx_.ListaMaquinas, ctx_.ListaProductos,
                                                   ctx_.Formato, ctx_.Maquina, ctx_.Producto);
                // The adjusted lists go back to the context, so the button counts have to be
                // redrawn.
                ctx_.ListaFormatos = a.Formatos, ctx_.ListaMaquinas = a.Maquinas, ctx_.ListaProductos = a.Productos;
                Captions();
            }
            e.Alcance = {ctx_.ListaFormatos, ctx_.ListaMaquinas, ctx_.ListaProductos};
            e.DirDatos = ctx_.Cnx.DirDatos;
            e.Caption = windowTitle();
            e.Ahora = ctx_.Hora().Ahora();
            e.Desde = desde_, e.Hasta = hasta_;
            e.Filtro = ctx_.SeleData.Filtro;
            e.Columnas = ctx_.SeleData.Columnas;
            e.Idioma = IdiomaInforme();
            e.IdiomaPrograma = std::clamp(ctx_.Lang.Idioma, 1, 7);
            e.Fuente = Fuente;
            e.Empresa = ctx_.NombreEmpresa;
            // Still the page of the previous run: RutaReporte is replaced only after HazInforme
            // returns, so an exception leaves the old path for done() to delete.
            e.RutaAnterior = RutaReporte;
            e.Avance = [this](const QString& t) {
                Label3->setText(t);
                // Lets the label repaint during the run, while leaving out user input keeps a
                // second click from entering this method again.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            };
            const std::unique_ptr<InformeAlcance> informe = Informe();
            r = HazInforme(e, *informe);
        }
        RutaReporte = r.Ruta;
        if (!r.Escrito) {
            if (automatico) Fin(salida::Error);
            return false;
        }
        if (!automatico && Muestra) Muestra(RutaReporte);
        // The recipient comes from the command line only when unattended; interactively it is
        // passed empty.
        const bool enviado = !Envia || Envia(RutaReporte, automatico ? ParamComando(ctx_.Argumentos, 2) : QString(), automatico);
        if (automatico && !enviado) Fin(salida::Error);
        return enviado;
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(nombre_ + ". bPreparar_Click.", e), mb::OK);
        if (automatico) Fin(salida::Error);
        return false;
    }
}

void VentanaAlcance::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    raise();
    activateWindow();
    // A dialog can be shown more than once, for example after being restored, but the unattended
    // run must start once. The zero timer delays it until the event loop is running again, after
    // this event has been handled.
    if (activado_) return;
    activado_ = true;
    if (Automatico()) QTimer::singleShot(0, this, &VentanaAlcance::Activa);
}

void VentanaAlcance::Activa() {
    const QString letra = ParamComando(ctx_.Argumentos, 3);
    const FechasInforme f = FechasDesatendidas(ctx_.Hora().Ahora(), letra, ctx_.Turnos);
    // An unknown period letter is only logged; the run goes on with the dates returned.
    if (!f.LetraConocida) qWarning("%s: %s", qPrintable(nombre_), qPrintable(ctx_.Lang.T(31, 38).arg(letra)));
    desde_ = f.Desde, hasta_ = f.Hasta;
    Timer1->stop();
    Timer1->setInterval(5000);
    if (!ctx_.CnxConf.IsOpen() && !OpenDBOK(ctx_.Cnx.StrCnxConf, ctx_.CnxConf, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) {
        // The timer is started on this path too, otherwise the failed window would stay open with
        // nobody to close it.
        Fin(salida::Error);
        Timer1->start();
        return;
    }
    EligeAlcance("FORMA");
    EligeAlcance("MAQUI");
    EligeAlcance("PRODU");
    // The result can be ignored because a failure has already been recorded through Fin. Starting
    // the timer afterwards makes the 5 s count from the end of the run, mail included.
    BPreparar_Click();
    Timer1->start();
}

// Accepting, rejecting and closing the visible dialog all end here, the timer's close() among
// them. The path is cleared so that the destructor does not try to delete the same page again.
void VentanaAlcance::done(int r) {
    BorraReporte(RutaReporte, ctx_.Cnx.DirDatos);
    RutaReporte.clear();
    QDialog::done(r);
}

}  // namespace kstr
