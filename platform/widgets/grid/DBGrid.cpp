#include "platform/widgets/grid/DBGrid.h"

#include "platform/ErrorVB.h"
#include "platform/widgets/InteraccionQt.h"
#include "platform/Texto.h"
#include "platform/widgets/grid/DBDropDown.h"
#include "platform/widgets/grid/FormatoCelda.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kstr {

int CodigoTecla(int k) {
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return k < 128 ? k : 0;
    }
}

namespace {

int EstadoShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? grid::Mayusculas : 0) | (m & Qt::ControlModifier ? grid::Control : 0) |
           (m & Qt::AltModifier ? grid::Alt : 0);
}

int BotonVB(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return grid::BotonIzquierdo;
    case Qt::RightButton: return grid::BotonDerecho;
    case Qt::MiddleButton: return grid::BotonCentral;
    default: return 0;
    }
}

Qt::Alignment AlineacionQt(Alineacion a, bool numero) {
    switch (a) {
    case Alineacion::Izquierda: return Qt::AlignLeft | Qt::AlignVCenter;
    case Alineacion::Centro: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alineacion::Derecha: return Qt::AlignRight | Qt::AlignVCenter;
    default: return (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

bool EsNumero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

QString TextoDeValor(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    case QMetaType::QDate: return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QTime: return v.toTime().toString("HH:mm:ss");
    case QMetaType::Double: case QMetaType::Float: return FormatoCelda(v, QString());
    default: return v.toString();
    }
}

bool Vacio(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

}  // namespace

SeccionesPagina SeccionesPatron(const QString& patron, int pagina, int paginas) {
    SeccionesPagina s;
    QString* actual = &s.izquierda;
    for (qsizetype i = 0; i < patron.size(); ++i) {
        const QChar c = patron[i];
        if (c == '\\' && i + 1 < patron.size()) {
            const QChar n = patron[++i];
            if (n == 't') actual = actual == &s.izquierda ? &s.centro : &s.derecha;
            else if (n == 'p') *actual += QString::number(pagina);
            else if (n == 'P') *actual += QString::number(paginas);
            else if (n == '\\') *actual += '\\';
            else *actual += QString('\\') + n;
            continue;
        }
        *actual += c;
    }
    return s;
}

template <class F>
void DBGrid::Protegido(F&& f) {
    try {
        f();
    } catch (const ErrorVB& x) {
        FallaEvento(x);
    } catch (const std::exception& x) {
        FallaEvento(ErrorVB(-1, QString::fromUtf8(x.what()), "kstr"));
    }
}

// ------------------------------------------------------------------------- internals
namespace detalle {

class ModeloGrid : public QAbstractTableModel {
public:
    explicit ModeloGrid(DBGrid* g) : g_(g) {}
    int rowCount(const QModelIndex& p = QModelIndex()) const override {
        if (p.isValid() || !g_->fuente_) return 0;
        return g_->filasModelo_ + (g_->conNueva_ ? 1 : 0);
    }
    int columnCount(const QModelIndex& p = QModelIndex()) const override {
        return p.isValid() ? 0 : int(g_->columnas_.size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid() || role != Qt::DisplayRole) return {};
        try {
            return g_->TextoMostrado(i.row(), i.column());
        } catch (...) {
            return {};
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal) {
            if (s < 0 || s >= int(g_->columnas_.size())) return {};
            if (role == Qt::DisplayRole) return g_->columnas_[size_t(s)]->Titulo();
            if (role == Qt::TextAlignmentRole)
                return int(AlineacionQt(g_->columnas_[size_t(s)]->AlineacionTitulo(), false));
            return {};
        }
        if (role == Qt::DisplayRole) {
            if (s == g_->fila_) return g_->EditaPendiente() ? QString(QChar(0x270E)) : QString(QChar(0x25B6));
            if (s == g_->filasModelo_) return QString("*");
            return QString();
        }
        return {};
    }
    bool canFetchMore(const QModelIndex& p) const override {
        return !p.isValid() && g_->fuente_ && g_->fuente_->HayMasFilas();
    }
    void fetchMore(const QModelIndex&) override {
        g_->Protegido([this] { g_->TraeHasta(g_->filasModelo_); });
    }
    void Reinicia(int filas) {
        beginResetModel();
        g_->filasModelo_ = filas;
        g_->conNueva_ = g_->NuevaDeseada();
        endResetModel();
    }
    // Shows or hides the add-new row after the stored rows.
    void PonNueva(bool s) {
        if (s == g_->conNueva_) return;
        if (s) {
            beginInsertRows(QModelIndex(), g_->filasModelo_, g_->filasModelo_);
            g_->conNueva_ = true;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), g_->filasModelo_, g_->filasModelo_);
            g_->conNueva_ = false;
            endRemoveRows();
        }
    }
    void Inserta(int n) {
        beginInsertRows(QModelIndex(), g_->filasModelo_, g_->filasModelo_ + n - 1);
        g_->filasModelo_ += n;
        endInsertRows();
    }
    void Quita(int fila) {
        beginRemoveRows(QModelIndex(), fila, fila);
        --g_->filasModelo_;
        endRemoveRows();
    }
    void CambiaColumnas() {
        beginResetModel();
        endResetModel();
    }

private:
    DBGrid* g_;
};

class DelegadoGrid : public QStyledItemDelegate {
public:
    explicit DelegadoGrid(DBGrid* g) : g_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override {
        const int fila = i.row(), col = i.column();
        EstiloCelda e;
        try {
            e = g_->EstiloEfectivo(fila, col);
        } catch (...) {
            e = {g_->texto_, g_->fondo_};
        }
        p->save();
        p->fillRect(opt.rect, *e.fondo);
        QString texto;
        QVariant valor;
        try {
            texto = g_->TextoMostrado(fila, col);
            const Columna& c = *g_->columnas_[size_t(col)];
            if (fila < g_->filasModelo_ && c.Campo() >= 0) valor = g_->fuente_->Valor(fila, c.Campo());
        } catch (...) {
        }
        const Columna& c = *g_->columnas_[size_t(col)];
        p->setPen(*e.texto);
        p->setFont(opt.font);
        const QRect r = opt.rect.adjusted(3, 0, -3, 0);
        p->drawText(r, int(AlineacionQt(c.Alin(), EsNumero(valor))),
                    opt.fontMetrics.elidedText(texto, Qt::ElideRight, r.width()));
        if (fila == g_->fila_ && col == g_->col_) {
            QPen pen(g_->palette().color(QPalette::Highlight));
            pen.setWidth(2);
            p->setPen(pen);
            p->drawRect(opt.rect.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

private:
    DBGrid* g_;
};

class EditorCelda : public QLineEdit {
public:
    EditorCelda(QWidget* parent, DBGrid* g, bool conLista) : QLineEdit(parent), g_(g) {
        setFrame(false);
        if (conLista) {
            boton_ = new QToolButton(this);
            boton_->setText(QString(QChar(0x25BE)));
            boton_->setCursor(Qt::ArrowCursor);
            boton_->setFocusPolicy(Qt::NoFocus);
            QObject::connect(boton_, &QToolButton::clicked, this, [this] { g_->Protegido([&] { g_->AbreLista(); }); });
        }
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLineEdit::resizeEvent(e);
        if (boton_) {
            const int w = std::min(height(), 18);
            boton_->setGeometry(width() - w, 0, w, height());
            setTextMargins(0, 0, w, 0);
        }
    }

private:
    DBGrid* g_;
    QToolButton* boton_ = nullptr;
};

class CabeceraGrid : public QHeaderView {
public:
    CabeceraGrid(DBGrid* g, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), g_(g) {
        setSectionsClickable(true);
        setHighlightSections(false);
        connect(this, &QHeaderView::sectionResized, this, [this] { Reubica(); });
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { Reconstruye(); });
        connect(this, &QHeaderView::geometriesChanged, this, [this] { Reubica(); });
    }
    int AltoTitulo() const { return QHeaderView::sizeHint().height(); }
    int AltoFiltro() const { return fontMetrics().height() + 6; }
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        if (g_->filtrosVisibles_) s.setHeight(s.height() + AltoFiltro());
        return s;
    }
    // One filter box per column while the filter cells are shown.
    void Reconstruye() {
        for (QLineEdit* e : editores_) delete e;
        editores_.clear();
        if (!g_->filtrosVisibles_) return;
        for (int k = 0; k < count(); ++k) {
            auto* e = new QLineEdit(this);
            e->setFrame(true);
            e->setObjectName("Filtro" + QString::number(k));
            if (k < int(g_->columnas_.size())) e->setText(g_->columnas_[size_t(k)]->FiltroTexto());
            connect(e, &QLineEdit::textEdited, this,
                    [this, k](const QString& t) { g_->Protegido([&] { g_->FiltroEditado(k, t); }); });
            editores_.push_back(e);
        }
        Reubica();
    }
    void Reubica() {
        const int y = AltoTitulo();
        for (int k = 0; k < int(editores_.size()); ++k) {
            QLineEdit* e = editores_[size_t(k)];
            if (isSectionHidden(k) || sectionSize(k) == 0) {
                e->hide();
                continue;
            }
            e->setGeometry(sectionViewportPosition(k), y, sectionSize(k), AltoFiltro());
            e->show();
        }
    }
    void PonTexto(int k, const QString& t) {
        if (k >= 0 && k < int(editores_.size()) && editores_[size_t(k)]->text() != t) editores_[size_t(k)]->setText(t);
    }
    QLineEdit* Editor(int k) const { return k >= 0 && k < int(editores_.size()) ? editores_[size_t(k)] : nullptr; }

protected:
    void paintSection(QPainter* p, const QRect& r, int logical) const override {
        QRect t = r;
        if (g_->filtrosVisibles_) t.setHeight(AltoTitulo());
        QHeaderView::paintSection(p, t, logical);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (g_->filtrosVisibles_ && e->position().y() >= AltoTitulo()) return;
        QHeaderView::mousePressEvent(e);
    }

private:
    DBGrid* g_;
    std::vector<QLineEdit*> editores_;
};

class PanelGrid : public QTableView {
public:
    PanelGrid(DBGrid* g, QWidget* parent) : QTableView(parent), g_(g) {
        cabecera_ = new CabeceraGrid(g, this);
        setHorizontalHeader(cabecera_);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setTabKeyNavigation(false);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setFixedWidth(18);
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
        horizontalHeader()->setMinimumSectionSize(0);
        // The grid decides what a header press does, not the view.
        QObject::disconnect(horizontalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
        QObject::disconnect(horizontalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
        QObject::disconnect(verticalHeader(), SIGNAL(sectionPressed(int)), this, nullptr);
        QObject::disconnect(verticalHeader(), SIGNAL(sectionEntered(int)), this, nullptr);
    }
    CabeceraGrid* Cabecera() const { return cabecera_; }
    void Regeometria() { updateGeometries(); }

protected:
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return currentIndex(); }
    void keyboardSearch(const QString&) override {}
    bool edit(const QModelIndex&, EditTrigger, QEvent*) override { return false; }
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        cabecera_->Reubica();
        g_->ReubicaEditor();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        cabecera_->Reubica();
        g_->ReubicaEditor();
    }

private:
    DBGrid* g_;
    CabeceraGrid* cabecera_;
};

}  // namespace detalle

using detalle::PanelGrid;

// ------------------------------------------------------------------------- Columna
void Columna::PonTitulo(const QString& t) {
    titulo_ = t;
    if (g_->modelo_) emit g_->modelo_->headerDataChanged(Qt::Horizontal, indice_, indice_);
}

void Columna::PonAncho(double twips) {
    ancho_ = std::max(0.0, twips);
    g_->AplicaAnchos();
    g_->ReaplicaPaneles();
}

void Columna::PonCampoDatos(const QString& nombre) {
    campoNombre_ = nombre;
    campo_ = g_->fuente_ ? g_->fuente_->IndiceCampo(nombre) : -1;
    g_->RepintaTodo();
}

void Columna::PonFormatoNumero(const QString& f) {
    formato_ = f;
    g_->RepintaTodo();
}

void Columna::PonVisible(bool v) {
    visible_ = v;
    g_->ReaplicaPaneles();
}

void Columna::PonAlineacion(Alineacion a) {
    alin_ = a;
    g_->RepintaTodo();
}

void Columna::PonAlineacionTitulo(Alineacion a) {
    alinTitulo_ = a;
    if (g_->modelo_) emit g_->modelo_->headerDataChanged(Qt::Horizontal, indice_, indice_);
}

void Columna::PonPideEstilo(bool s) {
    pideEstilo_ = s;
    g_->RepintaTodo();
}

QString Columna::Texto() const {
    if (g_->editando_ && g_->col_ == indice_) return g_->TextoEdicion();
    return g_->fila_ >= 0 ? g_->TextoMostrado(g_->fila_, indice_) : QString();
}

QVariant Columna::Valor() const {
    if (g_->editando_ && g_->col_ == indice_) return g_->valorEdicion_;
    if (g_->fila_ < 0 || g_->fila_ >= g_->filasModelo_ || campo_ < 0) return {};
    return g_->fuente_->Valor(g_->fila_, campo_);
}

void Columna::PonTexto(const QString& t) { PonValor(t); }

void Columna::PonValor(const QVariant& v) {
    if (g_->col_ != indice_) {
        // Another column of the current row: stored at once, without the edit events.
        if (!g_->fuente_ || g_->fila_ < 0 || g_->EnFilaNueva() || campo_ < 0) return;
        g_->fuente_->PonValor(g_->fila_, campo_, v);
        g_->Sincroniza();
        return;
    }
    if (!g_->editando_) {
        if (g_->fila_ < 0 || !g_->PuedeEditar(indice_)) return;
        g_->AbreEditor(TextoDeValor(v), true);
    }
    g_->PonEdicion(v);
}

QString Columna::TextoEn(Marcador m) const {
    if (!g_->fuente_) return {};
    const int f = g_->fuente_->FilaDe(m);
    return f < 0 ? QString() : g_->TextoMostrado(f, indice_);
}

QVariant Columna::ValorEn(Marcador m) const {
    if (!g_->fuente_ || campo_ < 0) return {};
    const int f = g_->fuente_->FilaDe(m);
    return f < 0 ? QVariant() : g_->fuente_->Valor(f, campo_);
}

double Columna::Izquierda() const {
    for (PanelGrid* p : g_->paneles_) {
        if (p->isColumnHidden(indice_)) continue;
        const int x = p->columnViewportPosition(indice_);
        if (x + p->columnWidth(indice_) < 0 || x > p->viewport()->width()) continue;
        return p->viewport()->mapTo(g_, QPoint(x, 0)).x() * g_->TwipsPorPixel();
    }
    return -1;
}

QString Columna::FiltroTexto() const { return filtro_; }

void Columna::PonFiltroTexto(const QString& t) {
    filtro_ = t;
    for (PanelGrid* p : g_->paneles_) p->Cabecera()->PonTexto(indice_, t);
}

// ------------------------------------------------------------------------- DBGrid
DBGrid::DBGrid(QWidget* parent) : QWidget(parent) {
    modelo_ = std::make_unique<detalle::ModeloGrid>(this);
    delegado_ = std::make_unique<detalle::DelegadoGrid>(this);
    capa_ = new QHBoxLayout(this);
    capa_->setContentsMargins(0, 0, 0, 0);
    capa_->setSpacing(2);
    fondo_ = palette().color(QPalette::Base);
    texto_ = palette().color(QPalette::Text);
    setFocusPolicy(Qt::StrongFocus);
    altoFilaPx_ = fontMetrics().height() + 6;
    AgregaPanel();
}

DBGrid::~DBGrid() {
    if (fuente_) fuente_->DejaDeObservar(observador_);
    // The panes go before the model they show, and stop reporting to the grid first.
    editor_ = nullptr;
    std::vector<PanelGrid*> panes;
    panes.swap(paneles_);
    for (PanelGrid* p : panes) {
        p->removeEventFilter(this);
        p->viewport()->removeEventFilter(this);
        delete p;
    }
}

double DBGrid::TwipsPorPixel() const {
    const int dpi = logicalDpiX();
    return 1440.0 / (dpi > 0 ? dpi : 96);
}

int DBGrid::Px(double twips) const { return int(std::lround(twips / TwipsPorPixel())); }

void DBGrid::RepintaTodo() {
    for (PanelGrid* p : paneles_) {
        p->viewport()->update();
        p->verticalHeader()->viewport()->update();
    }
}

// ---- binding

void DBGrid::PonFuente(FuenteFilas* f, bool columnas) {
    if (editando_) CierraEditor();
    if (fuente_) fuente_->DejaDeObservar(observador_);
    fuente_ = f;
    observador_ = f ? f->Observa([this](const CambioFuente& c) { AlCambiarFuente(c); }) : 0;
    if (columnas) {
        columnas_.clear();
        if (f)
            for (int i = 0; i < f->Campos(); ++i) {
                auto c = std::unique_ptr<Columna>(new Columna(this, i));
                c->titulo_ = f->NombreCampo(i);
                c->campoNombre_ = f->NombreCampo(i);
                c->campo_ = i;
                columnas_.push_back(std::move(c));
            }
    } else {
        for (auto& c : columnas_) c->campo_ = f ? f->IndiceCampo(c->campoNombre_) : -1;
    }
    LimpiaSeleccion();
    modelo_->Reinicia(f ? f->Filas() : 0);
    fila_ = !f ? -1 : Ultima() >= 0 ? 0 : -1;
    if (col_ < 0 || col_ >= Columnas() || columnas) {
        const std::vector<int> orden = ColumnasMostradas();
        col_ = orden.empty() ? (Columnas() > 0 ? 0 : -1) : orden.front();
    }
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(f->MarcadorDe(fila_)) : std::nullopt;
    if (marcador_) {
        posicionConocida_ = fila_;
        f->PonFilaActual(fila_);
    } else {
        posicionConocida_ = f ? f->FilaActual() : -1;
    }
    anteriorNulo_ = true;
    for (PanelGrid* p : paneles_) p->Cabecera()->Reconstruye();
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
}

void DBGrid::Refresca() {
    if (!fuente_) return;
    if (editando_) CierraEditor();
    Reinicia(fuente_->Filas());
    if (marcador_) {
        const int f = fuente_->FilaDe(*marcador_);
        if (f >= filasModelo_) TraeHasta(f);
        fila_ = f >= 0 ? f : std::min(fila_, Ultima());
    } else if (fila_ > filasModelo_) {
        fila_ = filasModelo_;
    }
    if (fila_ > Ultima()) fila_ = Ultima();
    if (fila_ < 0 && Ultima() >= 0) fila_ = 0;
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    // Bookmarks of rows that are gone leave the selection.
    std::vector<kstr::Marcador> quedan;
    for (kstr::Marcador m : seleccion_)
        if (fuente_->FilaDe(m) >= 0) quedan.push_back(m);
    if (quedan.size() != seleccion_.size()) {
        seleccion_ = quedan;
        seleccionSet_ = QSet<kstr::Marcador>(quedan.begin(), quedan.end());
    }
    posicionConocida_ = fuente_->FilaActual();
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
    AseguraVisible();
}

void DBGrid::Sincroniza() {
    if (!fuente_ || sincronizando_) return;
    sincronizando_ = true;
    AjustaFilas();
    if (marcador_) {
        const int f = fuente_->FilaDe(*marcador_);
        if (f >= filasModelo_) TraeHasta(f);
        if (f >= 0) fila_ = f;
    }
    if (fila_ > Ultima()) fila_ = Ultima();
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    const int p = fuente_->FilaActual();
    sincronizando_ = false;
    if (p != posicionConocida_) {
        posicionConocida_ = p;
        if (p >= 0 && p < filasModelo_ && p != fila_) {
            MueveA(p, col_);
            return;
        }
    }
    ActualizaVista();
}

void DBGrid::Reinicia(int filas) {
    // A reread keeps what each pane shows: its first column and the first row in view.
    std::vector<std::pair<int, int>> vista;
    for (PanelGrid* p : paneles_) vista.emplace_back(p->horizontalScrollBar()->value(), p->verticalScrollBar()->value());
    modelo_->Reinicia(filas);
    AplicaAnchos();
    ReaplicaPaneles();
    for (size_t i = 0; i < paneles_.size() && i < vista.size(); ++i) {
        paneles_[i]->horizontalScrollBar()->setValue(vista[i].first);
        paneles_[i]->verticalScrollBar()->setValue(vista[i].second);
    }
}

bool DBGrid::NuevaDeseada() const { return fuente_ && permiteAgregar_ && !fuente_->HayMasFilas(); }

int DBGrid::Ultima() const { return filasModelo_ - (conNueva_ ? 0 : 1); }

void DBGrid::AjustaFilas() {
    if (!fuente_) return;
    const int n = fuente_->Filas();
    if (n > filasModelo_) {
        modelo_->Inserta(n - filasModelo_);
    } else if (n < filasModelo_) {
        Reinicia(n);
        AplicaAnchos();
        ReaplicaPaneles();
    }
    modelo_->PonNueva(NuevaDeseada());
}

void DBGrid::TraeHasta(int fila) {
    if (!fuente_) return;
    while (fila >= filasModelo_ && fuente_->HayMasFilas()) {
        const int antes = fuente_->Filas();
        fuente_->TraeMasFilas();
        AjustaFilas();
        if (fuente_->Filas() == antes) break;
    }
    AjustaFilas();
}

void DBGrid::AlCambiarFuente(const CambioFuente& c) {
    switch (c.tipo) {
    case CambioFuente::Todo:
        // A new query may bring the same fields in another order.
        for (auto& col : columnas_) col->campo_ = fuente_->IndiceCampo(col->campoNombre_);
        Refresca();
        break;
    case CambioFuente::Valor:
        RepintaTodo();
        break;
    case CambioFuente::FilaAgregada:
        if (c.fila == filasModelo_) {
            modelo_->Inserta(1);
            modelo_->PonNueva(NuevaDeseada());
        } else {
            Sincroniza();
        }
        RepintaTodo();
        break;
    case CambioFuente::FilaBorrada:
        if (c.fila >= 0 && c.fila < filasModelo_) {
            if (editando_ && fila_ == c.fila) CierraEditor();
            modelo_->Quita(c.fila);
            if (marcador_ && fuente_->FilaDe(*marcador_) < 0) marcador_.reset();
            Sincroniza();
        }
        break;
    case CambioFuente::Destruida:
        if (editando_) CierraEditor();
        fuente_ = nullptr;
        observador_ = 0;
        for (auto& col : columnas_) col->campo_ = -1;
        modelo_->Reinicia(0);
        fila_ = -1;
        marcador_.reset();
        seleccion_.clear();
        seleccionSet_.clear();
        break;
    case CambioFuente::Posicion:
        if (c.fila != posicionConocida_) {
            posicionConocida_ = c.fila;
            if (c.fila >= 0 && c.fila < filasModelo_ && c.fila != fila_) MueveA(c.fila, col_);
        }
        break;
    }
}

// ---- columns

Columna& DBGrid::Col(int k) {
    if (k < 0 || k >= Columnas()) throw ErrorVB(9, "Subscript out of range: column " + QString::number(k), "kstr");
    return *columnas_[size_t(k)];
}

Columna& DBGrid::AgregaColumna(const QString& titulo, const QString& campo) {
    if (editando_) CierraEditor();
    auto c = std::unique_ptr<Columna>(new Columna(this, Columnas()));
    c->titulo_ = titulo;
    c->campoNombre_ = campo;
    c->campo_ = fuente_ && !campo.isEmpty() ? fuente_->IndiceCampo(campo) : -1;
    columnas_.push_back(std::move(c));
    modelo_->CambiaColumnas();
    for (PanelGrid* p : paneles_) p->Cabecera()->Reconstruye();
    if (col_ < 0) col_ = 0;
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
    return *columnas_.back();
}

void DBGrid::QuitaColumnas() {
    if (editando_) CierraEditor();
    columnas_.clear();
    col_ = -1;
    modelo_->CambiaColumnas();
    ReaplicaPaneles();
}

void DBGrid::ReconstruyeColumnas() { PonFuente(fuente_, true); }

// ---- rows and current cell

int DBGrid::Filas() const { return filasModelo_; }

void DBGrid::PonPermiteAgregar(bool s) {
    if (s == permiteAgregar_) return;
    if (editando_) CierraEditor();
    permiteAgregar_ = s;
    modelo_->Reinicia(filasModelo_);
    if (fila_ > Ultima()) fila_ = Ultima();
    if (fila_ < 0 && fuente_ && Ultima() >= 0) fila_ = 0;
    AplicaAnchos();
    ReaplicaPaneles();
    ActualizaVista();
}

void DBGrid::PonPermiteEditar(bool s) {
    if (!s && editando_) CancelaEdicion();
    permiteEditar_ = s;
}

bool DBGrid::EnFilaNueva() const { return fuente_ && conNueva_ && fila_ == filasModelo_; }

MarcadorNulo DBGrid::Marcador() const { return marcador_; }

bool DBGrid::PonMarcador(MarcadorNulo m) {
    if (!fuente_) return false;
    if (!m) {
        if (!permiteAgregar_) return false;
        TraeHasta(std::numeric_limits<int>::max() - 1);
        return MueveA(filasModelo_, col_);
    }
    const int f = fuente_->FilaDe(*m);
    if (f < 0) throw ErrorVB(3021, "No current record: the bookmark is not valid", "kstr");
    return MueveA(f, col_);
}

bool DBGrid::PonFila(int fila) { return MueveA(fila, col_); }

bool DBGrid::PonColumnaActual(int col) {
    if (col < 0 || col >= Columnas()) throw ErrorVB(380, "Invalid property value: column " + QString::number(col), "kstr");
    return MueveA(fila_, col);
}

bool DBGrid::MueveA(int fila, int col) {
    if (!fuente_) return false;
    if (fila >= filasModelo_) TraeHasta(fila);
    const int ultima = Ultima();
    fila = std::clamp(fila, ultima < 0 ? -1 : 0, ultima);
    if (col < 0 || col >= Columnas()) col = col_;
    if (editando_ && (fila != fila_ || col != col_) && !ConfirmaEdicion()) return false;
    if (fila == fila_ && col == col_) {
        ActualizaVista();
        AseguraVisible();
        return true;
    }
    MarcadorNulo anterior = marcador_;
    const int colAnterior = col_;
    if (anteriorNulo_) anterior.reset();
    anteriorNulo_ = false;
    fila_ = fila;
    col_ = col;
    marcador_ = fila_ >= 0 && fila_ < filasModelo_ ? MarcadorNulo(fuente_->MarcadorDe(fila_)) : std::nullopt;
    if (marcador_) {
        posicionConocida_ = fila_;
        fuente_->PonFilaActual(fila_);
    }
    ActualizaVista();
    AseguraVisible();
    if (PanelGrid* p = PanelDeColumna(col_); p && hasFocus() == false && isAncestorOf(QApplication::focusWidget()))
        p->setFocus();
    if (CambioFilaColumna) {
        CambioFilaColumna(anterior, colAnterior);
        Sincroniza();
    }
    return true;
}

void DBGrid::ActualizaVista() {
    if (!paneles_.empty() && fila_ >= 0 && col_ >= 0 && col_ < Columnas()) {
        const QModelIndex i = modelo_->index(fila_, col_);
        paneles_.front()->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    RepintaTodo();
}

PanelGrid* DBGrid::PanelDeColumna(int col) const {
    for (int i = 0; i < Paneles(); ++i)
        if (PanelMuestra(i, col)) return paneles_[size_t(i)];
    return nullptr;
}

void DBGrid::AseguraVisible() {
    if (fila_ < 0 || paneles_.empty() || Columnas() == 0) return;
    PanelGrid* p = PanelDeColumna(col_);
    if (p) {
        p->scrollTo(modelo_->index(fila_, col_));
    } else {
        const std::vector<int> orden = ColumnasMostradas();
        if (!orden.empty()) paneles_.back()->scrollTo(modelo_->index(fila_, orden.back()));
    }
}

bool DBGrid::Actualiza() { return ConfirmaEdicion(); }

void DBGrid::CancelaEdicion() {
    if (editando_) CierraEditor();
}

bool DBGrid::Edita() {
    if (editando_) return true;
    return IniciaEdicion(0, nullptr);
}

int DBGrid::FilaEn(double yTwips) const {
    const QPoint g(0, int(std::lround(yTwips / TwipsPorPixel())));
    PanelGrid* p = paneles_.back();
    const QPoint v = p->viewport()->mapFrom(this, QPoint(p->viewport()->mapTo(this, QPoint(0, 0)).x(), g.y()));
    if (v.y() < 0 || v.y() >= p->viewport()->height()) return -1;
    return p->rowAt(v.y());
}

int DBGrid::ColumnaEn(double xTwips) const {
    const int x = int(std::lround(xTwips / TwipsPorPixel()));
    for (PanelGrid* p : paneles_) {
        const QPoint v = p->viewport()->mapFrom(this, QPoint(x, p->viewport()->mapTo(this, QPoint(0, 0)).y()));
        if (v.x() < 0 || v.x() >= p->viewport()->width()) continue;
        return p->columnAt(v.x());
    }
    return -1;
}

double DBGrid::TopFila(int fila) const {
    PanelGrid* p = paneles_.back();
    const int y = p->rowViewportPosition(fila);
    if (y < 0 || y >= p->viewport()->height()) return -1;
    return p->viewport()->mapTo(this, QPoint(0, y)).y() * TwipsPorPixel();
}

int DBGrid::PrimeraFilaVisible() const { return paneles_.back()->rowAt(0); }

int DBGrid::FilasVisibles() const {
    const int h = paneles_.back()->viewport()->height();
    return altoFilaPx_ > 0 ? std::max(1, (h + altoFilaPx_ - 1) / altoFilaPx_) : 1;
}

double DBGrid::AltoFila() const { return altoFilaPx_ * TwipsPorPixel(); }

void DBGrid::PonAltoFila(double twips) {
    altoFilaPx_ = std::max(1, Px(twips));
    for (PanelGrid* p : paneles_) p->verticalHeader()->setDefaultSectionSize(altoFilaPx_);
}

// ---- appearance

void DBGrid::PonColorFondo(const QColor& c) {
    fondo_ = c;
    for (PanelGrid* p : paneles_) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Base, c);
        p->setPalette(pal);
    }
    RepintaTodo();
}

