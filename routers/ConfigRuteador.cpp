/*
 * Builds a modal dialog around an editable list of database paths and closes it once a path has
 * been accepted. The constructor creates the widgets, connects both buttons and then fills texts
 * and list through Form_Load. The browse button puts a file name into the edit field, and
 * "Aceptar" passes that field's text with the listed paths to AceptaConfRuteador, which does the
 * checking and the saving. The router context is held by reference, so it must outlive the dialog.
 */
#include "routers/ConfigRuteador.h"

#include "platform/ErrorVB.h"
#include "platform/Interaccion.h"
#include "routers/ConfigRuteadorProc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

ConfigRuteador::ConfigRuteador(RuteadorContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(ctx.Datos.ventana + "Config");
    setModal(true);
    cboDBConf = new QComboBox(this);
    cboDBConf->setObjectName("cboDBConf");
    cboDBConf->setEditable(true);
    cboDBConf->setInsertPolicy(QComboBox::NoInsert);
    cboDBConf->setMinimumWidth(460);
    cmdRuta = new QPushButton("...", this);
    cmdRuta->setObjectName("cmdRuta");
    bAceptar = new QPushButton("Aceptar", this);
    bAceptar->setObjectName("bAceptar");
    // With auto-default off on both buttons, Enter in the path field presses neither of them.
    bAceptar->setAutoDefault(false);
    cmdRuta->setAutoDefault(false);
    auto* fila = new QHBoxLayout;
    fila->addWidget(cboDBConf, 1);
    fila->addWidget(cmdRuta);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(bAceptar);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(fila);
    todo->addLayout(botones);
    connect(bAceptar, &QPushButton::clicked, this, &ConfigRuteador::bAceptar_Click);
    connect(cmdRuta, &QPushButton::clicked, this, &ConfigRuteador::cmdRuta_Click);
    // Runs last because it writes to the combo box and both buttons, which must exist by then.
    Form_Load();
    cboDBConf->setFocus();
}

void ConfigRuteador::Form_Load() {
    setWindowTitle(ctx_.TextoO(13, 43, "Configuración"));
    cmdRuta->setText(ctx_.TextoO(11, 2, "..."));
    bAceptar->setText(ctx_.TextoO(0, 2, "Aceptar"));
    cboDBConf->clear();
    try {
        cboDBConf->addItems(ListaConfRuteador(ctx_));
    } catch (const ErrorVB& e) {
        AvisoConfRuteador(ctx_, objectName() + " (Form_Load)\n\n " + QString::number(e.Numero()) + ": " + e.Descripcion());
    }
    cboDBConf->setCurrentIndex(cboDBConf->count() > 0 ? 0 : -1);
    cboDBConf->setEditText(cboDBConf->count() > 0 ? cboDBConf->itemText(0) : QString());
}

void ConfigRuteador::bAceptar_Click() {
    QStringList lista;
    for (int i = 0; i < cboDBConf->count(); ++i) lista << cboDBConf->itemText(i);
    QString ruta;
    // A refusal leaves the dialog open with the typed text intact, so the user can correct it; the
    // user has been told by then.
    if (!AceptaConfRuteador(ctx_, cboDBConf->currentText(), lista, ruta)) return;
    cboDBConf->setEditText(ruta);
    accept();
}

void ConfigRuteador::cmdRuta_Click() {
    SolicitudArchivo s;
    s.filtro = "mdb (*.mdb *.MDB)";
    s.nombre = dlgArchivo_;
    if (auto r = ctx_.ui->Archivo(s)) dlgArchivo_ = *r;
    cboDBConf->setEditText(dlgArchivo_);
    cboDBConf->setFocus();
}

}  // namespace kstr
