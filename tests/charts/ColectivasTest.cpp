// The collective views on the sample sheet: the collective X-R by columns and by strata, the
// box plots, and the annotated picture, opened through the launcher as the chart buttons open
// them; the computations on small tables of values.
#include "HojaConGraficas.h"

#include "charts/GVarColProc.h"
#include "charts/GrVarCol.h"
#include "charts/Imagen.h"
#include "charts/ImageProc.h"
#include "charts/WBoxCol.h"
#include "charts/WBoxColProc.h"
#include "charts/DialGVar.h"

#include <QGroupBox>
#include <QRegularExpression>

#include <QLabel>
#include <numeric>

namespace kstr::test {
namespace {

TEST(RejillaPaneles, PanelCountGivesColumnsAndRows) {
    struct C { int e, c, r; };
    for (const C& c : {C{0, 0, 0}, C{1, 1, 1}, C{2, 1, 2}, C{3, 2, 2}, C{4, 2, 2}, C{6, 3, 2}, C{7, 3, 3},
                       C{25, 5, 5}, C{26, 6, 5}, C{50, 8, 8}, C{256, 16, 16}}) {
        const RejillaPaneles g = RejillaDe(c.e);
        EXPECT_EQ(g.Columnas, c.c) << c.e;
        EXPECT_EQ(g.Filas, c.r) << c.e;
    }
}

TEST(CalculaCaja, QuartilesByCount) {
    struct C { std::vector<double> v; std::array<double, 5> q; };
    const std::vector<C> casos = {{{1, 2, 3, 4}, {1, 1.5, 2.5, 3.5, 4}}, {{1, 2, 3, 4, 5}, {1, 1.5, 3, 4.5, 5}},
                                  {{5, 3, 1, 4, 2}, {1, 1.5, 3, 4.5, 5}}};
    for (const C& c : casos) {
        const CajaValores k = CalculaCaja(c.v, 1, "CP");
        ASSERT_TRUE(k.Dibujable());
        for (size_t j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(k.Q[j], c.q[j]) << c.v.size() << " Q" << j;
    }
    EXPECT_FALSE(CalculaCaja(std::vector<double>{1, 2, 3}, 1, "CP").Dibujable());
    EXPECT_FALSE(CalculaCaja(std::vector<double>{1, 2, 3, 4}, 5, "CP").Dibujable());
}

TEST(CalculaCaja, QuartilesOfLongSeriesReadTheFirst8003) {
    // 10000 values: the first 8003 are 8003 down to 1, the rest far above; the mean takes all.
    std::vector<double> v;
    for (int i = 8003; i >= 1; --i) v.push_back(i);
    for (int i = 0; i < 1997; ++i) v.push_back(1e6);
    const CajaValores k = CalculaCaja(v, 1, "PP");
    EXPECT_DOUBLE_EQ(k.Q[0], 1);
    EXPECT_DOUBLE_EQ(k.Q[1], 2001);
    EXPECT_DOUBLE_EQ(k.Q[2], 4002);
    EXPECT_DOUBLE_EQ(k.Q[3], 6003);
    EXPECT_DOUBLE_EQ(k.Q[4], 8003);
    EXPECT_NEAR(k.Media, (8003.0 * 8004 / 2 + 1997e6) / 10000, 1e-6);
}

TEST(IndicesDeCaja, TextsByIndexKind) {
    // Sigma 1 (overall) with limits 3 apart: Cp 0.5.
    CajaValores c;
    c.e = 10, c.i = 10, c.Media = 1, c.s = 1;
    struct C { const char* indice; const char* texto; };
    for (const C& k : {C{"CP", "Cp=0.50 : Cpk=0.33"}, C{"1/CP", "Cr=2.00 : Crk=3.00"}, C{"PP", "Pp=0.50 : Ppk=0.33"},
                       C{"1/PP", "Pr=2.00 : Prk=3.00"}})
        EXPECT_EQ(TextoCajaBilateral(IndicesDeCaja(c, 0, 3, "B", 3, k.indice), k.indice), k.texto);
    c.s = 0;
    EXPECT_EQ(TextoCajaBilateral(IndicesDeCaja(c, 0, 3, "B", 3, "1/PP"), "1/PP"), "Pr:Prk = -");
    EXPECT_EQ(TextoCajaUnilateral(IndicesDeCaja(c, 0, 3, "S", 3, "CP"), "CP"), "Cpk=0.00");
}

TEST(EscalaUnilateral, AroundTheNominal) {
    const EscalaCaja a = EscalaUnilateral(false, 5, 5, false);   // nominal on the lower limit
    EXPECT_DOUBLE_EQ(a.lo, 5);
    EXPECT_NEAR(a.hi - a.lo, 2e-6, 1e-12);
    const EscalaCaja b = EscalaUnilateral(true, 10, 2, true);     // attribute: -6..10 becomes 0..10
    EXPECT_DOUBLE_EQ(b.lo, 0);
    EXPECT_DOUBLE_EQ(b.hi, 10);
    EXPECT_DOUBLE_EQ(b.ancho, 10);
}

TEST(TextoCapacidadPanel, ByLimitKind) {
    EXPECT_EQ(TextoCapacidadPanel(5, 1, 8, 0, "B", "CP"), "Cpk: 1.000");
    EXPECT_EQ(TextoCapacidadPanel(5, 1, 8, 0, "I", "PP"), "Ppk: 1.667");
    EXPECT_EQ(TextoCapacidadPanel(5, 1, 8, 0, "N", "CP"), "Cpk: 0.000");
    EXPECT_EQ(TextoCapacidadPanel(5, 1e-9, 8, 0, "B", "1/PP"), "Ppk: -");
}

TEST(ImageProc, AcceptRejectLabelUnfoldsAndFolds) {
    std::vector<std::optional<QString>> t(60, QString("A"));
    for (int i : {4, 20, 41}) t[size_t(i)] = QString("R");
    const EstadisticaMapa m = EstadisticaAR(t);
    ColCarac c;
    c.Anali = "D", c.Limit = "N";
    const LeyendaMapa l = LeyendaDe(m, c, TablaSpecsRec{}, 1, QDateTime());
    EXPECT_EQ(l.Caption, " 5.00 % ");
    const QString abierta = ClicEtiqueta(l.Caption, m, c);
    EXPECT_EQ(abierta, " n = 60\n A = 95.00 % \n R = 5.00 % ");
    EXPECT_EQ(ClicEtiqueta(abierta, m, c), l.Caption);
    // A box carries its characteristic's key, folded and unfolded, whatever the key's length.
    for (const char* clave : {"RAYAS", "RAYAS_DE_LA_CARA_INTERIOR"}) {
        c.Clave = clave;
        const LeyendaMapa k = LeyendaDe(m, c, TablaSpecsRec{}, 1, QDateTime());
        EXPECT_EQ(k.Caption, " " + QString(clave) + ": 5.00 % ");
        const QString a = ClicEtiqueta(k.Caption, m, c);
        EXPECT_EQ(a, " " + QString(clave) + "\n n = 60\n A = 95.00 % \n R = 5.00 % ");
        EXPECT_EQ(ClicEtiqueta(a, m, c), k.Caption);
    }
}

TEST(ImageProc, PictureUnderTheHeader) {
    // A 640 x 480 page of 8205 x 5595 twips and a picture of 300 x 200 pixels.
    const LugarPicture l = AjustaPicture(8205, 5595, 640, 480, 4500, 3000, 77);
    EXPECT_NEAR(l.Izq + 0.5 * l.Ancho, 320, 1e-9);
    EXPECT_NEAR(l.Arr + 0.5 * l.Alto, (480 - 77 - 8) / 2.0 + 77 + 4, 1e-9);
    const LugarPicture sin = AjustaPicture(8205, 5595, 640, 480, 0, 0, 77);
    EXPECT_DOUBLE_EQ(sin.Ancho, 640);
    EXPECT_DOUBLE_EQ(sin.Alto, 480 - 77 - 8);
}

TEST(ImageProc, StateAndColours) {
    ColCarac c;
    c.Anali = "V", c.Limit = "B", c.Etapa = "C";
    TablaSpecsRec sp;
    sp.Columna.resize(2);
    HistEsp h;
    h.LimInfE = 0, h.LimSupE = 10, h.LimInfN = 2, h.LimSupN = 12;
    sp.Columna[1].push_back(h);
    EstadisticaMapa m;
    m.Anali = "V";
    m.H.Media = 11;   // inside control, above the upper specification limit
    EXPECT_EQ(LeyendaDe(m, c, sp, 1, QDateTime::currentDateTime()).Estado, 2);
    m.H.Media = -1;   // below both
    EXPECT_EQ(LeyendaDe(m, c, sp, 1, QDateTime::currentDateTime()).Estado, 3);
    c.Etapa = "H";    // stage H never shows out of control
    EXPECT_EQ(LeyendaDe(m, c, sp, 1, QDateTime::currentDateTime()).Estado, 2);
    const std::array<uint32_t, 6> b{0, 1, 2, 3, 4, 5}, t{0, 11, 12, 13, 14, 15};
    EXPECT_EQ(ColoresDe(2, "C", b, t).Fondo, 2u);
    EXPECT_EQ(ColoresDe(2, "C", b, t).Texto, 13u);
    EXPECT_EQ(ColoresDe(1, "H", b, t).Fondo, 3u);
    EXPECT_EQ(ColoresDe(8, "H", b, t).Texto, 11u);
}

class Colectivas : public HojaConGraficas {
protected:
    void SetUp() override {
        HojaConGraficas::SetUp();
        RegistraGraficasColectivas(l->Graficas());
        RegistraCajas(l->Graficas());
        RegistraImagen(l->Graficas());
        ctx.ListaColumnas = "?DIAM ?LARGO ?PESO ?RAYAS ";
        ctx.GrafParm.ColEstrato = "OPERADOR";
        ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 16;
    }
    void Operador(const QString& v, int desde, int hasta) {
        Ejecuta(ctx.Cnx.StrCnxDatos, "UPDATE " + ctx.Hoja.HojaDatos + " SET OPERADOR = ? WHERE N >= ? AND N <= ?",
                {v, desde, hasta});
    }
    int CuentaDe(const QString& v) {
        return PrimerValor(ctx.Cnx.StrCnxDatos,
                           "SELECT count(DIAM) FROM " + ctx.Hoja.HojaDatos + " WHERE OPERADOR = ? AND N <= 60", {v})
            .toInt();
    }
    template <class T>
    T* Abre(int numero) {
        ui.Limpia();
        return Grafica<T>(numero);
    }
    void GuardaBase(MarcoBase& g, const QString& nombre) {
        EXPECT_TRUE(g.G1->grab().toImage().save(CarpetaArtefactos() + "/" + nombre));
    }
};

TEST_F(Colectivas, ColumnChartHasAPanelPerChosenVariableColumn) {
    struct C { QString lista; size_t paneles; int c, r; };
    for (const C& k : {C{"?DIAM ?LARGO ?PESO ?RAYAS ", 3, 2, 2}, C{"?DIAM ", 1, 1, 1}, C{"?RAYAS ", 0, 0, 0}}) {
        ctx.ListaColumnas = k.lista;
        auto* g = Abre<GrVarCol>(2);
        ASSERT_NE(g, nullptr);
        g->Redibuja();
        EXPECT_EQ(g->Paneles.size(), k.paneles) << k.lista.toStdString();
        EXPECT_EQ(g->Rejilla.Columnas, k.c);
        EXPECT_EQ(g->Rejilla.Filas, k.r);
    }
    ctx.ListaColumnas = "?DIAM ?LARGO ?PESO ?RAYAS ";
    auto* g = Abre<GrVarCol>(2);
    g->Redibuja();
    ASSERT_EQ(g->Paneles.size(), 3u);
    // Subgroups of five over samples 1..60: twelve points, the title and capability text drawn.
    EXPECT_EQ(g->Paneles[0].Puntos, 12);
    EXPECT_TRUE(g->Paneles[0].ConTitulo);
    EXPECT_TRUE(g->Paneles[0].TextoCap.startsWith("Cpk: "));
    EXPECT_EQ(g->windowTitle(), ctx.Lang.T(34, 27));
    GuardaBase(*g, "colectiva-columnas.png");
}

TEST_F(Colectivas, StratumValueWithApostropheSelectsExactlyItsRows) {
    Operador("O'NEIL", 1, 20);
    Operador("ANA", 21, 60);
    Operador("TRES", 61, 63);   // outside the slice
    auto* g = Abre<GrVarCol>(3);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Titulos, (QStringList{"OPERADOR ANA", "OPERADOR O'NEIL"}));
    EXPECT_EQ(g->Paneles[0].Puntos * 5, CuentaDe("ANA"));
    EXPECT_EQ(g->Paneles[1].Puntos * 5, CuentaDe("O'NEIL"));
    EXPECT_EQ(g->Rejilla.Columnas, 1);
    EXPECT_EQ(g->Rejilla.Filas, 2);
    EXPECT_EQ(g->windowTitle(), ctx.Lang.T(35, 27));
    GuardaBase(*g, "colectiva-estratos.png");
}

// A panel without a complete subgroup says why in its place; strata too small for any panel
// are told under the header.
TEST_F(Colectivas, PanelsThatDrawNothingSayWhy) {
    int largo = 0;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "LARGO") largo = i;
    ctx.Hoja.Columnas[size_t(largo)].TSubG = 500;
    ctx.ListaColumnas = "?DIAM ?LARGO ";
    auto* g = Abre<GrVarCol>(2);
    ASSERT_NE(g, nullptr);
    std::vector<Trazo> t = TextosDePagina(*g);
    ASSERT_EQ(g->Paneles.size(), 2u);
    EXPECT_FALSE(g->Paneles[1].ConTitulo);
    const QString motivo = "LARGO: " + ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 92, 27);
    EXPECT_TRUE(Unidos(t).contains(motivo)) << Unidos(t).toStdString();
    // Wrapped within the page; the panel above keeps its title.
    for (const Trazo& x : t)
        if (motivo.contains(x.texto) && x.texto.size() > 3) {
            EXPECT_LE(x.x2, 640) << x.texto.toStdString();
            EXPECT_GT(x.y1, 77 + (480 - 77) / 2.0) << x.texto.toStdString();
        }
    EXPECT_TRUE(g->Paneles[0].ConTitulo);

