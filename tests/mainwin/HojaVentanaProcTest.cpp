// What the sheet's opening, layout and footer compute, without the window: the format and
// its columns read with their keys bound, the server statements, the messages of failures,
// the panes and column settings, the footer's texts and colours, the cell and row colours
// and the review bits; and the whole opening, run on a sample plant with the window's part
// recorded.
#include "ApoyoUsuarios.h"

#include "core/sheet/HistoriaLimites.h"
#include "core/sheet/HojaDatos.h"
#include "core/sheet/HojaEjemplo.h"
#include "mainwin/HojaVentanaProc.h"
#include "mainwin/HojaVentanaPieProc.h"
#include "mainwin/HojaVentanaTablaProc.h"
#include "platform/ado/Error.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace kstr;
using test::ContextoCatalogo;

namespace {

QString T(const KstrContexto& ctx, int i, int t) { return ctx.Lang.T(i, t); }

// A characteristic with limits: specification 9..11 (nominal 10), control 9.5..10.5, capture 0..20.
ColCarac Columna(const QString& anali = "V", const QString& limite = "B", const QString& etapa = "C") {
    ColCarac c;
    c.Clave = "DIAM";
    c.Anali = anali;
    c.Limit = limite;
    c.Etapa = etapa;
    c.FmtDato = "##0.000";
    c.Largo = 9;
    c.Ancho = 1;
    c.Posic = 3;
    c.LimInfC = 0, c.LimSupC = 20;
    c.Captura = "M";
    c.TeclaFinal = "RIGHT";
    c.Replica = "NO";
    c.Desc[1] = "Diámetro";
    c.Unidad = "mm";
    c.TSubG = 5;
    c.Criti = 2;
    return c;
}

// ctx's sheet with one column `c` and one history entry in force since 2020.
void UnaColumna(KstrContexto& ctx, const ColCarac& c, HistEsp e = {}) {
    ctx.Hoja.Columnas.assign(1, ColCarac{});
    ctx.Hoja.Columnas.push_back(c);
    if (!e.Fecha.isValid()) e = {QDateTime(QDate(2020, 1, 1), QTime(0, 0)), 9, 10, 11, 9.5, 10, 10.5};
    ctx.Hoja.TablaSpecs.Columna.assign(2, {});
    ctx.Hoja.TablaSpecs.Columna[1] = {e};
}

const QDateTime kDia(QDate(2024, 5, 2), QTime(10, 0));

}  // namespace

TEST(HojaProc, FormatAndColumnsAreReadWithTheirKeysBound) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    k.Sql("INSERT INTO FRM (FRMCLAVE, FRMDESC1, FRMDESC2) VALUES ('F2', 'Uno', 'One')");
    k.Sql("INSERT INTO CAR (CARCLAVE) VALUES ('A'), ('B'), ('C'), ('D'), ('E')");
    struct Fila { const char* car; int pos; QVariant ancho; int clase, largo; } filas[] = {
        {"A", 5, QVariant(), 1, 9}, {"B", 1, 1, 1, 9}, {"C", 2, 2, 2, 14}, {"D", 3, 3, 3, 30}, {"E", 4, 4, 0, 0},
    };
    for (const auto& f : filas)
        k.Sql("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F2', ?, ?, ?)", {f.car, f.pos, f.ancho});
    k.Sql("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F2', 'ZZ', 6, 1)");   // no CAR row
    ctx.Formato = "F2 ";
    ASSERT_TRUE(LeeFormatoOK(ctx));
    EXPECT_EQ(ctx.DescFormato[1], "Uno");
    EXPECT_EQ(ctx.DescFormato[2], "One");
    EXPECT_EQ(LeeColumnasFormato(ctx), 5);
    const QStringList orden = {"B", "C", "D", "E", "A"};
    for (int i = 1; i <= 5; ++i) {
        const ColCarac& c = ctx.Hoja.Columnas[size_t(i)];
        EXPECT_EQ(c.Clave, orden[i - 1]);
        for (const auto& f : filas)
            if (c.Clave == f.car) {
                EXPECT_EQ(c.Ancho, f.clase) << f.car;
                EXPECT_EQ(c.Largo, f.largo) << f.car;
            }
    }
    EXPECT_EQ(ctx.Hoja.CamposHoja, "N,Fecha,Turno,Operador,Bitacora,Flags,[B],[C],[D],[E],[A]");
    LeeDescripciones(ctx);
    EXPECT_EQ(ctx.Hoja.Columnas[1].Desc[1].size(), 40);

    // A key that looks like SQL finds nothing and breaks nothing.
    ctx.Formato = "F2' OR '1'='1";
    EXPECT_FALSE(LeeFormatoOK(ctx));
    EXPECT_EQ(k.ui.Textos(), (QStringList{"EOF in Select * from FRM where FRMCLAVE='F2'' OR ''1''=''1'"}));
    EXPECT_EQ(LeeColumnasFormato(ctx), 0);

    // The remembered selection touches only the rows of the current keys.
    ctx.Usuario = "ADMIN", ctx.Estacion = "E1' --", ctx.Maquina = "M2", ctx.Producto = "P2", ctx.Formato = "F1";
    RecuerdaSeleccion(ctx);
    EXPECT_EQ(k.Valor("SELECT USUESTAC FROM USU WHERE USUCLAVE = 'ADMIN'").toString(), "E1' --");
    EXPECT_EQ(k.Valor("SELECT ESTMAQUI FROM EST WHERE ESTCLAVE = 'E1'").toString(), "M1");
    EXPECT_EQ(k.Valor("SELECT MAQPRODU FROM MAQ WHERE MAQCLAVE = 'M2'").toString(), "P2");
    EXPECT_EQ(k.Valor("SELECT MAQPRODU FROM MAQ WHERE MAQCLAVE = 'M1'").toString(), "P1");
}

