// The grid's printing and export.
#include "platform/widgets/grid/DBGridInterno.h"

namespace kstr {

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
    if (!p.begin(&impresora)) throw ErrorVB(err::ErrorImpresora, "Printer error: the page could not be started", "kstr");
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
