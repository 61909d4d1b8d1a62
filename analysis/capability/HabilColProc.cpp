#include "analysis/capability/HabilColProc.h"

#include "core/base/Rutinas.h"
#include "core/db/BaseDatos.h"
#include "core/db/LecturaCatalogo.h"
#include "core/sheet/AlmacenHoja.h"
#include "core/db/Dialecto.h"
#include "core/sheet/ColumnaCarac.h"
#include "core/sheet/FiltroHoja.h"
#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/MarcasBitacora.h"
#include "core/sheet/RangoAnalisis.h"
#include "core/sheet/RecorridoAlcance.h"
#include "core/stats/Divide.h"
#include "core/stats/FactoresCarta.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"

#include <cmath>
#include <vector>

namespace kstr {

namespace {

const QString kLugarDeta = QStringLiteral("HabilCol. HabiliProcDeta.");

// The excuse of an out-of-limit point: "CAP" in the text in parentheses of the column's
// entry in the row's log text.
bool Excusado(const QVariant& bitacora, const QString& clave) {
    return !bitacora.isNull() && BitacoraParen(bitacora.toString(), clave).contains(QLatin1String("CAP"));
}

void Prueba(SumasHabil& a, const LimitesHabil& l, const QVariant& bitacora) {
    if (!Excusado(bitacora, l.Clave)) a.FueraControl = true;
}

}  // namespace

int ClaseIndice(double x) {
    if (x >= 1.33) return 1;
    if (x >= 1) return 2;
    if (x >= 0.67) return 3;
    if (x >= 0) return 4;
    return 5;
}

uint32_t ColorClase(int c) {
    static const uint32_t colores[kClasesHabil + 1] = {0,
                                                       RGBVB(0, 128, 0),
                                                       RGBVB(0, 255, 0),
                                                       RGBVB(255, 255, 0),
                                                       RGBVB(255, 0, 0),
                                                       RGBVB(128, 0, 0),
                                                       RGBVB(0, 0, 128),
                                                       RGBVB(255, 255, 255)};
    return c >= 1 && c <= kClasesHabil ? colores[c] : 0;
}

PeriodosHabil PeriodosDe(const SeleDataRec& s) {
    PeriodosHabil p;
    p[1] = {s.FechaIni.date(), s.FechaFin.date()};
    p[2] = {s.FechaIni2.date(), s.FechaFin2.date()};
    p[3] = {s.FechaIni3.date(), s.FechaFin3.date()};
    return p;
}

void AcumulaHabil(SumasHabil& a, const LimitesHabil& l, const QVariant& bitacora, const QVariant& valor) {
    if (!bitacora.isNull() && TieneMarca(bitacora.toString(), "*" + l.Clave)) a.FueraControl = false;
    if (valor.isNull()) return;
    const double x = NumeroValor(valor);
    a.n += 1;
    a.Suma += x;
    a.Cuadrados += x * x;
    const int s = std::max(1, l.TSubG);
    if (s == 1) {
        if (x > l.LSC || x < l.LIC) Prueba(a, l, bitacora);
        a.k += 1;
        if (a.k >= 2) {
            const double r = std::abs(a.Anterior - x);
            a.SumaRangos += r;
            if (r > l.LSR || r < l.LIR) Prueba(a, l, bitacora);
        }
        a.Anterior = x;
        return;
    }
    a.SumaSubgrupo += x;
    a.Minimo = std::min(a.Minimo, x);
    a.Maximo = std::max(a.Maximo, x);
    if (a.n % s != 0) return;
    a.k += 1;
    const double r = a.Maximo - a.Minimo;
    a.SumaRangos += r;
    const double media = a.SumaSubgrupo / s;
    if (media > l.LSC || media < l.LIC) Prueba(a, l, bitacora);
    if (r > l.LSR || r < l.LIR) Prueba(a, l, bitacora);
    a.Minimo = 1e38, a.Maximo = -1e38, a.SumaSubgrupo = 0;
}

OpcionesHabil OpcionesHabil::De(const GrafParmRec& g) {
    OpcionesHabil o;
    o.MinDatos = g.MinimoHab;
    o.FueraCtrl = g.HabFuera != 0;
    const QString base = g.IndiceHab.trimmed().toUpper();
    o.Global = base == "PP" || base == "1/PP";
    for (size_t i = 1; i <= 3; ++i) o.Criticidad[i] = g.NivelCritico[i] != 0;
    return o;
}

ClasesHabil ClasificaHabil(const SumasHabil& a, const LimitesHabil& l, const OpcionesHabil& o) {
    ClasesHabil c;
    const QChar k = l.Limite;
    const bool dos = k == 'B', uno = k == 'S' || k == 'I';
    if (a.n < o.MinDatos) {
        if (dos) c.Cp = 6;
        if (dos || uno) c.Cpk = 6;
        return c;
    }
    if (o.FueraCtrl && a.FueraControl) {
        c.Cp = c.Cpk = 7;
        return c;
    }
    const double n = double(a.n);
    const double media = Divide(a.Suma, n);
    double sigma = 0;
    if (o.Global) {
        const double v = Divide(a.Cuadrados - Divide(a.Suma * a.Suma, n), n - 1);
        sigma = v > 0 ? std::sqrt(v) : 0;
    } else if (a.k > 0) {
        const int s = std::max(1, l.TSubG);
        const double rMedio = Divide(a.SumaRangos, s == 1 ? double(a.k - 1) : double(a.k));
        sigma = rMedio / Stat_d2f(s);
    }
    if (dos) {
        const double zU = Divide(l.LSE - media, sigma), zL = Divide(media - l.LIE, sigma);
        c.ValorCp = Divide(l.LSE - l.LIE, 6 * sigma);
        c.ValorCpk = std::abs(zL) >= std::abs(zU) ? zU / 3 : zL / 3;
    } else if (k == 'S') {
        c.ValorCpk = Divide(l.LSE - media, sigma) / 3;
    } else if (k == 'I') {
        c.ValorCpk = Divide(media - l.LIE, sigma) / 3;
    } else {
        return c;
    }
    if (dos) c.Cp = ClaseIndice(c.ValorCp);
    c.Cpk = ClaseIndice(c.ValorCpk);
    return c;
}

void CuentaHabil(ResultadoHabil& r, int p, const ClasesHabil& c, const QString& linea, const QString& textoFuera) {
    auto cuenta = [&](ResultadoHabil::Cuentas& cu, ResultadoHabil::Detalles& de, int clase, double valor) {
        if (clase < 1 || clase > kClasesHabil) return;
        cu[size_t(p)][size_t(clase)] += 1;
        const QString cola = clase <= 5 ? FormatoVB(valor, "##0.000") : clase == 7 ? textoFuera : QString();
        de[size_t(p)][size_t(clase)] += linea + cola + "\r\n";
    };
    cuenta(r.CuentaCp, r.DetalleCp, c.Cp, c.ValorCp);
    cuenta(r.CuentaCpk, r.DetalleCpk, c.Cpk, c.ValorCpk);
}

// ---------------------------------------------------------------------------------------
// The walk

namespace {

// The capability's work on each sheet of the walk.
struct VisitaHabil : VisitaAlcance {
    const EntornoHabil& e;
    ResultadoHabil& r;
    OpcionesHabil o;

