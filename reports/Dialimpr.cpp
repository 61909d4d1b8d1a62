/*
 * Shows a modal window where the user sets how charts are laid out on a printed sheet, with a
 * small drawing of the sheet beside the boxes. The state lives in d_, loaded from ctx_.ParamImpre
 * and written back when the user accepts. Every drawing first copies the widgets into d_, lets the
 * impre functions draw it, then puts the values back into the boxes. Code that changes cell values
 * in d_ must therefore show them in the boxes before the next drawing, or they are overwritten.
 * The flag redibujar_ stops box changes made by the program from starting another drawing.
 */
#include "reports/Dialimpr.h"

#include "core/output/ObjSalida.h"
#include "mainwin/Contexto.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
// 240 / 15 = 16, so a side of 11 inches takes 176 pixels.
constexpr int kPuntosPorPulgada = 16;   // 240 twips an inch, at 15 twips a pixel

// Returns the orientation chosen, or nullopt when the dialog is cancelled. The printer is local,
// so other settings made in the dialog are dropped with it.
std::optional<QPageLayout::Orientation> PreparaConDialogo(QWidget* padre, QPageLayout::Orientation actual) {
    QPrinter pr;
    pr.setOutputFormat(QPrinter::PdfFormat);
    pr.setPageOrientation(actual);
    QPageSetupDialog d(&pr, padre);
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return pr.pageLayout().orientation();
}
}  // namespace

