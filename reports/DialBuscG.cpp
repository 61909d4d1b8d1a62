/*
 * Builds the modal search window, runs a search from its fields and keeps the answer in r_, from
 * which the log box, the grid and the workbook report are filled. Editing the text or the column
 * rewrites the filter box, and the search takes its condition from that box, not from the text.
 * The work runs in the interface thread and lets events through from its callbacks, so buscando_
 * bars a second search and detener_ carries a click on the stop button to the running one. The
 * report uses the last search that ended without an error, so a search has to come first.
 */
#include "reports/DialBuscG.h"

#include "analysis/capability/DialHabi.h"
#include "analysis/capability/DialHabiProc.h"
#include "analysis/capability/HabilColProc.h"
#include "charts/ControlesOpciones.h"
#include "core/db/LecturaCatalogo.h"
#include "core/output/Encabezado.h"
#include "core/stats/TablasEstadisticas.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"
#include "platform/office/Libro.h"
#include "reports/ImagenesLibro.h"
#include "reports/InformeLibro.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kstr {

DialBuscG::DialBuscG(KstrContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("DialBuscG");
    setModal(true);
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 68));
    auto* raiz = new QGridLayout(this);
    auto etiqueta = [&](const char* nombre, int item) { return Nuevo<QLabel>(this, nombre, L.T(item, 68)); };

    raiz->addWidget(etiqueta("Label1", 1), 0, 0);
    txtBuscar = Nuevo<QLineEdit>(this, "txtBuscar");
    txtBuscar->setMaxLength(30);
    raiz->addWidget(txtBuscar, 0, 1);
    raiz->addWidget(etiqueta("Label2", 2), 1, 0);
    cboCarac = Nuevo<QComboBox>(this, "cboCarac");
    cboCarac->setEditable(true);
    cboCarac->setInsertPolicy(QComboBox::NoInsert);
    raiz->addWidget(cboCarac, 1, 1);
    raiz->addWidget(etiqueta("Label3", 3), 2, 0);
    auto* fechas = new QHBoxLayout;
    // The loop walks the addresses of the two members, so each new control lands in its own
    // pointer, the start on the left and the end on its right.
    for (auto [d, nombre] : {std::pair{&dtpFecI, "dtpFecI"}, std::pair{&dtpFecF, "dtpFecF"}}) {
        *d = Nuevo<QDateTimeEdit>(this, nombre);
        (*d)->setDisplayFormat("d/MM/yyyy H:mm:ss");
        (*d)->setCalendarPopup(true);
        fechas->addWidget(*d);
    }
    raiz->addLayout(fechas, 2, 1);

    Frame3 = Marco(this, "Frame3", L.T(4, 68));
    auto* g3 = new QHBoxLayout(Frame3);
    bFormato = Nuevo<QPushButton>(Frame3, "bFormato");
    bMaquina = Nuevo<QPushButton>(Frame3, "bMaquina");
    bProceso = Nuevo<QPushButton>(Frame3, "bProceso");
    for (QPushButton* b : {bFormato, bMaquina, bProceso}) {
        // In a dialog a focused push button with autoDefault on takes Return for itself. With it
        // off, Return stays with the default button chosen further down.
        b->setAutoDefault(false);
        g3->addWidget(b);
    }
    raiz->addWidget(Frame3, 3, 0, 1, 2);

    txtFilter = Nuevo<QPlainTextEdit>(this, "txtFilter");
    txtFilter->setToolTip("Advanced Filter");
    txtFilter->setFixedHeight(fontMetrics().lineSpacing() * 3 + 12);
    raiz->addWidget(txtFilter, 4, 0, 1, 2);

    auto* botones = new QHBoxLayout;
    cmdBuscar = Nuevo<QPushButton>(this, "cmdBuscar", L.T(5, 68));
    cmdStop = Nuevo<QPushButton>(this, "cmdStop", L.T(6, 68));
    cmdClip = Nuevo<QPushButton>(this, "cmdClip", L.T(7, 68));
    cmdReport = Nuevo<QPushButton>(this, "cmdReport", L.T(8, 68));
    for (QPushButton* b : {cmdBuscar, cmdStop, cmdClip, cmdReport}) {
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    cmdBuscar->setDefault(true);   // Return in the text runs the search
    raiz->addLayout(botones, 5, 0, 1, 2);

    txtKSTR = Nuevo<QPlainTextEdit>(this, "txtKSTR");
    txtKSTR->setReadOnly(true);
    txtKSTR->setFixedHeight(fontMetrics().lineSpacing() * 4 + 12);
    raiz->addWidget(txtKSTR, 6, 0, 1, 2);
    Label4 = Nuevo<QLabel>(this, "Label4");
    lblName = Nuevo<QLabel>(this, "lblName");
    raiz->addWidget(Label4, 7, 0, 1, 2);
    raiz->addWidget(lblName, 8, 0, 1, 2);
    MemGrid = Nuevo<QTableWidget>(this, "MemGrid");
    MemGrid->horizontalHeader()->hide();
    MemGrid->verticalHeader()->hide();
    MemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(MemGrid, 9, 0, 1, 2);
    raiz->setRowStretch(9, 1);
    raiz->setColumnStretch(1, 1);

    // Loading: the period is today; the column list from the formats' columns.
    const QDate hoy = ctx.Hora().Ahora().date();
    // Both ends of the period count in the query, so the end must be the last second of today: an
    // end at 0:00:00 would leave out the day's rows.
    dtpFecI->setDateTime(QDateTime(hoy, QTime(0, 0)));
    dtpFecF->setDateTime(QDateTime(hoy, QTime(23, 59, 59)));
    // A failure here is shown and the window still opens, with only the items read so far in the
    // column box.
    try {
        ado::Recordset rs;
        // A characteristic used by several formats gets an item for each of them. The format is
        // there only to be read: two items with the same characteristic search the same sheets.
        rs.Open("Select CXF.CXFFORMA, CXF.CXFCARAC, CAR.* from CXF, CAR where CAR.CARCLAVE=CXF.CXFCARAC "
                "order by CXF.CXFFORMA, CXF.CXFCARAC",
                ctx.CnxConf);
        // The field of the description depends on the language. When the table lacks it the index
        // is negative and the items end without a description.
        const int d = rs.IndiceCampo("CARDESC" + QString::number(ctx.Lang.Idioma));
        // Both keys are padded or cut to 8 characters, which puts the characteristic at characters
        // 12 to 19, where Columna reads it. A change of width or separator here needs the same
        // change there.
        for (; !rs.Eof(); rs.MoveNext())
            cboCarac->addItem(TextoCampo(rs.Value(0)).leftJustified(8, ' ', true) + " : " +
                              TextoCampo(rs.Value(1)).leftJustified(8, ' ', true) + " : " +
                              (d >= 0 ? TextoCampo(rs.Value(d)) : QString()));
    } catch (const std::exception& e) {
        ctx.ui->Mensaje(TextoError("DialBuscG. Form_Load.", e), mb::Exclamation);
    }
    // The scope lists are adjusted before Captions puts their counts on the buttons.
    AjustaAlcance(ctx.ListaFormatos, ctx.Formato);
    AjustaAlcance(ctx.ListaMaquinas, ctx.Maquina);
    AjustaAlcance(ctx.ListaProductos, ctx.Producto);
    Captions();
    // Filling the combo box came before the signals are connected, so the first condition has to
    // be written by this call.
    CambiaCondicion();

    connect(bFormato, &QPushButton::clicked, this, [this] { Alcance_Click("FORMA"); });
    connect(bMaquina, &QPushButton::clicked, this, [this] { Alcance_Click("MAQUI"); });
    connect(bProceso, &QPushButton::clicked, this, [this] { Alcance_Click("PRODU"); });
    connect(txtBuscar, &QLineEdit::textEdited, this, &DialBuscG::CambiaCondicion);
    connect(cboCarac, &QComboBox::currentTextChanged, this, &DialBuscG::CambiaCondicion);
    connect(cmdBuscar, &QPushButton::clicked, this, &DialBuscG::cmdBuscar_Click);
    // Outside a search this leaves detener_ false, so the click has no effect.
    connect(cmdStop, &QPushButton::clicked, this, [this] { detener_ = buscando_; });
    connect(cmdClip, &QPushButton::clicked, this, &DialBuscG::cmdClip_Click);
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    resize(900, 700);
    txtBuscar->setFocus();
}

