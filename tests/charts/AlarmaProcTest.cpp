// The alarm report of a chart point: sample lines with their notes, subgroup statistics,
// the mean test of the customer profile, the rule lines under the panel titles, the
// reaction flags and document, and the points whose samples cannot be read whole.
#include "charts/AlarmaProc.h"
#include "core/stats/ReglasCorrida.h"

#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct ReporteAlarma : ::testing::Test {
    ReporteAlarma() {
        col.Clave = "DIAM    ";
        col.TSubG = 1;
        col.Etapa = "H";
        col.LimMedE = 10, col.LimSupE = 12.5, col.LimInfE = 7.5;
        col.CpMin = 1.33;
        col.FmtEstad = "0.000";
        col.Avi01 = "/docs/limites.pdf", col.Avi02 = "CORRIDAS", col.Avi03 = "ADHESION";
        for (int clase = 1; clase <= 4; ++clase)
            for (int t = 1; t <= 12; ++t) {
                gp.ReglaK[size_t(EntradaRegla(clase, t))] = int16_t(clase * 10 + t);
                gp.ReglaM[size_t(EntradaRegla(clase, t))] = int16_t(clase * 20 + t);
            }
        e.Col = &col;
        e.Gp = &gp;
        e.Texto = [](int item, int tabla) { return QString("T%1.%2").arg(tabla).arg(item); };
        e.Fecha = [](const QDateTime& d) { return d.toString("yyyy-MM-dd hh:mm"); };
        e.TStudent = [](int32_t gl, double p) { return gl == 4 && p == 0.995 ? 4.604 : -1; };
    }
    // Samples N = 1.. with values; a NaN stands for a row without value.
    void Filas(std::initializer_list<double> valores) {
        int32_t n = 0;
        for (double v : valores) {
            FilaAlarma f;
            f.N = ++n;
            f.Fecha = QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addSecs(60 * n);
            f.Turno = "A";
            f.Operador = "JUAN";
            if (!std::isnan(v)) f.Valor = v;
            filas.push_back(f);
        }
    }
    InformeAlarma Arma(int32_t punto, int32_t bits1 = 0, int32_t bits2 = 0) {
        e.Punto = punto;
        e.Bits1 = bits1;
        e.Bits2 = bits2;
        return ArmaAlarma(filas, e);
    }
    ColCarac col;
    GrafParmRec gp;
    EntradaAlarma e;
    std::vector<FilaAlarma> filas;
};

const double Nada = std::nan("");

TEST_F(ReporteAlarma, SampleLineOfAnIndividualValueAndItsWrappedNote) {
    Filas({9.5, 10.25, 11});
    filas[1].Bitacora = QString("@DIAM  se cambió la herramienta de corte porque el filo estaba gastado @LARGO otra");
    const InformeAlarma r = Arma(2);
    ASSERT_TRUE(r.Completo);
    EXPECT_EQ(r.Mensaje, "DIAM\r\nT27.28\r\n\r\n"
                         "      2\t2024-03-01 08:02\t     A\tJUAN\t10.25\r\n"
                         "\tse cambió la herramienta de corte\r\n"
                         "\tporque el filo estaba gastado\r\n");
    EXPECT_EQ(r.nReg, 2);
    EXPECT_EQ(r.Titulo, "T27.32 2");
    EXPECT_TRUE(r.Alarma.isEmpty());
}

TEST_F(ReporteAlarma, SubgroupStatisticsSkipRowsWithoutValueAndAttachToTheLastSample) {
    col.TSubG = 3;
    e.RenIni = 1;
    // Subgroups: (1, 2, 4) with row 3 empty, then (5, 6, 7).
    Filas({10, 12, Nada, 11, 9, 9, 12});
    InformeAlarma r = Arma(2);
    ASSERT_TRUE(r.Completo);
    EXPECT_EQ(r.nReg, 7);
    EXPECT_TRUE(r.Mensaje.contains("      5\t") && r.Mensaje.contains("      7\t")) << r.Mensaje.toStdString();
    EXPECT_TRUE(r.Mensaje.endsWith("\r\nT27.29 10.0\r\nT27.30 3.0\r\nT27.31 1.7320508\r\n"))
        << r.Mensaje.toStdString();

    r = Arma(1);
    ASSERT_TRUE(r.Completo);
    EXPECT_EQ(r.nReg, 4);
    EXPECT_FALSE(r.Mensaje.contains("      3\t"));
    EXPECT_TRUE(r.Mensaje.contains("T27.29 11.0\r\n")) << r.Mensaje.toStdString();
}

TEST_F(ReporteAlarma, APointWhoseSamplesCannotBeReadWholeShowsNothing) {
    col.TSubG = 3;
    e.RenIni = 1;
    Filas({10, 12, 11, 9, 9});
    EXPECT_FALSE(Arma(2).Completo);   // second subgroup incomplete
    EXPECT_FALSE(Arma(3).Completo);   // no third subgroup
    e.RenIni = 99;
    EXPECT_FALSE(Arma(1).Completo);   // first sample of the range not among the rows
    col.TSubG = 1;
    EXPECT_FALSE(Arma(6).Completo);
}

TEST_F(ReporteAlarma, LimitAndRunBitsListTheirRulesUnderThePanelTitle) {
    col.TSubG = 5;
    e.RenIni = 1;
    e.Tag = 1;
    Filas({10, 11, 12, 13, 14});
    const InformeAlarma r = Arma(1, alarma::SobreLimite | alarma::LadoCentral(8));
    ASSERT_TRUE(r.Completo);
    // Class 2: subgroup means.
    EXPECT_EQ(r.Alarma, "<RGB(191,0,0)>T12.18:\r\n"
                        " T27.1\r\n"
                        "  21 T45.3 41 T45.4\r\n"
                        "  28 T45.3 48 T45.11\r\n");
    EXPECT_TRUE(r.Reaccion.Limites);
    EXPECT_TRUE(r.Reaccion.Corridas);
    EXPECT_FALSE(r.Reaccion.Adhesion);
    EXPECT_EQ(r.Reaccion.Documento, "/docs/limites.pdf");
}

