/*
 * Runs the dialog that edits one port's channels, with CanalProc deciding and this class moving
 * data between it and the fields. Pagina copies the fields into a PaginaCanal, CanalProc works on
 * that copy, and Muestra puts it back. Focus entering a pick field makes Elige bind that field's
 * list to the grid, and the row then chosen is written into the page. SeccionActiva tells which
 * list the grid holds, and enlazando_ mutes the grid's callbacks while a list is being bound.
 * Form_Load must run after construction, since it sets the captions, the length limits and the
 * first page.
 */
#include "acquisition/station/Canal.h"

#include "acquisition/station/VatProc.h"
#include "platform/ErrorVB.h"
#include "platform/widgets/grid/DBGrid.h"

#include <algorithm>

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kstr {

namespace {
// The pick section each key field opens.
const char* const kSecciones[clave::Cuantas] = {"USU", "EXU", "MXE", "PXM", "FXP", "CXF"};
// Runs parallel to kSecciones: one index gives both the section and the object names, so MXE goes
// with txtMaqui, lblMaqui and lblMaquiCampo. Both arrays must keep the order of the clave
// constants.
const char* const kNombres[clave::Cuantas] = {"Opera", "Estac", "Maqui", "Produ", "Forma", "Carac"};

// The field whose focus opens section `seccion`.
QString CampoDeSeccion(const QString& seccion) {
    // Serves the error box of Elige. The three ADI sections share one name, without their number.
    if (seccion == "CNX") return "txtConex";
    if (seccion.startsWith("ADI")) return "txtEAdic";
    for (int k = 0; k < clave::Cuantas; ++k)
        if (seccion == QLatin1String(kSecciones[k])) return QString("txt") + kNombres[k];
    return seccion;
}
}  // namespace

long MuestraListaCatalogo(DBGrid& grid, EnlaceDatos& data, const ListaCanal& l, const QString& cadena) {
    // Address, SQL and parameters have to be in place before Refresca, which runs the query with
    // them.
    data.PonCadenaConexion(cadena);
    data.PonOrigenRegistros(l.sql);
    data.PonParametros(l.parametros);
    data.Refresca();
    grid.PonFuente(&data.Fuente(), true);
    // The list's settings are matched to grid columns by field name, without regard to case; a
    // column the list doesn't describe is left as it is.
    for (int k = 0; k < grid.Columnas(); ++k) {
        Columna& col = grid.Col(k);
        for (const ColumnaLista& c : l.columnas) {
            if (c.campo.compare(col.CampoDatos(), Qt::CaseInsensitive) != 0) continue;
            // As wide as given, or as the caption when that is wider.
            const double caption = (grid.fontMetrics().horizontalAdvance(c.titulo) + 14) * 1440.0 / grid.logicalDpiX();
            // Widths are in twips, 1440 to the inch. A caption of 82 pixels plus 14 of margin
            // makes 96, which at 96 dpi is 1440 twips, so a given width of 1200 gives way to 1440.
            col.PonAncho(std::max<double>(c.ancho, caption));
            col.PonTitulo(c.titulo);
            col.PonLimiteCaracteres(c.limite);
            if (c.casilla) {
                col.PonCasilla(true);
                col.PonAlineacion(Alineacion::Centro);
            }
        }
    }
    // The position counts from 1 and the grid's rows from 0, so position 3 selects row 2. Without
    // a match no row stays current, and so none can be taken by mistake.
    const long pos = CanalProc::PosicionClave(data.Recordset(), l);
    if (pos > 0) grid.PonFila(int(pos - 1));
    else grid.QuitaFilaActual();
    return pos;
}

// The captions set here are the defaults: Form_Load hands each one to TextoO as the text to fall
// back on.
Canal::Canal(TavContexto& ctx, VatProc& vat, int puerto, QWidget* parent)
    : QDialog(parent), ctx_(ctx), proc_(ctx, vat, puerto) {
    setObjectName("Canal");
    setModal(true);
    setWindowTitle("Configuración de Conexión y Canal");
    // Each field made here gets the event filter, through which focus opens the pick lists; one
    // made without it would never open its list.
    const auto campo = [this](const QString& nombre) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nombre);
        t->installEventFilter(this);
        return t;
    };
    const auto etiqueta = [this](const QString& nombre, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(nombre);
        return l;
    };

    Tree = new QTreeWidget(this);
    Tree->setObjectName("Tree");
    Tree->setHeaderHidden(true);
    Tree->setFixedWidth(170);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    // The row advances in the last item added to each line, so a widget put in after that one
    // would land on the next row.
    int fila = 0;
    lblPuerto = etiqueta("lblPuerto", "Descripción:");
    txtPuerto = campo("txtPuerto");
    g->addWidget(lblPuerto, fila, 0);
    g->addWidget(txtPuerto, fila++, 1, 1, 3);
    lblConex = etiqueta("lblConex", "Conexión:");
    txtConex = campo("txtConex");
    g->addWidget(lblConex, fila, 0);
    g->addWidget(txtConex, fila++, 1, 1, 3);
    lblCanal = etiqueta("lblCanal", "Canal:");
    txtCanal = campo("txtCanal");
    txtCanal->setAlignment(Qt::AlignCenter);
    txtCanal->setFixedWidth(44);
    txtDescr = campo("txtDescr");
    g->addWidget(lblCanal, fila, 0);
    g->addWidget(txtCanal, fila, 1);
    g->addWidget(txtDescr, fila++, 2, 1, 2);
    lblSecue = etiqueta("lblSecue", "Secuencia:");
    txtSecue = campo("txtSecue");
    txtSecue->setAlignment(Qt::AlignCenter);
    txtSecue->setFixedWidth(44);
    Label2 = etiqueta("Label2", "/ 0");
    g->addWidget(lblSecue, fila, 0);
    g->addWidget(txtSecue, fila, 1);
    g->addWidget(Label2, fila++, 2, 1, 2);
    const char* const titulos[clave::Cuantas] = {"Operador:", "Estación:", "Máquina:",
                                                 "Producto:", "Formato:", "Característica:"};
    for (int k = 0; k < clave::Cuantas; ++k) {
        lblCampo[size_t(k)] = etiqueta(QString("lbl%1Campo").arg(kNombres[k]), QString::fromUtf8(titulos[k]));
        txtClave[size_t(k)] = campo(QString("txt") + kNombres[k]);
        txtClave[size_t(k)]->setFixedWidth(150);
        lblDesc[size_t(k)] = etiqueta(QString("lbl") + kNombres[k], QString());
        lblDesc[size_t(k)]->setMinimumWidth(260);
        g->addWidget(lblCampo[size_t(k)], fila, 0);
        g->addWidget(txtClave[size_t(k)], fila, 1, 1, 2);
        g->addWidget(lblDesc[size_t(k)], fila++, 3);
    }
    for (int k = 0; k < 3; ++k) {
        // Object names count from 1 and the arrays from 0: txtEAdic[0] is named "txtEAdic1", the
        // number its section "ADI1" carries.
        const QString n = QString::number(k + 1);
        lblEAdic[size_t(k)] = etiqueta("lblEAdic" + n, "Car. Adicional:");
        txtEAdic[size_t(k)] = campo("txtEAdic" + n);
        txtEAdic[size_t(k)]->setFixedWidth(150);
        lblEAVal[size_t(k)] = etiqueta("lblEAVal" + n, "Valor:");
        txtEAVal[size_t(k)] = campo("txtEAVal" + n);
        auto* h = new QHBoxLayout;
        h->addWidget(lblEAVal[size_t(k)]);
        h->addWidget(txtEAVal[size_t(k)], 1);
        g->addWidget(lblEAdic[size_t(k)], fila, 0);
        g->addWidget(txtEAdic[size_t(k)], fila, 1, 1, 2);
        g->addLayout(h, fila++, 3);
    }
    g->setColumnStretch(3, 1);

    cmdAceptar = new QPushButton("&Grabar", this);
    cmdAceptar->setObjectName("cmdAceptar");
    bEliminar = new QPushButton("&Eliminar", this);
    bEliminar->setObjectName("bEliminar");
    cmdCancelar = new QPushButton("&Cancelar", this);
    cmdCancelar->setObjectName("cmdCancelar");
    for (QPushButton* b : {cmdAceptar, bEliminar, cmdCancelar}) {
        // A dialog presses an auto-default button when Enter is typed in a field; turned off,
        // Enter while editing can't store or delete the sequence.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    auto* botones = new QVBoxLayout;
    botones->addWidget(cmdAceptar);
    botones->addWidget(bEliminar);
    botones->addStretch();
    botones->addWidget(cmdCancelar);

    lblD1 = etiqueta("lblD1", QString());
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->PonInteraccion(ctx_.ui);
    // The lists are for picking: the station writes nothing into the catalog.
    DBGrid1->PonPermiteAgregar(false);
    DBGrid1->PonPermiteEditar(false);
    DBGrid1->setMinimumHeight(210);
    for (QWidget* w : {static_cast<QWidget*>(lblD1), static_cast<QWidget*>(DBGrid1)}) {
        // The list keeps its space while hidden, so the fields above don't jump each time Prender
        // shows or hides it.
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(Tree);
    arriba->addLayout(g, 1);
    arriba->addLayout(botones);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(lblD1);
    todo->addWidget(DBGrid1, 1);
    setMinimumWidth(980);

    connect(Tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
        if (i) Tree_EligeNodo(i->text(0));
    });
    // Both fields share one handler because a page belongs to the pair of channel and sequence.
    connect(txtCanal, &QLineEdit::textChanged, this, &Canal::txtCanal_Change);
    connect(txtSecue, &QLineEdit::textChanged, this, &Canal::txtCanal_Change);
    connect(cmdAceptar, &QPushButton::clicked, this, &Canal::cmdAceptar_Click);
    connect(bEliminar, &QPushButton::clicked, this, &Canal::bEliminar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Canal::cmdCancelar_Click);
    // Moving to a row and releasing the left button on it are separate ways of choosing, and both
    // run for whatever list is open; the section passed on lets CanalProc tell whether the row
    // applies.
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo, int) { DBGrid1_EligeClave(); };
    DBGrid1->RatonArriba = [this](int boton, int, double, double) {
        if (boton == grid::BotonIzquierdo) DBGrid1_EligeAdicional();
    };
    Prender("NINGUNO");
}

