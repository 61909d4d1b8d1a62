#include "mainwin/ListasSeleccion.h"

#include "mainwin/Contra.h"
#include "platform/ErrorVB.h"
#include "platform/widgets/grid/DBCombo.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace kstr {

namespace {
const char* const kNombres[6] = {"ComboOper", "ComboEsta", "ComboMaqi", "ComboPart", "ComboForm", "ComboCara"};
constexpr int kProducto = int(NivelLista::Producto);
}  // namespace

ListasSeleccion::ListasSeleccion(KstrContexto& ctx, QWidget* ventana, const std::array<QLabel*, 6>& etiquetas,
                                 const std::array<DBCombo*, 6>& listas, bool* focoGuiado)
    : QObject(ventana), ctx_(ctx), ventana_(ventana), etiquetas_(etiquetas), listas_(listas),
      foco_(focoGuiado ? focoGuiado : &focoPropio_) {
    Pide = [this](const QString& clave, const QString& guardada, const QDateTime& inicio) {
        Contra d(ctx_, ventana_);
        d.Clave = clave;
        d.Pass = guardada;
        d.Begin = inicio;
        d.exec();
        return d.Aceptado() && d.Pass != kClaveCancelada;
    };
    for (QLabel* e : etiquetas_) e->installEventFilter(this);
    // Every list names its two columns in the interface language.
    for (DBCombo* l : listas_) {
        l->PonTituloColumna(0, ctx_.Lang.T(8, 44));
        l->PonTituloColumna(1, ctx_.Lang.T(14, 50));
    }
    for (int i = 0; i < kCaracteristica; ++i) {
        DBCombo* l = listas_[size_t(i)];
        const NivelLista n = NivelLista(i);
        l->AlRecibirFoco = [this, n] { Entra(n); };
        l->AlDesplegar = [this] { conteo_.Despliega(); };
        l->TeclaPulsada = [this](int& c) { conteo_.Tecla(c); };
        l->AlCambiarSeleccion = [this, i] { CambiaSeleccion(i); };
        l->AlElegir = [this] { conteo_.Elige(); };
        l->AlCerrar = [this, n] { Cierra(n); };
    }
    listas_[kProducto]->ClicCabecera = [this](int c) {
        const QString orden = OrdenDeCabecera(c, ctx_.Lang);
        if (!orden.isEmpty()) LlenaComboPart(orden);
    };
    DBCombo* cara = listas_[kCaracteristica];
    cara->AlCambiarSeleccion = [this] { CambiaSeleccion(kCaracteristica); };
    cara->AlCerrar = [this, cara] {
        if (EligeCaracteristica && cara->FilaActual() >= 0) EligeCaracteristica(ClaveFila(kCaracteristica));
    };
}

ListasSeleccion::~ListasSeleccion() = default;

