#include "analysis/capability/DialHabi.h"

#include "analysis/capability/HabilColProc.h"
#include "charts/ControlesOpciones.h"
#include "charts/Weco.h"
#include "mainwin/RutinasVentana.h"
#include "common/SelForm.h"
#include "mainwin/SeleDato.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kstr {

DialHabi::DialHabi(KstrContexto& ctx, QWidget* parent) : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx) {
    PreparaDialogoOpciones(*this, "DialHabi");
    const TablaIdioma& L = ctx.Lang;
    setWindowTitle(L.T(0, 47));
    auto* raiz = new QGridLayout(this);

    Frame1 = Marco(this, "Frame1", L.T(3, 36));
    auto* g1 = new QGridLayout(Frame1);
    bFormatos = Nuevo<QPushButton>(Frame1, "bFormatos");
    bMaquinas = Nuevo<QPushButton>(Frame1, "bMaquinas");
    bProductos = Nuevo<QPushButton>(Frame1, "bProductos");
    g1->addWidget(bFormatos, 0, 0);
    g1->addWidget(bMaquinas, 1, 0);
    g1->addWidget(bProductos, 2, 0);

    Frame2 = Marco(this, "Frame2", L.T(4, 47));
    auto* g2 = new QGridLayout(Frame2);
    lblInicial = Nuevo<QLabel>(Frame2, "lblInicial", L.T(5, 47));
    lblFinal = Nuevo<QLabel>(Frame2, "lblFinal", L.T(6, 47));
    g2->addWidget(lblInicial, 0, 1, Qt::AlignCenter);
    g2->addWidget(lblFinal, 0, 2, Qt::AlignCenter);
    for (int i = 1; i <= kPeriodosHabil; ++i) {
        for (auto [fecha, nombre, col] : {std::tuple{&FecI, "FecI_%1", 1}, std::tuple{&FecF, "FecF_%1", 2}}) {
            auto* d = new QDateEdit(Frame2);
            d->setObjectName(QString::fromLatin1(nombre).arg(i));
            d->setDisplayFormat("d/MM/yyyy");
            d->setCalendarPopup(true);
            d->setMinimumDate(QDate(1900, 1, 1));
            d->setSpecialValueText(QStringLiteral(" "));   // a period that is off shows no date
            (*fecha)[size_t(i)] = d;
            g2->addWidget(d, i, col);
        }
        g2->addWidget(new QLabel(QString::number(i), Frame2), i, 0);
    }

    Frame3 = Marco(this, "Frame3", L.T(0, 0));
    auto* g3 = new QGridLayout(Frame3);
    bSelDato = Nuevo<QPushButton>(Frame3, "bSelDato", L.T(1, 0));
    lblMinimo = Nuevo<QLabel>(Frame3, "lblMinimo", L.T(21, 37));
    txtMinimo = Nuevo<QLineEdit>(Frame3, "txtMinimo", "2");
    txtMinimo->setMaxLength(6);
    txtMinimo->setAlignment(Qt::AlignCenter);
    chkFuera = Nuevo<QCheckBox>(Frame3, "chkFuera", L.T(13, 47));
    g3->addWidget(bSelDato, 0, 0, 1, 2);
    g3->addWidget(lblMinimo, 1, 0);
    g3->addWidget(txtMinimo, 1, 1);
    g3->addWidget(chkFuera, 2, 0, 1, 2);

    Frame4 = Marco(this, "Frame4", L.T(7, 0));
    auto* g4 = new QGridLayout(Frame4);
    lstIdioma = Nuevo<QListWidget>(Frame4, "lstIdioma");
    g4->addWidget(lstIdioma, 0, 0);

    chkGuardar = Nuevo<QCheckBox>(this, "chkGuardar", L.T(22, 0));
    cmdAceptar = Nuevo<QPushButton>(this, "cmdAceptar", L.T(0, 2));
    cmdAceptar->setDefault(true);

    raiz->addWidget(Frame1, 0, 0);
    raiz->addWidget(Frame2, 0, 1);
    raiz->addWidget(Frame3, 1, 0);
    raiz->addWidget(Frame4, 1, 1);
    raiz->addWidget(chkGuardar, 2, 0);
    raiz->addWidget(cmdAceptar, 2, 1);

    connect(bFormatos, &QPushButton::clicked, this, [this] { Alcance_Click("FORMA"); });
    connect(bMaquinas, &QPushButton::clicked, this, [this] { Alcance_Click("MAQUI"); });
    connect(bProductos, &QPushButton::clicked, this, [this] { Alcance_Click("PRODU"); });
    connect(bSelDato, &QPushButton::clicked, this, &DialHabi::bSelDato_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &DialHabi::cmdAceptar_Click);
}