void DBGrid::PonColorTexto(const QColor& c) {
    texto_ = c;
    RepintaTodo();
}

void DBGrid::PonPideEstiloFila(bool s) {
    pideEstiloFila_ = s;
    RepintaTodo();
}

EstiloCelda DBGrid::EstiloEfectivo(int fila, int col) const {
    EstiloCelda r{texto_, fondo_};
    if (!fuente_ || fila < 0 || fila >= filasModelo_ || col < 0 || col >= Columnas()) return r;
    const kstr::Marcador m = fuente_->MarcadorDe(fila);
    auto aplica = [&r](const EstiloCelda& e) {
        if (e.texto) r.texto = e.texto;
        if (e.fondo) r.fondo = e.fondo;
    };
    if (pideEstiloFila_ && EstiloFila) {
        EstiloCelda e;
        EstiloFila(m, e);
        aplica(e);
    }
    if (columnas_[size_t(col)]->PideEstilo() && EstiloDeCelda) {
        EstiloCelda e;
        EstiloDeCelda(m, col, e);
        aplica(e);
    }
    if (seleccionSet_.contains(m)) {
        r.fondo = palette().color(QPalette::Highlight);
        r.texto = palette().color(QPalette::HighlightedText);
    }
    return r;
}

QString DBGrid::TextoMostrado(int fila, int col) const {
    if (!fuente_ || col < 0 || col >= Columnas() || fila < 0 || fila >= filasModelo_) return {};
    const Columna& c = *columnas_[size_t(col)];
    if (c.Campo() < 0) return {};
    return FormatoCelda(fuente_->Valor(fila, c.Campo()), c.FormatoNumero());
}

