// The station window offscreen over a real plant: its port table loaded at start, the ports
// opened on real pseudo terminals (socat) and real TCP on 127.0.0.1 with their instrument's
// settings, texts, templates and limits, the flags kept, and its end.
#include "acquisition/station/Vat.h"
#include "acquisition/station/VatLee.h"
#include "acquisition/station/VatProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/instrument/PuertosInstalacion.h"
#include "platform/ado/Recordset.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"
#include "support/EsperaQue.h"
#include "support/ParPty.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// A clock whose every pause lets events run and moves it on by a quarter of a second.
class RelojPaso : public Reloj {
public:
    double SegundosDelDia() const override { return t; }
    QDateTime Ahora() const override { return QDateTime(QDate(2026, 1, 5), QTime(0, 0)).addMSecs(qint64(t * 1000)); }
    void Pausa(double, bool eventos) override {
        if (eventos) QCoreApplication::processEvents();
        t += 0.25;
    }
    double t = 36000;
};

struct Estacion : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ctx.EnArranque = false;
        CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
        cat.Open(ctx.Cnx.StrCnxConf);
        tav.Open(ConnStr(ctx.Cnx, kJet4, Ruta("TavConf2012.mdb")));
    }
    void TearDown() override { AplicaPuertosSerie(InstalacionRec{}); }

    // Serial port n opens `dispositivo` (through the plant's COMn setting); the others none.
    void Mapea(std::map<int, QString> m) {
        InstalacionRec r;
        for (int n = 1; n <= 20; ++n) r.PuertosSerie[n] = "/dev/kstr-sin-puerto-" + QString::number(n);
        for (auto& [n, d] : m) r.PuertosSerie[n] = d;
        AplicaPuertosSerie(r);
    }
    // An instrument connection; `mas` sets further columns.
    void Ins(const QString& clave, const QString& tipo, const std::map<QString, QVariant>& mas = {}) {
        QStringList cols{"INSCLAVE", "INSTIPOC"}, marcas{"?", "?"};
        QVariantList v{clave, tipo};
        for (const auto& [c, x] : mas) cols << c, marcas << "?", v << x;
        cat.Execute("INSERT INTO INS (" + cols.join(",") + ") VALUES (" + marcas.join(",") + ")", v);
    }
    void Puerto(int p, const QString& conex, int open, const QString& descr = {}) {
        tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (?, ?, ?, ?)", {p, descr, conex, open});
    }
    void Secuencia(int p, int c, int s, const QString& carac = "DIAM", const QString& maq = "M1",
                   const QString& prod = "P1") {
        tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Maqui, Produ, Carac) VALUES (?, ?, ?, ?, ?, ?)",
                    {p, c, s, maq, prod, carac});
    }
    void Cxp(const QString& maq, const QString& prod, const QString& carac, double linfe, QVariant linfn = 0.0) {
        cat.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLINFE, CXPLSUPE, CXPLINFN, "
                    "CXPLSUPN, CXPLINFC, CXPLSUPC) VALUES (?, ?, ?, 'A', 'S', ?, 10, ?, 9, -5, 50)",
                    {maq, prod, carac, linfe, linfn});
    }
    QVariant Tav(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, tav);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    QColor Lampara(Vat& v, int p) { return v.LED[size_t(p)]->palette().color(QPalette::Window); }
    std::unique_ptr<Vat> Carga() {
        auto v = std::make_unique<Vat>(ctx);
        v->Form_Load();
        return v;
    }
    // What end B of `par` receives, until it holds `n` bytes or a few seconds pass.
    static QByteArray Recibe(test::ParPty& par, qsizetype n) {
        QByteArray r;
        for (int i = 0; i < 150 && r.size() < n; ++i) r += par.LeeB(20);
        return r;
    }
    const RegPuerto& Reg(int p) const { return ctx.Tablas.Puerto[size_t(p)]; }

    ado::Connection cat, tav;
};

}  // namespace

