#include "platform/widgets/grid/ListaEmergente.h"

#include "platform/widgets/grid/FormatoCelda.h"

#include <QAbstractTableModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kstr {

namespace detalle {

class ModeloLista : public QAbstractTableModel {
public:
    FuenteFilas* fuente = nullptr;
    std::vector<int> campos;
    std::vector<QString> titulos;

    int Campo(int c) const {
        if (campos.empty()) return c;
        return c >= 0 && c < int(campos.size()) ? campos[size_t(c)] : -1;
    }
    int rowCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() || !fuente ? 0 : fuente->Filas();
    }
    int columnCount(const QModelIndex& p = QModelIndex()) const override {
        if (p.isValid() || !fuente) return 0;
        return campos.empty() ? fuente->Campos() : int(campos.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !fuente) return {};
        const int c = Campo(i.column());
        try {
            return c < 0 ? QVariant() : QVariant(FormatoCelda(fuente->Valor(i.row(), c), QString()));
        } catch (...) {
            return {};
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        if (s >= 0 && s < int(titulos.size()) && !titulos[size_t(s)].isNull()) return titulos[size_t(s)];
        const int c = Campo(s);
        return fuente && c >= 0 ? fuente->NombreCampo(c) : QString();
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && fuente && fuente->HayMasFilas(); }
    void fetchMore(const QModelIndex&) override {
        const int antes = fuente->Filas();
        fuente->TraeMasFilas();
        if (fuente->Filas() > antes) {
            beginInsertRows(QModelIndex(), antes, fuente->Filas() - 1);
            endInsertRows();
        }
    }
    void Reinicia() {
        beginResetModel();
        endResetModel();
    }
};

// The table of the list, answering how wide each column's texts are.
class VistaLista : public QTableView {
public:
    using QTableView::QTableView;
    using QTableView::sizeHintForColumn;
};

}  // namespace detalle

ListaEmergente::ListaEmergente(QWidget* parent)
    : QFrame(parent, Qt::Popup), modelo_(std::make_unique<detalle::ModeloLista>()) {
    setFrameShape(QFrame::Box);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(1, 1, 1, 1);
    vista_ = new detalle::VistaLista(this);
    vista_->setObjectName("Filas");
    vista_->setModel(modelo_.get());
    vista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista_->setSelectionMode(QAbstractItemView::SingleSelection);
    vista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista_->verticalHeader()->hide();
    vista_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vista_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    vista_->setTabKeyNavigation(false);
    vista_->setWordWrap(false);
    vista_->horizontalHeader()->setStretchLastSection(true);
    vista_->setMinimumSize(1, 1);   // a list of one row is one row high
    vista_->installEventFilter(this);
    capa->addWidget(vista_);
    connect(vista_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        try {
            if (AlClicTitulo) AlClicTitulo(c);
        } catch (const std::exception& x) {
            qCritical("%s", x.what());
        }
    });
    connect(vista_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        try {
            PonFilaActual(i.row());
            if (AlElegir) AlElegir(i.row());
        } catch (const std::exception& x) {
            qCritical("%s", x.what());
        }
        Oculta();
    });
}

ListaEmergente::~ListaEmergente() {
    if (fuente_) fuente_->DejaDeObservar(observador_);
    // The view must not outlive the model it shows.
    delete vista_;
}

int ListaEmergente::Px(double twips) const {
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    return int(std::lround(twips * dpi / 1440.0));
}

void ListaEmergente::PonFuente(FuenteFilas* f) {
    if (fuente_) fuente_->DejaDeObservar(observador_);
    fuente_ = f;
    modelo_->fuente = f;
    observador_ = f ? f->Observa([this](const CambioFuente& c) {
        if (c.tipo == CambioFuente::Destruida) {
            fuente_ = nullptr;
            modelo_->fuente = nullptr;
            actual_ = -1;
            modelo_->Reinicia();
        } else if (c.tipo != CambioFuente::Posicion) {
            Recarga();
        }
    }) : 0;
    Recarga();
}

void ListaEmergente::Recarga() {
    modelo_->Reinicia();
    for (int c = 0; c < int(anchos_.size()); ++c)
        if (anchos_[size_t(c)] >= 0) vista_->setColumnWidth(c, Px(anchos_[size_t(c)]));
    const int n = fuente_ ? fuente_->Filas() : 0;
    if (actual_ >= n) actual_ = n - 1;
    if (actual_ >= 0) vista_->selectRow(actual_);
}

void ListaEmergente::PonCampos(const std::vector<int>& campos) {
    modelo_->campos = campos;
    Recarga();
}

int ListaEmergente::Columnas() const { return modelo_->columnCount(); }

int ListaEmergente::CampoDeColumna(int c) const { return modelo_->Campo(c); }

void ListaEmergente::PonTitulo(int c, const QString& t) {
    if (c < 0) return;
    if (int(modelo_->titulos.size()) <= c) modelo_->titulos.resize(size_t(c) + 1);
    modelo_->titulos[size_t(c)] = t.isNull() ? QString("") : t;
    emit modelo_->headerDataChanged(Qt::Horizontal, c, c);
}

QString ListaEmergente::Titulo(int c) const { return modelo_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); }

