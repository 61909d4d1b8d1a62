/*
 * Runs three customer reports from one dialog class whose controls depend on the report kind.
 * Preparar_Click copies the inputs into the shared ctx_.SeleData, Escribe computes the lines from
 * there and writes them to a file, and MuestraVista opens the preview on that file. SeleData, the
 * scope lists and the languages live in the context and so carry over between windows, while the
 * font and the report path belong to the window. The period must be in SeleData before Escribe
 * runs, and reporte_ must name a written file before the preview opens. That file is temporary and
 * is deleted after the preview, on closing and on destruction.
 */
#include "reports/InformesCliente.h"

#include "analysis/capability/DialHabi.h"
#include "core/output/FuenteImpresion.h"
#include "mainwin/Contexto.h"
#include "mainwin/RutinasVentana.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "reports/CalendarioCliente.h"
#include "reports/MarcoAlcance.h"
#include "reports/PaginaVista.h"
#include "reports/Preview.h"
#include "reports/RIndicesProc.h"
#include "reports/RTarimasProc.h"
#include "reports/RTonelajeProc.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kstr {

namespace {

// The title is also the key under which the constructor and Letra_Click read and save the print
// font, so a changed text here no longer finds the font stored under the old one.
QString TituloDe(InformeCliente::Tipo t) {
    switch (t) {
    case InformeCliente::Tipo::Tonelaje: return QStringLiteral("Reporte de Tonelaje");
    case InformeCliente::Tipo::Indices: return QStringLiteral("Indices de Cumplimiento");
    case InformeCliente::Tipo::Tarimas: break;
    }
    return QString::fromUtf8("Disposición de Tarimas");
}

// Gives the dialog its object name, which also serves as the prefix of error messages and as the
// place name passed to the report units.
const char* NombreDe(InformeCliente::Tipo t) {
    switch (t) {
    case InformeCliente::Tipo::Tonelaje: return "RTonelaje";
    case InformeCliente::Tipo::Indices: return "RIndices";
    case InformeCliente::Tipo::Tarimas: break;
    }
    return "RTarimas";
}

// Names a control and returns the same pointer with its own type, so that creating, naming and
// assigning fit in one expression.
template <class W>
W* Con(W* w, const char* nombre) {
    w->setObjectName(nombre);
    return w;
}

// Characters per line and lines per page of the preview's sheet in the report's font.
MedidasPagina MedidasVista(const FuenteVentana& f, int paso) {
    MedidasPagina m{};
    const QPageSize hoja(QPageSize::Letter);
    const QSizeF p = hoja.size(QPageSize::Point);
    // The rendered image is dropped: the page is drawn only to get an output object on which the
    // font can be measured. The font must be set before MedidasHoja is called, or the sheet would
    // be measured in another font. The result leaves the lambda through m.
    rep::ImagenPagina(p.width(), p.height(), 100, [&](ObjSalida& o) {
        rep::PreparaSalida(o);
        o.FontName = f.FuenteFont;
        o.FontSize = f.FuentePtos;
        o.FontBold = f.FuenteNegr;
        o.FontItalic = f.FuenteItal;
        m = MedidasHoja(&o, paso, 5);
    });
    return m;
}

}  // namespace

