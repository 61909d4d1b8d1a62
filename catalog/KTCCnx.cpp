/*
 * Runs the modal window over the INS rows. FormatoGrid is the one place that queries and lays out
 * the grid; the first show, a heading click and the return from the listing all go through it, and
 * orden_ carries the sort order from one run to the next. Edits pass from the grid through fuente_
 * to AntesGrabar, which refuses a row by throwing. Double clicks arrive through eventFilter and
 * end in the elegida_ callback.
 */
#include "catalog/KTCCnx.h"

#include "catalog/EditorTabla.h"
#include "catalog/KTCCnxProc.h"
#include "catalog/KTCProc.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ado/Error.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>

namespace kstr {

using editor::Px;
using editor::Twips;

KTCCnx::KTCCnx(KstrContexto& ctx, std::function<void(const QString&)> elegida, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      ctx_(ctx), elegida_(std::move(elegida)), orden_(ktccnx::OrdenInicial()) {
    setObjectName("KTCCnx");
    setModal(true);
    setWindowTitle(ctx_.Lang.T(0, 61));
    cmdRepo = editor::BotonListado(this, ctx_, "KTIns", 8820, 120, "KTCCnx. cmdRepo_Click.",
                                   // Back from the listing the window is active again: the rows are read again.
                                   [this] { FormatoGrid(0); });
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(Px(60), Px(540), Px(9765), Px(3885));
    DBGrid1->PonInteraccion(ctx_.ui);
    // fuente_ owns the source and the grid gets a bare pointer to it, so this object must outlive
    // its use by the grid.
    fuente_ = std::make_unique<FuenteMaestro>(Data1.Fuente());
    // These defaults leave out INSCLAVE, so a fresh row counts as incomplete by the test below.
    fuente_->AlAgregar = [] { return ktccnx::ValoresNuevos(); };
    fuente_->AntesGrabar = [this](QVariantMap& fila, bool) { AntesGrabar(fila); };
    // A new row is held until its key is typed.
    fuente_->Incompleta = [](const QVariantMap& fila) { return fila.value("INSCLAVE").toString().isEmpty(); };
    fuente_->AlAbandonar = [this] { ctx_.ui->Mensaje(ctx_.Lang.T(99, 44), mb::Exclamation); };
    DBGrid1->PonFuente(fuente_.get());
    DBGrid1->ClicCabecera = [this](int col) { DBGrid1_HeadClick(col); };
    // AntesGrabar has already told the user why the key was refused, so its cancelled write is
    // answered with 0. Any other error leaves `respuesta` as it came.
    DBGrid1->ErrorDatos = [this](int, int& respuesta) {
        const ErrorVB* e = DBGrid1->UltimoErrorDatos();
        if (e && e->Numero() == err::GrabacionCancelada) respuesta = 0;
    };
    editor::ObservaDobleClic(DBGrid1, this);
    resize(Px(10860), Px(5715));
}

// The members are destroyed before the QDialog base deletes its child widgets, so the grid would
// otherwise still point at a source that is gone.
KTCCnx::~KTCCnx() { DBGrid1->PonFuente(nullptr); }

void KTCCnx::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can receive further show events; only the first one loads the rows, so later ones
    // do not reset the grid.
    if (mostrada_) return;
    mostrada_ = true;
    FormatoGrid(0);
}

void KTCCnx::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The button keeps its left edge 1440 twips from the right border, and stops at 0 when the
    // window is narrower than that.
    cmdRepo->move(std::max(0, width() - Px(1440)), cmdRepo->y());
    // TamanoGrid works in twips while Qt gives pixels, hence the conversion both ways.
    const auto [w, h] = ktccnx::TamanoGrid(Twips(width()), Twips(height()));
    DBGrid1->resize(Px(w), Px(h));
}