TEST(HojaProc, FailuresOfTheOpeningAndClosingEachHaveTheirMessage) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    ctx.Formato = "F1 ", ctx.Maquina = "M1";
    ctx.Cnx.FormatoFecha = "dd/mm/yyyy";
    const QString lugar = "KSTRMain. ComboForm_Close.\n\nfuente\n";
    struct Caso { long numero; QString cola; int estilo; bool termina; } casos[] = {
        {err::RutaNoEncontrada, "\n" + ctx.Cnx.DirDatos + "F1/M1/", mb::Exclamation, false},
        {ado::err::ElementoNoEncontrado, "\n\nKSTR2012.MDB\n" + T(ctx, 15, 4), mb::Critical, false},
        {ado::err::PocosParametros, "\n\nKSTR2012.MDB\n" + T(ctx, 15, 4), mb::Critical, false},
        {ado::err::ErrorEnComando, "\nSQL Date Format dd/mm/yyyy", mb::Exclamation, false},
        {ado::err::TipoNoCoincide, "\nSQL Date Format yyyymmdd", mb::Exclamation, false},
        {ado::err::PermisoDenegado, "\n\n" + T(ctx, 18, 4) + "\n\n" + ctx.Dir.DirPrograma, mb::Critical, true},
        {ado::err::FalloNoEspecificado, QString(), mb::Critical, false},   // the provider's failure is shown too
        {ado::err::ArgumentoInvalido, QString(), mb::Critical, false},
    };
    for (const auto& c : casos) {
        const ErrorVB e(c.numero, "descripcion", "fuente");
        const FallaApertura f = MensajeFallaApertura(e, ctx);
        const QString inicio = lugar + QString::number(c.numero) + ".- descripcion";
        EXPECT_TRUE(f.texto.startsWith(inicio)) << f.texto.toStdString();
        EXPECT_TRUE(f.texto.mid(inicio.size()).startsWith(c.cola)) << c.numero << f.texto.toStdString();
        if (c.cola.isEmpty()) {
            EXPECT_EQ(f.texto, inicio);
        }
        EXPECT_EQ(f.estilo, c.estilo) << c.numero;
        EXPECT_EQ(f.termina, c.termina) << c.numero;
    }
    for (long n : {err::ArchivoNoEncontrado, err::UsoNoValidoDeNull, ado::err::ConversionValor}) EXPECT_TRUE(PasaPorAltoApertura(n)) << n;
    for (long n : {err::RutaNoEncontrada, ado::err::ElementoNoEncontrado, ado::err::FalloNoEspecificado}) EXPECT_FALSE(PasaPorAltoApertura(n)) << n;
    for (long n : {err::ObjetoNoEstablecido, ado::err::OperacionNoPermitida, ado::err::ObjetoNoValido,
                   ado::err::AccionCancelada, ado::err::ObjetoCerrado, ado::err::FilaNoEncontrada}) EXPECT_TRUE(PasaPorAltoCierre(n)) << n;
    EXPECT_FALSE(PasaPorAltoCierre(ado::err::ArgumentoInvalido));
    EXPECT_EQ(MensajeFallaCierre(ErrorVB(err::SinInterfaz, "d", "s"), ctx),
              "KSTRMain. CerrarHojaDatos.\n\ns\n430.- d\n\n\n" + T(ctx, 86, 0));
    EXPECT_EQ(MensajeFallaCierre(ErrorVB(err::LlamadaNoValida, "d", "s"), ctx), "KSTRMain. CerrarHojaDatos.\n\ns\n5.- d\n");
}