// Data1 is a member and is destroyed before the base class deletes the child widgets, so the grid
// has to let go of its source first or it would outlive it.
Canal::~Canal() { DBGrid1->PonFuente(nullptr); }

// The order matters: captions and tree, then the starting numbers and the limits, and the page
// last.
void Canal::Form_Load() {
    const auto T = [this](int item, int tabla, const QString& d) { return ctx_.TextoO(item, tabla, d); };
    setWindowTitle(T(26, 43, windowTitle()) + " COM" + QString::number(proc_.Puerto()));
    lblPuerto->setText(T(27, 43, lblPuerto->text()));
    lblConex->setText(T(1, 43, lblConex->text()));
    lblCanal->setText(T(8, 43, lblCanal->text()));
    lblSecue->setText(T(15, 43, lblSecue->text()));
    // The six captions are consecutive items, 16 to 21, in the order of the clave constants.
    for (int k = 0; k < clave::Cuantas; ++k)
        lblCampo[size_t(k)]->setText(T(16 + k, 0, lblCampo[size_t(k)]->text()));
    for (int k = 0; k < 3; ++k) {
        lblEAdic[size_t(k)]->setText(T(16, 43, lblEAdic[size_t(k)]->text()));
        lblEAVal[size_t(k)]->setText(T(17, 43, lblEAVal[size_t(k)]->text()));
    }
    cmdAceptar->setText(T(22, 0, cmdAceptar->text()));
    bEliminar->setText(T(26, 2, bEliminar->text()));
    cmdCancelar->setText(T(4, 2, cmdCancelar->text()));
    ActArbol();
    {
        // Without the blockers each setText would reach txtCanal_Change and load a page before the
        // limits are set; ActPant below does it once.
        const QSignalBlocker b1(txtCanal), b2(txtSecue);
        txtCanal->setText("1");
        txtSecue->setText("1");
    }
    // The limits stand before the first page arrives, because a QLineEdit cuts any text longer
    // than its maximum.
    const LimitesCanal l = LimitesDelEsquema();
    txtPuerto->setMaxLength(l.Puerto);
    txtCanal->setMaxLength(l.Canal);
    txtDescr->setMaxLength(l.Descr);
    txtSecue->setMaxLength(l.Secue);
    for (int k = 0; k < clave::Cuantas; ++k) txtClave[size_t(k)]->setMaxLength(l.Clave[size_t(k)]);
    for (int k = 0; k < 3; ++k) {
        txtEAdic[size_t(k)]->setMaxLength(l.EAdic[size_t(k)]);
        txtEAVal[size_t(k)]->setMaxLength(l.EAVal[size_t(k)]);
    }
    ActPant(1, 1);
    txtCanal->setFocus();
}

