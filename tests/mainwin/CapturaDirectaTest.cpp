// Direct capture on the sample sheet offscreen: readings sent by an instrument played over a
// socat pty pair (or a TCP server on 127.0.0.1) enter the grid and the sheet file; refusals,
// port reuse and switching, ports that cannot open, repeated requests, the vendor program
// and the gauge road.
#include "ApoyoHoja.h"
#include "support/ParPty.h"

#include "core/base/Rutinas.h"
#include "mainwin/CapturaDirecta.h"
#include "mainwin/Indicador.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"

#include <QLineEdit>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>

using namespace kstr;

namespace {

class Captura : public test::HojaPrincipal {
protected:
    void SetUp() override {
        HojaPrincipal::SetUp();
        RegistraCapturaDirecta(ctx.Ventanas);
        ASSERT_TRUE(par.Listo()) << "socat did not start";
        const QString a = par.A();
        PuertoSerie::PonResolutor([a](int n) { return n == 1 ? a : QString("/dev/kstr-sin-puerto-%1").arg(n); });
        Instrumento("GEN", "INIT");
        Automatica("PESO", "GEN", 1, "D");
    }
    void TearDown() override {
        PuertoSerie::PonResolutor({});
        HojaPrincipal::TearDown();
    }
    // A serial instrument row: 9600,N,8,1, records ending in 13.
    void Instrumento(const QString& clave, const QString& inicial = QString(), const QString& pide = QString()) {
        Sql("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSHNDSH, INSRTSA, INSTERMI, "
            "INSCINIC, INSCDATO) VALUES (?, 'RS-232', '9600', 'N', '8', '1', 0, 1, 13, ?, ?)",
            {clave, inicial, pide});
    }
    void Automatica(const QString& car, const QString& equipo, int puerto, const QString& tecla) {
        Sql("UPDATE CXP SET CXPCAPTU = 'A', CXPEQUIP = ?, CXPPUERT = ?, CXPEQOP4 = ?, CXPLINFC = 0, CXPLSUPC = 100 "
            "WHERE CXPCARAC = ?",
            {equipo, QString::number(puerto), tecla, car});
    }
    QString CadenaHoja() const { return ConnStr(ctx.Cnx, kJet4, ctx.Cnx.DirDatos + "F1/M1/P1.mdb"); }
    int Filas() { return test::PrimerValor(CadenaHoja(), "SELECT count(*) FROM Datos").toInt(); }
    // Lines of the sheet's change log; 0 while the table is missing.
    int LineasLog() {
        ado::Connection c;
        c.Open(CadenaHoja());
        return c.ExisteTabla("Log") ? test::PrimerValor(c, "SELECT count(*) FROM Log").toInt() : 0;
    }
    // The main window on the sheet, with direct capture attached.
    CapturaDirecta& Prepara(KSTRMain& w) {
        HojaVentana::Adjunta(w, ctx);
        CapturaDirecta& c = CapturaDirecta::Adjunta(w, ctx);
        Abre(w);
        ui.Limpia();
        return c;
    }
    // Moves onto grid column k of the add-new row.
    static void Entra(KSTRMain& w, int k) {
        w.Table2->MueveA(w.Table2->Filas(), k);
        QApplication::processEvents();
    }
    static QColor Fondo(QLabel* l) { return l->palette().color(QPalette::Window); }

