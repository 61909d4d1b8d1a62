#include "mainwin/SeleDato.h"

#include "core/settings/Configuracion.h"
#include "core/sheet/RangoAnalisis.h"
#include "mainwin/SeleDatoProc.h"
#include "platform/ErrorVB.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kstr {

namespace {

template <class T>
T* Nombra(T* w, const QString& nombre) {
    w->setObjectName(nombre);
    return w;
}

const QString kFormatoFecha = QStringLiteral("d-MM-yyyy hh:mm:ss");

// A date field that also takes a date typed in full ("01-01-2027 00:00:00"): the characters
// typed since it got the keyboard are shown as typed and taken as soon as they read as a
// date; any other key (arrows, the calendar, Return) edits the field as usual, and what was
// typed and never read as a date leaves the date it had.
class CajaFecha : public QDateTimeEdit {
public:
    explicit CajaFecha(QWidget* padre) : QDateTimeEdit(padre) {}

protected:
    void focusInEvent(QFocusEvent* e) override {
        tecleo_.clear();
        QDateTimeEdit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        Termina();
        QDateTimeEdit::focusOutEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const QString t = e->text();
        const bool escrito = t.size() == 1 && (t[0].isDigit() || QStringLiteral("-/: ").contains(t[0])) &&
                             !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (escrito || (e->key() == Qt::Key_Backspace && !tecleo_.isEmpty())) {
            if (escrito) tecleo_ += t;
            else tecleo_.chop(1);
            if (const std::optional<QDateTime> f = FechaTecleada(tecleo_)) setDateTime(*f);
            Muestra(tecleo_);
            e->accept();
            return;
        }
        // A modifier alone (the Shift of ":") is no key of its own.
        const int k = e->key();
        if (k != Qt::Key_Shift && k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Meta &&
            k != Qt::Key_AltGr)
            Termina();
        QDateTimeEdit::keyPressEvent(e);
    }

private:
    // What was typed ends: the field shows its date again.
    void Termina() {
        if (tecleo_.isEmpty()) return;
        tecleo_.clear();
        Muestra(textFromDateTime(dateTime()));
    }
    void Muestra(const QString& texto) {
        QLineEdit* l = lineEdit();
        const QSignalBlocker b(l);
        l->setText(texto);
        l->setCursorPosition(int(texto.size()));
    }
    QString tecleo_;
};

}  // namespace