// The item "F1       : PESO     : Weight" gives PESO. A typed text must keep the same layout: PESO
// alone is shorter than 12 characters and gives an empty key.
QString DialBuscG::Columna() const { return cboCarac->currentText().mid(11, 8).trimmed(); }

void DialBuscG::Captions() {
    bFormato->setText(TextoAlcance(ctx_.Lang, 4, ctx_.NumFormatos()));
    bMaquina->setText(TextoAlcance(ctx_.Lang, 5, ctx_.NumMaquinas()));
    bProceso->setText(TextoAlcance(ctx_.Lang, 6, ctx_.NumProductos()));
}

// Replaces whatever the filter box holds, so a condition typed by hand lasts only until the text
// or the column changes.
void DialBuscG::CambiaCondicion() { txtFilter->setPlainText(CondicionContiene(Columna(), txtBuscar->text())); }

void DialBuscG::Alcance_Click(const QString& tipo) {
    EligeAlcance(ctx_, this, tipo, "DialBuscG.");
    Captions();
}

void DialBuscG::cmdBuscar_Click() {
    // Events are let through during the search, so a click or Return can enter here again; the
    // second call must leave at once.
    if (buscando_) return;
    detener_ = false;
    buscando_ = true;
    // With the focus on this button the space bar stops the search.
    cmdStop->setFocus();
    txtKSTR->clear();
    PunteroOcupado ocupado(*ctx_.ui);
    ParamBusqueda p;
    p.Columna = Columna();
    // The first 250 characters of the filter box decide which rows are found, even when they name
    // another column. The chosen column decides which formats are searched.
    p.Condicion = txtFilter->toPlainText().left(250);
    p.Desde = dtpFecI->dateTime();
    p.Hasta = dtpFecF->dateTime();
    AjustaAlcance(ctx_.ListaFormatos, ctx_.Formato);
    AjustaAlcance(ctx_.ListaMaquinas, ctx_.Maquina);
    AjustaAlcance(ctx_.ListaProductos, ctx_.Producto);
    p.Formatos = ctx_.ListaFormatos, p.Maquinas = ctx_.ListaMaquinas, p.Productos = ctx_.ListaProductos;
    // The language is an index into the descriptions of a column, so it is held within 1 to 7.
    // Llena applies the same bounds and so reads the entries filled here.
    p.Idioma = std::clamp(ctx_.Lang.Idioma, 1, 7);
    p.IdiomaAlterno = IdiomaAlternoDe(p.Idioma);
    EntornoBusqueda e;
    e.Hoja = EntornoHoja::De(ctx_, ctx_.CnxConf, ctx_.Usuario);
    e.Avance = [this](const QString& t) {
        Label4->setText(t);
        QCoreApplication::processEvents();
    };
    // Events have to run before the flag is read: otherwise a click on the stop button would still
    // wait in the queue and detener_ could not have changed.
    e.Detener = [this] {
        QCoreApplication::processEvents();
        return detener_;
    };
    const EntornoDat dat = EntornoDat::De(ctx_);
    e.Areas = [dat](double zl, double zu) { return Stat_AreasZ(zl, zu, dat); };
    try {
        // r_ changes only when Busca returns. If it throws, the earlier result and its grid stay,
        // though the log box is already empty.
        r_ = Busca(p, e);
        txtKSTR->setPlainText(QString(r_.Log).replace("\r\n", "\n"));
        Label4->setText("Populating ...");
        Llena();
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError("DialBuscG. cmdBuscar_Click.", x), mb::Exclamation);
    }
    Label4->clear();
    // Reached after success and after a caught error alike. Left true, the flag would turn away
    // every later search.
    buscando_ = false;
    detener_ = false;
}