    VisitaHabil(const EntornoHabil& en, ResultadoHabil& res) : e(en), r(res), o(OpcionesHabil::De(*en.GrafParm)) {}

    QString T(int item, int tabla) const { return e.Hoja.T(item, tabla); }
    void Avance(const QString& t) const {
        if (e.Avance) e.Avance(t);
    }

    bool Formato(const QString& formato, EstadoHoja&, int columnas) override {
        r.HayFormato = true;
        if (columnas > 0) return true;
        e.Hoja.ui->Mensaje(T(41, 0) + " " + formato + "\n" + T(36, 0), mb::Exclamation);
        return false;
    }

    void Hoja(HojaRecorrida& w) override {
        ++r.Hojas;
        const EstadoHoja& hoja = w.Hoja;
        // The chosen numeric columns, in column order.
        const QString elegidas = NombresColumnas(e.SeleData->Columnas, hoja);
        std::vector<int> cols;
        QStringList nombres;
        for (int i = 1; i <= hoja.NumColumnas(); ++i) {
            const ColCarac& c = hoja.Columnas[size_t(i)];
            const QString a = c.Anali.trimmed().toUpper();
            if ((a != "V" && a != "A") || !elegidas.contains("?" + c.Clave + " ")) continue;
            cols.push_back(i);
            nombres << c.Clave.trimmed();
        }
        if (cols.empty()) return;
        const PeriodosHabil periodos = PeriodosDe(*e.SeleData);
        for (int p = 1; p <= kPeriodosHabil; ++p) {
            if (!periodos[size_t(p)].Activo()) continue;
            Avance(T(23, 0) + ".. " + w.Formato + "\\" + w.Maquina + "\\" + w.Producto + "  " +
                   FechaCorta(periodos[size_t(p)].Inicio) + " - " + FechaCorta(periodos[size_t(p)].Fin));
            try {
                Periodo(w, p, periodos[size_t(p)], cols, nombres);
            } catch (const ado::ErrorSinColumna&) {
            } catch (const ado::ErrorNulo&) {
            }
        }
    }

