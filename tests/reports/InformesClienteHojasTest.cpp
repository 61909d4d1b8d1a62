// The customer report windows on a sample plant: the tonnage sheet TONELAJE/TONELAJE/TONELAJE
// with product keys in the columns' formula fields, a format with critical characteristics and
// a pallet format with CADUCI ("yymmdd") and CODIGO; each report file compared whole (or by
// its lines that matter) as the preview receives it, and deleted when the preview closes.
#include "analysis/capability/PlantaHabil.h"
#include "core/settings/InitIdioma.h"
#include "mainwin/Contexto.h"
#include "platform/Texto.h"
#include "reports/InformesCliente.h"
#include "reports/Preview.h"
#include "FixturaCliente.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace kstr {
namespace {

class RelojFijo : public Reloj {
public:
    QDateTime t{QDate(2024, 1, 9), QTime(10, 0, 1)};
    QDateTime Ahora() const override { return t; }
    double SegundosDelDia() const override { return t.time().msecsSinceStartOfDay() / 1000.0; }
    void Pausa(double, bool) override {}
};

class Clientes : public ::testing::Test {
protected:
    Clientes() : ctx(ui) {
        ctx.Cnx = p.c;
        ctx.Dir.DirPrograma = p.cat.Planta().Dir();
        ctx.Dir.DirParam = p.cat.Planta().Zul();
        InitIdioma(p.cat.Planta().Zul(), "KT", ctx.Lang, ui);
        ctx.CnxConf.Open(ctx.Cnx.StrCnxConf);
        ctx.NombreEmpresa = "Planta de prueba";
        ctx.Usuario = "ADMIN";
        ctx.Estacion = "E1";
        ctx.DescEstacion[1] = "Empaque";
        ctx.RelojPropio = &reloj;
        QDir().mkpath(ctx.Cnx.DirConf + "Brevia");
        GrabaArchivo(ctx.Cnx.DirConf + "Brevia/ROL.TXT", A1252(test::LineasRol(2023, 2024).join("\r\n") + "\r\n"));
    }
    // Runs the window's report; answers the report file's lines as the preview gets them.
    QStringList Corre(InformeCliente& w) {
        QStringList lineas;
        w.AntesDeVista = [&](Preview& v) {
            lineas = Desde1252(LeeArchivo(v.PrevGlp)).split("\r\n");
            if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();
            archivo = v.PrevGlp;
            cxh = v.PrevCxH, rxh = v.PrevRxH;
            QTimer::singleShot(0, &v, &QDialog::reject);
        };
        w.Preparar_Click();
        return lineas;
    }
    void Tonelaje() {
        p.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('TONELAJE', 'Toneladas')");
        p.Sql("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('TONELAJE', 'TONELAJE')");
        p.Sql("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('TONELAJE', 'TONELAJE')");
        p.Caracteristica("TONELAJE", {"T1"});
        p.Caracteristica("TONELAJE", {"T2"});
        p.Sql("UPDATE CXP SET CXPFORMU = 'p1 ' WHERE CXPCARAC = 'T1'");
        p.Sql("UPDATE CXP SET CXPFORMU = 'P2' WHERE CXPCARAC = 'T2'");
        p.Hoja("TONELAJE", "TONELAJE", "TONELAJE",
               {{"2024-01-08 07:00:00", {{"T1", 10.0}, {"T2", 5.0}}, "@T1 <RA>"},
                {"2024-01-02 07:00:00", {{"T1", 2.5}}, {}},
                {"2023-12-29 07:00:00", {{"T1", 100.0}}, {}},
                {"2024-01-12 23:59:59", {{"T2", 1.0}}, {}}});
    }
    test::PlantaHabil p;
    InteraccionGuion ui;
    KstrContexto ctx;
    RelojFijo reloj;
    QString archivo;
    int cxh = 0, rxh = 0;
};

TEST_F(Clientes, TonnageOfAWeekAddsEachValueToEveryPeriodThatHoldsIt) {
    Tonelaje();
    InformeCliente w(ctx, InformeCliente::Tipo::Tonelaje);
    EXPECT_EQ(w.windowTitle(), "Reporte de Tonelaje");
    EXPECT_EQ(w.txtAno->text(), "2024");
    EXPECT_EQ(w.txtSemana->text(), "2");
    const QStringList l = Corre(w);
    const QStringList esperadas{
        "[FONTNAME=Arial]",
        "[FONTSIZE=8]",
        "[FONTBOLD=0]",
        "[FONTITAL=0]",
        "!",
        "@",
        "@",
        "Planta de prueba",
        "Reporte de Tonelaje.  Desde: 06-ene-2024  00:00:00 Hasta: 12-ene-2024  23:59:59.",
        "",
        "!",
        "TONELAJE Toneladas",
        "",
        " ",
        "!---------!-----------------------------------------!-----------!-----------!-----------!-----------!-----------",
        "                                                         Semanal   Semanal-1     Mensual  Trimestral       Anual",
        "                                                       6/01/2024  30/12/2023  30/12/2023  30/12/2023  30/12/2023",
        "Producto                                              12/01/2024   5/01/2024  12/01/2024  12/01/2024  12/01/2024",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "T1        Car T1                                          10.000       2.500      12.500      12.500      12.500",
        "T2        Car T2                                           6.000        .          6.000       6.000       6.000",
        "",
        "!*",
        "---------------------------------------------------- ----------- ----------- ----------- ----------- -----------",
        "!---------!-----------------------------------------!-------.---!-------.---!-------.---!-------.---!-------.---",
        "                 Total                                    16.000       2.500      18.500      18.500      18.500",
        ""};
    EXPECT_EQ(l.join("\n").toStdString(), esperadas.join("\n").toStdString());
    EXPECT_FALSE(QFile::exists(archivo)) << "deleted when the preview closes";
    EXPECT_TRUE(archivo.startsWith(ctx.Cnx.DirDatos + "ADM36001"));
    EXPECT_GT(cxh, 20);
    EXPECT_GT(rxh, 20);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("\n").toStdString();

    // Monthly from week 1: January's weeks; the month before is December.
    w.txtSemana->setText("1");
    w.TipoM->setChecked(true);
    const QStringList m = Corre(w);
    ASSERT_GE(m.size(), 26);
    EXPECT_EQ(m[8], "Reporte de Tonelaje.  Desde: 30-dic-2023  00:00:00 Hasta: 26-ene-2024  23:59:59.");
    EXPECT_EQ(m[21].toStdString(), "T1        Car T1                                          12.500     100.000      12.500      12.500");
}

TEST_F(Clientes, TonnageWithoutItsFormatHasOnlyTheOpeningLinesAndBadInputMakesNoReport) {
    InformeCliente w(ctx, InformeCliente::Tipo::Tonelaje);
    w.txtAno->setText("2024");
    w.txtSemana->setText("2");
    const QStringList l = Corre(w);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[9], "");
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados[0].segundos, 3);

    for (auto [anio, semana] : {std::pair<QString, QString>{"24x", "2"}, {"2024", "60"}}) {
        ui.Limpia();
        archivo.clear();
        w.txtAno->setText(anio);
        w.txtSemana->setText(semana);
        EXPECT_TRUE(Corre(w).isEmpty());
        EXPECT_EQ(ui.Textos().size(), 1u);
    }
    QFile::remove(ctx.Cnx.DirConf + "Brevia/ROL.TXT");
    ui.Limpia();
    w.txtAno->setText("2024");
    EXPECT_TRUE(Corre(w).isEmpty());
    EXPECT_TRUE(ui.Mostro("ROL.TXT"));
}

}  // namespace
}  // namespace kstr