    // Strata to the second: no stratum holds two values.
    ctx.GrafParm.ColEstrato = "FECHA";
    ctx.GrafParm.NivelAgrupaFin = 19;
    auto* e = Abre<GrVarCol>(3);
    ASSERT_NE(e, nullptr);
    t = TextosDePagina(*e);
    EXPECT_TRUE(e->Paneles.empty());
    const QString ninguno = "DIAM: " + ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 94, 27).arg("FECHA").arg(5);
    EXPECT_TRUE(Unidos(t).contains(ninguno)) << Unidos(t).toStdString();
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Colectivas, StratumOfThreeValuesDoesNotQualifyWithSubgroupsOfFive) {
    Operador("ANA", 1, 57);
    Operador("TRES", 58, 60);
    auto* g = Abre<GrVarCol>(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Titulos, QStringList{"OPERADOR ANA"});
    // With individual values the same three values make a panel.
    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;
    g->Redibuja();
    EXPECT_EQ(g->Titulos, (QStringList{"OPERADOR ANA", "OPERADOR TRES"}));
}

TEST_F(Colectivas, FortyStrataShowTheFirstTwentyFive) {
    ctx.SeleData.NumFin = 80;
    Ejecuta(ctx.Cnx.StrCnxDatos,
            "UPDATE " + ctx.Hoja.HojaDatos + " SET OPERADOR = 'OP' || substr('0' || ((N - 1) % 40), -2, 2)", {});
    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;
    auto* g = Abre<GrVarCol>(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Paneles.size(), 25u);
    EXPECT_EQ(g->Rejilla.Columnas, 5);
    EXPECT_EQ(g->Rejilla.Filas, 5);
    EXPECT_EQ(g->Titulos.front(), "OPERADOR OP00");
    EXPECT_EQ(g->Titulos.back(), "OPERADOR OP24");
    // In cells of 128 units every text stays within its cell's sides, and every panel's title
    // keeps its stratum's value whole.
    const std::vector<Trazo> t = TextosDePagina(*g);
    int titulos = 0;
    for (const Trazo& x : t) {
        if (x.y1 < 77) continue;
        const int col = int(((x.x1 + x.x2) / 2) / 128);
        EXPECT_GE(x.x1, col * 128 - 0.5) << x.texto.toStdString();
        EXPECT_LE(x.x2, (col + 1) * 128 + 0.5) << x.texto.toStdString();
        titulos += x.texto.startsWith("I-Rm") && QRegularExpression(" OP[0-9][0-9]$").match(x.texto).hasMatch();
    }
    EXPECT_EQ(titulos, 25);
    GuardaBase(*g, "colectiva-25-estratos.png");
}