    void Periodo(HojaRecorrida& w, int p, const PeriodoHabil& per, const std::vector<int>& cols,
                 const QStringList& nombres) {
        const EstadoHoja& hoja = w.Hoja;
        const QString tipo = w.Cnx.TipoCnx;
        // The log text and the chosen columns only, by the date index; the filter as a
        // checked condition over the sheet's own columns, its constants bound.
        QString sql = "Select BITACORA";
        for (const QString& n : nombres) sql += "," + CampoSQL(tipo, n);
        sql += " from " + hoja.HojaDatos + " where Fecha >= ? and Fecha <= ?";
        QVariantList params{per.Desde(), per.Hasta()};
        const QString filtro = e.SeleData->Filtro.trimmed();
        if (!filtro.isEmpty()) {
            try {
                const CondicionFiltro f = TraduceFiltro(filtro, ColumnasDeLista(hoja.CamposHoja), tipo);
                sql += " and (" + f.sql + ")";
                params += f.params;
            } catch (const ErrorVB& x) {
                // A filter the sheet cannot take: told once, the sheet's period passed over.
                if (!r.FiltroAvisado) e.Hoja.ui->Mensaje(filtro + "\n" + TextoError(kLugarDeta, x), mb::Exclamation);
                r.FiltroAvisado = true;
                return;
            }
        }
        sql += " order by Fecha,N";
        std::vector<LimitesHabil> lim;
        std::vector<SumasHabil> sumas(cols.size());
        const QDateTime fin = per.Hasta();
        for (int i : cols) {
            const ColCarac& c = hoja.Columnas[size_t(i)];
            LimitesHabil l;
            l.Clave = c.Clave.trimmed();
            const QString k = c.Limit.trimmed().toUpper();
            l.Limite = k.isEmpty() ? QChar(' ') : k[0];
            l.TSubG = std::max<int>(1, c.TSubG);
            l.LSE = LSupE(hoja.TablaSpecs, i, fin), l.LIE = LInfE(hoja.TablaSpecs, i, fin);
            l.LSC = LSupN(hoja.TablaSpecs, i, fin), l.LIC = LInfN(hoja.TablaSpecs, i, fin);
            l.LSR = c.LimSupR, l.LIR = c.LimInfR;
            lim.push_back(l);
        }
        ado::Recordset rs;
        rs.Open(sql, w.Datos, params);
        const int iB = rs.IndiceCampo("BITACORA");
        std::vector<int> iv;
        for (const QString& n : nombres) iv.push_back(rs.IndiceCampo(n));
        const QVariant nulo;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant& b = iB >= 0 ? rs.Value(iB) : nulo;
            for (size_t j = 0; j < cols.size(); ++j) AcumulaHabil(sumas[j], lim[j], b, iv[j] >= 0 ? rs.Value(iv[j]) : nulo);
        }
        rs.Close();
        long total = 0;
        for (const SumasHabil& a : sumas) total += a.n;
        if (total <= 0) return;
        const QString fuera = T(33, 27);
        for (size_t j = 0; j < cols.size(); ++j) {
            const int criti = hoja.Columnas[size_t(cols[j])].Criti;
            if (criti < 1 || criti > 3 || !o.Criticidad[size_t(criti)]) continue;
            const QString linea = w.Formato + "\t" + w.Maquina + "\t" + w.Producto + "\t" + lim[j].Clave + "\t" +
                                  QString::number(sumas[j].n) + "\t";
            CuentaHabil(r, p, ClasificaHabil(sumas[j], lim[j], o), linea, fuera);
        }
    }
};

ResultadoRecorrido Recorre(const QStringList& formatos, const EntornoHabil& e, ResultadoHabil& r) {
    AlcanceRecorrido a;
    a.Hoja = e.Hoja;
    a.Formatos = formatos;
    a.Maquinas = e.Maquinas;
    a.Productos = e.Productos;
    a.Avance = e.Avance;
    VisitaHabil v(e, r);
    return RecorreAlcance(a, v, [&](const QString&, const std::exception& x) {
        e.Hoja.ui->Mensaje(TextoError(kLugarDeta, x), mb::Critical);
    });
}

}  // namespace

