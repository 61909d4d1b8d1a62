/*
 * Supplies the logbook and defect report windows with their settings and makes the report each one
 * runs. Each Informe() builds an options object, has Opciones fill in the settings both share, and
 * hands it to a new report. RBitaco adds four sample choices, which pass through Elegidas() from
 * one window to the next.
 */
#include "reports/InformesAlcance.h"

#include "mainwin/VentanasPrograma.h"
#include "reports/RBitacoProc.h"
#include "reports/RDefectProc.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kstr {

namespace {
// The settings every scope report takes from the program.
void Opciones(OpcionesInforme& o, KstrContexto& ctx, int idioma) {
    // Levels count from 1, so entry 0 of Criticidad is not set here.
    for (size_t i = 1; i <= 3; ++i) o.Criticidad[i] = ctx.GrafParm.NivelCritico[i] != 0;
    o.Filtro = ctx.SeleData.Filtro;
    o.Columnas = ctx.SeleData.Columnas;
    o.Idioma = idioma;
    // These are pointers into the context, so it must outlive the report that uses them.
    o.Lang = &ctx.Lang;
    o.CnxConf = &ctx.CnxConf;
}
}  // namespace

IncluirMuestras& RBitaco::Elegidas() {
    // One value for the whole run of the program, shared by all RBitaco windows and not saved
    // here.
    static IncluirMuestras i;
    return i;
}

RBitaco::RBitaco(KstrContexto& ctx, QWidget* padre) : VentanaAlcance(ctx, padre, "RBitaco", 36) {
    const TablaIdioma& l = ctx.Lang;
    FrameIncluir = new QGroupBox(l.T(9, 36), this);
    FrameIncluir->setObjectName("FrameIncluir");
    auto* c = new QHBoxLayout(FrameIncluir);
    // Box i takes text 9 + i, that is 10 to 13, after the frame's 9. Slot 0 of the array is not
    // filled.
    for (int i = 1; i <= 4; ++i) {
        chkIncluir[size_t(i)] = new QCheckBox(l.T(9 + i, 36), FrameIncluir);
        chkIncluir[size_t(i)]->setObjectName(QString("chkIncluir%1").arg(i));
        c->addWidget(chkIncluir[size_t(i)]);
    }
    Propias->addWidget(FrameIncluir);
}

void RBitaco::showEvent(QShowEvent* e) {
    // A window can be shown more than once; without this flag a later show would undo the user's
    // ticks. They are set before the base class handles the event, so it already finds them in
    // place.
    if (!cargada_) {
        cargada_ = true;
        // Unattended: logbook and bad samples only; else the choices of the last run.
        const IncluirMuestras i = Automatico() ? IncluirMuestras{true, true, false, false} : Elegidas();
        chkIncluir[1]->setChecked(i.Bitacora);
        chkIncluir[2]->setChecked(i.Malas);
        chkIncluir[3]->setChecked(i.Buenas);
        chkIncluir[4]->setChecked(i.Faltantes);
    }
    VentanaAlcance::showEvent(e);
}

void RBitaco::AntesDeInforme() {
    // The values go by position, so the order here, in Informe() and in showEvent must stay the
    // same: logbook, bad, good, missing.
    Elegidas() = {chkIncluir[1]->isChecked(), chkIncluir[2]->isChecked(), chkIncluir[3]->isChecked(),
                  chkIncluir[4]->isChecked()};
}

std::unique_ptr<InformeAlcance> RBitaco::Informe() {
    OpcionesBitaco o;
    o.Incluir = {chkIncluir[1]->isChecked(), chkIncluir[2]->isChecked(), chkIncluir[3]->isChecked(),
                 chkIncluir[4]->isChecked()};
    Opciones(o, ctx_, IdiomaInforme());
    return std::make_unique<InformeBitaco>(o);
}

RDefect::RDefect(KstrContexto& ctx, QWidget* padre) : VentanaAlcance(ctx, padre, "RDefect", 38) {}

std::unique_ptr<InformeAlcance> RDefect::Informe() {
    OpcionesDefect o;
    Opciones(o, ctx_, IdiomaInforme());
    return std::make_unique<InformeDefect>(o);
}

void RegistraInformesAlcance(VentanasPrograma& v) {
    // Only the opener is stored; no window is built until the operation is called.
    v.Registra(kVentanaBitacoras, [](KstrContexto& ctx, const QString& modo) { MuestraInformeAlcance<RBitaco>(ctx, modo); });
    v.Registra(kVentanaDefectos, [](KstrContexto& ctx, const QString& modo) { MuestraInformeAlcance<RDefect>(ctx, modo); });
}

}  // namespace kstr