QString DBGrid::TextoCrudo(int fila, int col) const {
    if (!fuente_ || col < 0 || col >= Columnas() || fila < 0 || fila >= filasModelo_) return {};
    const Columna& c = *columnas_[size_t(col)];
    return c.Campo() < 0 ? QString() : TextoDeValor(fuente_->Valor(fila, c.Campo()));
}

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
    if (i < 0 || i >= Paneles()) throw ErrorVB(9, "Subscript out of range: pane " + QString::number(i), "kstr");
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

// ---- filters

void DBGrid::PonFiltrosVisibles(bool s) {
    filtrosVisibles_ = s;
    for (PanelGrid* p : paneles_) {
        p->Cabecera()->Reconstruye();
        p->Cabecera()->updateGeometry();
        p->Regeometria();
    }
}

void DBGrid::LimpiaFiltros() {
    for (auto& c : columnas_) c->PonFiltroTexto(QString());
}

void DBGrid::FocoAFiltro(int col) {
    if (col < 0) col = col_;
    PanelGrid* p = PanelDeColumna(col);
    if (!p) return;
    if (QLineEdit* e = p->Cabecera()->Editor(col)) e->setFocus();
}

void DBGrid::FiltroEditado(int col, const QString& t) {
    if (col < 0 || col >= Columnas()) return;
    columnas_[size_t(col)]->filtro_ = t;
    for (PanelGrid* p : paneles_) p->Cabecera()->PonTexto(col, t);
    if (CambioFiltro) {
        CambioFiltro();
        Sincroniza();
    }
}