// Builds only the controls the kind needs: scope buttons and the date basis for Indices and
// Tarimas, year and week for Tonelaje and Indices, limits for Indices, dates and columns for
// Tarimas. The others stay null, so later code must test the pointer or Clase before using them.
InformeCliente::InformeCliente(KstrContexto& ctx, Tipo tipo, const QString& ordenado, QWidget* parent)
    : QDialog(parent), Clase(tipo), Ordenado(ordenado), ctx_(ctx) {
    setObjectName(NombreDe(tipo));
    setWindowTitle(TituloDe(tipo));
    const TablaIdioma& l = ctx.Lang;
    // Takes the text from the language table and falls back to the given default when the table
    // has an empty one.
    auto T = [&l](int item, int tabla, const QString& d) {
        const QString t = l.T(item, tabla);
        return t.isEmpty() ? d : t;
    };
    auto* capa = new QVBoxLayout(this);
    // Fills a group with two radio buttons and stores them in the members passed by reference.
    // Sharing the group as parent makes them exclusive, and checking the first means that one is
    // selected from the start.
    auto opcion = [](QGroupBox* g, QRadioButton*& a, const char* na, const QString& ta, QRadioButton*& b,
                     const char* nb, const QString& tb) {
        auto* c = new QHBoxLayout(g);
        a = Con(new QRadioButton(ta, g), na);
        b = Con(new QRadioButton(tb, g), nb);
        a->setChecked(true);
        c->addWidget(a);
        c->addWidget(b);
        return g;
    };
    if (tipo != Tipo::Tonelaje) {
        auto* ambito = Con(new QGroupBox(T(3, 36, QString::fromUtf8("Ámbito")), this), "FrameAmbito");
        auto* ca = new QHBoxLayout(ambito);
        bFormato = Con(new QPushButton(ambito), "bFormato");
        bMaquina = Con(new QPushButton(ambito), "bMaquina");
        bProceso = Con(new QPushButton(ambito), "bProceso");
        for (QPushButton* b : {bFormato, bMaquina, bProceso}) {
            // Push buttons in a dialog take the Enter key when focused; turning this off keeps
            // Enter for Preparar.
            b->setAutoDefault(false);
            ca->addWidget(b);
        }
        capa->addWidget(ambito);
        connect(bFormato, &QPushButton::clicked, this, [this] { EligeAmbito("FORMA"); });
        connect(bMaquina, &QPushButton::clicked, this, [this] { EligeAmbito("MAQUI"); });
        connect(bProceso, &QPushButton::clicked, this, [this] { EligeAmbito("PRODU"); });
    }
    auto* periodo = Con(new QGroupBox(tipo == Tipo::Tarimas ? T(6, 0, "Fechas") : QString::fromUtf8("Período"), this),
                        "FramePeriodo");
    auto* cp = new QGridLayout(periodo);
    if (tipo == Tipo::Tarimas) {
        // The range starts as the whole of the previous day, from 0:00:00 to 23:59:59. Opened on
        // the 1st of March, it offers the last day of February.
        const QDate ayer = ctx.Hora().Ahora().date().addDays(-1);
        dtpFecI = Con(new QDateTimeEdit(QDateTime(ayer, QTime(0, 0)), periodo), "dtpFecI");
        dtpFecF = Con(new QDateTimeEdit(QDateTime(ayer, QTime(23, 59, 59)), periodo), "dtpFecF");
        cp->addWidget(new QLabel(T(7, 36, "Desde"), periodo), 0, 0);
        cp->addWidget(dtpFecI, 0, 1);
        cp->addWidget(new QLabel(T(8, 36, "Hasta"), periodo), 1, 0);
        cp->addWidget(dtpFecF, 1, 1);
        for (QDateTimeEdit* d : {dtpFecI, dtpFecF}) {
            d->setDisplayFormat("d/MM/yyyy H:mm:ss");
            d->setCalendarPopup(true);
        }
    } else {
        // Year and week come from the same result, so the two boxes start as a matching pair.
        const cli::SemanaRol s = cli::SemanaDe(ctx.Hora().Ahora().date());
        txtAno = Con(new QLineEdit(QString::number(s.Anio), periodo), "txtAno");
        txtSemana = Con(new QLineEdit(QString::number(s.Semana), periodo), "txtSemana");
        // The limits restrict the length only, not the characters; the text goes to PeriodosRol as
        // typed.
        txtAno->setMaxLength(4);
        txtSemana->setMaxLength(2);
        cp->addWidget(new QLabel(QString::fromUtf8("Año"), periodo), 0, 0);
        cp->addWidget(txtAno, 0, 1);
        cp->addWidget(new QLabel("Semana", periodo), 1, 0);
        cp->addWidget(txtSemana, 1, 1);
        for (QLineEdit* e : {txtAno, txtSemana}) {
            e->setAlignment(Qt::AlignCenter);
            e->setMaximumWidth(80);
        }
    }
    if (tipo != Tipo::Tonelaje) {
        auto* g = new QGroupBox(periodo);
        g->setFlat(true);
        cp->addWidget(opcion(g, opFabricacion, "opFabricacion", QString::fromUtf8("Fabricación"), opCaducidad,
                             "opCaducidad", "Caducidad"),
                      2, 0, 1, 2);
    }
    capa->addWidget(periodo);
    // Tarimas works on a free date range, so it gets no weekly or monthly choice and TipoM stays
    // null there.
    if (tipo != Tipo::Tarimas)
        capa->addWidget(opcion(Con(new QGroupBox(T(1, 37, "Tipo"), this), "FrameTipo"), TipoS, "TipoS", "Semanal",
                               TipoM, "TipoM", "Mensual"));
    if (tipo == Tipo::Indices)
        capa->addWidget(opcion(Con(new QGroupBox(QString::fromUtf8("Límites"), this), "FrameLimites"), opLimAmar,
                               "opLimAmar", "de Control", opLimRojo, "opLimRojo", QString::fromUtf8("Especificación")));
    auto* campos = new QGridLayout;
    // Starts from the filter in the shared SeleData, which a run of any of these windows
    // overwrites, so the last filter used is offered again.
    Filt = Con(new QLineEdit(ctx.SeleData.Filtro.trimmed(), this), "Filt");
    Filt->setMaxLength(80);
    campos->addWidget(new QLabel(T(3, 0, "Filtro") + ":", this), 0, 0);
    campos->addWidget(Filt, 0, 1);
    if (tipo == Tipo::Tarimas) {
        // The columns start from this fixed list at each opening, unlike the filter.
        Colu = Con(new QLineEdit("1-3,23", this), "Colu");
        Colu->setMaxLength(80);
        campos->addWidget(new QLabel(T(4, 0, "Columnas") + ":", this), 1, 0);
        campos->addWidget(Colu, 1, 1);
    }
    capa->addLayout(campos);
    // Shows the progress text while Escribe runs. Tarimas uses another object name for the same
    // member.
    Label4 = Con(new QLabel(this), tipo == Tipo::Tarimas ? "Label3" : "Label4");
    capa->addWidget(Label4);
    auto* botones = new QHBoxLayout;
    Letra = Con(new QPushButton(this), "Letra");
    Letra->setAutoDefault(false);
    Preparar = Con(new QPushButton(T(2, 2, "Preparar"), this), "Preparar");
    Preparar->setDefault(true);
    botones->addWidget(Letra);
    botones->addStretch();
    botones->addWidget(Preparar);
    capa->addLayout(botones);
    // The caption must already be set here, because it is the key of the stored font. A failed
    // read does not stop the window from opening; it goes on with a default-built font.
    try {
        LeeFuente(ctx.Cnx, windowTitle(), Fuente);
    } catch (const std::exception&) {
        Fuente = FuenteVentana{};
    }
    MuestraFuente(Fuente, *Letra);
    // The scope buttons were created without text and get it here.
    Captions();
    connect(Letra, &QPushButton::clicked, this, &InformeCliente::Letra_Click);
    connect(Preparar, &QPushButton::clicked, this, &InformeCliente::Preparar_Click);
    setMinimumWidth(520);
}

