// Serial control over a real pseudo-terminal pair made by socat, TCP control against a
// local server on 127.0.0.1.
#include "platform/ErrorVB.h"
#include "platform/ports/ClienteTcp.h"
#include "platform/ports/PuertoSerie.h"
#include "support/ParPty.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace kstr;
using kstr::test::ParPty;

namespace {


// One Recibe signal as its handler noted it. What datos holds depends on the handler: the bytes
// read in the first half of the pty test, the waiting count as decimal text in the second.
struct Evento {
    int indice;
    int tipo;
    QByteArray datos;
};

}  // namespace

// Valid rows are compared field by field; the others must throw ValorPropiedadNoValido, so the
// zeros and empty braces after their false are never looked at.
TEST(ConfigSerie, ParsesSettingsTextsAndRefusesBadOnes) {
    struct Caso {
        const char* texto;
        bool valido;
        qint32 baud;
        QSerialPort::Parity par;
        int bits;
        QSerialPort::StopBits stop;
    };
    // The good rows also show that letter case and blanks around a field do not matter: "e" is
    // even parity, and " 1200 , O , 7 , 1.5 " reads like the tight form. The bad rows break one
    // thing at a time: parity letter, data bits, stop bits, a missing field, a speed that is no
    // number or is zero, an empty text.
    const std::vector<Caso> casos = {
        {"9600,N,8,1", true, 9600, QSerialPort::NoParity, 8, QSerialPort::OneStop},
        {"4800,e,7,2", true, 4800, QSerialPort::EvenParity, 7, QSerialPort::TwoStop},
        {" 1200 , O , 7 , 1.5 ", true, 1200, QSerialPort::OddParity, 7, QSerialPort::OneAndHalfStop},
        {"19200,M,8,1", true, 19200, QSerialPort::MarkParity, 8, QSerialPort::OneStop},
        {"2400,S,5,1", true, 2400, QSerialPort::SpaceParity, 5, QSerialPort::OneStop},
        {"9600,X,8,1", false, 0, {}, 0, {}},
        {"9600,N,9,1", false, 0, {}, 0, {}},
        {"9600,N,8,3", false, 0, {}, 0, {}},
        {"9600,N,8", false, 0, {}, 0, {}},
        {"fast,N,8,1", false, 0, {}, 0, {}},
        {"0,N,8,1", false, 0, {}, 0, {}},
        {"", false, 0, {}, 0, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        if (!c.valido) {
            try {
                ConfigSerie::Lee(c.texto);
                ADD_FAILURE() << "accepted";
            } catch (const ErrorVB& e) {
                EXPECT_EQ(e.Numero(), err::ValorPropiedadNoValido);
            }
            // There is no parsed result to compare after a refusal. ADD_FAILURE, unlike FAIL, does
            // not leave the test, so the later rows still run.
            continue;
        }
        const ConfigSerie s = ConfigSerie::Lee(c.texto);
        EXPECT_EQ(s.baudios, c.baud);
        EXPECT_EQ(s.paridad, c.par);
        EXPECT_EQ(int(s.datos), c.bits);
        EXPECT_EQ(s.parada, c.stop);
    }
}

TEST(PuertoSerie, PropertyChecksAndPortNumberMapping) {
    PuertoSerie p(3);
    EXPECT_THROW(p.PonHandshaking(4), ErrorVB);
    EXPECT_THROW(p.PonNumeroPuerto(0), ErrorVB);
    // Without a resolver, port numbers start at 1 and the device names at ttyS0, so number 2 is
    // /dev/ttyS1.
    p.PonNumeroPuerto(2);
    EXPECT_EQ(p.RutaEfectiva(), "/dev/ttyS1");
    // The resolver is static, shared by all ports in the process, and is asked when the path is
    // wanted: it already applies to a port numbered before. It gets the number itself, 2, not 2
    // less one. It must be cleared again below or later tests would inherit it.
    PuertoSerie::PonResolutor([](int n) { return "/dev/ttyUSB" + QString::number(n); });
    EXPECT_EQ(p.RutaEfectiva(), "/dev/ttyUSB2");
    PuertoSerie::PonResolutor(nullptr);
    // A device set by name wins over the port number, which is still 2.
    p.PonDispositivo("/dev/pts/77");
    EXPECT_EQ(p.RutaEfectiva(), "/dev/pts/77");
    // A bad settings text leaves the previous one in force.
    p.PonConfiguracion("4800,E,7,1");
    EXPECT_THROW(p.PonConfiguracion("4800,Q,7,1"), ErrorVB);
    EXPECT_EQ(p.Configuracion(), "4800,E,7,1");
}

TEST(PuertoSerie, OperationsOnMissingOrClosedPortsRaiseTheirErrors) {
    PuertoSerie p(1);
    p.PonDispositivo("/dev/no-such-serial-device");
    try {
        p.Abre();
        FAIL() << "opened a missing device";
    } catch (const ErrorVB& e) {
        // The error speaks of the port number, so the description has to carry the device path for
        // the message to be of use.
        EXPECT_EQ(e.Numero(), err::NumeroPuertoNoValido);
        EXPECT_TRUE(e.Descripcion().contains("/dev/no-such-serial-device"));
        EXPECT_FALSE(TextoError("KSTRMain. ComAbre(1).", e).isEmpty());
    }
    EXPECT_FALSE(p.EstaAbierto());
    // The failed Abre above must leave the port closed, which is the state these four operations
    // need. Each runs in its own try, so one that wrongly works does not hide the others.
    for (auto op : std::vector<std::function<void()>>{[&] { p.Escribe("x"); }, [&] { p.Lee(); },
                                                       [&] { p.PulsoDTR(); }, [&] { p.CaracteresEsperando(); }}) {
        try {
            op();
            ADD_FAILURE() << "worked on a closed port";
        } catch (const ErrorVB& e) {
            EXPECT_EQ(e.Numero(), err::DispositivoNoAbierto);
        }
    }
    p.Cierra();  // closing a closed port is harmless
}

TEST(PuertoSerie, ReceivesOverPtyPairWithThresholdAndInputLength) {
    ParPty par;
    ASSERT_TRUE(par.Listo()) << "socat did not start";
    PuertoSerie p(4);
    p.PonDispositivo(par.A());
    p.PonConfiguracion("9600,N,8,1");
    // Length 0 means that a read takes everything waiting; the single-character reads further down
    // set it to 1.
    p.PonLongitudEntrada(0);
    p.PonCaracterParidad("");
    p.PonUmbralRecepcion(1);
    p.PonDTR(true);
    p.PonRTS(true);
    p.PonHandshaking(0);
    p.PonEtiqueta("CAL01");
    p.Abre();
    ASSERT_TRUE(p.EstaAbierto());
    try {
        p.Abre();
        ADD_FAILURE() << "opened twice";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::PuertoYaAbierto);
    }
    // The device is fixed while the port is open.
    EXPECT_THROW(p.PonDispositivo("/dev/null"), ErrorVB);

    std::vector<Evento> eventos;
    // The handler empties the buffer on a receive event. Another event type is stored with no
    // bytes and fails the type check below.
    QObject::connect(&p, &PuertoSerie::Recibe, [&](int i, int tipo) {
        eventos.push_back({i, tipo, tipo == com::EvRecibido ? p.LeeBytes() : QByteArray()});
    });
    ASSERT_TRUE(par.EscribeB("12.345\r"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !eventos.empty(); }, 3000));
    // The seven bytes may arrive in several events. The wait above ends at the first one, so the
    // rest get 50 ms more and the pieces are joined before the comparison.
    QTest::qWait(50);
    QByteArray todo;
    for (const Evento& e : eventos) {
        EXPECT_EQ(e.indice, 4);
        EXPECT_EQ(e.tipo, com::EvRecibido);
        todo += e.datos;
    }
    EXPECT_EQ(todo, "12.345\r");

    // Threshold 5: three characters raise nothing, two more raise the event with all five.
    eventos.clear();
    p.PonUmbralRecepcion(5);
    // The first handler has to go: it would read the bytes as they come, and the count could never
    // be seen reaching 5. The new one only notes how many are waiting and leaves them for the
    // reads that follow.
    QObject::disconnect(&p, &PuertoSerie::Recibe, nullptr, nullptr);
    QObject::connect(&p, &PuertoSerie::Recibe, [&](int i, int tipo) {
        eventos.push_back({i, tipo, QByteArray::number(p.CaracteresEsperando())});
    });
    ASSERT_TRUE(par.EscribeB("abc"));
    // The event loop runs during this wait, so an event raised too early, at three characters,
    // would be delivered and noticed.
    QTest::qWait(300);
    EXPECT_TRUE(eventos.empty());
    ASSERT_TRUE(par.EscribeB("de"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !eventos.empty(); }, 3000));
    EXPECT_EQ(eventos[0].tipo, com::EvRecibido);
    EXPECT_EQ(eventos[0].datos, "5");

    // Input length 1 reads one character at a time.
    p.PonLongitudEntrada(1);
    EXPECT_EQ(p.Lee(), "a");
    EXPECT_EQ(p.Lee(), "b");
    // Two of the five were taken one by one, and the rest must still be in the buffer.
    EXPECT_EQ(p.CaracteresEsperando(), 3);
    p.PonLongitudEntrada(0);
    EXPECT_EQ(p.Lee(), "cde");
    // Reading an empty buffer gives an empty text, not an error.
    EXPECT_EQ(p.Lee(), "");

    // Text goes out in the plant's code page; the DTR pulse works on an open port.
    p.Escribe(QString("St82\r") + QChar(0xB0));  // degree sign
    // The degree sign must leave as the single byte B0; in UTF-8 it would be the two bytes C2 B0.
    EXPECT_EQ(par.LeeB(300), QByteArray("St82\r\xB0"));
    EXPECT_NO_THROW(p.PulsoDTR(10));
    p.Cierra();
    EXPECT_FALSE(p.EstaAbierto());
}

