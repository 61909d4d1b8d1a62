#include "mainwin/MapaPlanta.h"

#include "core/settings/Configuracion.h"
#include "mainwin/HojaVentanaPieProc.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/ListasSeleccion.h"
#include "mainwin/VentanasPrograma.h"
#include "platform/ErrorVB.h"
#include "platform/Texto.h"
#include "platform/widgets/grid/DBGrid.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cmath>

namespace kstr {

namespace {
constexpr double kTwipsPorPixel = 15.0;
const QString kNombre = QStringLiteral("MapaPlanta");


// A picture of the image folder, found whatever the letter case of its name.
QPixmap CargaDeCarpeta(const KstrContexto& ctx, const QString& nombre) {
    if (nombre.trimmed().isEmpty()) return {};
    return QPixmap(BuscaArchivo(ctx.Cnx.DirImagen + nombre.trimmed()));
}

// What stands in for a picture that cannot be shown: a plain white area.
QPixmap Blanco() {
    QPixmap p(640, 480);
    p.fill(Qt::white);
    return p;
}
}  // namespace

MapaPlanta::MapaPlanta(KSTRMain& w, KstrContexto& ctx) : QObject(&w), w_(w), ctx_(ctx) {
    setObjectName(kNombre);
    lugares_.resize(w.lblMapa.size());
    // The picture is scaled once per fit, not at every paint.
    w.Mapa->setScaledContents(false);
    w.Mapa->setAcceptDrops(true);
    w.Mapa->installEventFilter(this);
    w.Foto->installEventFilter(this);
    QLabel* t = w.lblMapa[0];
    t->setAlignment(Qt::AlignCenter);
    t->setFrameStyle(QFrame::Box | QFrame::Plain);
    t->setAutoFillBackground(true);
    QPalette p = t->palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    t->setPalette(p);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(14);
    t->setFont(f);
}

MapaPlanta& MapaPlanta::Adjunta(KSTRMain& w, KstrContexto& ctx) {
    if (MapaPlanta* m = De(&w)) return *m;
    return *new MapaPlanta(w, ctx);
}

MapaPlanta* MapaPlanta::De(QWidget* principal) {
    return principal ? principal->findChild<MapaPlanta*>(kNombre, Qt::FindDirectChildrenOnly) : nullptr;
}

bool MapaPlanta::Edicion() const { return w_.MMapa->isChecked(); }
QString MapaPlanta::Nivel() const { return w_.Mapa->property("Tag").toString(); }

QLabel* MapaPlanta::Etiqueta(size_t i) {
    while (w_.lblMapa.size() <= i) {
        QLabel* t = w_.lblMapa[0];
        auto* l = new QLabel(w_.Mapa);
        l->setObjectName(QString("lblMapa_%1").arg(w_.lblMapa.size()));
        l->setAlignment(t->alignment());
        l->setFrameStyle(t->frameStyle());
        l->setAutoFillBackground(true);
        l->setFont(t->font());
        l->hide();
        l->installEventFilter(this);
        w_.lblMapa.push_back(l);
    }
    lugares_.resize(w_.lblMapa.size());
    return w_.lblMapa[i];
}

void MapaPlanta::CargaImagen(const NivelMapaInfo& info, NivelLista n) {
    imagen_ = CargaDeCarpeta(ctx_, info.Imagen);
    if (imagen_.isNull() && n >= NivelLista::Maquina) {
        // The picture named for a station, machine or product is missing: told once, the
        // level goes on with the blank picture.
        ctx_.ui->Mensaje(ctx_.Lang.T(182, 0) + "\n" + ctx_.Cnx.DirImagen + info.Imagen, mb::Exclamation);
        QString& nombre = n == NivelLista::Maquina    ? ctx_.MapaEstacion
                          : n == NivelLista::Producto ? ctx_.MapaMaquina
                                                      : ctx_.MapaProducto;
        nombre = QStringLiteral("Blank.jpg");
        imagen_ = CargaDeCarpeta(ctx_, nombre);
    }
    if (imagen_.isNull()) imagen_ = Blanco();
}

void MapaPlanta::OcultaDesde(size_t k) {
    for (size_t i = k; i < w_.lblMapa.size(); ++i) {
        QLabel* l = w_.lblMapa[i];
        if (l->isHidden() && l->property("Tag").toString().isEmpty()) continue;
        l->hide();
        l->setProperty("Tag", QString());
    }
}

void MapaPlanta::Construye(NivelLista n) {
    const NivelMapaInfo info = InfoNivelMapa(ctx_, n);
    CargaImagen(info, n);
    w_.Mapa->setProperty("Tag", info.Codigo);
    w_.Mapa->show();
    w_.Mapa->lower();
    std::vector<EtiquetaMapa> etiquetas;
    if (n != NivelLista::Usuario) {
        w_.lblMapa[0]->setText(info.Nombre);
        try {
            etiquetas = EtiquetasMapa(ctx_, n);
        } catch (...) {
            OcultaDesde(1);
            AjustaMapa();
            throw;
        }
    }
    // Labels are reused from one build to the next; only the surplus is hidden.
    for (size_t i = 0; i < etiquetas.size(); ++i) {
        const EtiquetaMapa& e = etiquetas[i];
        QLabel* l = Etiqueta(i + 1);
        if (l->property("Tag").toString() != e.Tag) l->setProperty("Tag", e.Tag);
        if (l->text() != e.Caption) l->setText(e.Caption);
        if (l->toolTip() != e.ToolTip) l->setToolTip(e.ToolTip);
        // An empty coordinate leaves the label where it stood.
        Lugar& g = lugares_[i + 1];
        if (e.X) g.x = *e.X;
        if (e.Y) g.y = *e.Y;
        // The colour code, not the palette a chart window may have read since.
        const QColor texto = ColorDeCodigo(ctx_, e.ColorTexto), fondo = ColorDeCodigo(ctx_, e.ColorFondo);
        const QPalette& actual = l->palette();
        if (actual.color(QPalette::WindowText) != texto || actual.color(QPalette::Window) != fondo) {
            QPalette p = actual;
            p.setColor(QPalette::WindowText, texto);
            p.setColor(QPalette::Window, fondo);
            l->setPalette(p);
        }
        l->show();
    }
    OcultaDesde(etiquetas.size() + 1);
    AjustaMapa();
}

void MapaPlanta::AplicaLetra(QLabel* l) {
    const QSizeF twips(w_.Mapa->width() * kTwipsPorPixel, w_.Mapa->height() * kTwipsPorPixel);
    const double tamano = std::max(1.0, TamanoLetraMapa(twips));
    if (l->font().pointSizeF() != tamano || !l->font().bold()) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSizeF(tamano);
        l->setFont(f);
    }
    l->adjustSize();
}

