// The collective, stratified, net-content and normality windows on the sample sheet opened as
// the program opens it: charts 15, 16, 20 and 21 make them; the collective page has a panel
// per chosen numeric column; the strata are days or months in key order, with the filter of
// the selection left as it was; the net-content drawing leaves the overall basis.
#include "mainwin/ApoyoHoja.h"
#include "mainwin/ApoyoLanzador.h"
#include "charts/ApoyoGraficas.h"

#include "analysis/collective/HistoCol.h"
#include "analysis/histogram/DialHCol.h"
#include "analysis/histogram/Histo.h"
#include "analysis/netcontent/HistoCon.h"
#include "analysis/normal/EstNorm.h"
#include "charts/ArcoIris.h"
#include "charts/EWMA.h"
#include "charts/Gr3D.h"
#include "charts/GrVar.h"
#include "charts/Group.h"
#include "core/db/Conexion.h"
#include "mainwin/GraficaSustituta.h"
#include "mainwin/Lanzador.h"
#include "support/ConsultaPrueba.h"
#include "support/Planta.h"

#include <QApplication>
#include <QTimer>

using namespace kstr;

// The collective charts' windows (their headers name the strata as the histograms' do).
namespace kstr {
void RegistraGraficasColectivas(TablaGraficas& t);
void RegistraCajas(TablaGraficas& t);
}  // namespace kstr

namespace {

class VentanasColectivas : public test::HojaPrincipal {
protected:
    void SetUp() override {
        test::HojaPrincipal::SetUp();
        // A lone row on a day after the others: a stratum of one row.
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, Slash(ctx.Cnx.DirDatos) + "F1/M1/P1.mdb"));
        const QString ultimo = test::PrimerValor(c, "SELECT max(FECHA) FROM Datos").toString();
        lejano = QDateTime::fromString(ultimo.left(10), "yyyy-MM-dd").addDays(3).date().toString("yyyy-MM-dd");
        c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS, DIAM) VALUES (?, 1, 'ANA', 0, 10.0)",
                  {lejano + " 08:00:00"});
        c.Close();
        l = &test::VentanaConLanzador(ctx, w);
        RegistraGraficas(l->Graficas());
        RegistraAnalisis(l->Graficas());
        test::HojaPrincipal::Abre(*w);
        for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
            if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "DIAM") col = i;
        ASSERT_GT(col, 0);
        ctx.SeleData.ModoIni = 0, ctx.SeleData.ModoFin = 0;
        ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 1000000;
        ctx.SeleData.Filtro.clear();
        ctx.ListaColumnas.clear();
        ui.Limpia();
    }
    void TearDown() override {
        test::CierraGraficas(l);
        w.reset();
        test::HojaPrincipal::TearDown();
    }
    template <class V>
    V* Grafica(int numero) {
        ctx.TipoGrafica = numero;
        l->MuestraGraf(col);
        for (VentanaGrafica* g : l->Abiertas())
            if (g->Tag == numero) return dynamic_cast<V*>(g);
        return nullptr;
    }
    std::unique_ptr<KSTRMain> w;
    Lanzador* l = nullptr;
    int col = 0;
    QString lejano;
};

TEST_F(VentanasColectivas, CollectivePageHasAPanelPerChosenNumericColumn) {
    ctx.Hoja.Columnas[size_t(col)].Limit = "N";   // DIAM without limits: its cell stays empty
    HistoCol* h = Grafica<HistoCol>(15);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->TipGra, "HCOL");
    EXPECT_EQ(h->windowTitle(), ctx.Lang.T(0, 29));
    ASSERT_EQ(h->Res.Paneles, 4);
    const Rejilla g = RejillaColectiva(h->Res.Paneles);
    EXPECT_EQ(g.Columnas, 2);
    EXPECT_EQ(g.Filas, 2);
    ASSERT_EQ(h->Res.Celdas.size(), 4u);
    EXPECT_TRUE(h->Res.Celdas[0].Vacio);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_FALSE(h->Res.Celdas[i].Vacio) << i;
        EXPECT_EQ(h->Res.Celdas[i].R.Estado, EstadoHisto::Pagina) << i;
    }
    EXPECT_EQ(h->Res.Celdas[3].R.Lado, QChar('S'));   // RAYAS, upper limit only
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(h->G1->Imagen().save(test::CarpetaArtefactos() + "/colectivo.png"));
    // Two chosen columns: two panels.
    ctx.ListaColumnas = "?LARGO ?PESO ";
    h->Redibuja();
    EXPECT_EQ(h->Res.Paneles, 2);
}

