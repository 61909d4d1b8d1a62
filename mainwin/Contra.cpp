/*
 * Shows the password form and turns each answer of ControlClave into a state of its widgets or the
 * end of the dialog. The first show fills the texts and creates control_ from the values the
 * caller has set; typing enables the change box, and ticking that box shows the fields for a new
 * password. The accept button passes the fields to Acepta, which makes the decision and keeps the
 * count of failures. A refusal runs through reject, which marks Pass.
 */
#include "mainwin/Contra.h"

#include "platform/ErrorVB.h"

#include <QGridLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace kstr {

namespace {
constexpr double kTwipsPorPixel = 15.0;
// 2130 twips become 142 pixels; fractions round to the nearest pixel.
int Px(double twips) { return int(std::lround(twips / kTwipsPorPixel)); }

template <class W>
W* Nombra(W* w, const char* nombre) {
    w->setObjectName(nombre);
    return w;
}
QString Texto(const TablaIdioma& lang, int item, int tabla, const QString& porDefecto) {
    const QString t = lang.T(item, tabla);
    return t.isEmpty() ? porDefecto : t;
}
// A masked box wide enough to show a password of the longest length, mask and frame included.
QLineEdit* CajaClave(const char* nombre) {
    auto* c = Nombra(new QLineEdit, nombre);
    c->setEchoMode(QLineEdit::Password);
    c->setMaxLength(kLargoClave);
    QStyleOptionFrame o;
    o.initFrom(c);
    const QChar mascara(c->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &o, c));
    const int texto = c->fontMetrics().horizontalAdvance(QString(kLargoClave + 1, mascara));
    c->setMinimumWidth(c->style()->sizeFromContents(QStyle::CT_LineEdit, &o, QSize(texto, c->fontMetrics().height()), c).width());
    return c;
}
}  // namespace

Contra::Contra(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("Contra");
    setModal(true);
    txtContra = CajaClave("txtContra");
    chkCambiar = Nombra(new QCheckBox, "chkCambiar");
    chkCambiar->setEnabled(false);
    txtNew = CajaClave("txtNew");
    txtRepeat = CajaClave("txtRepeat");
    txtNew->setVisible(false);
    txtRepeat->setVisible(false);
    const char* nombres[] = {"Label1_0", "Label1_1", "Label1_2"};
    for (size_t i = 0; i < Label1.size(); ++i) Label1[i] = Nombra(new QLabel, nombres[i]);
    bAceptar = Nombra(new QPushButton, "bAceptar");
    bAceptar->setDefault(true);
    bAceptar->setAutoDefault(true);
    bCancelar = Nombra(new QPushButton, "bCancelar");
    bCancelar->setAutoDefault(false);

    auto* g = new QGridLayout;
    g->addWidget(Label1[0], 0, 0);
    g->addWidget(txtContra, 0, 1);
    g->addWidget(chkCambiar, 1, 0, 1, 2);
    g->addWidget(Label1[1], 2, 0);
    g->addWidget(txtNew, 2, 1);
    g->addWidget(Label1[2], 3, 0);
    g->addWidget(txtRepeat, 3, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bAceptar);
    botones->addWidget(bCancelar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(botones);
    // Lets the dialog grow and shrink by itself when the new password fields are shown or hidden.
    v->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtContra, &QLineEdit::textChanged, this, [this] { txtContra_Change(); });
    connect(chkCambiar, &QCheckBox::toggled, this, [this] { chkCambiar_Click(); });
    connect(bAceptar, &QPushButton::clicked, this, [this] { bAceptar_Click(); });
    connect(bCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

Contra::~Contra() = default;

void Contra::showEvent(QShowEvent* e) {
    // Loading waits for the first show because the caller sets Clave, Pass and Begin after
    // construction; a later show keeps the state.
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(e);
}

void Contra::Form_Load() {
    const TablaIdioma& lang = ctx_.Lang;
    if (QWidget* p = parentWidget()) move(p->geometry().topLeft() + QPoint(Px(2130), Px(945)));
    setWindowTitle(Clave.trimmed());
    Label1[0]->setText(Texto(lang, 0, 8, "Contraseña"));
    chkCambiar->setText(Texto(lang, 2, 8, "Cambiar contraseña"));
    Label1[1]->setText(Texto(lang, 3, 8, "Nueva contraseña"));
    Label1[2]->setText(Texto(lang, 4, 8, "Repita la nueva contraseña"));
    bAceptar->setText(Texto(lang, 0, 2, "Aceptar"));
    bCancelar->setText(Texto(lang, 4, 2, "Cancelar"));
    control_ = std::make_unique<ControlClave>(ctx_, Clave, Pass, Begin);
    forzado_ = control_->Vencida();
    chkCambiar->setText(chkCambiar->text() + control_->NotaVencimiento());
    // Measured after the expiry note is appended, so the width covers it; the extra 390 twips make
    // 26 pixels.
    chkCambiar->setFixedWidth(chkCambiar->fontMetrics().horizontalAdvance(chkCambiar->text()) + Px(390));
    chkCambiar_Click();
    txtContra->setFocus();
}

// The change box may be ticked once a password is typed; whether it is the right one is
// decided only by the accept button, where every wrong password counts.
void Contra::txtContra_Change() {
    const bool hay = !ClaveTecleada(txtContra->text()).isEmpty();
    chkCambiar->setEnabled(hay);
    if (hay && forzado_) chkCambiar->setChecked(true);
    // The box is already disabled at this point, which lets chkCambiar_Click accept the untick
    // even when a change is forced.
    if (!hay) chkCambiar->setChecked(false);
}

void Contra::chkCambiar_Click() {
    // A forced change ticks the box again; that emits toggled and runs this method a second time,
    // which sets up the fields, so this call just returns.
    if (forzado_ && chkCambiar->isEnabled() && !chkCambiar->isChecked()) {
        chkCambiar->setChecked(true);
        return;
    }
    const bool marcado = chkCambiar->isChecked();
    Label1[1]->setEnabled(marcado);
    Label1[2]->setEnabled(marcado);
    txtNew->setVisible(marcado);
    txtRepeat->setVisible(marcado);
}

void Contra::bAceptar_Click() {
    if (!control_) return;
    ControlClave::Resultado r;
    // Acepta clears the count when the old password is right, so only a wrong one raises it: going
    // from 1 to 2 empties the box, while a new password that breaks a rule gives 0 and leaves the
    // fields.
    const int fallos = control_->Fallos();
    {
        PunteroOcupado reloj(*ctx_.ui);
        r = control_->Acepta(txtContra->text(), chkCambiar->isChecked(), txtNew->text(), txtRepeat->text());
    }
    switch (r) {
    case ControlClave::Resultado::Acepta:
        aceptado_ = true;
        accept();
        break;
    case ControlClave::Resultado::Sigue:
        // A wrong password goes, so the next try is typed afresh.
        if (control_->Fallos() > fallos) {
            // Clearing also fires txtContra_Change, which unticks the change box and hides the new
            // password fields.
            txtContra->clear();
            txtContra->setFocus();
        }
        break;
    case ControlClave::Resultado::CambioForzado:
        // The typed password stays, since the next press checks it again along with the new one.
        forzado_ = true;
        chkCambiar->setEnabled(true);
        chkCambiar->setChecked(true);
        txtNew->setFocus();
        break;
    case ControlClave::Resultado::Cancela: reject(); break;
    }
}

// Also reached by the Escape key and the window's close button, so these refuse the user just as
// the cancel button does.
void Contra::reject() {
    Pass = kClaveCancelada;
    aceptado_ = false;
    QDialog::reject();
}

}  // namespace kstr
