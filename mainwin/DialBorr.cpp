/*
 * Asks for a range of samples and a filter, confirms the number of rows, and deletes them. The
 * block is built once and the same condition serves to count and to delete, so the question and
 * the deletion speak of the same rows unless the table changes in between. The connection is the
 * shared ctx_.CnxDatos, so the ways out after opening it close it. On success the results are left
 * in the context's two change dates and in Renumerar before the dialog accepts.
 */
#include "mainwin/DialBorr.h"

#include "core/base/Reloj.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "mainwin/DialBorrProc.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "platform/ErrorVB.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
const QString kLugar = "DialBorr cmdAceptar_Click.";
}

DialBorr::DialBorr(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "DialBorr") {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 11));
    auto* capa = new QVBoxLayout(this);
    auto* forma = new QFormLayout;
    Text1 = Caja(forma, Label1, "Text1", 8);
    Text2 = Caja(forma, Label2, "Text2", 8);
    Filt = Caja(forma, Label3, "Filt", 60);
    Label1->setText(l.T(1, 11));
    Label2->setText(l.T(2, 11));
    Label3->setText(l.T(3, 0));
    capa->addLayout(forma);
    chkRenum = new QCheckBox("Renumerar", this);
    chkRenum->setObjectName("chkRenum");
    chkRenum->setChecked(true);
    capa->addWidget(chkRenum);
    cmdAceptar = BotonAceptar(capa, "cmdAceptar", [this] { cmdAceptar_Click(); });
    const QString n = QString::number(NActual());
    Text1->setText(n);
    Text2->setText(n);
    Filt->setText(ctx.SeleData.Filtro.trimmed());
    Coloca(750, 4740);
}

void DialBorr::cmdAceptar_Click() {
    const long ini = long(ValNum(Text1->text())), fin = long(ValNum(Text2->text()));
    ctx_.SeleData.Filtro = Filt->text().trimmed();
    ado::Connection& cnx = ctx_.CnxDatos;
    try {
        // Built before the database is opened, so a filter that is not accepted fails without
        // touching it; the handler below therefore asks IsOpen() first.
        const BloqueFilas b = BloqueDe(ctx_.Hoja, ctx_.Cnx.TipoCnx, ini, fin, ctx_.SeleData.Filtro);
        if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        const ConteoBloque c = CuentaBloque(cnx, ctx_.Hoja, b);
        if (c.filas == 0) {
            cnx.Close();
            return;
        }
        const QString q = QString::number(c.filas) + " " + ctx_.Lang.T(c.filas == 1 ? 4 : 5, 11);
        if (ctx_.ui->Mensaje(q, mb::OKCancel | mb::Question) != Respuesta::OK) {
            cnx.Close();
            return;
        }
        // The first row's date was read with the count, since it is gone after the deletion; if it
        // is no valid date, the current time stands in.
        const QDateTime desde = c.primera.typeId() == QMetaType::QDateTime && c.primera.toDateTime().isValid()
                                    ? c.primera.toDateTime()
                                    : RelojActual().Ahora();
        const long k = BorraBloque(cnx, ctx_.Hoja, b, EntornoDe(ctx_), kLugar);
        cnx.Close();
        if (k < 0) return;
        // The monitors look at the sheet again from the first deleted row on.
        ctx_.FechaCambioRangos = std::min(ctx_.FechaCambioRangos, desde);
        // As in the line above, std::min keeps an earlier pending date: with 3 May stored and a
        // first deleted row of 8 May, 3 May stays.
        ctx_.FechaCambioMonitor = std::min(ctx_.FechaCambioMonitor, desde);
        Renumerar = chkRenum->isChecked();
        RefrescaEn(ini - 1);
        accept();
    } catch (const ErrorVB& e) {
        if (cnx.IsOpen()) cnx.Close();
        ctx_.ui->Mensaje(TextoError(kLugar, e), mb::Critical);
    }
}

}  // namespace kstr
