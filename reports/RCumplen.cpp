/*
 * Lays out the form with scope, period, filter and critical levels, and runs the compliance report
 * from it. The base constructor creates the controls and wires the three scope buttons, but leaves
 * Preparar for the derived window to connect. Preparar_Click checks the minimum, turns the
 * controls into a request through Pedido, hands it to cumplen::Cumplimiento with an open work
 * connection, and then sets up the preview over the work database. Pedido also writes to the
 * context's data selection, so pressing the button changes state that other windows share.
 */
#include "reports/RCumplen.h"

#include "analysis/capability/DialHabi.h"
#include "analysis/capability/DialHabiProc.h"
#include "analysis/capability/HabilColProc.h"
#include "charts/ControlesOpciones.h"
#include "core/db/BaseDatos.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "reports/PreviewCR9.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

// Grid rows 5 to 8 stay empty for the controls of a derived window, which reaches the grid through
// Raiz(). The cells beside the scope frame in row 1 are free too, because fraAmbito spans rows 0
// and 1 while fraFecha takes row 0 alone.
VentanaBrevia::VentanaBrevia(KstrContexto& ctx, const char* nombre, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    // Alcance_Click and Pedido pass this object name on to identify the window, so a derived class
    // has to give its own.
    setObjectName(nombre);
    setModal(true);
    const TablaIdioma& L = ctx.Lang;
    raiz_ = new QGridLayout(this);

    fraAmbito = Marco(this, "fraAmbito", L.T(3, 36));
    auto* g1 = new QGridLayout(fraAmbito);
    bFormato = Nuevo<QPushButton>(fraAmbito, "bFormato");
    bMaquina = Nuevo<QPushButton>(fraAmbito, "bMaquina");
    bProceso = Nuevo<QPushButton>(fraAmbito, "bProceso");
    g1->addWidget(bFormato, 0, 0);
    g1->addWidget(bMaquina, 1, 0);
    g1->addWidget(bProceso, 2, 0);

    fraFecha = Marco(this, "fraFecha", L.T(6, 0));
    auto* g2 = new QGridLayout(fraFecha);
    // The proposed period is the whole of yesterday by the context's clock: opened on a Tuesday,
    // it runs from Monday 0:00:00 to Monday 23:59:59.
    const QDateTime ayer(ctx.Hora().Ahora().date().addDays(-1), QTime(0, 0));
    auto fecha = [&](const char* n, const QDateTime& v) {
        auto* d = new QDateTimeEdit(v, fraFecha);
        d->setObjectName(n);
        d->setDisplayFormat("d/MM/yyyy H:mm:ss");
        d->setCalendarPopup(true);
        return d;
    };
    dtpFecI = fecha("dtpFecI", ayer);
    dtpFecF = fecha("dtpFecF", QDateTime(ayer.date(), QTime(23, 59, 59)));
    g2->addWidget(Nuevo<QLabel>(fraFecha, "lblInicial", L.T(7, 36)), 0, 0);
    g2->addWidget(dtpFecI, 0, 1);
    g2->addWidget(Nuevo<QLabel>(fraFecha, "lblFinal", L.T(8, 36)), 1, 0);
    g2->addWidget(dtpFecF, 1, 1);
    opFabricacion = Nuevo<QRadioButton>(fraFecha, "opFabricacion", QString::fromUtf8("Fabricación"));
    opCaducidad = Nuevo<QRadioButton>(fraFecha, "opCaducidad", "Caducidad");
    // The two buttons exclude each other because they share a parent, so Pedido needs to read
    // opCaducidad alone.
    opFabricacion->setChecked(true);
    g2->addWidget(opFabricacion, 2, 0);
    g2->addWidget(opCaducidad, 2, 1);

    auto* lblFilt = Nuevo<QLabel>(this, "lblFilt", L.T(3, 0));
    auto* lblColu = Nuevo<QLabel>(this, "lblColu", L.T(4, 0));
    Filt = Nuevo<QLineEdit>(this, "Filt", ctx.SeleData.Filtro.trimmed());
    Colu = Nuevo<QLineEdit>(this, "Colu", ctx.SeleData.Columnas.trimmed());
    Filt->setMaxLength(80);
    Colu->setMaxLength(80);

    fraNivel = Marco(this, "fraNivel", L.T(22, 37));
    auto* g3 = new QHBoxLayout(fraNivel);
    const int textos[] = {0, 25, 24, 23};   // Menor, Mayor, Crítica
    // Counts down so that the critical box stands leftmost. The index is the level itself, which
    // leaves element 0 of chkNivel null; loops over the array must start at 1.
    for (int i = 3; i >= 1; --i) {
        chkNivel[size_t(i)] = Nuevo<QCheckBox>(fraNivel, QString("chkNivel_%1").arg(i).toLatin1().constData(),
                                               L.T(textos[i], 37));
        chkNivel[size_t(i)]->setChecked(true);
        g3->addWidget(chkNivel[size_t(i)]);
    }

    Preparar = Nuevo<QPushButton>(this, "Preparar", L.T(2, 2));
    Preparar->setDefault(true);
    Label4 = Nuevo<QLabel>(this, "Label4");
    Label4->setMinimumWidth(360);

    raiz_->addWidget(fraAmbito, 0, 0, 2, 1);
    raiz_->addWidget(fraFecha, 0, 1, 1, 2);
    raiz_->addWidget(lblFilt, 2, 0);
    raiz_->addWidget(Filt, 2, 1, 1, 2);
    raiz_->addWidget(lblColu, 3, 0);
    raiz_->addWidget(Colu, 3, 1, 1, 2);
    raiz_->addWidget(fraNivel, 4, 0, 1, 3);
    raiz_->addWidget(Preparar, 9, 2);
    raiz_->addWidget(Label4, 10, 0, 1, 3);

    connect(bFormato, &QPushButton::clicked, this, [this] { Alcance_Click("FORMA"); });
    connect(bMaquina, &QPushButton::clicked, this, [this] { Alcance_Click("MAQUI"); });
    connect(bProceso, &QPushButton::clicked, this, [this] { Alcance_Click("PRODU"); });
    CaptionsAlcance();
}