TEST_F(Estacion, AStartOpensThePortsStoredOpenShowsTheFirstAndNumbersTheSequences) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{2, par.A()}});
    Ins("DL-10", "RS-232", {{"INSBAUDI", "9600"}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}});
    Puerto(1, "NADA", 0, "Uno");
    Puerto(2, "DL-10", -1, "Balanza");
    Puerto(7, "NADA", -1, "Siete");
    for (int c : {1, 3}) tav.Execute("INSERT INTO COMCANALES (Puert, Canal) VALUES (2, ?)", {c});
    for (int s : {9, 2, 5}) Secuencia(2, 1, s);

    auto v = Carga();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Lampara(*v, 2), Vat::Verde());
    EXPECT_EQ(Lampara(*v, 7), Vat::Rojo());
    EXPECT_EQ(Lampara(*v, 1), Vat::Rojo());
    EXPECT_EQ(v->SSTab1->currentIndex(), 1);
    EXPECT_EQ(v->PuertoActual, 2);
    EXPECT_EQ(v->Frame1->title(), ctx.Lang.T(1, 43) + " 2: DL-10");
    EXPECT_EQ(v->cmdAbre->text(), ctx.Lang.T(3, 43));
    EXPECT_EQ(v->lblRec->text(), "0 " + ctx.Lang.T(5, 43));
    EXPECT_EQ(v->lblPuerto[2]->text(), "Balanza");
    EXPECT_EQ(v->bArchConf->text(), "TavConf2012.mdb");
    EXPECT_TRUE(v->Comm[2]->EstaAbierto());
    EXPECT_EQ(Recibe(par, 8), QByteArray("S1A1000\r"));   // the instrument's initialisation text

    EXPECT_EQ(Tav("SELECT group_concat(Secue) FROM (SELECT Secue FROM COMCONFI ORDER BY Secue)").toString(), "1,2,3");
    EXPECT_EQ(ctx.Tablas.Canal(2, 1).NumSecues, 3);
    EXPECT_EQ(ctx.Tablas.Canal(2, 3).NumSecues, 0);
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 2").toInt(), -1);
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 7").toInt(), -1);   // "NADA": untouched

    // The button on a "NADA" port does nothing.
    v->SSTab1->setCurrentIndex(6);
    EXPECT_EQ(v->Frame1->title(), ctx.Lang.T(1, 43) + " 7: NADA");
    v->cmdAbre->click();
    EXPECT_EQ(Lampara(*v, 7), Vat::Rojo());
    EXPECT_EQ(v->cmdAbre->text(), ctx.Lang.T(2, 43));

    // After the chooser the open port is closed and opened again, its flag still set.
    v->Reinicia();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(v->Comm[2]->EstaAbierto());
    EXPECT_EQ(Lampara(*v, 2), Vat::Verde());
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 2").toInt(), -1);

    // The button closes it and stores the flag, so the next start leaves it closed.
    v->SSTab1->setCurrentIndex(1);
    v->cmdAbre->click();
    EXPECT_FALSE(v->Comm[2]->EstaAbierto());
    EXPECT_EQ(Lampara(*v, 2), Vat::Rojo());
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 2").toInt(), 0);
}

