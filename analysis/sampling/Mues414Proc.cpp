#include "analysis/sampling/Mues414Proc.h"

#include "core/base/Rutinas.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ErrorVB.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kstr {

namespace {

// What differs between the MIL-STD-414 and ANSI Z1.9 plan files.
struct FormaTabla {
    const char* Archivo;
    const char* Rutina;
    int Largo, Clases, AQLs, Letras;
    double (*Lee)(const QString&, int, int, const EntornoDat&);
};
const FormaTabla k414{"KT414B3.ZUL", "Mues414. DibujaMues414.", kLargo414B3, 17, 14, 16, &Stat_Tabla414B3};
const FormaTabla kZ19{"KTZ19B3.ZUL", "MuesZ19. DibujaMuesZ19.", kLargoZ19B3, 16, 11, 14, &Stat_TablaZ19B3};

[[noreturn]] void Informa(const FormaTabla& t, const EntornoDat& e, const QString& que) {
    const QString texto = QString(t.Rutina) + "\n\n" + que;
    if (e.ui) e.ui->Mensaje(texto, mb::Critical);
    throw ErrorInformado(err::TipoNoCoincide, texto, "kstr");
}

// The plan of a batch size, level (index in the level list) and AQL column chooser; records
// are those of the file's layout: classes, AQLs, then sample sizes and M per letter.
Plan414 LeePlan(const FormaTabla& t, int32_t lote, const QString& nivel, int indiceNivel,
                const std::function<int(const std::vector<float>&)>& columna, const EntornoDat& e) {
    (void)t.Lee("TM", 1, 1, e);   // reports a missing or damaged file by its name
    const ArchivoDat f = OpenTabla(e.DirParam + t.Archivo, e);
    auto registro = [&](int r) {
        QByteArray reg = f.Registro(r, t.Largo);
        if (reg.size() < t.Largo - 2)
            Informa(t, e, "The table " + f.Ruta() + " holds no record " + QString::number(r) + " of " +
                              QString::number(t.Largo) + " bytes.");
        return reg;
    };
    std::vector<double> bordes;
    std::vector<int> letras;
    for (int r = 1; r <= t.Clases; ++r) {
        const QByteArray reg = registro(r);
        bordes.push_back(CampoRegistro(reg, 1, 10));
        letras.push_back(int(CampoRegistro(reg, 11 + 5 * indiceNivel, 5)));
    }
    const QByteArray aql = registro(t.Clases + 1);
    std::vector<float> aqls;
    for (int a = 1; a <= t.AQLs; ++a) aqls.push_back(float(CampoRegistro(aql, 6 * a - 5, 6)));
    Plan414 p;
    p.Lote = lote;
    p.Nivel = nivel;
    p.Columna = columna(aqls);
    p.AQL = aqls[size_t(p.Columna - 1)];
    p.Clase = 1;
    for (int r = t.Clases; r >= 1; --r)
        if (bordes[size_t(r - 1)] < p.Lote) {
            p.Clase = std::min(t.Clases, r + 1);
            break;
        }
    p.Letra = letras[size_t(p.Clase - 1)];
    if (p.Letra < 1 || p.Letra > t.Letras)
        Informa(t, e, "The table " + e.DirParam + t.Archivo + " gives no code letter for level " + p.Nivel +
                          " and batch size " + QString::number(p.Lote) + ".");
    p.n = int(std::lround(CampoRegistro(registro(t.Clases + 1 + p.Letra), 6 * p.Columna - 5, 6)));
    if (p.Lote < p.n) p.n = p.Lote;
    p.M = CampoRegistro(registro(t.Clases + 1 + t.Letras + p.Letra), 6 * p.Columna - 5, 6);
    return p;
}

}  // namespace

Plan414 CalculaPlan414(GrafParmRec& g, const EntornoDat& e) {
    GrafParmRec b = g;
    AjustaPlan414(b);
    const Plan414 p = LeePlan(k414, b.Lote414, b.Nivel414, int(Niveles414().indexOf(b.Nivel414)),
                              [&b](const std::vector<float>& aqls) {
                                  for (size_t a = 0; a < aqls.size(); ++a)
                                      if (!(aqls[a] < b.NCA414)) return int(a) + 1;
                                  return int(aqls.size());
                              },
                              e);
    g.Lote414 = b.Lote414, g.Nivel414 = b.Nivel414, g.NCA414 = p.AQL;
    return p;
}

