#include "analysis/sampling/Mues1916Proc.h"

#include "core/base/Rutinas.h"
#include "core/stats/Divide.h"
#include "platform/ErrorVB.h"

#include <algorithm>
#include <cmath>

namespace kstr {

namespace {

const char* const kArchivo = "KT1916.ZUL";

[[noreturn]] void Informa(const EntornoDat& e, const QString& que) {
    const QString texto = "Mues1916. DibujaMues1916.\n\n" + que;
    if (e.ui) e.ui->Mensaje(texto, mb::Critical);
    throw ErrorInformado(err::TipoNoCoincide, texto, "kstr");
}

// Field of column j (0 = R .. 8 = T) of a record.
double Campo(const QByteArray& reg, int j) { return CampoRegistro(reg, 11 + 5 * j, 5); }

}  // namespace

double Rango1916(int nivel) {
    static const double w[] = {30, 15, 5, 2.5, 1, 0.4, 0.15};
    return w[std::clamp(nivel, 1, 7) - 1];
}

Plan1916 CalculaPlan1916(GrafParmRec& g, bool variables, const EntornoDat& e) {
    GrafParmRec b = g;
    AjustaPlan1916(b, true);
    const ArchivoDat f = OpenTabla(e.DirParam + kArchivo, e);
    auto registro = [&](int r) {
        QByteArray reg = f.Registro(r, kLargo1916);
        if (reg.size() < kLargo1916 - 2)
            Informa(e, "The table " + f.Ruta() + " holds no record " + QString::number(r) + " of " +
                           QString::number(kLargo1916) + " bytes.");
        return reg;
    };
    std::array<QByteArray, 31> regs;
    for (int r = 1; r <= (variables ? 31 : 16); ++r) regs[size_t(r - 1)] = registro(r);
    Plan1916 p;
    p.Lote = b.Lote1916;
    p.Nivel = b.NivelVerif1916;
    p.Etapa = b.Etapa1916;
    p.Clase = 1;
    for (int r = 11; r >= 1; --r)
        if (CampoRegistro(regs[size_t(r - 1)], 1, 10) < p.Lote) {
            p.Clase = std::min(11, r + 1);
            break;
        }
    p.Letra = int(Campo(regs[size_t(p.Clase - 1)], p.Nivel));
    if (p.Letra < 1 || p.Letra > 5)
        Informa(e, "The table " + f.Ruta() + " gives no code letter for verification level " +
                       QString::number(p.Nivel) + " and batch size " + QString::number(p.Lote) + ".");
    p.Columna = p.Etapa == "A" ? p.Nivel + 1 : p.Etapa == "R" ? p.Nivel - 1 : p.Nivel;
    p.nAtributos = int(std::lround(Campo(regs[size_t(10 + p.Letra)], p.Columna)));
    p.n = p.nAtributos;
    if (variables) {
        p.n = int(std::lround(Campo(regs[size_t(15 + p.Letra)], p.Columna)));
        p.k = Campo(regs[size_t(20 + p.Letra)], p.Nivel);
        p.F = Campo(regs[size_t(25 + p.Letra)], p.Nivel);
    }
    if (p.n < 1 || p.nAtributos < 1)
        Informa(e, "The table " + f.Ruta() + " gives no sample size for code letter " +
                       QString(QChar('A' + p.Letra - 1)) + " in column " + QString::number(p.Columna) + ".");
    p.n = std::min<int32_t>(p.n, p.Lote);
    p.nAtributos = std::min<int32_t>(p.nAtributos, p.Lote);
    p.w = Rango1916(p.Nivel);
    g.Lote1916 = b.Lote1916, g.NivelVerif1916 = b.NivelVerif1916, g.Etapa1916 = b.Etapa1916;
    return p;
}

std::vector<std::pair<double, double>> CurvaCero(int n, double w) {
    std::vector<std::pair<double, double>> c;
    c.reserve(281);
    for (int i = 0; i <= 280; ++i) {
        const double p = w * i / 280;
        c.emplace_back(p, std::pow(std::clamp(1 - p / 100, 0.0, 1.0), n));
    }
    return c;
}

ResultadoMues1916Atr EvaluaMues1916Atr(const Plan1916& plan, const Conteo105& conteo) {
    ResultadoMues1916Atr r;
    r.Plan = plan;
    r.Conteo = conteo;
    r.Rechazado = conteo.d > 0;
    r.Curva = CurvaCero(plan.n, plan.w);
    const double veces[] = {0.125, 0.25, 0.5, 1, 2};
    for (size_t i = 0; i < 5; ++i) {
        const double p = veces[i] * plan.w;
        r.Tabla[i] = {p, std::pow(std::clamp(1 - p / 100, 0.0, 1.0), plan.n)};
    }
    return r;
}

long CuentaFuera(const PasoCampo& paso, int n, const QString& tipoLimite, double L, double U) {
    const QString k = tipoLimite.trimmed();
    long leidos = 0, fuera = 0;
    paso([&](const QVariant& v) {
        if (leidos >= n || v.isNull() || !v.isValid()) return;
        ++leidos;
        const double x = v.typeId() == QMetaType::QString ? ValNum(v.toString()) : v.toDouble();
        if (((k == "S" || k == "B") && x > U) || ((k == "I" || k == "B") && x < L)) ++fuera;
    });
    return fuera;
}

ResultadoMues1916Var EvaluaMues1916Var(const Plan1916& plan, const Muestra414& m, long fuera,
                                       const QString& tipoLimite, double L, double U) {
    ResultadoMues1916Var r;
    r.Plan = plan;
    r.Muestra = m;
    r.Tipo = tipoLimite.trimmed();
    r.L = L, r.U = U;
    r.Fuera = fuera;
    r.Criterio1 = fuera == 0;
    if (r.Tipo == "S" || r.Tipo == "B") r.QU = (U - m.Media) / m.S;
    if (r.Tipo == "I" || r.Tipo == "B") r.QL = (m.Media - L) / m.S;
    if (r.Tipo == "S") r.Criterio2 = r.QU >= plan.k;
    else if (r.Tipo == "I") r.Criterio2 = r.QL >= plan.k;
    else if (r.Tipo == "B") r.Criterio2 = r.QU >= plan.k && r.QL >= plan.k;
    if (r.Tipo == "B") {
        r.Razon = Divide(m.S, U - L);
        r.Criterio3 = r.Razon <= plan.F;
    }
    r.Rechazado = !(r.Criterio1 && r.Criterio2 && (r.Tipo != "B" || r.Criterio3));
    r.Curva = CurvaCero(plan.nAtributos, plan.w);
    return r;
}

void FaltanMues1916(Salida& s, int idioma, int n, long cuenta) {
    s.O().ForeColor = 0;
    s.TextoIzq(0, 0, s.Lang.Texto(idioma, 1, 55) + QString::number(n) + "\n" + s.Lang.Texto(idioma, 2, 55) +
                         QString::number(n - cuenta));
}

namespace {

// The page of both kinds: p axis of 10 marks over 0..w.
PaginaPlan Pagina1916(const Plan1916& plan, bool compacta, int panelArriba, int panelAbajo, int ejeCompacto,
                      const std::function<QString(int, int)>& T, const std::function<void()>& encabezado,
                      bool atributos) {
    PaginaPlan p;
    p.Compacta = compacta;
    p.PanelArriba = panelArriba;
    p.PanelAbajo = panelAbajo;
    p.Arriba = compacta ? 32 : 106;
    p.Abajo = compacta ? 412 : 413;
    p.EjeDerecho = compacta ? ejeCompacto : 360;
    p.PMax = plan.w;
    p.DivisionesX = 10;
    p.PasoMarcas = 28;
    p.TituloPAbajo = 44;
    for (int i = 0; i <= 10; ++i) p.Marcas.push_back(i / 10.0 * plan.w);
    // Axis titles: table 30 for the attributes page, 31 for the variables one.
    const int tabla = atributos ? 30 : 31;
    p.TituloP = T(atributos ? 9 : 17, tabla);
    p.TituloPa = T(atributos ? (compacta ? 25 : 10) : (compacta ? 34 : 18), tabla);
    p.TituloRechazo = T(atributos ? (compacta ? 26 : 11) : (compacta ? 35 : 19), tabla);
    p.Encabezado = encabezado;
    return p;
}

QString TextoEtapa(const QString& etapa, bool compacta, const std::function<QString(int, int)>& T) {
    const int i = etapa == "A" ? 1 : etapa == "R" ? 2 : 0;
    return T((compacta ? 32 : 29) + i, 55);
}

struct Fila {
    int texto, y;
    QString valor;
};

// The curve, every row's text and the first `delPlan` rows' values are the plan's own: drawn
// and kept with the page; the other values are the sample's.
void FijoDePagina(Salida& s, PaginaPlan& p, const std::function<QString(int, int)>& T, const std::vector<Fila>& filas,
                  size_t delPlan, const std::vector<std::pair<double, double>>& curva, const std::function<void()>& mas,
                  const QStringList& masClave) {
    QStringList clave;
    for (const Fila& f : filas) clave << T(f.texto, 55);
    for (size_t i = 0; i < delPlan && i < filas.size(); ++i) clave << filas[i].valor;
    clave << ClaveNumeros(curva.data(), curva.size() * sizeof curva[0]) << masClave;
    p.ClaveFijo = clave.join(QChar(0x1e));
    p.Fijo = [&s, &p, T, &filas, delPlan, &curva, mas] {
        CurvaOC(s, p, curva);
        s.O().ForeColor = s.Color(10);
        for (size_t i = 0; i < filas.size(); ++i) {
            s.TextoIzq(390, filas[i].y, T(filas[i].texto, 55));
            if (i < delPlan) s.TextoDer(628, filas[i].y, filas[i].valor);
        }
        if (mas) mas();
    };
}

void ValoresDeMuestra(Salida& s, const std::vector<Fila>& filas, size_t delPlan) {
    s.O().ForeColor = s.Color(10);
    for (size_t i = delPlan; i < filas.size(); ++i) s.TextoDer(628, filas[i].y, filas[i].valor);
}

}  // namespace

void DibujaMues1916Atr(Salida& s, const ResultadoMues1916Atr& r, const DibujoMues1916& d) {
    const auto T = [&](int item, int tabla) { return s.Lang.Texto(d.Idioma, item, tabla); };
    const bool c = d.Monitor;
    PaginaPlan p = Pagina1916(r.Plan, c, c ? 25 : 84, c ? 420 : 470, 371, T, d.Encabezado, true);
    const std::vector<Fila> filas{{3, c ? 72 : 99, FormatoVB(r.Plan.Lote, "#####0")},
                                  {4, c ? 108 : 125, FormatoVB(r.Plan.Nivel, "0")},
                                  {5, c ? 144 : 151, TextoEtapa(r.Plan.Etapa, c, T)},
                                  {6, c ? 180 : 177, FormatoVB(r.Plan.n, "###0")},
                                  {7, c ? 216 : 203, FormatoVB(0, "#0")},
                                  {8, c ? 252 : 229, FormatoVB(r.Conteo.d, "###0")}};
    QStringList tabla;
    if (!c) {
        for (int i = 12; i <= 16; ++i) tabla << T(i, 30);
        tabla << ClaveNumeros(r.Tabla.data(), sizeof r.Tabla);
    }
    FijoDePagina(s, p, T, filas, 5, r.Curva, c ? std::function<void()>() : [&] { TablaPuntosOC(s, d.Idioma, r.Tabla); },
                 tabla);
    DibujaPaginaPlan(s, p);
    ValoresDeMuestra(s, filas, 5);
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(4);
    s.TextoIzq(390, c ? 336 : 276, T(r.Rechazado ? 17 : 18, 55));
    o.ForeColor = s.Color(10);
}

void DibujaMues1916Var(Salida& s, const ResultadoMues1916Var& r, const DibujoMues1916& d) {
    const auto T = [&](int item, int tabla) { return s.Lang.Texto(d.Idioma, item, tabla); };
    const bool c = d.Monitor;
    PaginaPlan p = Pagina1916(r.Plan, c, c ? 12 : 84, 470, 358, T, d.Encabezado, false);
    const QString f = d.Formato.trimmed().isEmpty() ? QStringLiteral("######0.000") : d.Formato;
    auto cumple = [&](bool b) { return T(b ? 16 : 15, 55); };
    std::vector<Fila> filas{
        {3, c ? 30 : 101, FormatoVB(r.Plan.Lote, "#####0")},
        {4, c ? 58 : 125, FormatoVB(r.Plan.Nivel, "0")},
        {5, c ? 86 : 149, TextoEtapa(r.Plan.Etapa, false, T)},
        {6, c ? 114 : 173, FormatoVB(r.Plan.n, "###0")},
        {35, c ? 142 : 197, FormatoVB(r.Plan.k, "#0.000")},
        {36, c ? 170 : 221, FormatoVB(r.Plan.F, "#0.000")},
        {37, c ? 212 : 252, FormatoVB(r.L, f)},
        {38, c ? 240 : 276, FormatoVB(r.U, f)},
        {39, c ? 268 : 300, FormatoVB(r.Muestra.Media, f)},
        {40, c ? 296 : 324, FormatoVB(r.Muestra.S, f)},
        {41, c ? 337 : 355, QString::number(r.Fuera) + "  " + cumple(r.Fuera == 0)},
    };
    const bool conIndice = r.Tipo == "S" || r.Tipo == "I" || r.Tipo == "B";
    const double q = r.Tipo == "S" ? r.QU : r.Tipo == "I" ? r.QL : std::min(r.QU, r.QL);
    filas.push_back({42, c ? 365 : 379, conIndice ? FormatoVB(q, "#0.000  ") + cumple(r.Criterio2) : QString()});
    filas.push_back({43, c ? 393 : 403, r.Tipo == "B" ? FormatoVB(r.Razon, "#0.000  ") + cumple(r.Criterio3) : QString()});
    FijoDePagina(s, p, T, filas, 8, r.Curva, c ? std::function<void()>() : [&] { s.O().Linea(380, 430, 636, 430, 0); },
                 {QString::number(c)});
    DibujaPaginaPlan(s, p);
    ValoresDeMuestra(s, filas, 8);
    ObjSalida& o = s.O();
    o.ForeColor = s.Color(4);
    s.TextoIzq(390, c ? 437 : 442, T(r.Rechazado ? 17 : 18, 55));
    o.ForeColor = s.Color(10);
}

}  // namespace kstr