TEST_F(Estacion, TheInstrumentRowSetsTheSerialControl) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{2, par.A()}});
    struct Caso {
        QVariant buffer, umbral, inicio;
        int tamano, recepcion, desde;
    } casos[] = {
        {1024, 0, 0, 1024, 1, 1},
        {4096, 1, -3, 4096, 1, 1},
        {512, "abc", "abc", 1024, 1, 1},   // texts in numeric columns read as no number
        {4096, 5, 7, 4096, 5, 7},
    };
    int k = 0;
    for (const Caso& c : casos) {
        const QString clave = "EQ" + QString::number(++k);
        Ins(clave, "RS-232",
            {{"INSBAUDI", " 4800 "}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}, {"INSBUFFE", c.buffer},
             {"INSRCVTH", c.umbral}, {"INSINICI", c.inicio}, {"INSTERMI", 13}});
        VatProc proc(ctx);
        ctx.Tablas.Puerto[2].Conex = clave;
        ASSERT_TRUE(proc.ConnectAbre(2)) << ui.Textos().join("|").toStdString();
        PuertoSerie& s = *proc.Comm[2];
        EXPECT_TRUE(s.EstaAbierto());
        EXPECT_EQ(s.Configuracion(), "4800,N,8,1");
        EXPECT_EQ(s.TamanoBufferEntrada(), c.tamano) << clave.toStdString();
        EXPECT_TRUE(s.BufferCreciente()) << clave.toStdString();
        EXPECT_EQ(s.UmbralRecepcion(), c.recepcion) << clave.toStdString();
        EXPECT_EQ(s.LongitudEntrada(), 1);
        EXPECT_TRUE(s.DTR() && s.RTS());
        EXPECT_EQ(ctx.Tablas.Lectura[2].InicioPuerto, c.desde) << clave.toStdString();
        EXPECT_EQ(ctx.Tablas.Lectura[2].FinPuerto, 13);
        EXPECT_EQ(Reg(2).TipoC, "RS-232");
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Estacion, EachDeviceGetsItsInitialisationTexts) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{4, par.A()}});
    struct Caso {
        const char* codigo;
        QByteArray enviado;
        bool aviso;
    } casos[] = {
        {"DL-10", "S1A1000\r", false}, {"PEL10", "$RE 0\r$RA 3\r$AZ\r", true}, {"XRITE", " os\r", false},
        {"MUX40", " \r", false},       {"MX200", "R\r", false},
    };
    for (const Caso& c : casos) {
        Ins(c.codigo, "rs-232", {{"INSBAUDI", "9600"}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}});
        ui.Limpia();
        VatProc proc(ctx);
        ctx.Tablas.Puerto[4].Conex = QString(c.codigo) + "  ";
        ASSERT_TRUE(proc.ConnectAbre(4)) << c.codigo << ui.Textos().join("|").toStdString();
        EXPECT_EQ(Recibe(par, c.enviado.size()), c.enviado) << c.codigo;
        EXPECT_EQ(ui.Mostro("PEL10: Initialization OK."), c.aviso) << c.codigo;
        EXPECT_EQ(ui.Mostrados.size(), c.aviso ? 1u : 0u) << c.codigo;
    }
}

TEST_F(Estacion, APortThatDoesNotOpenSaysSoOnceBeepsAndIsStoredClosed) {
    Mapea({});
    Ins("BAL", "RS-232", {{"INSBAUDI", "9600"}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}});
    Ins("MAL", "RS-232", {{"INSBAUDI", "rápido"}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}});
    Puerto(2, "BAL", -1);
    Puerto(3, "FALTA", -1);
    Puerto(5, "MAL", -1);
    auto v = Carga();
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 3) << t.join("|").toStdString();
    // A device that is missing names the port and its device.
    EXPECT_TRUE(t[0].startsWith("TAV.BAS. ConnectAbre.\n\n" + ctx.Lang.T(1, 43) + " 2\n")) << t[0].toStdString();
    EXPECT_TRUE(t[0].contains("/dev/kstr-sin-puerto-2")) << t[0].toStdString();
    EXPECT_EQ(t[1], "FALTA. " + ctx.Lang.T(32, 0));
    EXPECT_TRUE(t[2].contains(ctx.Lang.T(1, 43) + " 5\n") && t[2].contains(QString::number(err::ValorPropiedadNoValido)))
        << t[2].toStdString();
    int beeps = 0;
    for (const auto& m : ui.Mostrados) beeps += m.tipo == InteraccionGuion::Tipo::Beep;
    EXPECT_EQ(beeps, 3);
    for (int p : {2, 3, 5}) {
        EXPECT_EQ(Lampara(*v, p), Vat::Rojo()) << p;
        EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = " + QString::number(p)).toInt(), 0) << p;
    }
}

