// The grid's panes: added and removed, the columns each shows, its first column, the widths.
#include "platform/widgets/grid/DBGridInterno.h"

namespace kstr {

// ---- panes

int DBGrid::AgregaPanel() {
    auto* p = new PanelGrid(this, this);
    p->setModel(modelo_.get());
    if (!paneles_.empty()) p->setSelectionModel(paneles_.front()->selectionModel());
    p->setItemDelegate(delegado_.get());
    p->verticalHeader()->setDefaultSectionSize(altoFilaPx_);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Base, fondo_);
    p->setPalette(pal);
    p->installEventFilter(this);
    p->viewport()->installEventFilter(this);
    p->setObjectName("Panel" + QString::number(paneles_.size()));
    connect(p->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int k) {
        Protegido([&] {
            if (ClicCabecera) {
                ClicCabecera(k);
                Sincroniza();
            }
        });
    });
    connect(p->verticalHeader(), &QHeaderView::sectionPressed, this, [this](int f) {
        Protegido([&] {
            ClicFila(f, QApplication::keyboardModifiers(), true);
            MueveA(f, col_);
        });
    });
    connect(p->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int k, int, int nuevo) {
        if (aplicandoAnchos_ || k < 0 || k >= Columnas() || nuevo == 0) return;
        columnas_[size_t(k)]->ancho_ = nuevo * TwipsPorPixel();
        AplicaAnchos();
        ReaplicaPaneles();
    });
    connect(p->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, p](int v) {
        for (PanelGrid* o : paneles_)
            if (o != p && o->verticalScrollBar()->value() != v) o->verticalScrollBar()->setValue(v);
    });
    if (!paneles_.empty()) p->verticalScrollBar()->setValue(paneles_.front()->verticalScrollBar()->value());
    paneles_.push_back(p);
    mascaras_.push_back(QString());
    capa_->addWidget(p, 1);
    p->Cabecera()->Reconstruye();
    AplicaAnchos();
    ReaplicaPaneles();
    p->show();
    return Paneles() - 1;
}

void DBGrid::QuitaPanel(int i) {
    if (Paneles() <= 1 || i < 0 || i >= Paneles()) return;
    if (editando_ && editor_ && editor_->parentWidget() == paneles_[size_t(i)]->viewport()) CierraEditor();
    PanelGrid* p = paneles_[size_t(i)];
    paneles_.erase(paneles_.begin() + i);
    mascaras_.erase(mascaras_.begin() + i);
    p->removeEventFilter(this);
    p->viewport()->removeEventFilter(this);
    if (i == 0 && !paneles_.empty()) {
        // The selection model belongs to the first pane; the next one takes its own.
        auto* sm = new QItemSelectionModel(modelo_.get(), paneles_.front());
        for (PanelGrid* o : paneles_) o->setSelectionModel(sm);
    }
    delete p;
    ReaplicaPaneles();
    ActualizaVista();
}

void DBGrid::PonMascaraPanel(int i, const QString& mascara) {
    if (i < 0 || i >= Paneles()) throw ErrorVB(err::SubindiceFueraDeRango, "Subscript out of range: pane " + QString::number(i), "kstr");
    mascaras_[size_t(i)] = mascara.isNull() ? QString("") : mascara;
    ReaplicaPaneles();
}

QString DBGrid::MascaraPanel(int i) const {
    if (i < 0 || i >= Paneles()) return {};
    if (!mascaras_[size_t(i)].isNull()) return mascaras_[size_t(i)];
    return QString(Columnas(), '1');
}

bool DBGrid::PanelMuestra(int i, int col) const {
    if (i < 0 || i >= Paneles() || col < 0 || col >= Columnas() || !columnas_[size_t(col)]->Visible()) return false;
    const QString& m = mascaras_[size_t(i)];
    if (m.isNull()) return true;
    return col < m.size() && m[col] == '1';
}

void DBGrid::PonPrimeraColumnaPanel(int i, int col) {
    if (i < 0 || i >= Paneles() || col < 0 || col >= Columnas()) return;
    PanelGrid* p = paneles_[size_t(i)];
    p->horizontalScrollBar()->setValue(p->horizontalHeader()->sectionPosition(col));
}

int DBGrid::PrimeraColumnaPanel(int i) const {
    if (i < 0 || i >= Paneles()) return -1;
    return paneles_[size_t(i)]->columnAt(0);
}

void DBGrid::AplicaAnchos() {
    aplicandoAnchos_ = true;
    for (PanelGrid* p : paneles_)
        for (int k = 0; k < Columnas() && k < p->horizontalHeader()->count(); ++k)
            if (p->isColumnHidden(k) || p->horizontalHeader()->sectionSize(k) != Px(columnas_[size_t(k)]->Ancho()))
                p->horizontalHeader()->resizeSection(k, Px(columnas_[size_t(k)]->Ancho()));
    aplicandoAnchos_ = false;
}

void DBGrid::ReaplicaPaneles() {
    const int n = Paneles();
    for (int i = 0; i < n; ++i) {
        PanelGrid* p = paneles_[size_t(i)];
        int ancho = 0;
        for (int k = 0; k < Columnas(); ++k) {
            const bool ver = PanelMuestra(i, k);
            if (p->isColumnHidden(k) == ver) p->setColumnHidden(k, !ver);
            if (ver) ancho += Px(columnas_[size_t(k)]->Ancho());
        }
        p->verticalHeader()->setVisible(i == 0);
        p->setVerticalScrollBarPolicy(i == n - 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        p->setHorizontalScrollBarPolicy(n > 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        if (i < n - 1) {
            ancho += (i == 0 ? p->verticalHeader()->width() : 0) + 2 * p->frameWidth();
            p->setFixedWidth(ancho);
            capa_->setStretchFactor(p, 0);
        } else {
            p->setMinimumWidth(0);
            p->setMaximumWidth(QWIDGETSIZE_MAX);
            capa_->setStretchFactor(p, 1);
        }
        p->Cabecera()->Reubica();
    }
    capa_->activate();
}

}  // namespace kstr