TEST(TablaHoja, ColumnsPanesAndListsFollowTheColumnRecords) {
    struct Caso { QString anali; int largo; double ancho; int limite; bool formato; } casos[] = {
        {"V", 9, 1237.95, 9, true}, {"A", 14, 1925.7, 14, true}, {"D", 30, 4126.5, 30, false},
        {"L", 9, 1237.95, 9, false}, {"X", 9, 1237.95, -1, false}, {"V", 0, 0, 0, true},
    };
    for (const auto& c : casos) {
        ColCarac k = Columna(c.anali);
        k.Largo = int16_t(c.largo);
        const AjusteCaracteristica a = AjusteDe(k);
        EXPECT_NEAR(a.ancho, c.ancho, 1e-9) << c.anali.toStdString();
        EXPECT_EQ(a.limite.value_or(-1), c.limite) << c.anali.toStdString();
        EXPECT_EQ(a.formato.isEmpty(), !c.formato) << c.anali.toStdString();
    }
    struct Lista { QString anali, captura, catal; bool quiere; } listas[] = {
        {"D", "M", "LST", true}, {"L", "M", " X ", true}, {"D", "A", "LST", false},
        {"D", "C", "LST", false}, {"V", "M", "LST", false}, {"D", "M", "  ", false},
    };
    for (const auto& l : listas) {
        ColCarac k = Columna(l.anali);
        k.Captura = l.captura, k.Catal = l.catal;
        EXPECT_EQ(QuiereLista(k), l.quiere) << l.anali.toStdString() << l.captura.toStdString();
    }
    ColCarac k = Columna("D");
    k.Catal = " LST ";
    const ConsultaLista q = ConsultaListaColumna(k, "2");
    EXPECT_EQ(q.Sql, "Select AXCClave, AXCDesc2, AXCValor from AXC where AXCTabla=? order by AXCClave");
    EXPECT_EQ(q.Parametros, (QVariantList{"LST"}));
    EXPECT_EQ(AltoLista(3), 1560);
    EXPECT_EQ(AltoLista(9), 3000);
    EXPECT_EQ(AltoLista(10), 3240);

    struct Panel { int columnas, fijas; bool fijar, auditoria; QStringList mascaras; QList<int> primeras; } paneles[] = {
        {10, 1, false, false, {"1111000000", "0000001111"}, {-1, 6}},
        {10, 1, true, false, {"1111000000", "0000001000", "0000000111"}, {-1, 6, 7}},
        {10, 1, false, true, {"1000000000", "0111001111"}, {-1, 1}},
        {10, 3, true, true, {"1000000000", "0111001110", "0000000001"}, {-1, 1, 9}},
        {9, 3, true, false, {"111100000", "000000111"}, {-1, 6}},   // three of three frozen: normal view
    };
    for (const auto& p : paneles) {
        const std::vector<PanelHoja> r = PanelesHoja(p.columnas, p.fijas, p.fijar, p.auditoria);
        QStringList m;
        QList<int> primeras;
        for (const auto& x : r) m << x.mascara, primeras << x.primera;
        EXPECT_EQ(m, p.mascaras) << p.columnas << p.fijas << p.fijar << p.auditoria;
        EXPECT_EQ(primeras, p.primeras) << p.columnas << p.fijas;
    }

    struct Pedido { QString clave; double inf, sup; std::optional<bool> oculta; } pedidos[] = {
        {"pedido", -1, 1, true}, {"HORAAC", 0, 0, true}, {"OPERAD", 0, 5, false}, {"MAQCORT", -1, 2, false},
        {"DIAM", -1, 1, std::nullopt},
    };
    for (const auto& p : pedidos) {
        ColCarac c = Columna();
        c.Clave = p.clave, c.LimInfE = p.inf, c.LimSupE = p.sup;
        EXPECT_EQ(OcultaColumnaPedido(c), p.oculta) << p.clave.toStdString();
    }
    TablaIdioma lang;
    lang.Idioma = 4;
    EXPECT_EQ(ColumnasFijasHoja(lang)[1].formato, "yyyy-mm-dd  hh:mm:ss");
    lang.Idioma = 2;
    EXPECT_EQ(ColumnasFijasHoja(lang)[1].formato, "d-mmm-yyyy  hh:mm:ss");
    EXPECT_FALSE(ColumnasFijasHoja(lang)[4].ancho.has_value());
}