TEST_F(Estacion, ATcpPortWaitsTenSecondsWithTheWindowAliveThenGivesUp) {
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost));
    const int cerrado = libre.serverPort();
    libre.close();
    Ins("RED", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", cerrado}});
    Puerto(6, "RED", -1);
    RelojPaso reloj;
    ctx.RelojPropio = &reloj;
    auto v = Carga();   // stored open: at start the connection is refused
    ui.Limpia();
    v->SSTab1->setCurrentIndex(5);
    bool vivo = false;
    QTimer::singleShot(0, v.get(), [&] { vivo = true; });
    const double antes = reloj.t;
    v->cmdAbre->click();
    EXPECT_TRUE(vivo);   // events ran during the wait
    EXPECT_GT(reloj.t - antes, 10.0);
    EXPECT_LT(reloj.t - antes, 10.6);
    ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Beep);
    EXPECT_EQ(Lampara(*v, 6), Vat::Rojo());
    EXPECT_EQ(v->Socket[6]->Estado(), tcp::Cerrado);
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 6").toInt(), 0);

    // With a listener the same port opens.
    ctx.RelojPropio = nullptr;
    QTcpServer instrumento;
    ASSERT_TRUE(instrumento.listen(QHostAddress::LocalHost, quint16(cerrado)));
    v->cmdAbre->click();
    EXPECT_EQ(Lampara(*v, 6), Vat::Verde());
    EXPECT_EQ(v->Socket[6]->Estado(), tcp::Conectado);
    EXPECT_EQ(Reg(6).TipoC, "TCP/IP");
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 6").toInt(), -1);
    EXPECT_TRUE(test::EsperaQue([&] { return instrumento.hasPendingConnections(); }));
}

TEST_F(Estacion, TwentyPortsAreOpenAtOnce) {
    QTcpServer instrumento;
    ASSERT_TRUE(instrumento.listen(QHostAddress::LocalHost));
    Ins("RED", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", int(instrumento.serverPort())}});
    for (int p = 1; p <= 20; ++p) Puerto(p, "RED", -1);
    auto v = Carga();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    for (int p = 1; p <= 20; ++p) {
        EXPECT_EQ(Lampara(*v, p), Vat::Verde()) << p;
        EXPECT_EQ(v->Socket[size_t(p)]->Estado(), tcp::Conectado) << p;
    }
    EXPECT_EQ(v->SSTab1->currentIndex(), 0);
}

TEST_F(Estacion, WhatAPortShownClosedReceivesIsDropped) {
    QTcpServer instrumento;
    ASSERT_TRUE(instrumento.listen(QHostAddress::LocalHost));
    QObject::connect(&instrumento, &QTcpServer::newConnection, [&] { instrumento.nextPendingConnection()->write("12.5\r"); });
    VatProc proc(ctx);
    int llegadas = 0;
    QObject::connect(proc.Socket[8], &ClienteTcp::DatosLlegados, [&] { ++llegadas; });
    proc.Socket[8]->Conecta("127.0.0.1", instrumento.serverPort());
    ESPERA_QUE(llegadas > 0);
    EXPECT_EQ(proc.Socket[8]->BytesRecibidos(), 0);

    ctx.Tablas.Puerto[8].Abierto = -1;   // an open port keeps it for its reading
    proc.Socket[8]->Cierra();
    llegadas = 0;
    proc.Socket[8]->Conecta("127.0.0.1", instrumento.serverPort());
    ESPERA_QUE(llegadas > 0);
    EXPECT_EQ(proc.Socket[8]->LeeDatos(), "12.5\r");
}

TEST_F(Estacion, LimitsComeFromTheMostExactCxpRowAndStayWhenThePortCloses) {
    // Port 5 is read on the clock: no control, limits loaded all the same.
    Puerto(5, "TIMER", 0);
    struct Caso {
        const char* carac;
        std::vector<std::pair<const char*, const char*>> filas;   // machine, product; LInfE = their order
        double linfe;
    } casos[] = {
        {"K1", {{"***", "P1"}, {"M1", "P1"}}, 2},
        {"K2", {{"***", "***"}, {"M1", "***"}}, 2},
        {"K3", {{"M1", "***"}, {"***", "P1"}}, 2},
        {"K4", {{"***", "***"}}, 1},
        {"K5", {}, -999999},
        {"K6", {{"M2", "P1"}, {"M1", "P2"}}, 0},   // another machine or product is no match
    };
    int s = 0;
    for (const Caso& c : casos) {
        int orden = 0;
        for (const auto& [m, r] : c.filas) Cxp(m, r, c.carac, ++orden);
        Secuencia(5, 1, ++s, c.carac, " M1 ", "P1");
    }
    auto v = Carga();
    v->SSTab1->setCurrentIndex(4);
    v->cmdAbre->click();
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Lampara(*v, 5), Vat::Verde());
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 5").toInt(), -1);
    s = 0;
    for (const Caso& c : casos) {
        const ConfSecueRec& l = ctx.Tablas.Secue(5, 1, ++s);
        const double esperado = c.linfe == 0 ? -999999 : c.linfe;
        EXPECT_EQ(l.LInfE, esperado) << c.carac;
        const bool hallado = esperado != -999999;
        EXPECT_EQ(l.Anali, hallado ? "A" : "V") << c.carac;
        EXPECT_EQ(l.Limit, hallado ? "S" : "B") << c.carac;
        EXPECT_EQ(l.LSupE, hallado ? 10 : 999999) << c.carac;
        EXPECT_EQ(l.LSupN, hallado ? 9 : 999999) << c.carac;
        EXPECT_EQ(l.LInfC, hallado ? -5 : -999999) << c.carac;
        EXPECT_EQ(l.LSupC, hallado ? 50 : 999999) << c.carac;
    }
    EXPECT_TRUE(ctx.RsConfi.Filter().isEmpty());

    // Closing keeps the limits and the counters.
    ctx.Tablas.Recibidas[5] = 7;
    ctx.Tablas.Grabadas[5] = 4;
    v->cmdAbre->click();
    EXPECT_EQ(Lampara(*v, 5), Vat::Rojo());
    EXPECT_EQ(ctx.Tablas.Secue(5, 1, 1).LInfE, 2);
    v->SSTab1->setCurrentIndex(0);
    v->SSTab1->setCurrentIndex(4);
    EXPECT_EQ(v->lblRec->text(), "7 " + ctx.Lang.T(5, 43));
    EXPECT_EQ(ctx.Tablas.Grabadas[5], 4);
}

