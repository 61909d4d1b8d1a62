/*
 * Runs the router's window: it starts and stops polling, lets one clock read at a time, and shows,
 * checks and stores the values. A minute timer or a clock button queues a clock, and CorreCola
 * drains the queue through the reader chosen for the router's kind. LabelLee takes a value and its
 * keys from hidden labels, compares it with the limits in Canales, adds a monitor line and passes
 * accepted values to GrabaKSTR. Form_Load must run before polling is started. The start button's
 * caption and ctx_.Sondeando describe the same state and have to change together.
 */
#include "routers/TavRuteador.h"

#include "routers/CanalRuteador.h"
#include "routers/ConfigRuteador.h"

#include "routers/LecturaProc.h"
#include "routers/LectorDDE.h"
#include "routers/LectorExcel.h"
#include "routers/LectorSQL.h"

#include "acquisition/station/Tav.h"
#include "core/db/Conexion.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace kstr {

namespace {
QPushButton* Boton(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    return b;
}
QLabel* Etiqueta(QWidget* padre, const QString& nombre) {
    auto* l = new QLabel(padre);
    l->setObjectName(nombre);
    l->hide();   // they hand values from the readers to the monitor line
    return l;
}
}  // namespace

// Builds the widgets and wires them; no database is opened until Form_Load. Reader, writer and
// channel editor are callable members filled in here, and the code that uses them checks for an
// empty one first.
TavRuteador::TavRuteador(RuteadorContexto& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), proc_(ctx), relojes_(ctx.Datos.modelo->numRelojes) {
    const DatosRuteador& d = ctx.Datos;
    setObjectName(d.ventana);
    setWindowTitle(d.tituloDiseno);
    resize(1100, 620);

    auto* capa = new QVBoxLayout(this);
    auto* relojes = new QHBoxLayout;
    const int n = d.modelo->numRelojes;
    // Clock numbers serve as indexes, so element 0 stays null and loops over these vectors start
    // at 1.
    bReloj.assign(size_t(n) + 1, nullptr);
    Reloj.assign(size_t(n) + 1, nullptr);
    for (int i = 1; i <= n; ++i) {
        bReloj[size_t(i)] = Boton(this, "bReloj" + QString::number(i), QString::number(i));
        bReloj[size_t(i)]->setFixedWidth(40);
        // Disabled until the start of polling finds a channel that uses this clock.
        bReloj[size_t(i)]->setEnabled(false);
        connect(bReloj[size_t(i)], &QPushButton::clicked, this, [this, i] { bReloj_Click(i); });
        relojes->addWidget(bReloj[size_t(i)]);
        auto* t = new QTimer(this);
        t->setObjectName("Reloj" + QString::number(i));
        // One tick a minute, which makes the interval a number of minutes: a clock with interval 5
        // falls due on its fifth tick. The timer is not started here.
        t->setInterval(60000);
        connect(t, &QTimer::timeout, this, [this, i] { Reloj_Timer(i); });
        Reloj[size_t(i)] = t;
    }
    relojes->addStretch(1);
    cmdAbre = Boton(this, "cmdAbre", "Iniciar");
    cmdConf = Boton(this, "cmdConf", "Configurar");
    bArchConf = Boton(this, "bArchConf", "TavConf2012.mdb");
    for (QPushButton* b : {cmdAbre, cmdConf, bArchConf}) relojes->addWidget(b);
    capa->addLayout(relojes);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    DBGrid1 = new DBGrid;
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->PonInteraccion(ctx.ui);
    DBGrid1->PonPermiteAgregar(false);
    SSTab1->addTab(DBGrid1, "Canales");
    auto* monitor = new QWidget;
    auto* capaMonitor = new QVBoxLayout(monitor);
    const QFont fija = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lblHead = new QLabel(monitor);
    lblHead->setObjectName("lblHead");
    lblHead->setFont(fija);
    txtGraba = new QPlainTextEdit(monitor);
    txtGraba->setObjectName("txtGraba");
    txtGraba->setFont(fija);
    txtGraba->setReadOnly(true);
    txtGraba->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The filter sees the box being shown, the moment to refill it with lines noted while it was
    // hidden.
    txtGraba->installEventFilter(this);
    capaMonitor->addWidget(lblHead);
    capaMonitor->addWidget(txtGraba, 1);
    SSTab1->addTab(monitor, "Monitor");
    capa->addWidget(SSTab1, 1);
    lblDato = Etiqueta(this, "lblDato");
    lblFormato = Etiqueta(this, "lblFormato");
    lblMaquina = Etiqueta(this, "lblMaquina");
    lblProducto = Etiqueta(this, "lblProducto");
    lblControl = Etiqueta(this, "lblControl");

    // A cell being edited holds back the buttons that act on the current row; moving to
    // another row gives them back while polling is stopped.
    DBGrid1->AntesEditarColumna = [this](int, int, bool&) {
        cmdConf->setEnabled(false);
        cmdAbre->setEnabled(false);
    };
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo anterior, int) {
        // While polling runs, or during the wait after the channel editor, moving between rows
        // must not enable the buttons again.
        if (ctx_.Sondeando || esperando_) return;
        if (DBGrid1->Marcador() != anterior) {
            cmdConf->setEnabled(true);
            cmdAbre->setEnabled(true);
        }
    };
    connect(cmdConf, &QPushButton::clicked, this, &TavRuteador::cmdConf_Click);
    connect(cmdAbre, &QPushButton::clicked, this, &TavRuteador::cmdAbre_Click);
    GrabaKSTR = [this](const Medida& m) { return kstr::GrabaKSTR(ctx_, m, QDateTime::currentDateTime()); };
    switch (d.tipo) {
    // The comma makes the Excel and SQL readers report true, so CorreCola starts their clock again
    // after the read. The DDE reader returns its own verdict, and false leaves its clock stopped.
    case TipoRuteador::Excel: Lector = [this](int n) { return LeeRelojExcel(*this, ctx_, n), true; }; break;
    case TipoRuteador::SQL: Lector = [this](int n) { return LeeRelojSQL(*this, ctx_, n), true; }; break;
    case TipoRuteador::DDE: Lector = [this](int n) { return LeeRelojDDE(*this, ctx_, n); }; break;
    }
    EditorCanal = [this](int puerto) {
        CanalRuteador editor(ctx_, proc_.CadenaData1(), puerto, this);
        if (editor.Form_Load()) editor.exec();
    };
    connect(bArchConf, &QPushButton::clicked, this, &TavRuteador::bArchConf_Click);
}