TEST(PieHoja, FooterShowsTheColumnAndItsLimitsColouredByHowTheyLie) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    UnaColumna(ctx, Columna());
    PieHoja p = PieColumna(ctx, 6, kDia, true);
    EXPECT_EQ(p.Nume, "1");
    EXPECT_EQ(p.Nomb, " 3. Diámetro (10 mm)");
    EXPECT_EQ(p.TextoCara, "DIAM  Diámetro (10 mm)");
    EXPECT_EQ(p.Capt, T(ctx, 36, 44).left(3));
    EXPECT_EQ(p.Anal, T(ctx, 24, 44));
    EXPECT_EQ(p.TMue, "n = 5");
    EXPECT_EQ(p.Etap, T(ctx, 81, 44));
    EXPECT_EQ(p.Crit, T(ctx, 47, 44));
    EXPECT_EQ(p.USpL.texto, "11.000");
    EXPECT_EQ(p.LCoL.texto, "9.500");
    EXPECT_EQ(p.UInL.texto, "20.000");
    EXPECT_EQ(p.LCoL.frente, 12);
    EXPECT_EQ(p.LCoL.fondo, 2);
    EXPECT_EQ(p.LSpL.fondo, 3);   // control limits inside the specification limits

    struct Caso {
        const char* nombre;
        QString anali, limite, etapa;
        HistEsp e;
        bool lsp, usp, control;
        int lcolFrente, ucolFrente, lsplFondo, usplFondo;
    } casos[] = {
        {"control below specification", "V", "I", "C", {kDia.addYears(-1), 9, 10, 11, 8, 10, 12}, true, false, true, 15, 11, 2, 2},
        {"control above specification", "V", "S", "C", {kDia.addYears(-1), 9, 10, 11, 8, 10, 12}, false, true, true, 11, 14, 2, 2},
        {"control under the whole specification", "V", "B", "H", {kDia.addYears(-1), 9, 10, 11, 7, 8, 8.5}, true, true, true, 15, 15, 1, 1},
        {"free column", "L", "N", "C", {kDia.addYears(-1), 9, 10, 11, 9.5, 10, 10.5}, false, false, false, 11, 11, 3, 3},
    };
    for (const auto& c : casos) {
        UnaColumna(ctx, Columna(c.anali, c.limite, c.etapa), c.e);
        p = PieColumna(ctx, 6, kDia, true);
        EXPECT_EQ(p.LSpL.visible, c.lsp) << c.nombre;
        EXPECT_EQ(p.USpL.visible, c.usp) << c.nombre;
        EXPECT_EQ(p.LCoL.visible, c.control) << c.nombre;
        EXPECT_EQ(p.LCoL.frente, c.lcolFrente) << c.nombre;
        EXPECT_EQ(p.UCoL.frente, c.ucolFrente) << c.nombre;
        EXPECT_EQ(p.LSpL.fondo, c.lsplFondo) << c.nombre;
        EXPECT_EQ(p.USpL.fondo, c.usplFondo) << c.nombre;
    }
    EXPECT_TRUE(p.TMue.isEmpty() && p.Etap.isEmpty());   // a free column has no subgroup nor stage

    // An instrument column says how it is read; a pass/fail column what is captured.
    ColCarac a = Columna("D");
    a.Captura = "A", a.Equipo = "TP844", a.Canal = "A1 ", a.TipoCom = "RS-232", a.Puerto = 3,
    a.Parametros = "9600,n,8,1", a.Multicanal = true, a.TeclaFinal = "DOWN", a.Replica = "ENTER", a.Formu = "Excel";
    UnaColumna(ctx, a);
    p = PieColumna(ctx, 6, kDia, false);
    EXPECT_EQ(p.Form, " TP844-A1 COM3:9600,n,8,1 " + T(ctx, 43, 44) + " " + T(ctx, 68, 0) + " {down} Excel {enter}");
    EXPECT_EQ(p.LInL.texto, "R");
    EXPECT_EQ(p.UInL.texto, "A");
    a.TipoCom = "TCP/IP", a.Multicanal = false, a.Canal = "   ";
    UnaColumna(ctx, a);
    EXPECT_EQ(PieColumna(ctx, 6, kDia, true).Form, " TP844 SCK3:9600,n,8,1 {down} Excel {enter}");

    // Fixed columns.
    p = PieColumna(ctx, 2, kDia, true);
    EXPECT_EQ(p.Nume, "-3");
    EXPECT_EQ(p.Nomb, T(ctx, 74, 0) + " ");
    EXPECT_EQ(p.Capt, T(ctx, 36, 44).left(3));
    EXPECT_TRUE(p.USpL.texto.isEmpty() && p.Form.isEmpty() && !p.TextoCara);
    EXPECT_EQ(PieColumna(ctx, 5, kDia, true).Nomb, " ");
}

