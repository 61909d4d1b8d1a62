#include "analysis/sampling/PlanMuestreo.h"

#include "core/base/Rutinas.h"
#include "platform/ado/Recordset.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kstr {

const QStringList& Niveles105() {
    static const QStringList l{"S1", "S2", "S3", "S4", "I", "II", "III"};
    return l;
}
const QStringList& Niveles414() {
    static const QStringList l{"I", "II", "III", "IV", "V"};
    return l;
}
const QStringList& NivelesZ19() {
    static const QStringList l{"S3", "S4", "I", "II", "III"};
    return l;
}

QString NivelAceptado(const QString& nivel, const QStringList& codigos, const QString& omision) {
    return codigos.contains(nivel) ? nivel : omision;
}

namespace {
// AQL bounds compared in single precision.
float Acota(float v, float lo, float hi) {
    if (!(v >= lo)) return lo;   // also a value that is not a number
    return v > hi ? hi : v;
}
}  // namespace

void AjustaPlan105(GrafParmRec& g) {
    g.Lote105 = std::max<int32_t>(g.Lote105, 2);
    g.Nivel105 = NivelAceptado(g.Nivel105, Niveles105(), "II");
    g.NCA105 = Acota(g.NCA105, 0.01f, 1000.0f);
}

void AjustaPlan414(GrafParmRec& g) {
    g.Lote414 = std::max<int32_t>(g.Lote414, 3);
    g.Nivel414 = NivelAceptado(g.Nivel414, Niveles414(), "III");
    g.NCA414 = Acota(g.NCA414, 0.04f, 15.0f);
}

void AjustaPlanZ19(GrafParmRec& g, bool ventana) {
    g.LoteZ19 = std::max<int32_t>(g.LoteZ19, ventana ? 3 : 2);
    g.NivelZ19 = NivelAceptado(g.NivelZ19, NivelesZ19(), "II");
    g.NCAZ19 = Acota(g.NCAZ19, 0.1f, 10.0f);
}

void AjustaPlan1916(GrafParmRec& g, bool ventana) {
    g.Lote1916 = std::max<int32_t>(g.Lote1916, 2);
    g.NivelVerif1916 = int16_t(std::clamp<int>(g.NivelVerif1916, 1, 7));
    if (g.Etapa1916 == "T") g.Etapa1916 = "A";
    if (ventana && g.Etapa1916 != "N" && g.Etapa1916 != "A" && g.Etapa1916 != "R") g.Etapa1916 = "N";
}

void VentanaMuestra(SeleDataRec& sd, long n, int subgrupo) {
    const long m = std::max(1, subgrupo);
    sd.ModoIni = 5;
    sd.SubgruposAtras = int32_t(std::max(1L, (n + m - 1) / m));
    sd.ModoFin = 3;
}

std::vector<FilaMuestra> LeeFilasMuestra(ado::Recordset& rs, const QString& campo) {
    std::vector<FilaMuestra> r;
    const int iN = rs.IndiceCampo("N"), iF = rs.IndiceCampo("FECHA"), iV = rs.IndiceCampo(campo);
    for (; !rs.Eof(); rs.MoveNext()) {
        FilaMuestra f;
        f.N = iN >= 0 ? rs.Value(iN).toInt() : 0;
        if (iF >= 0) {
            const QVariant v = rs.Value(iF);
            f.Fecha = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : FechaDeTexto(v.toString());
        }
        if (iV >= 0) f.Valor = rs.Value(iV);
        r.push_back(std::move(f));
    }
    return r;
}

std::vector<FilaMuestra> MuestraVentana(const std::vector<FilaMuestra>& filas, int32_t renIni, int32_t renFin,
                                        long ultimos) {
    std::vector<FilaMuestra> r;
    for (const FilaMuestra& f : filas) {
        if ((renIni > 0 && f.N < renIni) || (renFin > 0 && f.N > renFin)) continue;
        if (f.Valor.isNull() || !f.Valor.isValid()) continue;
        r.push_back(f);
    }
    if (ultimos > 0 && long(r.size()) > ultimos) r.erase(r.begin(), r.end() - ultimos);
    return r;
}

PasoCampo PasoDeMuestra(const std::vector<FilaMuestra>& m) {
    return [&m](const std::function<void(const QVariant&)>& valor) {
        for (const FilaMuestra& f : m) valor(f.Valor);
    };
}

void NombraMuestra(SeleDataRec& sd, const std::vector<FilaMuestra>& m) {
    if (m.empty()) return;
    if (m.front().Fecha.isValid()) sd.FechaIni = m.front().Fecha;
    if (m.back().Fecha.isValid()) sd.FechaFin = m.back().Fecha;
}