TEST_F(VentanasColectivas, StrataAreDaysOrMonthsInKeyOrderAndTheFilterStays) {
    ctx.GrafParm.ColEstrato = "FECHA";
    ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 10;
    ctx.SeleData.Filtro = "TURNO <> 'x'";
    const QString filtro = ctx.SeleData.Filtro;
    HistoCol* h = Grafica<HistoCol>(16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->TipGra, "HEST");
    EXPECT_EQ(h->windowTitle(), ctx.Lang.T(3, 29));
    EXPECT_EQ(ctx.SeleData.Filtro, filtro);
    ASSERT_GT(h->Res.Paneles, 1);
    EXPECT_LE(h->Res.Paneles, 25);
    QStringList dias;
    for (const Panel& q : h->Res.Celdas) {
        EXPECT_TRUE(q.Titulo.startsWith("FECHA ")) << q.Titulo.toStdString();
        dias << q.Titulo.mid(6);
        EXPECT_EQ(q.Titulo.size(), 16) << q.Titulo.toStdString();
        EXPECT_EQ(q.R.n, 15) << q.Titulo.toStdString();   // a day: three shifts of five
    }
    QStringList orden = dias;
    orden.sort();
    EXPECT_EQ(dias, orden);
    EXPECT_EQ(dias.removeDuplicates(), 0);
    // The lone row's day has no panel.
    EXPECT_FALSE(dias.contains(lejano));
    EXPECT_TRUE(h->G1->Imagen().save(test::CarpetaArtefactos() + "/estratos.png"));

    // Subgroups of 16: no day holds enough rows.
    ctx.Hoja.Columnas[size_t(col)].TSubG = 16;
    h->Redibuja();
    EXPECT_EQ(h->Res.Paneles, 0);
    ctx.Hoja.Columnas[size_t(col)].TSubG = 5;

    // Grouping 1-7: months.
    ctx.GrafParm.NivelAgrupaFin = 7;
    h->Redibuja();
    ASSERT_GE(h->Res.Paneles, 1);
    for (const Panel& q : h->Res.Celdas) EXPECT_EQ(q.Titulo.size(), 13) << q.Titulo.toStdString();
    EXPECT_EQ(ctx.SeleData.Filtro, filtro);

    // A filter that does not pass the check is told, and stays as it was.
    ctx.SeleData.Filtro = "TURNO = 1; DROP TABLE Datos";
    ui.Limpia();
    h->Redibuja();
    EXPECT_FALSE(ui.Textos().isEmpty());
    EXPECT_EQ(ctx.SeleData.Filtro, "TURNO = 1; DROP TABLE Datos");
    EXPECT_EQ(h->Res.Paneles, 0);
}

TEST_F(VentanasColectivas, StoredStrataColumnMissingFromTheSheetBecomesTheFirstCharacteristic) {
    ctx.GrafParm.ColEstrato = "NOEXISTE";
    ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 16;
    // Without the options right the page is drawn at once (the first column is DIAM itself,
    // which would open the options first).
    ctx.Poder.ConfGraf = false;
    HistoCol* h = Grafica<HistoCol>(16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ctx.GrafParm.ColEstrato, ctx.Hoja.Columnas[1].Clave.trimmed());
    for (const Panel& q : h->Res.Celdas) EXPECT_TRUE(q.Titulo.startsWith(ctx.GrafParm.ColEstrato + " "));
    // A stratum key holding a quote reaches the engine as a parameter.
    const ConsultaAnalisis q = ConsultaEstrato("DIAM", ctx.Hoja, ctx.Cnx.TipoCnx, ctx.SeleData, ctx.GrafParm, "O'Brien");
    EXPECT_FALSE(q.Sql.contains("Brien"));
    EXPECT_EQ(q.Params.last().toString(), "O'Brien");
    EXPECT_TRUE(q.Sql.endsWith(" order by Fecha,N"));
}