void HabiliProcDeta(const QString& formato, const EntornoHabil& e, ResultadoHabil& r) {
    Recorre({formato.trimmed()}, e, r);
}

ResultadoHabil CalculaHabil(const EntornoHabil& e) {
    ResultadoHabil r;
    Recorre(e.Formatos, e, r);
    if (!r.HayFormato) e.Hoja.ui->Mensaje(e.Hoja.T(1, 26), mb::Exclamation);
    return r;
}

// ---------------------------------------------------------------------------------------
// The page

void RectanguloRayado(Salida& s, double x1, double y1, double x2, double y2, uint32_t color, bool borde, int estilo) {
    ObjSalida& o = s.O();
    if (s.Imprimiendo) {
        if (s.ParamImpre.ColorBG) {
            o.CajaLlena(x1, y1, x2, y2, color);
        } else {
            o.FillStyle = estilo;
            o.FillColor = color;
            o.CajaTrama(x1, y1, x2, y2, color);
            o.FillStyle = 1;
        }
    } else if (y1 == y2) {
        o.Linea(x1, y1, x2, y1, color);
    } else {
        const double b = s.GrafParm.Degradado;
        if (b == 0) {
            o.CajaLlena(x1, y1, x2, y2, color);
        } else {
            const int rojo = int(color & 255), verde = int((color >> 8) & 255), azul = int((color >> 16) & 255);
            const double alto = y2 - y1, paso = alto > 0 ? 0.5 : -0.5;
            for (double y = y1; alto > 0 ? y <= y2 : y >= y2; y += paso) {
                auto canal = [&](int c) {
                    double v;
                    if (b < 0) {
                        const double f = (1 + b / 100) + (y2 - y) * Divide(std::abs(b) / 100, alto);
                        v = c * f;
                    } else {
                        const double f = (1 - b / 100) + (y - y1) * Divide(b / 100, alto);
                        v = 255 - (255 - c) * f;
                    }
                    return std::clamp(int(RedondeoVB(v)), 0, 255);
                };
                o.Linea(x1, y, x2, y, RGBVB(canal(rojo), canal(verde), canal(azul)));
            }
        }
    }
    if (borde) o.Caja(x1, y1, x2, y2, 0);
}

void StackBar(Salida& s, const ResultadoHabil::Cuentas& c, int p, double x1, double y1, double x2, double y2) {
    const auto& fila = c[size_t(p)];
    double suma = 0;
    for (int k = 1; k <= kClasesHabil; ++k) suma += fila[size_t(k)];
    double hecho = 0;
    for (int k = 1; k <= kClasesHabil; ++k) {
        const double h = Divide(fila[size_t(k)], suma) * (y2 - y1);
        RectanguloRayado(s, x1, y2 - hecho - h, x2, y2 - hecho, ColorClase(k), true, k);
        hecho += h;
    }
}

namespace {

int IzquierdaBarra(bool cpk, int p) { return (cpk ? 328 : 56) + 80 * p; }

}  // namespace