// Clearing deletes the old items. The new ones are owned by their parent once added, and the root
// by the tree.
void Canal::ActArbol() {
    Tree->clear();
    // Built apart and added at once: a port may hold thousands of sequences.
    auto* raiz = new QTreeWidgetItem(QStringList{"Canales"});
    QList<QTreeWidgetItem*> canales;
    for (const auto& c : proc_.ActArbol()) {
        auto* n = new QTreeWidgetItem(QStringList{c.texto});
        QList<QTreeWidgetItem*> secuencias;
        secuencias.reserve(c.secuencias.size());
        for (const QString& s : c.secuencias) secuencias << new QTreeWidgetItem(QStringList{s});
        n->addChildren(secuencias);
        canales << n;
    }
    raiz->addChildren(canales);
    Tree->addTopLevelItem(raiz);
    // An item can be expanded only after it belongs to a tree, so this follows addTopLevelItem.
    raiz->setExpanded(true);
}

// The list and its title go together: "UNO" shows them, "NINGUNO" hides them, and any other word
// changes nothing.
void Canal::Prender(const QString& seccion) {
    if (seccion != "UNO" && seccion != "NINGUNO") return;
    DBGrid1->setVisible(seccion == "UNO");
    lblD1->setVisible(seccion == "UNO");
}

