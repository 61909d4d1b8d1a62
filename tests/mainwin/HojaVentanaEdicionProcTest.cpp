// The editing rules as decisions: who may edit a cell now, the checks and formatting of a
// value before it is stored, the change-log texts, and what follows a stored instrument value.
#include "ApoyoUsuarios.h"

#include "mainwin/DialBuscProc.h"
#include "mainwin/HojaVentanaEdicionProc.h"

#include <gtest/gtest.h>

using namespace kstr;
using test::ContextoCatalogo;

namespace {

ColCarac Columna(const QString& anali, const QString& captura = "M") {
    ColCarac c;
    c.Clave = "DIAM";
    c.Anali = anali;
    c.Captura = captura;
    c.Limit = "B";
    c.LimInfE = 10.2, c.LimSupE = 11.8;
    c.LimInfC = 10, c.LimSupC = 12;
    c.FmtDato = "##0.000";
    c.Decim = 3;
    c.Posic = 2;
    c.Desc[3] = "Diameter test name";
    c.Unidad = "mm";
    return c;
}

void Hoja(KstrContexto& ctx, const std::vector<ColCarac>& cols) {
    ctx.Hoja.Columnas.assign(1, ColCarac{});
    for (const auto& c : cols) ctx.Hoja.Columnas.push_back(c);
}

const QDateTime kAhora(QDate(2024, 5, 2), QTime(10, 0));

}  // namespace

TEST(Edicion, RightsAndTheTimeWindowDecideWhoMayEditACell) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    ColCarac formula = Columna("V", "C"), inc = Columna("V", "C"), equipo = Columna("V", "A"), lejos = Columna("V");
    formula.Formu = "DIAM*2";
    inc.Formu = "inc(1)";
    lejos.Posic = 9;
    Hoja(ctx, {Columna("V"), formula, inc, equipo, lejos});
    ctx.ColIniUsu = 0, ctx.ColFinUsu = 5;
    struct Caso {
        const char* nombre;
        bool modifica;
        double twmod;
        CeldaActual celda;
        bool directa, equipo;
        int texto;   // 0: allowed
        bool usa = false;
    } casos[] = {
        {"stored value past the window", false, 0, {6, false, false, kAhora.addSecs(-60)}, true, false, 70},
        {"stored value inside the window", false, 5, {6, false, false, kAhora.addSecs(-60)}, true, false, 0},
        {"empty cell of an old row", false, 0, {6, false, true, kAhora.addDays(-30)}, true, false, 0},
        {"the add-new row", false, 0, {6, true, true, QDateTime()}, true, false, 0},
        {"with the right to change", true, 0, {6, false, false, kAhora.addDays(-30)}, true, false, 0},
        {"a fixed column", false, 0, {3, false, true, kAhora}, true, false, 0},
        {"calculated", true, 0, {7, false, true, kAhora}, true, false, 64},
        {"calculated by an increment", true, 0, {8, false, true, kAhora}, true, false, 0},
        {"instrument column, capture on", true, 0, {9, false, true, kAhora}, true, false, 65},
        {"instrument column, one capture allowed", true, 0, {9, false, true, kAhora}, true, true, 0, true},
        {"instrument column, capture off", true, 0, {9, false, true, kAhora}, false, false, 0},
        {"beyond the user's columns", true, 0, {10, false, true, kAhora}, true, false, 66},
        {"flags at position 0", true, 0, {5, false, true, kAhora}, true, false, 0},
    };
    for (const auto& c : casos) {
        ctx.Poder.Modifica = c.modifica;
        ctx.Poder.TWMod = c.twmod;
        const PermisoEdicion p = AntesColEditOK(ctx, c.celda, kAhora, c.directa, c.equipo);
        EXPECT_EQ(p.permitido, c.texto == 0) << c.nombre;
        EXPECT_EQ(p.texto, c.texto) << c.nombre;
        EXPECT_EQ(p.usaCaptura, c.usa) << c.nombre;
        if (c.texto) {
            EXPECT_TRUE(p.mensaje.startsWith(ctx.Lang.T(c.texto, 0))) << c.nombre;
        }
    }
    ctx.Poder.Modifica = false;
    ctx.Poder.TWMod = 0;
    EXPECT_EQ(AntesColEditOK(ctx, {6, false, false, kAhora.addSecs(-60)}, kAhora, true, false).mensaje,
              ctx.Lang.T(70, 0) + "\n0 minutes");
    ctx.ColIniUsu = 1;
    EXPECT_EQ(AntesColEditOK(ctx, {5, false, true, kAhora}, kAhora, true, false).texto, 66);
}