// The pointer orientacion may be null. Otherwise it is kept and written later, so its target must
// outlive the dialog.
Dialimpr::Dialimpr(KstrContexto& ctx, QPageLayout::Orientation* orientacion, QWidget* parent)
    : QDialog(parent), ctx_(ctx), orientacion_(orientacion) {
    setObjectName("Dialimpr");
    setModal(true);
    const TablaIdioma& t = ctx_.Lang;
    PreparaImpresora = [this](QPageLayout::Orientation o) { return PreparaConDialogo(this, o); };
    setWindowTitle(t.T(0, 14));

    // Cells per sheet, advance, printer.
    auto* marco1 = new QGroupBox(t.T(1, 14), this);
    ComboGraficas = new QComboBox(marco1);
    ComboGraficas->setObjectName("ComboGraficas");
    for (int i = 1; i <= 4; ++i) ComboGraficas->addItem(QString::number(i));
    auto* lblGraficas = new QLabel(t.T(2, 14), marco1);
    lblGraficas->setBuddy(ComboGraficas);
    chkAvanzar = new QCheckBox(t.T(3, 14), marco1);
    chkAvanzar->setObjectName("chkAvanzar");
    BImpresora = new QPushButton(t.T(4, 14), marco1);
    BImpresora->setObjectName("BImpresora");
    auto* g1 = new QGridLayout(marco1);
    g1->addWidget(lblGraficas, 0, 0);
    g1->addWidget(ComboGraficas, 0, 1);
    g1->addWidget(chkAvanzar, 1, 0, 1, 2);
    g1->addWidget(BImpresora, 2, 0, 1, 2);

    // The cells: one set of five boxes per cell, only the chosen one visible.
    auto* marco2 = new QGroupBox(t.T(5, 14), this);
    auto* v2 = new QVBoxLayout(marco2);
    auto* fila = new QHBoxLayout;
    auto* grupoCeldas = new QButtonGroup(this);
    for (int i = 1; i <= 4; ++i) {
        optCelda[size_t(i)] = new QRadioButton(t.T(5 + i, 14), marco2);
        optCelda[size_t(i)]->setObjectName(QString("optCelda%1").arg(i));
        grupoCeldas->addButton(optCelda[size_t(i)], i);
        fila->addWidget(optCelda[size_t(i)]);
    }
    v2->addLayout(fila);
    // The position k means the same field here, in nombres, in impre::Campo and in the arrays of
    // MuestraCelda and LeeCajas; reordering one means reordering all.
    const int items[5] = {10, 13, 12, 11, 14};   // height, top, width, left, line width
    const char* nombres[5] = {"txtAlto", "txtArriba", "txtAncho", "txtIzquierda", "txtGrosor"};
    for (int i = 1; i <= 4; ++i) {
        auto* w = new QWidget(marco2);
        auto* g = new QGridLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < 5; ++k) {
            auto* e = new QLineEdit(w);
            e->setObjectName(QString("%1%2").arg(nombres[k]).arg(i));
            e->setMaxLength(k == 4 ? 1 : 3);
            e->setFixedWidth(e->fontMetrics().horizontalAdvance("0000") + 12);
            auto* l = new QLabel(t.T(items[k], 14), w);
            l->setBuddy(e);
            g->addWidget(l, k, 0);
            g->addWidget(e, k, 1);
            txt[size_t(i)][size_t(k)] = e;
            connect(e, &QLineEdit::textChanged, this, [this, i, k] { Cambio(i, impre::Campo(k)); });
        }
        grupo_[size_t(i)] = w;
        v2->addWidget(w);
        w->setVisible(i == 1);
    }

    // Colour mode.
    auto* marco3 = new QGroupBox(t.T(15, 14), this);
    auto* v3 = new QVBoxLayout(marco3);
    auto* grupoColor = new QButtonGroup(this);
    for (int k = 0; k < 3; ++k) {
        optColor[size_t(k)] = new QRadioButton(t.T(16 + k, 14), marco3);
        optColor[size_t(k)]->setObjectName(QString("optColor%1").arg(k));
        grupoColor->addButton(optColor[size_t(k)], k);
        v3->addWidget(optColor[size_t(k)]);
    }

    Diseno = new QLabel(this);
    Diseno->setObjectName("Diseno");
    Diseno->setAlignment(Qt::AlignCenter);
    // 11 * 16 + 4 = 180 pixels each way, so turning an 11 inch sheet does not change the space
    // reserved for it.
    Diseno->setMinimumSize(11 * kPuntosPorPulgada + 4, 11 * kPuntosPorPulgada + 4);
    Aceptar = new QPushButton(t.T(0, 2), this);
    Aceptar->setObjectName("Aceptar");
    Aceptar->setDefault(true);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(marco1);
    izquierda->addWidget(marco2);
    izquierda->addWidget(marco3);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(Diseno);
    derecha->addStretch();
    derecha->addWidget(Aceptar);
    auto* todo = new QHBoxLayout(this);
    todo->addLayout(izquierda);
    todo->addLayout(derecha);

    // Load: the record's values with redrawing suspended, then cell 1 and the sheet.
    if (orientacion_) d_.apaisado = *orientacion_ == QPageLayout::Landscape;
    // DesdeRegistro replaces the whole of d_, so the orientation is set aside here and put back
    // afterwards.
    const bool apaisado = d_.apaisado;
    d_ = impre::DesdeRegistro(ctx_.ParamImpre);
    d_.apaisado = apaisado;
    // The list starts at 1 and its index at 0: three cells are index 2.
    ComboGraficas->setCurrentIndex(d_.graficas - 1);
    chkAvanzar->setChecked(d_.avanzar);
    for (int i = 1; i <= 4; ++i) {
        optCelda[size_t(i)]->setEnabled(i <= d_.graficas);
        if (i <= d_.graficas) MuestraCelda(i);
    }
    optColor[size_t(d_.color)]->setChecked(true);
    redibujar_ = true;
    optCelda[1]->setChecked(true);
    VerCelda(1);

    // Both activated and idClicked answer to the user alone, so setCurrentIndex and setChecked
    // calls in the code do not come back through these handlers.
    connect(ComboGraficas, &QComboBox::activated, this, [this] { ComboGraficas_Click(); });
    connect(grupoCeldas, &QButtonGroup::idClicked, this, [this](int i) { VerCelda(i); });
    connect(BImpresora, &QPushButton::clicked, this, [this] { BImpresora_Click(); });
    connect(Aceptar, &QPushButton::clicked, this, [this] { Aceptar_Click(); });
}

// Boxes that already hold the value are left alone, because setText would move the cursor while
// the user is typing.
void Dialimpr::MuestraCelda(int i) {
    const impre::CeldaTextos& c = d_.celdas[size_t(i)];
    const QString* v[5] = {&c.alto, &c.arriba, &c.ancho, &c.izquierda, &c.grosor};
    for (int k = 0; k < 5; ++k) {
        QLineEdit* e = txt[size_t(i)][size_t(k)];
        if (e->text() != *v[k]) e->setText(*v[k]);
    }
}