namespace {
// Everything the page's panel, frame, axes and titles depend on besides the palette,
// gradient, scale and state.
void PiezaPagina(Salida& s, const PaginaPlan& p);

QString ClavePagina(const PaginaPlan& p) {
    QStringList k{"PaginaPlan", p.TituloP, p.TituloPa, p.TituloRechazo};
    for (double v : {double(p.Compacta), double(p.PanelArriba), double(p.PanelAbajo), double(p.Arriba), double(p.Abajo),
                     double(p.EjeDerecho), double(p.PasoMarcas), double(p.DivisionesX), double(p.TituloPAbajo)})
        k << QString::number(v, 'g', 17);
    for (double m : p.Marcas) k << QString::number(m, 'g', 17);
    k << p.ClaveFijo;
    return k.join(QChar(0x1f));
}
}  // namespace

QString ClaveNumeros(const void* datos, size_t bytes) {
    const auto* b = static_cast<const char*>(datos);
    return QString::number(bytes) + ':' + QString::number(qHashBits(b, bytes, 0x5bd1e995), 16) + ':' +
           QString::number(qHashBits(b, bytes, 0x27d4eb2f), 16);
}

void DibujaPaginaPlan(Salida& s, const PaginaPlan& p) {
    // Background, panel, frame, axes and titles, the same for every drawing of a plan: laid
    // down from their pixels once drawn twice. The header band lies above them.
    s.Pieza(ClavePagina(p), [&] {
        s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
        PiezaPagina(s, p);
        if (p.Fijo) p.Fijo();
        return true;
    });
    if (!p.Compacta && p.Encabezado) p.Encabezado();
}

namespace {
// Panel, frame and grid, axes and titles.
void PiezaPagina(Salida& s, const PaginaPlan& p) {
    s.RectanguloDegradado(380, p.PanelArriba, 636, p.PanelAbajo, s.Color(3), true);
    const int t = p.Arriba, b = p.Abajo;
    s.MarcoGraf(46, t - 5, 334, b + 5, p.DivisionesX, 10);
    s.EstiloLinea(2);
    s.Cuadricula(46, t - 5, 334, b + 5, p.DivisionesX, 10);
    s.EstiloLinea(0);
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(15);
    s.EscalaEntera("V", 0, 100, 40, t - 7, 40, b - 7, 11);
    // Rejection: the same numbers the other way, 0 at the top.
    for (int i = 0; i <= 10; ++i) {
        const double y = t + (b - t) * i / 10.0;
        s.TextoDer(p.EjeDerecho, int(std::lround(y - 7)), QString::number(10 * i));
    }
    for (size_t j = 0; j < p.Marcas.size(); ++j) {
        if (p.Compacta && j % 2) continue;
        const int y = p.Compacta ? b + 14 : (j % 2 ? b + 26 : b + 12);
        s.TextoCen(53 + p.PasoMarcas * int(j), y, FormatoVB(p.Marcas[j], "##0.00"));
    }
    o.ForeColor = s.Color(10);
    s.TextoCen(190, b + (p.Compacta ? 37 : p.TituloPAbajo), p.TituloP);
    if (p.Compacta) {
        s.TextoCen(50, t - 27, p.TituloPa);
        s.TextoCen(330, t - 27, p.TituloRechazo);
    } else {
        s.TextoCen(66, t - 26, p.TituloPa);
        s.TextoCen(314, t - 26, p.TituloRechazo);
    }
}

}  // namespace

void CurvaOC(Salida& s, const PaginaPlan& p, const std::vector<std::pair<double, double>>& puntos) {
    std::vector<QPointF> v;
    v.reserve(puntos.size() + 1);
    v.emplace_back(50, p.Arriba);
    for (const auto& [x, pa] : puntos) {
        const double a = std::clamp(pa, 0.0, 1.0);
        v.emplace_back(50 + 280 * std::clamp(x / p.PMax, 0.0, 1.0), p.Abajo - (p.Abajo - p.Arriba) * a);
    }
    s.O().Polilinea(v, s.Color(10));
}

void TablaPuntosOC(Salida& s, int idioma, const std::array<std::pair<double, double>, 5>& filas) {
    auto T = [&](int item) { return s.Lang.Texto(idioma, item, 30); };
    s.O().Caja(380, 264, 636, 300, 0);
    s.TextoIzq(400, 322, T(12));
    s.TextoIzq(396, 338, T(13));
    s.TextoIzq(515, 322, T(14));
    s.TextoIzq(500, 338, T(15));
    s.TextoIzq(575, 338, T(16));
    const int ys[] = {357, 376, 395, 414, 433};
    for (size_t i = 0; i < 5; ++i) {
        const auto [pc, pa] = filas[i];
        s.TextoDer(450, ys[i], FormatoVB(pc / 100, "##0.000 %"));
        s.TextoDer(550, ys[i], FormatoVB(1 - pa, "##0.0 %"));
        s.TextoDer(620, ys[i], FormatoVB(pa, "##0.0 %"));
    }
}

}  // namespace kstr