// The grid is a child widget, deleted by the base class after the members are gone. Detaching it
// first keeps it from reaching a source inside proc_ that no longer exists.
TavRuteador::~TavRuteador() { DBGrid1->PonFuente(nullptr); }

void TavRuteador::Form_Load() {
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    const QString titulo = ctx_.T(0);
    // The title shows the first and third parts of the version: 2.1.7 appears as "v.2.7".
    setWindowTitle((titulo.isEmpty() ? ctx_.Datos.tituloDiseno : titulo) + " v." + QString::number(v.majorVersion()) +
                   "." + QString::number(v.microVersion()));
    const auto anchos = AnchosClave(ctx_.Datos, ctx_.Dir.BaseConf);
    // LabelLee reads these six widths back for the monitor line, so they must be in place before
    // the first reading.
    std::copy(anchos.begin(), anchos.end(), ctx_.AnchoClave.begin());
    Reinicia();
    // The configuration database must open; its answer does not stop the start. A password
    // typed for the grid's database serves here too.
    if (ctx_.Cnx.TipoCnx == kJet4)
        ctx_.Cnx.StrCnxConf = PonItemCnx(ctx_.Cnx.StrCnxConf, "Jet OLEDB:Database Password", ctx_.Cnx.ClaveBD);
    ado::Connection prueba;
    OpenDBOK(ctx_, ctx_.Cnx.StrCnxConf, prueba);
    prueba.Close();
}

