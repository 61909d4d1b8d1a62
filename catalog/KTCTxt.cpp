#include "catalog/KTCTxt.h"

#include "catalog/KTCTxtProc.h"
#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Error.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocumentFragment>

namespace kstr {

namespace {

// A multi-line box that takes at most `largo` characters as the catalog counts them (a line
// break counts two); what is typed or pasted beyond is left out.
class CajaLimitada : public QPlainTextEdit {
public:
    CajaLimitada(int largo, QWidget* parent) : QPlainTextEdit(parent), largo_(largo) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QString("\n") : e->text();
        const bool escribe = !t.isEmpty() && (t[0].isPrint() || t == "\n") &&
                             !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (escribe && Cabe() < ktctxt::LargoCatalogo(t)) return;
        QPlainTextEdit::keyPressEvent(e);
    }
    void insertFromMimeData(const QMimeData* m) override {
        if (!m->hasText()) return;
        QString t = m->text();
        const int cabe = Cabe();
        while (!t.isEmpty() && ktctxt::LargoCatalogo(t) > cabe) t.chop(1);
        if (!t.isEmpty()) insertPlainText(t);
    }

private:
    // Characters still free, the selection (which the input replaces) counted as free.
    int Cabe() const {
        return largo_ - ktctxt::LargoCatalogo(toPlainText()) +
               ktctxt::LargoCatalogo(textCursor().selection().toPlainText());
    }
    int largo_;
};

}  // namespace

KTCTxt::KTCTxt(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName("KTCTxt");
    setModal(true);
    setWindowTitle("KTCTxt");
    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(4, 24, 129, 345);
    DBGrid1->PonInteraccion(ctx_.ui);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2(0)");
    Label2->setGeometry(136, 6, 469, 16);
    txtLinea = new CajaLimitada(ktctxt::kLargoTexto, this);
    txtLinea->setObjectName("txtLinea");
    txtLinea->setGeometry(136, 24, 469, 345);
    txtLinea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(8.25);
    txtLinea->setFont(courier);
    QPalette p = txtLinea->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    txtLinea->setPalette(p);
    txtLinea->installEventFilter(this);
    cmdGrabar = new QPushButton(this);
    cmdGrabar->setObjectName("cmdGrabar");
    cmdGrabar->setGeometry(448, 374, 157, 25);
    cmdGrabar->setAutoDefault(false);
    setFixedSize(612, 406);   // 9180 x 6090 twips

    fuente_ = std::make_unique<FuenteMaestro>(Data1.Fuente());
    fuente_->AntesGrabar = [this](QVariantMap& fila, bool) { AntesGrabar(fila); };
    DBGrid1->PonFuente(fuente_.get());
    DBGrid1->CambioFilaColumna = [this](MarcadorNulo, int) {
        if (!recargando_) DBGrid1_RowColChange();
    };
    DBGrid1->ErrorDatos = [this](int, int& respuesta) {
        const ErrorVB* e = DBGrid1->UltimoErrorDatos();
        if (e && e->Numero() == err::GrabacionCancelada) respuesta = 0;
    };
    for (QAbstractItemView* v : DBGrid1->findChildren<QAbstractItemView*>()) v->viewport()->installEventFilter(this);
    connect(cmdGrabar, &QPushButton::clicked, this, &KTCTxt::cmdGrabar_Click);

    // Form_Load: the captions.
    const TablaIdioma& t = ctx_.Lang;
    setWindowTitle(t.T(50, 44));
    Label2->setText(t.T(55, 44));
    Apaga();
}

KTCTxt::~KTCTxt() { DBGrid1->PonFuente(nullptr); }

void KTCTxt::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrada_) return;
    mostrada_ = true;
    Form_Activate();
}

void KTCTxt::Apaga() {
    cmdGrabar->setEnabled(false);
    cmdGrabar->setText(ctx_.Lang.T(16, 2));
}

void KTCTxt::Form_Activate() {
    try {
        recargando_ = true;
        DBGrid1->QuitaColumnas();
        Data1.PonCadenaConexion(ctx_.Cnx.StrCnxConf);
        Data1.PonTipoComando(EnlaceDatos::ComandoTexto);
        Data1.PonOrigenRegistros(ktctxt::Consulta());
        Data1.Refresca();
        DBGrid1->PonFuente(fuente_.get(), true);
        const int i = Data1.Recordset().IndiceCampo("TEXCLAVE");
        if (i >= 0 && Data1.Recordset().Fields(i).DefinedSize() > 0)
            largoClave_ = Data1.Recordset().Fields(i).DefinedSize();
        for (int c = 0; c < DBGrid1->Columnas(); ++c) {
            Columna& col = DBGrid1->Col(c);
            if (col.CampoDatos().compare("TEXCLAVE", Qt::CaseInsensitive) == 0) {
                col.PonAncho(1650);
                col.PonTitulo(ctx_.Lang.T(8, 44) + " (" + QString::number(largoClave_) + ")");
                col.PonLimiteCaracteres(largoClave_);
            } else {
                col.PonVisible(false);
            }
        }
        if (DBGrid1->Filas() > 0) DBGrid1->PonFila(0);
        recargando_ = false;
        DBGrid1_RowColChange();
    } catch (const std::exception& e) {
        recargando_ = false;
        ctx_.ui->Mensaje(TextoError("KTCTxt. Form_Activate.", e), mb::Exclamation);
    }
}

int KTCTxt::FilaGuardada() const {
    const int fila = DBGrid1->Fila();
    const int guardadas = fuente_->Filas() - (fuente_->TieneNueva() ? 1 : 0);
    return DBGrid1->EnFilaNueva() || fila < 0 || fila >= guardadas ? -1 : fila;
}

