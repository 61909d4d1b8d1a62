// The catalog listings window on the sample catalog: every listing to PDF, read back; the
// field lists, the default range, the conditions and their descriptions, the sort
// directions, literal quotes, refused numbers, and the configurator's buttons opening it.
#include "ApoyoCatalogo.h"

#include "catalog/KTC.h"
#include "catalog/KTCRep.h"
#include "core/db/Conexion.h"
#include "core/settings/PoderUsu.h"
#include "mainwin/VentanasPrograma.h"
#include "reports/PreviewCR9.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <memory>

namespace kstr {
namespace {

using namespace test;

QString TextoPDF(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Listados : public CatalogoKTC {
protected:
    Listados() {
        ctx.NombreEmpresa = "Planta \"Norte\" S.A.";
        ctx.Lang.Dimensiona(1, 100, 61);
        for (int t = 0; t <= 61; ++t)
            for (int i = 0; i <= 100; ++i) ctx.Lang.Pon(1, i, t, Rotulo(t, i));
    }
    KTCRep& Abre(const QString& reporte) {
        w = std::make_unique<KTCRep>(ctx, reporte);
        w->MuestraVista = [this](PreviewCR9& v) {
            cargada = v.Carga();
            filas.clear();
            if (!cargada) return;
            if (!pdf.isEmpty()) rep::EscribePDF(*v.Paginas(), pdf);
            ado::Recordset& rs = v.Paginas()->Filas();
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                QStringList f;
                for (int c = 0; c < rs.FieldCount(); ++c) f << v.Paginas()->TextoCelda(c).trimmed();
                filas << f.join('|');
            }
        };
        return *w;
    }
    // Rows listed, each as its fields joined by "|"; empty when nothing was shown.
    QStringList Prepara(KTCRep& k) {
        cargada = false;
        filas.clear();
        k.BPreparar->click();
        return filas;
    }
    static QStringList Primeros(const QStringList& filas, int n = 1) {
        QStringList r;
        for (const QString& f : filas) r << f.section('|', 0, n - 1);
        return r;
    }

    std::unique_ptr<KTCRep> w;
    bool cargada = false;
    QStringList filas;
    QString pdf;
};

TEST_F(Listados, EveryListingRendersToPdfWithCompanyTitlesAndRowsInOrder) {
    Sql("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES ('CAL1', 'Calibrador')");
    Sql("INSERT INTO AXC (AXCTABLA, AXCCLAVE, AXCDESC1, AXCVALOR) VALUES ('DEFECTO', 'R1', 'Raya', 2), "
        "('DEFECTO', 'G1', 'Golpe', 1)");
    for (const ktcrep::Listado& l : ktcrep::Listados()) {
        SCOPED_TRACE(l.nombre.toStdString());
        pdf = CarpetaArtefactos() + "/listado-" + l.nombre + ".pdf";
        KTCRep& k = Abre(l.nombre);
        EXPECT_EQ(k.windowTitle(), Rotulo(46, l.titulo));
        const QStringList rows = Prepara(k);
        ASSERT_TRUE(cargada) << ui.Textos().join("|").toStdString();
        ASSERT_FALSE(rows.isEmpty());
        // The rows in the order of the first field, as the database orders its keys.
        const QString campo = l.campos[0].campo;
        ado::Recordset rs;
        rs.Open("SELECT RTRIM(" + campo + ") FROM " + l.desde + " ORDER BY " + campo, cnx);
        QStringList claves;
        for (; !rs.Eof(); rs.MoveNext()) claves << rs.Value(0).toString();
        EXPECT_EQ(Primeros(rows), claves);

        const QString texto = TextoPDF(pdf);
        EXPECT_TRUE(texto.contains("Planta \"Norte\" S.A.")) << texto.left(300).toStdString();
        EXPECT_TRUE(texto.contains(Rotulo(46, 1)));
        EXPECT_TRUE(texto.contains(Rotulo(46, l.titulo)));
        EXPECT_TRUE(texto.contains(Rotulo(58, 14) + " " + Rotulo(l.tablaCampos, l.campos[0].item) + "."));
        // Row keys, read back in the order of the page.
        qsizetype desde = texto.indexOf(Rotulo(58, 14));
        for (const QString& c : claves) {
            const qsizetype en = texto.indexOf(QRegularExpression("(^|\\n)\\s*" + QRegularExpression::escape(c) + "\\s"), desde);
            EXPECT_GE(en, desde) << c.toStdString();
            desde = std::max(desde, en + 1);
        }
    }
}

TEST_F(Listados, FieldListsShowCaptionAndKindAndTheFirstFieldStartsTheRange) {
    KTCRep& k = Abre("KTCxP");
    ASSERT_EQ(k.Combo1->count(), 23);
    for (QComboBox* c : {k.Combo2, k.Combo3, k.Combo4}) {
        EXPECT_EQ(c->count(), 23);
        EXPECT_EQ(c->currentIndex(), -1);
    }
    EXPECT_EQ(k.Combo1->itemText(0), "[44.8] (T)");
    EXPECT_EQ(k.Combo1->itemText(7), "[44.32] (N)");
    EXPECT_EQ(k.Combo1->itemText(22), "[44.54] (T)");
    EXPECT_EQ(k.cboSelComp1->count(), 6);
    EXPECT_EQ(k.ClaIni->text(), "");
    EXPECT_EQ(k.ClaFin->text(), "ZZZZ");
    EXPECT_TRUE(k.Option1->isChecked());
    EXPECT_TRUE(k.Option3->isChecked());
    EXPECT_TRUE(k.Option5->isChecked());
    k.Combo1->setCurrentIndex(7);
    k.Combo1_Click();
    EXPECT_EQ(k.ClaIni->text(), "0");
    EXPECT_EQ(k.ClaFin->text(), "999999");
    EXPECT_EQ(Abre("KTIns").Combo1->itemText(3), "[61.4] (N)");
}

TEST_F(Listados, AKeyPastZzzzIsListedOnlyOnceTheRangeIsWidened) {
    Sql("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('ZZZZZ1', 'Fuera'), ('ZZZZ', 'Dentro')");
    KTCRep& k = Abre("KTCar");
    QStringList claves = Primeros(Prepara(k));
    EXPECT_TRUE(claves.contains("ZZZZ"));
    EXPECT_FALSE(claves.contains("ZZZZZ1"));
    k.ClaFin->setText("ZZZZZZ");
    claves = Primeros(Prepara(k));
    EXPECT_TRUE(claves.contains("ZZZZZ1"));
}

TEST_F(Listados, ConditionsSelectAndAreDescribed) {
    Sql("INSERT INTO CAR (CARCLAVE, CARDESC1, CARUNIDM) VALUES ('ABX', 'Uno', 'mm'), ('XAB', 'Dos', 'mm'), "
        "('QQ', 'Tres', 'kg')");
    const ktcrep::Listado& l = *ktcrep::BuscaListado("KTCar");
    struct Caso {
        const char* nombre;
        ktcrep::Condicion c1, c2;
        bool o;
        QStringList claves;
        QString titu3;
    };
    const QString orden = "[58.14] [44.8]. ";
    const std::vector<Caso> casos = {
        {"none", {}, {}, false, {"ABX", "DIAM", "LARGO", "PESO", "QQ", "RAYAS", "XAB"}, orden},
        {"starts with", {0, "=", "AB"}, {}, false, {"ABX"}, orden + "[58.13] [44.8] = AB."},
        {"contains", {0, "=", "%AB"}, {}, false, {"ABX", "XAB"}, orden + "[58.13] [44.8] = %AB."},
        {"not containing", {0, "<>", "%AB"}, {}, false, {"DIAM", "LARGO", "PESO", "QQ", "RAYAS"},
         orden + "[58.13] [44.8] <> %AB."},
        {"not starting with", {0, "<>", "AB"}, {}, false, {"DIAM", "LARGO", "PESO", "QQ", "RAYAS", "XAB"},
         orden + "[58.13] [44.8] <> AB."},
        {"empty value ignored", {0, "=", "  "}, {}, false, {"ABX", "DIAM", "LARGO", "PESO", "QQ", "RAYAS", "XAB"}, orden},
        {"two with or", {0, "=", "AB"}, {2, "=", "kg"}, true, {"ABX", "QQ"},
         orden + "[58.13] [44.8] = AB o [44.20] = kg."},
        {"two with and", {2, "=", "mm"}, {0, ">", "L"}, false, {"LARGO", "XAB"},
         orden + "[58.13] [44.20] = mm y [44.8] > L."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ktcrep::Pedido p;
        p.final_ = "ZZZZ";
        p.c1 = c.c1;
        p.c2 = c.c2;
        p.unionO = c.o;
        const auto r = ktcrep::Prepara(l, p, ctx.Lang, ctx.Cnx, ctx.Dir.DirPrograma, ctx.Dir.BaseConf, "E");
        ASSERT_TRUE(r.preparado);
        EXPECT_EQ(r.preparado->formulaVal[4], c.titu3);
        EXPECT_EQ(r.preparado->sortCampo2, "");
        // Run through the window with the same controls.
        KTCRep& k = Abre("KTCar");
        if (c.c1.campo >= 0) {
            k.Combo3->setCurrentIndex(c.c1.campo);
            k.cboSelComp1->setCurrentText(c.c1.op);
            k.SelCondi1->setText(c.c1.valor);
        }
        if (c.c2.campo >= 0) {
            k.Combo4->setCurrentIndex(c.c2.campo);
            k.cboSelComp2->setCurrentText(c.c2.op);
            k.SelCondi2->setText(c.c2.valor);
        }
        k.Option6->setChecked(c.o);
        EXPECT_EQ(Primeros(Prepara(k)), c.claves);
    }
}

TEST_F(Listados, FirstFieldDescendingThenSecondAscending) {
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M2', 'P2', 'AAA'), ('M2', 'P2', 'ZZZ')");
    KTCRep& k = Abre("KTCxP");
    k.Option2->setChecked(true);
    k.Combo2->setCurrentIndex(2);
    const QStringList rows = Primeros(Prepara(k), 3);
    ASSERT_FALSE(rows.isEmpty());
    QStringList esperadas = rows;
    std::stable_sort(esperadas.begin(), esperadas.end(), [](const QString& a, const QString& b) {
        const QString pa = a.section('|', 0, 0), pb = b.section('|', 0, 0);
        if (pa != pb) return pa > pb;
        return a.section('|', 2, 2) < b.section('|', 2, 2);
    });
    EXPECT_EQ(rows, esperadas);
    EXPECT_TRUE(rows.first().startsWith("P2|"));
    EXPECT_TRUE(rows.first().endsWith("|AAA"));
    const auto r = ktcrep::Prepara(*k.Listado(), k.Pedido(), ctx.Lang, ctx.Cnx, "", "KSTR2012", "");
    ASSERT_TRUE(r.preparado);
    EXPECT_EQ(r.preparado->sortDir1, "-");
    EXPECT_EQ(r.preparado->sortCampo2, "CXP.CXPCARAC");
    EXPECT_EQ(r.preparado->sortDir2, "+");
    EXPECT_EQ(r.preparado->formulaVal[4], "[58.14] [44.8] y [44.8]. ");
}

TEST_F(Listados, QuotesInTitlesAndValuesAreShownLiterally) {
    Sql("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('OB', 'O''Brien'), ('OC', 'Otra')");
    pdf = CarpetaArtefactos() + "/listado-comillas.pdf";
    KTCRep& k = Abre("KTCar");
    k.Titulo1->setText("Lista \"A\" de 'B'");
    k.Combo3->setCurrentIndex(1);
    k.cboSelComp1->setCurrentText("=");
    k.SelCondi1->setText("%O'Brien");
    EXPECT_EQ(Primeros(Prepara(k)), QStringList({"OB"}));
    const QString texto = TextoPDF(pdf);
    EXPECT_TRUE(texto.contains("Lista \"A\" de 'B'"));
    EXPECT_TRUE(texto.contains("= %O'Brien."));
    // A value that would end a quoted text selects nothing more.
    k.SelCondi1->setText("%' or 'a'='a");
    EXPECT_TRUE(cargada || true);
    EXPECT_EQ(Prepara(k), QStringList());
    EXPECT_TRUE(cargada);
}

TEST_F(Listados, NumbersThatDoNotReadAsNumbersAreRefused) {
    KTCRep& k = Abre("KTCxP");
    k.Combo3->setCurrentIndex(7);
    k.cboSelComp1->setCurrentText(">");
    k.SelCondi1->setText("1O");
    Prepara(k);
    EXPECT_FALSE(cargada);
    EXPECT_TRUE(ui.Mostro("[58.15] 1O"));
    k.SelCondi1->setText("0,5");
    EXPECT_FALSE(Prepara(k).isEmpty());
    ui.Limpia();
    k.Combo1->setCurrentIndex(14);
    k.Combo1_Click();
    k.ClaFin->setText("diez");
    Prepara(k);
    EXPECT_FALSE(cargada);
    EXPECT_TRUE(ui.Mostro("[58.15] diez"));
}

TEST_F(Listados, TheConfiguratorsListingButtonOpensTheListingsWindow) {
    RegistraListados(ctx.Ventanas);
    ctx.Usuario = "ADMIN";
    ctx.Poder = PoderDeCadena(kAdmin);
    QString abierto;
    {
        KTC k(ctx, QString());
        k.setModal(false);
        k.show();
        k.EntraNivel(ktc::Nivel::USU);
        ASSERT_TRUE(k.cmdRepo2->isEnabled());
        QTimer::singleShot(0, [&] {
            if (auto* r = qobject_cast<KTCRep*>(QApplication::activeModalWidget())) {
                abierto = r->Reporte + "|" + r->windowTitle();
                r->close();
            }
        });
        k.cmdRepo2->click();
    }
    ctx.Ventanas.Quita(kVentanaListados);
    EXPECT_EQ(abierto, "KTUsu|[46.2]");
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

TEST(ValoresListado, NumbersAndDatesReadOnlyWhenTheyAre) {
    struct Caso {
        const char* texto;
        std::optional<double> numero;
    };
    for (const Caso& c : std::initializer_list<Caso>{{"12.5", 12.5}, {" -3 ", -3.0}, {"0,5", 0.5}, {"1e3", 1000.0},
                                                     {"1O", std::nullopt}, {"", std::nullopt},
                                                     {"inf", std::nullopt}, {"3 4", std::nullopt}})
        EXPECT_EQ(ktcrep::LeeNumero(c.texto), c.numero) << c.texto;
    EXPECT_EQ(ktcrep::LeeFecha("5/3/2011"), QDate(2011, 3, 5));
    EXPECT_EQ(ktcrep::LeeFecha("31/12/2999"), QDate(2999, 12, 31));
    EXPECT_EQ(ktcrep::LeeFecha("31/02/2011"), std::nullopt);
    EXPECT_EQ(ktcrep::LeeFecha("2011-03-05"), std::nullopt);
    EXPECT_EQ(ktcrep::FechaCondicion(QDate(2024, 4, 5)), "5/04/2024");
    EXPECT_EQ(ktcrep::LimitesPorTipo('F'), std::make_pair(QString("1/01/2000"), QString("31/12/2999")));
}

}  // namespace
}  // namespace kstr

namespace kstr {
namespace {

TEST(ValoresListado, ReportFileAndConnectionByDatabaseKindAndDatesThroughTheirReading) {
    TablaIdioma t;
    t.Dimensiona(1, 100, 61);
    const ktcrep::Listado& l = *ktcrep::BuscaListado("ktins");
    ConexionRec c;
    c.DirConf = "/planta/";
    c.ServidorDSN = "srv";
    c.Catalogo = "KSTR2012";
    c.UsuarioBD = "kstr";
    c.ClaveBD = "secreto";
    struct Caso {
        QString tipo, archivo, fuente, usuario, catalogo;
    };
    for (const Caso& k : std::initializer_list<Caso>{{kJet4, "/p/CrystalRPT/KTIns.RPT", "/planta/KSTR2012.MDB", "", ""},
                                                      {kSqlServer, "/p/CrystalRPT/KTInsS.RPT", "srv", "kstr", "KSTR2012"},
                                                      {kSybase9, "/p/CrystalRPT/KTInsS.RPT", "srv", "kstr", "KSTR2012"},
                                                      {kInformix10, "/p/CrystalRPT/KTInsI.RPT", "KSTR2012@srv", "kstr", "KSTR2012"}}) {
        c.TipoCnx = k.tipo;
        ktcrep::Pedido p;
        p.final_ = "ZZZZ";
        const auto r = ktcrep::Prepara(l, p, t, c, "/p/", "KSTR2012", "E");
        ASSERT_TRUE(r.preparado) << k.tipo.toStdString();
        EXPECT_EQ(r.preparado->reporte, k.archivo);
        EXPECT_EQ(r.preparado->dataSource, k.fuente);
        EXPECT_EQ(r.preparado->userName, k.usuario);
        EXPECT_EQ(r.preparado->iCatalog, k.catalogo);
        EXPECT_EQ(r.preparado->password, "secreto");
    }

    // A date field: its bounds and conditions enter only when they read as dates.
    ktcrep::Listado fechas{"KTX", 1, 44, "X", {{"X.CLAVE", 'T', 8, 8, {}}, {"X.FECHA", 'F', 9, 10, {}}}};
    ktcrep::Pedido p;
    p.final_ = "ZZZZ";
    p.c1 = {1, ">=", "5/3/2011"};
    c.TipoCnx = kJet4;
    auto r = ktcrep::Prepara(fechas, p, t, c, "", "KSTR2012", "");
    ASSERT_TRUE(r.preparado);
    const rep::Seleccion& s = r.preparado->seleccion;
    ASSERT_EQ(s.partes.size(), 2u);
    EXPECT_EQ(s.partes[1].valor, QVariant(QDateTime(QDate(2011, 3, 5), QTime(0, 0))));
    p.c1.valor = "32/01/2011";
    r = ktcrep::Prepara(fechas, p, t, c, "", "KSTR2012", "");
    EXPECT_FALSE(r.preparado);
    EXPECT_EQ(r.error, "Fecha incorrecta 32/01/2011");
}

}  // namespace
}  // namespace kstr
