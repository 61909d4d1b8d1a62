#include "catalog/KTCUsu.h"

#include "catalog/KTC.h"
#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "mainwin/VentanasPrograma.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kstr {

using namespace ktcusu;

namespace {

const QColor kAmarillo(255, 255, 192);

void Amarillo(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, kAmarillo);
    p.setColor(QPalette::Window, kAmarillo);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, kAmarillo);
    p.setColor(QPalette::ButtonText, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Rights positions by screen column, top to bottom.
constexpr int kIzquierda[] = {1, 11, 12, 8, 5, 6, 10, 4, 9};
constexpr int kDerecha[] = {7, 2, 3, 13, 14};

}  // namespace

KTCUsu::KTCUsu(KstrContexto& ctx, const QString& clave, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), clave_(clave.trimmed()) {
    setObjectName("KTCUsu");
    setModal(true);
    Construye();
    Textos();
}

void KTCUsu::Construye() {
    auto caja = [this](const char* nombre, int largo) {
        auto* t = new QLineEdit(this);
        t->setObjectName(nombre);
        t->setMaxLength(largo);
        t->installEventFilter(this);
        return t;
    };
    lblClave = new QLabel(this);
    lblClave->setObjectName("lblClave");
    Amarillo(lblClave);
    txtDescr = caja("txtDescr", 40);
    txtContr = caja("txtContr", 12);
    txtContr->setEchoMode(QLineEdit::Password);
    txtBegin = caja("txtBegin", 10);
    txtBegin->setReadOnly(true);
    Amarillo(txtBegin);
    cboStatus = new QComboBox(this);
    cboStatus->setObjectName("cboStatus");
    txtProfi = caja("txtProfi", ctx_.LargosClave.Usuario);
    txtEmail = caja("txtEmail", 50);
    txtTWMod = caja("txtTWMod", 3);
    txtTWMod->setAlignment(Qt::AlignCenter);
    txtTWMod->setToolTip("chance minutes");
    txtRColI = caja("txtRColI", 4);
    txtRColF = caja("txtRColF", 4);
    for (int i = 0; i < kDerechos; ++i) {
        Check2[size_t(i)] = new QCheckBox(this);
        Check2[size_t(i)]->setObjectName(QString("Check2(%1)").arg(i));
    }
    for (int i = 0; i < kGraficas; ++i) {
        Check1[size_t(i)] = new QCheckBox(this);
        Check1[size_t(i)]->setObjectName(QString("Check1(%1)").arg(i));
    }
    for (int i = 0; i < kReportes; ++i) {
        CheckR[size_t(i)] = new QCheckBox(this);
        CheckR[size_t(i)]->setObjectName(QString("CheckR(%1)").arg(i));
    }
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName("cmdAceptar");
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName("cmdCancel");

    auto* raiz = new QVBoxLayout(this);
    auto* datos = new QGridLayout;
    QLineEdit* filas[] = {nullptr, txtDescr, txtContr, txtBegin, nullptr, txtProfi, txtEmail};
    const char* nombres[] = {"Label1(0)", "Label1(1)", "Label1(2)", "Label1(3)", "Label1(4)", "Label1(5)", "Label1(6)"};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(nombres[i]);
        datos->addWidget(l, i, 0);
        if (i == 0) datos->addWidget(lblClave, i, 1);
        else if (i == 4) datos->addWidget(cboStatus, i, 1);
        else datos->addWidget(filas[i], i, 1);
    }
    raiz->addLayout(datos);
    auto* marcos = new QHBoxLayout;
    auto* derechos = new QGroupBox(this);
    derechos->setObjectName("Frame1(0)");
    auto* gd = new QGridLayout(derechos);
    int r = 0;
    for (int p : kIzquierda) {
        gd->addWidget(Check2[size_t(p - 1)], r, 0);
        if (p == 5) gd->addWidget(txtTWMod, r, 1);
        ++r;
    }
    r = 0;
    for (int p : kDerecha) gd->addWidget(Check2[size_t(p - 1)], r++, 2);
    for (int i = 14; i < kDerechos; ++i) Check2[size_t(i)]->hide();
    marcos->addWidget(derechos);
    auto* graficas = new QGroupBox(this);
    graficas->setObjectName("Frame1(1)");
    auto* gg = new QGridLayout(graficas);
    for (int i = 0; i < kGraficas; ++i) gg->addWidget(Check1[size_t(i)], i % 13, i / 13);
    for (int i = 0; i < kReportes - 1; ++i) gg->addWidget(CheckR[size_t(i)], 3 + i, 2);
    CheckR[kReportes - 1]->hide();
    marcos->addWidget(graficas);
    raiz->addLayout(marcos);
    auto* rango = new QGroupBox(this);
    rango->setObjectName("Frame1(2)");
    auto* gr = new QHBoxLayout(rango);
    auto* l17 = new QLabel(this);
    l17->setObjectName("Label1(7)");
    auto* l18 = new QLabel(this);
    l18->setObjectName("Label1(8)");
    gr->addWidget(l17);
    gr->addWidget(txtRColI);
    gr->addWidget(l18);
    gr->addWidget(txtRColF);
    auto* botones = new QHBoxLayout;
    botones->addWidget(rango);
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancel);
    raiz->addLayout(botones);

    connect(cmdAceptar, &QPushButton::clicked, this, &KTCUsu::cmdAceptar_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtProfi, &QLineEdit::textChanged, this, &KTCUsu::ReglaPerfil);
    connect(Check2[kBoxModifica], &QCheckBox::toggled, this, &KTCUsu::ReglaPerfil);
}