TEST_F(VentanasColectivas, NetContentAndNormalityWindowsDraw) {
    ctx.GrafParm.IndiceHab = "CP";
    HistoCon* c = Grafica<HistoCon>(20);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), ctx.Lang.T(45, 28));
    EXPECT_GT(c->Res.n, 300);
    EXPECT_DOUBLE_EQ(c->Res.Qn, 9.95);   // two-sided DIAM: the lower limit
    EXPECT_EQ(ctx.GrafParm.IndiceHab, "CP");   // the other windows' basis is left as it was
    EXPECT_TRUE(c->G1->Imagen().save(test::CarpetaArtefactos() + "/contenido.png"));
    EstNorm* e = Grafica<EstNorm>(21);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), ctx.Lang.T(53, 28));
    EXPECT_FALSE(e->Res.SinDatos);
    EXPECT_GT(e->Res.c, 4);
    EXPECT_TRUE(e->G1->Imagen().save(test::CarpetaArtefactos() + "/normal.png"));
    // The lone row makes 361 values in subgroups of 5: told once, the page drawn all the same.
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(51, 28)});
}

}  // namespace

namespace {

// The distribution pages of a slice too small for them say why, in the key's line at the top
// left, in the program's own words (no page is drawn under it).
TEST_F(VentanasColectivas, DistributionPagesOfATooSmallSliceSayWhy) {
    ctx.SeleData.NumIni = 1, ctx.SeleData.NumFin = 3;   // three values, subgroups of five
    auto linea = [&](QWidget* v, const char* foto) {
        auto* m = dynamic_cast<MarcoBase*>(v);
        EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/" + foto));
        // Black text in the top left band, nothing drawn below it.
        const QImage im = m->G1->Imagen();
        int arriba = 0, abajo = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qGray(im.pixel(x, y)) < 100) (y < im.height() * 20 / 480 ? arriba : abajo)++;
        EXPECT_GT(arriba, 20) << foto;
        EXPECT_EQ(abajo, 0) << foto;
    };
    Histo* h = Grafica<Histo>(14);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Res.Estado, EstadoHisto::SinSubgrupo);
    linea(h, "histograma-vacio.png");
    EstNorm* e = Grafica<EstNorm>(21);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Res.SinDatos);
    linea(e, "normal-vacio.png");
    // Individuals: four values are too few for the normal plot.
    ctx.Hoja.Columnas[size_t(col)].TSubG = 1;
    ctx.SeleData.NumFin = 4;
    e->Redibuja();
    EXPECT_TRUE(e->Res.SinDatos);
    EXPECT_EQ(e->Res.H.n, 4);
    linea(e, "normal-pocos.png");
}

}  // namespace

namespace {

// Strata of the analysed column itself: the histogram options come before the first page.
TEST_F(VentanasColectivas, StrataOfTheAnalysedColumnAskFirst) {
    const bool conf = ctx.Poder.ConfGraf;
    ctx.Poder.ConfGraf = true;
    ctx.GrafParm.ColEstrato = "DIAM";
    bool pedido = false;
    int panelesAlPedir = -1;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<DialHCol*>(QApplication::activeModalWidget())) {
            pedido = true;
            for (VentanaGrafica* v : l->Abiertas())
                if (auto* h = dynamic_cast<HistoCol*>(v)) panelesAlPedir = h->Res.Paneles;
            d->reject();
        }
    });
    HistoCol* h = Grafica<HistoCol>(16);
    QCoreApplication::processEvents();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(pedido);
    EXPECT_EQ(panelesAlPedir, 0) << "nothing drawn before the options";
    EXPECT_GT(h->Res.Paneles, 0) << "drawn after them";
    ctx.Poder.ConfGraf = conf;
}

}  // namespace

