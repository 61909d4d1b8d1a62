/*
 * Shows the lists of a catalog on the left and the values of the chosen list on the right, where
 * they can be edited and added to. A row change on the left queries the values again and sets up
 * the right grid from scratch. Each save on the right passes through a cleaning step that can
 * alter, warn about or refuse the row. When that step reports a new list name, both grids are
 * reloaded once the grid has finished its write, and the new list is looked for. Double-clicking a
 * list hands its name to the callback given at construction.
 */
#include "catalog/KTCCat.h"

#include "catalog/EditorTabla.h"
#include "catalog/KTCCatProc.h"
#include "core/base/Reloj.h"
#include "mainwin/VentanasPrograma.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace kstr {

using editor::Px;

namespace {

QString TextoCampo(const QVariant& v) { return v.isNull() || !v.isValid() ? QString() : v.toString(); }

}  // namespace

KTCCat::KTCCat(KstrContexto& ctx, std::function<void(const QString&)> elegida, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx), elegida_(std::move(elegida)) {
    setObjectName("KTCCat");
    setModal(true);
    setWindowTitle(ctx_.Lang.T(93, 44));
    QFont tahoma("Tahoma");
    tahoma.setPointSizeF(8.25);
    Label2_0 = new QLabel(ctx_.Lang.T(55, 44), this);
    Label2_0->setObjectName("Label2(0)");
    Label2_0->setFont(tahoma);
    Label2_0->setGeometry(Px(2040), Px(240), Px(2940), Px(195));
    cmdRepo = editor::BotonListado(this, ctx_, "KTAxC", 8100, 120, "KTCCat. cmdRepo_Click.");

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(Px(60), Px(540), Px(1800), Px(5055));
    DBGrid1->PonInteraccion(ctx_.ui);
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo, int) { DBGrid1_RowColChange(); };
    DBGrid1->CambioSeleccion = [this] { DBGrid1->setFocus(); };
    DBGrid1->ErrorDatos = [this](int, int& respuesta) { ErrorDatos(false, DBGrid1, respuesta); };

    DBGrid2 = new DBGrid(this);
    DBGrid2->setObjectName("DBGrid2");
    DBGrid2->setGeometry(Px(1980), Px(540), Px(7155), Px(5055));
    DBGrid2->PonInteraccion(ctx_.ui);
    // The values grid reads and writes through this wrapper around Data2's rows, which is what
    // lets AntesGrabar see a row before it is stored.
    fuente2_ = std::make_unique<FuenteMaestro>(Data2.Fuente());
    // A new row shows the defaults the cleaning would give its code and value.
    fuente2_->AlAgregar = [] { return std::vector<std::pair<QString, QVariant>>{{"AXCCLAVE", ".."}, {"AXCVALOR", 1}}; };
    fuente2_->AntesGrabar = [this](QVariantMap& fila, bool) { AntesGrabar(fila); };
    DBGrid2->PonFuente(fuente2_.get());
    // A non-empty tablaNueva_ means the last accepted save named a new list. moviendo_ stays true
    // until the deferred call starts, so several column updates in one save queue a single reload.
    DBGrid2->DespuesActualizarColumna = [this](int) {
        if (!tablaNueva_.isEmpty() && !moviendo_) {
            moviendo_ = true;
            // After the grid has finished with the write.
            QTimer::singleShot(0, this, [this] { DBGrid2_AfterUpdate(); });
        }
    };
    DBGrid2->CambioSeleccion = [this] { DBGrid2->setFocus(); };
    DBGrid2->ErrorDatos = [this](int, int& respuesta) { ErrorDatos(true, DBGrid2, respuesta); };
    resize(Px(9285), Px(5745));
    // Loading comes last because it needs both grids and their handlers. The explicit row change
    // then fills the values grid for the starting row.
    FormateaGrid1();
    DBGrid1_RowColChange();
}