void TavRuteador::Reinicia() {
    // When the load reports false, the window keeps its present texts, source and columns.
    if (!proc_.Reinicia()) return;
    const DatosRuteador& d = ctx_.Datos;
    bArchConf->setText(TavRuteadorProc::NombreArchivo(ctx_.RutaConfTav));
    cmdAbre->setText(ctx_.T(ctx_.Sondeando ? 3 : 2));
    cmdConf->setText(ctx_.T(4));
    SSTab1->setTabText(0, ctx_.T(5));
    SSTab1->setTabText(1, ctx_.T(6));
    lblHead->setText(ctx_.T(7));
    // The source goes in before ColumnasGrid, which looks up its fields.
    DBGrid1->PonFuente(&proc_.Fuente(), true);
    ColumnasGrid();
    if (d.consejosReloj)
        for (int i = 1; i < int(bReloj.size()); ++i) bReloj[size_t(i)]->setToolTip(ctx_.T(8) + " " + QString::number(i));
    AplicaEstado();
}

void TavRuteador::ColumnasGrid() {
    // The router's columns in their order, with their captions and widths; then any other
    // field of the query under its own name.
    FuenteFilas* f = DBGrid1->Fuente();
    // The columns are rebuilt from nothing, so calling this again after a new query leaves no
    // duplicates. It needs a source in the grid.
    DBGrid1->QuitaColumnas();
    QSet<int> puestos;
    for (const ColumnaRuteador& c : ctx_.Datos.columnas) {
        const int campo = f->IndiceCampo(c.campo);
        // A field the query does not return is left out.
        if (campo < 0) continue;
        puestos.insert(campo);
        Columna& col = DBGrid1->AgregaColumna(c.item >= 0 ? ctx_.T(c.item) : f->NombreCampo(campo), f->NombreCampo(campo));
        if (c.oculta) col.PonVisible(false);
        else if (c.ancho > 0) col.PonAncho(c.ancho);
    }
    for (int campo = 0; campo < f->Campos(); ++campo)
        if (!puestos.contains(campo)) DBGrid1->AgregaColumna(f->NombreCampo(campo), f->NombreCampo(campo));
}

void TavRuteador::AplicaEstado() { DBGrid1->PonPermiteEditar(!ctx_.Sondeando); }

void TavRuteador::cmdConf_Click() {
    ado::Recordset* rs = proc_.RsConfig();
    if (!rs || DBGrid1->Fila() < 0) return;   // no current row: nothing to set up
    const DatosRuteador& d = ctx_.Datos;
    if (!EditorCanal) {
        const QString editor = d.tipo == TipoRuteador::Excel ? "ExcelCanal" : d.tipo == TipoRuteador::SQL ? "SQLCanal" : "DDECanal";
        ctx_.ui->Mensaje(ctx_.TextoO(0, 90, "This version of the program does not include the window %1 yet.").arg(editor),
                         mb::Information);
        return;
    }
    // The grid counts rows from 0, the recordset from 1.
    const QVariant puerto = rs->ValorEn(DBGrid1->Fila() + 1, rs->IndiceCampo("PUERT"));
    // Taken before the reload, which puts new rows in the grid, and captured by value for the
    // delayed call.
    const MarcadorNulo marcador = DBGrid1->Marcador();
    EditorCanal(puerto.toInt());
    // The busy pointer for a while after the editor; the clocks and the window go on.
    esperando_ = true;
    ctx_.ui->Ocupado(true);
    cmdConf->setEnabled(false);
    // With the window as context object, the delayed call is dropped if the window is destroyed
    // before the time is up.
    QTimer::singleShot(kEsperaEditorMs, this, [this, marcador] {
        ctx_.ui->Ocupado(false);
        esperando_ = false;
        cmdConf->setEnabled(true);
        const int fila = DBGrid1->Fila();
        try {
            Reinicia();
        } catch (const FinEstacion& f) {
            // Caught here because an exception must not leave a handler called by Qt's event loop;
            // the loop is ended with the station's status instead.
            QCoreApplication::exit(f.estado);
            return;
        }
        // Without a usable bookmark the same row number is chosen, held to the last row: row 7 in
        // a grid that now has 5 rows becomes 4. An empty grid gives -1.
        if (!marcador || !DBGrid1->PonMarcador(marcador)) DBGrid1->PonFila(std::min(fila, DBGrid1->Filas() - 1));
    });
}