namespace {

using test::TextosDePagina;
using test::Unidos;

// Every chart and analysis window of a range that holds no row says so on its page, under its
// characteristic's key or, for a page of several columns, its caption; no box comes up.
TEST_F(VentanasColectivas, APageOfARangeWithoutRowsSaysSo) {
    RegistraGraficasColectivas(l->Graficas());
    RegistraCajas(l->Graficas());
    RegistraGr3D(l->Graficas());
    RegistraEWMA(l->Graficas());
    RegistraGroup(l->Graficas());
    RegistraArcoIris(l->Graficas());
    ctx.Poder.ConfGraf = false;
    ctx.GrafParm.ColEstrato = "OPERADOR";
    ctx.SeleData.Filtro = "OPERADOR = 'NADIE'";   // the range holds rows, none of them chosen
    const QString motivo = ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 90, 27);
    struct Caso { int numero; bool deVarias; };
    for (const Caso& c : {Caso{1, false}, Caso{2, true}, Caso{3, false}, Caso{4, false}, Caso{6, false}, Caso{7, false},
                          Caso{9, false}, Caso{14, false}, Caso{15, true}, Caso{16, false}, Caso{17, true},
                          Caso{18, false}, Caso{20, false}, Caso{21, false}}) {
        ui.Limpia();
        auto* m = Grafica<MarcoBase>(c.numero);
        ASSERT_NE(m, nullptr) << c.numero;
        const QString clave = c.deVarias ? m->windowTitle() : QStringLiteral("DIAM");
        const std::vector<Trazo> t = TextosDePagina(*m);
        ASSERT_FALSE(t.empty()) << c.numero;
        EXPECT_EQ(t.front().texto, clave + ": " + motivo) << c.numero;
        EXPECT_LT(t.front().y1, 20) << c.numero;   // at the top of the page
        EXPECT_TRUE(ui.Textos().isEmpty()) << c.numero << ": " << ui.Textos().join("|").toStdString();
        if (c.numero == 16) {
            EXPECT_TRUE(m->G1->Imagen().save(test::CarpetaArtefactos() + "/sin-filas.png"));
        }
    }
}

// A panel of the collective page without a complete subgroup says why in its place; a
// stratified page whose strata are all too small says so under its header.
TEST_F(VentanasColectivas, PanelsAndStrataTooSmallSayWhy) {
    ctx.Poder.ConfGraf = false;
    int largo = 0;
    for (int i = 1; i <= ctx.Hoja.NumColumnas(); ++i)
        if (ctx.Hoja.Columnas[size_t(i)].Clave.trimmed() == "LARGO") largo = i;
    ASSERT_GT(largo, 0);
    ctx.Hoja.Columnas[size_t(largo)].TSubG = 5000;
    ctx.ListaColumnas = "?DIAM ?LARGO ";
    HistoCol* h = Grafica<HistoCol>(15);
    ASSERT_NE(h, nullptr);
    std::vector<Trazo> t = TextosDePagina(*h);
    ASSERT_EQ(h->Res.Celdas.size(), 2u);
    EXPECT_EQ(h->Res.Celdas[1].R.Estado, EstadoHisto::SinSubgrupo);
    const QString sinSubgrupo = "LARGO: " + ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 92, 27);
    EXPECT_TRUE(Unidos(t).contains(sinSubgrupo)) << Unidos(t).toStdString();
    // Its lines stay in the lower cell of the 1 x 2 grid, within the page's width.
    for (const Trazo& x : t)
        if (sinSubgrupo.contains(x.texto) && x.texto.size() > 3) {
            EXPECT_GE(x.y1, 77 + (480 - 77) / 2.0) << x.texto.toStdString();
            EXPECT_LE(x.x2, 640) << x.texto.toStdString();
        }

    // Strata to the second: every row its own stratum, none with two values.
    ctx.GrafParm.ColEstrato = "FECHA";
    ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 19;
    HistoCol* e = Grafica<HistoCol>(16);
    ASSERT_NE(e, nullptr);
    t = TextosDePagina(*e);
    EXPECT_EQ(e->Res.Paneles, 0);
    const QString ninguno = "DIAM: " + ctx.Lang.Texto(ctx.GrafParm.IdiomaGraf, 94, 27).arg("FECHA").arg(5);
    EXPECT_EQ(e->Res.Motivo, ninguno);
    EXPECT_TRUE(Unidos(t).contains(ninguno)) << Unidos(t).toStdString();
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

