#include "analysis/sampling/Mues105Proc.h"

#include "core/base/Rutinas.h"
#include "core/stats/FactoresCarta.h"
#include "core/stats/TablasEstadisticas.h"
#include "platform/ErrorVB.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {

const char* const kArchivo = "KT105A2N.ZUL";

[[noreturn]] void Corto(const ArchivoDat& f, const EntornoDat& e, int registro) {
    const QString texto = "Mues105. DibujaMues105.\n\nThe table " + f.Ruta() + " holds no record " +
                          QString::number(registro) + " of " + QString::number(kLargo105) + " bytes.";
    if (e.ui) e.ui->Mensaje(texto, mb::Critical);
    throw ErrorInformado(err::TipoNoCoincide, texto, "kstr");
}

QByteArray Registro(const ArchivoDat& f, int r, const EntornoDat& e) {
    QByteArray reg = f.Registro(r, kLargo105);
    if (reg.size() < kLargo105 - 2) Corto(f, e, r);
    return reg;
}

}  // namespace

Tabla105 LeeTabla105(const ArchivoDat& f, const EntornoDat& e) {
    Tabla105 t;
    for (int r = 1; r <= 15; ++r) {
        const QByteArray reg = Registro(f, r, e);
        t.Bordes[size_t(r - 1)] = CampoRegistro(reg, 1, 10);
        for (int k = 0; k < 7; ++k) t.Letras[size_t(r - 1)][size_t(k)] = int(CampoRegistro(reg, 11 + 5 * k, 5));
    }
    const QByteArray aql = Registro(f, 16, e);
    for (int a = 1; a <= 26; ++a) t.AQL[size_t(a - 1)] = float(CampoRegistro(aql, 5 * a - 4, 5));
    (void)Registro(f, 17, e);
    return t;
}

namespace {
// The file open for the whole plan, after the table reader has checked it (and reported a
// missing or damaged file by its name).
ArchivoDat AbreTabla105(const EntornoDat& e) {
    (void)Stat_Tabla105("TM", 1, 1, e);
    return OpenTabla(e.DirParam + kArchivo, e);
}
}  // namespace

Tabla105 LeeTabla105(const EntornoDat& e) { return LeeTabla105(AbreTabla105(e), e); }

QChar LetraCodigo(int numero) {
    static const QString letras = "ABCDEFGHJKLMNPQR";
    return numero >= 1 && numero <= letras.size() ? letras[numero - 1] : QChar('?');
}

Plan105 CalculaPlan105(GrafParmRec& g, const EntornoDat& e) {
    GrafParmRec b = g;
    AjustaPlan105(b);
    const ArchivoDat f = AbreTabla105(e);
    const Tabla105 t = LeeTabla105(f, e);
    Plan105 p;
    p.Lote = b.Lote105;
    p.Nivel = b.Nivel105;
    p.Columna = 26;
    for (int a = 1; a <= 26; ++a)
        if (!(t.AQL[size_t(a - 1)] < b.NCA105)) {
            p.Columna = a;
            break;
        }
    p.AQL = t.AQL[size_t(p.Columna - 1)];
    p.Clase = 1;
    for (int r = 15; r >= 1; --r)
        if (t.Bordes[size_t(r - 1)] < p.Lote) {
            p.Clase = std::min(15, r + 1);
            break;
        }
    p.Letra = t.Letras[size_t(p.Clase - 1)][size_t(Niveles105().indexOf(p.Nivel))];
    if (p.Letra < 1 || p.Letra > 16) {
        const QString texto = "Mues105. DibujaMues105.\n\nThe table " + e.DirParam + kArchivo +
                              " gives no code letter for level " + p.Nivel + " and batch size " +
                              QString::number(p.Lote) + ".";
        if (e.ui) e.ui->Mensaje(texto, mb::Critical);
        throw ErrorInformado(err::TipoNoCoincide, texto, "kstr");
    }
    // Fields of records 17 ("TM") and 17 + letter ("MP"), read as Stat_Tabla105 reads them, from
    // the file already open; the letter's record must be there: a short file is told, not read
    // as zeros.
    p.n = int(std::lround(CampoRegistro(Registro(f, 17, e), 5 * p.Letra - 4, 5)));
    if (p.Lote < p.n) p.n = p.Lote;
    p.c = CampoRegistro(Registro(f, 17 + p.Letra, e), 5 * p.Columna - 4, 5);
    b.NCA105 = p.AQL;
    g.Lote105 = b.Lote105, g.Nivel105 = b.Nivel105, g.NCA105 = b.NCA105;
    return p;
}

Conteo105 CuentaDefectivos(const PasoCampo& paso, const QString& anali) {
    Conteo105 r;
    const bool texto = anali.trimmed() == "D";
    paso([&](const QVariant& v) {
        if (v.isNull() || !v.isValid()) return;
        ++r.Cuenta;
        if (texto) {
            const QString t = v.toString();
            if (!t.isEmpty() && t[0].toUpper() == QChar('R')) r.d += 1;
            return;
        }
        const double x = v.typeId() == QMetaType::QString ? ValNum(v.toString()) : v.toDouble();
        if (x < 0) ++r.Negativos;
        else if (std::isfinite(x)) r.d += x;
    });
    return r;
}