TEST_F(Colectivas, StrataOfAnAttributeColumnShowTheNoticeOnly) {
    int rayas = 0;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "RAYAS") rayas = i;
    ctx.TipoGrafica = 3;
    l->MuestraGraf(rayas);
    GrVarCol* g = nullptr;
    for (VentanaGrafica* v : l->Abiertas())
        if (v->Tag == 3 && v->ColAbs == rayas) g = dynamic_cast<GrVarCol*>(v);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Paneles.empty());
    EXPECT_EQ(g->Dibujos, 0);
}

TEST_F(Colectivas, BoxPlotsByColumnAndByStratum) {
    auto* b = Abre<WBoxCol>(17);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Nombres, (QStringList{"DIAM", "LARGO", "PESO", "RAYAS"}));
    EXPECT_EQ(b->Rejilla.Columnas, 2);
    EXPECT_EQ(b->Cajas[0].e, 60);
    GuardaBase(*b, "cajas-columnas.png");
    Operador("ANA", 1, 30);
    Operador("BETO", 31, 60);
    auto* e = Abre<WBoxCol>(18);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Nombres, (QStringList{"ANA", "BETO"}));
    EXPECT_EQ(e->Cajas[0].e, CuentaDe("ANA"));
    GuardaBase(*e, "cajas-estratos.png");
}

