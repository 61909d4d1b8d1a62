#pragma once
// Histogram pictures for workbook reports, drawn by the histogram page code straight onto an
// off-screen picture (no window, the clipboard left alone) from the search's values.
#include "mainwin/Contexto.h"
#include "reports/DialBuscGProc.h"
#include "reports/InformeLibro.h"

#include <QByteArray>
#include <QStringList>

namespace kstr {

// PNG of the histogram and capability page of result column k; empty for a column that is
// not numeric.
QByteArray PngHistograma(KstrContexto& ctx, const ResultadoBusqueda& r, int k);
// PNG of the collective histogram of the columns `claves` (the first result column of each key).
QByteArray PngColectivo(KstrContexto& ctx, const ResultadoBusqueda& r, const QStringList& claves);

// The main window's selection as the workbook name codes read it.
SeleccionLibro SeleccionLibroDe(const KstrContexto& ctx);
// What a window's workbook report gives the filling: the histogram pictures of `r`, the
// progress told to `avance`, and each name's failure in a box under `lugar` that says the
// report goes on.
void PonVentanaLibro(FuenteLibro& f, KstrContexto& ctx, const ResultadoBusqueda& r,
                     std::function<void(const QString&)> avance, const QString& lugar);

}  // namespace kstr