void DibujaHabil(Salida& s, ResultadoHabil& r, const DibujoHabil& d) {
    ObjSalida& o = s.O();
    for (ResultadoHabil::Cuentas* c : {&r.CuentaCp, &r.CuentaCpk})
        for (auto& fila : *c) {
            fila[0] = 0;
            for (int k = 1; k <= kClasesHabil; ++k) fila[0] += fila[size_t(k)];
        }
    auto T = [&](int item) { return s.Lang.Texto(d.Idioma, item, 47); };
    s.RectanguloDegradado(0, 0, 640, 480, s.Color(0), false);
    if (d.Encabezado) d.Encabezado();

    const int clases = d.FueraCtrl ? kClasesHabil : kClasesHabil - 1;
    for (bool cpk : {false, true}) {
        const int x0 = cpk ? 399 : 127;
        s.MarcoGraf(x0, 97, x0 + 232, 313, 0, 10);
        o.ForeColor = s.Color(15);
        s.EscalaEntera("V", 0, 100, x0 - 5, 102, x0 - 5, 308, 5);
        o.ForeColor = s.Color(15);
        const QString titulo = d.Global ? (cpk ? "Ppk" : "Pp") : (cpk ? "Cpk" : "Cp");
        s.TextoIzq(x0 + 10, 77, titulo);
        for (int c = 1; c <= clases; ++c) {
            const int y = 455 - 14 * c, xs = cpk ? 370 : 98;
            RectanguloRayado(s, xs, y, xs + 20, y + 14, ColorClase(c), true, c);
        }
    }
    o.ForeColor = s.Color(15);
    s.TextoIzq(4, 322, T(1));
    s.TextoIzq(4, 337, T(2));
    for (int c = 1; c <= clases; ++c) s.TextoIzq(4, 455 - 14 * c, T(6 + c));
    s.TextoIzq(4, 459, T(3));

    for (int p = 1; p <= kPeriodosHabil; ++p) {
        const PeriodoHabil& per = d.Periodos[size_t(p)];
        if (!per.Activo()) continue;
        for (bool cpk : {false, true}) {
            const ResultadoHabil::Cuentas& cu = cpk ? r.CuentaCpk : r.CuentaCp;
            const auto& fila = cu[size_t(p)];
            const int L = IzquierdaBarra(cpk, p);
            o.ForeColor = s.Color(15);
            s.TextoDer(L + 60, 322, FechaCorta(per.Inicio));
            s.TextoDer(L + 60, 337, FechaCorta(per.Fin));
            o.Linea(L - 6, 356, L + 64, 356, s.Color(7));
            o.ForeColor = s.Color(15);
            for (int c = 1; c <= clases; ++c) {
                const int y = 455 - 14 * c;
                s.TextoDer(L + 14, y, FormatoVB(fila[size_t(c)], "###0"));
                s.TextoDer(L + 61, y, FormatoVB(Divide(fila[size_t(c)], fila[0]), " ##0.0%"));
            }
            o.Linea(L - 6, 457, L + 64, 457, s.Color(7));
            o.ForeColor = s.Color(15);
            s.TextoDer(L + 14, 459, FormatoVB(fila[0], "###0"));
            s.TextoDer(L + 61, 459, FormatoVB(Divide(fila[0], fila[0]), " ##0.0%"));
            StackBar(s, cu, p, L, 102, L + 55, 308);
        }
    }
}

std::optional<SegmentoHabil> SegmentoEn(const ResultadoHabil& r, double x, double y) {
    if (y < 101 || y > 307) return std::nullopt;
    for (bool cpk : {false, true})
        for (int p = 1; p <= kPeriodosHabil; ++p) {
            const int L = IzquierdaBarra(cpk, p);
            if (x < L || x > L + 54) continue;
            const auto& fila = (cpk ? r.CuentaCpk : r.CuentaCp)[size_t(p)];
            double total = 0;
            for (int c = 1; c <= kClasesHabil; ++c) total += fila[size_t(c)];
            if (total <= 0) return std::nullopt;
            double suma = 0;
            for (int c = 1; c <= kClasesHabil; ++c) {
                if (fila[size_t(c)] <= 0) continue;
                suma += fila[size_t(c)];
                if (y > 307 - suma / total * 206) return SegmentoHabil{cpk, p, c};
            }
            return std::nullopt;
        }
    return std::nullopt;
}

ListaHabil ListaSegmento(const ResultadoHabil& r, const SegmentoHabil& g, const PeriodosHabil& periodos, bool global,
                         const TablaIdioma& lang) {
    const PeriodoHabil& per = periodos[size_t(g.Periodo)];
    const QString indice = QString(global ? "Pp" : "Cp") + (g.Cpk ? "k " : " ");
    ListaHabil l;
    l.Titulo = lang.T(1, 10) + " " + FechaCorta(per.Inicio) + " " + lang.T(2, 10) + " " + FechaCorta(per.Fin) + ". " +
               indice + lang.T(6 + g.Clase, 47);
    const ResultadoHabil::Detalles& d = g.Cpk ? r.DetalleCpk : r.DetalleCp;
    l.Mensaje = lang.T(14, 47) + "\t" + indice + "\r\n" + d[size_t(g.Periodo)][size_t(g.Clase)];
    return l;
}

}  // namespace kstr
