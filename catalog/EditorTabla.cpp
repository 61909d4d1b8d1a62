#include "catalog/EditorTabla.h"

#include "catalog/KTC.h"
#include "mainwin/Contexto.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr::editor {

int Px(double twips) { return int(twips / 15); }
double Twips(int px) { return px * 15.0; }

QPushButton* BotonListado(QWidget* w, KstrContexto& ctx, const QString& reporte, double x, double y,
                          const QString& lugar, std::function<void()> despues) {
    QFont tahoma("Tahoma");
    tahoma.setPointSizeF(8.25);
    auto* b = new QPushButton(ctx.Lang.T(0, 46), w);
    b->setObjectName("cmdRepo");
    b->setFont(tahoma);
    b->setAutoDefault(false);
    b->setGeometry(Px(x), Px(y), Px(975), Px(315));
    b->setEnabled(ctx.Ventanas.BuscaConMiembros(kVentanaListados) != nullptr);
    QObject::connect(b, &QPushButton::clicked, w, [&ctx, reporte, lugar, despues] {
        const auto* abre = ctx.Ventanas.BuscaConMiembros(kVentanaListados);
        if (!abre) return;
        try {
            (*abre)(ctx, {{"Reporte", reporte}});
        } catch (const std::exception& e) {
            ctx.ui->Mensaje(TextoError(lugar, e), mb::Critical);
        }
        if (despues) despues();
    });
    return b;
}

void ObservaDobleClic(DBGrid* g, QObject* filtro) {
    for (QAbstractItemView* v : g->findChildren<QAbstractItemView*>()) v->viewport()->installEventFilter(filtro);
}

bool EsDobleClic(DBGrid* g, QObject* o, QEvent* e) {
    if (e->type() != QEvent::MouseButtonDblClick || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
    for (QAbstractItemView* v : g->findChildren<QAbstractItemView*>())
        if (o == v->viewport()) return true;
    return false;
}

}  // namespace kstr::editor