// Shows r_ as the text lines made by RejillaBusqueda. These all have the same number of cells, so
// the first line gives the column count.
void DialBuscG::Llena() {
    const std::vector<QStringList> g =
        RejillaBusqueda(r_, std::clamp(ctx_.Lang.Idioma, 1, 7), IdiomaAlternoDe(std::clamp(ctx_.Lang.Idioma, 1, 7)));
    MemGrid->clear();
    MemGrid->setRowCount(int(g.size()));
    MemGrid->setColumnCount(g.empty() ? 0 : int(g[0].size()));
    QFont negrita = MemGrid->font();
    negrita.setBold(true);
    for (int f = 0; f < int(g.size()); ++f)
        for (int c = 0; c < int(g[size_t(f)].size()); ++c) {
            // setItem hands the item over to the table, which deletes it when the grid is cleared.
            auto* it = new QTableWidgetItem(g[size_t(f)][c]);
            it->setTextAlignment(Qt::AlignCenter);
            // The first two lines and the first column look like headings but are ordinary cells,
            // so the copy to the clipboard has to know them by position.
            if (f < 2 || c == 0) {
                it->setFont(negrita);
                it->setBackground(palette().button());
            }
            MemGrid->setItem(f, c, it);
        }
    // The division gives 66 pixels. Column 0, with the labels, keeps its default width.
    for (int c = 1; c < MemGrid->columnCount(); ++c) MemGrid->setColumnWidth(c, 990 / 15);
    // The first cell under the fixed rows and column, with the keyboard.
    if (MemGrid->rowCount() > 2 && MemGrid->columnCount() > 1) {
        MemGrid->setCurrentCell(2, 1);
        MemGrid->setFocus();
    }
}

