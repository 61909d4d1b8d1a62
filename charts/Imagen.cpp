#include "charts/Imagen.h"

#include "charts/GVarColProc.h"
#include "charts/GrVarCol.h"
#include "charts/MarcoGrafica.h"
#include "core/sheet/HistoriaLimites.h"
#include "platform/Texto.h"
#include "platform/ado/Recordset.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace kstr {

namespace {
QString Hex(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).name(); }
}  // namespace

Imagen::Imagen(KstrContexto& ctx, QWidget* principal, int numero)
    : MarcoBase(ctx, principal, numero, 17, ctx.Lang.T(0, 70)) {
    setObjectName("Imagen");
    auto* l = new QLabel("lblMapa", G1);
    l->setObjectName("lblMapa");
    l->hide();
    lblMapa.push_back(l);
    // A missing or unreadable picture leaves the labels on a blank page.
    G2.load(BuscaArchivo(ctx_.Cnx.DirImagen + ctx_.MapaProducto.trimmed()));
}

QLabel* Imagen::Etiqueta(size_t j) {
    while (lblMapa.size() <= j) {
        auto* l = new QLabel(G1);
        l->setObjectName(QString("lblMapa_%1").arg(lblMapa.size()));
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->installEventFilter(this);
        lblMapa.push_back(l);
    }
    return lblMapa[j];
}

