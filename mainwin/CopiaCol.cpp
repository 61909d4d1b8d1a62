/*
 * Runs the dialog that copies the grid's current column into a characteristic of another sheet.
 * The constructor offers samples 1 to NActual() and the open sheet's own keys as a starting point,
 * and fixes the source column; later moves in the grid do not change it. Accepting follows a
 * strict order: locate the destination, open its database, find the field there, load the
 * destination's settings for it, and only then open the source and copy. A destination problem
 * comes back as text in falta and leaves the dialog open, while database failures arrive as
 * ErrorVB and are handled in one place.
 */
#include "mainwin/CopiaCol.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/sheet/ColumnaCarac.h"
#include "mainwin/CopiaColProc.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/KSTRMain.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

namespace {
const QString kLugar = "CopiaCol. Aceptar_Click.";
constexpr int kOmitidasMostradas = 20;
}  // namespace

CopiaCol::CopiaCol(KstrContexto& ctx, KSTRMain& principal) : DialogoHoja(ctx, principal, "CopiaCol") {
    const TablaIdioma& l = ctx.Lang;
    auto* capa = new QVBoxLayout(this);
    auto* rango = new QFormLayout;
    QLabel *l1, *l2, *l3, *l4, *l5, *l6;
    RenIni = Caja(rango, l1, "RenIni", 6);
    RenFin = Caja(rango, l2, "RenFin", 6);
    l1->setText(l.T(1, 9));
    l2->setText(l.T(2, 9));
    capa->addLayout(rango);
    Frame1 = new QGroupBox(l.T(3, 9), this);
    Frame1->setObjectName("Frame1");
    auto* destino = new QFormLayout(Frame1);
    Formato = Caja(destino, l3, "Formato", 8);
    Maquina = Caja(destino, l4, "Maquina", 8);
    Producto = Caja(destino, l5, "Producto", 16);
    Caracteristica = Caja(destino, l6, "Caracteristica", 8);
    const std::pair<QLabel*, int> textos[] = {{l3, 20}, {l4, 18}, {l5, 19}, {l6, 21}};
    for (auto [e, i] : textos) e->setText(l.T(i, 0) + ":");
    capa->addWidget(Frame1);
    Aceptar = BotonAceptar(capa, "Aceptar", [this] { Aceptar_Click(); });

    RenIni->setText("1");
    RenFin->setText(QString::number(NActual()));
    Formato->setText(ctx.Formato.trimmed());
    Maquina->setText(ctx.Maquina.trimmed());
    Producto->setText(ctx.Producto);
    // Grid column 6 is characteristic 1, so 5 is taken off: grid column 8 gives 3. A result below
    // 1 or above NumColumnas() is no characteristic; the box is then left blank and Aceptar_Click
    // returns at once.
    colAbs_ = principal.Table2->ColumnaActual() - 5;
    const QString clave =
        colAbs_ >= 1 && colAbs_ <= ctx.Hoja.NumColumnas() ? ctx.Hoja.Columnas[size_t(colAbs_)].Clave.trimmed() : QString();
    Caracteristica->setText(clave);
    setWindowTitle(l.T(0, 9) + " " + clave);
    Coloca(600, 3600);
}

void CopiaCol::Aceptar_Click() {
    // A first sample greater than the last matches no rows: nothing is copied or logged, and the
    // dialog still closes.
    const long ini = long(ValNum(RenIni->text())), fin = long(ValNum(RenFin->text()));
    const QString f = Formato->text().trimmed(), m = Maquina->text().trimmed(), p = Producto->text().trimmed(),
                  car = Caracteristica->text().trimmed();
    if (colAbs_ < 1 || colAbs_ > ctx_.Hoja.NumColumnas()) return;
    const TablaIdioma& l = ctx_.Lang;
    ado::Connection destino, origen;
    try {
        DestinoCopia d = UbicaDestino(ctx_.Cnx, l, f, m, p);
        if (d.falta.isEmpty()) {
            if (!OpenDBOK(d.cnx.StrCnxDatos, destino, d.cnx, *ctx_.ui, l)) return;
            BuscaColumnaDestino(d, destino, l, car);
        }
        if (!d.falta.isEmpty()) {
            ctx_.ui->Mensaje(d.falta, mb::Exclamation);
            return;
        }
        const EntornoHoja e = EntornoDe(ctx_);
        EstadoHoja registro;
        // Columnas is used from index 1, so one characteristic needs two entries; registro is a
        // scratch sheet that only carries the destination's settings to the copy.
        registro.Columnas.resize(2);
        registro.Columnas[1].Clave = car;
        CargaCarac(registro, 1, p, m, e);
        PunteroOcupado ocupado(*ctx_.ui);
        if (!OpenDBOK(ctx_.Cnx.StrCnxDatos, origen, ctx_.Cnx, *ctx_.ui, l)) return;
        const QString clave = ctx_.Hoja.Columnas[size_t(colAbs_)].Clave;
        const QString de = ctx_.Hoja.Formato + "/" + ctx_.Hoja.Maquina + "/" + ctx_.Hoja.Producto.trimmed() + " " + clave;
        const ResultadoCopia r = CopiaColumna(
            origen, ctx_.Hoja, clave, ini, fin, destino, d, registro.Columnas[1],
            [&](long k) {
                return QString::number(k) + " " + l.T(11, 9) + " " + de + " N=" + QString::number(ini) + "-" +
                       QString::number(fin);
            },
            e);
        origen.Close();
        destino.Close();
        if (!r.omitidas.isEmpty()) {
            // With 25 refused values the message says 25, lists the first 20 and ends with "...".
            QStringList lista = r.omitidas.mid(0, kOmitidasMostradas);
            if (r.omitidas.size() > kOmitidasMostradas) lista << "...";
            ctx_.ui->Mensaje(QString::number(r.omitidas.size()) + " " + l.T(12, 9) + " " + car + ":\n" + lista.join("\n"),
                             mb::Exclamation);
        }
        accept();
    } catch (const ErrorVB& x) {
        origen.Close();
        destino.Close();
        // kLogNoEscrito means that a message about the log has already been shown, so a second one
        // is held back.
        if (x.Numero() != kLogNoEscrito) ctx_.ui->Mensaje(TextoError(kLugar, x), mb::Exclamation);
    }
}

}  // namespace kstr
