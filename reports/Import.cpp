/*
 * Pastes clipboard text into the open sheet from the current grid cell, and registers both import
 * windows with the program. Aceptar_Click opens the data connection, settles the first sample
 * number, hands the parsed cells to PegaCeldas and moves the grid to the last sample written. Log
 * entries before and after frame the paste. A database error is shown in a box, and the connection
 * is closed either way.
 */
#include "reports/Import.h"

#include "core/sheet/HojaDatos.h"
#include "core/settings/Turnos.h"
#include "mainwin/HojaVentana.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "reports/ImpoArch.h"
#include "reports/ImportProc.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

Import::Import(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "Import") {
    const TablaIdioma& l = ctx.Lang;
    const int col = principal.Table2->ColumnaActual();
    QString titulo = "Importación de Tablas";
    // Columns 1 to 3 take their names from the language table and those above 5 from the sheet; 0,
    // 4 and 5 keep the general title.
    if (col == 1 || col == 2 || col == 3) titulo = l.T(0, 25) + " @" + l.T(col == 1 ? 45 : col == 2 ? 47 : 48, 0);
    else if (col > 5) titulo = l.T(0, 25) + " @" + NombreColumnaGrid(ctx.Hoja, col);
    setWindowTitle(titulo);
    auto* capa = new QVBoxLayout(this);
    txtTexto = new QPlainTextEdit(this);
    txtTexto->setObjectName("txtTexto");
    txtTexto->setTabChangesFocus(true);
    txtTexto->setPlainText(QApplication::clipboard()->text());
    txtTexto->setMinimumSize(420, 220);
    capa->addWidget(txtTexto);
    cmdPegar = new QPushButton(l.T(12, 2), this);
    cmdPegar->setObjectName("cmdPegar");
    cmdPegar->setEnabled(ctx.Poder.Captura);
    cmdPegar->setDefault(true);
    capa->addWidget(cmdPegar);
    connect(cmdPegar, &QPushButton::clicked, this, &Import::Aceptar_Click);
    Coloca(780, 3000);
}

void Import::Aceptar_Click() {
    const TablaIdioma& l = ctx_.Lang;
    const int col = w_.Table2->ColumnaActual();
    // Returning without accept() keeps the window and its text open.
    if (col <= 0) {
        ctx_.ui->Mensaje(l.T(1, 25), mb::Exclamation);
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    const EntornoHoja e = EntornoDe(ctx_);
    ado::Connection& cnx = ctx_.CnxDatos;
    try {
        if (cnx.State() == 0) cnx.Open(ctx_.Cnx.StrCnxDatos);
        // A current number of 0 means the paste starts after the last sample: with a highest N of
        // 57 it starts at 58. On an empty table MAX gives a null, read as 0, so it starts at 1.
        long primero = NActual();
        if (primero == 0) {
            ado::Recordset mx;
            mx.Open("SELECT MAX(N) FROM " + ctx_.Hoja.HojaDatos, cnx);
            primero = long(mx.Eof() ? 0 : mx.Value(0).toLongLong()) + 1;
            mx.Close();
        }
        // Written before any cell, so a paste that fails midway still leaves its start in the log.
        GrabaLog(cnx, ctx_.Hoja, l.T(8, 67) + " N=" + QString::number(primero) + " " + NombreColumnaGrid(ctx_.Hoja, col), e);
        EntornoPegado p;
        p.Modifica = ctx_.Poder.Modifica;
        // The clock is read once and the shift derived from that instant, so date and shift agree
        // even at a shift change.
        p.Ahora = ctx_.Hora().Ahora();
        p.Turno = TurnoDe(ctx_.Turnos, p.Ahora.time());
        p.Usuario = ctx_.Usuario;
        const ResultadoPegado r = PegaCeldas(cnx, ctx_.Hoja, CeldasPegadas(txtTexto->toPlainText(), col), primero, col, p);
        const long total = r.Escritas + r.Rechazadas;
        // Rejected cells do not stop the paste; with 17 written and 3 rejected the box says "3 /
        // 20".
        if (r.Rechazadas > 0)
            ctx_.ui->Mensaje(QString("%1 / %2 ").arg(r.Rechazadas).arg(total) + l.T(11, 67), mb::Exclamation);
        RefrescaEn(r.UltimoN);
        GrabaLog(cnx, ctx_.Hoja,
                 l.T(9, 67) + " N=" + QString::number(r.UltimoN) + " " + NombreColumnaGrid(ctx_.Hoja, r.UltimaCol) + " " +
                     QString("%1 / %2 ").arg(r.Escritas).arg(total) + l.T(10, 67),
                 e);
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError("Import. Aceptar_Click.", x), mb::Exclamation);
    }
    // Reached after success and after a caught error alike, as the handler does not return.
    if (cnx.State() != 0) cnx.Close();
    accept();
}

void RegistraImport(VentanasPrograma& v) {
    v.RegistraAccion(op::MImpPorta, [](QWidget* principal, int) {
        auto* w = qobject_cast<KSTRMain*>(principal);
        HojaVentana* h = HojaVentana::De(principal);
        if (!w || !h || !h->Abierta()) return;
        Import d(h->Contexto(), *w);
        d.exec();
    });
    v.Registra("ImpoArch", [](KstrContexto& ctx, const QString&) {
        // The active window may be another one or none; then the top-level windows are searched,
        // and the last main window found is taken. Without one, nothing opens.
        auto* w = qobject_cast<KSTRMain*>(QApplication::activeWindow());
        if (!w)
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* k = qobject_cast<KSTRMain*>(t)) w = k;
        if (!w) return;
        ImpoArch d(ctx, *w);
        d.exec();
    });
}

}  // namespace kstr