int ColumnaZ19(float aql) {
    static const float bordes[] = {0.109f, 0.164f, 0.279f, 0.439f, 0.699f, 1.09f, 1.64f, 2.79f, 4.39f, 6.99f};
    for (int a = 0; a < 10; ++a)
        if (!(aql > bordes[a])) return a + 1;
    return 11;
}

Plan414 CalculaPlanZ19(GrafParmRec& g, const EntornoDat& e) {
    GrafParmRec b = g;
    AjustaPlanZ19(b, true);
    const Plan414 p = LeePlan(kZ19, b.LoteZ19, b.NivelZ19, int(NivelesZ19().indexOf(b.NivelZ19)),
                              [&b](const std::vector<float>&) { return ColumnaZ19(b.NCAZ19); }, e);
    g.LoteZ19 = b.LoteZ19, g.NivelZ19 = b.NivelZ19, g.NCAZ19 = p.AQL;
    return p;
}

Muestra414 MuestraVariables(const PasoCampo& paso, int n) {
    std::vector<double> x;
    x.reserve(size_t(std::max(0, n)));
    paso([&](const QVariant& v) {
        if (int(x.size()) >= n || v.isNull() || !v.isValid()) return;
        x.push_back(v.typeId() == QMetaType::QString ? ValNum(v.toString()) : v.toDouble());
    });
    Muestra414 m;
    m.Cuenta = long(x.size());
    if (n < 1 || m.Cuenta < n) return m;
    double suma = 0;
    for (double v : x) suma += v;
    m.Media = suma / n;
    double sc = 0;
    for (double v : x) sc += (v - m.Media) * (v - m.Media);
    m.S = n > 1 ? std::sqrt(sc / (n - 1)) : 0;
    if (m.S == 0) m.S = 1e-12;
    return m;
}

ResultadoMues414 EvaluaMues414(const Plan414& plan, const Muestra414& m, const QString& tipoLimite, double L,
                               double U, const Estimador414& estima, const EntornoDat& e, int filas) {
    ResultadoMues414 r;
    r.Plan = plan;
    r.Muestra = m;
    r.L = L, r.U = U;
    const QString k = tipoLimite.trimmed();
    if (k == "S" || k == "B") {
        r.QU = (U - m.Media) / m.S;
        r.pU = estima(r.QU, plan.Letra);
    }
    if (k == "I" || k == "B") {
        r.QL = (m.Media - L) / m.S;
        r.pL = estima(r.QL, plan.Letra);
    }
    r.p = r.pU + r.pL;
    r.Rechazado = r.p > plan.M;
    // OC curve: k = z_M, and for each Pa the percent defective with that acceptance.
    const TablaNormal t = TablaNormal::De(AbreKTacnt(e));   // about 600 lookups
    const double zM = Stat_ZdeArea(0.5 - plan.M / 100, t);
    const double n = std::max(1, plan.n);
    const double sigma = std::sqrt(1 / n + zM * zM / (2 * n));
    const double pmax = 8.0 * plan.AQL;
    for (int y = 0; y <= filas; ++y) {
        const double pa = double(y) / filas;
        const double zPa = pa < 0.5 ? Stat_ZdeArea(0.5 - pa, t) : -Stat_ZdeArea(pa - 0.5, t);
        const double z = zM - zPa * sigma;
        const double pc = 100 * (z >= 0 ? 0.5 - Stat_AreaZ(z, t) : 0.5 + Stat_AreaZ(-z, t));
        if (pc < pmax) r.Curva.emplace_back(pc, pa);
    }
    return r;
}

void FaltanMues414(Salida& s, int idioma, int n, long cuenta) {
    s.O().ForeColor = 0;
    s.TextoIzq(0, 0, s.Lang.Texto(idioma, 1, 31) + QString::number(n) + "\n" + s.Lang.Texto(idioma, 2, 31) +
                         QString::number(n - cuenta));
}