SeleDato::SeleDato(KstrContexto& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ctx_(ctx) {
    setObjectName("SeleDato");
    setModal(true);
    auto T = [this](int item, int tabla) { return ctx_.Lang.T(item, tabla); };
    auto* raiz = new QGridLayout(this);

    auto marco = [&](const QString& nombre, int texto, std::array<QRadioButton*, 7>& op, const char* sufijo,
                     QLineEdit*& num, QDateTimeEdit*& fecha, QLineEdit*& sg, QLabel*& lblSg, QComboBox*& desp,
                     QComboBox*& unidad, QLabel*& lblCursor, bool inicio) {
        auto* g = Nombra(new QGroupBox(T(texto, 48), this), nombre);
        auto* l = new QGridLayout(g);
        auto* grupo = new QButtonGroup(g);
        const int textos[7] = {22, 3, inicio ? 4 : 5, 6, inicio ? 7 : 8, 9, inicio ? 12 : 13};
        for (int i = 0; i < 7; ++i) {
            op[size_t(i)] = Nombra(new QRadioButton(T(textos[i], 48), g), QString("%1_%2").arg(sufijo).arg(i));
            grupo->addButton(op[size_t(i)], i);
            l->addWidget(op[size_t(i)], i, 0);
            connect(op[size_t(i)], &QRadioButton::toggled, this, [this] { Habilita(); });
        }
        num = new QLineEdit(g);
        num->setMaxLength(7);
        l->addWidget(num, 0, 1);
        fecha = new CajaFecha(g);
        fecha->setDisplayFormat(kFormatoFecha);
        fecha->setCalendarPopup(true);
        l->addWidget(fecha, 1, 1, 1, 3);
        sg = new QLineEdit(g);
        sg->setMaxLength(4);
        l->addWidget(sg, 5, 1);
        lblSg = new QLabel(T(inicio ? 10 : 11, 48), g);
        l->addWidget(lblSg, 5, 2);
        desp = new QComboBox(g);
        desp->addItem(T(15, 48));
        for (int k = 1; k <= 99; ++k) desp->addItem((inicio ? "-" : "+") + QString::number(k));
        unidad = new QComboBox(g);
        for (int k = 16; k <= 21; ++k) unidad->addItem(T(k, 48));
        lblCursor = new QLabel(T(14, 48), g);
        l->addWidget(desp, 6, 1);
        l->addWidget(unidad, 6, 2);
        l->addWidget(lblCursor, 6, 3);
        return g;
    };
    fraDesde = marco("fraDesde", 1, opDesde, "opDesde", MnumI, dtpFecI, txtSDSg, lblAtras, cboSDC1, cboSDC2, lblCursorI,
                     true);
    fraHasta = marco("fraHasta", 2, opHasta, "opHasta", MNumF, dtpFecF, txtSHSG, lblAdelante, cboSHC1, cboSHC2,
                     lblCursorF, false);
    Nombra(MnumI, "MnumI"), Nombra(MNumF, "MNumF"), Nombra(dtpFecI, "dtpFecI"), Nombra(dtpFecF, "dtpFecF");
    Nombra(txtSDSg, "txtSDSg"), Nombra(txtSHSG, "txtSHSG"), Nombra(lblAtras, "lblAtras"), Nombra(lblAdelante, "lblAdelante");
    Nombra(cboSDC1, "cboSDC1"), Nombra(cboSHC1, "cboSHC1"), Nombra(cboSDC2, "cboSDC2"), Nombra(cboSHC2, "cboSHC2");
    raiz->addWidget(fraDesde, 0, 0);
    raiz->addWidget(fraHasta, 0, 1);

    opFecha2 = Nombra(new QCheckBox(this), "opFecha2");
    dtpFecI2 = Nombra(new CajaFecha(this), "dtpFecI2");
    dtpFecF2 = Nombra(new CajaFecha(this), "dtpFecF2");
    for (QDateTimeEdit* d : {dtpFecI2, dtpFecF2}) d->setDisplayFormat(kFormatoFecha), d->setCalendarPopup(true);
    auto* segunda = new QHBoxLayout;
    segunda->addWidget(opFecha2);
    segunda->addWidget(dtpFecI2);
    segunda->addWidget(dtpFecF2);
    raiz->addLayout(segunda, 1, 0, 1, 2);

    lblFiltro = Nombra(new QLabel(T(3, 0), this), "lblFiltro");
    txtFiltro = Nombra(new QLineEdit(this), "txtFiltro");
    txtFiltro->setMaxLength(100);
    lblColu = Nombra(new QLabel(T(4, 0), this), "lblColu");
    txtColu = Nombra(new QLineEdit(this), "txtColu");
    txtColu->setMaxLength(40);
    lstColumns = Nombra(new QListWidget(this), "lstColumns");
    auto* filtro = new QGridLayout;
    filtro->addWidget(lblFiltro, 0, 0);
    filtro->addWidget(txtFiltro, 0, 1);
    filtro->addWidget(lblColu, 1, 0);
    filtro->addWidget(txtColu, 1, 1);
    raiz->addLayout(filtro, 2, 0, 1, 2);
    raiz->addWidget(lstColumns, 3, 0);

    fraNivel = Nombra(new QGroupBox(T(22, 37), this), "fraNivel");
    auto* niveles = new QVBoxLayout(fraNivel);
    const int textoNivel[4] = {0, 25, 24, 23};   // minor, major, critical
    for (int i = 3; i >= 1; --i) {
        chkNivel[size_t(i)] = Nombra(new QCheckBox(T(textoNivel[i], 37), fraNivel), QString("chkNivel_%1").arg(i));
        niveles->addWidget(chkNivel[size_t(i)]);
        connect(chkNivel[size_t(i)], &QCheckBox::clicked, this, [this] { Nivel_Click(); });
    }
    chkGuardar = Nombra(new QCheckBox(T(22, 0), this), "chkGuardar");
    bAceptar = Nombra(new QPushButton(T(0, 2), this), "bAceptar");
    bAceptar->setDefault(true);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(fraNivel);
    derecha->addStretch();
    derecha->addWidget(chkGuardar);
    derecha->addWidget(bAceptar);
    raiz->addLayout(derecha, 3, 1);
    setWindowTitle(T(0, 48));

    connect(bAceptar, &QPushButton::clicked, this, &SeleDato::bAceptar_Click);
    connect(lstColumns, &QListWidget::itemChanged, this, [this] {
        if (!llenando_) decideLista_ = true;
    });
    connect(txtColu, &QLineEdit::textChanged, this, [this] {
        if (!llenando_) decideLista_ = false;
    });
    for (QLineEdit* e : {MnumI, MNumF, txtSDSg, txtSHSG, txtFiltro, txtColu}) e->installEventFilter(this);
}

void SeleDato::showEvent(QShowEvent* e) {
    if (!cargado_) Carga();
    QDialog::showEvent(e);
}

bool SeleDato::eventFilter(QObject* o, QEvent* e) {
    // Each text box selects its whole text when it gets the focus.
    if (e->type() == QEvent::FocusIn)
        if (auto* l = qobject_cast<QLineEdit*>(o)) QTimer::singleShot(0, l, &QLineEdit::selectAll);
    return QDialog::eventFilter(o, e);
}

void SeleDato::Carga() {
    cargado_ = true;
    llenando_ = true;
    const FormaSeleDato f = FormaDe(ctx_.SeleData, ctx_.GrafParm, ctx_.Hoja);
    for (QWidget* w : std::initializer_list<QWidget*>{opFecha2, dtpFecI2, dtpFecF2}) w->setVisible(SegundaFecha);
    if (SegundaFecha) {
        opFecha2->setChecked(f.Ventana2);
        dtpFecI2->setDateTime(f.FechaIni2);
        dtpFecF2->setDateTime(f.FechaFin2);
    }
    opDesde[size_t(f.ModoIni)]->setChecked(true);
    opHasta[size_t(f.ModoFin)]->setChecked(true);
    MnumI->setText(f.NumIni);
    MNumF->setText(f.NumFin);
    dtpFecI->setDateTime(f.FechaIni);
    dtpFecF->setDateTime(f.FechaFin);
    txtSDSg->setText(f.SgAtras);
    txtSHSG->setText(f.SgAdelante);
    cboSDC1->setCurrentIndex(f.DespIni);
    cboSHC1->setCurrentIndex(f.DespFin);
    cboSDC2->setCurrentIndex(f.UnidadIni);
    cboSHC2->setCurrentIndex(f.UnidadFin);
    txtFiltro->setText(f.Filtro);
    ctx_.ListaColumnas = NombresColumnas(ctx_.SeleData.Columnas, ctx_.Hoja);
    lstColumns->clear();
    for (int k = 1; k <= ctx_.Hoja.NumColumnas(); ++k) {
        auto* it = new QListWidgetItem(QString("%1. %2").arg(k).arg(ctx_.Hoja.Columnas[size_t(k)].Clave), lstColumns);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(f.Lista[size_t(k - 1)] ? Qt::Checked : Qt::Unchecked);
    }
    if (lstColumns->count() > 0) lstColumns->setCurrentRow(0);
    txtColu->setText(f.Columnas);
    for (size_t i = 1; i <= 3; ++i) chkNivel[i]->setChecked(f.Nivel[i]);
    decideLista_ = false;
    llenando_ = false;
    Habilita();
}

void SeleDato::Habilita() {
    auto activo = [](const std::array<QRadioButton*, 7>& op, int i) { return op[size_t(i)]->isChecked(); };
    MnumI->setEnabled(activo(opDesde, 0));
    dtpFecI->setEnabled(activo(opDesde, 1));
    txtSDSg->setEnabled(activo(opDesde, 5));
    cboSDC1->setEnabled(activo(opDesde, 6));
    cboSDC2->setEnabled(activo(opDesde, 6));
    MNumF->setEnabled(activo(opHasta, 0));
    dtpFecF->setEnabled(activo(opHasta, 1));
    txtSHSG->setEnabled(activo(opHasta, 5));
    cboSHC1->setEnabled(activo(opHasta, 6));
    cboSHC2->setEnabled(activo(opHasta, 6));
}

void SeleDato::Nivel_Click() {
    if (llenando_) return;
    std::vector<bool> lista;
    for (int i = 0; i < lstColumns->count(); ++i) lista.push_back(lstColumns->item(i)->checkState() == Qt::Checked);
    std::array<bool, 4> nivel{};
    for (size_t i = 1; i <= 3; ++i) nivel[i] = chkNivel[i]->isChecked();
    lista = ListaPorNivel(lista, ctx_.Hoja, nivel);
    llenando_ = true;
    for (int i = 0; i < lstColumns->count(); ++i)
        lstColumns->item(i)->setCheckState(lista[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    if (lstColumns->count() > 0) lstColumns->setCurrentRow(0);
    llenando_ = false;
    decideLista_ = true;
}

FormaSeleDato SeleDato::Forma() const {
    FormaSeleDato f;
    for (int i = 0; i < 7; ++i) {
        if (opDesde[size_t(i)]->isChecked()) f.ModoIni = i;
        if (opHasta[size_t(i)]->isChecked()) f.ModoFin = i;
    }
    f.NumIni = MnumI->text();
    f.NumFin = MNumF->text();
    f.FechaIni = dtpFecI->dateTime();
    f.FechaFin = dtpFecF->dateTime();
    f.Ventana2 = opFecha2->isChecked();
    f.FechaIni2 = dtpFecI2->dateTime();
    f.FechaFin2 = dtpFecF2->dateTime();
    f.SgAtras = txtSDSg->text();
    f.SgAdelante = txtSHSG->text();
    f.DespIni = cboSDC1->currentIndex();
    f.DespFin = cboSHC1->currentIndex();
    f.UnidadIni = cboSDC2->currentIndex();
    f.UnidadFin = cboSHC2->currentIndex();
    f.Filtro = txtFiltro->text();
    f.Columnas = txtColu->text();
    for (int i = 0; i < lstColumns->count(); ++i) f.Lista.push_back(lstColumns->item(i)->checkState() == Qt::Checked);
    f.DecideLista = decideLista_;
    for (size_t i = 1; i <= 3; ++i) f.Nivel[i] = chkNivel[i]->isChecked();
    f.Guardar = chkGuardar->isChecked();
    return f;
}

void SeleDato::bAceptar_Click() {
    const FormaSeleDato f = Forma();
    SeleDataRec s = ctx_.SeleData;
    GrafParmRec g = ctx_.GrafParm;
    const QStringList avisos = AplicaSeleDato(f, SegundaFecha, ctx_.Hoja, s, g);
    if (!avisos.isEmpty())
        ctx_.ui->Mensaje(AvisoSeleData(avisos), mb::Exclamation);
    ctx_.SeleData = s;
    ctx_.GrafParm = g;
    ctx_.ListaColumnas = NombresColumnas(s.Columnas, ctx_.Hoja);
    if (f.Guardar) {
        try {
            GrabaSeleData(ctx_);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("SeleDato. cmdAceptar_Click.", e, ctx_.Dir.DirParam + "SELEDATA.ZUL"),
                             mb::Critical);
        }
    }
    accept();
}

}  // namespace kstr
