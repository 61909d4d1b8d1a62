// New limits accepted in the characteristic settings editor, opened from the main window's
// settings button on the sample sheet: the sheet opens again with them in force from the
// day of the change, for its footer and for the charts' limit history, while rows dated
// before keep the limits they had.
#include "mainwin/ApoyoHoja.h"

#include "catalog/KTC.h"
#include "catalog/KTCCxP.h"
#include "catalog/KTCCxPProc.h"
#include "core/sheet/HistoriaLimites.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace kstr;
using namespace kstr::test;

namespace {
class LimitesHoja : public HojaPrincipal {};
}  // namespace

TEST_F(LimitesHoja, NewLimitsHoldFromTheDayOfTheChangeAtTheNextOpening) {
    RegistraCaracteristica(ctx.Ventanas);
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Abre(w);
    DBGrid* g = w.Table2;
    ASSERT_TRUE(g->PonFila(0));
    ASSERT_TRUE(g->PonColumnaActual(6));
    ASSERT_EQ(ctx.Hoja.Columnas[1].Clave, "DIAM");
    EXPECT_EQ(w.PieUSpL->text(), "10.050");
    const QDateTime antes = g->Col(1).Valor().toDateTime();
    ASSERT_LT(antes.date(), QDate(2024, 5, 2));

    ui.Responde(Respuesta::No);   // the general row of any machine and product is edited
    QString maquina;
    AlMostrarse<KTCCxP>([&](KTCCxP* d) {
        maquina = d->lblMaqui->text();
        d->txtLSupE->setText(ktccxp::TextoNumero(10.2));
        d->txtLSupN->setText(ktccxp::TextoNumero(10.1));
        d->cmdAceptar->click();
    });
    Salvavidas();
    w.bConf->click();
    EXPECT_EQ(maquina, "***");
    ESPERA_QUE(w.Table2->isVisible());

    // The charts read these: the new limits from the day of the change on, the old before.
    const QDateTime ahora = ctx.Hora().Ahora();
    EXPECT_EQ(LSupE(ctx.Hoja.TablaSpecs, 1, ahora), 10.2);
    EXPECT_EQ(LSupN(ctx.Hoja.TablaSpecs, 1, ahora), 10.1);
    EXPECT_EQ(LSupE(ctx.Hoja.TablaSpecs, 1, antes), 10.05);
    // The footer of an older row keeps the old limits.
    ASSERT_TRUE(g->PonFila(0));
    ASSERT_TRUE(g->PonColumnaActual(6));
    EXPECT_EQ(w.PieUSpL->text(), "10.050");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ESP WHERE ESPCARAC = 'DIAM' AND ESPFECHA = '2024-05-02 00:00:00'").toInt(), 1);

    // A second change the same day: the row added last is the one in force.
    ui.Responde(Respuesta::No);
    AlMostrarse<KTCCxP>([&](KTCCxP* d) {
        d->txtLSupE->setText(ktccxp::TextoNumero(10.3));
        d->cmdAceptar->click();
    });
    Salvavidas();
    w.bConf->click();
    ESPERA_QUE(w.Table2->isVisible());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ESP WHERE ESPCARAC = 'DIAM' AND ESPFECHA = '2024-05-02 00:00:00'").toInt(), 2);
    EXPECT_EQ(LSupE(ctx.Hoja.TablaSpecs, 1, ctx.Hora().Ahora()), 10.3);
    EXPECT_EQ(LSupE(ctx.Hoja.TablaSpecs, 1, antes), 10.05);
}
