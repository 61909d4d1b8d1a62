#include "mainwin/Bitacora.h"

#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "core/sheet/TextoBitacora.h"
#include "mainwin/BitacoraProc.h"
#include "platform/ErrorVB.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <cmath>

namespace kstr {

namespace {
constexpr int kLargoEntrada = 998;
int Px(double twips) { return int(std::lround(twips / 15.0)); }
template <class W>
W* Nombra(W* w, const char* nombre) {
    w->setObjectName(nombre);
    return w;
}
}  // namespace

Bitacora::Bitacora(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("Bitacora");
    setModal(true);
    Text1 = Nombra(new QPlainTextEdit, "Text1");
    Text1->setReadOnly(true);
    rtbAlarm = Nombra(new QTextEdit, "rtbAlarm");
    rtbAlarm->setReadOnly(true);
    Label2 = Nombra(new QLabel, "Label2");
    txtLOG = Nombra(new QPlainTextEdit, "txtLOG");
    // Tab leaves the entry for the signature fields, as in every text box of the program.
    txtLOG->setTabChangesFocus(true);
    connect(txtLOG, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtLOG->toPlainText();
        if (t.size() > kLargoEntrada) txtLOG->setPlainText(t.left(kLargoEntrada));
    });
    Label1 = Nombra(new QLabel, "Label1");
    txtClave = Nombra(new QLineEdit, "txtClave");
    txtClave->setMaxLength(8);
    txtContra = Nombra(new QLineEdit, "txtContra");
    txtContra->setEchoMode(QLineEdit::Password);
    txtContra->setMaxLength(12);
    txtContra->installEventFilter(this);

    auto* g = new QGridLayout(this);
    g->addWidget(Text1, 0, 0, 1, 3);
    g->addWidget(rtbAlarm, 1, 0, 1, 3);
    g->addWidget(Label2, 2, 0, 1, 3);
    g->addWidget(txtLOG, 3, 0, 1, 3);
    g->addWidget(Label1, 4, 0);
    g->addWidget(txtClave, 4, 1);
    g->addWidget(txtContra, 4, 2);
}

QString Bitacora::Clave() const {
    const EstadoHoja& h = ctx_.Hoja;
    return ColAbs >= 1 && ColAbs <= h.NumColumnas() ? h.Columnas[size_t(ColAbs)].Clave.trimmed() : QString();
}

void Bitacora::showEvent(QShowEvent* e) {
    if (!cargada_) Form_Load();
    QDialog::showEvent(e);
}

void Bitacora::Form_Load() {
    cargada_ = true;
    setWindowTitle(Titulo);
    Text1->setPlainText(Mensaje);
    const TextoColores a = QuitaColores(Alarma);
    rtbAlarm->setPlainText(a.texto);
    for (const auto& t : a.tramos) {
        QTextCursor c(rtbAlarm->document());
        c.setPosition(int(t.desde));
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(t.color);
        c.mergeCharFormat(f);
    }
    QTextCursor inicio(rtbAlarm->document());
    rtbAlarm->setTextCursor(inicio);
    Label1->setText(ctx_.Lang.T(12, 45));
    Label2->setText(ctx_.Lang.T(20, 45));
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, txtClave, txtContra}) w->setVisible(NeedsPass);
    setFixedSize(Px(6780 * 1.4), Px(NeedsPass ? 6780 : 6270));
    // Centred on the screen, not over the chart that opened it.
    if (const QScreen* s = screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    if (RsDatos) {
        try {
            cargado_ = BitacoraCol(NullVacio(TextoDeFila(*RsDatos, nReg)), Clave()).trimmed();
        } catch (const ErrorVB& e) {
            ctx_.ui->Mensaje(TextoError("Bitacora. Form_Load.", e), mb::Exclamation);
        }
        firmante_ = FirmadoPorOK(*RsDatos, nReg, Clave(), *ctx_.ui);
    }
    txtLOG->setPlainText(cargado_);
    txtClave->setText(firmante_);
    // The window is opened to write the entry: typing goes there, after the loaded text.
    txtLOG->moveCursor(QTextCursor::End);
    txtLOG->setFocus();
}

bool Bitacora::Form_QueryUnload() {
    const QString entrada = txtLOG->toPlainText().trimmed();
    if (NeedsLog && entrada.isEmpty()) {
        ctx_.ui->Mensaje(ctx_.Lang.T(21, 45), mb::Exclamation);
        return false;
    }
    const bool cambio = entrada != cargado_;
    const bool firmar = NeedsPass && (cambio || firmante_.isEmpty());
    if (firmar) {
        try {
            const Firma f = RevisaFirma(ctx_.CnxConf, txtClave->text(), txtContra->text(), ctx_.Maquina, ctx_.Producto);
            if (f != Firma::Valida) {
                ctx_.ui->Mensaje(ctx_.Lang.T(int(f), 45), mb::Exclamation);
                return false;
            }
        } catch (const ErrorVB& e) {
            ctx_.ui->Mensaje(TextoError("Bitacora. Form_QueryUnload.", e), mb::Exclamation);
            return false;
        }
    }
    fallo_ = false;
    if ((!cambio && !firmar) || !RsDatos) return true;
    const QString firmante = firmar ? txtClave->text().trimmed() : QString();
    const QString fecha = firmar ? FecLang(ctx_.Hora().Ahora(), ctx_.Lang.Idioma, *ctx_.ui) : QString();
    // An unchanged text is not written again: without an entry of its own the box shows the
    // free note, which must not become the characteristic's entry by a signature alone.
    fallo_ = !GrabaAlarmaOK(*RsDatos, nReg, Clave(), cambio ? entrada : QString(), firmante, fecha, *ctx_.ui);
    return true;
}

void Bitacora::reject() {
    // Closing is the confirmation: the closing rules decide. A write that failed (its message
    // shown) leaves the alarm unanswered.
    if (Form_QueryUnload()) QDialog::done(fallo_ ? QDialog::Rejected : QDialog::Accepted);
}

void Bitacora::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Only a signature closes a window that needs one; Esc is no way round it.
        if (!NeedsPass) reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool Bitacora::eventFilter(QObject* o, QEvent* e) {
    if (o == txtContra && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace kstr