// The inner block destroys the dialog before the grid is loaded again.
void TavRuteador::bArchConf_Click() {
    {
        ConfigRuteador elige(ctx_, this);
        elige.exec();
    }
    // Whichever way it closed, the channels of the database named first now.
    try {
        Reinicia();
    } catch (const FinEstacion& f) {
        QCoreApplication::exit(f.estado);
    }
}

// The grid is detached while the query changes, so it does not hold the source during the change.
// Attaching it again calls for new columns, as the two views may differ in their fields.
void TavRuteador::MuestraVista(const QString& consulta) {
    DBGrid1->PonFuente(nullptr);
    proc_.Vista(consulta);
    DBGrid1->PonFuente(&proc_.Fuente(), true);
    ColumnasGrid();
}

// One button both starts and stops. Starting goes from channels and limits to clock intervals and
// timers, and last to the running view; stopping disables the clocks and returns to the stopped
// view. An error at any step ends in the message at the bottom.
void TavRuteador::cmdAbre_Click() {
    const DatosRuteador& d = ctx_.Datos;
    Interaccion& ui = *ctx_.ui;
    PunteroOcupado ocupado(ui);
    // Emptied in both directions. On a start TomaCanales counts on finding entry 0 alone; after a
    // stop LabelLee finds no channel for a late value.
    Canales.Vacia();
    // The caption decides the direction, so it must still be exactly the text that was set from
    // item 2.
    const bool inicia = cmdAbre->text() == ctx_.T(2);
    try {
        if (inicia) {
            AvisosDelSondeo.clear();
            for (int n = 1; n < int(bReloj.size()); ++n) MuestraReloj(n, false);
            // The snapshot is made first; TomaCanales and later LabelLee work on its rows.
            proc_.CopiaCanales();
            if (ado::Recordset* rs = proc_.RsCanales())
                TomaCanales(d, *rs, [this](ado::Connection& c) {
                    QString cadena = ctx_.Cnx.StrCnxConf;
                    return OpenDBOK(ctx_, cadena, c);
                }, Canales);
            // Set after the channels were taken, so a failure there leaves polling stopped. An
            // error further down is reported with polling on, and the button then serves to stop
            // it.
            ctx_.Sondeando = true;
            cmdAbre->setText(ctx_.T(3));
            cmdConf->setEnabled(false);
            AplicaEstado();
            // ConnStr works on a copy, which leaves the shared connection settings as they are.
            ConexionRec jet = ctx_.Cnx;
            QString cadena = ConnStr(jet, kJet4, BuscaArchivo(ctx_.RutaConfTav));
            ado::Connection tav;
            OpenDBOK(ctx_, cadena, tav);
            ado::Recordset rs;
            rs.Open(ConsultaRelojes(d), tav);
            // The query gives a row per channel, so a clock can come up several times; its last
            // row sets the interval, and start() on a running timer just begins its minute again.
            for (; !rs.Eof(); rs.MoveNext()) {
                const int n = rs.Value("RELOJ").toInt();
                // Checked before the number is used as an index into the buttons and timers.
                if (n < 1 || n > relojes_.Numero()) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range", "kstr");
                bReloj[size_t(n)]->setEnabled(true);
                const QVariant inter = rs.Value("INTER");
                // A null interval clears the one from an earlier start. The button works all the
                // same, and the timer CorreCola starts after such a read counts ticks that never
                // fall due.
                relojes_.PonIntervalo(n, inter.isNull() ? std::nullopt : std::optional<double>(inter.toDouble()));
                if (!inter.isNull() && inter.toDouble() > 0) Reloj[size_t(n)]->start();
            }
            rs.Close();
            tav.Close();
            MuestraVista(ConsultaEnMarcha(d));
        } else {
            // A read in progress is not cut short; CorreCola sees Sondeando false afterwards and
            // leaves the timer off. Tick counts are kept: a clock with interval 5 stopped at 3
            // falls due on the second tick after the next start.
            for (size_t n = 1; n < Reloj.size(); ++n) {
                bReloj[n]->setEnabled(false);
                Reloj[n]->stop();
            }
            cmdAbre->setText(ctx_.T(2));
            cmdConf->setEnabled(true);
            ctx_.Sondeando = false;
            AplicaEstado();
            MuestraVista(ConsultaCanales(d));
        }
    } catch (const std::exception& e) {
        const auto* vb = dynamic_cast<const ErrorVB*>(&e);
        // Like ComoErrorVB, but an error without a number is given the program's name as its
        // source.
        const ErrorVB error = vb ? *vb : ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), d.programa);
        const QString texto = d.ventana + ". cmdAbre.\n\n" + QString::number(error.Numero()) + ".- " + error.Descripcion();
        // Zero seconds means a box that waits for the user, as in the DDE router; Excel's closes
        // after 5 seconds and SQL's after 6.
        if (d.segundosError > 0) ui.MensajeTemporal(texto, mb::Critical, d.segundosError);
        else ui.Mensaje(texto, mb::Critical);
    }
}

