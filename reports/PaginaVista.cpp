/*
 * Runs a caller's drawing function on an ObjSalida over either an image or a PDF printer, and
 * finishes that surface before the result is handed over.
 */
#include "reports/PaginaVista.h"

#include "platform/ErrorVB.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <algorithm>

namespace kstr::rep {

QImage ImagenPagina(double ancho, double alto, double zoom, const std::function<void(ObjSalida&)>& dibuja) {
    const double z = std::max(zoom, 1.0) / 100.0;
    // Points become pixels here: a width of 612 at 100 % gives 816 pixels, at 50 % 408.
    const double k = z * 96.0 / 72.0;
    QImage img(std::max(1, int(ancho * k)), std::max(1, int(alto * k)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(3780 * z));
    img.setDotsPerMeterY(int(3780 * z));
    img.fill(Qt::white);
    {
        ObjSalida o(&img);
        dibuja(o);
    }
    return img;
}

void ImprimePDF(const QString& archivo, QPageSize::PageSizeId tamano, bool apaisado,
                const std::function<void(ObjSalida&)>& imprime) {
    {
        // This trial opening empties an existing file, and the inner block closes it before the
        // printer opens the same name.
        QFile prueba(archivo);
        if (!prueba.open(QIODevice::WriteOnly)) throw ErrorVB(75, "No puedo escribir " + archivo, "Reporte");
    }
    QPrinter pr(QPrinter::HighResolution);
    pr.setOutputFormat(QPrinter::PdfFormat);
    pr.setOutputFileName(archivo);
    pr.setFullPage(true);
    pr.setPageLayout(QPageLayout(QPageSize(tamano), apaisado ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF()));
    ObjSalida o(&pr);
    try {
        imprime(o);
    } catch (...) {
        o.Termina();
        throw;
    }
    o.Termina();
}

}  // namespace kstr::rep
