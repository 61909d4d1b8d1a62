// The characteristic settings' rules on the sample catalog (whose settings rows are all for
// any machine and any product, each with one history row): which row is edited, the defaults
// of a created row, the order of the limits, the history rows accept adds, and accept and
// delete writing all their rows or none.
#include "ApoyoCatalogo.h"

#include "catalog/KTCCxPProc.h"
#include "core/base/Rutinas.h"

#include <QDateTime>

using namespace kstr;
using namespace kstr::test;
using namespace kstr::ktccxp;

namespace {

class ReglasCxP : public CatalogoKTC {
protected:
    Ajustes Lee(const Claves& k) {
        Ajustes a;
        EXPECT_TRUE(LeeAjustes(cnx, k, a));
        return a;
    }
    long long Historia(const Claves& k) {
        return Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPMAQUI = ? AND ESPPRODU = ? AND ESPCARAC = ?",
                      {k.maquina, k.producto, k.caracteristica});
    }
    QVariant Cxp(const Claves& k, const QString& c) {
        return Valor("SELECT " + c + " FROM CXP WHERE CXPMAQUI = ? AND CXPPRODU = ? AND CXPCARAC = ?",
                     {k.maquina, k.producto, k.caracteristica});
    }
    // Reads the row as the editor does and accepts it after `cambia`.
    ResultadoAceptar AceptaCon(const Claves& k, const std::function<void(Ajustes&)>& cambia, const QDate& hoy) {
        Ajustes a = Lee(k);
        a.posic = "1";
        a.ancho = "1";
        const Limites recordadas = LimitesDe(a);
        cambia(a);
        PreparaAcepta(a);
        return Acepta(cnx, k, "F1", a, recordadas, hoy, azar);
    }
    const Claves propia{"M1", "P1", "DIAM"};
    std::mt19937 azar{7};
};

}  // namespace

TEST_F(ReglasCxP, GeneralRowsAreFoundInOrderAndAnswerDecidesTheRow) {
    Resolucion r = Resuelve(cnx, propia);
    ASSERT_TRUE(r.general);
    EXPECT_EQ(Marca(*r.general), " (**)");
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('M1', '***', 'DIAM')");
    EXPECT_EQ(Marca(*Resuelve(cnx, propia).general), " (M*)");
    Sql("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC) VALUES ('***', 'P1', 'DIAM')");
    r = Resuelve(cnx, propia);
    EXPECT_EQ(Marca(*r.general), " (*P)");
    const Claves no = TrasRespuesta(propia, *r.general, false);
    EXPECT_EQ(no.maquina, "***");
    EXPECT_EQ(no.producto, "P1");
    EXPECT_TRUE(Resuelve(cnx, no).existe);
    EXPECT_EQ(TrasRespuesta(propia, General::Ambas, false).producto, "***");
    // Keys naming any machine or product never ask.
    const Resolucion general = Resuelve(cnx, {"***", "P2", "LARGO"});
    EXPECT_TRUE(general.Crear());
    EXPECT_TRUE(Resuelve(cnx, {"M9", "P9", "NUEVA"}).Crear());
}

TEST_F(ReglasCxP, CreatedRowTakesTheDefaultsNotTheGeneralRow) {
    Sql("UPDATE CXP SET CXPLSUPE = 50, CXPDECIM = 4 WHERE CXPCARAC = 'DIAM'");
    CreaFila(cnx, propia);
    const std::pair<const char*, QVariant> esperados[] = {
        {"CXPANALI", "V"},   {"CXPLIMIT", "B"},  {"CXPLSUPE", 1.0},       {"CXPLMEDE", 0.0},   {"CXPLINFE", -1.0},
        {"CXPLSUPC", 999999.0}, {"CXPLINFC", -999999.0}, {"CXPETAPA", "H"}, {"CXPCPMIN", -1.0}, {"CXPTSUBG", 1},
        {"CXPDECIM", 2},     {"CXPCRITI", "3"},  {"CXPCOSTO", 1.0},       {"CXPCAPTU", "M"},   {"CXPNMUES", 3},
        {"CXPPUERT", "1"},   {"CXPANCHO", 1},    {"CXPCOORX", 10.0},      {"CXPCOORY", 10.0},  {"CXPDISPO", 0}};
    for (const auto& [c, v] : esperados) EXPECT_EQ(Cxp(propia, c).toString(), v.toString()) << c;
    EXPECT_TRUE(Cxp(propia, "CXPLSUPN").isNull());
}