void TavRuteador::Reloj_Timer(int n) {
    // Tic comes first so that the tick is counted in any case; the clock is queued when due, and
    // nothing more happens if it already waits.
    if (relojes_.Tic(n) && relojes_.Encola(n)) CorreCola();
}

// A click leaves the tick count alone, so a manual read does not replace the next scheduled one.
void TavRuteador::bReloj_Click(int n) {
    if (relojes_.Encola(n)) CorreCola();
}

void TavRuteador::CorreCola() {
    // A tick or a click that comes while a read runs (a message box lets the timers fire)
    // waits for it.
    if (relojes_.Leyendo) return;
    // Clocks queued during a read are taken by this same loop, because the nested call returns at
    // once. The loop ends when the queue is empty.
    while (const auto n = relojes_.Siguiente()) {
        relojes_.Leyendo = true;
        QTimer* t = Reloj[size_t(*n)];
        // Stopped for the length of the read, so a slow reader does not pile up ticks of its own
        // clock.
        t->stop();
        bool sigue = true;
        try {
            if (Lector) sigue = Lector(*n);
        } catch (const FinEstacion& f) {
            // A database path that does not exist ends the DDE router (its message was shown).
            relojes_.Leyendo = false;
            QCoreApplication::exit(f.estado);
            return;
        }
        // Cleared before the verdict is looked at; left set, it would block later reads of every
        // clock.
        relojes_.Leyendo = false;
        // Its next minute begins when its read has ended (unless polling stopped meanwhile).
        if (!sigue) continue;
        // A read that went on removes the stopped mark. After a false verdict this is skipped: the
        // timer stays off and the mark stays until the clock is read again or polling starts.
        MuestraReloj(*n, false);
        if (ctx_.Sondeando && !terminando_) t->start();
    }
}

// Clock 3 shows as "3!" in bold red when stopped and as "3" otherwise. The normal tool tip appears
// just in routers that have clock tips, the stopped one in all three.
void TavRuteador::MuestraReloj(int n, bool detenido) {
    QPushButton* b = bReloj[size_t(n)];
    b->setStyleSheet(detenido ? QStringLiteral("QPushButton { color: #b00000; font-weight: bold; }") : QString());
    b->setText(detenido ? QString::number(n) + "!" : QString::number(n));
    b->setToolTip(detenido ? ctx_.TextoO(40, ctx_.Datos.tablaIdioma, "Clock stopped after a failure: its button or Start runs it again.")
                  : ctx_.Datos.consejosReloj ? ctx_.T(8) + " " + QString::number(n)
                                             : QString());
}