TEST(PieHoja, CellsAndRowsTakeTheColoursOfTheirValuesAndStatus) {
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    struct Caso {
        QString anali, limite, etapa, texto;
        std::optional<std::pair<int, int>> colores;
    } casos[] = {
        {"V", "B", "C", "11", std::pair{12, 3}},      // on the specification limit, outside control
        {"V", "B", "C", "11.001", std::pair{14, 3}},
        {"V", "B", "C", "8,5", std::pair{15, 3}},
        {"V", "B", "C", "10.5", std::pair{12, 2}},    // on the control limit
        {"V", "S", "C", "8", std::pair{12, 3}},       // no lower limit in force
        {"A", "B", "H", "12", std::pair{14, 1}},
        {"D", "B", "C", " R2", std::pair{13, 2}},
        {"D", "B", "H", "A", std::pair{12, 1}},
        {"L", "B", "C", "5", std::nullopt},
        {"V", "B", "C", "", std::nullopt},
    };
    for (const auto& c : casos) {
        UnaColumna(ctx, Columna(c.anali, c.limite, c.etapa));
        const auto s = EstiloCeldaHoja(ctx, 6, c.texto, 0, kDia);
        ASSERT_EQ(s.has_value(), c.colores.has_value()) << c.anali.toStdString() << c.texto.toStdString();
        if (s) {
            EXPECT_EQ(s->frente, c.colores->first) << c.anali.toStdString() << c.texto.toStdString();
            EXPECT_EQ(s->fondo, c.colores->second) << c.anali.toStdString() << c.texto.toStdString();
        }
    }
    EXPECT_FALSE(EstiloCeldaHoja(ctx, 6, "10", 0, QDateTime()).has_value()) << "no date: no style";
    EXPECT_FALSE(EstiloCeldaHoja(ctx, 3, "ANA", 0, kDia).has_value());
    // The limits in force at the row's date.
    ctx.Hoja.TablaSpecs.Columna[1].insert(ctx.Hoja.TablaSpecs.Columna[1].begin(),
                                          HistEsp{kDia, 9, 10, 12, 9.5, 10, 10.5});
    EXPECT_EQ(EstiloCeldaHoja(ctx, 6, "11.5", 0, kDia)->frente, 12);
    EXPECT_EQ(EstiloCeldaHoja(ctx, 6, "11.5", 0, kDia.addDays(-1))->frente, 14);

    const int estados[8][2] = {{11, 1}, {12, 3}, {13, 1}, {13, 3}, {12, 4}, {12, 5}, {13, 4}, {13, 5}};
    for (int s = 0; s < 8; ++s) {
        const auto r = EstiloFilaHoja(s | 8, 32);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->frente, estados[s][0]) << s;
        EXPECT_EQ(r->fondo, estados[s][1]) << s;
    }
    EXPECT_EQ(ColoresDeEstado(0, true).frente, 12);
    EXPECT_FALSE(EstiloFilaHoja(3 | 32, 32).has_value()) << "reviewed by this supervisor";
    EXPECT_TRUE(EstiloFilaHoja(3 | 16, 32).has_value()) << "reviewed by another one";
    EXPECT_FALSE(EstiloFilaHoja(3, 0).has_value()) << "no review bit";

    struct Revision { int flags, bit; std::optional<int> queda; } revisiones[] = {
        {3, 16, 19}, {19, 16, 3}, {0, 16, std::nullopt}, {4 | 64, 16, 4 | 64 | 16}, {1 | 16 | 128, 128, 1 | 16},
        {3, 0, std::nullopt},
    };
    for (const auto& r : revisiones) EXPECT_EQ(FlagsTrasRevision(r.flags, r.bit), r.queda) << r.flags << " " << r.bit;
}

