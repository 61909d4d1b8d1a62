/*
 * Runs a report window from its controls to a finished HTML page. Preparar_Click stores the chosen
 * language, has HazReporte build the page, saves the settings, and only after success passes the
 * path to Muestra and then Envia. HazReporte drives the derived report through Puede, Columnas,
 * ConColumna and Cuerpo, and reports its own exceptions, so callers see only true or false.
 * RutaReporte links the steps: it names the page to show and the one to delete next.
 */
#include "reports/ReporteHoja.h"

#include "charts/MarcoGrafica.h"
#include "core/output/Encabezado.h"
#include "core/output/FuenteImpresion.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/SeleDato.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "reports/FilasHoja.h"
#include "reports/Mail.h"
#include "reports/ReportesHojaProc.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

ReporteHoja::ReporteHoja(KstrContexto& ctx, KSTRMain& principal, const char* nombre, int tablaTitulo)
    : DialogoHoja(ctx, principal, nombre), tabla_(tablaTitulo) {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, tablaTitulo));
    ColAbs = CaracteristicaActual(principal);
    auto* capa = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    FrameRango = new QGroupBox(l.T(0, 0), this);
    auto* cr = new QVBoxLayout(FrameRango);
    cmdRango = new QPushButton(l.T(1, 0), FrameRango);
    cmdRango->setObjectName("cmdRango");
    cr->addWidget(cmdRango);
    cr->addStretch();
    FrameIdioma = new QGroupBox(l.T(7, 0), this);
    auto* ci = new QVBoxLayout(FrameIdioma);
    ListIdioma = new QListWidget(FrameIdioma);
    ListIdioma->setObjectName("ListIdioma");
    ListaIdiomas(*ListIdioma, l, ctx.GrafParm.IdiomaGraf);
    ListIdioma->setMaximumHeight(130);
    ci->addWidget(ListIdioma);
    arriba->addWidget(FrameRango);
    arriba->addWidget(FrameIdioma);
    capa->addLayout(arriba);
    Propias = new QVBoxLayout;
    capa->addLayout(Propias);
    auto* botones = new QHBoxLayout;
    Letra = new QPushButton(this);
    Letra->setObjectName("Letra");
    Preparar = new QPushButton(l.T(2, 2), this);
    Preparar->setObjectName("Preparar");
    Preparar->setDefault(true);
    botones->addWidget(Letra);
    botones->addStretch();
    botones->addWidget(Preparar);
    capa->addLayout(botones);
    // A stored font that cannot be read does not stop the window from opening; the default font is
    // used instead.
    try {
        LeeFuente(ctx.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};
    }
    MuestraFuente(Fuente, *Letra);
    connect(cmdRango, &QPushButton::clicked, this, [this] {
        SeleDato d(ctx_, this);
        d.exec();
    });
    connect(Letra, &QPushButton::clicked, this, [this] {
        if (!EligeFuente(*ctx_.ui, Fuente)) return;
        try {
            // The chosen font already holds for this window, so a failed save is reported and the
            // button is still updated.
            GrabaFuente(ctx_.Cnx, windowTitle(), Fuente);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError(objectName() + ". Letra_Click.", e), mb::Exclamation);
        }
        MuestraFuente(Fuente, *Letra);
    });
    connect(Preparar, &QPushButton::clicked, this, &ReporteHoja::Preparar_Click);
    // Both hooks are set here so that a caller can replace them after construction. Envia looks at
    // ctx_.AbreMail when it is called, so a handler installed later is still used.
    Muestra = [this](const QString& r) { ViewDocumento(r, ctx_.Lang, *ctx_.ui); };
    Envia = [this](const QString& r) {
        if (ctx_.AbreMail) ctx_.AbreMail(r);
        else MuestraMail(ctx_, this, r);
    };
    Coloca(600, 3000);
}

ReporteHoja::~ReporteHoja() { BorraReporte(RutaReporte, ctx_.Cnx.DirDatos); }

void ReporteHoja::closeEvent(QCloseEvent* e) {
    BorraReporte(RutaReporte, ctx_.Cnx.DirDatos);
    // With the path cleared, the destructor's own BorraReporte call returns at once.
    RutaReporte.clear();
    DialogoHoja::closeEvent(e);
}

