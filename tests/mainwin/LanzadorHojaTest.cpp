// The chart launcher on the sample sheet opened as the program opens it: a user with the
// monitor right sees exactly the charts his mask allows for the current column, and a
// chart's slice and analysis query read the sheet's own rows.
#include "ApoyoHoja.h"

#include "core/sheet/RangoAnalisis.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"

using namespace kstr;

namespace {
class LanzaHoja : public test::HojaPrincipal {
protected:
    void TearDown() override {
        for (const char* n : {"MuestraGraf", "BotonGraf", "MGrafUsu", "ActualizaG", "ActualizaT"})
            VentanasPrograma::Quita(n);
        test::HojaPrincipal::TearDown();
    }
};
}  // namespace

TEST_F(LanzaHoja, MonitorUserSeesTheAllowedChartsOfTheColumnAndTheirSlice) {
    Sql("UPDATE USU SET USUPODER = ?, USUGRAFI = ? WHERE USUCLAVE = 'ADMIN'", {"11011101111000000000", "10001"});
    RegistraLanzador();
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    Lanzador& l = Lanzador::Adjunta(w, ctx);
    RegistraSustitutas(l.Graficas());
    Abre(w);
    ASSERT_TRUE(ctx.Poder.Monitor);
    int col = 0;
    ASSERT_TRUE(w.ColumnaCaracteristica(&col));
    ESPERA_QUE(l.Abiertas().size() == 2);
    EXPECT_EQ(l.Abiertas()[0]->Tag, 1);
    EXPECT_EQ(l.Abiertas()[1]->Tag, 5);
    for (VentanaGrafica* g : l.Abiertas()) EXPECT_EQ(g->ColAbs, col);

    // The slice a chart reads: two subgroups back from the column's last value.
    const int n = std::max<int>(1, ctx.Hoja.Columnas[size_t(col)].TSubG);
    ctx.SeleData.ModoIni = 5, ctx.SeleData.ModoFin = 2, ctx.SeleData.SubgruposAtras = 2;
    ctx.SeleData.Filtro.clear();
    const Renglones r = RangoRenglones(ctx.RsHoja, col, CursorDeHoja(w), ctx.Hoja, ctx.SeleData, ctx.ui);
    ASSERT_GT(r.RenIni, 0);
    ASSERT_GE(r.RenFin, r.RenIni);
    ado::Connection c;
    ado::Recordset rs;
    const QString clave = ctx.Hoja.Columnas[size_t(col)].Clave.trimmed();
    ASSERT_TRUE(IniDataProcOK(clave, col, 0, EntornoRangoDe(ctx), c, rs)) << ui.Textos().join("|").toStdString();
    QList<qlonglong> ns;
    int valores = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        ns << rs.Value("N").toLongLong();
        valores += rs.Value(5).isNull() ? 0 : 1;
    }
    ASSERT_FALSE(ns.isEmpty());
    EXPECT_EQ(ns.front(), r.RenIni);
    EXPECT_EQ(ns.back(), r.RenFin);
    EXPECT_EQ(valores, 2 * n);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}
