// The capability report over a scope on a plant built by the test (formats FA and FB on products
// P1, P2 of machines M1, M2): the sections of each kind read back from the page, the logbook
// mark, the limits changed inside the window, the columns and sheets left out, the all-machines
// block; and the window: its kinds and minimum, the open sheet left as it was, the unattended
// run mailing the page of the month.
#include "analysis/capability/PlantaHabil.h"
#include "reports/ContextoAlcance.h"

#include "core/base/Reloj.h"
#include "core/output/Salida.h"
#include "core/sheet/AlmacenHoja.h"
#include "mainwin/Contexto.h"
#include "reports/RHabilid.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Habilid : ::testing::Test, test::PlantaHabil {
    EntornoInforme ei;

    Habilid() {
        ei.Hoja = e.Hoja;
        ei.DirDatos = c.DirDatos;
        ei.Caption = "Informe";
        ei.Ahora = QDateTime(QDate(2024, 6, 2), QTime(13, 4, 5));
        ei.Desde = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        ei.Hasta = QDateTime(QDate(2024, 5, 31), QTime(23, 59, 59));
        ei.Alcance = {{"FA"}, {"M1", "M2"}, {"P1", "P2"}};
    }
    OpcionesHabilid Opciones(TipoHabilid tipo, const QString& base = "PP") {
        OpcionesHabilid o;
        o.Tipo = tipo;
        o.Base = BaseHabilid::De(base);
        o.Lang = &lang;
        o.CnxConf = &conf;
        o.Desde = ei.Desde;
        o.Dat = e.Hoja.Dat;
        o.Dat.DirParam = cat.Planta().Zul();
        o.Dat.ui = &ui;
        return o;
    }
    QString Corre(const OpcionesHabilid& o) {
        InformeHabilid inf(o);
        const ResultadoInforme r = HazInforme(ei, inf);
        EXPECT_TRUE(r.Escrito);
        QFile f(r.Ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
    // The cells of the rows whose first cells are `cabeza`, in page order.
    static std::vector<QStringList> Filas(const QString& html, const QStringList& cabeza = {}) {
        std::vector<QStringList> r;
        static const QRegularExpression tr("<tr[^>]*>(.*?)</tr>"), td("<td[^>]*>(.*?)</td>");
        for (auto m = tr.globalMatch(html); m.hasNext();) {
            QStringList celdas;
            const QString fila = m.next().captured(1);
            for (auto c = td.globalMatch(fila); c.hasNext();) celdas << c.next().captured(1);
            if (celdas.mid(0, int(cabeza.size())) == cabeza) r.push_back(celdas);
        }
        return r;
    }
    static Fila F(int dia, int minuto, std::map<QString, QVariant> v, const QString& bitacora = {}) {
        return {QDateTime(QDate(2024, 5, dia), QTime(8, 0)).addSecs(60 * minuto).toString("yyyy-MM-dd hh:mm:ss"), v,
                bitacora};
    }
};

TEST_F(Habilid, SectionsPerSheetTheLogbookMarkAndTheLimitsInForce) {
    Caracteristica("FA", {.clave = "DA", .lie = 8, .lse = 14, .lic = 8, .lsc = 14});
    Caracteristica("FA", {.clave = "LOTE", .anali = "L"});
    Caracteristica("FA", {.clave = "MENOR", .criti = 1});
    Caracteristica("FA", {.clave = "DB", .lie = 0, .lse = 100});
    // From 15 May the tolerance of DA is 9..13.
    Limites("DA", "2024-05-15 00:00:00", 9, 13, 9, 13);
    Hoja("FA", "M1", "P1",
         {F(10, 0, {{"DA", 10.0}, {"LOTE", "X"}, {"MENOR", 1.0}, {"DB", 50.0}}),
          F(10, 1, {{"DA", 12.0}, {"DB", 60.0}}, "@DB <RA>"),
          F(20, 0, {{"DA", 11.0}}),
          F(21, 0, {{"DA", 99.0}}, "ajuste @DA <RA>"),
          F(22, 0, {{"DA", 11.0}}, "@DA <ME>")});
    // A sheet whose values are all withdrawn: no section, no machine with data.
    Hoja("FA", "M2", "P1", {F(10, 0, {{"DA", 5.0}}, "@DA <RA>")});
    const QString pagina = Corre(Opciones(TipoHabilid::Cps));
    ASSERT_EQ(Filas(pagina, {"DA"}).size(), 1u);
    const QStringList da = Filas(pagina, {"DA"}).at(0);
    // 10, 12, 11, 11: the value marked <RA> is out, the one marked <ME> in.
    EXPECT_EQ(da[1], "Car DA");
    EXPECT_EQ(da[2], "4");
    EXPECT_DOUBLE_EQ(da[3].toDouble(), 11);
    EXPECT_NEAR(da[4].toDouble(), std::sqrt(2.0 / 3), 1e-4);
    EXPECT_EQ(da[5], "7.42");
    // The limits in force on 22 May, and Cp from them.
    EXPECT_EQ(QStringList({da[6], da[7], da[8]}), (QStringList{"9.000", "11.000", "13.000"}));
    EXPECT_EQ(da[9], FormatoVB(4 / (6 * std::sqrt(2.0 / 3)), "###0.00"));
    EXPECT_EQ(Filas(pagina, {"DB"}).at(0)[2], "1");
    EXPECT_TRUE(Filas(pagina, {"LOTE"}).empty());
    EXPECT_TRUE(Filas(pagina, {"MENOR"}).empty());
    // The sheet of M2 gives no section and is no machine with data: no block.
    EXPECT_EQ(Filas(pagina, {"P1  Eje 10 mm"}).size(), 1u);
    EXPECT_FALSE(pagina.contains("[36.14]"));
    EXPECT_TRUE(pagina.contains("<tr><td>FA Formato FA</td></tr>"));
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Habilid, AllMachinesBlockAndTheTableKind) {
    Caracteristica("FA", {.clave = "DA", .lie = 0, .lse = 40, .lic = 0, .lsc = 40});
    Hoja("FA", "M1", "P1", Valores("DA", {10, 12, 11}));
    Hoja("FA", "M2", "P1", Valores("DA", {20, 22, 21, 23, 24, 22}));
    Hoja("FA", "M1", "P2", Valores("DA", {5, 6}));
    for (TipoHabilid tipo : {TipoHabilid::Cps, TipoHabilid::CpsTabla, TipoHabilid::Cumple}) {
        const QString pagina = Corre(Opciones(tipo));
        SCOPED_TRACE(int(tipo));
        // One block, for P1: mean (3 * 11 + 6 * 22) / 9, s (3 * 1 + 6 * s2) / 9.
        EXPECT_EQ(pagina.count("[36.14]"), 1);
        const bool tabla = tipo == TipoHabilid::CpsTabla;
        // M1 and M2 of P1, their block, then M1 of P2 ("Cp's Tabla": P1's rows alone).
        const auto filas = Filas(pagina, tabla ? QStringList{"P1"} : QStringList{"DA"});
        ASSERT_EQ(filas.size(), tabla ? 3u : 4u);
        const QStringList& bloque = filas[2];
        const int k = tabla ? 4 : 0;
        EXPECT_EQ(bloque[k + 2], "9");
        EXPECT_NEAR(bloque[k + 3].toDouble(), (3 * 11 + 6 * 22) / 9.0, 1e-4);
        const double s2 = std::sqrt(10.0 / 5);   // 20, 22, 21, 23, 24, 22
        EXPECT_NEAR(bloque[k + 4].toDouble(), (3 * 1 + 6 * s2) / 9.0, 1e-4);
        if (tabla) {
            EXPECT_EQ(bloque.mid(0, 4), (QStringList{"P1", "Eje 10 mm", "[36.14]", "[36.15]"}));
            EXPECT_EQ(pagina.count("<table border=1 cellpadding=5>"), 2);   // the format header and its one table
        }
        if (tipo == TipoHabilid::Cumple) {
            EXPECT_EQ(bloque[10], "10.000");   // the true extremes over both machines
            EXPECT_EQ(bloque[11], "24.000");
        }
    }
}

TEST_F(Habilid, WeekFromTheWindowStart) {
    Caracteristica("FA", {.clave = "DA", .lie = 0, .lse = 40, .lic = 0, .lsc = 40});
    // The window starts on Wednesday 1 May 2024: 1 May in day 1, 2 May 00:00 in day 2, 8 May
    // 12:00 in no day; the logbook mark withdraws nothing here.
    Hoja("FA", "M1", "P1",
         {{"2024-05-01 00:00:00", {{"DA", 10.0}}, {}},
          {"2024-05-01 23:59:59", {{"DA", 12.0}}, "@DA <RA>"},
          {"2024-05-02 00:00:00", {{"DA", 20.0}}, {}},
          {"2024-05-08 12:00:00", {{"DA", 99.0}}, {}}});
    Hoja("FA", "M2", "P1", Valores("DA", {5, 6}, 3));
    const QString pagina = Corre(Opciones(TipoHabilid::Semanal));
    const auto titulos = Filas(pagina, {"[37.20]"});
    ASSERT_EQ(titulos.size(), 2u);
    EXPECT_EQ(titulos[0][2], "[37.8]");   // Wednesday
    EXPECT_EQ(titulos[0][8], "[37.7]");   // Tuesday
    const auto filas = Filas(pagina, {"DA", "X"});
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_DOUBLE_EQ(filas[0][2].toDouble(), 11);   // day 1: 10 and 12
    EXPECT_DOUBLE_EQ(filas[0][3].toDouble(), 20);   // day 2
    EXPECT_DOUBLE_EQ(filas[0][9].toDouble(), 14);   // the week: 10, 12, 20
    EXPECT_EQ(filas[0][14], "3");
    EXPECT_FALSE(pagina.contains("[36.14]"));       // no block for this kind
}

// The window on the same plant, with the program's context: an open sheet FA/M1/P1 that the
// report must leave as it was.
struct VentanaHabilid : Habilid {
    KstrContexto ctx{ui};
    test::RelojFijo reloj;
    QStringList mostradas, enviadas;
    QString texto;

    VentanaHabilid() {
        Caracteristica("FA", {.clave = "DA", .lie = 0, .lse = 40, .lic = 0, .lsc = 40});
        Caracteristica("FB", {.clave = "B1", .lie = 4, .lse = 6});
        Hoja("FA", "M1", "P1", Valores("DA", {10, 12, 11}, 2));
        Hoja("FA", "M2", "P1", Valores("DA", {20, 22, 21}, 12));
        reloj.ahora = QDateTime(QDate(2024, 5, 20), QTime(10, 30));
        test::AbreContextoAlcance(ctx, reloj, *this, ei.Desde, ei.Hasta);
    }
    void Prepara(RHabilid& v, bool correo = true) {
        v.Muestra = [this](const QString& r) { mostradas << r; };
        v.Envia = [this, correo](const QString& r, const QString& para, bool automatico) {
            QFile f(r);
            if (f.open(QIODevice::ReadOnly)) texto = QString::fromUtf8(f.readAll());
            enviadas << para + "|" + (automatico ? "AUTO" : "");
            return correo;
        };
    }
};

TEST_F(VentanaHabilid, KindsBasisAndMinimumFromTheWindowAndTheOpenSheetLeftAsItWas) {
    ctx.ListaFormatos = {"FA", "FB"};
    ctx.ListaMaquinas = {"M1", "M2"};
    ctx.ListaProductos = {"P1", "P2"};
    ctx.GrafParm.IndiceHab = "1/PP";
    RHabilid v(ctx, nullptr);
    Prepara(v);
    v.show();
    EXPECT_EQ(v.windowTitle(), "[37.0]");
    EXPECT_EQ(v.TipoA->text(), "[37.2]");
    EXPECT_EQ(v.TipoAT->text(), "[37.18]");
    EXPECT_TRUE(v.TipoA->isChecked());
    EXPECT_EQ(v.txtMinimo->text(), "1");
    EXPECT_EQ(v.txtMinimo->maxLength(), 6);
    struct Caso {
        QRadioButton* boton;
        const char* minimo;
        const char* titulo;
        int filasDA;
    } casos[] = {
        {v.TipoA, "1", "[37.0]", 3},     // two machines and their block
        {v.TipoAT, "", "[37.0]", 0},     // rows begin with the product
        {v.TipoB, "abc", "[37.15]", 3},
        {v.TipoC, "4", "[37.16]", 0},    // 3 values a sheet: below the minimum
    };
    for (const Caso& k : casos) {
        k.boton->setChecked(true);
        v.txtMinimo->setText(k.minimo);
        texto.clear();
        ASSERT_TRUE(v.BPreparar_Click());
        EXPECT_TRUE(texto.contains("<h1>" + QString(k.titulo))) << k.titulo;
        EXPECT_EQ(Filas(texto, {"DA"}).size(), size_t(k.filasDA)) << k.titulo;
        if (k.boton == v.TipoA) {
            EXPECT_TRUE(texto.contains("<td>1/PP</td><td>1/PPk</td>"));
        }
        if (k.boton == v.TipoAT) {
            EXPECT_EQ(Filas(texto, {"P1", "Eje 10 mm"}).size(), 3u);
        }
    }
    EXPECT_EQ(mostradas.size(), 4);
    EXPECT_EQ(enviadas, QStringList(4, "|"));
    const QString pagina = v.RutaReporte;
    v.close();
    EXPECT_FALSE(QFile::exists(pagina));
    EXPECT_EQ(ctx.Hoja.Columnas[1].Clave, "B1");
    EXPECT_EQ(ctx.Hoja.HojaDatos, "Datos");
    EXPECT_EQ(ctx.Cnx.StrCnxDatos, "la hoja abierta");
    EXPECT_EQ(ctx.ListaColumnas, "?B1 ");
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanaHabilid, UnattendedRunMailsTheCapabilityPageOfTheMonth) {
    struct Caso {
        bool correo;
        int estado;
    } casos[] = {{true, 0}, {false, 1}};
    for (const Caso& k : casos) {
        enviadas.clear();
        ctx.EstadoModo = 0;
        ctx.Argumentos = QStringList{"RHABILID,qa@example.test,M"};
        ctx.ListaFormatos.clear(), ctx.ListaMaquinas.clear(), ctx.ListaProductos.clear();
        RHabilid v(ctx, nullptr);
        Prepara(v, k.correo);
        v.TipoC->setChecked(true);   // the unattended run takes "Cp's" whatever was chosen
        v.txtMinimo->setText("9");
        v.Modo = "AUTO";
        v.exec();
        EXPECT_EQ(enviadas, QStringList{"qa@example.test|AUTO"});
        EXPECT_EQ(ctx.EstadoModo, k.estado);
        EXPECT_TRUE(mostradas.isEmpty());
        EXPECT_FALSE(QFile::exists(v.RutaReporte));
        EXPECT_EQ(v.Desde().date(), QDate(2024, 5, 1));   // the start of the month
        EXPECT_TRUE(texto.contains("<h1>[37.0]"));
        // Both machines of the month so far, and their block.
        EXPECT_EQ(Filas(texto, {"DA"}).size(), 3u) << texto.toStdString();
        EXPECT_TRUE(texto.contains("[36.14]"));
    }
}

}  // namespace
