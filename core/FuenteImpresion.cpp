/*
 * Carries a window's font settings to an output object or a button, with the point size scaled to
 * the drawing area, and measures a report page in characters and rows.
 */
#include "core/FuenteImpresion.h"

#include <QAbstractButton>

namespace kstr {

namespace {

void PonFuente(const QFont& q, ObjSalida& o) {
    o.FontName = q.family();
    o.FontBold = q.bold();
    o.FontItalic = q.italic();
    // A QFont sized in pixels reports a point size of -1; the output then keeps the size it had.
    if (q.pointSizeF() > 0) o.FontSize = q.pointSizeF();
}

}  // namespace

void AplicaFuente(const FuenteVentana& f, ObjSalida& o) { PonFuente(FuenteControl(f, o.AnchoTwips(), o.AltoTwips()), o); }

void FuenteImpresora(const FuenteVentana& f, ObjSalida& o) {
    PonFuente(FuenteImpresora(f, o.AnchoTwips(), o.AltoTwips(), o.ScaleWidth(), o.ScaleHeight()), o);
}

MedidasPagina MedidasHoja(ObjSalida* o, int paso, int renglonesMinimos) {
    if (!o) return MedidasHoja(paso, renglonesMinimos, 0, 0, 0, 0);
    return MedidasHoja(paso, renglonesMinimos, o->ScaleWidth(), o->ScaleHeight(), o->TextWidth("MMMMM12345"),
                       o->TextHeight("A"));
}

void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton) {
    QFont q(f.FuenteFont);
    // Qt refuses sizes of zero or less, so the default size stays.
    if (f.FuentePtos > 0) q.setPointSizeF(f.FuentePtos);
    q.setBold(f.FuenteNegr);
    q.setItalic(f.FuenteItal);
    boton.setFont(q);
    boton.setText(f.FuenteFont + "-" + QString::number(f.FuentePtos));
}

}  // namespace kstr
