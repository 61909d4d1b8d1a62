/*
 * Builds placeholder chart windows and fills the chart table with their makers. The catalogue
 * entry of each number decides between a modal and a modeless maker. The modeless maker hands back
 * a new window, whose fields Muestra reads afresh at each drawing; the modal one runs its dialog
 * to the end before returning.
 */
#include "mainwin/GraficaSustituta.h"

#include "core/Contexto.h"
#include "mainwin/LanzadorProc.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
// A number without an entry still gets a name: 7 would give "Grafica7".
QString NombreDe(int n) {
    const EntradaGrafica* e = EntradaDe(n);
    return e ? QString::fromLatin1(e->Ventana) : QString("Grafica%1").arg(n);
}
}  // namespace

GraficaSustituta::GraficaSustituta(KstrContexto& ctx, QWidget* principal, int numero)
    : QWidget(principal, Qt::Window), ctx_(ctx) {
    // Closing deletes the window, so a pointer kept from the maker must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NombreDe(numero));
    Tag = int16_t(numero);
    lblGrafica = new QLabel(this);
    lblGrafica->setObjectName("lblGrafica");
    (new QVBoxLayout(this))->addWidget(lblGrafica);
    resize(320, 160);
}

void GraficaSustituta::Muestra() {
    QString clave;
    // A column outside 1 to NumColumnas leaves clave empty, and simplified() then drops the blank
    // at the end.
    if (ColAbs >= 1 && ColAbs <= ctx_.Hoja.NumColumnas()) clave = ctx_.Hoja.Columnas[size_t(ColAbs)].Clave.trimmed();
    const QString t = QString("%1 %2 %3 %4 %5").arg(objectName()).arg(Tag).arg(TipGra).arg(ColAbs).arg(clave);
    lblGrafica->setText(t.simplified());
    setWindowTitle(lblGrafica->text());
    ++Dibujos;
    show();
    raise();
    activateWindow();
}

GraficaSustitutaModal::GraficaSustitutaModal(KstrContexto& ctx, QWidget* principal, int numero)
    : QDialog(principal) {
    setObjectName(NombreDe(numero));
    setModal(true);
    lblGrafica = new QLabel(QString("%1 %2").arg(objectName()).arg(numero), this);
    lblGrafica->setObjectName("lblGrafica");
    bAceptar = new QPushButton(ctx.Lang.T(0, 2), this);
    bAceptar->setObjectName("bAceptar");
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblGrafica);
    l->addWidget(bAceptar);
    connect(bAceptar, &QPushButton::clicked, this, &QDialog::accept);
}

void RegistraSustitutas(TablaGraficas& t) {
    for (int n = 1; n <= TablaGraficas::kNumeros; ++n) {
        // Relies on EntradaDe giving an entry for each number from 1 to kNumeros.
        if (EntradaDe(n)->Inst == Instancias::Modal)
            t.RegistraModal(n, [n](KstrContexto& ctx, QWidget* principal) {
                GraficaSustitutaModal d(ctx, principal, n);
                d.exec();
            });
        else
            t.Registra(n, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
                return new GraficaSustituta(ctx, principal, numero);
            });
    }
}

}  // namespace kstr