void DialBuscG::cmdClip_Click() {
    const QList<QTableWidgetSelectionRange> rangos = MemGrid->selectedRanges();
    if (rangos.isEmpty()) return;
    // The block the selection covers (extending by keys can leave it in several ranges).
    int f0 = rangos.first().topRow(), c0 = rangos.first().leftColumn();
    int f1 = rangos.first().bottomRow(), c1 = rangos.first().rightColumn();
    for (const QTableWidgetSelectionRange& r : rangos) {
        f0 = std::min(f0, r.topRow()), c0 = std::min(c0, r.leftColumn());
        f1 = std::max(f1, r.bottomRow()), c1 = std::max(c1, r.rightColumn());
    }
    // From the first cell under the fixed rows, the labels are copied with the values.
    if (f0 == 2 && c0 == 1) f0 = 0, c0 = 0;
    // A selection from row 2, column 1 to row 20, column 5 is thus copied as rows 0 to 20 and
    // columns 0 to 5, while one that starts at row 3 is copied as it stands.
    QStringList filas;
    for (int f = f0; f <= f1; ++f) {
        QStringList celdas;
        for (int c = c0; c <= c1; ++c) {
            const QTableWidgetItem* it = MemGrid->item(f, c);
            celdas << (it ? it->text() : QString());
        }
        filas << celdas.join('\t');
    }
    QApplication::clipboard()->clear();
    // Cells are parted by tabs and rows by a carriage return alone, with none after the last row.
    QApplication::clipboard()->setText(filas.join('\r'));
}

// Fills the template from r_, saves the filled book as a copy and opens that copy for viewing.
QString DialBuscG::cmdReport_Click(const QString& dado) {
    QString plantilla = dado;
    if (plantilla.isEmpty()) {
        SolicitudArchivo s;
        // The caption of the button serves as title; its ampersand only marks the shortcut key and
        // would be shown in a title.
        s.titulo = QString(ctx_.Lang.T(8, 68)).remove(QChar('&'));
        s.filtro = "Libros de Excel (*.xls *.xlsx)";
        s.carpeta = ctx_.Dir.DirCCC;
        const std::optional<QString> elegido = ctx_.ui->Archivo(s);
        if (!elegido || elegido->isEmpty()) return {};
        plantilla = *elegido;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    lblName->setText("Getting " + plantilla);
    QCoreApplication::processEvents();
    const QString lugar = objectName() + "_CmdReport.";
    QString copia;
    try {
        office::Libro libro(plantilla);
        FuenteLibro f;
        f.Seleccion = SeleccionLibroDe(ctx_);
        // A pointer and not a copy: r_ must stay unchanged until LlenaLibro has finished.
        f.Resultado = &r_;
        f.Variable = [this](const QString& v) {
            SolicitudEntrada e;
            e.titulo = QString(ctx_.Lang.T(8, 68)).remove(QChar('&'));
            e.prompt = ctx_.Lang.T(9, 68) + " " + v;
            const ResultadoEntrada r = ctx_.ui->Entrada(e);
            // A cancelled question counts as an empty answer, so the filling goes on.
            return r.aceptado ? r.texto : QString();
        };
        PonVentanaLibro(f, ctx_, r_, [this](const QString& t) {
            lblName->setText(t);
            QCoreApplication::processEvents();
        }, lugar);
        LlenaLibro(libro, f);
        copia = CopiaDePlantilla(plantilla, ctx_.Hora().Ahora());
        libro.GuardaComo(copia);
        lblName->setText(ctx_.Lang.T(9, 6));
        ViewDocumento(copia, ctx_.Lang, *ctx_.ui);
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(lugar + "\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion() +
                             "\n\n" + ctx_.Lang.T(12, 6),
                         mb::Exclamation);
        // Cleared even when the book was already saved and only showing it failed: a path is
        // returned only when each step went through.
        copia.clear();
    }
    lblName->clear();
    return copia;
}

// Each opening makes a new window and runs it modally, so its result and filter end with it. The
// scope lists live in the context and are still there at the next opening.
void RegistraBusqueda(VentanasPrograma& v) {
    v.Registra("DialBuscG", [](KstrContexto& ctx, const QString&) {
        DialBuscG w(ctx, QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
