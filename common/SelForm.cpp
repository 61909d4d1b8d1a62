#include "common/SelForm.h"

#include "core/base/Rutinas.h"
#include "common/SelFormProc.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Recordset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kstr {

SelForm::SelForm(ado::Connection& cnx, const TablaIdioma& lang, Interaccion& ui, QStringList& lista, QWidget* parent)
    : QDialog(parent), cnx_(cnx), lang_(lang), ui_(ui), lista_(lista) {
    setObjectName("SelForm");
    setModal(true);
    Table1 = new DBGrid(this);
    Table1->setObjectName("Table1");
    Table1->PonInteraccion(&ui_);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    lblCuenta = new QLabel("0", this);
    lblCuenta->setObjectName("lblCuenta");
    lblCuenta->setFrameShape(QFrame::Panel);
    lblCuenta->setFrameShadow(QFrame::Sunken);
    lblCuenta->setMinimumWidth(60);
    lblCuenta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAceptar = new QPushButton(this);
    cmdAceptar->setObjectName("cmdAceptar");
    cmdAceptar->setDefault(true);
    cmdTodo = new QPushButton(this);
    cmdTodo->setObjectName("cmdTodo");
    cmdTodo->setAutoDefault(false);
    connect(cmdAceptar, &QPushButton::clicked, this, &SelForm::cmdAceptar_Click);
    connect(cmdTodo, &QPushButton::clicked, this, &SelForm::cmdTodo_Click);

    auto* pie = new QHBoxLayout;
    pie->addWidget(Label1);
    pie->addWidget(lblCuenta);
    pie->addStretch();
    pie->addWidget(cmdTodo);
    pie->addWidget(cmdAceptar);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Table1, 1);
    v->addLayout(pie);
    resize(500, 420);
}

SelForm::~SelForm() { Table1->PonFuente(nullptr); }

void SelForm::Carga() {
    PunteroOcupado ocupado(ui_);
    Label1->setText(lang_.T(6, 26).isEmpty() ? QString("Selected") : lang_.T(6, 26));
    cmdAceptar->setText(lang_.T(0, 2));
    cmdTodo->setText(lang_.T(13, 2));
    Table1->PonFiltrosVisibles(true);
    Table1->PonSeleccionMultiple(DBGrid::Seleccion::Simple);
    Table1->PonPermiteAgregar(false);
    Table1->PonPermiteEditar(false);
    Table1->CambioSeleccion = [this] { Cuenta(); };
    Table1->CambioFiltro = [this] { Table1_FilterChange(); };

    const auto consulta = ConsultaDeTipo(Tipo, lang_.Idioma, lang_);
    if (!consulta) {
        Cuenta();
        return;
    }
    setWindowTitle(consulta->Titulo);
    ado::Recordset rs;
    rs.Open(consulta->Sql, cnx_);
    campoClave_ = rs.Fields(0).Name();
    campoDescripcion_ = rs.Fields(1).Name();
    filas_ = std::make_unique<FuenteMemoria>(std::initializer_list<QString>{campoClave_, campoDescripcion_});
    filas_->PonSoloLectura(true);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString clave = NullVacio(rs.Value(0));
        claves_.insert(filas_->Agrega({clave, rs.Value(1)}), clave);
    }
    rs.Close();
    Table1->PonFuente(filas_.get());
    Table1->Col(0).PonTitulo(consulta->TituloClave);
    Table1->Col(0).PonAncho(consulta->AnchoClave);
    Table1->Col(1).PonTitulo(QString());
    Table1->Col(1).PonAncho(consulta->AnchoDescripcion);

    for (const QString& clave : lista_)
        for (int f = 0; f < filas_->Filas(); ++f)
            if (filas_->Valor(f, 0).toString().trimmed() == clave.trimmed()) {
                Table1->Selecciona(filas_->MarcadorDe(f));
                break;
            }
    Table1->PonFila(0);
    Cuenta();
    cmdAceptar->setFocus();
}

int SelForm::exec() {
    Carga();
    if (Modo == "AUTO") {
        cmdTodo_Click();
        cmdAceptar_Click();
        return result();
    }
    return QDialog::exec();
}

void SelForm::Cuenta() { lblCuenta->setText(QString::number(Table1->Seleccionados().size())); }

void SelForm::Table1_FilterChange() {
    if (!filas_) return;
    const int columna = Table1->ColumnaActual();
    QStringList filtros, condiciones;
    for (int k = 0; k < Table1->Columnas(); ++k) {
        filtros << Table1->Col(k).FiltroTexto();
        const QString t = filtros.back().trimmed();
        if (!t.isEmpty() && t != "%")
            condiciones << Table1->Col(k).CampoDatos() + " LIKE '" + QString(t).replace('\'', "''") + "*'";
    }
    try {
        filas_->PonFiltro([filtros](const std::vector<QVariant>& fila) { return CumpleFiltros(fila, filtros); });
        if (columna >= 0) Table1->PonColumnaActual(columna);
    } catch (const std::exception& e) {
        const ErrorVB* v = dynamic_cast<const ErrorVB*>(&e);
        ui_.Mensaje("SelForm. Table1_FilterChange\n\n" + (v ? v->Fuente() : QString("kstr")) + "\n" +
                             condiciones.join(" AND ") + "\n" + QString::number(v ? v->Numero() : 0) + ".- " +
                             (v ? v->Descripcion() : QString::fromUtf8(e.what())),
                         mb::Exclamation);
        Table1->LimpiaFiltros();
        filas_->PonFiltro({});
    }
}

void SelForm::cmdTodo_Click() {
    PunteroOcupado ocupado(ui_);
    if (filas_)
        for (int f = 0; f < filas_->Filas(); ++f) Table1->Selecciona(filas_->MarcadorDe(f));
    Cuenta();
}

void SelForm::cmdAceptar_Click() {
    PunteroOcupado ocupado(ui_);
    if (filas_ && !Table1->Seleccionados().empty()) {
        QStringList nueva;
        for (Marcador m : Table1->Seleccionados()) nueva << claves_.value(m);
        lista_ = nueva;
    }
    accept();
}

}  // namespace kstr