// Takes all four cells, hidden ones included. The orientation and the visible cell have no box
// here and keep their values in d_.
void Dialimpr::LeeCajas() {
    d_.graficas = ComboGraficas->currentIndex() + 1;
    d_.avanzar = chkAvanzar->isChecked();
    for (int i = 1; i <= 4; ++i) {
        impre::CeldaTextos& c = d_.celdas[size_t(i)];
        QString* v[5] = {&c.alto, &c.arriba, &c.ancho, &c.izquierda, &c.grosor};
        for (int k = 0; k < 5; ++k) *v[k] = txt[size_t(i)][size_t(k)]->text();
    }
    for (int k = 0; k < 3; ++k)
        if (optColor[size_t(k)]->isChecked()) d_.color = k;
}

void Dialimpr::DibujaDiseno() {
    LeeCajas();
    const int w = int(impre::AnchoHoja(d_) * kPuntosPorPulgada), h = int(impre::AltoHoja(d_) * kPuntosPorPulgada);
    imagen_ = QImage(w, h, QImage::Format_RGB32);
    {
        // The inner scope ends the output object before imagen_ is turned into a pixmap.
        ObjSalida o(&imagen_);
        impre::DibujaDiseno(d_, o);
    }
    // The limited values back into the boxes, without redrawing meanwhile.
    const bool antes = redibujar_;
    redibujar_ = false;
    for (int i = 1; i <= d_.graficas; ++i) MuestraCelda(i);
    // Restores the earlier value instead of true, since a caller may have suspended redrawing
    // itself.
    redibujar_ = antes;
    Diseno->setPixmap(QPixmap::fromImage(imagen_));
}

// The field number c also indexes the box. When Redibuja turns the text down, d_ and the drawing
// stay as they were until the next reading of the boxes.
void Dialimpr::Cambio(int celda, impre::Campo c) {
    if (!redibujar_ || !impre::Redibuja(c, txt[size_t(celda)][size_t(c)]->text())) return;
    DibujaDiseno();
}

// The number is held to 1..4: 0 shows cell 1 and 9 shows cell 4. This draws whatever redibujar_
// says.
void Dialimpr::VerCelda(int i) {
    d_.vista = std::clamp(i, 1, 4);
    for (int k = 1; k <= 4; ++k) grupo_[size_t(k)]->setVisible(k == d_.vista);
    if (!optCelda[size_t(d_.vista)]->isChecked()) optCelda[size_t(d_.vista)]->setChecked(true);
    DibujaDiseno();
}

void Dialimpr::ComboGraficas_Click() {
    const int n = ComboGraficas->currentIndex() + 1;
    for (int i = 1; i <= 4; ++i) optCelda[size_t(i)]->setEnabled(i <= n);
    redibujar_ = false;
    // The boxes are read before Arreglo, so that it works on what the user typed; its results then
    // go to the boxes before VerCelda reads them again.
    LeeCajas();
    impre::Arreglo(d_, n);
    for (int i = 1; i <= n; ++i) MuestraCelda(i);
    redibujar_ = true;
    // Returns to cell 1 because the cell in view may now be disabled, as when going from four
    // cells to two with cell 3 shown.
    VerCelda(1);
}

void Dialimpr::BImpresora_Click() {
    if (!PreparaImpresora) return;
    const auto o = PreparaImpresora(d_.apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!o) return;
    d_.apaisado = *o == QPageLayout::Landscape;
    // The caller's orientation changes at once, without waiting for Aceptar.
    if (orientacion_) *orientacion_ = *o;
    DibujaDiseno();
}

void Dialimpr::Aceptar_Click() {
    // Picks up what no drawing has read yet, such as a tick in chkAvanzar or a colour choice,
    // neither of which starts one.
    LeeCajas();
    try {
        impre::Graba(d_, ctx_.ParamImpre, ctx_.Dir.DirParam);
    } catch (const std::exception& e) {
        // After a failed save the window stays open with the user's values.
        ctx_.ui->Mensaje(TextoError("Dialimpr. Aceptar_Click.", e), mb::Exclamation);
        return;
    }
    accept();
}

// The lambda keeps the pointer itself, so its target must last as long as the window can be
// opened.
void RegistraDialimpr(VentanasPrograma& v, QPageLayout::Orientation* orientacion) {
    v.Registra("Dialimpr", [orientacion](KstrContexto& ctx, const QString&) {
        Dialimpr d(ctx, orientacion, QApplication::activeWindow());
        d.exec();
    });
}

}  // namespace kstr
