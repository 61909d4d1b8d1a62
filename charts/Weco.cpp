#include "charts/Weco.h"

#include "core/output/ObjSalida.h"
#include "mainwin/CuadroImagen.h"
#include "core/output/Salida.h"
#include "core/output/Series.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kstr {

void PreparaDialogoOpciones(QDialog& d, const char* nombre) {
    d.setObjectName(nombre);
    d.setModal(true);
    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    f.setBold(true);
    d.setFont(f);
}

Weco::Weco(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "Weco");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 45));

    auto* raiz = new QGridLayout(this);
    SSTab1 = new QTabBar(this);
    SSTab1->setObjectName("SSTab1");
    for (const char* c : kPestanasRegla) SSTab1->addTab(QString::fromUtf8(c));
    raiz->addWidget(SSTab1, 0, 0, 1, 2);

    auto* filas = new QGridLayout;
    Label2 = new QLabel(L.T(3, 45), this);
    Label2->setObjectName("Label2");
    for (int i = 1; i <= kPruebasRegla; ++i) {
        auto caja = [&](const char* nombre) {
            auto* t = new QLineEdit(this);
            t->setObjectName(QString("%1_%2").arg(nombre).arg(i));
            t->setMaxLength(2);
            t->setAlignment(Qt::AlignCenter);
            t->setFixedWidth(360 / 15 + 8);
            return t;
        };
        txtRuleN1[size_t(i)] = caja("txtRuleN1");
        txtRuleM1[size_t(i)] = caja("txtRuleM1");
        chkRule[size_t(i)] = new QCheckBox(L.T(i <= 8 ? i + 3 : 11, 45), this);
        chkRule[size_t(i)]->setObjectName(QString("chkRule_%1").arg(i));
        chkRule[size_t(i)]->setLayoutDirection(Qt::RightToLeft);
        if (i <= 2) {
            txtRuleN1[size_t(i)]->setReadOnly(true);
            txtRuleM1[size_t(i)]->setReadOnly(true);
        }
        filas->addWidget(txtRuleN1[size_t(i)], i - 1, 0);
        if (i == 1) filas->addWidget(Label2, 0, 1);
        filas->addWidget(txtRuleM1[size_t(i)], i - 1, 2);
        filas->addWidget(chkRule[size_t(i)], i - 1, 3);
        connect(chkRule[size_t(i)], &QCheckBox::clicked, this,
                [this, i](bool on) { PonActiva(ctx_.GrafParm, Clase(), i, on); });
        if (i > 2) {
            connect(txtRuleN1[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (!cargando_) PonK(ctx_.GrafParm, Clase(), i, t);
            });
            connect(txtRuleM1[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& t) {
                if (!cargando_) PonM(ctx_.GrafParm, Clase(), i, t);
            });
        }
    }
    raiz->addLayout(filas, 1, 0);
    Picture1 = new CuadroImagen(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFixedSize(750 / 15, 5520 / 15);
    filas->addWidget(Picture1, 0, 4, kPruebasRegla, 1);

    auto* opciones = new QVBoxLayout;
    auto opcion = [&](const char* nombre, int item) {
        auto* c = new QCheckBox(L.T(item, 45), this);
        c->setObjectName(nombre);
        opciones->addWidget(c);
        return c;
    };
    GrafParmRec& g = ctx_.GrafParm;
    chkRC = opcion("chkRC", 13);
    chkUP = opcion("chkUP", 14);
    chkBI = opcion("chkBI", 16);
    chkVB = opcion("chkVB", 15);
    opciones->addStretch();
    bAceptar = new QPushButton(L.T(0, 2), this);
    bAceptar->setObjectName("bAceptar");
    bAceptar->setDefault(true);
    opciones->addWidget(bAceptar);
    raiz->addLayout(opciones, 1, 1);

    chkRC->setChecked(g.ReiniciaAlarma);
    chkUP->setChecked(g.UltimoPunto);
    chkVB->setChecked(g.VistoBueno);
    chkBI->setChecked(g.BitacoraForzosa);
    chkVB->setEnabled(g.UltimoPunto);
    chkBI->setEnabled(g.UltimoPunto);
    connect(chkRC, &QCheckBox::clicked, this, [this](bool on) { ctx_.GrafParm.ReiniciaAlarma = on; });
    connect(chkVB, &QCheckBox::clicked, this, [this](bool on) { ctx_.GrafParm.VistoBueno = on; });
    connect(chkBI, &QCheckBox::clicked, this, [this](bool on) { ctx_.GrafParm.BitacoraForzosa = on; });
    connect(chkUP, &QCheckBox::clicked, this, [this](bool on) {
        ctx_.GrafParm.UltimoPunto = on;
        chkVB->setEnabled(on);
        chkBI->setEnabled(on);
    });
    connect(SSTab1, &QTabBar::currentChanged, this, [this](int) { CargaPestana(); });
    connect(bAceptar, &QPushButton::clicked, this, &QDialog::accept);

    SSTab1->setCurrentIndex(0);
    CargaPestana();
    DibujaMarcas();
    if (parent) move(parent->geometry().center() - rect().center());
}

int Weco::Clase() const { return SSTab1->currentIndex() + 1; }

void Weco::PonClase(int clase) {
    SSTab1->setCurrentIndex(std::clamp(clase, 1, kClasesRegla) - 1);
    CargaPestana();
}

void Weco::CargaPestana() {
    cargando_ = true;
    const auto f = FilasClase(ctx_.GrafParm, Clase());
    for (int i = 1; i <= kPruebasRegla; ++i) {
        txtRuleN1[size_t(i)]->setText(f[size_t(i)].K);
        txtRuleM1[size_t(i)]->setText(f[size_t(i)].M);
        chkRule[size_t(i)]->setChecked(f[size_t(i)].Activa);
    }
    cargando_ = false;
}

void Weco::DibujaMarcas() {
    try {
        std::unique_ptr<ObjSalida> o = Picture1->Salida(true);
        o->Escala(0, 0, 24, 200);
        Salida s(ctx_);
        s.Obj = o.get();
        for (const MarcaLeyenda& m : kMarcasLeyenda) SimboloAlarma(s, m.X, m.Y, m.Bit, 1000);
        o->Termina();
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("Weco. Form_Activate.", e), mb::Critical);
    }
}

}  // namespace kstr