// The handler never returns to the event loop while it polls, so CaracteresEsperando itself has to
// fetch new bytes from the device. It must do so without emitting Recibe again, or the handler
// would be entered a second time while still running; anidados counts such entries.
TEST(PuertoSerie, PollingWithoutYieldingSeesArrivalsAndRaisesNoNestedEvent) {
    ParPty par;
    ASSERT_TRUE(par.Listo());
    PuertoSerie p(2);
    p.PonDispositivo(par.A());
    p.PonUmbralRecepcion(1);
    p.Abre();
    int eventos = 0, anidados = 0;
    bool dentro = false;
    QByteArray leido, enLaPrimera;
    QObject::connect(&p, &PuertoSerie::Recibe, [&](int, int tipo) {
        if (tipo != com::EvRecibido) return;
        if (dentro) ++anidados;
        dentro = true;
        ++eventos;
        // The instrument sends its second part while the handler runs; a drain loop in the
        // manner of the capture code (busy waits that do not yield) still collects it.
        if (eventos == 1) {
            EXPECT_TRUE(par.EscribeB("PART2"));
        }
        // The two-second limit turns lost bytes into a failed comparison instead of an endless
        // loop.
        QElapsedTimer total;
        total.start();
        while (!leido.endsWith("PART2") && total.elapsed() < 2000) {
            while (p.CaracteresEsperando() > 0) leido += p.LeeBytes();
            QElapsedTimer t;
            t.start();
            // Deliberately an empty loop: a QTest wait here would process events and deliver the
            // bytes by the very path this test must exclude.
            while (t.elapsed() < 20) {}
        }
        // leido alone would also be right if a second event had collected PART2. This copy shows
        // that the first run got both parts.
        if (eventos == 1) enLaPrimera = leido;
        dentro = false;
    });
    ASSERT_TRUE(par.EscribeB("PART1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventos > 0; }, 3000));
    // Time for a late event. One that finds nothing to read leaves leido as it is.
    QTest::qWait(100);
    EXPECT_EQ(anidados, 0);
    EXPECT_EQ(enLaPrimera, "PART1PART2");
    EXPECT_EQ(leido, "PART1PART2");
}

// Sixteen bytes meet a buffer of eight: the first eight stay, and the later ones do not push them
// out.
TEST(PuertoSerie, OverflowRaises1008AndKeepsTheBufferSize) {
    ParPty par;
    ASSERT_TRUE(par.Listo());
    PuertoSerie p(5);
    p.PonDispositivo(par.A());
    p.PonTamanoBufferEntrada(8);
    p.PonUmbralRecepcion(100);  // no receive event: only the overflow
    p.Abre();
    std::vector<int> tipos;
    QObject::connect(&p, &PuertoSerie::Recibe, [&](int, int tipo) { tipos.push_back(tipo); });
    ASSERT_TRUE(par.EscribeB("0123456789ABCDEF"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tipos.empty(); }, 3000));
    EXPECT_EQ(tipos[0], com::EvDesbordeRecepcion);
    EXPECT_EQ(p.CaracteresEsperando(), 8);
    EXPECT_EQ(p.Lee(), "01234567");
}

TEST(PuertoSerie, AGrowingBufferKeepsABurstBeyondItsSizeWhole) {
    ParPty par;
    ASSERT_TRUE(par.Listo());
    PuertoSerie p(5);
    p.PonDispositivo(par.A());
    p.PonTamanoBufferEntrada(8);
    // With this set, the size of 8 no longer limits what is held, yet the property must go on
    // reporting 8.
    p.PonBufferCreciente(true);
    p.PonUmbralRecepcion(1);
    p.PonLongitudEntrada(1);
    p.Abre();
    std::vector<int> tipos;
    // This handler only notes the event types and reads nothing; the reading is done in the wait
    // condition below, which is evaluated again and again between rounds of event processing.
    QObject::connect(&p, &PuertoSerie::Recibe, [&](int, int tipo) { tipos.push_back(tipo); });
    // 1400 bytes in one write, read back one character at a time as the station reads them.
    QByteArray enviado;
    // Each record is six digits and a carriage return, 7 bytes, and 200 of them make 1400. The
    // numbers all differ, so a lost or swapped record shows in the comparison.
    for (int k = 0; k < 200; ++k) enviado += QByteArray::number(100000 + k) + "\r";
    ASSERT_EQ(enviado.size(), 1400);
    ASSERT_TRUE(par.EscribeB(enviado));
    QByteArray leido;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (p.CaracteresEsperando() > 0) leido += p.LeeBytes();
            return leido.size() >= enviado.size();
        },
        5000));
    EXPECT_EQ(leido, enviado);
    ASSERT_FALSE(tipos.empty());
    // A single overflow event among them would mean that the buffer had not grown.
    for (int t : tipos) EXPECT_EQ(t, com::EvRecibido);
    EXPECT_EQ(p.TamanoBufferEntrada(), 8);
}

