/*
 * Runs the tools that change or copy the open sheet and registers them under the names the menu
 * uses. A registered action looks up the main window and its sheet part when it runs, and does
 * nothing unless a sheet is open. Renumbering needs the strictest order: the grid's rows and
 * connection are let go before the table is rebuilt, and taken up again afterwards.
 */
#include "mainwin/HerramientasHoja.h"

#include "core/sheet/HojaDatos.h"
#include "mainwin/Auditoria.h"
#include "mainwin/CopiaCol.h"
#include "mainwin/DialBorr.h"
#include "mainwin/DialInse.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Respaldo.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"

#include <QApplication>

namespace kstr {

void MBorrar_Click(KSTRMain& w, KstrContexto& ctx) {
    DialBorr d(ctx, w);
    d.exec();
    if (ctx.Inst.NivelSeguridad < 2 && d.Renumerar) MOrdenar_Click(w, ctx);
}

void MInsertar_Click(KSTRMain& w, KstrContexto& ctx) {
    DialInse d(ctx, w);
    d.exec();
}

void MOrdenar_Click(KSTRMain& w, KstrContexto& ctx) {
    const bool sybase = ctx.Cnx.TipoCnx == kSybase9;
    // Cancel is the default button, so a plain Enter leaves the sheet as it is.
    if (sybase && ctx.ui->Mensaje("[SYBASE9] No permite la renumeración si existen otras Conexiones a la hoja de datos"
                                  "\nVerifique en Sybase Central",
                                  mb::OKCancel | mb::Exclamation | mb::DefaultButton2) != Respuesta::OK)
        return;
    HojaVentana* h = HojaVentana::De(&w);
    if (!h) return;
    PunteroOcupado ocupado(*ctx.ui);
    try {
        h->RefrescaTabla2();
        // The grid lets go of the sheet while its table is rebuilt.
        w.Data2.Suelta();
        // RenumeraIndexa gets the connection string and not this connection, which is therefore
        // closed first so that it does not hold the table.
        w.Data2.Conexion().Close();
        const bool hecho = RenumeraIndexa(ctx.Cnx.StrCnxDatos, ctx.Hoja.HojaDatos, EntornoDe(ctx));
        if (sybase) {
            if (hecho) ctx.ui->Mensaje("[SYBASE9] La hoja se reabrirá después de la renumeración", mb::Exclamation);
            // Reopening happens even when nothing was renumbered, because the connection was
            // already closed above.
            if (const auto* f = VentanasPrograma::BuscaAccion("ComboForm_Close")) (*f)(&w, 0);
            return;
        }
        w.Data2.Refresca();
        // The recordset is fetched again after the refresh, since the earlier one was let go. The
        // count is tested because an empty sheet has no last row.
        ado::Recordset& rs = w.Data2.Recordset();
        if (rs.RecordCount() > 0) rs.MoveLast();
        w.Table2->Sincroniza();
    } catch (const ErrorVB& e) {
        ctx.ui->Mensaje(TextoError("KSTRMain. MOrdenar_Click.", e), mb::Exclamation);
    }
}

void MCopiar_Click(KSTRMain& w, KstrContexto& ctx) {
    {
        // The inner block destroys the dialog before the sheet is reread.
        CopiaCol d(ctx, w);
        d.exec();
    }
    if (HojaVentana* h = HojaVentana::De(&w)) h->RefrescaTabla2();
}

void MRespaldo_Click(KSTRMain& w, KstrContexto& ctx) {
    Respaldo d(ctx, w);
    d.exec();
}

namespace {
using Herramienta = void (*)(KSTRMain&, KstrContexto&);
const std::pair<const char*, Herramienta> kHerramientas[] = {{"MBorrar", MBorrar_Click},
                                                            {"MInsertar", MInsertar_Click},
                                                            {"MOrdenar", MOrdenar_Click},
                                                            {"MCopiar", MCopiar_Click},
                                                            {"MRespaldo", MRespaldo_Click}};
}  // namespace

void RegistraHerramientasHoja() {
    for (auto [nombre, f] : kHerramientas)
        VentanasPrograma::RegistraAccion(nombre, [f](QWidget* principal, int) {
            auto* w = qobject_cast<KSTRMain*>(principal);
            HojaVentana* h = HojaVentana::De(principal);
            if (w && h && h->Abierta()) f(*w, h->Contexto());
        });
    // Registered as a window and not as an action, so no open sheet is asked for; its parent is
    // the window active at that moment.
    VentanasPrograma::Registra("Auditoria", [](KstrContexto& ctx, const QString&) {
        Auditoria a(ctx, QApplication::activeWindow());
        a.exec();
    });
}

QStringList NombresHerramientasHoja() {
    QStringList r;
    // Follows the same table as the registration, so a tool added there appears here too; the
    // window's name is added by hand.
    for (auto [nombre, f] : kHerramientas) r << nombre;
    return r << "Auditoria";
}

}  // namespace kstr