// The page is a copy: changes CanalProc makes to it reach the screen only through Muestra.
PaginaCanal Canal::Pagina() const {
    PaginaCanal p;
    p.Puerto = txtPuerto->text();
    p.Conex = txtConex->text();
    p.Canal = txtCanal->text();
    p.Descr = txtDescr->text();
    p.Secue = txtSecue->text();
    p.Label2 = Label2->text();
    for (int k = 0; k < clave::Cuantas; ++k) {
        p.Clave[size_t(k)] = txtClave[size_t(k)]->text();
        p.Etiqueta[size_t(k)] = lblDesc[size_t(k)]->text();
    }
    for (int k = 0; k < 3; ++k) {
        p.EAdic[size_t(k)] = txtEAdic[size_t(k)]->text();
        p.EAVal[size_t(k)] = txtEAVal[size_t(k)]->text();
    }
    return p;
}

void Canal::Muestra(const PaginaCanal& p) {
    // The channel and sequence fields are the user's; setting them would load the page again.
    const auto pon = [](QLineEdit* t, const QString& s) {
        // An unchanged field is skipped because setText would move its cursor to the end and drop
        // the selection.
        if (t->text() != s) t->setText(s);
    };
    pon(txtPuerto, p.Puerto);
    pon(txtConex, p.Conex);
    pon(txtDescr, p.Descr);
    Label2->setText(p.Label2);
    for (int k = 0; k < clave::Cuantas; ++k) {
        pon(txtClave[size_t(k)], p.Clave[size_t(k)]);
        lblDesc[size_t(k)]->setText(p.Etiqueta[size_t(k)]);
    }
    for (int k = 0; k < 3; ++k) {
        pon(txtEAdic[size_t(k)], p.EAdic[size_t(k)]);
        pon(txtEAVal[size_t(k)], p.EAVal[size_t(k)]);
    }
}

// Starts from what the fields hold now; when CanalProc answers false the screen stays as it was.
void Canal::ActPant(int c, int s) {
    PaginaCanal p = Pagina();
    if (proc_.ActPant(c, s, p)) Muestra(p);
}

void Canal::Tree_EligeNodo(const QString& texto) {
    const auto n = CanalProc::Nodo(texto);
    if (!n) return;
    // Each change fires txtCanal_Change: going from 1/1 to 2/3 asks first for 2/1 and then for
    // 2/3. The sequence goes last, so the page left showing is that of the node.
    txtCanal->setText(n->first);
    txtSecue->setText(n->second);
}

void Canal::txtCanal_Change() {
    // Runs at each keystroke; while the two texts give no valid pair, the page on screen stays.
    if (const auto cs = CanalProc::CanalSecue(txtCanal->text(), txtSecue->text())) ActPant(cs->first, cs->second);
}

// The section changes too, so a row still current in the hidden grid is not taken for the field
// that opened it.
void Canal::txtCanal_GotFocus() {
    SeccionActiva = "CANAL";
    Prender("NINGUNO");
}