// ---- selection

void DBGrid::Selecciona(kstr::Marcador m) {
    if (seleccionSet_.contains(m)) return;
    seleccion_.push_back(m);
    seleccionSet_.insert(m);
    AvisaSeleccion();
}

void DBGrid::Deselecciona(kstr::Marcador m) {
    if (!seleccionSet_.remove(m)) return;
    seleccion_.erase(std::remove(seleccion_.begin(), seleccion_.end(), m), seleccion_.end());
    AvisaSeleccion();
}

void DBGrid::LimpiaSeleccion() {
    if (seleccion_.empty()) return;
    seleccion_.clear();
    seleccionSet_.clear();
    AvisaSeleccion();
}

void DBGrid::AlternaSeleccion(kstr::Marcador m) {
    if (seleccionSet_.contains(m)) Deselecciona(m);
    else Selecciona(m);
}

void DBGrid::AvisaSeleccion() {
    RepintaTodo();
    if (CambioSeleccion) CambioSeleccion();
}

void DBGrid::ClicFila(int fila, Qt::KeyboardModifiers m, bool enSelector) {
    if (!fuente_ || fila < 0 || fila >= filasModelo_ || modoSeleccion_ == Seleccion::Ninguna) return;
    const kstr::Marcador b = fuente_->MarcadorDe(fila);
    if (modoSeleccion_ == Seleccion::Simple) {
        AlternaSeleccion(b);
    } else if (m & Qt::ShiftModifier && anclaSeleccion_ >= 0) {
        const int a = std::min(anclaSeleccion_, fila), z = std::max(anclaSeleccion_, fila);
        for (int f = a; f <= z && f < filasModelo_; ++f)
            if (!seleccionSet_.contains(fuente_->MarcadorDe(f))) {
                seleccion_.push_back(fuente_->MarcadorDe(f));
                seleccionSet_.insert(seleccion_.back());
            }
        AvisaSeleccion();
    } else if (m & Qt::ControlModifier) {
        AlternaSeleccion(b);
    } else if (enSelector) {
        seleccion_.assign(1, b);
        seleccionSet_ = {b};
        AvisaSeleccion();
    } else {
        return;
    }
    anclaSeleccion_ = fila;
}

