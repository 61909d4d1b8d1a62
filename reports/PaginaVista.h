#pragma once
// What the report previews share, without widgets: a page picture at a zoom and a PDF file
// of pages. A page is measured in points; at 100 % the picture has 96 dots an inch, so its
// size in twips is the page's whatever the zoom.
#include "core/output/ObjSalida.h"

#include <QImage>
#include <QPageSize>
#include <QString>
#include <functional>

namespace kstr::rep {

// The picture of a page of `ancho` x `alto` points at `zoom` percent, white, with `dibuja`
// run on a surface over it (its painter ended before the answer).
QImage ImagenPagina(double ancho, double alto, double zoom, const std::function<void(ObjSalida&)>& dibuja);

// A PDF file of pages of `tamano`, upright or landscape, without margins: `imprime` draws on
// its surface (each page after the first begun with NuevaPagina); the file is written when it
// returns. Throws ErrorVB 75 when the file cannot be written; what `imprime` throws reaches
// the caller after the file is closed.
void ImprimePDF(const QString& archivo, QPageSize::PageSizeId tamano, bool apaisado,
                const std::function<void(ObjSalida&)>& imprime);

}  // namespace kstr::rep