void MapaPlanta::ColocaEtiqueta(size_t i) {
    QLabel* l = w_.lblMapa[i];
    const Lugar& g = lugares_[i];
    QPoint p = l->pos();
    if (g.x) p.setX(int(std::lround(w_.Mapa->width() * *g.x / 100)));
    if (g.y) p.setY(int(std::lround(w_.Mapa->height() * *g.y / 100)));
    l->move(p);
}

void MapaPlanta::AjustaMapa() {
    if (!imagen_.isNull()) {
        QWidget* area = w_.Mapa->parentWidget();
        const QRectF r = RectMapa(area->width() * kTwipsPorPixel, area->height() * kTwipsPorPixel,
                                  QSizeF(imagen_.width() * kTwipsPorPixel, imagen_.height() * kTwipsPorPixel));
        if (!r.isEmpty()) {
            const QRect g(int(std::lround(r.left() / kTwipsPorPixel)), int(std::lround(r.top() / kTwipsPorPixel)),
                          int(std::lround(r.width() / kTwipsPorPixel)), int(std::lround(r.height() / kTwipsPorPixel)));
            if (g.size() != escalada_.size() || original_ != imagen_.cacheKey()) {
                escalada_ = imagen_.scaled(g.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                original_ = imagen_.cacheKey();
                w_.Mapa->setPixmap(escalada_);
            }
            w_.Mapa->setGeometry(g);
        }
    }
    // Shown labels keep their place on the picture and take its font size.
    for (size_t i = 1; i < w_.lblMapa.size(); ++i) {
        QLabel* l = w_.lblMapa[i];
        if (l->isHidden()) break;
        AplicaLetra(l);
        ColocaEtiqueta(i);
    }
}

void MapaPlanta::ClicEtiqueta(QLabel* l) {
    if (Edicion()) return;
    const auto c = ClaveDeEtiqueta(w_.lblMapa[0]->text(), l->property("Tag").toString());
    if (!c || !w_.Listas) return;
    PonClaveDeNivel(ctx_, c->Nivel, c->Clave);
    w_.Listas->EligeDesdeMapa(c->Nivel, c->Clave);
}

void MapaPlanta::MueveEtiqueta(QLabel* l, QPoint esquina) {
    l->move(esquina);
    const double w = w_.Mapa->width(), h = w_.Mapa->height();
    if (w <= 0 || h <= 0) return;
    const double x = 100.0 * esquina.x() / w, y = 100.0 * esquina.y() / h;
    for (size_t i = 1; i < w_.lblMapa.size(); ++i)
        if (w_.lblMapa[i] == l) lugares_[i] = {x, y};
    try {
        ActualizarXY(ctx_, l->property("Tag").toString(), x, y);
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. ActualizarXY.", e), mb::Critical);
    }
}

void MapaPlanta::SueltaArchivos(const QStringList& rutas) {
    if (!Edicion()) {
        ctx_.ui->Mensaje(ctx_.Lang.T(88, 0), mb::Information);
        return;
    }
    if (rutas.isEmpty()) return;
    const QString ruta = rutas.front();
    const QString nombre = NombreArchivoSoltado(ruta);
    if (nombre.size() > 20) {
        ctx_.ui->Mensaje(nombre + "\n" + ctx_.Lang.T(89, 0), mb::Exclamation);
        return;
    }
    const QPixmap nueva(ruta);
    if (nueva.isNull()) {
        ctx_.ui->Mensaje(nombre + " " + ctx_.Lang.T(180, 0), mb::Exclamation);
        return;
    }
    const QString codigo = Nivel();
    const QString destinoNombre = DestinoImagenSoltada(codigo, nombre);
    const QString destino = BuscaArchivo(ctx_.Cnx.DirImagen + destinoNombre);
    const bool mismo = QFileInfo(ruta).absoluteFilePath().compare(QFileInfo(destino).absoluteFilePath(),
                                                                  Qt::CaseInsensitive) == 0;
    if (!mismo) {
        // Copied beside the target first, so a failed copy leaves the old picture in place.
        const QString temporal = destino + ".nuevo";
        QFile::remove(temporal);
        const bool copiada = QFile::copy(ruta, temporal) &&
                             (!QFile::exists(destino) || QFile::remove(destino)) && QFile::rename(temporal, destino);
        if (!copiada) {
            QFile::remove(temporal);
            ctx_.ui->Mensaje(ctx_.Lang.T(181, 0) + "\n" + destino, mb::Exclamation);
            return;
        }
    }
    if (codigo != "USU" && codigo != "EXU") {
        try {
            ActualizarMapa(ctx_, codigo, destinoNombre);
        } catch (const std::exception& e) {
            ctx_.ui->Mensaje(TextoError("KSTRMain. ActualizarMapa.", e), mb::Critical);
            return;
        }
    }
    imagen_ = nueva;
    AjustaMapa();
}

void MapaPlanta::ClicFoto() {
    QLabel* f = w_.Foto;
    if (!fotoNatural_) {
        const QPixmap p = f->pixmap();
        if (p.isNull()) return;
        f->setProperty("Geometria", f->geometry());
        f->setScaledContents(false);
        f->resize(p.size());
        f->raise();
        w_.Table2->hide();
        fotoNatural_ = true;
    } else {
        f->setScaledContents(true);
        f->setGeometry(f->property("Geometria").toRect());
        if (w_.ComboCara->isEnabled()) w_.Table2->show();
        fotoNatural_ = false;
    }
}

bool MapaPlanta::eventFilter(QObject* o, QEvent* e) {
    // Only mouse and drop events are ours; anything else (also while the window is being
    // destroyed) passes without touching the window.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: break;
    default: return QObject::eventFilter(o, e);
    }
    try {
        if (o == w_.Foto) {
            if (e->type() == QEvent::MouseButtonRelease) ClicFoto();
            return QObject::eventFilter(o, e);
        }
        if (o == w_.Mapa) {
            if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
                auto* d = static_cast<QDragMoveEvent*>(e);
                if (d->mimeData()->hasUrls()) d->acceptProposedAction();
                return true;
            }
            if (e->type() == QEvent::Drop) {
                auto* d = static_cast<QDropEvent*>(e);
                QStringList rutas;
                for (const QUrl& u : d->mimeData()->urls())
                    if (u.isLocalFile()) rutas << u.toLocalFile();
                d->acceptProposedAction();
                SueltaArchivos(rutas);
                return true;
            }
            return QObject::eventFilter(o, e);
        }
        auto* l = qobject_cast<QLabel*>(o);
        if (!l || l == w_.lblMapa[0]) return QObject::eventFilter(o, e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            if (Edicion() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                arrastrada_ = l;
                agarre_ = static_cast<QMouseEvent*>(e)->position().toPoint();
                movio_ = false;
                return true;
            }
            break;
        case QEvent::MouseMove:
            if (arrastrada_ == l) {
                const QPoint p = l->mapTo(w_.Mapa, static_cast<QMouseEvent*>(e)->position().toPoint());
                l->move(p - agarre_);
                movio_ = true;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) break;
            if (arrastrada_ == l) {
                const QPoint p = l->mapTo(w_.Mapa, static_cast<QMouseEvent*>(e)->position().toPoint());
                arrastrada_ = nullptr;
                if (movio_) MueveEtiqueta(l, p - agarre_);
                return true;
            }
            ClicEtiqueta(l);
            return true;
        default: break;
        }
    } catch (const std::exception& x) {
        ctx_.ui->Mensaje(TextoError("KSTRMain. lblMapa_Click.", x), mb::Critical);
        return true;
    }
    return QObject::eventFilter(o, e);
}

void RegistraMapaPlanta(VentanasPrograma& v) {
    v.RegistraAccion(op::ConstruyeMapa, [](QWidget* w, int nivel) {
        if (MapaPlanta* m = MapaPlanta::De(w)) m->Construye(NivelLista(nivel));
    });
    v.RegistraAccion(op::AjustaMapa, [](QWidget* w, int) {
        if (MapaPlanta* m = MapaPlanta::De(w)) m->AjustaMapa();
    });
    // The entry's check mark is the edit mode; the action toggles it by itself.
    v.RegistraAccion(op::MMapa, [](QWidget*, int) {});
}

}  // namespace kstr