void DibujaMues414(Salida& s, const ResultadoMues414& r, const DibujoMues414& d) {
    auto T = [&](int item) { return s.Lang.Texto(d.Idioma, item, 31); };
    const bool c = d.Monitor;
    PaginaPlan p;
    p.Compacta = c;
    p.PanelArriba = c ? 12 : 86;
    p.PanelAbajo = c ? 470 : 469;
    p.Arriba = c ? 32 : 106;
    p.Abajo = c ? 412 : 413;
    p.EjeDerecho = c ? 371 : 360;
    p.PMax = 8.0 * r.Plan.AQL;
    for (int j = 0; j <= 8; ++j) p.Marcas.push_back(j * double(r.Plan.AQL));
    p.TituloP = T(17);
    p.TituloPa = T(c ? 34 : 18);
    p.TituloRechazo = T(c ? 35 : 19);
    p.Encabezado = d.Encabezado;
    const QString f = d.Formato.trimmed().isEmpty() ? QStringLiteral("######0.000") : d.Formato;
    struct Fila { int texto, y; QString valor; };
    const Fila filas[] = {
        {c ? 20 : 3, c ? 25 : 121, FormatoVB(r.Plan.Lote, "#####0")},
        {c ? 21 : 4, c ? 56 : 142, r.Plan.Nivel},
        {c ? 22 : 5, c ? 87 : 163, FormatoVB(r.Plan.AQL, "###0.000")},
        {c ? 23 : 6, c ? 118 : 184, FormatoVB(r.Plan.n, "###0")},
        {c ? 24 : 7, c ? 149 : 205, FormatoVB(r.Plan.M, "##0.000")},
        {c ? 25 : 8, c ? 180 : 236, FormatoVB(r.L, f)},
        {c ? 26 : 9, c ? 211 : 257, FormatoVB(r.U, f)},
        {c ? 27 : 10, c ? 242 : 278, FormatoVB(r.Muestra.Media, f)},
        {c ? 28 : 11, c ? 273 : 299, FormatoVB(r.Muestra.S, f)},
        {c ? 29 : 12, c ? 304 : 329, FormatoVB(r.pU, "###0.000")},
        {c ? 30 : 13, c ? 335 : 350, FormatoVB(r.pL, "###0.000")},
        {c ? 31 : 14, c ? 366 : 371, FormatoVB(r.p, "###0.000")},
    };
    constexpr size_t kDelPlan = 7;   // rows of the plan and the limits; the rest are the sample's
    // The curve, the rows' texts and the plan's values are the plan's own: kept with the page.
    QStringList clave;
    for (const Fila& x : filas) clave << T(x.texto);
    for (size_t i = 0; i < kDelPlan; ++i) clave << filas[i].valor;
    clave << ClaveNumeros(r.Curva.data(), r.Curva.size() * sizeof r.Curva[0]);
    p.ClaveFijo = clave.join(QChar(0x1e));
    p.Fijo = [&] {
        std::vector<QPointF> v;
        for (const auto& [pc, pa] : r.Curva) {
            const double x = 50 + 280 * pc / p.PMax;
            if (x < 330) v.emplace_back(x, p.Abajo - (p.Abajo - p.Arriba) * pa);
        }
        if (v.size() == 1) s.O().Polilinea({v[0], v[0]}, s.Color(10));
        else if (v.size() > 1) s.O().Polilinea(v, s.Color(10));
        s.O().ForeColor = s.Color(10);
        for (size_t i = 0; i < std::size(filas); ++i) {
            s.TextoIzq(390, filas[i].y, T(filas[i].texto));
            if (i < kDelPlan) s.TextoDer(628, filas[i].y, filas[i].valor);
        }
    };
    DibujaPaginaPlan(s, p);

    ObjSalida& o = s.O();
    o.ForeColor = s.Color(10);
    for (size_t i = kDelPlan; i < std::size(filas); ++i) s.TextoDer(628, filas[i].y, filas[i].valor);
    o.ForeColor = s.Color(4);
    s.TextoIzq(390, c ? 432 : 420, T(c ? (r.Rechazado ? 32 : 33) : (r.Rechazado ? 15 : 16)));
    o.ForeColor = s.Color(10);
}

}  // namespace kstr
