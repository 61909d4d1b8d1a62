#include "charts/Group.h"

#include "charts/DialGVar.h"
#include "charts/EWMA.h"
#include "charts/GroupDibujo.h"
#include "charts/RutaAlarma.h"
#include "core/sheet/HistoriaLimites.h"
#include "mainwin/KSTRMain.h"
#include "mainwin/Lanzador.h"

#include <QPushButton>

namespace kstr {

Group::Group(KstrContexto& ctx, QWidget* principal, int numero) : MarcoGrafica(ctx, principal, numero, 16, false) {
    setObjectName("Group");
    PreparaVentanaSinArrastres(*this, ctx_, 60, [this] {
        DialGVar d(ctx_, this);
        d.TipGra = "GROUP";
        d.ColAbs = ColAbs;
        d.exec();
    });
}

QString Group::ColumnasConsulta() const { return ColumnasConEtiqueta(ctx_, Columna()); }

bool Group::AbreConsultaGrupo() {
    if (!ctx_.GrafParm.SubgrupoHorizontal) return AbreConsulta(ColumnasConsulta());
    CursorHoja cursor;
    if (auto* w = qobject_cast<KSTRMain*>(parentWidget())) cursor = CursorDeHoja(*w);
    Ren = RangoRenglones(ctx_.RsHoja, ColAbs, cursor, ctx_.Hoja, ctx_.SeleData, ctx_.ui);
    if (RsDatos.IsOpen()) RsDatos.Close();
    return IniDataProcOK(Columna().Clave.trimmed(), ColAbs, std::max<int>(1, Columna().TSubG), EntornoRangoDe(ctx_),
                         CnxDatos, RsDatos, &SinFilas);
}

void Group::Dibuja(Salida& s) {
    const ColCarac& col = Columna();
    ObjSalida& o = s.O();
    Res = ResultadoGroup{};
    const QString clave = col.Clave.trimmed();
    if (col.Anali.trimmed() != "V" || col.TSubG <= 1) {
        o.ForeColor = 0;
        s.TextoIzq(0, 0, clave + ": " + (col.Anali.trimmed() != "V" ? ctx_.Lang.T(24, 12) : ctx_.Lang.T(1, 60)));
        return;
    }
    PunteroOcupado ocupado(*ctx_.ui);
    TituloGraf = ctx_.Lang.Texto(ctx_.GrafParm.IdiomaGraf, 0, 60) + ". ";
    if (!AbreConsultaGrupo()) return;
    const QString columnas = ColumnasConsulta();
    const qsizetype coma = columnas.indexOf(',');
    const bool horizontal = ctx_.GrafParm.SubgrupoHorizontal;
    Filas = LeeFilasGVar(RsDatos, clave, !horizontal && coma > 0 ? columnas.mid(coma + 1) : QString());
    ++Dibujos;

    ParamGroup p;
    p.Col = &col;
    p.Specs = &ctx_.Hoja.TablaSpecs;
    p.ColAbs = ColAbs;
    if (ctx_.GrafParm.LimEspec.trimmed().endsWith('E')) {
        const QString k = col.Limit.trimmed();
        if (k == "B" || k == "I")
            p.EspInfMin = LInfEMin(ctx_.Hoja, ColAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
        if (k == "B" || k == "S")
            p.EspSupMax = LSupEMax(ctx_.Hoja, ColAbs, ctx_.SeleData.FechaIni, ctx_.SeleData.FechaFin, ctx_.ui, &ctx_.Lang);
    }
    Res = CalculaGroup(Filas, p, ctx_.GrafParm);
    if (Res.m == 0) {
        o.ForeColor = s.Color(10);
        o.Imprime(ctx_.Lang.T(27, 27));
        return;
    }
    if (Res.Incompleto && !ctx_.Poder.Monitor) {
        ctx_.SaltaRedibujo = true;
        ctx_.ui->MensajeTemporal(ctx_.Lang.T(26, 27), mb::Information, 1.5);
    }

    DibujoGroup d;
    d.Filas = &Filas;
    d.Col = &col;
    d.Monitor = !s.Imprimiendo && ctx_.Poder.Monitor;
    d.Claves = ClavesColumnas(ctx_);
    d.Encabezado = [&] {
        HeadGraf(s, Fuente, SeleccionDe(ctx_, TituloGraf), ColumnaDe(col), 0, ctx_.SeleData, ctx_.Dir.DirParam);
    };
    DibujaGroup(s, Res, d, ctx_.GrafParm);
}

void SacaAlarma(Group& w, int32_t p) {
    // With horizontal subgroups a point's samples are the rows of the n columns.
    if (w.Contexto().GrafParm.SubgrupoHorizontal && !w.AbreConsultaGrupo()) return;
    EntradaAlarma e;
    e.Punto = p;
    e.Tag = 1;
    e.SangraTitulos = false;
    MuestraAlarma(w, e, false, false);
}

void RegistraGroup(TablaGraficas& t) {
    t.Registra(7, [](KstrContexto& ctx, QWidget* principal, int numero) -> VentanaGrafica* {
        return new Group(ctx, principal, numero);
    });
    auto antes = MarcoGrafica::SacaAlarma;
    MarcoGrafica::SacaAlarma = [antes](MarcoGrafica& m, int32_t p, bool automatico) {
        if (auto* g = dynamic_cast<Group*>(&m)) SacaAlarma(*g, p);
        else if (antes) antes(m, p, automatico);
    };
}

}  // namespace kstr
