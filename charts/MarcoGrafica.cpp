#include "charts/MarcoGrafica.h"

#include "platform/ErrorVB.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace kstr {

namespace {
const char* const kMime = "application/x-kstr-boton";
}  // namespace

SeleccionEncabezado SeleccionDe(const KstrContexto& ctx, const QString& titulo) {
    SeleccionEncabezado s;
    s.NombreEmpresa = ctx.NombreEmpresa;
    s.TituloGraf = titulo;
    s.Estacion = ctx.Estacion, s.Formato = ctx.Formato, s.Maquina = ctx.Maquina, s.Producto = ctx.Producto;
    s.DescEstacion = ctx.DescEstacion, s.DescFormato = ctx.DescFormato;
    s.DescMaquina = ctx.DescMaquina, s.DescProducto = ctx.DescProducto;
    return s;
}

ColumnaEncabezado ColumnaDe(const ColCarac& c) {
    ColumnaEncabezado r;
    r.Clave = c.Clave.trimmed();
    r.Desc = c.Desc;
    r.Unidad = c.Unidad;
    return r;
}

MarcoGrafica::MarcoGrafica(KstrContexto& ctx, QWidget* principal, int numero, int numPaleta, bool conML)
    : MarcoBase(ctx, principal, numero, numPaleta, ctx.Lang.T(0, 27)) {
    bFiltrar = AgregaBoton("bFiltrar", 20, "F");
    bML = AgregaBoton("bML", 21, "2L");
    bFijar = AgregaBoton("bFijar", 17, "=");
    connect(bFijar, &QPushButton::clicked, this, &MarcoGrafica::bFijar_Click);
    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    f.setBold(true);
    bML->setFont(f);
    bML->setVisible(conML);
    for (QPushButton* b : {bFiltrar, bML}) b->installEventFilter(this);
}

void MarcoGrafica::Habilita() {
    MarcoBase::Habilita();
    const PoderUsu& p = ctx_.Poder;
    const bool historica = Columna().Etapa.trimmed() == "H";
    bFiltrar->setEnabled(p.Selecciona);
    bML->setEnabled(p.ConfGraf && historica && !p.Monitor);
    bFijar->setEnabled(p.ConfGraf && historica);
}

QString MarcoGrafica::ColumnasConsulta() const { return Columna().Clave.trimmed(); }

bool MarcoGrafica::AbreOpciones() {
    if (!Opciones) return false;
    Opciones(*this);
    return true;
}

void MarcoGrafica::ClicEnPagina(double x, double y) {
    (void)y;
    if (x < XIzq || x > XDer) return;
    const int32_t p = PuntoEnX(x, Eje(), XIzq, XDer);
    if (p > UltimoPunto() || !PuntoConDatos(p)) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    if (SacaAlarma) SacaAlarma(*this, p, false);
}

void MarcoGrafica::G1_DragDrop(const QString& fuente, double x, double y) {
    (void)y;
    if (x < XIzq || x > XDer) return;
    const int32_t p = PuntoEnX(x, Eje(), XIzq, XDer);
    if (p > UltimoPunto()) return;
    if (!AbreConsulta(ColumnasConsulta())) return;
    if (fuente != "bML" && fuente != "bFiltrar") return;
    SueltaEnPunto(fuente, p);
}

void MarcoGrafica::bFijar_Click() {
    if (!AbreConsulta(ColumnasConsulta())) return;
    try {
        FijaLimites();
    } catch (const ErrorInformado&) {
    } catch (const std::exception& e) {
        ctx_.ui->Mensaje(objectName() + ". bFijar.\n\n" + QString::fromUtf8(e.what()), mb::Critical);
    }
    CierraConsulta();
}

bool MarcoGrafica::eventFilter(QObject* o, QEvent* e) {
    if (o == G1) {
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (d->mimeData()->hasFormat(kMime)) d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QPointF p = Pagina(d->position());
            d->acceptProposedAction();
            G1_DragDrop(QString::fromLatin1(d->mimeData()->data(kMime)), p.x(), p.y());
            return true;
        }
        default: break;
        }
    } else if (o == bFiltrar || o == bML) {
        auto* b = static_cast<QPushButton*>(o);
        if (e->type() == QEvent::MouseButtonPress) {
            inicioArrastre_ = static_cast<QMouseEvent*>(e)->position().toPoint();
        } else if (e->type() == QEvent::MouseMove && b->isEnabled()) {
            auto* m = static_cast<QMouseEvent*>(e);
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - inicioArrastre_).manhattanLength() >= QApplication::startDragDistance()) {
                auto* datos = new QMimeData;
                datos->setData(kMime, b->objectName().toLatin1());
                auto* d = new QDrag(b);
                d->setMimeData(datos);
                b->setDown(false);
                d->exec(Qt::CopyAction);
                return true;
            }
        }
    }
    return MarcoBase::eventFilter(o, e);
}

QString ColumnasConEtiqueta(KstrContexto& ctx, const ColCarac& col) {
    QString c = col.Clave.trimmed();
    GrafParmRec& gp = ctx.GrafParm;
    if (gp.Etiqueta.trimmed() == "C") {
        if (gp.ColEtiqueta < 1 || gp.ColEtiqueta > ctx.Hoja.NumColumnas()) gp.ColEtiqueta = 1;
        const QString e = ctx.Hoja.Columnas[size_t(gp.ColEtiqueta)].Clave.trimmed();
        if (!e.isEmpty() && e != c) c += "," + e;
    }
    return c;
}

}  // namespace kstr
