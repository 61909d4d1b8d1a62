// The calculated columns of the main window's sheet: the current row recalculated as values
// are stored or a row is entered, and the recalculation of a range of rows from the row menu.
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/sheet/Formulas.h"
#include "core/sheet/Recalculo.h"
#include "mainwin/DialRCal.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/HojaVentanaProc.h"
#include "platform/ErrorVB.h"
#include "platform/ports/PuertoSerie.h"

namespace kstr {

namespace {

// Both recalculations below take their options from here, so a formula is evaluated under the same
// profile setting in each.
OpcionesFormula Opciones(const KstrContexto& ctx) {
    OpcionesFormula o;
    o.Brevia = ctx.Inst.PerfilCliente == "Brevia";
    return o;
}

}  // namespace

// Sets the results in the open recordset and saves once at the end, so a failure part way cancels
// the row's pending values together. The add-new row is left alone.
void HojaVentana::RecalculaFilaActual(int colAbs) {
    DBGrid* g = &w_.Grid();
    if (!abierta_ || !w_.Datos().TieneRecordset() || g->EnFilaNueva()) return;
    const EstadoHoja& h = ctx_.Hoja;
    const std::vector<int> columnas = ColumnasRecalculo(h, colAbs > 0, g->ColumnaActual() - 5);
    if (columnas.empty()) return;
    ado::Recordset& rs = w_.Datos().Recordset();
    FilasRecordset filas(rs);
    const OpcionesFormula o = Opciones(ctx_);
    bool cambio = false;
    try {
        for (int i : columnas) {
            const ResultadoFormula r = EvaluaFormula(h, i, filas, o);
            if (!r.error.isEmpty()) ctx_.ui->Mensaje(r.error, mb::Exclamation);
            const bool inc = h.FormulaCompilada[size_t(i)].startsWith("INC");
            // Entering a row leaves a cell without referenced values as it is.
            if (!r.hayValor && !inc && colAbs == 0) continue;
            // An INC column stores what ValorAlmacenado gives even without a value; another column
            // without one is cleared to null.
            const QVariant v = r.hayValor || inc ? ValorAlmacenado(h, i, r) : QVariant();
            // Unchanged values are not written, so a row whose results all match is not updated.
            // Data column i is field i + 5.
            if (!MismoValor(v, rs.Value(i + 5))) {
                rs.Fields(i + 5).SetValue(v);
                cambio = true;
            }
            // A multiplexer on the column's port hears the disposition.
            const ColCarac& x = h.Columnas[size_t(i)];
            const QString t = v.toString();
            // Placed outside the change test: a result of A or R is sent even when the cell
            // already held it.
            if (x.Equipo.trimmed() == "MX8S" && (t == "A" || t == "R") && x.Puerto >= 1 && x.Puerto <= 8) {
                PuertoSerie* p = w_.Puerto(x.Puerto);
                if (p && p->EstaAbierto()) p->Escribe(t == "A" ? QStringLiteral("St82\r") : QStringLiteral("St85\r"));
            }
        }
        if (cambio) {
            rs.Update();
            g->Sincroniza();
        }
    } catch (const ErrorVB& e) {
        // A failed cancel is swallowed so that the first error is still the one shown.
        try {
            rs.CancelUpdate();
        } catch (const ErrorVB&) {
        }
        ctx_.ui->Mensaje(TextoError("KSTRMain. RecalculaFila.", e), mb::Exclamation);
    }
}

void HojaVentana::MRecalc_Click() {
    DBGrid* g = &w_.Grid();
    if (!abierta_ || !w_.Datos().TieneRecordset()) return;
    // The recalculation works through another connection, so a pending edit must be stored first;
    // if that fails, nothing is recalculated.
    if (g->EditaPendiente() && !g->Actualiza()) return;
    const int actual = g->ColumnaActual() - 5;
    const long n = g->EnFilaNueva() ? 0 : long(NullCero(g->Col(0).Valor()));
    RangoRecalculo r;
    {
        DialRCal d(ctx_, n, &w_.Ventana());
        d.exec();
        r = d.Rango;
    }
    if (r.RenIni == 0 || r.RenFin == 0) return;
    const std::vector<int> columnas = ColumnasRecalculo(ctx_.Hoja, r.todas, actual);
    if (columnas.empty()) return;
    {
        PunteroOcupado reloj(*ctx_.ui);
        try {
            if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, ctx_.CnxDatos, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
            const ResultadoRecalculo x =
                RecalculaRango(ctx_.CnxDatos, ctx_.Hoja, columnas, r.RenIni, r.RenFin, Opciones(ctx_), EntornoDe(ctx_));
            // Closed before the messages, so the connection is not held while the user reads them.
            ctx_.CnxDatos.Close();
            for (const QString& e : x.errores) ctx_.ui->Mensaje(e, mb::Exclamation);
            if (x.primeraFecha.isValid()) {
                // Both marks can only move back here: with a mark on day 10, a first date of day 2
                // moves it to 2 and one of day 15 leaves it.
                if (x.primeraFecha < ctx_.FechaCambioRangos) ctx_.FechaCambioRangos = x.primeraFecha;
                if (x.primeraFecha < ctx_.FechaCambioMonitor) ctx_.FechaCambioMonitor = x.primeraFecha;
            }
        } catch (const ErrorVB& e) {
            if (ctx_.CnxDatos.IsOpen()) ctx_.CnxDatos.Close();
            ctx_.ui->Mensaje(TextoError("KSTRMain. MRecalc_Click.", e), mb::Critical);
        }
    }
    // Also reached after a caught error, when some rows may already have been changed.
    RefrescaTabla2();
}

}  // namespace kstr
