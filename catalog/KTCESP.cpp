/*
 * Shows the rows of ktcesp::Consulta in a modal window and lets the user edit them. The
 * constructor hooks its callbacks onto fuente_, which sits between Data1 and DBGrid1; the first
 * showEvent, and later a click on a column heading, calls FormatoGrid to query and bind again.
 * Before a row is stored, AntesGrabar corrects its keys or throws to stop it, and the ErrorDatos
 * handler recognizes that exception.
 */
#include "catalog/KTCESP.h"

#include "catalog/KTCESPProc.h"
#include "platform/ado/Error.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>

namespace kstr {

KTCESP::KTCESP(KstrContexto& ctx, const QString& maquina, const QString& proceso, const QString& caracteristica,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Maquina(maquina.trimmed()), Proceso(proceso.trimmed()), Caracteristica(caracteristica.trimmed()), ctx_(ctx) {
    setObjectName("KTCESP");
    setModal(true);
    setWindowTitle(ctx_.Lang.T(0, 75));
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->move(4, 4);
    DBGrid1->PonInteraccion(ctx_.ui);
    fuente_ = std::make_unique<FuenteMaestro>(Data1.Fuente());
    fuente_->AlAgregar = [this] { return ktcesp::ValoresNuevos(Maquina, Proceso, Caracteristica); };
    fuente_->AntesGrabar = [this](QVariantMap& fila, bool nueva) { AntesGrabar(fila, nueva); };
    fuente_->Incompleta = [](const QVariantMap& fila) { return ktcesp::SinFecha(fila); };
    fuente_->AlAbandonar = [this] { ctx_.ui->Mensaje(ctx_.Lang.T(8, 75), mb::Exclamation); };
    DBGrid1->PonFuente(fuente_.get());
    DBGrid1->ClicCabecera = [this](int col) { FormatoGrid(col); };
    // AntesGrabar has already told the user why the row was refused, so its GrabacionCancelada
    // error gets the answer 0; other errors keep the answer the grid proposed.
    DBGrid1->ErrorDatos = [this](int, int& respuesta) {
        const ErrorVB* e = DBGrid1->UltimoErrorDatos();
        if (e && e->Numero() == err::GrabacionCancelada) respuesta = 0;
    };
    resize(924, 237);
}

// The grid is a child widget, destroyed by the base class after the member fuente_ is gone, so it
// must let go of the source here.
KTCESP::~KTCESP() { DBGrid1->PonFuente(nullptr); }

void KTCESP::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can be shown again after being hidden; only the first time loads the rows.
    if (mostrada_) return;
    mostrada_ = true;
    FormatoGrid(0);
}

void KTCESP::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    DBGrid1->resize(std::max(10, width() - 15), std::max(10, height() - 40));
}

void KTCESP::FormatoGrid(int col) {
    PunteroOcupado ocupado(*ctx_.ui);
    try {
        DBGrid1->QuitaColumnas();
        Data1.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
        Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
        Data1.PonOrigenRegistros(ktcesp::Consulta());
        Data1.PonParametros(ktcesp::Parametros(Maquina, Proceso, Caracteristica));
        Data1.Refresca();
        DBGrid1->PonFuente(fuente_.get(), true);
        DBGrid1->PonPermiteAgregar(true);
        DBGrid1->PonPermiteEditar(true);
        for (int i = 0; i < DBGrid1->Columnas(); ++i) {
            Columna& c = DBGrid1->Col(i);
            if (const ktcesp::ColumnaEsp* d = ktcesp::Columna(c.CampoDatos())) {
                c.PonAncho(d->ancho);
                c.PonTitulo(ctx_.Lang.T(d->item, d->tabla) + QString::fromLatin1(d->sufijo));
                c.PonLimiteCaracteres(d->largo);
            }
        }
        if (col >= 0 && col < DBGrid1->Columnas()) DBGrid1->PonColumnaActual(col);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCESP. FormatoGrid.", e), mb::Critical);
    }
}

void KTCESP::AntesGrabar(QVariantMap& fila, bool) {
    for (auto it = fila.begin(); it != fila.end(); ++it) {
        const ktcesp::Revision r = ktcesp::RevisaClave(it.key(), it.value().toString(), ctx_.Lang);
        // A value without warnings is left alone, which keeps its original type instead of turning
        // it into text.
        if (r.avisos.isEmpty()) continue;
        for (const QString& a : r.avisos) ctx_.ui->Mensaje(a, mb::Exclamation);
        it.value() = r.valor;
    }
    // Comes after the key check, so key warnings appear even for a row that is then refused. The
    // throw is what keeps the row from being stored.
    if (ktcesp::SinFecha(fila)) {
        ctx_.ui->Mensaje(ctx_.Lang.T(8, 75), mb::Exclamation);
        throw ErrorVB(err::GrabacionCancelada, "The row has no date.", "KTCESP");
    }
}

}  // namespace kstr