// Covers a dialog destroyed without passing through done. The deletion is called from several
// places with the same member, so it must accept a path that is empty or already gone.
InformeCliente::~InformeCliente() { cli::BorraArchivoReporte(reporte_, ctx_.Cnx.DirDatos); }

void InformeCliente::done(int r) {
    cli::BorraArchivoReporte(reporte_, ctx_.Cnx.DirDatos);
    QDialog::done(r);
}

// Writes each scope button's text with the size of its list. An empty list is shown as 1, so no
// formats gives (1) and three formats give (3). The three buttons are created together, so testing
// one is enough for the kind that has none.
void InformeCliente::Captions() {
    if (!bFormato) return;
    const TablaIdioma& l = ctx_.Lang;
    auto boton = [&](QPushButton* b, int item, const QString& d, qsizetype n) {
        const QString t = l.T(item, 36);
        b->setText((t.isEmpty() ? d : t) + " (" + QString::number(std::max<qsizetype>(1, n)) + ")");
    };
    boton(bFormato, 4, "Formatos", ctx_.ListaFormatos.size());
    boton(bMaquina, 5, QString::fromUtf8("Máquinas"), ctx_.ListaMaquinas.size());
    boton(bProceso, 6, "Productos", ctx_.ListaProductos.size());
}

// Opens the scope picker for one of the three lists and refreshes the button texts afterwards
// without asking for a result, since the list sizes may have changed.
void InformeCliente::EligeAmbito(const QString& tipo) {
    EligeAlcance(ctx_, this, tipo, QString(objectName()) + ".");
    Captions();
}