bool Canal::eventFilter(QObject* o, QEvent* e) {
    // The focus a field gets back with its window (after a message box) opens nothing.
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
        if (o == txtCanal) txtCanal_GotFocus();
        else if (o == txtConex) Elige("CNX");
        for (int k = 0; k < clave::Cuantas; ++k)
            if (o == txtClave[size_t(k)]) Elige(kSecciones[k]);
        for (int k = 0; k < 3; ++k)
            if (o == txtEAdic[size_t(k)]) Elige("ADI" + QString::number(k + 1));
    }
    // The filter only watches: the event goes on, so the field still gets its focus.
    return QDialog::eventFilter(o, e);
}

void Canal::Elige(const QString& seccion) {
    // The list is asked for with the current page, so it can depend on what the other fields hold.
    const ListaCanal l = proc_.Lista(seccion, Pagina());
    // Set before the list is bound, since DBGrid1_EligeClave reads it to know which field the row
    // belongs to.
    SeccionActiva = seccion;
    lblD1->setText(l.titulo);
    Prender("UNO");
    long pos = -1;
    // Binding can move the current row; the flag keeps such moves from overwriting the fields
    // before the list is ready.
    enlazando_ = true;
    try {
        pos = MuestraListaCatalogo(*DBGrid1, Data1, l, ctx_.Cnx.StrCnxConf);
    } catch (const std::exception& e) {
        // Lowered on failure as well, and before the box: left up, it would make the grid ignore
        // each later choice.
        enlazando_ = false;
        const QString t = dynamic_cast<const ErrorVB*>(&e) ? QString::number(static_cast<const ErrorVB&>(e).Numero()) +
                                                                 ".- " + static_cast<const ErrorVB&>(e).Descripcion()
                                                           : QString::fromUtf8(e.what());
        ctx_.ui->Mensaje("Canal. " + CampoDeSeccion(seccion) + "_GotFocus.\n\n" + t, mb::Exclamation);
        return;
    }
    enlazando_ = false;
    // The row found is taken as a move onto it would take it.
    if (pos > 0) DBGrid1_EligeClave();
}

CanalProc::LectorFila LectorListaCatalogo(DBGrid& grid, EnlaceDatos& data) {
    // The reader holds references to the grid and the data, so it must not outlive them. It looks
    // up the current row at each call, not when it is made.
    return [&grid, &data](const QString& campo) -> QVariant {
        FuenteRecordset& f = data.Fuente();
        const int fila = grid.Fila(), i = f.IndiceCampo(campo);
        // No current row, an unknown field, the blank row for adding and a row past the end all
        // give an invalid value.
        if (fila < 0 || i < 0 || grid.EnFilaNueva() || fila >= f.Filas()) return QVariant();
        return f.Valor(fila, i);
    };
}

CanalProc::LectorFila Canal::Lector() { return LectorListaCatalogo(*DBGrid1, Data1); }

void Canal::DBGrid1_EligeClave() {
    // Nothing is taken while a list is being bound, without a current row, or before a first list
    // has been opened.
    if (enlazando_ || DBGrid1->Fila() < 0 || !Data1.TieneRecordset()) return;
    try {
        PaginaCanal p = Pagina();
        // Muestra sets texts but not the focus, so the list stays open and the user can go on
        // trying rows.
        if (CanalProc::TomaFila(SeccionActiva, Lector(), p, ctx_.Lang.Idioma)) Muestra(p);
    } catch (const std::exception&) {
        // A list that went away takes nothing.
    }
}

void Canal::DBGrid1_EligeAdicional() {
    if (enlazando_ || DBGrid1->Fila() < 0 || !Data1.TieneRecordset()) return;
    try {
        PaginaCanal p = Pagina();
        // Works as DBGrid1_EligeClave does, but on a click; the fields change only when
        // TomaAdicional accepts the row.
        if (CanalProc::TomaAdicional(SeccionActiva, Lector(), p)) Muestra(p);
    } catch (const std::exception&) {
    }
}

void Canal::cmdAceptar_Click() {
    PaginaCanal p = Pagina();
    const Grabacion g = proc_.Graba(p);
    // Shown before the result is looked at, so what Graba changed in the page is visible even when
    // the dialog stays open; only Grabada closes it.
    Muestra(p);
    if (g == Grabacion::Grabada) accept();
}

void Canal::bEliminar_Click() {
    // Works on a temporary page, so a deletion that does not go through leaves the fields and the
    // dialog as they were.
    if (proc_.Elimina(Pagina())) accept();
}

void Canal::cmdCancelar_Click() { reject(); }

}  // namespace kstr