TEST_F(Colectivas, BoxStrataNoticesAndInvertedLimits) {
    Ejecuta(ctx.Cnx.StrCnxDatos, "UPDATE " + ctx.Hoja.HojaDatos + " SET OPERADOR = 'OP' || N", {});
    auto* e = Abre<WBoxCol>(18);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Cajas.empty());
    const auto t = Temporales();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].texto, "No group on mid([OPERADOR],1,16) reached 5 elements.");
    EXPECT_EQ(t[0].segundos, 3);
    EXPECT_EQ(t[0].estilo, mb::Exclamation);
    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;
    ui.Limpia();
    e->Redibuja();
    EXPECT_EQ(Temporales().at(0).texto, "No group on mid([OPERADOR],1,16) reached 4 elements.");
    // Reversed two-sided limits stop the stratified chart with its message.
    for (HistEsp& h : ctx.Hoja.TablaSpecs.Columna[size_t(col)]) std::swap(h.LimInfE, h.LimSupE);
    ui.Limpia();
    e->Redibuja();
    EXPECT_TRUE(ui.Mostro("Inverted Specs!"));
}

TEST_F(Colectivas, AnnotatedPictureLabelsAtTheirMapPositions) {
    for (ColCarac& c : ctx.Hoja.Columnas) c.CoorX = 50, c.CoorY = 50;
    ctx.Hoja.Columnas[2].CoorX = 10, ctx.Hoja.Columnas[2].CoorY = 20;
    auto* im = Abre<Imagen>(29);
    ASSERT_NE(im, nullptr);
    EXPECT_FALSE(im->G2.isNull());
    ASSERT_EQ(im->lblMapa.size(), 5u);
    QLabel* a = im->lblMapa[1];
    EXPECT_TRUE(a->isVisible());
    const double cx = (im->Lugar.Izq + im->Lugar.Ancho / 2) * im->G1->width() / 640.0;
    const double cy = (im->Lugar.Arr + im->Lugar.Alto / 2) * im->G1->height() / 480.0;
    EXPECT_NEAR(a->x(), cx, 1);
    EXPECT_NEAR(a->y(), cy, 1);
    const QString plegada = a->text();
    im->lblMapa_Click(1);
    EXPECT_TRUE(a->text().startsWith(" " + ctx.Hoja.Columnas[1].Clave.trimmed() + "\n n = 60\n Max = "))
        << a->text().toStdString();
    EXPECT_TRUE(plegada.startsWith(" " + ctx.Hoja.Columnas[1].Clave.trimmed() + ": ")) << plegada.toStdString();
    im->lblMapa_Click(1);
    EXPECT_EQ(a->text(), plegada);
    GuardaBase(*im, "imagen-anotada.png");
    // A smaller selection hides the labels it no longer holds.
    ctx.ListaColumnas = "?DIAM ";
    im->Redibuja();
    EXPECT_TRUE(im->lblMapa[1]->isVisible());
    for (size_t j = 2; j < im->lblMapa.size(); ++j) EXPECT_FALSE(im->lblMapa[j]->isVisible()) << j;
}