TEST_F(Estacion, AnEmptyLimitIsLeftUnsetAndWhatCannotLoadIsToldWithoutABox) {
    Puerto(5, "TIMER", 0);
    Cxp("***", "***", "NULO", 1, QVariant());   // a control limit empty, as on the sample plant
    Cxp("M1", "P1", "BIEN", 3);
    Secuencia(5, 1, 1, "NULO");
    Secuencia(5, 1, 2, "BIEN");
    Secuencia(5, 100, 1, "BIEN");   // channel and sequence beyond the table
    Secuencia(5, 2, 51, "BIEN");
    Secuencia(5, 3, 1, "BIEN");
    auto v = Carga();
    ui.Limpia();
    v->SSTab1->setCurrentIndex(4);
    v->cmdAbre->click();
    // Nothing waits for a person: the monitor and its file tell what did not load.
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    const QString monitor = v->Text1[5]->toPlainText();
    for (const char* x : {"100/1: 9.- ", "2/51: 9.- "}) EXPECT_TRUE(monitor.contains(x)) << x << " in " << monitor.toStdString();
    EXPECT_FALSE(monitor.contains("1/1:"));
    EXPECT_FALSE(monitor.contains("1/2:"));
    const QString archivo = Desde1252(test::Bytes(Ruta("ZUL/TavMonitor.txt")));
    EXPECT_EQ(archivo.count("\r\n"), 1) << archivo.toStdString();
    EXPECT_TRUE(archivo.contains("100/1: 9.- ") && archivo.contains("2/51: 9.- ")) << archivo.toStdString();
    // The empty control limit alone stays unset; the row's other limits hold.
    const ConfSecueRec& nulo = ctx.Tablas.Secue(5, 1, 1);
    EXPECT_EQ(nulo.LInfE, 1);
    EXPECT_EQ(nulo.LSupE, 10);
    EXPECT_EQ(nulo.LInfN, -999999);
    EXPECT_EQ(nulo.LSupN, 9);
    EXPECT_EQ(nulo.LInfC, -5);
    EXPECT_EQ(nulo.LSupC, 50);
    EXPECT_EQ(nulo.Anali, "A");
    EXPECT_EQ(ctx.Tablas.Secue(5, 1, 2).LInfE, 3);
    EXPECT_EQ(ctx.Tablas.Secue(5, 3, 1).LInfE, 3);    // rows after the failures still load
    EXPECT_TRUE(ctx.RsConfi.Filter().isEmpty());
    EXPECT_EQ(Lampara(*v, 5), Vat::Verde());
    // Out of its specification it is flagged; the upper control limit still applies.
    EXPECT_EQ(Banderas(12, nulo), " ! *");
    EXPECT_EQ(Banderas(-50, nulo), " ?");
    EXPECT_EQ(Banderas(0, nulo), " !");
}