// The captions carry the size of the scope, so this has to run again after each change of it. A
// count of 0 is passed on as 1.
void VentanaBrevia::CaptionsAlcance() {
    const TablaIdioma& L = ctx_.Lang;
    bFormato->setText(TextoAlcance(L, 4, std::max(1, ctx_.NumFormatos())));
    bMaquina->setText(TextoAlcance(L, 5, std::max(1, ctx_.NumMaquinas())));
    bProceso->setText(TextoAlcance(L, 6, std::max(1, ctx_.NumProductos())));
}

// `tipo` is the catalogue code of the button pressed. The captions are refreshed whether or not
// the choice changed anything.
void VentanaBrevia::Alcance_Click(const QString& tipo) {
    EligeAlcance(ctx_, this, tipo, QString(objectName()) + ".");
    CaptionsAlcance();
}

// Stores the controls in the data selection first and then builds the request from it, so both
// hold the same period and texts. The levels, the expiry choice and the language go into the
// request alone.
cumplen::PedidoRecorrido VentanaBrevia::Pedido(int idioma) {
    SeleDataRec& s = ctx_.SeleData;
    s.FechaIni = dtpFecI->dateTime();
    s.FechaFin = dtpFecF->dateTime();
    s.Filtro = Filt->text().trimmed();
    s.Columnas = Colu->text().trimmed();
    // The hook is optional. It must run after s.Columnas is set and before p.Columnas is copied,
    // so that the request carries whatever the hook leaves in the selection.
    if (ctx_.ExpandeColumnas) ctx_.ExpandeColumnas(ctx_);

    cumplen::PedidoRecorrido p;
    p.Formatos = ctx_.ListaFormatos;
    p.Maquinas = ctx_.ListaMaquinas;
    p.Productos = ctx_.ListaProductos;
    // The adjustment against the current format, machine and product works on the request's lists,
    // not on those of the context.
    AjustaAlcance(p.Formatos, ctx_.Formato);
    AjustaAlcance(p.Maquinas, ctx_.Maquina);
    AjustaAlcance(p.Productos, ctx_.Producto);
    p.Inicio = s.FechaIni;
    p.Fin = s.FechaFin;
    p.Caducidad = opCaducidad->isChecked();
    p.Filtro = s.Filtro;
    p.Columnas = s.Columnas;
    for (size_t i = 1; i <= 3; ++i) p.Nivel[i] = chkNivel[i]->isChecked();
    p.Idioma = idioma;
    p.Ventana = objectName();
    return p;
}

// ---------------------------------------------------------------------------------------