TEST_F(ReglasCxP, AcceptOrdersLimitsWidensCaptureAndClamps) {
    struct Caso {
        bool lsup, linf;
        QString sup, med, inf, supC, infC;
        QString esperado;   // "sup med inf supC infC"
    } casos[] = {
        {true, true, "5", "10", "8", "20", "-20", "10 8 5 20 -20"},
        {true, true, "30", "0", "-5", "20", "-20", "30 0 -5 30 -20"},
        {true, false, "3", "7", "2", "20", "5", "7 3 0 20 0"},
        {false, true, "3", "7", "2", "20", "5", "0 7 2 20 2"},
        {false, true, "3", "7", "2", "1", "2", "0 7 2 2 1"},
        {false, false, "3", "7", "2", "-4", "5", "0 0 0 0 0"},
    };
    for (const auto& c : casos) {
        Ajustes a;
        a.lsup = c.lsup;
        a.linf = c.linf;
        a.lSupE = c.sup, a.lMedE = c.med, a.lInfE = c.inf, a.lSupC = c.supC, a.lInfC = c.infC;
        PreparaAcepta(a);
        EXPECT_EQ(QStringList({a.lSupE, a.lMedE, a.lInfE, a.lSupC, a.lInfC}).join(' '), c.esperado) << c.esperado.toStdString();
    }
    struct Sujecion {
        QString ancho, tsubg, decim, puerto;
        QString esperado;
    } sujeciones[] = {{"0", "0", "-1", "0", "1 1 0 1"}, {"7", "5", "9", "12", "3 5 6 8"}, {"2x", "abc", "3.7", "4", "2 1 3 4"}};
    for (const auto& s : sujeciones) {
        Ajustes a;
        a.ancho = s.ancho, a.tSubG = s.tsubg, a.decim = s.decim, a.puerto = s.puerto;
        PreparaAcepta(a);
        EXPECT_EQ(QStringList({a.ancho, a.tSubG, a.decim, a.puerto}).join(' '), s.esperado);
    }
}

TEST_F(ReglasCxP, AcceptWritesTheRowAndAddsHistoryOnlyOnChange) {
    CreaFila(cnx, propia);
    const QDate hoy(2024, 4, 15);
    // No history yet: the first accept adds a row even without a change.
    EXPECT_TRUE(AceptaCon(propia, [](Ajustes&) {}, hoy).historia);
    EXPECT_EQ(Historia(propia), 1);
    EXPECT_FALSE(AceptaCon(propia, [](Ajustes&) {}, hoy).historia);
    EXPECT_EQ(Historia(propia), 1);
    AceptaCon(propia, [](Ajustes& a) { a.lSupE = "2"; }, hoy);
    AceptaCon(propia, [](Ajustes& a) { a.lSupN = TextoNumero(0.8); a.captura = 1; a.puerto = "0"; a.decim = "9"; }, hoy);
    EXPECT_EQ(Historia(propia), 3);
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM ESP WHERE ESPCARAC = 'DIAM' AND ESPMAQUI = 'M1' AND "
                     "ESPFECHA = '2024-04-15 00:00:00'"),
              3);
    EXPECT_EQ(Valor("SELECT ESPLSUPN FROM ESP WHERE ESPMAQUI = 'M1' ORDER BY ROWID DESC").toDouble(), 0.8);
    // The editor shows the row added last among rows of one date.
    EXPECT_EQ(ValNum(Lee(propia).lSupN), 0.8);
    EXPECT_EQ(Cxp(propia, "CXPLSUPE").toDouble(), 2.0);
    EXPECT_EQ(Cxp(propia, "CXPCAPTU").toString(), "A");
    EXPECT_EQ(Cxp(propia, "CXPPUERT").toString(), "1");
    EXPECT_EQ(Cxp(propia, "CXPDECIM").toInt(), 6);
    EXPECT_EQ(Cxp(propia, "CXPCATAL").toString(), " ");
    // The general row and its history are untouched.
    EXPECT_EQ(Historia({"***", "***", "DIAM"}), 1);
}