TEST_F(Colectivas, OptionsButtonsOpenTheirDialogs) {
    // The collective X-R: the chart options with the window's sub-type and the strata shown.
    auto* g = Abre<GrVarCol>(3);
    ASSERT_NE(g, nullptr);
    QString tipo;
    bool estratos = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<DialGVar*>(QApplication::activeModalWidget())) {
            tipo = d->TipGra;
            estratos = d->fraStrat->isVisibleTo(d);
            d->done(0);
        }
    });
    const int antes = g->Dibujos;
    g->bConf->click();
    EXPECT_EQ(tipo, "XREST");
    EXPECT_TRUE(estratos);
    EXPECT_EQ(g->Dibujos, antes + 1);
    // The box plots: the program's options seam, given the window; unset, nothing opens.
    auto* b = Abre<WBoxCol>(18);
    ASSERT_NE(b, nullptr);
    const int dibujos = b->Dibujos;
    b->bConf->click();
    EXPECT_EQ(b->Dibujos, dibujos);
    QString visto;
    WBoxCol::Opciones = [&](WBoxCol& w) { visto = w.TipGra + ":" + QString::number(w.ColAbs); };
    b->bConf->click();
    WBoxCol::Opciones = nullptr;
    EXPECT_EQ(visto, "WBEST:" + QString::number(col));
    EXPECT_EQ(b->Dibujos, dibujos + 1);
}