// Marks the button and notes the reason in the monitor, but does not stop the timer: CorreCola has
// done that, and a reader returning false keeps it so.
void TavRuteador::MarcaRelojDetenido(int reloj, int canal) {
    MuestraReloj(reloj, true);
    AnotaMonitor(LineaAviso(reloj, canal, ctx_.TextoO(40, ctx_.Datos.tablaIdioma, "Clock stopped after a failure: its button or Start runs it again.")));
}

// graba_ is the full record, with CR LF line ends; the box is a copy that ends its lines in LF
// alone.
void TavRuteador::AnotaMonitor(const QString& linea) {
    // Counting before and after gives the lines dropped: with 6 before and 6 after adding one, 6 +
    // 1 - 6 = 1 has gone.
    const qsizetype antes = graba_.count('\n');
    graba_ = AgregaLinea(graba_, linea, CapacidadGraba());
    // The box holds the same lines: those that went leave its top, the new one is added at
    // its end (the rest is not laid out again). A box that is not shown catches up when it is.
    const qsizetype idas = antes + 1 - graba_.count('\n');
    // Once the box is behind, lines go to graba_ alone until the refill, since an addition here
    // would leave a gap.
    if (monitorAtrasado_ || !txtGraba->isVisible()) {
        monitorAtrasado_ = true;
        return;
    }
    // No earlier line survives, or there was none: the box is set afresh.
    if (idas >= antes) {
        txtGraba->setPlainText(linea + "\n");
    } else {
        QTextCursor c(txtGraba->document());
        if (idas > 0) {
            c.movePosition(QTextCursor::Start);
            // A line is one block, so moving `idas` blocks from the start selects the dropped
            // lines with their breaks.
            c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, int(idas));
            c.removeSelectedText();
        }
        // The text ends in a line break, so the end is an empty block where the new line begins.
        c.movePosition(QTextCursor::End);
        c.insertText(linea + "\n");
    }
    // Paints at once, as a read can keep the event loop waiting.
    txtGraba->repaint();
}

int TavRuteador::CapacidadGraba() const {
    // Before the window has been laid out the box has its designed height.
    if (!isVisible()) return CapacidadMonitor(kAltoGrabaTwips);
    const int dpi = txtGraba->logicalDpiY() > 0 ? txtGraba->logicalDpiY() : 96;
    // Pixels become twips at 1440 to the inch: 400 pixels at 96 dpi are 6000 twips, which hold 28
    // lines.
    return CapacidadMonitor(txtGraba->height() * 1440.0 / dpi);
}