TEST_F(ReglasCxP, EditorShowsTheNewestHistoryLimits) {
    const Claves general{"***", "***", "LARGO"};
    Sql("UPDATE CXP SET CXPLSUPE = 99, CXPLSUPN = 98 WHERE CXPCARAC = 'LARGO'");
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
        "ESPLSUPN) VALUES ('***', '***', 'LARGO', '2023-06-01 00:00:00', 1, 2, 3, 4, 5, 6)");
    Ajustes a = Lee(general);
    EXPECT_EQ(QStringList({a.lSupE, a.lMedE, a.lInfE, a.lSupN, a.media, a.lInfN}).join(' '), "3 2 1 6 5 4");
    // Accepting without touching them writes them into the row and adds no history row.
    const long long antes = Historia(general);
    EXPECT_FALSE(AceptaCon(general, [](Ajustes&) {}, QDate(2024, 4, 15)).historia);
    EXPECT_EQ(Historia(general), antes);
    EXPECT_EQ(Cxp(general, "CXPLSUPE").toDouble(), 3.0);
    EXPECT_EQ(Cxp(general, "CXPLSUPN").toDouble(), 6.0);
}

TEST_F(ReglasCxP, ColumnPlaceAndSupervisorsAreWrittenWithTheSettings) {
    CreaFila(cnx, propia);
    auto r = AceptaCon(propia, [](Ajustes& a) {
        a.posic = "7";
        a.ancho = "5";
        a.supervisores = {" ANA ", "LUIS", "", ""};
    }, QDate(2024, 4, 15));
    EXPECT_FALSE(r.faltaCxf);
    EXPECT_EQ(Valor("SELECT CXFPOSIC FROM CXF WHERE CXFFORMA = 'F1' AND CXFCARAC = 'DIAM'").toInt(), 7);
    EXPECT_EQ(Valor("SELECT CXFANCHO FROM CXF WHERE CXFFORMA = 'F1' AND CXFCARAC = 'DIAM'").toInt(), 3);
    EXPECT_EQ(Valor("SELECT PXMSUPV1 || '/' || PXMSUPV2 || '/' || PXMMONID FROM PXM WHERE PXMMAQUI = 'M1' AND "
                    "PXMPRODU = 'P1'").toString(),
              "ANA/LUIS/0");
    EXPECT_EQ(Lee(propia).supervisores[1], "LUIS");
    Sql("DELETE FROM CXF WHERE CXFCARAC = 'DIAM'");
    r = AceptaCon(propia, [](Ajustes& a) { a.lSupE = "4"; }, QDate(2024, 4, 15));
    EXPECT_TRUE(r.faltaCxf);
    EXPECT_EQ(Cxp(propia, "CXPLSUPE").toDouble(), 4.0);
}

TEST_F(ReglasCxP, FailureMidwayLeavesTheSettingsAsTheyWere) {
    CreaFila(cnx, propia);
    AceptaCon(propia, [](Ajustes&) {}, QDate(2024, 4, 1));
    Sql("CREATE TRIGGER sin_cxf BEFORE UPDATE ON CXF BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_ANY_THROW(AceptaCon(propia, [](Ajustes& a) { a.lSupE = "7"; a.posic = "9"; }, QDate(2024, 4, 15)));
    EXPECT_FALSE(cnx.EnTransaccion());
    EXPECT_EQ(Cxp(propia, "CXPLSUPE").toDouble(), 1.0);
    EXPECT_EQ(Historia(propia), 1);

    Sql("CREATE TRIGGER sin_borrar BEFORE DELETE ON ESP BEGIN SELECT RAISE(ABORT, 'locked'); END");
    EXPECT_ANY_THROW(Elimina(cnx, propia));
    EXPECT_FALSE(Cxp(propia, "CXPCARAC").isNull());
    Sql("DROP TRIGGER sin_borrar");
    Elimina(cnx, propia);
    EXPECT_TRUE(Cxp(propia, "CXPCARAC").isNull());
    EXPECT_EQ(Historia(propia), 0);
    // The column stays in the format, and other rows keep their history.
    EXPECT_EQ(Cuenta("SELECT COUNT(*) FROM CXF WHERE CXFCARAC = 'DIAM'"), 1);
    EXPECT_EQ(Historia({"***", "***", "DIAM"}), 1);
}