void ListasSeleccion::Resalta(QLabel* etiqueta, bool on) {
    etiqueta->setAutoFillBackground(true);
    etiqueta->setBackgroundRole(on ? QPalette::Highlight : QPalette::Window);
    etiqueta->setForegroundRole(on ? QPalette::HighlightedText : QPalette::WindowText);
    etiqueta->setAlignment((on ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void ListasSeleccion::CombosEnable(bool on) {
    for (size_t i = 0; i < listas_.size(); ++i) {
        listas_[i]->setEnabled(on);
        etiquetas_[i]->setEnabled(on);
    }
}

bool ListasSeleccion::Guiado() const { return *foco_; }
void ListasSeleccion::PonGuiado(bool v) { *foco_ = v; }

QString ListasSeleccion::ClaveFila(int i) const { return listas_[size_t(i)]->TextoColumna(0); }
QString ListasSeleccion::TextoFila(int i) const {
    return listas_[size_t(i)]->TextoColumna(0) + "  " + listas_[size_t(i)]->TextoColumna(1);
}

void ListasSeleccion::Reporta(int i, const char* evento, const std::exception& e) {
    ctx_.ui->Mensaje(TextoError(QString("KSTRMain. ") + kNombres[i] + "_" + evento + ".", e), mb::Critical);
}

// Fills list i with the rows of level `n` (the rows of the list filled before go; its text
// stays). The list keeps its current row within the new rows, the first when it had none,
// without that move counting as a change of selection.
EntradaLista ListasSeleccion::Rellena(int i, const QString& orden) {
    DBCombo* l = listas_[size_t(i)];
    const int fila = l->FilaActual();
    if (ligada_ >= 0) listas_[size_t(ligada_)]->PonFuente(nullptr);
    ligada_ = -1;
    const EntradaLista e = LlenaLista(ctx_, NivelLista(i), filas_, orden);
    l->PonFuente(&filas_.Fuente());
    ligada_ = i;
    if (e.Filas > 0) {
        silencio_ = true;
        l->PonFilaActual(std::clamp(fila, 0, e.Filas - 1));
        silencio_ = false;
    }
    return e;
}

// The next list is entered as if its caption had been clicked, once this event is over.
void ListasSeleccion::Siguiente(int i) {
    listas_[size_t(i + 1)]->setEnabled(true);
    PonGuiado(true);
    Enfoca(i + 1);
}

// Gives list i the focus once this event is over, so that its entry runs exactly once, also
// when the window is not active yet (a dialog has just closed).
void ListasSeleccion::Enfoca(int i) {
    QPointer<ListasSeleccion> yo(this);
    QTimer::singleShot(0, listas_[size_t(i)], [this, yo, i] {
        if (yo) listas_[size_t(i)]->Enfoca(Qt::OtherFocusReason);
    });
}

void ListasSeleccion::Entra(NivelLista n) {
    const int i = int(n);
    DBCombo* l = listas_[size_t(i)];
    try {
        // A list left open elsewhere closes without taking its row: the user went on here.
        otraCerrando_ = true;
        for (DBCombo* otra : listas_)
            if (otra != l && otra->Abierta()) otra->Cierra();
        otraCerrando_ = false;
        Resalta(etiquetas_[size_t(i)], true);
        conteo_.FocoGuiado = Guiado();
        conteo_.Entra(n);
        PonGuiado(false);
        if (DescargaG) DescargaG();
        if (CerrarHojaDatos) CerrarHojaDatos();
        CombosEnable(true);
        for (int j = i + 1; j < int(listas_.size()); ++j) {
            listas_[size_t(j)]->setEnabled(false);
            Resalta(etiquetas_[size_t(j)], false);
        }
        if (n == NivelLista::Usuario && MenusConfigurarVarios) MenusConfigurarVarios(false);
        EntradaLista e;
        {
            PunteroOcupado reloj(*ctx_.ui);
            if (ConstruyeMapa) ConstruyeMapa(n);
            e = Rellena(i, QStringLiteral("PROCLAVE"));
            if (!e.Hecha) return;
            if (e.Filas < 1) {
                l->PonTexto(QString());
            } else if (n == NivelLista::Usuario) {
                l->PonTexto(l->FilaActual() < 0 ? ctx_.Usuario : TextoFila(i));
            } else {
                const QString clave = ClaveDeNivel(ctx_, n);
                l->PonTexto(clave);
                if (l->FilaActual() >= 0 && ClaveFila(i).trimmed() == clave.trimmed()) l->PonTexto(TextoFila(i));
            }
            l->Refresca();
            l->Abre();
        }
        if (e.Filas == 0) {
            // The empty list closes before its warning, so the warning has the keyboard.
            l->Cierra();
            ctx_.ui->Mensaje(e.Aviso, mb::Exclamation);
            if (e.VuelveArriba) Enfoca(i - 1);
            return;
        }
        if (e.Filas == 1 && e.CierraYa) l->Cierra();
    } catch (const std::exception& x) {
        otraCerrando_ = false;
        Reporta(i, "GotFocus", x);
    }
}

void ListasSeleccion::Cierra(NivelLista n) {
    const int i = int(n);
    Resalta(etiquetas_[size_t(i)], false);
    // A list without rows offers nothing to take: its close is no choice.
    if (otraCerrando_ || !conteo_.Toma() || listas_[size_t(i)]->Filas() == 0) return;
    // The choice runs once the list's own close is over (it may show modal windows).
    QPointer<ListasSeleccion> yo(this);
    QTimer::singleShot(0, this, [this, yo, n, i] {
        if (!yo) return;
        try {
            if (n == NivelLista::Usuario) EligeUsuarioDeLista();
            else if (n == NivelLista::Formato) EligeFormato();
            else EligeFila(n);
        } catch (const std::exception& x) {
            Reporta(i, "Close", x);
        }
    });
}

void ListasSeleccion::EligeDesdeMapa(NivelLista n, const QString& clave) {
    const int i = int(n);
    DBCombo* l = listas_[size_t(i)];
    l->PonTexto(clave);
    if (l->FilaActual() >= 0) l->PonTexto(TextoFila(i));
    conteo_.ConteoEleccion = 2;
    try {
        if (n == NivelLista::Formato) EligeFormato();
        else EligeFila(n);
    } catch (const std::exception& x) {
        Reporta(i, "Close", x);
    }
}

void ListasSeleccion::EligeUsuarioDeLista() {
    DBCombo* l = listas_[0];
    QString clave;
    if (l->Filas() > 0 && l->FilaActual() >= 0) {
        clave = ClaveFila(0);
        l->PonTexto(TextoFila(0));
        QApplication::processEvents();
    }
    const ResultadoEleccion r = EligeUsuario(ctx_, clave, Pide);
    if (!r.Aceptado) return;
    QApplication::processEvents();
    if (!r.Perfil.isEmpty()) l->PonTexto(l->Texto() + " (" + r.Perfil + ")");
    if (AplicaMenus) AplicaMenus(MenusDeConfiguracion(ctx_.Poder));
    if (MuestraFoto) MuestraFoto(FotoUsuario(ctx_.Cnx.DirImagen, ctx_.Usuario));
    Siguiente(0);
}

void ListasSeleccion::EligeFila(NivelLista n) {
    const int i = int(n);
    DBCombo* l = listas_[size_t(i)];
    QString clave;
    if (l->Filas() > 0 && l->FilaActual() >= 0) {
        clave = ClaveFila(i);
        l->PonTexto(TextoFila(i));
        QApplication::processEvents();
    }
    PonClaveDeNivel(ctx_, n, clave);
    {
        PunteroOcupado reloj(*ctx_.ui);
        if (!EligeNivel(ctx_, n)) return;
    }
    if (n == NivelLista::Producto && ReiniciaFechasCambio) ReiniciaFechasCambio();
    Siguiente(i);
}

void ListasSeleccion::EligeFormato() {
    DBCombo* l = listas_[size_t(NivelLista::Formato)];
    if (l->Filas() > 0 && l->FilaActual() >= 0) {
        ctx_.Formato = ClaveFila(int(NivelLista::Formato));
        l->PonTexto(TextoFila(int(NivelLista::Formato)));
    } else {
        ctx_.Formato.clear();
    }
    if (AbreHoja) AbreHoja();
}

void ListasSeleccion::CambiaSeleccion(int i) {
    DBCombo* l = listas_[size_t(i)];
    if (silencio_ || l->FilaActual() < 0) return;
    l->PonTexto(TextoFila(i));
    if (i >= 1 && i < kCaracteristica) PonClaveDeNivel(ctx_, NivelLista(i), ClaveFila(i));
}

void ListasSeleccion::LlenaComboPart(const QString& orden) {
    DBCombo* l = listas_[kProducto];
    try {
        const EntradaLista e = Rellena(kProducto, orden);
        if (!e.Hecha) return;
        l->PonTexto(e.Filas > 0 ? ctx_.Producto : QString());
        l->Refresca();
        l->Abre();
    } catch (const std::exception& x) {
        Reporta(kProducto, "HeadClick", x);
    }
}

void ListasSeleccion::LlenaCaracteristicas(const ConsultaLista& q) {
    if (ligada_ >= 0) listas_[size_t(ligada_)]->PonFuente(nullptr);
    ligada_ = -1;
    filas_.Llena(ctx_.CnxConf, q);
    listas_[kCaracteristica]->PonFuente(&filas_.Fuente());
    ligada_ = kCaracteristica;
    listas_[kCaracteristica]->Refresca();
}

void ListasSeleccion::ClicEtiqueta(int i) {
    DBCombo* l = listas_[size_t(i)];
    if (i != 0 && !l->isEnabled()) return;
    if (i < kCaracteristica) PonGuiado(true);
    // Also a list that already holds the focus is entered again.
    l->Enfoca(Qt::MouseFocusReason);
}

bool ListasSeleccion::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        for (size_t i = 0; i < etiquetas_.size(); ++i)
            if (o == etiquetas_[i]) {
                try {
                    ClicEtiqueta(int(i));
                } catch (const std::exception& x) {
                    Reporta(int(i), "Click", x);
                }
            }
    }
    return QObject::eventFilter(o, e);
}

}  // namespace kstr
