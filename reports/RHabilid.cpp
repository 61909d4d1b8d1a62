/*
 * Adds the choice of report kind and the minimum count to the scope window, and turns the window's
 * state into the options of an InformeHabilid. The base window asks for the report through
 * Informe, which reads the controls and the context at that moment, so later changes do not reach
 * a report already made.
 */
#include "reports/RHabilid.h"

#include "mainwin/VentanasPrograma.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kstr {

RHabilid::RHabilid(KstrContexto& ctx, QWidget* padre) : VentanaAlcance(ctx, padre, "RHabilid", 37) {
    const TablaIdioma& l = ctx.Lang;
    FrameTipo = new QGroupBox(l.T(1, 37), this);
    FrameTipo->setObjectName("FrameTipo");
    auto* tipos = new QHBoxLayout(FrameTipo);
    auto opcion = [&](QRadioButton*& b, const char* nombre, int texto) {
        b = new QRadioButton(l.T(texto, 37), FrameTipo);
        b->setObjectName(nombre);
        tipos->addWidget(b);
    };
    opcion(TipoA, "TipoA", 2);
    opcion(TipoAT, "TipoAT", 18);
    opcion(TipoB, "TipoB", 3);
    opcion(TipoC, "TipoC", 4);
    TipoA->setChecked(true);
    Propias->addWidget(FrameTipo);

    auto* minimo = new QHBoxLayout;
    Label5 = new QLabel(l.T(21, 37), this);
    Label5->setObjectName("Label5");
    txtMinimo = new QLineEdit("1", this);
    txtMinimo->setObjectName("txtMinimo");
    txtMinimo->setMaxLength(6);
    txtMinimo->setAlignment(Qt::AlignRight);
    txtMinimo->setMaximumWidth(80);
    Label5->setBuddy(txtMinimo);
    minimo->addWidget(Label5);
    minimo->addWidget(txtMinimo);
    minimo->addStretch();
    Propias->addLayout(minimo);
}

// The first option needs no test of its own: it is the result when none of the other three is
// checked.
TipoHabilid RHabilid::Tipo() const {
    if (TipoAT->isChecked()) return TipoHabilid::CpsTabla;
    if (TipoB->isChecked()) return TipoHabilid::Cumple;
    if (TipoC->isChecked()) return TipoHabilid::Semanal;
    return TipoHabilid::Cps;
}

// The presets are applied at the first showing only, and before the base handler, so whatever that
// handler starts already sees them.
void RHabilid::showEvent(QShowEvent* e) {
    if (!cargada_) {
        cargada_ = true;
        // Unattended: "Cp's" with the minimum of one value.
        if (Automatico()) {
            TipoA->setChecked(true);
            txtMinimo->setText("1");
        }
    }
    VentanaAlcance::showEvent(e);
}

// Lang and CnxConf are passed as pointers into the context, which must therefore outlive the
// report. Levels are numbered from 1, so element 0 of Criticidad is left at its default.
std::unique_ptr<InformeAlcance> RHabilid::Informe() {
    OpcionesHabilid o;
    o.Tipo = Tipo();
    o.Base = BaseHabilid::De(ctx_.GrafParm.IndiceHab);
    o.Minimo = MinimoHabilid(txtMinimo->text());
    for (size_t i = 1; i <= 3; ++i) o.Criticidad[i] = ctx_.GrafParm.NivelCritico[i] != 0;
    o.Filtro = ctx_.SeleData.Filtro;
    o.Columnas = ctx_.SeleData.Columnas;
    o.Idioma = IdiomaInforme();
    o.IdiomaPrograma = ctx_.Lang.Idioma;
    o.Lang = &ctx_.Lang;
    o.CnxConf = &ctx_.CnxConf;
    o.Desde = Desde();
    o.Dat = EntornoDat::De(ctx_);
    return std::make_unique<InformeHabilid>(o);
}

void RegistraHabilid(VentanasPrograma& v) {
    v.Registra(kVentanaHabilidad, [](KstrContexto& ctx, const QString& modo) { MuestraInformeAlcance<RHabilid>(ctx, modo); });
}

}  // namespace kstr