TEST_F(Estacion, TheRecordTemplateOfEachPortIsKeptApart) {
    QTcpServer instrumento;
    ASSERT_TRUE(instrumento.listen(QHostAddress::LocalHost));
    const QVariant puerto = int(instrumento.serverPort());
    QString diez = "SEP=59,Cabeza";
    for (int i = 1; i <= 10; ++i) diez += QString(",T%1,1,5,C%1").arg(i);
    Ins("DIEZ", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", puerto}, {"INSTABLA", diez + ",FIN"}});
    Ins("TRES", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", puerto}, {"INSTABLA", "<TID>\n<label>\n<label>\n<label>\n</tid>"}});
    Ins("SEP", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", puerto}, {"INSTABLA", "SEP=44,Balanza,Peso,1,7,A,FIN"}});
    Ins("TRECE", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", puerto}, {"INSTABLA", "  1234567890123  "}});
    VatProc proc(ctx);
    const auto abre = [&](int p, const QString& clave) {
        proc.Socket[size_t(p)]->Cierra();
        ctx.Tablas.Puerto[size_t(p)].Conex = clave;
        EXPECT_TRUE(proc.ConnectAbre(p)) << clave.toStdString();
    };
    abre(1, "DIEZ");
    abre(2, "TRES");
    EXPECT_EQ(ctx.Tablas.Lectura[1].Plantilla.Items.size(), 10u);   // port 2's template leaves port 1's
    EXPECT_EQ(ctx.Tablas.Lectura[1].Plantilla.Separador, 59);
    EXPECT_EQ(ctx.Tablas.Lectura[2].Plantilla.Items.size(), 3u);
    EXPECT_EQ(ctx.Tablas.Lectura[2].Plantilla.Separador, -99);

    abre(3, "SEP");
    const PuertoDecodifica& l = ctx.Tablas.Lectura[3];
    EXPECT_TRUE(l.UsaTID);
    EXPECT_EQ(l.Plantilla.Separador, 44);
    ASSERT_EQ(l.Plantilla.Items.size(), 1u);
    EXPECT_EQ(l.Plantilla.Items[0].Texto, "Peso");
    EXPECT_EQ(l.Plantilla.Items[0].Inicio, 1);
    EXPECT_EQ(l.Plantilla.Items[0].Largo, 7);
    EXPECT_EQ(l.Plantilla.Items[0].Columna, "A");

    // Thirteen characters are no template: the port reads by its device code, its last
    // template kept.
    abre(3, "TRECE");
    EXPECT_FALSE(ctx.Tablas.Lectura[3].UsaTID);
    EXPECT_EQ(ctx.Tablas.Lectura[3].Plantilla.Items.size(), 1u);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Estacion, SaveAppendsOneLinePerPressToTheMonitorFileOfTheSettingsFolder) {
    auto v = Carga();
    v->txtGrabaKSTR->setPlainText("12.5 Ñ");
    v->cmdSave->click();
    EXPECT_TRUE(v->txtGrabaKSTR->toPlainText().isEmpty());
    v->cmdSave->click();
    EXPECT_EQ(p.Lee("ZUL/TavMonitor.txt"), A1252("12.5 Ñ\r\n\r\n"));
    EXPECT_TRUE(ui.Mostrados.empty());
}

TEST_F(Estacion, TheEndClosesThePortsAndKeepsTheirFlags) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{2, par.A()}});
    Ins("BAL", "RS-232", {{"INSBAUDI", "9600"}, {"INSPARID", "N"}, {"INSBDATO", "8"}, {"INSBPARO", "1"}});
    Puerto(2, "BAL", -1);
    Puerto(9, "TIMER", -1);
    auto v = Carga();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto());
    v->show();
    v->Termina();
    EXPECT_FALSE(v->isVisible());
    EXPECT_FALSE(v->Comm[2]->EstaAbierto());
    EXPECT_FALSE(ctx.RsPuertos.IsOpen() || ctx.RsConfi.IsOpen() || ctx.CnConf->IsOpen());
    EXPECT_EQ(Tav("SELECT group_concat([Open]) FROM COMPUERTOS").toString(), "-1,-1");
    EXPECT_EQ(Tav("PRAGMA integrity_check").toString(), "ok");
    v->Reinicia();   // nothing more happens once it ends
    EXPECT_FALSE(v->Comm[2]->EstaAbierto());
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Estacion, RowsTheWindowCannotUseAreNamedOnceAndTheOthersServe) {
    Puerto(0, "TIMER", 0, "Cero");
    Puerto(3, "MTSX", 0, "Llenadora");
    Puerto(4, "NADA", 0, "Cuatro");
    Puerto(21, "NADA", -1, "Fuera");
    Puerto(9, "TIMER", -1, "Reloj");
    Puerto(-2, "NADA", 0);
    tav.Execute("INSERT INTO COMCANALES (Puert, Canal) VALUES (4, 120)");
    tav.Execute("INSERT INTO COMCANALES (Puert, Canal) VALUES (9, 1)");
    Secuencia(9, 1, 4);
    auto v = Carga();
    const QStringList t = ui.Textos();
    ASSERT_EQ(t.size(), 2) << t.join("|").toStdString();
    EXPECT_TRUE(t[0].startsWith("Vat. IniSecue.\n") && t[0].endsWith(" 4/120")) << t[0].toStdString();
    EXPECT_TRUE(t[1].startsWith("Vat. OpenPuertos.\n\n") && t[1].endsWith(" -2, 21")) << t[1].toStdString();
    EXPECT_EQ(ctx.Tablas.Canal(9, 1).NumSecues, 1);
    EXPECT_EQ(Lampara(*v, 9), Vat::Verde());
    EXPECT_EQ(v->lblPuerto[9]->text(), "Reloj");
    EXPECT_EQ(v->lblPuerto[3]->text(), "Llenadora");

    // "Envase" and "Peso" stand on page 3 while its key is "MTSX", not on page 4.
    v->SSTab1->setCurrentIndex(2);
    EXPECT_FALSE(v->lblEnvase[3]->isHidden());
    EXPECT_FALSE(v->lblPeso[3]->isHidden());
    v->SSTab1->setCurrentIndex(3);
    EXPECT_TRUE(v->lblEnvase[4]->isHidden());

    // After the channel set-up the port's label carries its counts.
    ctx.Tablas.Recibidas[4] = 12;
    ctx.Tablas.Grabadas[4] = 10;
    QTimer cierra;
    QObject::connect(&cierra, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    cierra.start(10);
    v->cmdConf_Click();
    EXPECT_EQ(v->lblPuerto[4]->text(), "Cuatro (12/10)");
}

TEST_F(Estacion, ADatabaseThatCannotBeReadIsToldOnceAndTheOneInUseStays) {
    Puerto(9, "TIMER", -1);
    auto v = Carga();
    ASSERT_EQ(Lampara(*v, 9), Vat::Verde());
    const QString antes = ctx.ConnConf;

    p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({Ruta("Vieja.mdb")}));
    {
        ado::CreaBaseArchivo(Ruta("Vieja.mdb"), QString());
        ado::Connection w;
        w.Open(ConnStr(ctx.Cnx, kJet4, Ruta("Vieja.mdb")));
        w.Execute("CREATE TABLE COMPUERTOS (Puert SMALLINT, Conex TEXT(8), [Open] SMALLINT)");
        w.Execute("INSERT INTO COMPUERTOS VALUES (9, 'TIMER', -1)");
        w.Execute("CREATE TABLE COMCANALES (Puert SMALLINT, Canal SMALLINT, Descr TEXT(30))");
    }
    v->Reinicia();   // COMCONFI is missing
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. IniArch.\n"));
    EXPECT_EQ(ctx.ConnConf, antes);
    EXPECT_EQ(v->bArchConf->text(), "TavConf2012.mdb");
    EXPECT_EQ(Lampara(*v, 9), Vat::Verde());

    // Without COMPUERTOS.Descr the user is told to reload the file.
    ui.Limpia();
    ado::Connection w;
    w.Open(ConnStr(ctx.Cnx, kJet4, Ruta("Vieja.mdb")));
    w.Execute("CREATE TABLE COMCONFI (Puert SMALLINT, Canal SMALLINT, Secue SMALLINT)");
    w.Close();
    v->Reinicia();
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. OpenPuertos.\n\n"));
    EXPECT_TRUE(ui.Textos()[0].contains("The field COMPuertos.Descr (text 40) is missing from "));
    EXPECT_TRUE(ui.Textos()[0].endsWith("\nPlease reload the configuration file."));
    EXPECT_EQ(v->bArchConf->text(), "Vieja.mdb");
}

