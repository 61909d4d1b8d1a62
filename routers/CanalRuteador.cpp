/*
 * Shows one channel's fields above a catalog grid and leaves reading the channel row, composing
 * the list queries and saving to proc_. Construction only builds the widgets; Form_Load has to
 * follow, since it fills in the captions and the row. Focus on a key field opens its list, a row
 * change in the grid rewrites that field, and focus on another text field hides the list.
 * SeccionActiva tells which field a picked row goes to, and enlazando_ silences row changes while
 * the grid is being bound.
 */
#include "routers/CanalRuteador.h"

#include "acquisition/station/Canal.h"
#include "platform/ErrorVB.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
// Both arrays are indexed by the clave constants and must keep the same order: the section at k is
// the list opened by the field "txt" + kNombres[k].
const char* const kSecciones[clave::Cuantas] = {"USU", "EXU", "MXE", "PXM", "FXP", "CXF"};
const char* const kNombres[clave::Cuantas] = {"Opera", "Estac", "Maqui", "Produ", "Forma", "Carac"};
}  // namespace

CanalRuteador::CanalRuteador(RuteadorContexto& ctx, const QString& cadenaCanales, int puertoConf, QWidget* parent)
    : QDialog(parent), ctx_(ctx), proc_(ctx, cadenaCanales, puertoConf) {
    const VarianteEditor& v = proc_.Variante();
    setObjectName(v.ventana);
    setModal(true);
    // Makes a text field with the event filter that opens and hides the list; a limit of 0 leaves
    // Qt's own maximum length.
    const auto campo = [this](const QString& nombre, int limite) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nombre);
        if (limite > 0) t->setMaxLength(limite);
        t->installEventFilter(this);
        return t;
    };
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);
    int fila = 0;
    // Puts a field in the next row with an empty label. The buddy link is what Form_Load later
    // uses to find the caption for that label.
    const auto pon = [&](QLineEdit* t, int columnas = 2) {
        auto* l = new QLabel(this);
        l->setObjectName("lbl_" + t->objectName());
        l->setBuddy(t);
        etiquetas_.push_back(l);
        g->addWidget(l, fila, 0);
        g->addWidget(t, fila++, 1, 1, columnas);
    };
    txtDescr = campo("txtDescr", 50);
    pon(txtDescr);
    for (const CampoLibre& c : v.fuente) {
        txtFuente.push_back(campo(c.control, c.limite));
        pon(txtFuente.back());
    }
    for (int k = 0; k < clave::Cuantas; ++k) {
        txtClave[size_t(k)] = campo(QString("txt") + kNombres[k], 0);
        pon(txtClave[size_t(k)]);
    }
    Check1 = new QCheckBox(this);
    Check1->setObjectName("Check1");
    g->addWidget(Check1, fila++, 1, 1, 2);
    txtReloj = campo("txtReloj", 1);
    txtReloj->setFixedWidth(44);
    pon(txtReloj, 1);
    g->setColumnStretch(2, 1);

    cmdAceptar = new QPushButton("&Grabar", this);
    cmdAceptar->setObjectName("cmdAceptar");
    cmdCancelar = new QPushButton("&Cancelar", this);
    cmdCancelar->setObjectName("cmdCancelar");
    for (QPushButton* b : {cmdAceptar, cmdCancelar}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
    }
    auto* botones = new QVBoxLayout;
    botones->addWidget(cmdAceptar);
    botones->addStretch();
    botones->addWidget(cmdCancelar);

    lblD1 = new QLabel(this);
    lblD1->setObjectName("lblD1");
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->PonInteraccion(ctx_.ui);
    // The lists are for picking: nothing is written into the catalog.
    DBGrid1->PonPermiteAgregar(false);
    DBGrid1->PonPermiteEditar(false);
    DBGrid1->setMinimumHeight(200);
    for (QWidget* w : {static_cast<QWidget*>(lblD1), static_cast<QWidget*>(DBGrid1)}) {
        QSizePolicy sp = w->sizePolicy();
        // Hidden widgets keep their space, so the fields don't jump each time the list opens or
        // closes.
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }
    auto* arriba = new QHBoxLayout;
    arriba->addLayout(g, 1);
    arriba->addLayout(botones);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(lblD1);
    todo->addWidget(DBGrid1, 1);
    setMinimumWidth(640);

    // Tab order: the fields, the check box, the clock, the buttons.
    QWidget* anterior = txtDescr;
    const auto sigue = [&](QWidget* w) {
        setTabOrder(anterior, w);
        anterior = w;
    };
    for (QLineEdit* t : txtFuente) sigue(t);
    for (QLineEdit* t : txtClave) sigue(t);
    sigue(Check1);
    sigue(txtReloj);
    sigue(cmdAceptar);
    sigue(cmdCancelar);

    connect(cmdAceptar, &QPushButton::clicked, this, &CanalRuteador::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo, int) { DBGrid1_RowColChange(); };
    Prender("NINGUNO");
}

// Data1 is a member and dies before the grid, a child that QWidget's destructor deletes later, so
// the grid has to let go of its source first.
CanalRuteador::~CanalRuteador() { DBGrid1->PonFuente(nullptr); }