namespace {

// The window's side of the opening and the layout, as a list of the steps handed back.
struct VistaGrabada : VistaApertura, VistaTabla {
    explicit VistaGrabada(KstrContexto& c) : ctx(c) {}
    void Anota(const QString& paso) { pasos << paso; }
    void ResaltaFormato(bool on) override { Anota(QString("ResaltaFormato %1").arg(on)); }
    int ConteoEleccion() override { return 2; }
    void ListasActivas(bool on) override { Anota(QString("ListasActivas %1").arg(on)); }
    void FocoFormato() override { Anota("FocoFormato"); }
    void LlenaCaracteristicas(const ConsultaLista& q) override { Anota("LlenaCaracteristicas " + q.Texto()); }
    void Progreso(const QString& texto) override { Anota("Progreso " + texto); }
    void Eventos() override {}
    void Enlaza(const EnlaceHojaDatos& e) override {
        Anota("Enlaza " + e.Registros);
        enlace = e;
    }
    void Dispone() override {
        Anota("Dispone");
        DisponeTabla(ctx, *this, 1);
    }
    void OcultaMapa() override { Anota("OcultaMapa"); }
    void MuestraHoja() override { Anota("MuestraHoja"); }
    void DisponeVentanas(bool monitor) override { Anota(QString("DisponeVentanas %1").arg(monitor)); }
    void RelojRangos() override { Anota("RelojRangos"); }
    void UltimaFila() override { Anota("UltimaFila"); }
    void Refresco(int ms) override { Anota(QString("Refresco %1").arg(ms)); }
    void TerminaPrograma() override { Anota("TerminaPrograma"); }
    // The layout: only what it decides is kept.
    void Reconstruye() override {}
    void QuitaPaneles() override {}
    void ColumnaFija(const ColumnaFijaHoja&) override {}
    void SueltaListas() override {}
    void ColumnaCaracteristica(int k, const AjusteCaracteristica&) override { tabla << QString("columna %1").arg(k); }
    void LlenaLista(int, const ConsultaLista&) override {}
    int FilasDeLista(int) override { return 0; }
    void SueltaLista(int) override {}
    void AdjuntaLista(int, int, double, const QStringList&) override {}
    void PermiteEdicion() override {}
    int ColumnasGrid() override { return 6 + ctx.Hoja.NumColumnas(); }
    bool VistaFija() override { return false; }
    bool VistaAuditoria() override { return false; }
    void QuitaVistaFija() override {}
    void Paneles(const std::vector<PanelHoja>& p) override {
        for (const PanelHoja& x : p) tabla << "panel " + x.mascara;
    }
    void ColumnaVisible(int, bool) override {}
    void MuestraGrid(int fondo, int texto, bool estiloFila) override {
        tabla << QString("grid %1 %2 %3").arg(fondo).arg(texto).arg(estiloFila);
    }

