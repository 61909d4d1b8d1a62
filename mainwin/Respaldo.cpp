#include "mainwin/Respaldo.h"

#include "core/base/Rutinas.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/RespaldoProc.h"
#include "platform/ErrorVB.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

Respaldo::Respaldo(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "Respaldo") {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 23));
    auto* capa = new QVBoxLayout(this);
    Frame1 = new QGroupBox(l.T(1, 23), this);
    Frame1->setObjectName("Frame1");
    auto* rango = new QFormLayout(Frame1);
    QLabel *l1, *l2, *l3;
    RenIni = Caja(rango, l1, "RenIni", 6);
    RenFin = Caja(rango, l2, "RenFin", 6);
    capa->addWidget(Frame1);
    auto* ruta = new QFormLayout;
    RespRuta = Caja(ruta, l3, "RespRuta", 260);
    capa->addLayout(ruta);
    l1->setText(l.T(2, 23));
    l2->setText(l.T(3, 23));
    l3->setText(l.T(4, 23));
    Aceptar = BotonAceptar(capa, "Aceptar", [this] { Aceptar_Click(); });
    RenIni->setText("1");
    RenFin->setText(QString::number(NActual()));
    RespRuta->setText(CarpetaRespaldoInicial());
    Coloca(600, 3600);
}

void Respaldo::Aceptar_Click() {
    const TablaIdioma& l = ctx_.Lang;
    const long ini = long(ValNum(RenIni->text())), fin = long(ValNum(RenFin->text()));
    try {
        const QString base = Slash(RespRuta->text());
        if (base.isEmpty()) return;
        const EstadoHoja& h = ctx_.Hoja;
        const QString destino = ArchivoRespaldo(base, h);
        for (const QString& d : {base, base + h.Formato.trimmed(), base + h.Formato.trimmed() + "/" + h.Maquina.trimmed()})
            if (!QFileInfo(d).isDir() && !CreaDir(d, *ctx_.ui)) return;
        if (QFileInfo::exists(destino) &&
            ctx_.ui->Mensaje(destino + "\n" + l.T(5, 23) + "\n" + l.T(6, 23), mb::YesNo | mb::Exclamation, l.T(0, 23)) !=
                Respuesta::Yes)
            return;
        {
            PunteroOcupado ocupado(*ctx_.ui);
            EscribeRespaldo(ctx_.Cnx, h, ini, fin, destino);
        }
        accept();
    } catch (const ErrorVB& e) {
        ctx_.ui->Mensaje(TextoError("Respaldo. Aceptar_Click.", e) + "\n\n" + l.T(7, 23), mb::Exclamation);
    }
}

}  // namespace kstr
