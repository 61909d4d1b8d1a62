/*
 * Edits ten status colours on working copies and commits them together. The constructor reads one
 * palette record and copies its colours into fondos_ and frentes_; double clicks on samples and
 * the reset button change just those two arrays, and Pinta then shows the result. Accepting builds
 * a record from the arrays, writes it to disk and then copies the colours to the context, while
 * cancelling leaves file and context as they were.
 */
#include "mainwin/ColoText.h"

#include "core/settings/Configuracion.h"
#include "mainwin/VentanasCompartidasProc.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
QString RutaPaleta(const KstrContexto& ctx) { return ctx.Dir.DirParam + "ColoresV.ZUL"; }
constexpr int kRegistroEstados = 18;
}  // namespace

ColoText::ColoText(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("ColoText");
    setModal(true);
    setWindowTitle(ctx_.Lang.T(0, 71));
    Frame1 = new QGroupBox(ctx_.Lang.T(1, 71), this);
    Frame1->setObjectName("Frame1");
    Frame2 = new QGroupBox(ctx_.Lang.T(2, 71), this);
    Frame2->setObjectName("Frame2");
    auto* v1 = new QVBoxLayout(Frame1);
    auto* v2 = new QVBoxLayout(Frame2);
    for (int i = 1; i <= 5; ++i) {
        for (bool fondo : {true, false}) {
            // Text items follow the sample number: backgrounds take items 3 to 7 and text colours
            // 8 to 12, so sample 2 reads items 4 and 9.
            auto* l = new QLabel(ctx_.Lang.T(fondo ? 2 + i : 7 + i, 71), fondo ? Frame1 : Frame2);
            l->setObjectName(QString(fondo ? "lblBack_%1" : "lblFore_%1").arg(i));
            l->setAlignment(Qt::AlignCenter);
            l->setFrameShape(QFrame::Box);
            l->setMinimumSize(170, 26);
            // Without this the label would not paint the Window colour that Pinta sets.
            l->setAutoFillBackground(true);
            l->installEventFilter(this);
            (fondo ? v1 : v2)->addWidget(l);
            (fondo ? lblBack : lblFore)[size_t(i)] = l;
        }
    }
    cmdReset = new QPushButton(ctx_.Lang.T(10, 90), this);
    cmdReset->setObjectName("cmdReset");
    cmdOK = new QPushButton(ctx_.Lang.T(0, 2), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(ctx_.Lang.T(4, 2), this);
    cmdCancel->setObjectName("cmdCancel");
    connect(cmdReset, &QPushButton::clicked, this, &ColoText::cmdReset_Click);
    connect(cmdOK, &QPushButton::clicked, this, &ColoText::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* marcos = new QHBoxLayout;
    marcos->addWidget(Frame1);
    marcos->addWidget(Frame2);
    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdReset);
    botones->addStretch();
    botones->addWidget(cmdOK);
    botones->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(marcos);
    v->addLayout(botones);

    try {
        LeePaleta(RutaPaleta(ctx_), kRegistroEstados, paleta_, degradado_);
    } catch (...) {
        // An exception must not leave the constructor, or the caller would get no dialog to read
        // Fallo from.
        Fallo = std::current_exception();
    }
    // The record holds backgrounds at 1 to 5 and text colours at 11 to 15: text colour 2 comes
    // from Color[12].
    for (size_t i = 1; i <= 5; ++i) {
        fondos_[i] = paleta_.Color[i];
        frentes_[i] = paleta_.Color[10 + i];
    }
    Pinta();
}

// Background samples share text colour 1 and text samples share background 1, so a change of
// either first colour shows in six labels; that is why all samples are redrawn.
void ColoText::Pinta() {
    for (size_t i = 1; i <= 5; ++i) {
        QPalette p = lblBack[i]->palette();
        p.setColor(QPalette::Window, ColorQt(fondos_[i]));
        p.setColor(QPalette::WindowText, ColorQt(frentes_[1]));
        lblBack[i]->setPalette(p);
        QPalette q = lblFore[i]->palette();
        q.setColor(QPalette::Window, ColorQt(fondos_[1]));
        q.setColor(QPalette::WindowText, ColorQt(frentes_[i]));
        lblFore[i]->setPalette(q);
    }
}

void ColoText::EligeMuestra(bool fondo, int i) {
    if (i < 1 || i > 5) return;
    uint32_t& c = (fondo ? fondos_ : frentes_)[size_t(i)];
    try {
        // c refers into the array, so a chosen colour lands there directly; an empty answer leaves
        // it as it was.
        if (const auto elegido = ctx_.ui->Color(ColorQt(c))) c = ColorVB(*elegido);
    } catch (...) {
        return;   // errors of the colour dialog change nothing
    }
    Pinta();
}

bool ColoText::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick)
        for (int i = 1; i <= 5; ++i)
            for (bool fondo : {true, false})
                if (o == (fondo ? lblBack : lblFore)[size_t(i)]) {
                    EligeMuestra(fondo, i);
                    return true;
                }
    return QDialog::eventFilter(o, e);
}

void ColoText::cmdReset_Click() {
    fondos_ = kFondosIniciales;
    frentes_ = kFrentesIniciales;
    Pinta();
}

void ColoText::cmdOK_Click() {
    const PaletaRec p = PaletaDeEstados(paleta_, fondos_, frentes_);
    try {
        GrabaPaleta(RutaPaleta(ctx_), kRegistroEstados, p, degradado_);
    } catch (...) {
        Fallo = std::current_exception();
        // The context is left untouched, so the running program does not take on colours whose
        // save failed.
        accept();
        return;
    }
    // A completed save also drops a read error kept since the constructor.
    Fallo = nullptr;
    for (size_t i = 1; i <= 5; ++i) {
        ctx_.ColoresFondo[i] = fondos_[i];
        ctx_.ColoresFrente[i] = frentes_[i];
    }
    // The palette in use is this record: keep it in step, so a later save of it does not
    // bring the old colours back.
    if (ctx_.Paleta.Registro == kRegistroEstados) ctx_.Paleta = p;
    accept();
}

}  // namespace kstr
