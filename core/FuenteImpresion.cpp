#include "core/FuenteImpresion.h"

#include <QAbstractButton>
#include <algorithm>
#include <cmath>

namespace kstr {

namespace {

void PonFuente(const FuenteVentana& f, ObjSalida& o, double factor) {
    o.FontName = f.FuenteFont;
    o.FontBold = f.FuenteNegr;
    o.FontItalic = f.FuenteItal;
    double pts = f.FuentePtos * factor;
    if (std::isfinite(pts) && pts > 0) o.FontSize = pts;
}

}  // namespace

void AplicaFuente(const FuenteVentana& f, ObjSalida& o) {
    PonFuente(f, o, std::min(o.AnchoTwips() / 9195, o.AltoTwips() / 6150));
}

void FuenteImpresora(const FuenteVentana& f, ObjSalida& o) {
    PonFuente(f, o, std::min(o.AnchoTwips() / 9195 * 640 / o.ScaleWidth(), o.AltoTwips() / 6150 * 480 / o.ScaleHeight()));
}

void EligeFuente(FuenteVentana& f, Interaccion& ui) {
    auto r = ui.Fuente(FuenteElegida{f.FuenteFont, f.FuentePtos, f.FuenteNegr, f.FuenteItal});
    if (!r) return;
    f.FuenteFont = r->nombre;
    f.FuentePtos = r->puntos;
    f.FuenteNegr = r->negrita;
    f.FuenteItal = r->cursiva;
}

void MedidasHoja(ObjSalida* o, int paso, int& caracteres, int minFilas, int& filas) {
    if (!o) {
        caracteres = 132;
        filas = 70;
        return;
    }
    paso = std::max(1, paso);
    double grupo = o->TextWidth("MMMMM12345");   // ten characters
    caracteres = grupo > 0 ? int(std::lround(o->ScaleWidth() / grupo * 9)) : 132;
    caracteres = std::max(paso, caracteres / paso * paso);
    double alto = o->TextHeight("A");
    filas = alto > 0 ? int(std::floor(o->ScaleHeight() / alto)) : 70;
    if (filas <= minFilas) filas = minFilas + 1;
}

void MuestraFuente(const FuenteVentana& f, QAbstractButton& boton) {
    QFont q(f.FuenteFont);
    if (f.FuentePtos > 0) q.setPointSizeF(f.FuentePtos);
    q.setBold(f.FuenteNegr);
    q.setItalic(f.FuenteItal);
    boton.setFont(q);
    boton.setText(f.FuenteFont + "-" + QString::number(f.FuentePtos));
}

}  // namespace kstr
