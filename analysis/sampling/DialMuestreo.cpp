#include "analysis/sampling/DialMuestreo.h"

#include "analysis/sampling/PlanMuestreo.h"
#include "charts/ControlesOpciones.h"
#include "charts/Weco.h"
#include "core/base/Rutinas.h"
#include "core/settings/Configuracion.h"
#include "mainwin/RutinasVentana.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <charconv>
#include <cmath>

namespace kstr {

QString TextoSimple(float v) {
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, v);
    return QString::fromLatin1(b, int(r.ptr - b));
}

int32_t LoteDeTexto(const QString& texto) {
    const double v = std::round(ValNum(texto));
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

DialMuePlan::DialMuePlan(KstrContexto& ctx, QWidget* parent, const char* nombre, int tabla)
    : QDialog(parent, kMarcoDialogoOpciones), ctx_(ctx), tabla_(tabla) {
    PreparaDialogoOpciones(*this, nombre);
    setWindowTitle(T(0));
    Frame1 = Marco(this, "Frame1", T(4));
    Label1 = Nuevo<QLabel>(Frame1, "Label1", T(1));
    TLote = Nuevo<QLineEdit>(Frame1, "TLote");
    TLote->setMaxLength(6);
    Label2 = Nuevo<QLabel>(Frame1, "Label2", T(2));
    Label3 = Nuevo<QLabel>(Frame1, "Label3", T(3));
    fraIdioma = Marco(this, "fraIdioma", ctx.Lang.T(7, 0));
    lstIdioma = Nuevo<QListWidget>(fraIdioma, "lstIdioma");
    auto* gi = new QGridLayout(fraIdioma);
    gi->addWidget(lstIdioma, 0, 0);
    Check1 = Nuevo<QCheckBox>(this, "Check1", ctx.Lang.T(22, 0));
    BConfOk = Nuevo<QPushButton>(this, "BConfOk", ctx.Lang.T(0, 2));
    BConfOk->setDefault(true);
    auto* raiz = new QGridLayout(this);
    raiz->addWidget(Frame1, 0, 0);
    raiz->addWidget(fraIdioma, 0, 1, 2, 1);
    raiz->addWidget(Check1, 1, 0);
    raiz->addWidget(BConfOk, 2, 1);
    connect(BConfOk, &QPushButton::clicked, this, &DialMuePlan::BConfOk_Click);
}

QString DialMuePlan::T(int item) const { return ctx_.Lang.T(item, tabla_); }

void DialMuePlan::Coloca(QWidget* nivel, QWidget* tercero) {
    auto* g = new QGridLayout(Frame1);
    g->addWidget(Label1, 0, 0);
    g->addWidget(TLote, 0, 1);
    g->addWidget(Label2, 1, 0);
    g->addWidget(nivel, 1, 1);
    g->addWidget(Label3, 2, 0);
    g->addWidget(tercero, 2, 1);
    setTabOrder(TLote, nivel);
    setTabOrder(nivel, tercero);
    setTabOrder(tercero, lstIdioma);
    setTabOrder(lstIdioma, Check1);
    setTabOrder(Check1, BConfOk);
    TLote->setFixedWidth(80);
    nivel->setFixedWidth(80);
    tercero->setFixedWidth(80);
}

void DialMuePlan::showEvent(QShowEvent* e) {
    if (!cargada_) {
        cargada_ = true;
        ListaIdiomas(*lstIdioma, ctx_.Lang, ctx_.GrafParm.IdiomaGraf);
        Check1->setChecked(false);
        Form_Load();
        adjustSize();
        setFixedSize(size());
        TLote->setFocus();
        TLote->selectAll();
    }
    QDialog::showEvent(e);
}

void DialMuePlan::BConfOk_Click() {
    if (!cargada_) {
        cargada_ = true;
        Form_Load();
    }
    if (!Guarda()) return;
    const int i = lstIdioma->currentRow() + 1;
    ctx_.GrafParm.IdiomaGraf = int16_t(i >= 1 && i <= 7 ? i : ctx_.Lang.Idioma);
    if (Check1->isChecked()) {
        try {
            GrabaConf(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError(objectName() + ". BConfOk_Click.", e), mb::Critical);
        }
    }
    accept();
}

// ---- DialMueA

DialMueA::DialMueA(KstrContexto& ctx, QWidget* parent) : DialMuePlan(ctx, parent, "DialMueA", 16) {
    NInsp = Nuevo<QComboBox>(Frame1, "NInsp");
    NInsp->addItems(Niveles105());
    NACal = Nuevo<QLineEdit>(Frame1, "NACal");
    NACal->setMaxLength(5);
    Coloca(NInsp, NACal);
}

void DialMueA::Form_Load() {
    GrafParmRec& g = ctx_.GrafParm;
    AjustaPlan105(g);
    TLote->setText(QString::number(g.Lote105));
    NInsp->setCurrentIndex(int(Niveles105().indexOf(g.Nivel105)));
    NACal->setText(TextoSimple(g.NCA105));
}

bool DialMueA::Guarda() {
    if (!CampoEnRango(ctx_, TLote, Label1->text(), 2, 999999, true) ||
        !CampoEnRango(ctx_, NACal, Label3->text(), 0.01, 1000, false))
        return false;
    GrafParmRec& g = ctx_.GrafParm;
    g.Lote105 = LoteDeTexto(TLote->text());
    g.Nivel105 = NInsp->currentText().trimmed();
    g.NCA105 = float(ValNum(NACal->text()));
    AjustaPlan105(g);
    return true;
}

// ---- DialMueV

DialMueV::DialMueV(KstrContexto& ctx, QWidget* parent) : DialMuePlan(ctx, parent, "DialMueV", 17) {
    NInsp = Nuevo<QComboBox>(Frame1, "NInsp");
    NACal = Nuevo<QLineEdit>(Frame1, "NACal");
    NACal->setMaxLength(5);
    Coloca(NInsp, NACal);
}

void DialMueV::Form_Load() {
    GrafParmRec& g = ctx_.GrafParm;
    if (Version == "414") {
        AjustaPlan414(g);
        NInsp->addItems(Niveles414());
        TLote->setText(QString::number(g.Lote414));
        NInsp->setCurrentIndex(int(Niveles414().indexOf(g.Nivel414)));
        NACal->setText(TextoSimple(g.NCA414));
    } else if (Version == "Z19") {
        AjustaPlanZ19(g, false);
        Label1->setText(T(5));
        Label3->setText(T(6));
        NInsp->addItems(NivelesZ19());
        TLote->setText(QString::number(g.LoteZ19));
        NInsp->setCurrentIndex(int(NivelesZ19().indexOf(g.NivelZ19)));
        NACal->setText(TextoSimple(g.NCAZ19));
    } else {
        // Neither plan: the designer's labels, empty inputs; only the language is stored.
        Label1->setText("Tamaño de Lote (3-999999)");
        Label2->setText("Nivel de Inspección (1-5)");
        Label3->setText("Nivel Aceptable AQL (.04-15)");
    }
}

bool DialMueV::Guarda() {
    GrafParmRec& g = ctx_.GrafParm;
    if (Version == "414") {
        if (!CampoEnRango(ctx_, TLote, Label1->text(), 3, 999999, true) ||
            !CampoEnRango(ctx_, NACal, Label3->text(), 0.04, 15, false))
            return false;
        g.Lote414 = LoteDeTexto(TLote->text());
        g.Nivel414 = NInsp->currentText().trimmed();
        g.NCA414 = float(ValNum(NACal->text()));
        AjustaPlan414(g);
    } else if (Version == "Z19") {
        if (!CampoEnRango(ctx_, TLote, Label1->text(), 2, 999999, true) ||
            !CampoEnRango(ctx_, NACal, Label3->text(), 0.1, 10, false))
            return false;
        g.LoteZ19 = LoteDeTexto(TLote->text());
        g.NivelZ19 = NInsp->currentText().trimmed();
        g.NCAZ19 = float(ValNum(NACal->text()));
        AjustaPlanZ19(g, false);
    }
    return true;
}

// ---- DialMue1916

DialMue1916::DialMue1916(KstrContexto& ctx, QWidget* parent) : DialMuePlan(ctx, parent, "DialMue1916", 56) {
    txtVerLvl = Nuevo<QLineEdit>(Frame1, "txtVerLvl");
    txtVerLvl->setMaxLength(1);
    cboEtapa = Nuevo<QComboBox>(Frame1, "cboEtapa");
    cboEtapa->addItems({T(5), T(6), T(7)});
    Coloca(txtVerLvl, cboEtapa);
}

void DialMue1916::Form_Load() {
    GrafParmRec& g = ctx_.GrafParm;
    AjustaPlan1916(g, false);
    TLote->setText(QString::number(g.Lote1916));
    txtVerLvl->setText(QString::number(g.NivelVerif1916));
    cboEtapa->setCurrentIndex(g.Etapa1916 == "N" ? 0 : g.Etapa1916 == "A" ? 1 : g.Etapa1916 == "R" ? 2 : -1);
}

bool DialMue1916::Guarda() {
    if (!CampoEnRango(ctx_, TLote, Label1->text(), 2, 999999, true) ||
        !CampoEnRango(ctx_, txtVerLvl, Label2->text(), 1, 7, true))
        return false;
    GrafParmRec& g = ctx_.GrafParm;
    g.Lote1916 = LoteDeTexto(TLote->text());
    g.NivelVerif1916 = int16_t(std::clamp<int32_t>(LoteDeTexto(txtVerLvl->text()), INT16_MIN, INT16_MAX));
    static const char* const etapas[] = {"N", "A", "R"};
    if (const int i = cboEtapa->currentIndex(); i >= 0 && i < 3) g.Etapa1916 = etapas[i];
    AjustaPlan1916(g, false);
    return true;
}

}  // namespace kstr