// The grids are child widgets, destroyed by the base class after this object's members. Detaching
// them here keeps them from holding pointers to sources that are already gone.
KTCCat::~KTCCat() {
    DBGrid2->PonFuente(nullptr);
    DBGrid1->PonFuente(nullptr);
}

// Gives an empty string when there is no source, no valid current row or no field. The name is
// trimmed, so comparisons with it must trim too.
QString KTCCat::ListaActual() const {
    FuenteFilas* f = DBGrid1->Fuente();
    const int fila = DBGrid1->Fila();
    if (!f || fila < 0 || fila >= DBGrid1->Filas() || f->Campos() < 1) return {};
    return TextoCampo(f->Valor(fila, 0)).trimmed();
}

void KTCCat::FormateaGrid1() {
    try {
        DBGrid1->QuitaColumnas();
        Data1.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
        Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
        Data1.PonOrigenRegistros(ktccat::ConsultaListas());
        Data1.Refresca();
        DBGrid1->PonFuente(&Data1.Fuente(), true);
        DBGrid1->PonPermiteAgregar(false);
        DBGrid1->PonPermiteEditar(false);
        editor::ObservaDobleClic(DBGrid1, this);
        if (DBGrid1->Columnas() < 1) return;
        const int tamano = Data1.Recordset().Fields(0).DefinedSize();
        Columna& c = DBGrid1->Col(0);
        c.PonAncho(1200);
        c.PonTitulo(ktccat::Titulo(ctx_.Lang.T(8, 44), tamano));
        c.PonLimiteCaracteres(tamano);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCCat. Form_Activate.", e), mb::Exclamation);
    }
}

// Rebuilds columns, query and titles for the current list. An error is shown and goes no further,
// so callers carry on with whatever was set up before it.
void KTCCat::FormateaGrid2() {
    try {
        DBGrid2->QuitaColumnas();
        const int fila = DBGrid1->Fila();
        const bool hayLista = DBGrid1->Fuente() && fila >= 0 && fila < DBGrid1->Filas();
        // No current row is passed as nullopt, which keeps it distinct from a row whose list name
        // is blank.
        const ktccat::Consulta q =
            ktccat::ConsultaValores(ctx_.Lang, hayLista ? std::optional<QString>(ListaActual()) : std::nullopt);
        Data2.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
        Data2.PonTipoComando(EnlaceDatos::ComandoTexto);
        Data2.PonOrigenRegistros(q.sql);
        Data2.PonParametros(q.parametros);
        Data2.Refresca();
        DBGrid2->PonFuente(fuente2_.get(), true);
        DBGrid2->PonPermiteAgregar(true);
        DBGrid2->PonPermiteEditar(true);
        const std::array<int, 7> idiomas = ktccat::IdiomasColumnas(ctx_.Lang);
        ado::Recordset& rs = Data2.Recordset();
        // Column 3 has a fixed title and no length limit. The text columns around it take their
        // language from idiomas: column 2 uses entry 0, column 4 entry 1, and column 9 entry 6,
        // the last of the seven. The bound of 10 keeps that index in range.
        for (int i = 0; i < DBGrid2->Columnas() && i < 10; ++i) {
            Columna& c = DBGrid2->Col(i);
            const int tamano = rs.Fields(i).DefinedSize();
            if (i == 3) {
                c.PonAncho(900);
                c.PonTitulo(ctx_.Lang.T(96, 44));
                continue;
            }
            if (i <= 1) {
                c.PonAncho(1200);
                c.PonTitulo(ktccat::Titulo(ctx_.Lang.T(i == 0 ? 8 : 94, 44), tamano));
            } else {
                const int idioma = i == 2 ? idiomas[0] : idiomas[size_t(i - 3)];
                c.PonAncho(3150);
                c.PonTitulo(ktccat::Titulo(ctx_.Lang.Texto(idioma, 95, 44), tamano));
            }
            c.PonLimiteCaracteres(tamano);
        }
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCCat. DBGrid1_RowColChange.", e), mb::Exclamation);
    }
}

