#include "analysis/regression/RegreProc.h"

#include "charts/GVarProc.h"
#include "core/stats/Divide.h"
#include "platform/ado/Recordset.h"

#include <algorithm>
#include <cmath>

namespace kstr {

DatosRegre LeeDatosRegre(ado::Recordset& rs, const QString& campoX, const QString& campoY) {
    DatosRegre d;
    const int ix = rs.IndiceCampo(campoX), iy = rs.IndiceCampo(campoY);
    if (ix < 0 || iy < 0) return d;
    if (!rs.Bof() || !rs.Eof()) rs.MoveFirst();
    for (; !rs.Eof(); rs.MoveNext()) {
        d.X.push_back(ValorPunto(rs.Value(ix)));
        d.Y.push_back(ValorPunto(rs.Value(iy)));
    }
    return d;
}

ResultadoRegre CalculaRegre(const DatosRegre& d, int lag) {
    ResultadoRegre r;
    lag = std::max(0, lag);
    const size_t N = std::min(d.X.size(), d.Y.size());
    bool primero = true;
    for (size_t i = size_t(lag); i < N; ++i) {
        const auto& x = d.X[i - size_t(lag)];
        const auto& y = d.Y[i];
        if (!x || !y) continue;
        ++r.n;
        r.Puntos.emplace_back(*x, *y);
        r.SX += *x, r.SX2 += *x * *x, r.SY += *y, r.SY2 += *y * *y, r.SXY += *x * *y;
        if (primero) {
            r.XMin = r.XMax = *x, r.YMin = r.YMax = *y, primero = false;
        } else {
            r.XMin = std::min(r.XMin, *x), r.XMax = std::max(r.XMax, *x);
            r.YMin = std::min(r.YMin, *y), r.YMax = std::max(r.YMax, *y);
        }
    }
    const double n = double(r.n);
    r.MediaX = Divide(r.SX, n);
    r.MediaY = Divide(r.SY, n);
    const double sxy = r.SXY - Divide(r.SX * r.SY, n);
    const double sxx = r.SX2 - r.SX * r.MediaX;
    const double syy = r.SY2 - r.SY * r.MediaY;
    r.b = Divide(sxy, sxx);
    r.a = r.MediaY - r.b * r.MediaX;
    const double raiz = sxx * syy > 0 ? std::sqrt(sxx * syy) : 0.0;
    r.r = Divide(sxy, raiz);
    return r;
}

QString FormatoCoeficientes(const ColCarac& x, const ColCarac& y) {
    const int dx = x.Decim, dy = y.Decim;
    const ColCarac* c = &y;
    if (dx <= 0 && dy <= 0) c = &x;
    else if (dx <= 0) c = &y;
    else if (dy <= 0) c = &x;
    else c = dx < dy ? &x : &y;
    return c->FmtDato.trimmed().isEmpty() ? QStringLiteral("######0") : c->FmtDato;
}

QString Ecuacion(const ResultadoRegre& r, const ColCarac& x, const ColCarac& y) {
    const QString f = FormatoCoeficientes(x, y);
    return y.Clave.trimmed() + " = " + FormatoVB(r.b, f).trimmed() + " " + x.Clave.trimmed() + (r.a < 0 ? " - " : " + ") +
           FormatoVB(std::abs(r.a), f).trimmed();
}

void DibujaRegre(Salida& s, const ResultadoRegre& r, const DibujoRegre& d) {
    ObjSalida& o = s.O();
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    const bool monitor = d.Monitor && !s.Imprimiendo;
    if (!monitor && d.Encabezado) d.Encabezado();
    const int x1 = 84, x2 = 613, y1 = monitor ? 22 : 96, y2 = monitor ? 346 : 348;
    auto T = [&](int item) { return s.Lang.Texto(d.Idioma, item, 33); };
    s.RectanguloDegradado(66, 398, 629, 475, s.Color(5), true);
    s.MarcoGraf(x1 - 6, y1 - 10, x2 + 6, y2 + 10, 10, 10);
    s.EstiloLinea(2);
    s.Cuadricula(x1 - 6, y1 - 10, x2 + 6, y2 + 10, 10, 10);
    s.EstiloLinea(0);

    const double xmin = r.XMin, xmax = r.XMax;
    double ymin = r.YMin, ymax = r.YMax;
    const double ya = r.a + r.b * xmin, yb = r.a + r.b * xmax;
    if (r.n > 0) {
        // Widened at the line's ends only: its value at the smallest x down, at the largest up.
        ymin = std::min(r.YMin, ya);
        ymax = std::max(r.YMax, yb);
    }
    auto X = [&](double v) { return RedondeoVB(x1 + (x2 - x1) * Divide(v - xmin, xmax - xmin)); };
    auto Y = [&](double v) { return RedondeoVB(y1 + (y2 - y1) * (1 - Divide(v - ymin, ymax - ymin))); };

    o.ForeColor = s.Color(15);
    if (r.n > 0) {
        s.Escala("H", xmin, xmax, x1, y2 + 14, x2, y2 + 14, 10);
        s.Escala("V", ymin, ymax, x1 - 12, y1, x1 - 12, y2, 10);
    } else {
        o.ForeColor = s.Color(10);
        s.TextoCen((x1 + x2) / 2, (y1 + y2) / 2, T(7));
    }
    o.ForeColor = s.Color(15);
    if (d.X) s.TextoCen((x1 + x2) / 2, y2 + 31, d.X->Desc[size_t(std::clamp(d.Idioma, 1, 7))].trimmed());
    if (d.Y) {
        const QString t = d.Y->Desc[size_t(std::clamp(d.Idioma, 1, 7))].trimmed();
        for (int k = 1; k <= t.size(); ++k)
            s.TextoCen(14, int(RedondeoVB(y1 + (k - 1) * double(y2 - y1) / t.size())), t.mid(k - 1, 1));
    }

    if (r.n > 0) {
        const int relleno = o.FillStyle;
        o.FillStyle = 0;
        o.FillColor = s.Color(11);
        for (size_t i = 0; i < r.Puntos.size(); ++i) {
            const double px = X(r.Puntos[i].first), py = Y(r.Puntos[i].second);
            o.PSet(px, py, s.Color(11));
            s.Circulo(px, py, 1.5, s.Color(11));
        }
        o.FillStyle = relleno;
        o.DrawWidth = 2;
        o.Linea(x1, Y(ya), x2, Y(yb), s.Color(12));
        o.DrawWidth = 1;
    }

    o.ForeColor = s.Color(10);
    const QString kx = d.X ? d.X->Clave.trimmed() : QString(), ky = d.Y ? d.Y->Clave.trimmed() : QString();
    s.TextoIzq(80, 406, T(1));
    s.TextoDer(230, 406, FormatoVB(double(r.n), "#####0"));
    s.TextoIzq(290, 406, T(2));
    if (d.X && d.Y) s.TextoIzq(390, 406, Ecuacion(r, *d.X, *d.Y));
    s.TextoIzq(80, 427, T(5) + " " + kx);
    s.TextoDer(230, 427, FormatoVB(r.MediaX, "###.00"));
    s.TextoIzq(290, 427, T(3));
    s.TextoIzq(430, 427, "r  = " + FormatoVB(r.r, "#0.0000"));
    s.TextoIzq(80, 448, T(5) + " " + ky);
    s.TextoDer(230, 448, FormatoVB(r.MediaY, "###.00"));
    s.TextoIzq(290, 448, T(6));
    s.TextoIzq(430, 448, QString::fromUtf8("r² = ") + FormatoVB(r.r * r.r, "#0.0000"));
    s.TextoIzq(530, 448, T(4) + " = " + FormatoVB(d.Lag, "###0"));
}

}  // namespace kstr