TEST(Edicion, ValuesAreCheckedAgainstTheCaptureLimitsAndLoggedWhenAStoredOneChanges) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    ColCarac libre = Columna("L");
    libre.Clave = "NOTA";
    ColCarac libreSinDecimales = libre;
    libreSinDecimales.Decim = 0;
    Hoja(ctx, {Columna("V"), Columna("D"), libre, libreSinDecimales});
    const QString cambio = ctx.Lang.T(3, 67) + " N=7 DIAM 10.50 " + ctx.Lang.T(4, 67) + " ";
    struct Caso {
        const char* nombre;
        int k;
        QString texto;
        QVariant anterior;
        QString anteriorTexto;
        bool acepta, rojoInf, rojoSup;
        QVariant valor;
        QString accion;
        bool externa = true;
    } casos[] = {
        {"upper capture limit", 6, " 12 ", QVariant(), "", true, false, false, "12.000", ""},
        {"lower capture limit", 6, "10", QVariant(), "", true, false, false, "10.000", ""},
        {"just above", 6, "12.01", QVariant(), "", false, false, true, "12.01", ""},
        {"just below", 6, "9,99", QVariant(), "", false, true, false, "9,99", ""},
        {"overwritten", 6, "11", 10.5, "10.50", true, false, false, "11.000", cambio + "11.000"},
        {"the same value", 6, "10.5", 10.5, "10.500", true, false, false, "10.500", ""},
        {"cleared", 6, " ", 10.5, "10.50",
         true, false, false, QVariant(), ctx.Lang.T(3, 67) + " N=7 DIAM 10.50 " + ctx.Lang.T(5, 67)},
        {"cleared, was empty", 6, "", QVariant(), "", true, false, false, QVariant(), "", false},
        {"pass/fail refused", 7, "X1", QVariant(), "", false, true, true, "X1", ""},
        {"pass/fail accepted", 7, "r2", QVariant(), "", true, false, false, "r2", ""},
        {"free number", 8, "11.5", QVariant(), "", true, false, false, "11.500", ""},
        {"free without decimals", 9, "11.5", QVariant(), "", true, false, false, "11.5", ""},
        {"free out of the limits", 8, "15", QVariant(), "", false, false, true, "15", ""},
        {"a fixed column", 3, "ANA", "LUIS", "LUIS", true, false, false, "ANA",
         ctx.Lang.T(3, 67) + " N=7  LUIS " + ctx.Lang.T(4, 67) + " ANA"},
    };
    for (const auto& c : casos) {
        const RevisionValor r = RevisaValor(ctx, c.k, c.texto, c.anterior, c.anteriorTexto, 7);
        EXPECT_EQ(r.acepta, c.acepta) << c.nombre;
        EXPECT_EQ(r.rojoInferior, c.rojoInf) << c.nombre;
        EXPECT_EQ(r.rojoSuperior, c.rojoSup) << c.nombre;
        if (c.acepta) {
            EXPECT_EQ(r.valor, c.valor) << c.nombre;
            EXPECT_EQ(r.accion, c.accion) << c.nombre;
            EXPECT_EQ(r.solicitudExterna, c.externa) << c.nombre;
        } else {
            EXPECT_TRUE(r.accion.isEmpty()) << c.nombre << ": a refused value is not logged";
        }
    }
}