void KTCCnx::FormatoGrid(int col) {
    PunteroOcupado ocupado(*ctx_.ui);
    // Each step: error 91 ends the rebuild quietly, 94 skips the step, a locked table may be
    // retried, anything else is shown and ends the rebuild.
    auto paso = [this](const std::function<void()>& f) {
        // The loop serves Retry alone: `continue` runs the whole step again from its start, so a
        // step must bear being run twice.
        for (;;) {
            try {
                f();
                return true;
            } catch (const ErrorVB& e) {
                if (e.Numero() == err::ObjetoNoEstablecido) return false;
                // True means go on with the next step, but the rest of this one is lost: a column
                // that fails half-way keeps what was set before the error.
                if (e.Numero() == err::UsoNoValidoDeNull) return true;
                if (e.Numero() == ado::err::Bloqueado) {
                    if (ctx_.ui->Mensaje(TextoError("KTCCnx. FormatoGrid.", e), mb::RetryCancel | mb::Information) ==
                        Respuesta::Retry)
                        continue;
                    return false;
                }
                ctx_.ui->Mensaje(TextoError("KTCCnx. FormatoGrid.", e), mb::Critical);
                return false;
            } catch (const std::exception& e) {
                ctx_.ui->Mensaje(TextoError("KTCCnx. FormatoGrid.", e), mb::Critical);
                return false;
            }
        }
    };
    if (!paso([&] { DBGrid1->QuitaColumnas(); })) return;
    // Query and binding form one step, so a retry after a lock repeats both, and the grid is bound
    // again only once Refresca has succeeded.
    if (!paso([&] {
            Data1.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
            Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
            Data1.PonOrigenRegistros(ktccnx::Consulta(orden_));
            Data1.Refresca();
            DBGrid1->PonFuente(fuente_.get(), true);
            DBGrid1->PonPermiteAgregar(true);
            DBGrid1->PonPermiteEditar(true);
        }))
        return;
    for (int i = 0; i < DBGrid1->Columnas(); ++i) {
        if (!paso([&] {
                Columna& c = DBGrid1->Col(i);
                // The query selects every field, so the layout is found by field name and does not
                // depend on the column order in the table.
                const ktccnx::ColumnaCnx* d = ktccnx::Columna(c.CampoDatos());
                // This leaves only the lambda, which counts as success: an unknown field keeps the
                // grid's own layout and the loop goes on.
                if (!d) return;
                c.PonTitulo(ctx_.Lang.T(d->item, 61) + d->sufijo);
                c.PonAncho(d->ancho);
                c.PonLimiteCaracteres(d->largo);
                if (d->centrada) c.PonAlineacion(Alineacion::Centro);
                if (d->celda == ktccnx::Celda::Casilla) c.PonCasilla(true);
                if (d->celda == ktccnx::Celda::Lista) {
                    std::vector<Columna::ValorOfrecido> v;
                    for (const ktccnx::Ofrecido& o : d->valores) v.push_back({o.valor, o.texto});
                    c.PonValores(std::move(v));
                }
            }))
            return;
    }
    editor::ObservaDobleClic(DBGrid1, this);
    paso([&] {
        // The rebuild may leave fewer columns than the caller knew of, so an index out of range is
        // ignored.
        if (col >= 0 && col < DBGrid1->Columnas()) DBGrid1->PonColumnaActual(col);
    });
}

void KTCCnx::DBGrid1_HeadClick(int col) {
    try {
        if (col < 0 || col >= DBGrid1->Columnas()) return;
        const QString campo = DBGrid1->Col(col).CampoDatos();
        // Only a field of the query may name the sort column.
        if (!DBGrid1->Fuente() || DBGrid1->Fuente()->IndiceCampo(campo) < 0) return;
        orden_ = ktc::OrdenTrasClic(orden_, campo);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCCnx. DBGrid1_HeadClick.", e), mb::Critical);
        // After a failure the grid is not rebuilt and keeps showing the rows in the previous
        // order.
        return;
    }
    // Outside the try block because FormatoGrid reports its own errors.
    FormatoGrid(col);
}

void KTCCnx::DBGrid1_DblClick() {
    FuenteFilas* f = DBGrid1->Fuente();
    if (!f || !Data1.TieneRecordset()) return;
    const int fila = DBGrid1->Fila();
    const int campo = f->IndiceCampo("INSCLAVE");
    if (fila < 0 || fila >= DBGrid1->Filas() || campo < 0 || DBGrid1->EnFilaNueva()) return;
    // A held new row is the last one counted by Filas(): with five rows including it, row 4 is
    // passed over.
    if (fuente_->TieneNueva() && fila == f->Filas() - 1) return;   // not stored yet
    const QString clave = f->Valor(fila, campo).toString();
    // The window stays open, so a further double click can hand over another key.
    if (elegida_) elegida_(clave);
}

void KTCCnx::AntesGrabar(QVariantMap& fila) {
    // Returning normally lets the write proceed. The key is checked but not changed, so lower-case
    // letters are written as typed.
    if (const auto aviso = ktccnx::RevisaClave(fila.value("INSCLAVE").toString(), ctx_.Lang)) {
        ctx_.ui->Mensaje(*aviso, mb::Exclamation);
        throw ErrorVB(err::GrabacionCancelada, "The connection key is refused.", "KTCCnx");
    }
}

bool KTCCnx::eventFilter(QObject* o, QEvent* e) {
    if (editor::EsDobleClic(DBGrid1, o, e)) {
        DBGrid1_DblClick();
        // True stops the event here, so the watched object does not handle the double click as
        // well.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void RegistraConexiones(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaConexiones, [](KstrContexto& ctx, const QVariantHash& m) {
        // The QPointer turns null if the editor is destroyed while this window is open. It is null
        // too when no "Editor" member is given, and a chosen key is then dropped.
        QPointer<QWidget> editor = qobject_cast<QWidget*>(m.value("Editor").value<QObject*>());
        KTCCnx w(
            ctx,
            [editor](const QString& clave) {
                if (!editor) return;
                // The text goes in before the click below, so whatever the click triggers already
                // finds the new key. Each control is looked up by object name and skipped if
                // absent.
                if (auto* t = editor->findChild<QLineEdit*>("txtConex")) t->setText(clave);
                // A click, so that the editor switches its capture controls as for the user's own.
                if (auto* o = editor->findChild<QRadioButton*>("optCaptu(1)")) o->click();
            },
            QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