// `p` is the entry in Canales, not the channel number. The reader must have put the value and key
// replies in the hidden labels before calling. The steps are: find the channel's row, settle the
// keys, check the limits, note the line, then store.
void TavRuteador::LabelLee(int relox, int p) {
    const DatosRuteador& d = ctx_.Datos;
    const bool dde = d.tipo == TipoRuteador::DDE;
    // A DDE reply ends in CR LF; a key label shorter than that holds nothing.
    const auto Etiqueta = [dde](const QLabel* l) {
        const QString t = l->text();
        if (!dde) return t;
        // "AB" with CR LF gives "AB". Fewer than three characters count as no reply, and the key
        // is then taken from the channel's row.
        return t.size() < 3 ? QString() : t.left(t.size() - 2);
    };
    QString valor = lblDato->text();
    if (dde) valor.chop(2);
    // -1 stands for a position out of range or a channel without a clock; both end in the line
    // that says no configuration was found.
    const int canal = p >= 1 && p < int(Canales.FuenteDato.size()) && !Canales.FuenteDato[size_t(p)].Vacia()
                          ? Canales.FuenteDato[size_t(p)].Puerto
                          : -1;
    ado::Recordset* rs = proc_.RsCanales();
    bool hallado = false;
    if (rs && canal > 0 && !(rs->Eof() && rs->Bof())) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            if (rs->Value("PUERT").toInt() == canal) {
                hallado = true;
                break;
            }
    }
    QString linea;
    ClavesLectura k;
    bool fuera = false;
    if (!hallado) {
        // Without a channel number the line shows the position instead.
        linea = LineaSinCanal(relox, canal > 0 ? canal : p, valor);
    } else {
        const auto DeFila = [rs](const char* campo) { return rs->Value(campo).toString(); };
        const QString f = Etiqueta(lblFormato), m = Etiqueta(lblMaquina), pr = Etiqueta(lblProducto);
        // A key read by the router takes precedence over the one in the channel's row; operator
        // and characteristic come from the row alone.
        k = {DeFila("Opera"), f.isEmpty() ? DeFila("Forma") : f, m.isEmpty() ? DeFila("Maqui") : m,
             pr.isEmpty() ? DeFila("Produ") : pr, DeFila("Carac")};
        const double v = NumeroLectura(valor);
        // A found row means `p` is an entry with a clock, so its limits exist. The limits
        // themselves count as inside: with 5 and 10, 10 passes and 10.1 does not. A text with no
        // number counts as 0 and is judged as such.
        fuera = v < Canales.LimInf.at(size_t(p)) || v > Canales.LimSup.at(size_t(p));
        std::array<int, 6> anchos;
        std::copy_n(ctx_.AnchoClave.begin(), 6, anchos.begin());
        linea = LineaMonitor(relox, canal, QDateTime::currentDateTime(), k, anchos, valor, fuera);
        if (fuera) ctx_.ui->Beep();
    }
    AnotaMonitor(linea);
    // A value outside its limits is shown with its mark and a beep, but not stored.
    if (!hallado || fuera || !GrabaKSTR) return;
    const int codigo = GrabaKSTR({k.Forma, k.Maqui, k.Produ, k.Carac.trimmed(), {}, {}, k.Opera, valor, dde ? 3600.0 : 300.0});
    if (codigo == grabaRuteador::SinNumero) {
        // Not a number for a numeric column: said in the box, nothing stored.
        AnotaMonitor(LineaSinNumero(relox, canal, valor, ctx_.T(11)));
        return;
    }
    // Code 0 gives an empty text and so no message.
    const QString m = MensajeGrabacion(ctx_.Lang, d.tablaIdioma, codigo, canal, ctx_.Cnx.DirDatos, k.Forma, k.Maqui, k.Produ);
    if (m.isEmpty()) return;
    if (d.segundosAviso > 0) ctx_.ui->MensajeTemporal(m, mb::Exclamation, d.segundosAviso);
    else ctx_.ui->Mensaje(m, mb::Exclamation);
}

// The flag goes first: closeEvent then lets the window close, and a read still running does not
// start its timer again.
void TavRuteador::Termina() {
    terminando_ = true;
    for (size_t i = 1; i < Reloj.size(); ++i) Reloj[i]->stop();
    close();
}

bool TavRuteador::eventFilter(QObject* o, QEvent* e) {
    if (o == txtGraba && e->type() == QEvent::Show && monitorAtrasado_) {
        monitorAtrasado_ = false;
        // The refill comes from graba_, so lines that dropped out while the box was hidden do not
        // appear. The event is still passed on afterwards.
        txtGraba->setPlainText(QString(graba_).remove('\r'));
    }
    return QWidget::eventFilter(o, e);
}

void TavRuteador::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    raise();
    activateWindow();
}

// spontaneous() is true for a close that comes from the window system and false for close() called
// in the program, so Termina is not refused.
void TavRuteador::closeEvent(QCloseEvent* e) {
    // The Excel and SQL routers are not closed from the close box; the program or the
    // session ends them.
    if (ctx_.Datos.rehusaCierre && e->spontaneous() && !terminando_) {
        e->ignore();
        return;
    }
    // Only a close that is accepted gets here; a refused one must leave the grid its source, as
    // the window goes on working.
    DBGrid1->PonFuente(nullptr);
    QWidget::closeEvent(e);
}

}  // namespace kstr
