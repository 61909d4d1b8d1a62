#include "platform/widgets/grid/DBCombo.h"

#include "platform/widgets/grid/ListaEmergente.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace kstr {

DBCombo::DBCombo(QWidget* parent) : QWidget(parent) {
    auto* capa = new QHBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    texto_ = new QLineEdit(this);
    texto_->setObjectName("Texto");
    texto_->setReadOnly(true);
    texto_->installEventFilter(this);
    boton_ = new QToolButton(this);
    boton_->setObjectName("Boton");
    boton_->setText(QString(QChar(0x25BE)));
    boton_->setFocusPolicy(Qt::NoFocus);
    capa->addWidget(texto_, 1);
    capa->addWidget(boton_);
    setFocusProxy(texto_);
    setFocusPolicy(Qt::StrongFocus);
    lista_ = new ListaEmergente(this);
    lista_->setObjectName("Lista");
    lista_->PonCampos({0, 1});
    lista_->PonAltoSegunFilas(true);
    lista_->AlMover = [this](int f) {
        if (f >= 0) texto_->setText(TextoColumna(0));
        if (AlCambiarSeleccion) AlCambiarSeleccion();
    };
    lista_->AlElegir = [this](int f) {
        PonFilaActual(f);
        if (AlElegir) AlElegir();
    };
    lista_->AlCerrar = [this] {
        if (AlCerrar) AlCerrar();
    };
    lista_->AlClicTitulo = [this](int c) {
        if (ClicCabecera) ClicCabecera(c);
    };
    lista_->AlTecla = [this](int& c) {
        if (TeclaPulsada) TeclaPulsada(c);
    };
    connect(boton_, &QToolButton::clicked, this, [this] {
        try {
            if (!Abierta()) {
                texto_->setFocus();
                Abre();
            }
        } catch (const std::exception& x) {
            qCritical("%s", x.what());
        }
    });
}

DBCombo::~DBCombo() = default;

void DBCombo::PonFuente(FuenteFilas* f) { lista_->PonFuente(f); }
FuenteFilas* DBCombo::Fuente() const { return lista_->Fuente(); }
void DBCombo::PonCampos(const std::vector<int>& campos) { lista_->PonCampos(campos); }
void DBCombo::PonTituloColumna(int c, const QString& t) { lista_->PonTitulo(c, t); }
void DBCombo::PonAnchoColumna(int c, double twips) { lista_->PonAnchoColumna(c, twips); }
void DBCombo::PonTamanoLista(double a, double h) { lista_->PonTamano(a, h); }
void DBCombo::PonTitulosVisibles(bool v) { lista_->PonTitulosVisibles(v); }
void DBCombo::Refresca() { lista_->Recarga(); }

QString DBCombo::Texto() const { return texto_->text(); }

void DBCombo::PonTexto(const QString& t) {
    texto_->setText(t);
    const int f = FilaDeClave(t);
    if (f >= 0 && f != FilaActual()) {
        lista_->PonFilaActual(f);
        // Moving shows the row's key; the text asked for stays when a handler did not change it.
    }
}

int DBCombo::Filas() const { return Fuente() ? Fuente()->Filas() : 0; }
int DBCombo::FilaActual() const { return lista_->FilaActual(); }
void DBCombo::PonFilaActual(int f) { lista_->PonFilaActual(f); }

MarcadorNulo DBCombo::MarcadorActual() const {
    const int f = FilaActual();
    if (!Fuente() || f < 0 || f >= Fuente()->Filas()) return std::nullopt;
    return Fuente()->MarcadorDe(f);
}

QString DBCombo::TextoColumna(int c) const {
    const int f = FilaActual();
    if (!Fuente() || f < 0 || f >= Fuente()->Filas()) return {};
    const int campo = lista_->CampoDeColumna(c);
    if (campo < 0 || campo >= Fuente()->Campos()) return {};
    const QVariant v = Fuente()->Valor(f, campo);
    return v.isNull() ? QString() : v.toString();
}

int DBCombo::FilaDeClave(const QString& clave) const {
    if (!Fuente()) return -1;
    const int campo = lista_->CampoDeColumna(0);
    if (campo < 0) return -1;
    const QString t = clave.trimmed();
    int sinCaso = -1;
    for (int f = 0; f < Fuente()->Filas(); ++f) {
        const QString k = Fuente()->Valor(f, campo).toString().trimmed();
        if (k == t) return f;
        if (sinCaso < 0 && k.compare(t, Qt::CaseInsensitive) == 0) sinCaso = f;
    }
    return sinCaso;
}

void DBCombo::Abre() {
    if (Abierta()) return;
    if (AlDesplegar) AlDesplegar();
    if (Abierta()) return;
    lista_->Muestra(mapToGlobal(QPoint(0, height())), width());
}

void DBCombo::Cierra() { lista_->Oculta(); }

bool DBCombo::Abierta() const { return lista_->Abierta(); }

void DBCombo::Enfoca(Qt::FocusReason razon) {
    if (!isEnabled()) return;
    if (window()->focusWidget() == texto_) {
        Entra();
        return;
    }
    const int antes = entradas_;
    texto_->setFocus(razon);
    // An inactive window takes the focus without telling the list: the entry runs here.
    if (entradas_ == antes && window()->focusWidget() == texto_) Entra();
}

void DBCombo::Entra() {
    dentro_ = true;
    ++entradas_;
    if (AlRecibirFoco) AlRecibirFoco();
}

bool DBCombo::eventFilter(QObject* o, QEvent* e) {
    if (o != texto_) return QWidget::eventFilter(o, e);
    // Nothing a handler or the source throws may cross the event loop.
    try {
        return Filtra(e);
    } catch (const std::exception& x) {
        qCritical("%s", x.what());
    }
    return true;
}

bool DBCombo::Filtra(QEvent* e) {
    switch (e->type()) {
    case QEvent::FocusIn: {
        // The focus coming back from a pop-up or with the window is an entry only when the
        // list was not entered before it left.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if ((r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) && dentro_) break;
        Entra();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) break;
        dentro_ = false;
        if (AlPerderFoco) AlPerderFoco();
        break;
    }
    case QEvent::MouseButtonPress:
        if (isEnabled() && !Abierta()) Abre();
        return true;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const int n = Filas();
        switch (k->key()) {
        case Qt::Key_F4:
            Abre();
            return true;
        case Qt::Key_Down:
            if (k->modifiers() & Qt::AltModifier) Abre();
            else PonFilaActual(std::min(n - 1, FilaActual() + 1));
            return true;
        case Qt::Key_Up:
            PonFilaActual(std::max(n > 0 ? 0 : -1, FilaActual() - 1));
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            int c = 13;
            if (TeclaPulsada) TeclaPulsada(c);
            return true;
        }
        case Qt::Key_Escape: {
            int c = 27;
            if (TeclaPulsada) TeclaPulsada(c);
            return true;
        }
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default: break;
        }
        const QString t = k->text();
        if (!t.isEmpty() && t[0].isPrint()) {
            int c = t[0].unicode();
            if (TeclaPulsada) TeclaPulsada(c);
            if (c == 0 || n == 0) return true;
            const QString letra = QString(QChar(c));
            const int campo = lista_->CampoDeColumna(0);
            for (int i = 1; i <= n; ++i) {
                const int f = (std::max(FilaActual(), 0) + i) % n;
                if (Fuente()->Valor(f, campo).toString().trimmed().startsWith(letra, Qt::CaseInsensitive)) {
                    PonFilaActual(f);
                    break;
                }
            }
            return true;
        }
        return true;
    }
    default: break;
    }
    return false;
}

}  // namespace kstr
