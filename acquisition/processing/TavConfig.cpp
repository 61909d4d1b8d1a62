#include "acquisition/processing/TavConfig.h"

#include "acquisition/processing/TavConfigProc.h"
#include "acquisition/station/Tav.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kstr {

TavConfig::TavConfig(TavContexto& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TavConfig");
    setModal(true);
    cboDBConf = new QComboBox(this);
    cboDBConf->setObjectName("cboDBConf");
    cboDBConf->setEditable(true);
    cboDBConf->setInsertPolicy(QComboBox::NoInsert);
    cboDBConf->setMinimumWidth(460);
    cmdRuta = new QPushButton(this);
    cmdRuta->setObjectName("cmdRuta");
    bAceptar = new QPushButton(this);
    bAceptar->setObjectName("bAceptar");
    bAceptar->setDefault(true);
    cmdDetalle = new QPushButton("Details", this);
    cmdDetalle->setObjectName("cmdDetalle");
    cmdDetalle->setAutoDefault(false);
    auto* g = new QGridLayout(this);
    g->addWidget(cboDBConf, 0, 0, 1, 3);
    g->addWidget(cmdRuta, 0, 3);
    g->addWidget(cmdDetalle, 1, 0);
    g->setColumnStretch(1, 1);
    g->addWidget(bAceptar, 1, 3);
    setTabOrder(cboDBConf, cmdRuta);
    setTabOrder(cmdRuta, bAceptar);
    setTabOrder(bAceptar, cmdDetalle);
    connect(bAceptar, &QPushButton::clicked, this, &TavConfig::bAceptar_Click);
    connect(cmdRuta, &QPushButton::clicked, this, &TavConfig::cmdRuta_Click);
    connect(cmdDetalle, &QPushButton::clicked, this, &TavConfig::cmdDetalle_Click);
    Form_Load();
    cboDBConf->setFocus();
}

void TavConfig::Form_Load() {
    setWindowTitle(ctx_.Lang.T(13, 43));
    cmdRuta->setText(ctx_.TextoO(11, 2, "..."));
    bAceptar->setText(ctx_.TextoO(0, 2, "Aceptar"));
    cboDBConf->clear();
    try {
        cboDBConf->addItems(LeeTavDirec(ctx_.Dir.DirParam + "TavDirec.ZUL"));
        cboDBConf->setCurrentIndex(cboDBConf->count() > 0 ? 0 : -1);
        cboDBConf->setEditText(cboDBConf->itemText(0));
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje("TavConfig (Form_Load)\n\n " + QString::number(e.Numero()) + ": " + e.Descripcion(),
                         mb::Exclamation);
    }
}

void TavConfig::bAceptar_Click() {
    Interaccion& ui = *ctx_.ui;
    const QString ruta = RutaElegida(cboDBConf->currentText(), ctx_.Dir.DirPrograma);
    QString cnxConf = ConnStr(ctx_.Cnx, kJet4, ruta);
    try {
        ado::Connection cnx;
        if (!OpenDBOK(ctx_, cnxConf, cnx)) return;   // told; the file is refused
        ActualizaTavConf(cnx);
        cnx.Close();
        QStringList lista;
        for (int i = 0; i < cboDBConf->count(); ++i) lista << cboDBConf->itemText(i);
        GrabaTavDirec(ctx_.Dir.DirParam + "TavDirec.ZUL", LineasTavDirec(ruta, lista));
    } catch (const ErrorVB& e) {
        ui.Mensaje(ruta + "\n\n" + ctx_.TextoO(14, 43, "This file cannot be used as the acquisition configuration database.") +
                       "\n\n" + e.Descripcion(),
                   mb::Exclamation);
        return;
    }
    ctx_.ConnConf = cnxConf;
    cboDBConf->setEditText(ruta);
    accept();
}

void TavConfig::cmdRuta_Click() {
    SolicitudArchivo s;
    s.filtro = "mdb (*.mdb *.MDB)";
    s.nombre = dlgArchivo_;
    if (auto r = ctx_.ui->Archivo(s)) dlgArchivo_ = *r;
    cboDBConf->setEditText(dlgArchivo_);
    cboDBConf->setFocus();
}

void TavConfig::cmdDetalle_Click() { ctx_.ui->Mensaje(DetallesTavConf(ctx_), mb::Information); }

}  // namespace kstr