TEST_F(Colectivas, MissingPictureShowsTheLabelsOnBlank) {
    ctx.MapaProducto = "NoEsta.jpg";
    auto* im = Abre<Imagen>(29);
    ASSERT_NE(im, nullptr);
    EXPECT_TRUE(im->G2.isNull());
    EXPECT_TRUE(ui.Textos().isEmpty());
    EXPECT_TRUE(im->lblMapa.at(1)->isVisible());
    EXPECT_DOUBLE_EQ(im->Lugar.Ancho, 640);
}


// The strata stored are the analysed column itself: a user who may change the options meets
// them before the first page; strata of another column draw at once.
TEST_F(Colectivas, StrataOfTheAnalysedColumnAskFirst) {
    const bool conf = ctx.Poder.ConfGraf;
    ctx.Poder.ConfGraf = true;
    struct C { const char* estrato; bool pide; };
    for (const C& c : {C{"DIAM", true}, C{"diam", true}, C{"NOEXISTE", col == 1}, C{"OPERADOR", false}}) {
        CierraGraficas(l);
        ctx.GrafParm.ColEstrato = c.estrato;
        int alPedir = -1;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<DialGVar*>(QApplication::activeModalWidget())) {
                for (VentanaGrafica* v : l->Abiertas())
                    if (auto* g = dynamic_cast<GrVarCol*>(v)) alPedir = g->Dibujos;
                EXPECT_EQ(d->TipGra, "XREST");
                d->done(0);
            }
        });
        auto* g = Abre<GrVarCol>(3);
        QCoreApplication::processEvents();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(alPedir, c.pide ? 0 : -1) << c.estrato;
        EXPECT_EQ(g->Dibujos, 1) << c.estrato << ": drawn once, after the dialog";
    }
    // The box plots by stratum ask through their options seam the same way.
    CierraGraficas(l);
    ctx.GrafParm.ColEstrato = "DIAM";
    int vistas = 0;
    WBoxCol::Opciones = [&](WBoxCol& w) { vistas += w.Dibujos == 0; };
    auto* b = Abre<WBoxCol>(18);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(b->Dibujos, 1);
    Abre<WBoxCol>(18);
    EXPECT_EQ(vistas, 1) << "only the first showing asks";
    WBoxCol::Opciones = nullptr;
    ctx.Poder.ConfGraf = conf;
}

}  // namespace
}  // namespace kstr::test