// Stratified histograms in a grid of five rows: every text of a panel stays inside its cell,
// the title never meets the capability text, the scale's labels never meet, and every title
// ends with its stratum's value whole.
TEST_F(VentanasColectivas, StratifiedTextsStayWithinTheirCells) {
    ctx.Poder.ConfGraf = false;
    ctx.GrafParm.ColEstrato = "FECHA";
    ctx.GrafParm.NivelAgrupaIni = 1, ctx.GrafParm.NivelAgrupaFin = 10;
    for (const QString& fuente : {QStringLiteral("normal"), QStringLiteral("grande")}) {
        HistoCol* h = Grafica<HistoCol>(16);
        ASSERT_NE(h, nullptr);
        if (fuente == "grande") h->Fuente.FuentePtos = 11;
        const std::vector<Trazo> t = TextosDePagina(*h);
        ASSERT_GE(h->Res.Paneles, 21) << "a grid of five rows";
        const Rejilla g = RejillaColectiva(h->Res.Paneles);
        ASSERT_EQ(g.Filas, 5);
        const double ancho = 640.0 / g.Columnas, alto = (480.0 - 77) / g.Filas;
        std::vector<const Trazo*> enRejilla;
        for (const Trazo& x : t)
            if (x.y1 >= 77) enRejilla.push_back(&x);
        ASSERT_FALSE(enRejilla.empty());
        for (const Trazo* x : enRejilla) {
            const int col = int(((x->x1 + x->x2) / 2) / ancho), fila = int(((x->y1 + x->y2) / 2 - 77) / alto);
            EXPECT_GE(x->x1, col * ancho - 0.5) << fuente.toStdString() << " " << x->texto.toStdString();
            EXPECT_LE(x->x2, (col + 1) * ancho + 0.5) << fuente.toStdString() << " " << x->texto.toStdString();
            EXPECT_GE(x->y1, 77 + fila * alto - 0.5) << fuente.toStdString() << " " << x->texto.toStdString();
            EXPECT_LE(x->y2, 77 + (fila + 1) * alto + 0.5) << fuente.toStdString() << " " << x->texto.toStdString();
        }
        auto seCruzan = [](const Trazo& a, const Trazo& b) {
            return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
        };
        for (const Panel& q : h->Res.Celdas) {
            const Trazo* titulo = nullptr;
            const Trazo* capacidad = nullptr;
            std::vector<const Trazo*> escala;
            for (const Trazo* x : enRejilla) {
                if (x->x1 < q.CeldaX1 - 0.5 || x->x2 > q.CeldaX2 + 0.5 || x->y1 < q.CeldaY1 - 0.5 ||
                    x->y2 > q.CeldaY2 + 0.5)
                    continue;
                if (x->texto.endsWith(q.Fijo) && x->texto.contains(' ')) titulo = x;
                else if (x->texto.contains("Cp")) capacidad = x;
                else if (x->y1 > q.y1 + 4 && x->texto.contains('.')) escala.push_back(x);
            }
            ASSERT_NE(titulo, nullptr) << fuente.toStdString() << " " << q.Titulo.toStdString();
            ASSERT_NE(capacidad, nullptr) << fuente.toStdString() << " " << q.Titulo.toStdString();
            EXPECT_FALSE(seCruzan(*titulo, *capacidad)) << q.Titulo.toStdString();
            for (size_t i = 1; i < escala.size(); ++i)
                EXPECT_FALSE(seCruzan(*escala[i - 1], *escala[i])) << escala[i]->texto.toStdString();
        }
        if (fuente == "grande") {
            EXPECT_TRUE(h->G1->Imagen().save(test::CarpetaArtefactos() + "/estratos-grande.png"));
        }
    }
}

}  // namespace