TEST(ClienteTcp, ConnectsSendsReceivesAndCloses) {
    QTcpServer servidor;
    // Port 0 lets the system pick a free port, which the client then asks for through serverPort.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    ClienteTcp c(6);
    // Estado is 0 when closed and 7 when connected.
    EXPECT_EQ(c.Estado(), 0);
    EXPECT_THROW(c.Envia("x"), ErrorVB);
    c.PonHostRemoto("127.0.0.1");
    c.PonPuertoRemoto(servidor.serverPort());
    c.Conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Estado() == 7; }, 5000));
    // The client can be connected before the server object has picked up the connection, so this
    // needs a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 3000));
    QTcpSocket* otro = servidor.nextPendingConnection();
    ASSERT_NE(otro, nullptr);
    try {
        c.Conecta();
        ADD_FAILURE() << "connected twice";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::OperacionNoValidaEnEstado);
    }

    c.Envia("?\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return otro->bytesAvailable() >= 2; }, 3000));
    EXPECT_EQ(otro->readAll(), "?\r");

    std::vector<std::pair<int, int>> llegadas;
    QString recibido;
    // The text may come in pieces with one signal for each, so the handler appends, and the wait
    // goes by the total of 12 characters.
    QObject::connect(&c, &ClienteTcp::DatosLlegados, [&](int i, int n) {
        llegadas.emplace_back(i, n);
        recibido += c.LeeDatos();
    });
    otro->write("+012.50 mm\r\n");
    otro->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recibido.size() >= 12; }, 3000));
    EXPECT_EQ(recibido, "+012.50 mm\r\n");
    ASSERT_FALSE(llegadas.empty());
    // The signal carries the number given to the constructor and a byte count.
    EXPECT_EQ(llegadas[0].first, 6);
    EXPECT_GT(llegadas[0].second, 0);

    c.Cierra();
    // Closing takes effect at once, with no event processing in between.
    EXPECT_EQ(c.Estado(), 0);
    try {
        c.Envia("x");
        ADD_FAILURE() << "sent while closed";
    } catch (const ErrorVB& e) {
        EXPECT_EQ(e.Numero(), err::EstadoConexionIncorrecto);
    }
}

TEST(ClienteTcp, RefusedOrDroppedConnectionReturnsToClosedAndCanReconnect) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    const int puerto = servidor.serverPort();
    // Listening and closing again yields a port number on which nothing answers.
    servidor.close();
    ClienteTcp c(1);
    // A refusal does not come as an exception from Conecta but later, as a return to state 0 with
    // a text in UltimoError.
    c.Conecta("127.0.0.1", puerto);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Estado() == 0; }, 5000));
    EXPECT_FALSE(c.UltimoError().isEmpty());

    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, quint16(puerto)));
    // Without arguments Conecta uses the host and port of the call before.
    c.Conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Estado() == 7; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 3000));
    QTcpSocket* otro = servidor.nextPendingConnection();
    otro->write("last");
    otro->flush();
    // No handler is connected to DatosLlegados, so the four bytes are still unread when the
    // connection ends.
    otro->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Estado() == 0; }, 5000));
    // What arrived before the drop is still there to read.
    EXPECT_EQ(c.LeeDatos(), "last");
    // After a drop by the other side no Cierra is needed before connecting again.
    c.Conecta();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.Estado() == 7; }, 5000));
}
