/*
 * Links the reports to the main window's current place and selection. AbreFilasHoja first settles
 * the column and its row range, then runs the query.
 */
#include "reports/FilasHoja.h"

#include "core/sheet/RangoAnalisis.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QApplication>

namespace kstr {

KSTRMain* VentanaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* k = qobject_cast<KSTRMain*>(w)) return k;
    return nullptr;
}

int CaracteristicaActual(KSTRMain& w) {
    // Grid column 7 gives characteristic 2.
    const int c = w.Table2->ColumnaActual() - 5;
    return c >= 1 ? c : 0;
}

bool AbreFilasHoja(KstrContexto& ctx, KSTRMain* w, int col, const QString& columnas, ado::Connection& cnx,
                   ado::Recordset& rs) {
    CursorHoja cursor;
    if (w) cursor = CursorDeHoja(*w);
    // An unusable column falls back to the first, or to 0 on a sheet without columns, which skips
    // the range step.
    const int c = col >= 1 && col <= ctx.Hoja.NumColumnas() ? col : (ctx.Hoja.NumColumnas() >= 1 ? 1 : 0);
    if (c >= 1) RangoRenglones(ctx.RsHoja, c, cursor, ctx.Hoja, ctx.SeleData, ctx.ui);
    return IniDataProcOK(columnas, c, 0, EntornoRangoDe(ctx), cnx, rs);
}

}  // namespace kstr
