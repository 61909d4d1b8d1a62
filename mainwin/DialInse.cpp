#include "mainwin/DialInse.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "mainwin/DialBorrProc.h"
#include "mainwin/KSTRMain.h"
#include "platform/ErrorVB.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

DialInse::DialInse(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "DialInse") {
    const TablaIdioma& l = ctx.Lang;
    setWindowTitle(l.T(0, 15));
    auto* capa = new QVBoxLayout(this);
    auto* forma = new QFormLayout;
    Text1 = Caja(forma, Label1, "Text1", 4);
    Text1->setText("1");
    Label1->setText(l.T(1, 15));
    capa->addLayout(forma);
    Command2 = BotonAceptar(capa, "Command2", [this] { Command2_Click(); });
    Coloca(600, 4500);
}

void DialInse::Command2_Click() {
    const long ini = NActual();
    DBGrid* g = w_.Table2;
    ado::Connection& cnx = ctx_.CnxDatos;
    try {
        if (ini <= 0) return;
        const QDateTime fecha = g->Col(1).Valor().toDateTime();
        const int turno = int(NullCero(g->Col(2).Valor()));
        const QString operador = NullVacio(g->Col(3).Valor());
        if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return;
        {
            PunteroOcupado ocupado(*ctx_.ui);
            InsertaFilas(cnx, ctx_.Hoja, fecha, turno, operador, long(ValNum(Text1->text())));
        }
        cnx.Close();
        RefrescaEn(ini);
        // The new rows sort after the rows of their date: the last of them comes into view,
        // then the current row, so both show.
        int ultima = g->Fila();
        while (ultima >= 0 && ultima + 1 < g->Filas() &&
               g->Col(1).ValorEn(g->Fuente()->MarcadorDe(ultima + 1)).toDateTime() == fecha)
            ++ultima;
        g->MuestraFila(ultima);
        g->MuestraFila(g->Fila());
        accept();
    } catch (const ErrorVB& e) {
        if (cnx.IsOpen()) cnx.Close();
        ctx_.ui->Mensaje(TextoError("KSTRMain. MInsertar_Click.", e), mb::Critical);
    }
}

}  // namespace kstr