// With no valid row the label keeps its earlier text, but the values grid is still rebuilt.
void KTCCat::DBGrid1_RowColChange() {
    const int fila = DBGrid1->Fila();
    if (DBGrid1->Fuente() && fila >= 0 && fila < DBGrid1->Filas())
        Label2_0->setText(ctx_.Lang.T(55, 44) + " " + ListaActual());
    FormateaGrid2();
}

void KTCCat::DBGrid1_DblClick() {
    const int fila = DBGrid1->Fila();
    if (!DBGrid1->Fuente() || fila < 0 || fila >= DBGrid1->Filas()) return;
    if (elegida_) elegida_(ListaActual());
}

// Clears moviendo_ first, so a later save can queue another reload. The wait comes before the
// lists are read again.
void KTCCat::DBGrid2_AfterUpdate() {
    moviendo_ = false;
    if (tablaNueva_.isEmpty()) return;
    {
        PunteroOcupado ocupado(*ctx_.ui);
        Espera(4, ctx_.Hora());
    }
    const QString lista = tablaNueva_;
    FormateaGrid1();
    FuenteFilas* f = DBGrid1->Fuente();
    int destino = -1;
    if (f && DBGrid1->Columnas() > 0) {
        f->TraeTodo();
        for (int i = 0; i < f->Filas() && destino < 0; ++i)
            if (TextoCampo(f->Valor(i, 0)).trimmed() == lista) destino = i;
    }
    tablaNueva_.clear();
    // The row change rebuilds the values grid; without one it is rebuilt here.
    const int antes = DBGrid1->Fila();
    // If the list is found at row 5 while row 0 is current, moving there triggers the rebuild. If
    // it is already the current row, is not found, or the move fails, the call below does it.
    if (destino >= 0 && destino != antes && DBGrid1->PonFila(destino)) return;
    DBGrid1_RowColChange();
}

// Throwing is what refuses the write. Its error number is the one ErrorDatos ignores, so the user
// gets the message shown here and not a second one.
void KTCCat::AntesGrabar(QVariantMap& fila) {
    const ktccat::Limpieza l = ktccat::Limpia(fila, ListaActual(), ctx_.Lang);
    for (const QString& a : l.avisos) ctx_.ui->Mensaje(a, mb::Exclamation);
    if (l.vacia) {
        ctx_.ui->Mensaje(ctx_.Lang.T(67, 44), mb::Exclamation);
        throw ErrorVB(err::GrabacionCancelada, "The list name or the code is empty.", "KTCCat");
    }
    tablaNueva_ = l.tablaNueva;
}

// The answer is 0 on every path, including the two that show nothing: no stored error, and a save
// cancelled by AntesGrabar.
void KTCCat::ErrorDatos(bool valores, DBGrid* g, int& respuesta) {
    respuesta = 0;
    const ErrorVB* e = g->UltimoErrorDatos();
    if (!e || e->Numero() == err::GrabacionCancelada) return;
    const ktccat::MensajeError m = ktccat::ErrorDatos(valores, e->Numero(), ctx_.Lang);
    ctx_.ui->Mensaje(m.texto, m.aviso ? mb::Exclamation : mb::OK);
}

bool KTCCat::eventFilter(QObject* o, QEvent* e) {
    if (editor::EsDobleClic(DBGrid1, o, e)) {
        DBGrid1_DblClick();
        // Returning true consumes the double click, so the grid does not process it as well.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void RegistraListas(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaListas, [](KstrContexto& ctx, const QVariantHash& m) {
        // The QPointer turns null if the editor is destroyed while the dialog is open, and the
        // choice is then dropped. The same happens when no "Editor" member is passed: the dialog
        // opens, but a double click changes nothing.
        QPointer<QWidget> editor = qobject_cast<QWidget*>(m.value("Editor").value<QObject*>());
        KTCCat w(
            ctx,
            [editor](const QString& lista) {
                if (!editor) return;
                if (auto* t = editor->findChild<QLineEdit*>("txtCatal")) t->setText(lista);
            },
            QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