bool CanalRuteador::Form_Load() {
    const TextosEditor t = proc_.Textos();
    setWindowTitle(t.titulo);
    // Labels are matched by the object name of their buddy, so the order of the texts doesn't
    // matter, and a field without a text keeps an empty label.
    for (QLabel* l : etiquetas_)
        for (const auto& [control, texto] : t.etiquetas)
            if (l->buddy() && l->buddy()->objectName() == control) l->setText(texto);
    Check1->setText(t.casilla);
    cmdAceptar->setText(t.grabar);
    cmdCancelar->setText(t.cancelar);
    try {
        Muestra(proc_.ActPant());
    } catch (const std::exception& e) {
        const ErrorVB* x = dynamic_cast<const ErrorVB*>(&e);
        ctx_.ui->Mensaje(proc_.Variante().ventana + ". Form_Load.\n\n" +
                             (x ? QString::number(x->Numero()) + ".- " + x->Descripcion() : QString::fromUtf8(e.what())),
                         mb::Exclamation);
        // The captions are already set at this point, but the fields are still empty.
        return false;
    }
    txtDescr->setFocus(Qt::OtherFocusReason);
    return true;
}

void CanalRuteador::Prender(const QString& modo) {
    // An unknown mode leaves the list as it is.
    if (modo != "UNO" && modo != "NINGUNO") return;
    DBGrid1->setVisible(modo == "UNO");
    lblD1->setVisible(modo == "UNO");
}

// Copies the fields as typed, untrimmed; cutting keys to their width and converting the clock are
// left to proc_.
FichaCanal CanalRuteador::Ficha() const {
    FichaCanal f;
    f.Descr = txtDescr->text();
    for (QLineEdit* t : txtFuente) f.Fuente.push_back(t->text());
    for (int k = 0; k < clave::Cuantas; ++k) f.Clave[size_t(k)] = txtClave[size_t(k)]->text();
    f.Reloj = txtReloj->text();
    f.CoCap = Check1->isChecked();
    return f;
}

void CanalRuteador::Muestra(const FichaCanal& f) {
    txtDescr->setText(f.Descr);
    // Stops at the shorter of the two vectors, so a record with fewer source values leaves the
    // remaining fields untouched.
    for (size_t i = 0; i < txtFuente.size() && i < f.Fuente.size(); ++i) txtFuente[i]->setText(f.Fuente[i]);
    for (int k = 0; k < clave::Cuantas; ++k) txtClave[size_t(k)]->setText(f.Clave[size_t(k)]);
    txtReloj->setText(f.Reloj);
    Check1->setChecked(f.CoCap);
}

bool CanalRuteador::eventFilter(QObject* o, QEvent* e) {
    // The focus a field gets back with its window (after a message box) opens nothing.
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason) {
        bool lista = false;
        for (int k = 0; k < clave::Cuantas; ++k)
            if (o == txtClave[size_t(k)]) {
                Elige(kSecciones[k]);
                lista = true;
            }
        // Only the text fields carry this filter, so moving into the grid, the check box or the
        // buttons leaves the list open.
        if (!lista && qobject_cast<QLineEdit*>(o)) Prender("NINGUNO");
    }
    return QDialog::eventFilter(o, e);
}

void CanalRuteador::Elige(const QString& seccion) {
    // The query is narrowed by the text now in the key field above, saved or not.
    const ListaCanal l = proc_.Lista(seccion, Ficha());
    SeccionActiva = seccion;
    lblD1->setText(l.titulo);
    Prender("UNO");
    long pos = -1;
    // Binding can move the current row; without the flag, such a move would overwrite the field
    // before the list is ready.
    enlazando_ = true;
    try {
        pos = MuestraListaCatalogo(*DBGrid1, Data1, l, ctx_.Cnx.StrCnxConf);
    } catch (const std::exception& e) {
        // The field keeps its text; the window stays usable.
        enlazando_ = false;
        const ErrorVB* x = dynamic_cast<const ErrorVB*>(&e);
        ctx_.ui->Mensaje(proc_.Variante().ventana + ". " + l.clave + ".\n\n" +
                             (x ? QString::number(x->Numero()) + ".- " + x->Descripcion() : QString::fromUtf8(e.what())),
                         mb::Exclamation);
        return;
    }
    enlazando_ = false;
    // Row changes were ignored during binding, so a positive result is taken into the field here.
    // Otherwise the field keeps its text until the user moves in the grid.
    if (pos > 0) DBGrid1_RowColChange();
}

void CanalRuteador::DBGrid1_RowColChange() {
    if (enlazando_ || DBGrid1->Fila() < 0 || !Data1.TieneRecordset()) return;
    try {
        const CanalProc::LectorFila valor = LectorListaCatalogo(*DBGrid1, Data1);
        const ListaCanal l = proc_.Lista(SeccionActiva, Ficha());
        ado::Recordset& rs = Data1.Recordset();
        // A column missing from the recordset gives 0, which makes TomaFila use the width of the
        // data model instead.
        const int definido = rs.IndiceCampo(l.clave) >= 0 ? rs.Fields(l.clave).DefinedSize() : 0;
        FichaCanal f = Ficha();
        // TomaFila changes one key of the copy, so writing back the whole record alters just that
        // field. Setting text moves no focus and so opens no other list.
        if (proc_.TomaFila(SeccionActiva, valor, definido, f)) Muestra(f);
    } catch (const std::exception&) {
        // A list that went away takes nothing.
    }
}

void CanalRuteador::cmdAceptar_Click() {
    // After a failed save the dialog stays open with everything the user typed.
    if (proc_.Graba(Ficha())) accept();
}

}  // namespace kstr
