/*
 * Lets the user describe one catalog listing in a fixed-size dialog and passes the prepared result
 * to the report preview. The constructor finds the listing by name and builds the controls,
 * filling the field combos from the listing's own field list, so a combo index is also a field
 * index. BPreparar gathers the controls through Pedido, has ktcrep::Prepara check and translate
 * them, and copies the outcome into a PreviewCR9. With an unknown listing the window still opens,
 * but nothing can be prepared.
 */
#include "catalog/KTCRep.h"

#include "catalog/KTC.h"
#include "mainwin/Contexto.h"
#include "core/base/Reloj.h"
#include "mainwin/VentanasPrograma.h"
#include "reports/PreviewCR9.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

namespace {
// Twips of the design to pixels.
QRect R(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }
}  // namespace

KTCRep::KTCRep(KstrContexto& ctx, const QString& reporte, QWidget* parent)
    : QDialog(parent), Reporte(reporte), ctx_(ctx) {
    setObjectName("KTCRep");
    setModal(true);
    // This lookup must precede Construye, which reads listado_ to fill the combos. The pointer
    // leads into a static list, so the window does not own it; an unknown name leaves it null.
    listado_ = ktcrep::BuscaListado(Reporte);
    Construye();
}

KTCRep::~KTCRep() = default;

void KTCRep::Construye() {
    const TablaIdioma& t = ctx_.Lang;
    setFixedSize(6735 / 15, 6120 / 15);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QFont letra("Tahoma");
    letra.setPointSizeF(8.25);
    setFont(letra);
    setStyleSheet("QComboBox, QLineEdit { color: blue; }");

    auto marco = [this](const char* nombre, QRect r, const QString& texto) {
        auto* g = new QGroupBox(texto, this);
        g->setObjectName(nombre);
        g->setGeometry(r);
        return g;
    };
    auto caja = [](QWidget* p, const char* nombre, QRect r) {
        auto* e = new QLineEdit(p);
        e->setObjectName(nombre);
        e->setGeometry(r);
        return e;
    };
    auto lista = [](QWidget* p, const char* nombre, QRect r) {
        auto* c = new QComboBox(p);
        c->setObjectName(nombre);
        c->setGeometry(r);
        return c;
    };
    // Radio buttons exclude each other among children of one parent, so the frame passed here
    // forms the groups: Option1/2, Option3/4 and Option5/6 are three independent choices.
    auto opcion = [](QWidget* p, const char* nombre, int x, int y, const QString& texto) {
        auto* o = new QRadioButton(texto, p);
        o->setObjectName(nombre);
        o->move(x / 15, y / 15);
        o->adjustSize();
        return o;
    };

    Frame3 = marco("Frame3", R(120, 60, 6540, 1035), t.T(1, 58));
    Titulo1 = caja(Frame3, "Titulo1", R(225, 285, 6120, 285));
    Titulo2 = caja(Frame3, "Titulo2", R(225, 615, 6120, 285));
    Frame1_0 = marco("Frame1_0", R(120, 1200, 4035, 1920), t.T(2, 58));
    Combo1 = lista(Frame1_0, "Combo1", R(210, 360, 2160, 315));
    Option1 = opcion(Frame1_0, "Option1", 2610, 360, t.T(3, 58));
    Option2 = opcion(Frame1_0, "Option2", 2610, 720, t.T(4, 58));
    Label1 = new QLabel(t.T(5, 58), Frame1_0);
    Label1->setObjectName("Label1");
    Label1->move(240 / 15, 1125 / 15);
    ClaIni = caja(Frame1_0, "ClaIni", R(810, 1080, 3000, 285));
    Label2 = new QLabel(t.T(6, 58), Frame1_0);
    Label2->setObjectName("Label2");
    Label2->move(240 / 15, 1530 / 15);
    ClaFin = caja(Frame1_0, "ClaFin", R(810, 1485, 3000, 285));
    Frame1_1 = marco("Frame1_1", R(120, 3180, 4035, 1200), t.T(7, 58));
    Combo2 = lista(Frame1_1, "Combo2", R(210, 360, 2160, 315));
    Option3 = opcion(Frame1_1, "Option3", 2610, 360, t.T(3, 58));
    Option4 = opcion(Frame1_1, "Option4", 2610, 720, t.T(4, 58));
    Frame2 = marco("Frame2", R(120, 4440, 6525, 1605), t.T(8, 58));
    Combo3 = lista(Frame2, "Combo3", R(210, 360, 2160, 315));
    cboSelComp1 = lista(Frame2, "cboSelComp1", R(2400, 360, 720, 315));
    SelCondi1 = caja(Frame2, "SelCondi1", R(3150, 360, 3180, 300));
    Option5 = opcion(Frame2, "Option5", 540, 765, t.T(9, 58));
    Option6 = opcion(Frame2, "Option6", 1350, 765, t.T(10, 58));
    Combo4 = lista(Frame2, "Combo4", R(210, 1020, 2160, 315));
    cboSelComp2 = lista(Frame2, "cboSelComp2", R(2400, 1020, 720, 315));
    SelCondi2 = caja(Frame2, "SelCondi2", R(3150, 1020, 3180, 300));
    BPreparar = new QPushButton(t.T(2, 2), this);
    BPreparar->setObjectName("BPreparar");
    BPreparar->setGeometry(R(4650, 1500, 1710, 600));
    Option1->setChecked(true);
    Option3->setChecked(true);
    Option5->setChecked(true);

    if (listado_) {
        setWindowTitle(t.T(listado_->titulo, 46));
        Titulo1->setText(t.T(1, 46));
        Titulo2->setText(t.T(listado_->titulo, 46));
        // The four field combos get the same entries in the order of campos. Pedido passes their
        // indexes on unconverted, so sorting or filtering a combo would select the wrong field.
        for (int i = 0; i < int(listado_->campos.size()); ++i) {
            const QString e = ktcrep::EntradaCampo(*listado_, i, t);
            for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4}) c->addItem(e);
        }
        for (QComboBox* c : {cboSelComp1, cboSelComp2}) c->addItems(rep::Operadores());
        // Filling an empty combo selects its first entry, so the optional ones are set back to -1,
        // which Prepara takes as no second sort field and no condition.
        for (QComboBox* c : {Combo2, Combo3, Combo4, cboSelComp1, cboSelComp2}) c->setCurrentIndex(-1);
        Combo1->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the first limits are filled by calling the
        // handler directly.
        Combo1_Click();
    } else {
        BPreparar->setEnabled(false);
    }
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Combo3, &QComboBox::activated, this, [this] { Combo3_Click(); });
    connect(Combo4, &QComboBox::activated, this, [this] { Combo4_Click(); });
    connect(BPreparar, &QPushButton::clicked, this, [this] { BPreparar_Click(); });
}