TEST_F(ReporteAlarma, CapabilityBitAloneGivesOneLineAndNoReaction) {
    Filas({10});
    const InformeAlarma r = Arma(1, alarma::Habilidad);
    EXPECT_EQ(r.Alarma, "<RGB(191,0,0)>T12.18:\r\n T27.7\r\n  T45.22: 1.33\r\n");
    EXPECT_FALSE(r.Reaccion.Limites || r.Reaccion.Corridas || r.Reaccion.Adhesion);
    EXPECT_TRUE(r.Reaccion.Documento.isEmpty());
}

TEST_F(ReporteAlarma, BothPanelsInTheirClassesWithSpecificationLines) {
    col.Etapa = "C";
    Filas({13, 10});
    const InformeAlarma r = Arma(2, alarma::SobreEspec | alarma::RachaSube, alarma::Alternancia);
    EXPECT_EQ(r.Alarma, "<RGB(191,0,0)>T12.18:\r\n"
                        " T27.9\r\n"
                        "  13 T45.3 23 T45.6\r\n"
                        "  T45.23: 12.5\r\n"
                        " T27.8\r\n"
                        "  37 T45.3 67 T45.10\r\n");
}

TEST_F(ReporteAlarma, PanelTitlesByModeAndStage) {
    struct Caso {
        int panel, n, tag;
        const char* etapa;
        int titulo;
    } casos[] = {
        {1, 1, 1, "H", 7}, {1, 1, 5, "C", 9}, {1, 5, 1, "H", 1}, {1, 5, 5, "C", 3}, {2, 1, 1, "C", 8},
        {2, 5, 1, "H", 2}, {2, 5, 1, "C", 4}, {2, 5, 5, "H", 5}, {2, 5, 5, "C", 6},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TituloPanel(c.panel, c.n, c.tag, c.etapa), c.titulo) << c.panel << " " << c.n << " " << c.tag;
}

TEST_F(ReporteAlarma, MeanTestOfTheCustomerProfile) {
    e.PerfilBrevia = true;
    col.TSubG = 5;
    e.RenIni = 1;
    // A subgroup without spread: t = 0, not significantly below.
    Filas({10, 10, 10, 10, 10, 8, 8, 8.5, 8, 8, 11, 12, 11, 12, 11});
    InformeAlarma r = Arma(1);
    EXPECT_EQ(r.Alarma, "t = (10.000 - 10) / (0.000 / Raiz(5)) = 0.000 / 0.000 = 0.000\r\n"
                        "t crítica 99.5% = 4.604\r\n"
                        "<RGB(0,127,0)>El promedio del subgrupo (10.000) no está significativamente por abajo"
                        " del objetivo (10)\r\n\r\n");
    r = Arma(2);
    EXPECT_TRUE(r.Alarma.contains("<RGB(191,0,0)>El promedio del subgrupo (8.100) está significativamente por abajo"))
        << r.Alarma.toStdString();
    r = Arma(3);
    EXPECT_TRUE(r.Alarma.contains("<RGB(0,127,0)>El promedio del subgrupo (11.400) está por arriba")) << r.Alarma.toStdString();

    // Individuals never show the test.
    col.TSubG = 1;
    r = Arma(1);
    EXPECT_TRUE(r.Alarma.isEmpty());
    EXPECT_FALSE(r.Mensaje.contains("T27.29"));
}

TEST(ReaccionAlarma, FlagsAndTheDocumentOfTheHighestClass) {
    ColCarac c;
    c.Avi01 = " lim.pdf ", c.Avi02 = "RUN", c.Avi03 = "ADH";
    struct Caso {
        int32_t b1, b2;
        bool lim, cor, adh;
        const char* doc;
    } casos[] = {
        {0, 0, false, false, false, ""},
        {alarma::Habilidad, 0, false, false, false, ""},
        {0, alarma::BajoLimite, true, false, false, "lim.pdf"},
        {alarma::BajoEspec, 0, true, false, false, "lim.pdf"},
        {0, alarma::SobreEspec, false, false, false, ""},
        {alarma::FueraUnaSigma, 0, false, true, false, "RUN"},
        {alarma::Alternancia, 0, false, true, false, "RUN"},
        {alarma::ZonaA, 0, false, false, true, "ADH"},
        {alarma::Estratificacion, alarma::Mezcla, false, true, true, "RUN"},
        {alarma::ZonaA, alarma::SobreLimite, true, false, true, "lim.pdf"},
    };
    for (const Caso& k : casos) {
        const ReaccionAlarma r = ReaccionDe(k.b1, k.b2, c);
        EXPECT_EQ(r.Limites, k.lim) << k.b1 << "/" << k.b2;
        EXPECT_EQ(r.Corridas, k.cor) << k.b1 << "/" << k.b2;
        EXPECT_EQ(r.Adhesion, k.adh) << k.b1 << "/" << k.b2;
        EXPECT_EQ(r.Documento, k.doc) << k.b1 << "/" << k.b2;
    }
    // The highest class raised decides even when its document is empty.
    c.Avi01.clear();
    EXPECT_TRUE(ReaccionDe(alarma::SobreLimite | alarma::RachaBaja, 0, c).Documento.isEmpty());
}

}  // namespace