    test::ParPty par;
};

TEST_F(Captura, ReadingsFromThePortEnterTheColumnRowByRow) {
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    const int antes = Filas();
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    EXPECT_EQ(par.LeeB(300), "INIT") << "the initial text is sent when the port opens";
    EXPECT_EQ(w.Comm[1]->Etiqueta(), "GEN");

    ASSERT_TRUE(par.EscribeB("12.5\r\n"));
    ESPERA_QUE(Filas() == antes + 1);
    EXPECT_EQ(Hoja("SELECT PESO, OPERADOR, FECHA FROM Datos ORDER BY N DESC LIMIT 1"),
              QStringList{"12.5|ADMIN|" + ctx.Hora().Ahora().toString("yyyy-MM-dd hh:mm:ss")});
    ESPERA_QUE(w.Table2->EnFilaNueva() && w.Table2->ColumnaActual() == 8);

    // A record cut in two is entered once its end arrives; the line feed left over is dropped.
    ASSERT_TRUE(par.EscribeB("14."));
    ESPERA_QUE(c.BufferPuerto[1].endsWith("14."));
    EXPECT_EQ(Filas(), antes + 1);
    ASSERT_TRUE(par.EscribeB("5\r\n"));
    ESPERA_QUE(Filas() == antes + 2);

    // Three records in one arrival fill three rows of the column that moves down.
    ASSERT_TRUE(par.EscribeB("1.5\r\n2.5\r\n3.5\r\n"));
    ESPERA_QUE(Filas() == antes + 5);
    EXPECT_EQ(Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 5"), (QStringList{"3.5", "2.5", "1.5", "14.5", "12.5"}));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Captura, TwoHundredReadingsAtFullSpeedAreTwoHundredRowsWithDateAndOperator) {
    // A pty delivers at once what a 9600 Bd line takes over a second: the input buffer of the
    // connection holds the whole burst.
    Sql("UPDATE INS SET INSBUFFE = 4096 WHERE INSCLAVE = 'GEN'");
    KSTRMain w(ctx);
    Prepara(w);
    const int antes = Filas();
    const int log = LineasLog();
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    QByteArray lote;
    for (int i = 1; i <= 200; ++i) lote += QByteArray::number(20 + i * 0.25) + "\r\n";
    ASSERT_TRUE(par.EscribeB(lote));
    ASSERT_TRUE(test::EsperaQue([&] { return Filas() >= antes + 200; }, 60000))
        << Filas() - antes << " " << ui.Textos().join("|").toStdString();
    QApplication::processEvents();
    EXPECT_EQ(Filas(), antes + 200);
    const QStringList filas = Hoja("SELECT PESO, OPERADOR, FECHA IS NOT NULL FROM Datos ORDER BY N DESC LIMIT 200");
    ASSERT_EQ(filas.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(filas[i], QString::number(20 + (200 - i) * 0.25) + "|ADMIN|1") << "row " << 200 - i;
    EXPECT_EQ(LineasLog(), log)
        << "new rows change no stored value: the change log has nothing to add";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Captura, ARefusedReadingLightsItsLimitAndStoresNothingWhileTextKeepsItsPlusSign) {
    Sql("UPDATE CXP SET CXPLINFC = 10, CXPLSUPC = 12, CXPDECIM = 2 WHERE CXPCARAC = 'PESO'");
    Sql("UPDATE CXP SET CXPANALI = 'L', CXPCAPTU = 'A', CXPEQUIP = 'GEN', CXPPUERT = '1', CXPEQOP4 = 'D' "
        "WHERE CXPCARAC = 'RAYAS'");
    ui.Responde(Respuesta::OK);   // the column of numbers or texts becomes a text column
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    HojaVentana& h = *HojaVentana::De(&w);
    const int antes = Filas();
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    ASSERT_TRUE(par.EscribeB("12,5\r\n"));
    ESPERA_QUE(!h.AceptaDato);
    EXPECT_EQ(Filas(), antes) << "nothing is stored, not even an empty row";
    EXPECT_EQ(Fondo(w.PieUInL), QColor(255, 0, 0));
    EXPECT_NE(Fondo(w.PieLInL), QColor(255, 0, 0));
    EXPECT_TRUE(w.Timer4->isActive());
    EXPECT_EQ(w.Timer4->interval(), 1000);
    EXPECT_TRUE(std::any_of(ui.Mostrados.begin(), ui.Mostrados.end(),
                            [](const auto& m) { return m.tipo == InteraccionGuion::Tipo::Beep; }));
    EXPECT_TRUE(w.Table2->EnFilaNueva());
    // Within the limits the decimal comma is read as a point.
    ASSERT_TRUE(par.EscribeB("11,5\r\n"));
    ESPERA_QUE(Filas() == antes + 1);
    EXPECT_EQ(Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"11.5"});
    // A sign followed by blanks holds no number: refused, not stored as 0.
    EXPECT_FALSE(c.ComPoneMueve(QString(), QString(), 3, "+ 12.5"));
    EXPECT_EQ(Filas(), antes + 1);

    Entra(w, 9);
    EXPECT_TRUE(c.ComPoneMueve(QString(), QString(), 4, "A+1"));
    EXPECT_EQ(Hoja("SELECT RAYAS FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"A+1"});
}

TEST_F(Captura, TheDateAndOperatorOfAReadingAreWrittenOnItsRowAndABadDateStoresNothing) {
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    const int antes = Filas();
    Entra(w, 8);
    EXPECT_TRUE(c.ComPoneMueve("2024-05-01 07:30:00", "OPER7", 3, "25.5"));
    EXPECT_EQ(Hoja("SELECT PESO, OPERADOR, FECHA FROM Datos ORDER BY N DESC LIMIT 1"),
              QStringList{"25.5|OPER7|2024-05-01 07:30:00"})
        << "the row carries the reading's date and operator, and no placeholder value";
    Entra(w, 8);
    EXPECT_FALSE(c.ComPoneMueve("31-31-2024 99:99", "OPER7", 3, "26.5"));
    EXPECT_EQ(Filas(), antes + 1) << "a date that is none leaves no half-written row";
}

TEST_F(Captura, ALoggersRecordDatesItsRowBeforeTheValueIsChecked) {
    // Specification limits of PESO: 29 to 31 until April 2024, 24 to 26 since.
    Sql("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
        "ESPLSUPN) VALUES ('***', '***', 'PESO', '2024-04-01 00:00:00', 24, 25, 26, 24, 25, 26)");
    Instrumento("DM510");
    Automatica("PESO", "DM510", 1, "D");
    KSTRMain w(ctx);
    Prepara(w);
    const int antes = Filas();
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    // A logger hands over a reading it took in March: 25.5 was beyond the limits then.
    ASSERT_TRUE(par.EscribeB("2024-03-15,07:30:00,1,OPER7,N,25.5\r\n"));
    ESPERA_QUE(Filas() == antes + 1);
    ESPERA_QUE(w.Table2->EnFilaNueva());
    EXPECT_EQ(Hoja("SELECT PESO, OPERADOR, FECHA FROM Datos ORDER BY N DESC LIMIT 1"),
              QStringList{"25.5|OPER7|2024-03-15 07:30:00"});
    const int flags = Hoja("SELECT FLAGS FROM Datos ORDER BY N DESC LIMIT 1").value(0).toInt();
    EXPECT_EQ(flags & 2, 2) << "the status bits go by the limits in force at the reading's date";
    const QDateTime fecha(QDate(2024, 3, 15), QTime(7, 30));
    EXPECT_EQ(ctx.FechaCambioMonitor, fecha) << "the status monitor starts at the reading's date";
    EXPECT_EQ(ctx.FechaCambioRangos, fecha) << "so does the range monitor";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Captura, ARecordWithOneUnreadableFieldStoresTheOthersInTheirColumnsAndTellsOnce) {
    Instrumento("XRITE");
    for (const char* car : {"DIAM", "LARGO", "PESO"}) Automatica(car, "XRITE", 1, "R");
    KSTRMain w(ctx);
    Prepara(w);
    const int antes = Filas();
    auto recibe = [&](const QByteArray& registro, int filas) {
        Entra(w, 9);   // a manual column first: entering the first one opens the link
        Entra(w, 6);
        ESPERA_QUE(w.Comm[1]->EstaAbierto());
        QApplication::processEvents();
        ui.Limpia();
        w.PieForm->clear();
        EXPECT_TRUE(par.EscribeB(registro));
        ESPERA_QUE(Filas() == antes + filas);
        ESPERA_QUE(!Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 1").value(0).isEmpty());
        QApplication::processEvents();
    };
    recibe("L: 010.010a: 050.100b: 030.000\r", 1);
    const int columnaEntera = w.Table2->ColumnaActual();
    EXPECT_EQ(Hoja("SELECT DIAM, LARGO, PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"10.01|50.1|30"});

    recibe("L: 010.020a: --.----b: 030.500\r", 2);
    EXPECT_EQ(Hoja("SELECT DIAM, LARGO, PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"10.02||30.5"})
        << "the readable values, each in its own column";
    EXPECT_EQ(w.Table2->ColumnaActual(), columnaEntera) << "the cell ends where a whole record leaves it";
    EXPECT_TRUE(w.PieForm->text().contains("XRITE")) << w.PieForm->text().toStdString();
    EXPECT_TRUE(w.PieForm->text().contains("sin número en el valor 2")) << w.PieForm->text().toStdString();
    int pitidos = 0;
    for (const auto& m : ui.Mostrados) pitidos += m.tipo == InteraccionGuion::Tipo::Beep;
    EXPECT_EQ(pitidos, 1) << "one notice for the field left out";
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Captura, ASecondColumnReusesTheOpenPortAndAnotherDeviceReopensIt) {
    Automatica("LARGO", "GEN", 1, "D");
    Instrumento("OTRO", "HOLA");
    Automatica("RAYAS", "OTRO", 1, "D");
    KSTRMain w(ctx);
    Prepara(w);
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    EXPECT_EQ(par.LeeB(300), "INIT");
    Entra(w, 7);
    EXPECT_EQ(par.LeeB(300), "") << "same device code and settings: the port stays open";
    EXPECT_TRUE(w.Comm[1]->EstaAbierto());
    Entra(w, 9);
    EXPECT_EQ(par.LeeB(300), "HOLA") << "another device code closes and opens the port again";
    EXPECT_EQ(w.Comm[1]->Etiqueta(), "OTRO");

    // With capture off a receive event is ignored.
    w.MSerial->setChecked(false);
    ASSERT_TRUE(par.EscribeB("12.5\r\n"));
    QTest::qWait(200);
    CapturaDirecta::De(&w)->Comm_OnComm(1, com::EvRecibido);
    EXPECT_TRUE(CapturaDirecta::De(&w)->BufferPuerto[1].isEmpty());
    w.MSerial->setChecked(true);

    // Switching capture off tells so, reopens the sheet and with it closes every port. A row
    // another program stored meanwhile shows once the sheet is read again.
    const int filasGrid = w.Table2->Filas();
    {
        ado::Connection c;
        c.Open(CadenaHoja());
        c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, FLAGS) VALUES ('2024-04-10 10:15:00', 1, 'OTRO', 0)");
    }
    ui.Limpia();
    w.MSerial->trigger();
    EXPECT_EQ(w.Table2->Filas(), filasGrid + 1) << "the sheet is read again from its file";
    EXPECT_FALSE(w.MSerial->isChecked());
    EXPECT_EQ(ui.Textos(), QStringList{ctx.Lang.T(60, 0) + "\n" + ctx.Lang.T(58, 0)});
    EXPECT_FALSE(w.Comm[1]->EstaAbierto());
    EXPECT_TRUE(w.Table2->isVisible());
    Entra(w, 8);
    EXPECT_FALSE(w.Comm[1]->EstaAbierto()) << "with capture off nothing opens";
    EXPECT_TRUE(w.PieForm->text().contains(ctx.Lang.T(68, 0)));
    w.MSerial->trigger();
    EXPECT_EQ(ui.Textos().last(), ctx.Lang.T(59, 0) + "\n" + ctx.Lang.T(58, 0));
}

TEST_F(Captura, APortThatCannotOpenIsToldOnceAndTheSheetStaysUsableByKeyboard) {
    Automatica("PESO", "GEN", 2, "D");
    Sql("UPDATE INS SET INSCDATO = 'P' WHERE INSCLAVE = 'GEN'");
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    Entra(w, 8);
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. ComAbre(2).")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("COM2 (/dev/kstr-sin-puerto-2)")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(w.PieForm->text().endsWith(ctx.Lang.T(34, 0))) << w.PieForm->text().toStdString();
    EXPECT_EQ(c.Peticiones[2], 0) << "nothing is sent on a port that did not open";
    Entra(w, 6);
    Entra(w, 8);
    EXPECT_EQ(ui.Textos().size(), 1) << "the same failure is not told again";

    // The keyboard still moves and types in the other columns.
    ui.Limpia();
    w.activateWindow();
    w.Table2->setFocus();
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.Table2, Qt::Key_Left);
        QApplication::processEvents();
    }
    ASSERT_EQ(w.Table2->ColumnaActual(), 6);
    const int antes = Filas();
    for (char ch : QByteArray("10.01")) QTest::keyClick(QApplication::focusWidget(), ch);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Filas(), antes + 1);
    EXPECT_EQ(Hoja("SELECT DIAM FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"10.01"});
}

TEST_F(Captura, AnOverflowingInputBufferIsToldAndAMissingUtilityToo) {
    KSTRMain w(ctx);
    Prepara(w);
    const int antes = Filas();
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    QByteArray lote;
    for (int i = 0; i < 300; ++i) lote += "25.5\r\n";   // 1800 characters into a buffer of 1024
    ASSERT_TRUE(par.EscribeB(lote));
    ESPERA_QUE(ui.Textos().contains("RS-232:COM1. 1008:Buffer Desbordado."));
    ESPERA_QUE(Filas() > antes);
    EXPECT_TRUE(w.Comm[1]->EstaAbierto()) << "reception goes on";

    ui.Limpia();
    ASSERT_TRUE(w.MRS232->isEnabled());
    w.MRS232->trigger();
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].contains("RS232.EXE")) << ui.Textos()[0].toStdString();
}

TEST_F(Captura, RefusedReadingsAreAskedForAgainBoundedAndNotOnceTheCellChanged) {
    Sql("UPDATE INS SET INSCDATO = 'P/013' WHERE INSCLAVE = 'GEN'");
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    c.IntervaloRepeticion = 5;
    Entra(w, 8);
    ESPERA_QUE(w.Comm[1]->EstaAbierto());
    EXPECT_EQ(c.Peticiones[1], 1);
    EXPECT_EQ(par.LeeB(300), "INITP\r");
    ASSERT_TRUE(par.EscribeB("500\r\n"));   // beyond the capture limits
    ESPERA_QUE(c.Peticiones[1] == 1 + CapturaDirecta::kRepeticiones);
    QTest::qWait(100);
    EXPECT_EQ(c.Peticiones[1], 1 + CapturaDirecta::kRepeticiones) << "the repeats stop at their bound";

    // A refusal followed by a move to another cell asks nothing more.
    Entra(w, 6);
    Entra(w, 8);
    const int n = c.Peticiones[1];
    c.IntervaloRepeticion = 50;
    EXPECT_FALSE(c.ComPoneMueve(QString(), QString(), 3, "500"));
    Entra(w, 6);
    QTest::qWait(200);
    EXPECT_EQ(c.Peticiones[1], n);
}

TEST_F(Captura, TheVendorProgramIsRunWithoutAShellAndNeverWithoutEnd) {
    Automatica("PESO", "TP844", 1, "D");
    Sql("INSERT INTO INS (INSCLAVE, INSTIPOC, INSTERMI) VALUES ('TP844', 'RS-232', 13)");
    const QString dir = ctx.Dir.DirPrograma;
    auto escribe = [](const QString& ruta, const QByteArray& texto, bool ejecutable = false) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        f.close();
        if (ejecutable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    escribe(dir + "pcl844w.tme", "5\r\n");
    KSTRMain w(ctx);
    CapturaDirecta& c = Prepara(w);
    c.IntervaloRepeticion = 5;
    const int antes = Filas();

    // Missing program: one clear message, the cell as it was.
    Entra(w, 8);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("KSTRMain. ComPideAutoDato.")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(ui.Textos()[0].contains("pcl844w.exe"));
    QTest::qWait(100);
    EXPECT_EQ(ui.Textos().size(), 1);
    EXPECT_EQ(Filas(), antes);

    // A count of 0 runs the program again, a bounded number of times.
    escribe(dir + "pcl844w.exe", "#!/bin/sh\nprintf '0\\r\\n' > pcl844w.dat\n", true);
    ui.Limpia();
    Entra(w, 6);
    Entra(w, 8);
    ESPERA_QUE(c.Peticiones[0] == 1 + CapturaDirecta::kRepeticiones);
    QTest::qWait(100);
    EXPECT_EQ(c.Peticiones[0], 1 + CapturaDirecta::kRepeticiones);
    EXPECT_EQ(Filas(), antes);

    // A reading: eight characters from the second, the comma made a point, on port 0.
    escribe(dir + "pcl844w.exe", "#!/bin/sh\nprintf '1\\r\\n 27,50000\\r\\n' > pcl844w.dat\n", true);
    Entra(w, 6);
    Entra(w, 8);
    ESPERA_QUE(Filas() == antes + 1);
    EXPECT_EQ(Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"27.5"});
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Captura, ATcpInstrumentIsConnectedAskedAndReadAndAFailedConnectionIsNamed) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Sql("INSERT INTO INS (INSCLAVE, INSTIPOC, INSRMTIP, INSTCPPR, INSCDATO, INSTERMI) VALUES ('RED', 'TCP/IP', "
        "'127.0.0.1', ?, 'Q', 13)",
        {int(servidor.serverPort())});
    Automatica("PESO", "RED", 1, "D");
    KSTRMain w(ctx);
    Prepara(w);
    const int antes = Filas();
    Entra(w, 8);
    EXPECT_EQ(w.Socket[1]->Estado(), tcp::Conectado);
    ESPERA_QUE(servidor.hasPendingConnections());
    QTcpSocket* instrumento = servidor.nextPendingConnection();
    ESPERA_QUE(instrumento->bytesAvailable() > 0 || (instrumento->waitForReadyRead(10), false));
    EXPECT_EQ(instrumento->readAll(), "Q");
    instrumento->write("22.5");
    instrumento->flush();
    ESPERA_QUE(Filas() == antes + 1);
    EXPECT_EQ(Hoja("SELECT PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"22.5"});

    // Nobody listening: one message naming the endpoint.
    const quint16 puerto = servidor.serverPort();
    instrumento->close();
    servidor.close();
    ui.Limpia();
    w.MSerial->trigger();
    w.MSerial->trigger();   // the sheet opens anew, on the TCP column or before it is entered
    Entra(w, 6);
    Entra(w, 8);
    const QString destino = "127.0.0.1:" + QString::number(puerto);
    EXPECT_EQ(ui.Textos().filter(destino).size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.Textos().filter("ComAbre(1)").size(), 1);
}

TEST_F(Captura, TheGaugeRoadEntersItsResultsOnlyFromEnoughReadings) {
    Sql("INSERT INTO INS (INSCLAVE, INSTIPOC, INSTERMI) VALUES ('MX8C7', 'RS-232', 13)");
    Sql("UPDATE CXP SET CXPCAPTU = 'A', CXPEQUIP = 'MX8C7', CXPPUERT = '1', CXPCANAL = '3', CXPDECIM = 3, "
        "CXPLINFC = 0, CXPLSUPC = 100 WHERE CXPCARAC = 'DIAM'");
    Sql("UPDATE CXP SET CXPCAPTU = 'M', CXPDECIM = 3 WHERE CXPCARAC IN ('LARGO', 'PESO')");
    KSTRMain w(ctx);
    HojaVentana::Adjunta(w, ctx);
    CapturaDirecta& c = CapturaDirecta::Adjunta(w, ctx);
    struct Serie {
        long n;
        double min, max;
    } serie{};
    QString mux;
    int canal = 0;
    c.MuestraIndicador = [&](Indicador& i) {
        mux = i.Mux;
        canal = i.Canal;
        i.n = serie.n, i.Min = serie.min, i.Max = serie.max, i.Rng = serie.max - serie.min;
    };
    Abre(w);   // the sheet opens on the gauge column: its series is empty
    ui.Limpia();
    const int antes = Filas();
    const struct {
        long n;
        QString mensaje;
    } cortas[] = {{0, {}}, {7, QString::fromUtf8("No se alcanzó el mínimo de 20 lecturas: 7")},
                  {1, QString::fromUtf8("No se alcanzó el mínimo de 20 lecturas: 1")}};
    for (const auto& k : cortas) {
        serie = {k.n, k.n == 1 ? 1E50 : 10.0, k.n == 1 ? -1E50 : 10.2};
        ui.Limpia();
        Entra(w, 7);
        Entra(w, 6);
        EXPECT_EQ(ui.Textos(), k.mensaje.isEmpty() ? QStringList{} : QStringList{k.mensaje}) << k.n;
        EXPECT_EQ(Filas(), antes) << k.n;
    }
    EXPECT_EQ(mux, "MX8C");
    EXPECT_EQ(canal, 3);
    EXPECT_TRUE(w.PieForm->text().startsWith(" MX8C7-3 COM1:9600,N,8,1")) << w.PieForm->text().toStdString();

    serie = {25, 9.998, 10.004};
    Entra(w, 7);
    Entra(w, 6);
    ESPERA_QUE(Filas() == antes + 1);
    QApplication::processEvents();
    EXPECT_EQ(Hoja("SELECT DIAM, LARGO, PESO FROM Datos ORDER BY N DESC LIMIT 1"), QStringList{"9.998|10.004|0.006"});
    EXPECT_EQ(w.Table2->ColumnaActual(), 6) << "the cell goes back to the first column filled";
}

}  // namespace