// ---- keys, mouse, focus

void DBGrid::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (editando_ && editor_) editor_->setFocus();
    else if (PanelGrid* p = PanelDeColumna(col_)) p->setFocus();
    else if (!paneles_.empty()) paneles_.back()->setFocus();
}

bool DBGrid::eventFilter(QObject* o, QEvent* e) {
    // Nothing a handler or the source throws may cross the event loop.
    try {
        return Filtra(o, e);
    } catch (const ErrorVB& x) {
        FallaEvento(x);
    } catch (const std::exception& x) {
        FallaEvento(ErrorVB(-1, QString::fromUtf8(x.what()), "kstr"));
    }
    return true;
}

// The grid's own message: number ".- " description, as a warning.
void DBGrid::FallaEvento(const ErrorVB& e) {
    const QString texto = QString::number(e.Numero()) + ".- " + e.Descripcion();
    if (interaccion_) {
        interaccion_->Mensaje(texto, mb::Exclamation);
    } else {
        InteraccionQt q;
        q.Mensaje(texto, mb::Exclamation);
    }
}

bool DBGrid::Filtra(QObject* o, QEvent* e) {
    PanelGrid* panel = nullptr;
    bool esVista = false;
    for (PanelGrid* p : paneles_) {
        if (o == p) panel = p;
        if (o == p->viewport()) {
            panel = p;
            esVista = true;
        }
    }
    const bool esEditor = editor_ && o == editor_;
    switch (e->type()) {
    case QEvent::FocusOut:
        if (esEditor) {
            // Focus going elsewhere in the window ends the edit, as a move would.
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            QWidget* nuevo = QApplication::focusWidget();
            if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && nuevo && !isAncestorOf(nuevo) &&
                nuevo->window() == window()) {
                saliendo_ = true;
                ConfirmaEdicion();
                saliendo_ = false;
            }
        }
        break;
    case QEvent::ShortcutOverride:
        if ((panel && !esVista) || esEditor) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (!(k->modifiers() & Qt::AltModifier)) {
                e->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        if ((panel && !esVista) || esEditor) return Tecla(static_cast<QKeyEvent*>(e));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (esVista) {
            auto* m = static_cast<QMouseEvent*>(e);
            const QModelIndex i = panel->indexAt(m->position().toPoint());
            if (!i.isValid()) return true;
            if (m->button() == Qt::LeftButton || m->button() == Qt::RightButton) {
                if (m->button() == Qt::LeftButton) ClicFila(i.row(), m->modifiers(), false);
                panel->setFocus();
                if (MueveA(i.row(), i.column()) && e->type() == QEvent::MouseButtonDblClick &&
                    m->button() == Qt::LeftButton)
                    Edita();
            }
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (esVista) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (RatonArriba) {
                const QPoint g = panel->viewport()->mapTo(this, m->position().toPoint());
                RatonArriba(BotonVB(m->button()), EstadoShift(m->modifiers()), g.x() * TwipsPorPixel(),
                            g.y() * TwipsPorPixel());
                Sincroniza();
            }
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

bool DBGrid::Tecla(QKeyEvent* e) {
    if (!fuente_ || Columnas() == 0) return false;
    const int k = e->key();
    int codigo = CodigoTecla(k);
    if (TeclaAbajo) {
        TeclaAbajo(codigo, EstadoShift(e->modifiers()));
        Sincroniza();
        if (codigo == 0) return true;
    }
    const Qt::KeyboardModifiers mod = e->modifiers();
    const bool ctrl = mod & Qt::ControlModifier;
    const bool alt = mod & Qt::AltModifier;
    const QString txt = e->text();
    auto pulsada = [this](int c) {
        if (TeclaPulsada) {
            TeclaPulsada(c);
            Sincroniza();
        }
        return c;
    };
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (editando_) {
        if (enter) {
            if (pulsada(13) == 0) return true;
            if (ConfirmaEdicion()) MueveTrasEnter();
            return true;
        }
        if (k == Qt::Key_Escape) {
            if (pulsada(27) == 0) return true;
            CancelaEdicion();
            return true;
        }
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Tab ||
            k == Qt::Key_Backtab) {
            Navega(k, mod);
            return true;
        }
        if (k == Qt::Key_F4 || (alt && k == Qt::Key_Down)) {
            AbreLista();
            return true;
        }
        if (k == Qt::Key_Backspace) return pulsada(8) == 0;
        if (!txt.isEmpty() && txt[0].isPrint() && !ctrl) {
            const int original = txt[0].unicode();
            const int c = pulsada(original);
            if (c == 0 || !editando_) return true;
            if (EnFilaNueva() && !CreaFilaNueva()) return true;
            if (c != original) {
                editor_->insert(QString(QChar(c)));
                modificado_ = true;
                valorEdicion_ = editor_->text();
                return true;
            }
            return false;   // the editor takes the character
        }
        return false;       // caret keys, Delete, Home, End ... belong to the editor
    }
    switch (k) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Left:
    case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Tab: case Qt::Key_Backtab:
        if (alt && k == Qt::Key_Down) {
            if (Edita()) AbreLista();
            return true;
        }
        Navega(k, mod);
        return true;
    case Qt::Key_F2:
        Edita();
        return true;
    case Qt::Key_F4:
        if (Edita()) AbreLista();
        return true;
    case Qt::Key_Delete: {
        const QString vacio;
        IniciaEdicion(0, &vacio);
        return true;
    }
    case Qt::Key_Return: case Qt::Key_Enter:
        if (pulsada(13) != 0) MueveTrasEnter();
        return true;
    case Qt::Key_Escape:
        pulsada(27);
        return true;
    case Qt::Key_Backspace: {
        if (pulsada(8) == 0) return true;
        const QString vacio;
        IniciaEdicion(8, &vacio);
        return true;
    }
    default: break;
    }
    if (!txt.isEmpty() && txt[0].isPrint() && !ctrl) {
        const int c = pulsada(txt[0].unicode());
        if (c == 0) return true;
        const QString t = QString(QChar(c));
        IniciaEdicion(c, &t);
        return true;
    }
    return true;
}

bool DBGrid::Navega(int k, Qt::KeyboardModifiers m) {
    if (fila_ < 0) return false;
    const std::vector<int> orden = ColumnasMostradas();
    // Rows not yet read lie beyond the last one known; MueveA reads up to the target.
    const int ultima = fuente_->HayMasFilas() ? std::numeric_limits<int>::max() / 2 : Ultima();
    int fila = fila_, col = col_;
    auto pos = std::find(orden.begin(), orden.end(), col_);
    const int ip = pos == orden.end() ? -1 : int(pos - orden.begin());
    const bool ctrl = m & Qt::ControlModifier;
    const int pagina = std::max(1, FilasVisibles() - 1);
    switch (k) {
    case Qt::Key_Up: fila = std::max(0, fila - 1); break;
    case Qt::Key_Down: fila = std::min(ultima, fila + 1); break;
    case Qt::Key_PageUp: fila = std::max(0, fila - pagina); break;
    case Qt::Key_PageDown: fila = std::min(ultima, fila + pagina); break;
    case Qt::Key_Home:
        if (ctrl) fila = 0;
        else if (!orden.empty()) col = orden.front();
        break;
    case Qt::Key_End:
        if (ctrl) {
            TraeHasta(std::numeric_limits<int>::max() - 1);
            fila = std::max(0, filasModelo_ - 1);
        } else if (!orden.empty()) {
            col = orden.back();
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
        if (orden.empty()) break;
        if (ip > 0) col = orden[size_t(ip - 1)];
        else if (ip < 0) col = orden.front();
        else if (k == Qt::Key_Backtab && fila > 0) {
            --fila;
            col = orden.back();
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Tab:
        if (orden.empty()) break;
        if (ip >= 0 && ip + 1 < int(orden.size())) col = orden[size_t(ip + 1)];
        else if (ip < 0) col = orden.front();
        else if (k == Qt::Key_Tab && fila < ultima) {
            ++fila;
            col = orden.front();
        }
        break;
    default: break;
    }
    return MueveA(fila, col);
}

void DBGrid::MueveTrasEnter() {
    if (trasEnter_ == TrasEnter::Derecha) Navega(Qt::Key_Right, {});
    else if (trasEnter_ == TrasEnter::Abajo) Navega(Qt::Key_Down, {});
}

// ---- editing

bool DBGrid::PuedeEditar(int col) const {
    if (!fuente_ || !permiteEditar_ || fuente_->SoloLectura() || fila_ < 0) return false;
    if (col < 0 || col >= Columnas() || columnas_[size_t(col)]->Bloqueada()) return false;
    if (EnFilaNueva() && !permiteAgregar_) return false;
    return true;
}

bool DBGrid::IniciaEdicion(int tecla, const QString* texto) {
    if (editando_ || !PuedeEditar(col_)) return false;
    bool cancela = false;
    if (AntesEditarColumna) {
        AntesEditarColumna(col_, tecla, cancela);
        Sincroniza();
    }
    if (cancela || editando_ || !PuedeEditar(col_)) return false;
    // The first printable key on the add-new row creates the row, unless the handler did.
    if (EnFilaNueva() && tecla >= 32 && !CreaFilaNueva()) return false;
    AbreEditor(texto ? *texto : TextoCrudo(fila_, col_), texto != nullptr);
    return true;
}

bool DBGrid::CreaFilaNueva() {
    int f = -1;
    try {
        f = fuente_->AgregaFila();
    } catch (const ErrorVB& e) {
        ReportaErrorDatos(e);
        return false;
    }
    Sincroniza();
    if (f < 0 || f >= filasModelo_) f = filasModelo_ - 1;
    fila_ = f;
    marcador_ = fuente_->MarcadorDe(f);
    posicionConocida_ = f;
    fuente_->PonFilaActual(f);
    ActualizaVista();
    return true;
}

void DBGrid::AbreEditor(const QString& texto, bool modificado) {
    PanelGrid* p = PanelDeColumna(col_);
    if (!p) p = paneles_.back();
    AseguraVisible();
    const Columna& c = *columnas_[size_t(col_)];
    editor_ = new detalle::EditorCelda(p->viewport(), this, c.Lista() != nullptr);
    editor_->setObjectName("EditorCelda");
    editor_->setFont(p->font());
    if (!c.Mascara().isEmpty()) editor_->setInputMask(MascaraQt(c.Mascara()));
    if (c.LimiteCaracteres() > 0) editor_->setMaxLength(c.LimiteCaracteres());
    editor_->setText(texto);
    editor_->setAlignment(AlineacionQt(c.Alin(), false) & Qt::AlignHorizontal_Mask);
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) {
        modificado_ = true;
        valorEdicion_ = t;
        for (PanelGrid* q : paneles_) q->verticalHeader()->viewport()->update();
    });
    editando_ = true;
    modificado_ = modificado;
    valorEdicion_ = editor_->text();
    ReubicaEditor();
    editor_->show();
    editor_->setFocus();
    editor_->end(false);
    RepintaTodo();
}

void DBGrid::ReubicaEditor() {
    if (!editor_ || !editando_) return;
    auto* p = static_cast<PanelGrid*>(editor_->parentWidget()->parentWidget());
    editor_->setGeometry(p->visualRect(modelo_->index(fila_, col_)));
}

void DBGrid::CierraEditor() {
    editando_ = false;
    modificado_ = false;
    valorEdicion_ = QVariant();
    if (editor_) {
        const bool teniaFoco = editor_->hasFocus();
        detalle::EditorCelda* e = editor_;
        editor_ = nullptr;
        e->removeEventFilter(this);
        // The focus goes back to the grid before the editor hides, or it would pass to the
        // next widget of the window.
        if (teniaFoco) {
            PanelGrid* p = PanelDeColumna(col_);
            if (!p && !paneles_.empty()) p = paneles_.back();
            if (p) p->setFocus();
        }
        e->hide();
        e->deleteLater();
    }
    RepintaTodo();
}

QString DBGrid::TextoEdicion() const { return editor_ ? editor_->text() : valorEdicion_.toString(); }

void DBGrid::PonEdicion(const QVariant& v) {
    if (!editando_) return;
    valorEdicion_ = v;
    modificado_ = true;
    if (editor_) {
        const QString t = TextoDeValor(v);
        if (editor_->text() != t) editor_->setText(t);
    }
    RepintaTodo();
}

void DBGrid::AbreLista() {
    if (!editando_ || !editor_) return;
    DBDropDown* l = columnas_[size_t(col_)]->Lista();
    if (!l) return;
    const QRect r(editor_->mapToGlobal(QPoint(0, 0)), editor_->size());
    l->AbrePara(r, TextoEdicion(), [this](const QVariant& v) {
        Protegido([&] {
            if (!editando_) return;
            if (EnFilaNueva() && !CreaFilaNueva()) return;
            PonEdicion(v);
            if (editor_) editor_->setFocus();
        });
    });
}

bool DBGrid::ConfirmaEdicion() {
    if (!editando_) return true;
    if (!modificado_) {
        CierraEditor();
        return true;
    }
    if (confirmando_) return false;
    const int col = col_;
    const int campo = columnas_[size_t(col)]->Campo();
    const QVariant anterior = EnFilaNueva() || campo < 0 ? QVariant() : fuente_->Valor(fila_, campo);
    bool cancela = false;
    if (AntesActualizarColumna) {
        confirmando_ = true;
        AntesActualizarColumna(col, anterior, cancela);
        confirmando_ = false;
    }
    if (!editando_) return true;   // the handler ended the edit itself
    if (cancela) {
        if (editor_ && !saliendo_) editor_->setFocus();
        return false;
    }
    const QVariant v = valorEdicion_;
    if (EnFilaNueva()) {
        if (Vacio(v)) {
            CierraEditor();
            return true;
        }
        if (!CreaFilaNueva()) return false;
    }
    if (campo >= 0) {
        try {
            fuente_->PonValor(fila_, campo, v);
        } catch (const ErrorVB& e) {
            ReportaErrorDatos(e);
            if (editor_ && !saliendo_) editor_->setFocus();
            return false;
        }
    }
    CierraEditor();
    if (DespuesActualizarColumna) {
        DespuesActualizarColumna(col);
        Sincroniza();
    }
    return true;
}

void DBGrid::ReportaErrorDatos(const ErrorVB& e) {
    ultimoError_ = std::make_unique<ErrorVB>(e);
    int respuesta = 1;
    if (ErrorDatos) ErrorDatos(grid::ErrorGrabar, respuesta);
    if (respuesta != 0) FallaEvento(e);
}

// ---- print and export

std::vector<int> DBGrid::ColumnasMostradas() const {
    std::vector<int> r;
    for (int i = 0; i < Paneles(); ++i)
        for (int k = 0; k < Columnas(); ++k)
            if (PanelMuestra(i, k) && std::find(r.begin(), r.end(), k) == r.end()) r.push_back(k);
    return r;
}

void DBGrid::ExportaDelimitado(const QString& ruta, const QString& delimitador, const QString& prefijo,
                               const QString& sufijo, bool titulos) {
    if (editando_ && !ConfirmaEdicion()) CancelaEdicion();
    const std::vector<int> cols = ColumnasMostradas();
    if (fuente_) {
        fuente_->TraeTodo();
        Sincroniza();
    }
    QString t;
    auto linea = [&](const std::function<QString(int)>& texto) {
        QStringList campos;
        for (int k : cols) campos << prefijo + texto(k) + sufijo;
        t += campos.join(delimitador) + "\r\n";
    };
    if (titulos) linea([this](int k) { return columnas_[size_t(k)]->Titulo(); });
    for (int f = 0; f < filasModelo_; ++f) linea([this, f](int k) { return TextoMostrado(f, k); });
    GrabaArchivo(ruta, A1252(t));
}

int DBGrid::Imprime(QPrinter& impresora, const OpcionesImpresion& o) {
    if (editando_ && !ConfirmaEdicion()) CancelaEdicion();
    if (fuente_) {
        fuente_->TraeTodo();
        Sincroniza();
    }
    QPainter p;
    if (!p.begin(&impresora)) throw ErrorVB(482, "Printer error: the page could not be started", "kstr");
    const QRect area(QPoint(0, 0), impresora.pageLayout().paintRectPixels(impresora.resolution()).size());
    const std::vector<int> cols = ColumnasMostradas();
    const double escala = double(impresora.resolution()) / std::max(1, logicalDpiX());
    std::vector<double> anchos;
    double total = 0;
    for (int k : cols) {
        anchos.push_back(Px(columnas_[size_t(k)]->Ancho()) * escala);
        total += anchos.back();
    }
    double ajuste = 1.0;
    if (total > area.width()) {
        ajuste = area.width() / total;
        for (double& a : anchos) a *= ajuste;
    }
    QFont fuente = o.fuente == QFont() ? font() : o.fuente;
    if (ajuste < 1.0) fuente.setPointSizeF(std::max(4.0, fuente.pointSizeF() * std::max(ajuste, 0.5)));
    const QFontMetricsF fm(fuente, &impresora);
    const double altoFila = fm.height() * 1.4;
    const double altoEnc = o.encabezado.isEmpty() ? 0 : QFontMetricsF(o.fuenteEncabezado, &impresora).height() * 2;
    const double altoPie = o.pie.isEmpty() ? 0 : QFontMetricsF(o.fuentePie, &impresora).height() * 2;
    const double disponible = area.height() - altoEnc - altoPie - altoFila;
    const int porPagina = std::max(1, int(disponible / altoFila));
    const int paginas = std::max(1, (filasModelo_ + porPagina - 1) / porPagina);
    OpcionesImpresion oo = o;
    oo.fuente = fuente;
    for (int pg = 0; pg < paginas; ++pg) {
        if (pg > 0) impresora.newPage();
        DibujaPagina(p, area, cols, anchos, pg * porPagina, std::min(filasModelo_, (pg + 1) * porPagina), pg + 1,
                     paginas, oo, altoFila);
    }
    p.end();
    return paginas;
}

void DBGrid::DibujaPagina(QPainter& p, const QRect& area, const std::vector<int>& cols,
                          const std::vector<double>& anchos, int desde, int hasta, int pagina, int paginas,
                          const OpcionesImpresion& o, double altoFila) {
    auto secciones = [&](const QString& patron, const QFont& f, const QRectF& r) {
        const SeccionesPagina s = SeccionesPatron(patron, pagina, paginas);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, s.izquierda);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, s.centro);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, s.derecha);
    };
    double y = area.top();
    if (!o.encabezado.isEmpty()) {
        const double h = QFontMetricsF(o.fuenteEncabezado, p.device()).height() * 2;
        secciones(o.encabezado, o.fuenteEncabezado, QRectF(area.left(), y, area.width(), h));
        y += h;
    }
    const double pad = altoFila * 0.15;
    if (o.repiteTitulos || pagina == 1) {
        QFont negrita = o.fuente;
        negrita.setBold(true);
        p.setFont(negrita);
        double x = area.left();
        for (size_t i = 0; i < cols.size(); ++i) {
            const QRectF r(x, y, anchos[i], altoFila);
            p.fillRect(r, QColor(230, 230, 230));
            p.setPen(Qt::gray);
            p.drawRect(r);
            p.setPen(Qt::black);
            p.drawText(r.adjusted(pad, 0, -pad, 0),
                       int(AlineacionQt(columnas_[size_t(cols[i])]->AlineacionTitulo(), false)),
                       columnas_[size_t(cols[i])]->Titulo());
            x += anchos[i];
        }
        y += altoFila;
    }
    p.setFont(o.fuente);
    for (int f = desde; f < hasta; ++f) {
        double x = area.left();
        for (size_t i = 0; i < cols.size(); ++i) {
            const int k = cols[i];
            const QRectF r(x, y, anchos[i], altoFila);
            EstiloCelda e{QColor(Qt::black), QColor(Qt::white)};
            if (o.colores) {
                try {
                    e = EstiloEfectivo(f, k);
                    const kstr::Marcador m = fuente_->MarcadorDe(f);
                    if (seleccionSet_.contains(m)) {
                        // The selection is a screen matter: print the row's own colours.
                        QSet<kstr::Marcador> guardada;
                        guardada.swap(seleccionSet_);
                        e = EstiloEfectivo(f, k);
                        guardada.swap(seleccionSet_);
                    }
                } catch (...) {
                }
            }
            p.fillRect(r, *e.fondo);
            p.setPen(Qt::gray);
            p.drawRect(r);
            p.setPen(*e.texto);
            const Columna& c = *columnas_[size_t(k)];
            QVariant valor;
            try {
                if (c.Campo() >= 0) valor = fuente_->Valor(f, c.Campo());
            } catch (...) {
            }
            p.drawText(r.adjusted(pad, 0, -pad, 0), int(AlineacionQt(c.Alin(), EsNumero(valor))), TextoMostrado(f, k));
            x += anchos[i];
        }
        y += altoFila;
    }
    if (!o.pie.isEmpty()) {
        const double h = QFontMetricsF(o.fuentePie, p.device()).height() * 2;
        secciones(o.pie, o.fuentePie, QRectF(area.left(), area.bottom() - h, area.width(), h));
    }
}

}  // namespace kstr
