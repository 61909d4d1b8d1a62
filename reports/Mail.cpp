/*
 * Shows a mail dialog filled from a template block and sends what it holds, and registers a sender
 * that mails without a window. Carga fills the fields at the first showing, and cmdEnviar_Click
 * turns their current content into a PedidoEnvio for EnviaMail. Modo, Para, Content, Adjunto and
 * Param1 must therefore be set before the dialog is shown. The registered sender builds the same
 * kind of request straight from the template.
 */
#include "reports/Mail.h"

#include "reports/MailProc.h"
#include "platform/ErrorVB.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kstr {

Mail::Mail(KstrContexto& ctx, QWidget* padre) : QDialog(padre), ctx_(ctx) {
    setObjectName("Mail");
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 66));
    auto* capa = new QVBoxLayout(this);
    auto* forma = new QFormLayout;
    ComboPara = new QComboBox(this);
    ComboPara->setObjectName("ComboPara");
    ComboPara->setEditable(true);
    ComboPara->setInsertPolicy(QComboBox::InsertAlphabetically);
    txtAsunto = new QLineEdit("Kestrion", this);
    txtAsunto->setObjectName("txtAsunto");
    txtAdjunto = new QLineEdit(this);
    txtAdjunto->setObjectName("txtAdjunto");
    ComboMetodo = new QComboBox(this);
    ComboMetodo->setObjectName("ComboMetodo");
    forma->addRow(l.T(1, 66), ComboPara);
    forma->addRow(l.T(2, 66), txtAsunto);
    forma->addRow(l.T(3, 66), txtAdjunto);
    capa->addLayout(forma);
    capa->addWidget(new QLabel(l.T(4, 66), this));
    txtMensaje = new QPlainTextEdit(this);
    txtMensaje->setObjectName("txtMensaje");
    txtMensaje->setTabChangesFocus(true);
    capa->addWidget(txtMensaje, 1);
    auto* pie = new QHBoxLayout;
    pie->addWidget(ComboMetodo);
    pie->addStretch();
    cmdEnviar = new QPushButton(l.T(5, 66), this);
    cmdEnviar->setObjectName("cmdEnviar");
    cmdEnviar->setDefault(true);
    pie->addWidget(cmdEnviar);
    pie->addStretch();
    capa->addLayout(pie);
    lblAvance = new QLabel(this);
    lblAvance->setObjectName("lblAvance");
    // The progress controls stay hidden until an SMTP sending starts.
    lblAvance->hide();
    txtAvance = new QPlainTextEdit(this);
    txtAvance->setObjectName("txtAvance");
    txtAvance->setReadOnly(true);
    txtAvance->hide();
    capa->addWidget(lblAvance);
    capa->addWidget(txtAvance);
    connect(cmdEnviar, &QPushButton::clicked, this, &Mail::cmdEnviar_Click);
    // 2100 by 3300 twips at 15 twips a pixel.
    setMinimumSize(220, 140);
    resize(520, 420);
}

QString Mail::RutaKTMail() const { return ctx_.Dir.DirParam + "KTMail.xml"; }

// Fills the fields once. The flag is set before the work, so a later showing neither reads the
// template again nor overwrites what the user has typed, even if the first attempt failed.
void Mail::Carga() {
    if (cargada_) return;
    cargada_ = true;
    const bool automatico = Modo == "AUTO";
    // An automatic mail needs no address list to choose from, and its errors go to the log instead
    // of a message box.
    if (!automatico && ctx_.CnxConf.IsOpen()) {
        try {
            ComboPara->addItems(CorreosUsuarios(ctx_.CnxConf));
        } catch (const ErrorVB& e) {
            ctx_.ui->Mensaje(TextoError("Mail. Form_Load.", e), mb::Exclamation);
        }
    }
    // Has to follow the filling of the list, because adding items to an empty box selects the
    // first one. With an empty Para the field ends up blank.
    ComboPara->setCurrentText(Para);
    const QString ruta = RutaKTMail();
    // The permissions are narrowed before reading, since the same file also carries the SMTP user
    // and password.
    ProtegeKTMail(ruta);
    PlantillaMail p;
    try {
        p = LeePlantillaMail(ruta, Content, Adjunto, Param1);
    } catch (const ErrorVB& e) {
        if (!automatico) ctx_.ui->Mensaje(TextoError("Mail. Form_Load.", e), mb::Exclamation);
        else qWarning("Mail (AUTO): %s", e.what());
    }
    if (!p.Existe) {
        if (!automatico) ctx_.ui->Mensaje(ruta + " Not Found", mb::Exclamation);
        else qWarning("Mail (AUTO): %s Not Found", qPrintable(ruta));
        return;
    }
    txtAsunto->setText(p.Asunto);
    // The editor works with "\n" alone; cmdEnviar_Click puts "\r\n" back when sending.
    txtMensaje->setPlainText(QString(p.Cuerpo).replace("\r\n", "\n"));
    ComboMetodo->addItems(MetodosMail());
    // A method that is not in the list gives -1, which leaves the box without a selection.
    ComboMetodo->setCurrentIndex(int(MetodosMail().indexOf(p.Metodo)));
    txtAdjunto->setText(Adjunto);
}