// Choosing the first sort field replaces both limits, even edited ones, because the old texts may
// not parse for the new type: a numeric field puts 0 and 999999 where ZZZZ stood as the upper
// limit.
void KTCRep::Combo1_Click() {
    const int i = Combo1->currentIndex();
    if (!listado_ || i < 0) return;
    const auto [ini, fin] = ktcrep::LimitesPorTipo(listado_->campos[size_t(i)].tipo);
    ClaIni->setText(ini);
    ClaFin->setText(fin);
}

void KTCRep::Combo3_Click() {
    const int i = Combo3->currentIndex();
    if (listado_ && i >= 0 && listado_->campos[size_t(i)].tipo == 'F')
        SelCondi1->setText(ktcrep::FechaCondicion(ctx_.Hora().Ahora().date()));
}

void KTCRep::Combo4_Click() {
    const int i = Combo4->currentIndex();
    if (listado_ && i >= 0 && listado_->campos[size_t(i)].tipo == 'F')
        SelCondi2->setText(ktcrep::FechaCondicion(ctx_.Hora().Ahora().date()));
}

// Texts are copied as typed, since trimming and parsing belong to Prepara. An unselected combo
// gives index -1 and, for the operators, an empty text.
ktcrep::Pedido KTCRep::Pedido() const {
    ktcrep::Pedido p;
    p.campo1 = Combo1->currentIndex();
    p.descendente1 = !Option1->isChecked();
    p.inicial = ClaIni->text();
    p.final_ = ClaFin->text();
    p.campo2 = Combo2->currentIndex();
    p.descendente2 = !Option3->isChecked();
    p.c1 = {Combo3->currentIndex(), cboSelComp1->currentText(), SelCondi1->text()};
    p.c2 = {Combo4->currentIndex(), cboSelComp2->currentText(), SelCondi2->text()};
    p.unionO = Option6->isChecked();
    p.titulo1 = Titulo1->text();
    p.titulo2 = Titulo2->text();
    return p;
}

void KTCRep::BPreparar_Click() {
    if (!listado_) return;
    ktcrep::RegistraDefiniciones(ctx_.Lang);
    const ktcrep::Resultado r = ktcrep::Prepara(*listado_, Pedido(), ctx_.Lang, ctx_.Cnx, ctx_.Dir.DirPrograma,
                                                ctx_.Dir.BaseConf, ctx_.NombreEmpresa);
    // No result and no error text means that no first sort field was selected, and the press is
    // ignored silently. A value that cannot be read brings a message, and the window keeps its
    // contents for correction.
    if (!r.preparado) {
        if (!r.error.isEmpty()) ctx_.ui->Mensaje(r.error, mb::Exclamation, windowTitle());
        return;
    }
    const ktcrep::Preparado& p = *r.preparado;
    // The preview lives only until this method returns, so a MuestraVista hook must not keep the
    // reference.
    PreviewCR9 v(ctx_, this);
    v.TipoCnx = p.tipoCnx;
    v.Reporte = p.reporte;
    v.DataSource = p.dataSource;
    v.UserName = p.userName;
    v.Password = p.password;
    v.ICatalog = p.iCatalog;
    v.SortCampo1 = p.sortCampo1;
    v.SortDir1 = p.sortDir1;
    v.SortCampo2 = p.sortCampo2;
    v.SortDir2 = p.sortDir2;
    v.FormulaSelReg = p.seleccion;
    v.FormulaNom = p.formulaNom;
    v.FormulaVal = p.formulaVal;
    v.HabilitarPrint = true;
    v.HabilitarExport = true;
    v.setWindowTitle(windowTitle());
    if (MuestraVista) {
        MuestraVista(v);
    } else {
        v.Muestra();
    }
}

// Each request creates its own dialog on the stack, and exec holds the caller until the user
// closes it.
void RegistraListados(VentanasPrograma& v) {
    v.RegistraConMiembros(kVentanaListados, [](KstrContexto& ctx, const QVariantHash& m) {
        KTCRep w(ctx, m.value("Reporte").toString(), QApplication::activeWindow());
        w.exec();
    });
}

}  // namespace kstr