// Cancelling the font choice leaves everything as it was. If saving fails, the user is told, but
// the chosen font still applies to this window and its next report.
void InformeCliente::Letra_Click() {
    if (!EligeFuente(*ctx_.ui, Fuente)) return;
    try {
        GrabaFuente(ctx_.Cnx, windowTitle(), Fuente);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". Letra_Click.", e), mb::Exclamation);
    }
    MuestraFuente(Fuente, *Letra);
}

// Hands over both the chosen lists and the context's current format, machine and product. It is
// worked out anew at each run, so the latest choice of the scope buttons counts.
AlcanceInforme InformeCliente::Alcance() const {
    return AlcanceDe(ctx_.ListaFormatos, ctx_.ListaMaquinas, ctx_.ListaProductos, ctx_.Formato, ctx_.Maquina,
                     ctx_.Producto);
}

QStringList InformeCliente::Apertura() const { return cli::LineasApertura(Fuente, ctx_.NombreEmpresa); }

// Dates follow the language in GrafParm.IdiomaGraf, the same one Escribe uses for the words around
// them.
QString InformeCliente::Fecha(const QDateTime& d) const { return FecLang(d, ctx_.GrafParm.IdiomaGraf, *ctx_.ui); }

// Collects the report in memory and touches the files only at the end, so an exception during the
// calculation leaves reporte_ unchanged. A run that finds no format still writes its file and
// returns true; false means that no report file could be created.
bool InformeCliente::Escribe() {
    const int idioma = ctx_.GrafParm.IdiomaGraf;
    const TablaIdioma& l = ctx_.Lang;
    auto T = [&](int item, int tabla) { return l.Texto(idioma, item, tabla); };
    cli::EntornoCliente e;
    e.Hoja = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
    // Events are processed so that the label repaints during a long run. User input is held back,
    // otherwise a second press of Preparar could start another run inside this one.
    e.Hoja.Avance = [this](const QString& t) {
        Label4->setText(t);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A pointer, not a copy: the report units work on the same selection that Preparar_Click has
    // just filled.
    e.SeleData = &ctx_.SeleData;
    // TipoM is null for Tarimas, which therefore counts as not monthly.
    const bool mensual = TipoM && TipoM->isChecked();
    QStringList lineas = Apertura();
    // The headings of Tonelaje and Indices take their dates from the first period, so the list
    // must hold at least one for those kinds.
    const std::vector<cli::Ventana> periodos = cli::VentanasDe(ctx_.SeleData, mensual);
    const QString del = T(1, 10), al = T(2, 10);
    if (Clase == Tipo::Tonelaje) {
        const cli::PasoTonelaje t = cli::PasaTonelaje(e, periodos, idioma, objectName());
        lineas << "Reporte de Tonelaje.  " + del + " " + Fecha(periodos[0].Inicio) + " " + al + " " +
                      Fecha(periodos[0].Fin) + "."
               << QString();
        // Without a format the report consists of its opening and heading lines alone.
        if (t.HayFormato)
            lineas << cli::SeccionTonelaje({cli::kTonelaje, t.Descripcion, ctx_.SeleData.Filtro, ctx_.SeleData.Columnas,
                                            mensual},
                                           periodos, t.Tabla, t.ConMaquina);
    } else if (Clase == Tipo::Indices) {
        // The tonnage pass has to come first, because its table is an input of HabiliProc.
        const cli::PasoTonelaje t = cli::PasaTonelaje(e, periodos, idioma, objectName());
        cli::PedidoIndices p;
        const AlcanceInforme a = Alcance();
        p.Formatos = a.Formatos, p.Maquinas = a.Maquinas, p.Productos = a.Productos;
        p.Periodos = periodos;
        p.Mensual = mensual;
        p.Caducidad = opCaducidad->isChecked();
        p.Limites = opLimRojo->isChecked() ? cli::LimitesIndice::Especificacion : cli::LimitesIndice::Control;
        p.Idioma = idioma;
        p.DirDatos = ctx_.Cnx.DirDatos;
        p.Lugar = objectName();
        const cli::ResultadoIndices r = cli::HabiliProc(e, p, t.Tabla);
        lineas << "Indices de Cumplimiento."
               << "Semana " + txtSemana->text().trimmed() + ". " + del + " " + Fecha(periodos[0].Inicio) + " " + al + " " +
                      Fecha(periodos[0].Fin) + "."
               << QString() << r.Lineas;
        // The warnings are joined into one message, and the report is still written.
        if (!r.Avisos.isEmpty()) ctx_.ui->Mensaje(r.Avisos.join("\n"), mb::Exclamation);
        if (!r.HayFormato) ctx_.ui->MensajeTemporal(l.T(1, 26), mb::Exclamation, 3);
    } else {
        cli::PedidoTarimas p;
        const AlcanceInforme a = Alcance();
        p.Formatos = a.Formatos, p.Maquinas = a.Maquinas, p.Productos = a.Productos;
        p.Desde = ctx_.SeleData.FechaIni, p.Hasta = ctx_.SeleData.FechaFin;
        p.Caducidad = opCaducidad->isChecked();
        // The same order goes to the data pass and to the layout of the body, so lines and
        // grouping agree.
        p.Orden = cli::OrdenDe(Ordenado);
        p.Idioma = idioma;
        p.Lugar = objectName();
        const cli::ResultadoTarimas r = cli::BitacoProc(e, p);
        // The language is held within 1 to 7 before it serves as an index: 0 reads entry 1 and 9
        // reads entry 7.
        const QString desc = ctx_.DescEstacion[size_t(std::clamp(idioma, 1, 7))];
        cli::TextosTarimas x{QString::fromUtf8("Disposición de Tarimas.  ") + del + " " + Fecha(p.Desde) + " " + al +
                                 " " + Fecha(p.Hasta) + ".",
                             ctx_.Estacion, desc, r.Formato, r.DescFormato, ctx_.SeleData.Filtro, ctx_.SeleData.Columnas};
        lineas << cli::CuerpoTarimas(x, p.Orden, r.Lineas);
        if (!r.HayFormato) ctx_.ui->MensajeTemporal(l.T(1, 26), mb::Exclamation, 3);
    }
    Label4->clear();
    // The member is about to be overwritten and is the window's only record of the earlier file,
    // so that file must be deleted first.
    cli::BorraArchivoReporte(reporte_, ctx_.Cnx.DirDatos);
    // For Tarimas the spaces are taken out of the user name, so "ANA RUIZ" becomes "ANARUIZ". This
    // works on a copy, because remove changes the string in place and ctx_.Usuario must stay as it
    // is.
    reporte_ = cli::NuevoArchivoReporte(ctx_.Cnx.DirDatos, Clase == Tipo::Tarimas ? QString(ctx_.Usuario).remove(' ')
                                                                                   : ctx_.Usuario,
                                        ctx_.Hora().SegundosDelDia());
    if (reporte_.isEmpty()) {
        ctx_.ui->Mensaje(QString::fromUtf8("No se puede escribir el reporte en %1.").arg(ctx_.Cnx.DirDatos),
                         mb::Exclamation);
        return false;
    }
    cli::GrabaReporte(reporte_, lineas);
    return true;
}

// Moves the inputs into SeleData, writes the report and shows it. An exception from any of these
// steps ends in one message, and the deletion at the end still runs.
void InformeCliente::Preparar_Click() {
    try {
        if (Clase == Tipo::Tarimas) {
            ctx_.SeleData.FechaIni = dtpFecI->dateTime();
            ctx_.SeleData.FechaFin = dtpFecF->dateTime();
            ctx_.SeleData.Columnas = Colu->text().trimmed();
        } else {
            // The path is put together by plain joining, so DirConf has to end with a separator.
            const QString rol = ctx_.Cnx.DirConf + "Brevia/ROL.TXT";
            // PeriodosRol turns year and week into the periods kept in SeleData. When it returns
            // false the run stops here, before the filter is stored or a file is written.
            if (!cli::PeriodosRol(rol, txtAno->text(), txtSemana->text(), TipoM->isChecked(), ctx_.SeleData, *ctx_.ui))
                return;
        }
        ctx_.SeleData.Filtro = Filt->text().trimmed();
        bool hecho = false;
        {
            // The inner block ends the busy pointer before the preview opens; otherwise it would
            // stay on while the user reads the report.
            PunteroOcupado ocupado(*ctx_.ui);
            hecho = Escribe();
        }
        if (hecho) MuestraVista();
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError(objectName() + ". Preparar_Click.", e), mb::OK);
    }
    // Relies on Muestra returning only after the preview has closed, as the preview works on this
    // file.
    cli::BorraArchivoReporte(reporte_, ctx_.Cnx.DirDatos);
}

