#pragma once
// The sampling windows on the sample sheet, opened as the program opens them: the main window
// with its launcher, the chart, analysis and sampling windows registered, the administrator in,
// no filter, and the grid's cursor on the last sample (the sample window ends there).
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"

#include "analysis/histogram/Histo.h"
#include "analysis/sampling/Mues105.h"
#include "charts/GrVar.h"
#include "charts/MarcoBase.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"

namespace kstr::test {

class VentanaMuestreo : public HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraAnalisis(l->Graficas());
        RegistraMuestreo(l->Graficas());
        Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i) {
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "RAYAS") rayas = i;
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") diam = i;
        }
        ASSERT_GT(diam, 0);
        ASSERT_GT(rayas, 0);
        ctx.SeleData.Filtro.clear();
        ASSERT_TRUE(w->Table2->PonFila(w->Table2->Filas() - 1));
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraConLanzador(l, w);
        HojaPrincipal::TearDown();
    }
    // Chart `tipo` made by the launcher on column `c`, or null.
    template <class V>
    V* AbreGrafica(int tipo, int c) {
        ctx.TipoGrafica = tipo;
        l->MuestraGraf(c);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == tipo && g->ColAbs == c) return dynamic_cast<V*>(g);
        return nullptr;
    }

    // The selection's fields a window could change.
    static QStringList Campos(const SeleDataRec& s) {
        return {QString::number(s.ModoIni), QString::number(s.ModoFin), QString::number(s.SubgruposAtras),
                QString::number(s.SubgruposAdelante), QString::number(s.NumIni), QString::number(s.NumFin),
                s.FechaIni.toString(Qt::ISODate), s.FechaFin.toString(Qt::ISODate), s.Filtro};
    }
    // The newest `n` values of column `clave` up to sample `hasta`, oldest first, from the sheet file.
    std::vector<double> Ultimos(const QString& clave, int n, int hasta) {
        const QStringList f = Hoja("SELECT " + clave + " FROM Datos WHERE N <= " + QString::number(hasta) + " AND " +
                                   clave + " IS NOT NULL ORDER BY N DESC LIMIT " + QString::number(n));
        std::vector<double> v;
        for (auto it = f.rbegin(); it != f.rend(); ++it) v.push_back(it->toDouble());
        return v;
    }
    int UltimaN() { return Hoja("SELECT MAX(N) FROM Datos").value(0).toInt(); }

    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int diam = 0, rayas = 0;
};

}  // namespace kstr::test