    KstrContexto& ctx;
    QStringList pasos, tabla;
    EnlaceHojaDatos enlace;
};

// A clock whose waits pass at once.
struct RelojQueAvanza : test::RelojFijo {
    void Pausa(double s, bool) override { ahora = ahora.addMSecs(qint64(s * 1000)); }
};

// The sample plant's catalog with its sample sheet F1/M1/P1, the administrator at station E1.
struct AperturaPlanta : ::testing::Test {
    void SetUp() override {
        ctx.RelojPropio = &reloj;
        ASSERT_TRUE(CreaHojaEjemplo(ctx.Cnx.DirDatos, QString(), QDate(2024, 5, 2)));
        k.Sql("UPDATE USU SET USUESTAC = NULL");
        ctx.Usuario = "ADMIN", ctx.Estacion = "E1", ctx.Maquina = "M1", ctx.Producto = "P1", ctx.Formato = "F1";
    }
    ContextoCatalogo k;
    KstrContexto& ctx = k.ctx;
    RelojQueAvanza reloj;
    VistaGrabada v{ctx};
};

}  // namespace

TEST_F(AperturaPlanta, TheSampleSheetOpensStepByStep) {
    ASSERT_TRUE(AbreHoja(ctx, v)) << k.ui.Textos().join("|").toStdString();
    EXPECT_EQ(k.ui.Textos(), QStringList());
    const QString campos = "N,Fecha,Turno,Operador,Bitacora,Flags,[DIAM],[LARGO],[PESO],[RAYAS]";
    EXPECT_EQ(v.pasos, (QStringList{"ResaltaFormato 0", "ListasActivas 0",
                                    "LlenaCaracteristicas " + ConsultaCaracteristicas(ctx).Texto(),
                                    "Progreso DIAM", "Progreso LARGO", "Progreso PESO", "Progreso RAYAS",
                                    "Progreso " + T(ctx, 21, 0), "Progreso Connecting ...",
                                    "Enlaza Select " + campos + " from Datos order by Fecha,N",
                                    "Progreso " + T(ctx, 21, 0), "Dispone", "OcultaMapa", "MuestraHoja",
                                    "DisponeVentanas 0", "RelojRangos", "UltimaFila", "ListasActivas 1"}));
    EXPECT_TRUE(v.enlace.Cadena.contains("F1/M1/P1.mdb")) << v.enlace.Cadena.toStdString();
    EXPECT_EQ(v.tabla, (QStringList{"columna 6", "columna 7", "columna 8", "columna 9", "panel 1111000000",
                                    "panel 0000001111", "grid 1 11 0"}));
    EXPECT_EQ(ctx.DescFormato[1], "Control dimensional");
    EXPECT_EQ(k.Valor("SELECT USUESTAC FROM USU WHERE USUCLAVE = 'ADMIN'").toString(), "E1");
    EXPECT_EQ(k.ui.nivelOcupado, 0);
}

TEST_F(AperturaPlanta, AMissingSheetAnsweredNoCreatesNothing) {
    ctx.Maquina = "M2", ctx.Producto = "P2";
    const QString ruta = ctx.Cnx.DirDatos + "F1/M2/P2.mdb";
    k.ui.Responde(Respuesta::Cancel);
    EXPECT_FALSE(AbreHoja(ctx, v));
    EXPECT_TRUE(k.ui.Mostro(ruta + "\n\n" + T(ctx, 40, 0))) << k.ui.Textos().join("|").toStdString();
    EXPECT_FALSE(QFileInfo::exists(ruta));
    EXPECT_FALSE(QFileInfo::exists(ctx.Cnx.DirDatos + "F1/M2"));
    EXPECT_FALSE(v.pasos.contains("Dispone"));
    EXPECT_EQ(v.pasos.filter("Enlaza").size(), 0);
    EXPECT_EQ(v.pasos.last(), "ListasActivas 1");
    EXPECT_EQ(k.ui.nivelOcupado, 0);
}

TEST_F(AperturaPlanta, AFailingCatalogStopsWithItsMessageAndTheListsBack) {
    k.Sql("ALTER TABLE CAR RENAME TO CAR_VIEJA");
    EXPECT_FALSE(AbreHoja(ctx, v));
    ASSERT_EQ(k.ui.Textos().size(), 1);
    EXPECT_TRUE(k.ui.Textos()[0].startsWith("KSTRMain. ComboForm_Close.\n\n")) << k.ui.Textos()[0].toStdString();
    EXPECT_EQ(v.pasos, (QStringList{"ResaltaFormato 0", "ListasActivas 0", "ListasActivas 1"}));
    EXPECT_EQ(k.ui.nivelOcupado, 0);
}