// Measures the sheet in the report's own font and passes the characters per line and lines per
// page on, so a font change alters the paging of the next preview.
void InformeCliente::MuestraVista() {
    const MedidasPagina m = MedidasVista(Fuente, Clase == Tipo::Tarimas ? 9 : 10);
    Preview p(ctx_, this);
    p.PrevCxH = m.caracteres;
    p.PrevRxH = m.renglones;
    p.PrevGlp = reporte_;
    p.PrevTit = windowTitle();
    // The hook is optional, and it runs after the preview's fields are filled so that it sees
    // their final values.
    if (AntesDeVista) AntesDeVista(p);
    p.Muestra();
}

// Each opening builds a new dialog on the stack and blocks in exec until it closes, so nothing but
// the context carries over. Only RTarimas uses the second argument, as its order; the other two
// ignore it.
void RegistraInformesCliente(VentanasPrograma& v) {
    v.Registra("RTonelaje", [](KstrContexto& ctx, const QString&) {
        InformeCliente w(ctx, InformeCliente::Tipo::Tonelaje, QString(), QApplication::activeWindow());
        w.exec();
    });
    v.Registra("RIndices", [](KstrContexto& ctx, const QString&) {
        InformeCliente w(ctx, InformeCliente::Tipo::Indices, QString(), QApplication::activeWindow());
        w.exec();
    });
    v.Registra("RTarimas", [](KstrContexto& ctx, const QString& orden) {
        InformeCliente w(ctx, InformeCliente::Tipo::Tarimas, orden, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