TEST(Edicion, InstrumentColumnsPulseAndAnswerByTheSpecification) {
    ColCarac c = Columna("V", "A");
    c.Equipo = "MX8S";
    struct Caso { QString limite; QString texto; bool directa; bool pulsa; QString respuesta; } casos[] = {
        {"B", "11", true, false, "St82"},  {"B", "12", true, true, "St85"},  {"S", "5", true, false, "St82"},
        {"I", "5", true, true, "St85"},    {"N", "99", true, false, "St82"},  // no specification: within it
        {"B", "12", false, false, ""},     {"B", "", true, false, ""},
    };
    for (const auto& x : casos) {
        c.Limit = x.limite;
        EXPECT_EQ(PulsaAlarma(c, x.texto, x.directa), x.pulsa) << x.limite.toStdString() << x.texto.toStdString();
        const auto r = RespuestaMultiplexor(c, x.texto, x.directa);
        EXPECT_EQ(r.value_or(QString()), x.respuesta.isEmpty() ? QString() : x.respuesta + QChar(13))
            << x.limite.toStdString() << x.texto.toStdString();
    }
    ColCarac d = Columna("D", "A");
    d.Equipo = "MX8CS";
    EXPECT_EQ(RespuestaMultiplexor(d, " a1", true), QString("St82") + QChar(13));
    EXPECT_EQ(RespuestaMultiplexor(d, "R", true), QString("St85") + QChar(13));
    EXPECT_FALSE(PulsaAlarma(d, "R", true)) << "only variables pulse";
    c.Equipo = "TP844";
    EXPECT_FALSE(RespuestaMultiplexor(c, "11", true).has_value());

    EXPECT_EQ(BannerDe(1, 1000)->ancho, 1230);
    EXPECT_EQ(BannerDe(1, 1000)->izquierda, 1060);
    EXPECT_EQ(BannerDe(2, 1000)->izquierda, 790);
    EXPECT_FALSE(BannerDe(3, 1000).has_value());
    EXPECT_EQ(PoneLlaves("1+2^3%4"), "1{+}2{^}3{%}4");

    const FilaTerdin f = FilaTerdinDe(Columna("V"), " R77 ", QDateTime(QDate(2024, 5, 2), QTime(8, 5, 9)), "ANA", "11.5");
    EXPECT_EQ(f.ENRQST, "R77");
    EXPECT_EQ(f.ENTEST, "Diameter t");
    EXPECT_EQ(f.ENSEQN, "2");
    EXPECT_EQ(f.ENDATE, "1240502");
    EXPECT_EQ(f.ENTIME, "080509");
    EXPECT_EQ(f.ENPROF, "ANA       ");
    EXPECT_TRUE(f.ENRDGA.isEmpty());
    EXPECT_EQ(f.ENRDGN, "11.500");
    EXPECT_EQ(f.ENUNIT, "mm");
    EXPECT_EQ(FilaTerdinDe(Columna("D"), "R", QDateTime(), "ANA", "A").ENRDGN, "0");
}

TEST(Edicion, FindOffersAConditionForTheCurrentColumn) {
    ColCarac v = Columna("V"), d = Columna("D");
    struct Caso { int k; const ColCarac* c; QString tipo, texto; int cursor; } casos[] = {
        {0, nullptr, kJet4, "N like ", 7},
        {1, nullptr, kJet4, "Fecha >= #yyyy-mm-dd#", 10},
        {1, nullptr, kSqlServer, "Fecha >= 'yyyy-mm-dd'", 10},
        {2, nullptr, kJet4, "Turno like ''", 12},
        {3, nullptr, kJet4, "Operador like '%%'", 16},
        {4, nullptr, kJet4, "Bitacora like '%%'", 16},
        {5, nullptr, kJet4, "Flags like ", 11},
        {6, &v, kJet4, "DIAM = ", 7},
        {7, &d, kJet4, "DIAM like '%%'", 12},
    };
    for (const auto& c : casos) {
        const PlantillaBusqueda p = PlantillaDe(c.k, c.c, c.tipo);
        EXPECT_EQ(p.texto, c.texto) << c.k;
        EXPECT_EQ(p.cursor, c.cursor) << c.k;
    }
}