QString KTCTxt::ClaveActual() const {
    const int fila = FilaGuardada();
    if (fila < 0) return {};
    const int c = fuente_->IndiceCampo("TEXCLAVE");
    return c < 0 ? QString() : NullVacio(fuente_->Valor(fila, c));
}

void KTCTxt::txtLinea_KeyPress() {
    modificado_ = true;
    claveEditada_.clear();
    try {
        if (DBGrid1->Columnas() == 0 || DBGrid1->Col(0).Texto().isEmpty()) return;
        claveEditada_ = ClaveActual();
        if (claveEditada_.isEmpty()) return;
        cmdGrabar->setText(ctx_.Lang.T(16, 2) + " " + claveEditada_);
        cmdGrabar->setEnabled(true);
    } catch (const std::exception&) {
        // A key press never fails.
    }
}

void KTCTxt::DBGrid1_RowColChange() {
    try {
        if (modificado_ && !claveEditada_.isEmpty()) {
            const bool si = ctx_.ui->Mensaje(ctx_.Lang.T(64, 44), mb::YesNo | mb::Exclamation, ctx_.Lang.T(50, 44)) ==
                            Respuesta::Yes;
            // A text that could not be saved stays in the box, still to be saved.
            if (si && !Graba(claveEditada_)) return;
            modificado_ = false;
        }
        Apaga();
        Label2->setText(ctx_.Lang.T(55, 44) + " " + ClaveActual());
        const int fila = FilaGuardada();
        if (fila < 0) return;
        QVariantList lineas;
        for (int i = 1; i <= ktctxt::kLineas; ++i) {
            const int c = fuente_->IndiceCampo(QString("TEXLIN%1").arg(i, 2, 10, QChar('0')));
            lineas << (c < 0 ? QVariant() : fuente_->Valor(fila, c));
        }
        txtLinea->setPlainText(ktctxt::ACaja(ktctxt::Une(lineas)));
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCTxt. DBGrid1_RowColChange.", e), mb::Exclamation);
    }
}

void KTCTxt::AntesGrabar(QVariantMap& fila) {
    for (auto it = fila.cbegin(); it != fila.cend(); ++it)
        if (it.key().compare("TEXCLAVE", Qt::CaseInsensitive) == 0) {
            if (const auto aviso = ktctxt::RevisaClave(NullVacio(it.value()), ctx_.Lang)) {
                ctx_.ui->Mensaje(*aviso, mb::Exclamation);
                throw ErrorVB(err::GrabacionCancelada, "The key was refused.", "KTCTxt");
            }
            return;
        }
}

void KTCTxt::cmdGrabar_Click() {
    if (claveEditada_.isEmpty() || !modificado_) return;
    if (!Graba(claveEditada_)) return;
    modificado_ = false;
    Apaga();
}

bool KTCTxt::Graba(const QString& clave) {
    PunteroOcupado ocupado(*ctx_.ui);
    ado::Connection cnx;
    if (!OpenDBOK(ctx_.Cnx.StrCnxConf, cnx, ctx_.Cnx, *ctx_.ui, ctx_.Lang)) return false;
    try {
        ktctxt::Graba(cnx, clave, ktctxt::ACatalogo(txtLinea->toPlainText()));
    } catch (const std::exception& e) {
        cnx.Close();
        ctx_.ui->Mensaje(TextoError("KTCTxt. Graba.", e), mb::Exclamation);
        return false;
    }
    cnx.Close();
    // The list is read again; the row that was current stays current.
    const bool nueva = DBGrid1->EnFilaNueva();
    const QString actual = ClaveActual();
    const int col = DBGrid1->ColumnaActual();
    recargando_ = true;
    try {
        Data1.Refresca();
        FuenteFilas* f = DBGrid1->Fuente();
        f->TraeTodo();
        DBGrid1->Sincroniza();
        const int c = f->IndiceCampo("TEXCLAVE");
        if (nueva) {
            DBGrid1->PonMarcador(std::nullopt);
        } else {
            for (int i = 0; i < f->Filas(); ++i)
                if (NullVacio(f->Valor(i, c)) == actual) {
                    DBGrid1->PonFila(i);
                    break;
                }
        }
        if (col >= 0) DBGrid1->PonColumnaActual(col);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KTCTxt. Graba.", e), mb::Exclamation);
    }
    recargando_ = false;
    return true;
}

void KTCTxt::DBGrid1_DblClick() {
    if (!Editor) return;
    const QString clave = ClaveActual();
    if (clave.isEmpty()) return;
    for (int i = 0; i < 4; ++i) {
        auto* caja = Editor->findChild<QLineEdit*>(QString("txtInfo(%1)").arg(i));
        if (caja && caja->text().trimmed().isEmpty()) {
            caja->setText(clave);
            return;
        }
    }
}

bool KTCTxt::eventFilter(QObject* o, QEvent* e) {
    if (o == txtLinea && e->type() == QEvent::KeyPress) txtLinea_KeyPress();
    if (e->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (QAbstractItemView* v : DBGrid1->findChildren<QAbstractItemView*>())
            if (o == v->viewport()) {
                DBGrid1_DblClick();
                return true;
            }
    return QDialog::eventFilter(o, e);
}

void RegistraTextos(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaTextos, [](KstrContexto& ctx, const QVariantHash& m) {
        KTCTxt w(ctx, QApplication::activeWindow());
        w.Editor = qobject_cast<QWidget*>(m.value("Editor").value<QObject*>());
        w.exec();
    });
}

}  // namespace kstr