RCumplen::RCumplen(KstrContexto& ctx, QWidget* parent) : VentanaBrevia(ctx, "RCumplen", parent) {
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 37) + " Cumplimiento");
    auto* fraIdioma = Marco(this, "fraIdioma", L.T(7, 0));
    auto* gi = new QGridLayout(fraIdioma);
    lstIdioma = Nuevo<QListWidget>(fraIdioma, "lstIdioma");
    lstIdioma->setMaximumHeight(110);
    gi->addWidget(lstIdioma, 0, 0);
    ListaIdiomas(*lstIdioma, L, ctx.GrafParm.IdiomaGraf);
    auto* lblMinimo = Nuevo<QLabel>(this, "lblMinimo", L.T(21, 37));
    txtMinimo = Nuevo<QLineEdit>(this, "txtMinimo", "1");
    txtMinimo->setMaxLength(6);
    chkTotalTipo = Nuevo<QCheckBox>(this, "chkTotalTipo", "Totales por Tipo");
    chkTotalTipo->setChecked(true);
    // Fills the places the base layout keeps free: row 1 under the period, and rows 5 and 6 above
    // the button.
    Raiz()->addWidget(fraIdioma, 1, 1, 1, 2);
    Raiz()->addWidget(lblMinimo, 5, 0);
    Raiz()->addWidget(txtMinimo, 5, 1);
    Raiz()->addWidget(chkTotalTipo, 6, 1, 1, 2);
    connect(Preparar, &QPushButton::clicked, this, [this] { Preparar_Click(); });
    dtpFecI->setFocus();
}

// Runs in two stages: the counting, inside the try block, and the preview, which is reached only
// when the counting ended without an exception. A minimum outside 0 to 999999 stops it before the
// data selection is touched.
void RCumplen::Preparar_Click() {
    if (!CampoEnRango(ctx_, txtMinimo, ctx_.Lang.T(21, 37), 0, 999999, false)) return;
    // List rows count from 0 and languages from 1, so row 2 is language 3. With no row selected
    // currentRow() is -1, which gives 0 and falls back to the program language.
    int idioma = lstIdioma->currentRow() + 1;
    if (idioma < 1 || idioma > 7) idioma = ctx_.Lang.Idioma;
    cumplen::PedidoCumplen p;
    p.Recorrido = Pedido(idioma);
    p.Minimo = txtMinimo->text().toDouble();
    p.TotalTipo = chkTotalTipo->isChecked();

    cumplen::ResultadoCumplen r;
    try {
        ado::Connection work;
        if (!OpenDBOK(ctx_.Cnx.StrCnxWork, work, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        EntornoHoja e = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
        e.Avance = [this](const QString& t) {
            Label4->setText(t);
            // Lets the progress label repaint during the long walk. User input is held back, since
            // a second click on Preparar would otherwise start another run inside this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // Lives until the end of the try block, so it is already destroyed when the catch block
        // shows its message.
        PunteroOcupado ocupado(*ctx_.ui);
        r = cumplen::Cumplimiento(p, e, work);
        // Closed before the preview is set up, which reads the work database through its own
        // settings.
        work.Close();
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError("RCumplen. Preparar_Click.", x));
        return;
    }
    Label4->clear();

    cumplen::RegistraBR5();
    PreviewCR9 v(ctx_, this);
    v.TipoCnx = kJet4;
    v.Reporte = ctx_.Cnx.DirConf + "Brevia/BR5.RPT";
    v.DataSource = ctx_.Dir.DirPrograma + "KSTRWORK.MDB";
    v.Password = ctx_.Cnx.ClaveBD;
    v.FormulaNom[1] = "{@PERIODO}";
    v.FormulaVal[1] = cumplen::FormulaPeriodo(ctx_.Lang, idioma, p.Recorrido.Inicio, p.Recorrido.Fin, *ctx_.ui);
    v.FormulaNom[2] = "{@COMPA}";
    v.FormulaVal[2] = ctx_.NombreEmpresa;
    if (r.Recorrido.Incompleto) {
        // A walk cut short is never shown as the whole report.
        v.FormulaNom[3] = "{@TITU3}";
        v.FormulaVal[3] = "\"" + cumplen::TextoIncompleto() + "\"";
    }
    v.SortCampo1 = "BR5.Caracteristica";
    v.SortDir1 = "+";
    v.HabilitarPrint = v.HabilitarExport = true;
    v.setWindowTitle(windowTitle());
    // With the hook set, the preview is loaded but not shown, and the hook is called only if
    // loading succeeds.
    if (MuestraVista) {
        if (v.Carga()) MuestraVista(v);
    } else {
        v.Muestra();
    }
}

void RegistraRCumplen(VentanasPrograma& v) {
    v.Registra("RCumplen", [](KstrContexto& ctx, const QString&) {
        // The window can live on the stack because exec() does not return until it is closed. The
        // mode text is not used.
        RCumplen w(ctx, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