// The zero timer lets the show event finish before the sending starts. The window then closes
// whether or not the mail went out, and the caller reads the outcome in Enviado.
void Mail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Carga();
    if (Modo == "AUTO")
        QTimer::singleShot(0, this, [this] {
            cmdEnviar_Click();
            close();
        });
}

// Sends what the fields hold now, so the user's edits win over the template.
void Mail::cmdEnviar_Click() {
    PedidoEnvio p;
    p.Para = ComboPara->currentText();
    p.Asunto = txtAsunto->text();
    p.Adjunto = txtAdjunto->text();
    p.Cuerpo = txtMensaje->toPlainText().replace("\n", "\r\n");
    p.Metodo = ComboMetodo->currentText();
    p.Auto = Modo == "AUTO";
    p.RutaKTMail = RutaKTMail();
    p.Ahora = ctx_.Hora().Ahora();
    // Only the SMTP route reports progress, and an empty recipient is refused before sending, so
    // in other cases the controls are not brought up.
    const bool smtp = p.Metodo == "SMTP" && !p.Para.trimmed().isEmpty();
    if (smtp) {
        lblAvance->setText("0");
        lblAvance->show();
        txtAvance->clear();
        txtAvance->show();
    }
    PunteroOcupado ocupado(*ctx_.ui);
    // Runs during the sending. It scrolls to the newest line and repaints, while user input is
    // held back so that the button cannot start a second sending.
    const ResultadoEnvio r = EnviaMail(p, ctx_.Lang, *ctx_.ui, [this](int pct, const QString& texto) {
        lblAvance->setText(QString::number(pct) + "%");
        txtAvance->setPlainText(texto);
        txtAvance->verticalScrollBar()->setValue(txtAvance->verticalScrollBar()->maximum());
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    Enviado = r.Enviado;
}

// Modo stays empty, so the window is interactive, and the recipient starts blank.
void MuestraMail(KstrContexto& ctx, QWidget* padre, const QString& adjunto) {
    Mail m(ctx, padre);
    m.Content = "<Content1>";
    m.Adjunto = adjunto;
    m.exec();
}

// Both functions keep a reference to ctx, so the context must outlive their use.
void RegistraMail(KstrContexto& ctx) {
    ctx.AbreMail = [&ctx](const QString& archivo) { MuestraMail(ctx, QApplication::activeWindow(), archivo); };
    // Unattended notices are sent without a window: nothing is shown, a failure is logged.
    ctx.Correo.Registra([&ctx](const CorreoAuto& c) {
        const QString ruta = ctx.Dir.DirParam + "KTMail.xml";
        try {
            ProtegeKTMail(ruta);
            // No attachment is passed. Param1 replaces the body's placeholder for "<Content2>";
            // for other blocks the placeholder becomes empty.
            const PlantillaMail t = LeePlantillaMail(ruta, c.Content, QString(), c.Param1);
            if (!t.Existe) {
                qWarning("Mail (AUTO): %s Not Found", qPrintable(ruta));
                return;
            }
            PedidoEnvio p;
            p.Para = c.Para;
            p.Asunto = t.Asunto;
            p.Cuerpo = t.Cuerpo;
            p.Metodo = t.Metodo;
            // Makes EnviaMail write its messages to the log instead of showing them through
            // ctx.ui.
            p.Auto = true;
            p.RutaKTMail = ruta;
            p.Ahora = ctx.Hora().Ahora();
            EnviaMail(p, ctx.Lang, *ctx.ui);
        } catch (const std::exception& e) {
            qWarning("Mail (AUTO): %s", e.what());
        }
    });
}

}  // namespace kstr
