/*
 * Shows a search box that stays open beside the sheet and moves its current row to a match. An
 * activation fills an empty box from the grid's current column, and the three buttons search the
 * grid's own recordset, so the grid only has to be synchronised after a hit.
 */
#include "mainwin/DialBusc.h"

#include "mainwin/DialBuscProc.h"
#include "mainwin/PrincipalHoja.h"
#include "platform/widgets/grid/DBGrid.h"
#include "platform/widgets/grid/EnlaceDatos.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

DialBusc::DialBusc(KstrContexto& ctx, PrincipalHoja& principal)
    : QDialog(&principal.Ventana(), Qt::Tool), ctx_(ctx), w_(principal) {
    setObjectName("DialBusc");
    setModal(false);
    setWindowTitle(ctx.Lang.T(35, 1).mid(1));
    auto* capa = new QVBoxLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setMaxLength(50);
    capa->addWidget(Text1);
    auto* botones = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(ctx.Lang.T(22 + i, 2), this);
        b->setObjectName(QString("bFind_%1").arg(i));
        // Otherwise Enter in the text box would press one of the buttons.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { bFind_Click(i); });
        botones->addWidget(b);
        bFind[size_t(i)] = b;
    }
    capa->addLayout(botones);
    move(4200 / 15, 2400 / 15);
}

bool DialBusc::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) Form_Activate();
    return QDialog::event(e);
}

void DialBusc::Form_Activate() {
    // A typed text survives changes of window; emptying the box brings a new template at the next
    // activation.
    if (!Text1->text().trimmed().isEmpty()) return;
    const int k = w_.Grid().ColumnaActual();
    const EstadoHoja& h = ctx_.Hoja;
    // Columns outside the characteristics leave c null: grid column 5 gives index 0, column 6
    // gives 1.
    const ColCarac* c = k - 5 >= 1 && k - 5 <= h.NumColumnas() ? &h.Columnas[size_t(k - 5)] : nullptr;
    const PlantillaBusqueda p = PlantillaDe(k, c, ctx_.Cnx.TipoCnx);
    Text1->setText(p.texto);
    Text1->setCursorPosition(p.cursor);
}

void DialBusc::bFind_Click(int i) {
    if (!w_.Datos().TieneRecordset()) return;
    if (BuscaEnHoja(w_.Datos().Recordset(), Text1->text(), Sentido(i))) w_.Grid().Sincroniza();
}

}  // namespace kstr