int ReporteHoja::Idioma() const {
    // With no row selected currentRow is -1, which gives 0 and falls back to language 1.
    const int i = ListIdioma->currentRow() + 1;
    return i >= 1 && i <= 7 ? i : 1;
}

QString ReporteHoja::Texto(int item, int tabla) const { return ctx_.Lang.Texto(Idioma(), item, tabla); }

void ReporteHoja::Preparar_Click() {
    // Set before the page is made, and saved below even when no page results, so the language
    // choice outlives a refused or failed report.
    ctx_.GrafParm.IdiomaGraf = int16_t(Idioma());
    bool hecho = false;
    {
        PunteroOcupado ocupado(*ctx_.ui);
        hecho = HazReporte();
    }
    // The report language and a report's own choices stay in the chart settings file.
    try {
        GrabaConf(ctx_);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". GrabaConf.", e), mb::Exclamation);
    }
    if (!hecho) return;
    if (Muestra) Muestra(RutaReporte);
    if (Envia) Envia(RutaReporte);
}

bool ReporteHoja::HazReporte() {
    // Asked before the old page is deleted, so a refusal leaves the previous page and its path as
    // they were.
    if (!Puede()) return false;
    BorraReporte(RutaReporte, ctx_.Cnx.DirDatos);
    // The path is stored before the file is opened. A page left half written by a later failure is
    // therefore still known, and the next make or the closing window removes it.
    RutaReporte = ArchivoReporte(ctx_.Cnx.DirDatos, windowTitle(), ctx_.Hora().Ahora());
    QFile archivo(RutaReporte);
    ado::Connection cnx;
    ado::Recordset rs;
    try {
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ErrorVB(75, archivo.errorString(), objectName());
        QTextStream f(&archivo);
        f.setGenerateByteOrderMark(true);
        const bool filas = AbreFilasHoja(ctx_, &w_, ColAbs, Columnas(), cnx, rs);
        // Stands in when ColAbs points at no column; it is a named object because c is a reference
        // that must stay valid through the heading call.
        const ColCarac vacia;
        const ColCarac& c = ColAbs >= 1 && ColAbs <= ctx_.Hoja.NumColumnas() ? ctx_.Hoja.Columnas[size_t(ColAbs)] : vacia;
        if (!HeadRepo(f, Fuente, Texto(0, tabla_), ConColumna(), RutaReporte, SeleccionDe(ctx_, Texto(0, tabla_)),
                      ColumnaDe(c), ctx_.SeleData, ctx_.Lang, Idioma(), *ctx_.ui))
            return false;
        // CierraPagina closes the table that Cuerpo left open, while PaginaVacia ends a page on
        // which no table was begun.
        if (filas) {
            Cuerpo(f, rs);
            CierraPagina(f);
        } else {
            PaginaVacia(f, ctx_.Lang.T(27, 27));
        }
        // Pushes the buffered text to disk; the file itself closes on return, before
        // Preparar_Click hands its path on.
        f.flush();
        return true;
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". VaciaHoja.", e) + "\n" + RutaReporte, mb::Critical);
        return false;
    }
}

}  // namespace kstr

#include "reports/RHoja.h"
#include "reports/RPareto.h"
#include "reports/RepoXSR.h"

namespace kstr {

namespace {
template <class V>
void Registra(VentanasPrograma& v, const QString& nombre) {
    // The window is built afresh at each opening and lives until exec returns, so nothing typed in
    // it carries over except what was saved. Without a main window the request does nothing.
    v.Registra(nombre, [](KstrContexto& ctx, const QString&) {
        KSTRMain* w = VentanaPrincipal();
        if (!w) return;
        V d(ctx, *w);
        d.exec();
    });
}
}  // namespace

void RegistraReportesHoja(VentanasPrograma& v) {
    Registra<RHoja>(v, "RHoja");
    Registra<RepoXSR>(v, "RepoXSR");
    Registra<RPareto>(v, "RPareto");
}

}  // namespace kstr