double PaPlan105(int n, double c, double p, float aql) {
    if (!(p > 0)) return 1.0;
    if (c < 0) return 0.0;
    double pa;
    if (aql > 10.0f) {
        pa = boost::math::gamma_q(std::floor(c) + 1, n * p / 100);
    } else {
        const double q = std::min(1.0, p / 100);
        const int ci = int(std::floor(c));
        std::vector<double> coef(size_t(ci) + 1, 0.0);
        bool finito = true;
        for (int b = 1; b <= ci; ++b) finito = finito && std::isfinite(coef[size_t(b)] = Combinaciones(n, b));
        pa = finito ? Stat_PaBinom(n, ci, q, coef) : std::nan("");
        if (!std::isfinite(pa) || pa < -1e-9 || pa > 1 + 1e-9)
            pa = ci >= n ? 1.0 : q >= 1 ? 0.0 : boost::math::cdf(boost::math::binomial(n, q), ci);
    }
    return std::clamp(pa, 0.0, 1.0);
}

ResultadoMues105 EvaluaMues105(const Plan105& plan, const Conteo105& conteo) {
    ResultadoMues105 r;
    r.Plan = plan;
    r.Conteo = conteo;
    r.Rechazado = conteo.d > plan.c;
    // The curve and table depend on n, c and the AQL alone: the window's redraws of the same
    // plan take those of the last drawing.
    struct Ultima {
        int n = -1;
        double c = 0;
        float aql = 0;
        std::vector<std::pair<double, double>> curva;
        std::array<std::pair<double, double>, 5> tabla{};
    };
    thread_local Ultima ultima;
    if (ultima.n == plan.n && ultima.c == plan.c && ultima.aql == plan.AQL) {
        r.Curva = ultima.curva;
        r.Tabla = ultima.tabla;
        return r;
    }
    const double pmax = 8.0 * plan.AQL;
    r.Curva.reserve(281);
    for (int i = 0; i <= 280; ++i) {
        const double p = pmax * i / 280;
        r.Curva.emplace_back(p, PaPlan105(plan.n, plan.c, p, plan.AQL));
    }
    const double veces[] = {0.5, 1, 2, 4, 8};
    for (size_t i = 0; i < 5; ++i) {
        const double p = veces[i] * plan.AQL;
        r.Tabla[i] = {p, PaPlan105(plan.n, plan.c, p, plan.AQL)};
    }
    ultima = {plan.n, plan.c, plan.AQL, r.Curva, r.Tabla};
    return r;
}

void DibujaMues105(Salida& s, const ResultadoMues105& r, const DibujoMues105& d) {
    auto T = [&](int item) { return s.Lang.Texto(d.Idioma, item, 30); };
    const bool c = d.Monitor;
    PaginaPlan p;
    p.Compacta = c;
    p.PanelArriba = c ? 25 : 84;
    p.PanelAbajo = c ? 420 : 470;
    p.Arriba = c ? 32 : 106;
    p.Abajo = c ? 412 : 413;
    p.EjeDerecho = c ? 371 : 360;
    p.PMax = 8.0 * r.Plan.AQL;
    for (int j = 0; j <= 8; ++j) p.Marcas.push_back(j * double(r.Plan.AQL));
    p.TituloP = T(9);
    p.TituloPa = T(c ? 25 : 10);
    p.TituloRechazo = T(c ? 26 : 11);
    p.Encabezado = d.Encabezado;
    struct Fila { int texto, y; QString valor; };
    const Fila filas[] = {
        {c ? 19 : 3, c ? 72 : 99, FormatoVB(r.Plan.Lote, "#####0")},
        {c ? 20 : 4, c ? 108 : 125, r.Plan.Nivel},
        {c ? 21 : 5, c ? 144 : 151, FormatoVB(r.Plan.AQL, "###0.000")},
        {c ? 22 : 6, c ? 180 : 178, FormatoVB(r.Plan.n, "###0")},
        {c ? 23 : 7, c ? 216 : 204, FormatoVB(r.Plan.c, "#0")},
        {c ? 24 : 8, c ? 252 : 230, FormatoVB(r.Conteo.d, "###0")},
    };
    // The curve, the plan's rows and the OC table are the plan's own: kept with the page.
    QStringList clave;
    for (const Fila& f : filas) clave << T(f.texto);
    for (int i = 0; i < 5; ++i) clave << filas[i].valor;
    for (int i = 12; i <= 16; ++i) clave << T(i);
    clave << ClaveNumeros(r.Curva.data(), r.Curva.size() * sizeof r.Curva[0]) << ClaveNumeros(r.Tabla.data(), sizeof r.Tabla);
    p.ClaveFijo = clave.join(QChar(0x1e));
    p.Fijo = [&] {
        CurvaOC(s, p, r.Curva);
        s.O().ForeColor = s.Color(10);
        for (size_t i = 0; i < std::size(filas); ++i) {
            s.TextoIzq(390, filas[i].y, T(filas[i].texto));
            if (i < 5) s.TextoDer(628, filas[i].y, filas[i].valor);
        }
        if (!c) TablaPuntosOC(s, d.Idioma, r.Tabla);
    };
    DibujaPaginaPlan(s, p);

    // The sample's own: the count of defectives and the verdict.
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(10);
    s.TextoDer(628, filas[5].y, filas[5].valor);
    o.ForeColor = s.Color(4);
    s.TextoIzq(390, c ? 336 : 276, T(c ? (r.Rechazado ? 27 : 28) : (r.Rechazado ? 17 : 18)));
    o.ForeColor = s.Color(10);
}

}  // namespace kstr
