#include "charts/ImageProc.h"

#include "core/output/Salida.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/stats/Divide.h"

#include <algorithm>
#include <cmath>

namespace kstr {

LugarPicture AjustaPicture(double ow, double oh, double sw, double sh, double w, double h, int y0) {
    if (w <= 0 || h <= 0) w = ow, h = oh;
    LugarPicture l;
    const double r = std::min(ow / w, oh / h);
    l.Ancho = w * r * sw / ow;
    const double f = sh - y0 - 8;
    l.Alto = h * r * sh / oh * f / sh;
    l.Izq = (sw - l.Ancho) / 2;
    l.Arr = (f - l.Alto) / 2 + y0 + 4;
    return l;
}

QString FormatoDato(const ColCarac& c) { return c.FmtDato.trimmed().isEmpty() ? QString("0.000") : c.FmtDato.trimmed(); }
QString FormatoLargo(const ColCarac& c) {
    return c.FmtEstad.trimmed().isEmpty() ? QString("0.0000") : c.FmtEstad.trimmed();
}

EstadisticaMapa EstadisticaNumerica(std::span<const double> v, const ColCarac& c, double lse, double lie,
                                    const EntornoDat& e) {
    EstadisticaMapa m;
    m.Anali = c.Anali.trimmed();
    const QString tipo = c.Limit.trimmed();
    m.H = Stat_Habilidad(v, tipo, lse, lie, std::max<int>(1, c.TSubG), e);
    const double s = m.H.SigmaW;
    m.Cp = Divide(lse - lie, 6 * s);
    const double zu = Divide(lse - m.H.Media, s), zl = Divide(m.H.Media - lie, s);
    double z = 0;
    if (tipo == "B") z = std::fabs(zl) >= std::fabs(zu) ? zu : zl;
    else if (tipo == "S") z = zu;
    else if (tipo == "I") z = zl;
    m.Cpk = z / 3;
    return m;
}

EstadisticaMapa EstadisticaAR(std::span<const std::optional<QString>> textos) {
    EstadisticaMapa m;
    m.Anali = "D";
    m.AR = Stat_CuentaAR(textos);
    return m;
}

namespace {
// The start of a label: its characteristic's key, so that every box says whose value it is.
QString Clave(const ColCarac& c) {
    const QString k = c.Clave.trimmed();
    return k.isEmpty() ? QStringLiteral(" ") : " " + k + ": ";
}
QString Plegada(const EstadisticaMapa& m, const ColCarac& c) {
    if (m.Anali == "D") return Clave(c) + FormatoVB(Divide(double(m.AR.Rechazados), double(m.AR.Valores)), "0.00 % ");
    return Clave(c) + FormatoVB(m.H.Media, FormatoLargo(c)).trimmed() + " ";
}
}  // namespace

LeyendaMapa LeyendaDe(const EstadisticaMapa& m, const ColCarac& c, const TablaSpecsRec& sp, int col,
                      const QDateTime& fecha) {
    LeyendaMapa l;
    const QString tipo = c.Limit.trimmed();
    auto fueraEspec = [&](double x) {
        const double li = LInfE(sp, col, fecha), ls = LSupE(sp, col, fecha);
        if (tipo == "B") return x < li || x > ls;
        if (tipo == "I") return x < li;
        if (tipo == "S") return x > ls;
        return false;
    };
    if (m.Anali == "V" || m.Anali == "A") {
        l.Caption = Plegada(m, c);
        const double x = m.H.Media;
        const bool control = c.Etapa.trimmed() == "C" && (x < LInfN(sp, col, fecha) || x > LSupN(sp, col, fecha));
        l.Estado = (control ? 1 : 0) + (fueraEspec(x) ? 2 : 0);
    } else if (m.Anali == "D") {
        const double p = 100 * Divide(double(m.AR.Rechazados), double(m.AR.Valores));
        l.Caption = Clave(c) + FormatoVB(p, "0.00") + " % ";
        l.Estado = fueraEspec(p) ? 2 : 0;
    } else {
        l.Caption = Clave(c) + m.Primero + " ";
        l.Estado = 8;
    }
    return l;
}

ColoresMapa ColoresDe(int e, const QString& etapa, const std::array<uint32_t, 6>& b, const std::array<uint32_t, 6>& t) {
    const uint32_t porEtapa = etapa.trimmed() == "C" ? b[2] : b[1];
    switch (e) {
    case 0: return {porEtapa, t[2]};
    case 1: return {b[3], t[2]};
    case 2: return {porEtapa, t[3]};
    case 3: return {b[3], t[3]};
    case 4: return {b[4], t[2]};
    case 5: return {b[5], t[2]};
    case 6: return {b[4], t[3]};
    case 7: return {b[5], t[3]};
    default: return {porEtapa, t[1]};
    }
}

QString ClicEtiqueta(const QString& actual, const EstadisticaMapa& m, const ColCarac& c) {
    const QString tipo = c.Limit.trimmed();
    // An unfolded label is the one of several lines.
    const bool abierta = actual.contains('\n');
    const QString clave = c.Clave.trimmed().isEmpty() ? QString() : " " + c.Clave.trimmed() + "\n";
    if (m.Anali == "V" || m.Anali == "A") {
        if (abierta) return Plegada(m, c);
        QStringList l;
        l << " n = " + QString::number(m.H.n);
        if (tipo == "B" || tipo == "S") l << " Max = " + FormatoVB(m.H.Maximo, FormatoDato(c)).trimmed() + " ";
        l << " X = " + FormatoVB(m.H.Media, FormatoLargo(c)).trimmed();
        if (tipo == "B" || tipo == "I") l << " Min = " + FormatoVB(m.H.Minimo, FormatoDato(c)).trimmed() + " ";
        l << " s = " + FormatoVB(m.H.SigmaW, FormatoLargo(c)).trimmed();
        if (tipo == "B") l << " Cp = " + FormatoVB(m.Cp, "0.00");
        l << " Cpk = " + FormatoVB(m.Cpk, "0.00");
        return clave + l.join('\n');
    }
    if (m.Anali == "D") {
        if (abierta) return Plegada(m, c);
        const double n = double(m.AR.Valores);
        return clave + " n = " + QString::number(m.AR.Valores) + "\n A = " +
               FormatoVB(Divide(double(m.AR.Aceptados), n), "0.00 % ") + "\n R = " +
               FormatoVB(Divide(double(m.AR.Rechazados), n), "0.00 % ");
    }
    return actual;
}

}  // namespace kstr