void Imagen::Dibuja(Salida& s) {
    ObjSalida& o = s.O();
    const GrafParmRec& gp = ctx_.GrafParm;
    PunteroOcupado ocupado(*ctx_.ui);
    if (!AbreConsulta("*")) return;
    ++Dibujos;
    const EstadoHoja& h = ctx_.Hoja;
    QStringList claves;
    for (int i = 1; i <= h.NumColumnas(); ++i) claves << h.Columnas[size_t(i)].Clave.trimmed();
    // One read of the slice: numbers for the numeric columns, texts for the others.
    std::vector<std::vector<std::optional<QString>>> textos(size_t(h.NumColumnas() + 1));
    std::vector<std::vector<double>> numeros(size_t(h.NumColumnas() + 1));
    QDateTime fecha;
    std::vector<int> indice;
    for (const QString& c : claves) indice.push_back(RsDatos.IndiceCampo(c));
    const int iF = RsDatos.IndiceCampo("FECHA");
    bool primero = true;
    for (; !RsDatos.Eof(); RsDatos.MoveNext()) {
        if (primero && iF >= 0) {
            const QVariant f = RsDatos.Value(iF);
            fecha = f.typeId() == QMetaType::QDateTime ? f.toDateTime() : FechaDeTexto(f.toString());
        }
        for (int i = 1; i <= h.NumColumnas(); ++i) {
            const QVariant v = indice[size_t(i - 1)] >= 0 ? RsDatos.Value(indice[size_t(i - 1)]) : QVariant();
            const QString a = h.Columnas[size_t(i)].Anali.trimmed();
            if (a == "V" || a == "A") {
                if (const auto x = ValorPunto(v)) numeros[size_t(i)].push_back(*x);
            } else {
                textos[size_t(i)].push_back(v.isNull() ? std::nullopt : std::optional<QString>(v.toString()));
            }
        }
        primero = false;
    }
    Stats.assign(size_t(h.NumColumnas() + 1), {});
    const QDateTime fin = ctx_.SeleData.FechaFin;
    const EntornoDat ed = EntornoDat::De(ctx_);
    for (int i = 1; i <= h.NumColumnas(); ++i) {
        const ColCarac& c = h.Columnas[size_t(i)];
        const QString a = c.Anali.trimmed();
        if (a == "V" || a == "A")
            Stats[size_t(i)] = EstadisticaNumerica(numeros[size_t(i)], c, LSupE(h.TablaSpecs, i, fin),
                                                   LInfE(h.TablaSpecs, i, fin), ed);
        else if (a == "D")
            Stats[size_t(i)] = EstadisticaAR(textos[size_t(i)]);
        else {
            Stats[size_t(i)].Anali = a;
            const auto& t = textos[size_t(i)];
            Stats[size_t(i)].Primero = t.empty() || !t.front() ? QString() : t.front()->trimmed();
        }
    }
    int y0 = 2;
    if (s.Imprimiendo || !ctx_.Poder.Monitor) {
        static const ColCarac vacia;
        HeadGraf(s, Fuente, SeleccionDe(ctx_, ctx_.Lang.Texto(gp.IdiomaGraf, 0, 70)), ColumnaDe(vacia), 0,
                 ctx_.SeleData, ctx_.Dir.DirParam);
        y0 = 77;
    }
    // AjustaPicture.
    Lugar = AjustaPicture(o.AnchoTwips(), o.AltoTwips(), o.ScaleWidth(), o.ScaleHeight(), G2.width() * 15.0,
                          G2.height() * 15.0, y0);
    if (!G2.isNull())
        o.Mezcla(QRectF(o.PxX(Lugar.Izq), o.PxY(Lugar.Arr), Lugar.Ancho * o.PxPorUnidadX(),
                        Lugar.Alto * o.PxPorUnidadY()),
                 G2, 255);
    for (QLabel* l : lblMapa) {
        l->hide();
        l->setProperty("Tag", QString());
    }
    lblMapa[0]->setText("lblMapa(0)");
    const double B = std::min(G1->width(), G1->height()) * 15.0;
    size_t j = 0;
    for (int i = 1; i <= h.NumColumnas(); ++i) {
        const ColCarac& c = h.Columnas[size_t(i)];
        if (!ColumnaIncluida(ctx_.ListaColumnas, c.Clave)) continue;
        QLabel* l = Etiqueta(++j);
        l->setProperty("Tag", QString::number(i));
        const LeyendaMapa ley = LeyendaDe(Stats[size_t(i)], c, h.TablaSpecs, i, fecha);
        const ColoresMapa col = ColoresDe(ley.Estado, c.Etapa, ctx_.ColoresFondo, ctx_.ColoresFrente);
        l->setText(ley.Caption);
        l->setStyleSheet("QLabel { background: " + Hex(col.Fondo) + "; color: " + Hex(col.Texto) +
                         "; border: 1px solid black; }");
        QFont f(Fuente.FuenteFont);
        f.setBold(Fuente.FuenteNegr);
        f.setItalic(Fuente.FuenteItal);
        f.setPointSizeF(std::max(1.0, B / 5400 * Fuente.FuentePtos));
        l->setFont(f);
        const double x = c.CoorX / 100.0 * Lugar.Ancho + Lugar.Izq, y = c.CoorY / 100.0 * Lugar.Alto + Lugar.Arr;
        const QString desc = c.Desc[size_t(std::clamp<int>(gp.IdiomaGraf, 1, 7))].trimmed();
        l->setToolTip(c.Anali.trimmed() == "L" ? desc
                                               : desc + " " + FormatoVB(c.LimMedE, FormatoDato(c)).trimmed() + " " +
                                                     c.Unidad.trimmed());
        if (!s.Imprimiendo) {
            l->adjustSize();
            l->move(int(std::lround(x * G1->width() / 640.0)), int(std::lround(y * G1->height() / 480.0)));
            l->raise();
            l->show();
        }
        o.ForeColor = col.Texto;
        s.TextoIzq(int(RedondeoVB(x)), int(RedondeoVB(y)), ley.Caption);
    }
}

void Imagen::lblMapa_Click(size_t j) {
    if (j < 1 || j >= lblMapa.size()) return;
    QLabel* l = lblMapa[j];
    l->raise();
    const int i = l->property("Tag").toString().toInt();
    if (i < 1 || i >= int(Stats.size()) || i > ctx_.Hoja.NumColumnas()) return;
    l->setText(ClicEtiqueta(l->text(), Stats[size_t(i)], ctx_.Hoja.Columnas[size_t(i)]));
    l->adjustSize();
}

bool Imagen::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress && o != G1) {
        for (size_t j = 1; j < lblMapa.size(); ++j)
            if (o == lblMapa[j]) {
                lblMapa_Click(j);
                return true;
            }
    }
    return MarcoBase::eventFilter(o, e);
}

void RegistraImagen(TablaGraficas& t) {
    t.Registra(29, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Imagen(ctx, principal, numero);
    });
}

}  // namespace kstr