void DialHabi::Captions() {
    bFormatos->setText(TextoAlcance(ctx_.Lang, 4, ctx_.NumFormatos()));
    bMaquinas->setText(TextoAlcance(ctx_.Lang, 5, ctx_.NumMaquinas()));
    bProductos->setText(TextoAlcance(ctx_.Lang, 6, ctx_.NumProductos()));
}

void DialHabi::MuestraFechas(int desde, int hasta) {
    const ValoresDialHabi v = CargaDialHabi(ctx_.GrafParm, ctx_.SeleData);
    for (int i = desde; i <= hasta; ++i) {
        FecI[size_t(i)]->setDate(v.Inicio[size_t(i)]);
        FecF[size_t(i)]->setDate(v.Fin[size_t(i)]);
    }
}

void DialHabi::Form_Load() {
    if (cargada_) return;
    cargada_ = true;
    const ValoresDialHabi v = CargaDialHabi(ctx_.GrafParm, ctx_.SeleData);
    Captions();
    MuestraFechas(1, kPeriodosHabil);
    ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
    lstIdioma->setFixedHeight(lstIdioma->sizeHintForRow(0) * 7 + 2 * lstIdioma->frameWidth() + 2);
    txtMinimo->setText(v.Minimo);
    chkFuera->setChecked(v.Fuera);
    adjustSize();
    FecI[1]->setFocus();   // the first period's start has the keyboard
}

void EligeAlcance(KstrContexto& ctx, QWidget* padre, const QString& tipo, const QString& lugar) {
    QStringList& lista = tipo == "FORMA" ? ctx.ListaFormatos : tipo == "MAQUI" ? ctx.ListaMaquinas : ctx.ListaProductos;
    const QString& actual = tipo == "FORMA" ? ctx.Formato : tipo == "MAQUI" ? ctx.Maquina : ctx.Producto;
    AjustaAlcance(lista, actual);
    try {
        SelForm f(ctx.CnxConf, ctx.Lang, *ctx.ui, lista, padre);
        f.Tipo = tipo;
        f.exec();
    } catch (const std::exception& e) {
        ctx.ui->Mensaje(TextoError(lugar + " SelForm.", e), mb::Critical);
    }
}

void DialHabi::Alcance_Click(const QString& tipo) {
    EligeAlcance(ctx_, this, tipo, "DialHabi.");
    Captions();
}

void DialHabi::bSelDato_Click() {
    SeleDato d(ctx_, this);
    d.exec();
    // The data selection keeps its dates in the first period.
    MuestraFechas(1, 1);
}

void DialHabi::cmdAceptar_Click() {
    Form_Load();
    const std::optional<int> minimo = MinimoDialHabi(txtMinimo->text());
    if (!minimo) {
        ctx_.ui->Mensaje(ctx_.Lang.T(15, 47), mb::Exclamation);
        txtMinimo->setFocus();
        txtMinimo->selectAll();
        return;
    }
    ValoresDialHabi v;
    for (int i = 1; i <= kPeriodosHabil; ++i) {
        v.Inicio[size_t(i)] = FecI[size_t(i)]->date();
        v.Fin[size_t(i)] = FecF[size_t(i)]->date();
    }
    v.Fuera = chkFuera->isChecked();
    v.Idioma = lstIdioma->currentRow();
    AplicaDialHabi(v, *minimo, ctx_.GrafParm, ctx_.SeleData, ctx_.Lang.Idioma);
    if (chkGuardar->isChecked()) {
        try {
            GrabaConf(ctx_);
            GrabaSeleData(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("DialHabi. cmdAceptar_Click.", e), mb::Critical);
        }
    }
    accept();
}

void DialHabi::showEvent(QShowEvent* e) {
    Form_Load();
    QDialog::showEvent(e);
}

}  // namespace kstr
