#pragma once
// What the grid's own files share: the model, delegate, editor, header and pane views of the
// grid, the conversions of keys, buttons, alignments and values, and the guard of its event
// handlers. Only the grid's files include it.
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
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kstr {

namespace {

inline int EstadoShift(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? grid::Mayusculas : 0) | (m & Qt::ControlModifier ? grid::Control : 0) |
           (m & Qt::AltModifier ? grid::Alt : 0);
}

inline int BotonVB(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return grid::BotonIzquierdo;
    case Qt::RightButton: return grid::BotonDerecho;
    case Qt::MiddleButton: return grid::BotonCentral;
    default: return 0;
    }
}

inline Qt::Alignment AlineacionQt(Alineacion a, bool numero) {
    switch (a) {
    case Alineacion::Izquierda: return Qt::AlignLeft | Qt::AlignVCenter;
    case Alineacion::Centro: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alineacion::Derecha: return Qt::AlignRight | Qt::AlignVCenter;
    default: return (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

inline bool EsNumero(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

inline QString TextoDeValor(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    case QMetaType::QDate: return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QTime: return v.toTime().toString("HH:mm:ss");
    case QMetaType::Double: case QMetaType::Float: return FormatoCelda(v, QString());
    default: return v.toString();
    }
}

inline bool Vacio(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

// True for a ticked check box: a true value, a number other than 0, or "True", "Yes", "-1".
inline bool Marcada(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (EsNumero(v)) return v.toDouble() != 0;
    const QString t = v.toString().trimmed().toLower();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok) return d != 0;
    return t == "true" || t == "yes" || t == "verdadero";
}

}  // namespace

template <class F>
void DBGrid::Protegido(F&& f) {
    try {
        f();
    } catch (const ErrorVB& x) {
        FallaEvento(x);
    } catch (const std::exception& x) {
        FallaEvento(ErrorVB(err::SinNumero, QString::fromUtf8(x.what()), "kstr"));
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
        if (c.Casilla()) {
            if (fila < g_->filasModelo_) {
                QStyleOptionButton b;
                const int lado = std::min(opt.rect.height() - 4, 14);
                b.rect = QRect(0, 0, lado, lado);
                b.rect.moveCenter(opt.rect.center());
                b.state = QStyle::State_Enabled | (Marcada(valor) ? QStyle::State_On : QStyle::State_Off);
                g_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, g_);
            }
        } else {
            p->drawText(r, int(AlineacionQt(c.Alin(), EsNumero(valor))),
                        opt.fontMetrics.elidedText(texto, Qt::ElideRight, r.width()));
        }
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

}  // namespace kstr
