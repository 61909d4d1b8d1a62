#include "repair/Repair.h"

#include "common/SelForm.h"
#include "platform/ErrorVB.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace kstr {

Repair::Repair(ReparaContexto& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), proc_(ctx) {
    setObjectName("Repair");
    QFont f("Tahoma");
    f.setPointSize(9);
    setFont(f);

    auto* raiz = new QVBoxLayout(this);
    Frame1 = new QGroupBox("Repara Base de Datos de Configuración", this);
    Frame1->setObjectName("Frame1");
    auto* l1 = new QVBoxLayout(Frame1);
    const char* disenos[] = {"", "Reparar Base de Datos", "Limpiar Base de Datos", "Actualizar Base de Datos"};
    for (int i = 1; i <= 3; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(disenos[i]), Frame1);
        b->setObjectName(QString("cmdRepar_%1").arg(i));
        l1->addWidget(b);
        cmdRepar[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] { cmdRepar_Click(i); });
    }
    raiz->addWidget(Frame1);

    Frame2 = new QGroupBox(QString::fromUtf8("Ámbito"), this);
    Frame2->setObjectName("Frame2");
    auto* l2 = new QVBoxLayout(Frame2);
    auto* fila = new QHBoxLayout;
    auto boton = [&](const char* nombre, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), Frame2);
        b->setObjectName(nombre);
        return b;
    };
    bFormato = boton("bFormato", "Formatos");
    bMaquina = boton("bMaquina", "Máquinas");
    bProceso = boton("bProceso", "Procesos");
    fila->addWidget(bFormato);
    fila->addWidget(bMaquina);
    fila->addWidget(bProceso);
    l2->addLayout(fila);
    cmdMttoHD[0] = boton("cmdMttoHD_0", "Reparar Hoja de Datos");
    cmdMttoHD[1] = boton("cmdMttoHD_1", "Respaldo y Corte de Período");
    l2->addWidget(cmdMttoHD[0]);
    l2->addWidget(cmdMttoHD[1]);
    connect(bFormato, &QPushButton::clicked, this, &Repair::bFormato_Click);
    connect(bMaquina, &QPushButton::clicked, this, &Repair::bMaquina_Click);
    connect(bProceso, &QPushButton::clicked, this, &Repair::bProceso_Click);
    for (int i = 0; i < 2; ++i)
        connect(cmdMttoHD[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdMttoHD_Click(i); });
    raiz->addWidget(Frame2);

    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label2->setMinimumHeight(3 * fontMetrics().height());
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its text can be copied, to pass on what a step said.
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Label2->setFocusPolicy(Qt::StrongFocus);
    raiz->addWidget(Label2);
    setMinimumWidth(56 * fontMetrics().averageCharWidth());
}

std::optional<int> Repair::Form_Load(const QString& dirPrograma) {
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    const RotulosRepair r0 = proc_.Rotulos(QString::number(v.majorVersion()) + "." + QString::number(v.microVersion()));
    setWindowTitle(r0.Titulo);
    if (proc_.Carga(dirPrograma) == RepairProc::Arranque::Termina) return salidaRepair::Error;
    const RotulosRepair r = proc_.Rotulos(QString());
    Frame1->setTitle(r.Frame1);
    for (int i = 1; i <= 3; ++i) cmdRepar[size_t(i)]->setText(r.cmdRepar[size_t(i)]);
    Frame2->setTitle(r.Frame2);
    bFormato->setText(r.bFormato);
    bMaquina->setText(r.bMaquina);
    bProceso->setText(r.bProceso);
    cmdMttoHD[0]->setText(r.cmdMttoHD[0]);
    cmdMttoHD[1]->setText(r.cmdMttoHD[1]);
    return std::nullopt;
}

std::optional<int> Repair::TrasMostrar() {
    if (ctx_.Cnx.TipoCnx == kJet4) return std::nullopt;
    proc_.Rechazo();
    return salidaRepair::Error;
}

void Repair::Botones(bool activos) {
    for (int i = 1; i <= 3; ++i) cmdRepar[size_t(i)]->setEnabled(activos);
    for (QPushButton* b : {bFormato, bMaquina, bProceso, cmdMttoHD[0], cmdMttoHD[1]}) b->setEnabled(activos);
}

void Repair::cmdRepar_Click(int indice) {
    // One action at a time: the buttons wait until it ends; the keyboard then comes back to
    // where it was.
    QPointer<QWidget> foco = focusWidget();
    Botones(false);
    proc_.cmdRepar_Click(indice, [this](const QString& t) { Label2->setText(t); });
    Botones(true);
    if (foco) foco->setFocus();
}

void Repair::cmdMttoHD_Click(int indice) {
    QPointer<QWidget> foco = focusWidget();
    Botones(false);
    proc_.cmdMttoHD_Click(indice, [this](const QString& t) { Label2->setText(t); });
    Botones(true);
    if (foco) foco->setFocus();
}

void Repair::EligeAmbito(const QString& tipo, QStringList& lista, QPushButton* boton, int texto, const char* porDefecto) {
    try {
        auto conf = proc_.OpenDB(ctx_.RutaConf());
        SelForm f(*conf, ctx_.Lang, *ctx_.ui, lista, this);
        f.Tipo = tipo;
        f.exec();
    } catch (const AccionDetenida&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("Repair. SelForm.", e), mb::Exclamation);
    }
    boton->setText(RepairProc::RotuloAmbito(ctx_.TextoO(texto, 36, QString::fromUtf8(porDefecto)), lista));
}

void Repair::bFormato_Click() { EligeAmbito("FORMA", ctx_.ListaFormatos, bFormato, 4, "Formatos"); }
void Repair::bMaquina_Click() { EligeAmbito("MAQUI", ctx_.ListaMaquinas, bMaquina, 5, "Máquinas"); }
void Repair::bProceso_Click() { EligeAmbito("PRODU", ctx_.ListaProductos, bProceso, 6, "Procesos"); }

}  // namespace kstr