TEST_F(Estacion, ADamagedAcquisitionSettingsFileIsToldByNameAndMakesNoDatabase) {
    struct Caso {
        QByteArray contenido;
        const char* motivo;
    } casos[] = {
        {"", "it is empty"},
        {QByteArray("\x00\x01\x02garbage\r\n", 12), "not text"},
        {"\xEF\xBB\xBF/p/TavConf2012.mdb\r\n", "byte-order mark"},
        {"basura sin ruta\r\n", "no full path"},
        {"/p/TavConf2012.mdb", "cut short"},
    };
    const QString cwd = QDir::currentPath();
    for (const Caso& c : casos) {
        QDir::setCurrent(Ruta(""));
        p.Escribe("ZUL/TavDirec.ZUL", c.contenido);
        ui.Limpia();
        const QStringList antes = QDir(Ruta("")).entryList(QDir::Files);
        {
            Vat v(ctx);
            EXPECT_NO_THROW(v.Form_Load()) << c.motivo;
        }
        QDir::setCurrent(cwd);
        const QStringList t = ui.Textos();
        ASSERT_FALSE(t.isEmpty()) << c.motivo;
        EXPECT_TRUE(t[0].contains(Ruta("ZUL/TavDirec.ZUL")) && t[0].contains("is damaged") && t[0].contains(c.motivo))
            << t[0].toStdString();
        EXPECT_EQ(QDir(Ruta("")).entryList(QDir::Files), antes) << c.motivo;
    }
}

TEST_F(Estacion, AReloadDuringATcpWaitLeavesThePortsAsItOpenedThem) {
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost));
    const int cerrado = libre.serverPort();
    libre.close();
    Ins("RED", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", cerrado}});
    Puerto(1, "RED", -1);
    Puerto(2, "TIMER", -1);
    RelojPaso reloj;
    ctx.RelojPropio = &reloj;
    auto v = std::make_unique<Vat>(ctx);
    // The chooser reloads while the start still awaits port 1.
    bool recargado = false;
    QTimer::singleShot(0, v.get(), [&] {
        recargado = true;
        v->Reinicia();
    });
    v->Form_Load();
    ASSERT_TRUE(recargado);
    EXPECT_EQ(Reg(2).Abierto, -1);
    EXPECT_EQ(Lampara(*v, 2), Vat::Verde());
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 2").toInt(), -1);
}