bool KTCUsu::eventFilter(QObject* o, QEvent* e) {
    // Every box selects its whole text when it gets the focus.
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void KTCUsu::Textos() {
    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(t.T(14, 44));
    findChild<QLabel*>("Label1(0)")->setText(t.T(8, 44));
    findChild<QLabel*>("Label1(1)")->setText(t.T(9, 44) + " (40)");
    findChild<QLabel*>("Label1(2)")->setText(t.T(15, 44) + " (12)");
    findChild<QLabel*>("Label1(3)")->setText("Desde");
    findChild<QLabel*>("Label1(4)")->setText(t.T(21, 42));
    findChild<QLabel*>("Label1(5)")->setText(t.T(85, 44) + " (" + QString::number(ctx_.LargosClave.Usuario) + ")");
    findChild<QLabel*>("Label1(6)")->setText(t.T(84, 44) + " (50)");
    findChild<QGroupBox*>("Frame1(0)")->setTitle(t.T(0, 42));
    findChild<QGroupBox*>("Frame1(1)")->setTitle(t.T(0, 41));
    findChild<QGroupBox*>("Frame1(2)")->setTitle(t.T(16, 44));
    findChild<QLabel*>("Label1(7)")->setText(t.T(17, 44));
    findChild<QLabel*>("Label1(8)")->setText(t.T(18, 44));
    for (int i = 0; i < kDerechos; ++i) Check2[size_t(i)]->setText(t.T(i + 1, 42));
    for (int i = 0; i < kGraficas; ++i) Check1[size_t(i)]->setText(t.T(i + 1, 41));
    // Report box i grants report menu entry i + 1, whose caption is text 30 + i.
    for (int i = 0; i < kReportes; ++i) CheckR[size_t(i)]->setText(t.T(30 + i, 41));
    cboStatus->clear();
    cboStatus->addItems({t.T(22, 42), t.T(23, 42), t.T(24, 42)});
    cmdAceptar->setText(t.T(0, 2));
    cmdCancel->setText(t.T(4, 2));
}

void KTCUsu::Bloquea(QWidget* w) {
    w->setEnabled(false);
    Amarillo(w);
}

bool KTCUsu::Carga() {
    ado::Connection cnx;
    try {
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return false;
        const auto f = LeeUsuario(cnx, clave_);
        if (!f) {
            ctx_.ui->Mensaje("KTCUsu. Form_Activate.\nUSU. NoMatch.\n" + clave_, mb::Exclamation);
            return false;
        }
        ficha_ = *f;
        ACajas(ficha_);
        const bool estricta = ctx_.Inst.NivelSeguridad >= 2;
        if (estricta && ficha_.nombre != "..") {
            txtDescr->setReadOnly(true);
            Amarillo(txtDescr);
        }
        if (estricta && ficha_.estado == "2") {
            estadoFijo_ = true;
            Bloquea(cboStatus);
        }
        if (!ktc::HayConfiguradorExtra(cnx, clave_, ctx_.Inst.VariosConfiguradores)) {
            ultimoAdministrador_ = true;
            estadoFijo_ = true;
            Bloquea(cboStatus);
            Check2[kBoxAdministra]->setEnabled(false);
        }
        cnx.Close();
        return true;
    } catch (const std::exception& e) {
        cnx.Close();
        ctx_.ui->Mensaje(TextoError("KTCUsu. Form_Activate.", e), mb::Exclamation);
        return false;
    }
}

void KTCUsu::ACajas(const FichaUsuario& f) {
    lblClave->setText(f.clave);
    txtDescr->setText(f.nombre);
    txtContr->clear();
    txtBegin->setText(f.inicio ? FechaCorta(*f.inicio) : QString());
    cboStatus->setCurrentIndex(f.estado == "0" ? 0 : f.estado == "2" ? 2 : 1);
    txtEmail->setText(f.email);
    for (int i = 0; i < kDerechos; ++i) Check2[size_t(i)]->setChecked(f.derechos[size_t(i)]);
    for (int i = 0; i < kGraficas; ++i) Check1[size_t(i)]->setChecked(f.graficas[size_t(i)]);
    for (int i = 0; i < kReportes; ++i) CheckR[size_t(i)]->setChecked(f.reportes[size_t(i)]);
    txtTWMod->setText(f.minutos);
    txtRColI->setText(f.colInicial);
    txtRColF->setText(f.colFinal);
    txtProfi->setText(f.perfil);
    ReglaPerfil();
}

FichaUsuario KTCUsu::DeCajas() const {
    FichaUsuario f = ficha_;
    f.nombre = txtDescr->text();
    f.contrasena = txtContr->text();
    f.estado = QString::number(std::max(0, cboStatus->currentIndex()));
    f.perfil = txtProfi->text();
    f.email = txtEmail->text();
    for (int i = 0; i < kDerechos; ++i) f.derechos[size_t(i)] = Check2[size_t(i)]->isChecked();
    for (int i = 0; i < kGraficas; ++i) f.graficas[size_t(i)] = Check1[size_t(i)]->isChecked();
    for (int i = 0; i < kReportes; ++i) f.reportes[size_t(i)] = CheckR[size_t(i)]->isChecked();
    f.minutos = txtTWMod->text();
    f.colInicial = txtRColI->text();
    f.colFinal = txtRColF->text();
    return f;
}

void KTCUsu::ReglaPerfil() {
    const QString p = txtProfi->text().trimmed().toUpper();
    const bool propios = p.isEmpty() || p == clave_.toUpper();
    for (QCheckBox* c : Check2) c->setEnabled(propios);
    for (QCheckBox* c : Check1) c->setEnabled(propios);
    for (QCheckBox* c : CheckR) c->setEnabled(propios);
    txtRColI->setEnabled(propios);
    txtRColF->setEnabled(propios);
    txtTWMod->setEnabled(propios && !Check2[kBoxModifica]->isChecked());
    // The last administrator's right stays locked whatever the profile box says.
    if (ultimoAdministrador_) Check2[kBoxAdministra]->setEnabled(false);
}

void KTCUsu::cmdAceptar_Click() {
    FichaUsuario f = DeCajas();
    if (const auto aviso = RevisaMonitor(f, ctx_.Lang)) {
        ctx_.ui->Mensaje(*aviso, mb::Exclamation);
        return;
    }
    ado::Connection cnx;
    try {
        if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        Reglas reglas{ctx_.Inst.NivelSeguridad, ctx_.Inst.ClaveInicial, ctx_.Inst.VariosConfiguradores};
        const ResultadoGrabar r = GrabaUsuario(cnx, f, reglas, ctx_.Hora().Ahora().date());
        cnx.Close();
        if (r.r == Grabado::PerfilInexistente) {
            ctx_.ui->Mensaje(ctx_.Lang.T(86, 44), mb::Exclamation);
            return;
        }
        if (r.r == Grabado::SinFila) {
            ctx_.ui->Mensaje("USU. NoMatch.\n" + clave_, mb::Exclamation);
        } else {
            Check2[kBoxAdministra]->setChecked(f.derechos[kBoxAdministra]);
            Check2[kBoxConfigurar]->setChecked(f.derechos[kBoxConfigurar]);
            txtProfi->setText(f.perfil);
            txtRColF->setText(f.colFinal);
            if (r.claveCorta) ctx_.ui->Mensaje(ctx_.Lang.T(5, 8), mb::Exclamation);
        }
        accept();
    } catch (const std::exception& e) {
        cnx.Close();
        ctx_.ui->Mensaje(TextoError("KTCUsu. cmdAceptar_Click.", e), mb::Exclamation);
    }
}

void RegistraUsuario(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaUsuario, [](KstrContexto& ctx, const QVariantHash& m) {
        const QString clave = m.value("txtOpera").toString().left(ctx.LargosClave.Usuario).trimmed();
        KTCUsu w(ctx, clave, QApplication::activeWindow());
        if (!w.Carga()) return;
        w.exec();
    });
}

}  // namespace kstr
