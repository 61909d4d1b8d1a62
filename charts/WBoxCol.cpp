#include "charts/WBoxCol.h"

#include "charts/EstratoPropio.h"
#include "charts/GVarColDibujo.h"
#include "charts/GrVarCol.h"
#include "charts/MarcoGrafica.h"
#include "charts/WBoxColDibujo.h"
#include "core/db/Dialecto.h"
#include "core/sheet/HistoriaLimites.h"

namespace kstr {

QString TextoSinEstratos(const QString& expr, int tsubg) {
    if (tsubg < 5) return "No group on " + expr + " reached 4 elements.";
    return "No group on " + expr + " reached " + QString::number(tsubg) + " elements.";
}

WBoxCol::WBoxCol(KstrContexto& ctx, QWidget* principal, int numero, const QString& tipGra)
    : MarcoBase(ctx, principal, numero, 15, ctx.Lang.T(tipGra == "WBCOL" ? 0 : 3, 59)), TipGra(tipGra) {
    setObjectName("WBoxCol");
}

bool WBoxCol::AbreOpciones() {
    if (!Opciones) return false;
    Opciones(*this);
    return true;
}

void WBoxCol::PaletaBlancoNegro(PaletaRec& p) { p.Color[11] = RGBVB(128, 128, 128); }

namespace {
std::vector<double> NoNulos(const std::vector<std::optional<double>>& v) {
    std::vector<double> r;
    r.reserve(v.size());
    for (const auto& x : v)
        if (x) r.push_back(*x);
    return r;
}
}  // namespace

bool WBoxCol::ComparaConsigo() const {
    return TipGra == "WBEST" && EstratificaPorSiMisma(ctx_.GrafParm, ctx_.Hoja, ColAbs);
}

void WBoxCol::Dibuja(Salida& s) {
    Cajas.clear();
    Nombres.clear();
    Rejilla = {};
    if (TipGra == "WBEST") {
        const QString a = Columna().Anali.trimmed();
        if (a != "V" && a != "A") {
            s.O().ForeColor = 0;
            s.O().Imprime(Columna().Clave.trimmed() + ": " + ctx_.Lang.T(18, 13));
            return;
        }
    }
    PunteroOcupado ocupado(*ctx_.ui);
    ++Dibujos;
    if (TipGra == "WBCOL") PorColumnas(s);
    else if (TipGra == "WBEST") PorEstratos(s);
}

void WBoxCol::PorColumnas(Salida& s) {
    GrafParmRec& gp = ctx_.GrafParm;
    std::vector<int> cols;
    QStringList leer;
    for (int i = 1; i <= ctx_.Hoja.NumColumnas(); ++i) {
        const ColCarac& c = ctx_.Hoja.Columnas[size_t(i)];
        const QString a = c.Anali.trimmed();
        if ((a == "V" || a == "A") && ColumnaIncluida(ctx_.ListaColumnas, c.Clave)) {
            cols.push_back(i);
            leer << c.Clave.trimmed();
        }
    }
    Rejilla = RejillaDe(int(cols.size()));
    if (!AbreConsulta("*")) return;
    const TablaCol t = LeeTablaCol(RsDatos, leer);
    static const ColCarac vacia;
    const int top = PaginaColectiva(s, ctx_, Fuente, vacia, ctx_.Lang.Texto(gp.IdiomaGraf, 0, 59), 2, 77);
    LineasRejilla(s, Rejilla, top);
    const double w = 640.0 / std::max(1, Rejilla.Columnas), h = (480.0 - top) / std::max(1, Rejilla.Filas);
    const QDateTime fin = ctx_.SeleData.FechaFin;
    for (size_t j = 0; j < cols.size(); ++j) {
        const int i = cols[j];
        const ColCarac& c = ctx_.Hoja.Columnas[size_t(i)];
        const int col = int(j) % Rejilla.Columnas, fila = int(j) / Rejilla.Columnas;
        PanelCaja p;
        p.x1 = Cercano(25 + col * w);
        p.x2 = Cercano(p.x1 + w - 47 - 2);
        p.y1 = Cercano(top + 14 + fila * h);
        p.y2 = Cercano(p.y1 + h - 48 + 5);
        p.FilasRejilla = Rejilla.Filas;
        p.Titulo = c.Desc[size_t(std::clamp<int>(gp.IdiomaGraf, 1, 7))].trimmed();
        p.Atributo = c.Anali.trimmed() == "A";
        const std::vector<double> v = NoNulos(t.Valores[j]);
        Cajas.push_back(CalculaCaja(v, std::max<int>(1, c.TSubG), gp.IndiceHab));
        Nombres << c.Clave.trimmed();
        const QString k = c.Limit.trimmed();
        const TablaSpecsRec& sp = ctx_.Hoja.TablaSpecs;
        if (k == "B") DibujaCajaBilateral(s, p, Cajas.back(), LInfE(sp, i, fin), LSupE(sp, i, fin), gp);
        else if (k == "S") DibujaCajaUnilateral(s, true, p, Cajas.back(), LSupE(sp, i, fin), LMedE(sp, i, fin), gp);
        else if (k == "I") DibujaCajaUnilateral(s, false, p, Cajas.back(), LInfE(sp, i, fin), LMedE(sp, i, fin), gp);
    }
}

void WBoxCol::PorEstratos(Salida& s) {
    GrafParmRec& gp = ctx_.GrafParm;
    ObjSalida& o = s.O();
    const ColCarac& col = Columna();
    if (!AbreConsulta("*")) return;
    const ColumnaEstrato ce = SettleEstrato(gp, ctx_.Hoja);
    const QString tipo = ctx_.Cnx.TipoCnx;
    const QString expr = ExprAgrupa(tipo, gp);
    const QString clave = col.Clave.trimmed();
    const ConsultaAnalisis qe = ArmaConsultaEstratos(tipo, ctx_.Hoja, ctx_.SeleData, Ren, expr, ce.Clave, clave);
    RsDatos.Close();
    RsDatos.Open(qe.Sql, CnxDatos, qe.Params);
    const std::vector<Estrato> todos = LeeEstratos(RsDatos);
    RsDatos.Close();
    const QDateTime fin = ctx_.SeleData.FechaFin;
    const TablaSpecsRec& sp = ctx_.Hoja.TablaSpecs;
    const double lie = LInfE(sp, ColAbs, fin), lse = LSupE(sp, ColAbs, fin), nominal = LMedE(sp, ColAbs, fin);
    const QString k = col.Limit.trimmed();
    double mn = 1e38, mx = -1e38;
    if (k == "I" || k == "B") mn = std::min(mn, lie), mx = std::max(mx, lie);
    if (k == "S" || k == "B") mn = std::min(mn, lse), mx = std::max(mx, lse);
    if (k == "B" && lse - lie <= 0) {
        ctx_.ui->Mensaje("Inverted Specs!", mb::Exclamation);
        return;
    }
    const int tsubg = std::max<int>(1, col.TSubG);
    std::vector<Estrato> estratos;
    for (const Estrato& e : todos) {
        if (e.Mini.isNull() || e.Cuenta < 4 || e.Cuenta < tsubg) continue;
        mn = std::min(mn, e.Mini.toDouble());
        mx = std::max(mx, e.Maxi.toDouble());
        estratos.push_back(e);
    }
    if (estratos.empty()) {
        ctx_.SaltaRedibujo = true;
        ctx_.ui->MensajeTemporal(TextoSinEstratos(expr, tsubg), mb::Exclamation, 3);
    }
    // The chart frame.
    const int top = PaginaColectiva(s, ctx_, Fuente, col, ctx_.Lang.Texto(gp.IdiomaGraf, 3, 59), 14, 84);
    const int xL = 64, xR = 626, yT = top + 10, yB = 412;
    const double a = 0.005 * (yB - yT);
    const int n = std::max<int>(1, int(estratos.size()));
    s.MarcoGraf(60, Cercano(yT - 4 * a), 630, Cercano(yB + 4 * a), n, 10);
    s.RectanguloDegradado(62, yT - 2 * a, 628, yB + 2 * a, s.Color(3), false);
    const auto y = [&](double v) { return Cercano(yT + (yB - yT) * (1 - Divide(v - mn, mx - mn))); };
    if (!estratos.empty()) {
        o.Linea(xL, y(nominal), xR, y(nominal), s.Color(14));
        o.ForeColor = s.Color(9);
        if (k == "B" || k == "I") {
            o.Linea(xL, y(lie), xR, y(lie), s.Color(13));
            s.TextoDer(xR, Cercano(y(lie) - 7 * a), ctx_.Lang.Texto(gp.IdiomaGraf, 1, 59));
        }
        if (k == "B" || k == "S") {
            o.Linea(xL, y(lse), xR, y(lse), s.Color(13));
            s.TextoDer(xR, Cercano(y(lse) + a), ctx_.Lang.Texto(gp.IdiomaGraf, 2, 59));
        }
        const auto nm = NombresIndice(gp.IndiceHab);
        o.ForeColor = s.Color(10);
        s.TextoCen(xL - 17, Cercano(yB + 10 * a), gp.ColEstrato.trimmed());
        s.TextoCen(xL - 17, Cercano(yB + 18 * a), nm[0]);
        s.TextoCen(xL - 17, Cercano(yB + 26 * a), nm[1]);
        o.ForeColor = s.Color(15);
        s.Escala("V", mn, mx, xL - 11, Cercano(yT - 3 * a), xL - 11, Cercano(yB - 3 * a), 10);
    }
    int c = 0;
    for (const Estrato& e : estratos) {
        if (!AbreEstrato(CnxDatos, RsDatos, ctx_, clave, expr, e)) continue;
        const TablaCol t = LeeTablaCol(RsDatos, {clave});
        Cajas.push_back(CalculaCaja(NoNulos(t.Valores[0]), tsubg, gp.IndiceHab));
        Nombres << TextoEstrato(e.Valor);
        ++c;
        const int xa = Cercano(xL + (c - 1) * double(xR - xL) / int(estratos.size()));
        const int xb = Cercano(xa + double(xR - xL) / int(estratos.size()));
        DibujaCajaEstrato(s, xa, yT, xb, yB, Cajas.back(), lie, lse, mn, mx, k, Nombres.back(), gp);
    }
}

void RegistraCajas(TablaGraficas& t) {
    t.Registra(17, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new WBoxCol(ctx, principal, numero, "WBCOL");
    });
    t.Registra(18, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new WBoxCol(ctx, principal, numero, "WBEST");
    });
}

}  // namespace kstr