void ListaEmergente::PonAnchoColumna(int c, double twips) {
    if (c < 0) return;
    if (int(anchos_.size()) <= c) anchos_.resize(size_t(c) + 1, -1);
    anchos_[size_t(c)] = twips;
    vista_->setColumnWidth(c, Px(twips));
}

void ListaEmergente::PonTitulosVisibles(bool v) { vista_->horizontalHeader()->setVisible(v); }

void ListaEmergente::PonTamano(double anchoTwips, double altoTwips) {
    ancho_ = anchoTwips;
    alto_ = altoTwips;
    if (isVisible()) resize(Px(ancho_), Px(alto_));
}

void ListaEmergente::PonFilaActual(int f) {
    const int n = fuente_ ? fuente_->Filas() : 0;
    if (f >= n) f = n - 1;
    if (f < -1) f = -1;
    if (f >= 0) {
        vista_->selectRow(f);
        vista_->scrollTo(modelo_->index(f, 0));
    } else {
        vista_->clearSelection();
    }
    if (f == actual_) return;
    actual_ = f;
    if (AlMover) AlMover(f);
}

void ListaEmergente::Muestra(const QPoint& global, int anchoMinimo) {
    QHeaderView* h = vista_->horizontalHeader();
    const QMargins m = layout()->contentsMargins();
    const int borde = 2 * frameWidth() + 2 * vista_->frameWidth();
    const int bordeX = borde + m.left() + m.right(), bordeY = borde + m.top() + m.bottom();
    int columnas = 0;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const bool propio = c < int(anchos_.size()) && anchos_[size_t(c)] >= 0;
        const int a = propio ? Px(anchos_[size_t(c)])
                             : std::max(static_cast<detalle::VistaLista*>(vista_)->sizeHintForColumn(c), h->isHidden() ? 0 : h->sectionSizeHint(c));
        if (!propio && c + 1 < modelo_->columnCount()) vista_->setColumnWidth(c, a);
        columnas += a;
    }
    const int filas = std::max(1, modelo_->rowCount());
    const int contenido = bordeY + (h->isHidden() ? 0 : h->sizeHint().height()) +
                          filas * vista_->verticalHeader()->defaultSectionSize();
    int alto = Px(alto_);
    if (altoSegunFilas_) alto = std::min(alto, contenido);
    const int barra = contenido > alto ? vista_->verticalScrollBar()->sizeHint().width() : 0;
    int ancho = std::max({Px(ancho_), anchoMinimo, columnas + bordeX + barra});
    if (const QScreen* pantalla = QGuiApplication::screenAt(global))
        ancho = std::min(ancho, std::max(pantalla->availableGeometry().right() + 1 - global.x(), anchoMinimo));
    resize(ancho, alto);
    move(global);
    show();
    raise();
    vista_->setFocus(Qt::PopupFocusReason);
    if (actual_ >= 0) {
        vista_->selectRow(actual_);
        vista_->scrollTo(modelo_->index(actual_, 0));
    }
}

void ListaEmergente::Oculta() {
    if (isVisible()) hide();
}

void ListaEmergente::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    try {
        if (AlCerrar) AlCerrar();
    } catch (const std::exception& x) {
        qCritical("%s", x.what());
    }
}

bool ListaEmergente::eventFilter(QObject* o, QEvent* e) {
    // Nothing a handler or the source throws may cross the event loop.
    try {
        return Filtra(o, e);
    } catch (const std::exception& x) {
        qCritical("%s", x.what());
    }
    return true;
}

bool ListaEmergente::Filtra(QObject* o, QEvent* e) {
    if (o == vista_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int n = fuente_ ? fuente_->Filas() : 0;
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            int c = 13;
            if (AlTecla) AlTecla(c);
            if (c == 0) return true;
            if (AlElegir && actual_ >= 0) AlElegir(actual_);
            Oculta();
            return true;
        }
        case Qt::Key_Escape: {
            int c = 27;
            if (AlTecla) AlTecla(c);
            if (c != 0) Oculta();
            return true;
        }
        case Qt::Key_Up: PonFilaActual(std::max(0, actual_ - 1)); return true;
        case Qt::Key_Down: PonFilaActual(std::min(n - 1, actual_ + 1)); return true;
        case Qt::Key_PageUp: PonFilaActual(std::max(0, actual_ - 10)); return true;
        case Qt::Key_PageDown: PonFilaActual(std::min(n - 1, actual_ + 10)); return true;
        case Qt::Key_Home: PonFilaActual(n > 0 ? 0 : -1); return true;
        case Qt::Key_End: PonFilaActual(n - 1); return true;
        default: break;
        }
        const QString t = k->text();
        if (!t.isEmpty() && t[0].isPrint()) {
            int c = t[0].unicode();
            if (AlTecla) AlTecla(c);
            if (c == 0) return true;
            // Positions on the next row whose first column begins with the character.
            const QString letra = QString(QChar(c));
            for (int i = 1; i <= n; ++i) {
                const int f = (std::max(actual_, 0) + i) % n;
                const int campo = CampoDeColumna(0);
                if (fuente_->Valor(f, campo).toString().trimmed().startsWith(letra, Qt::CaseInsensitive)) {
                    PonFilaActual(f);
                    break;
                }
            }
            return true;
        }
        return true;
    }
    return QFrame::eventFilter(o, e);
}

}  // namespace kstr
