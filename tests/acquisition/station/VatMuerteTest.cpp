// Nothing counted is lost: a station writing from twenty ports at full speed is killed with
// SIGKILL at moments drawn from a fixed seed; every value its labels had counted is in its
// sheet and every sheet passes its integrity check. The station runs in a child process (this
// test program again, on the child test below).
#include "acquisition/station/Vat.h"
#include "acquisition/station/VatLee.h"
#include "acquisition/station/VatProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/instrument/PuertosInstalacion.h"
#include "platform/ado/Recordset.h"
#include "support/ParPty.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using namespace kstr;

namespace {

constexpr int kPuertos = 20;

QString Maquina(int p) { return QString("M%1").arg(p, 2, 10, QChar('0')); }
QString RutaHoja(const QString& dir, int p) { return dir + "F1/" + Maquina(p) + "/P1.MDB"; }

// The values of a sheet's DIAM column in row order.
std::vector<int> Valores(const QString& ruta) {
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
    ado::Recordset rs;
    rs.Open("SELECT DIAM FROM Datos ORDER BY N", c);
    std::vector<int> r;
    for (; !rs.Eof(); rs.MoveNext()) r.push_back(rs.Value(0).toInt());
    return r;
}

QString Integridad(const QString& ruta) {
    ado::Connection c;
    c.Open(ConnStr(ConexionRec{}, kJet4, ruta));
    ado::Recordset rs;
    rs.Open("PRAGMA integrity_check", c);
    return rs.Eof() ? QString() : rs.Value(0).toString();
}

}  // namespace

// The child: the station window on the plant folder KSTR_HIJO_PLANTA, port n on the n-th path
// of KSTR_HIJO_PTYS; prints "G <port> <recorded>" each time a port's labels show a new count.
TEST(EstacionHija, RunsUntilKilled) {
    const QString dir = qEnvironmentVariable("KSTR_HIJO_PLANTA");
    if (dir.isEmpty()) GTEST_SKIP() << "run by NothingCountedIsLostWhenTheStationIsKilled";
    InstalacionRec inst;
    const QStringList ptys = qEnvironmentVariable("KSTR_HIJO_PTYS").split(';');
    for (int n = 1; n <= kPuertos; ++n) inst.PuertosSerie[n] = ptys.value(n - 1);
    AplicaPuertosSerie(inst);
    InteraccionGuion ui;
    TavContexto ctx(ui);
    ctx.EnArranque = false;
    ctx.Dir.DirPrograma = dir;
    ctx.Dir.DirParam = dir + "ZUL/";
    ctx.Cnx.DirConf = ctx.Cnx.DirDatos = dir;
    ctx.Cnx.TipoCnx = kJet4;
    ctx.Cnx.StrCnxConf = ConnStr(ctx.Cnx, kJet4, dir + "KSTR2012.MDB");
    ctx.Turnos.Filas = {{"1", 2400, "24:00"}};
    Vat v(ctx);
    v.Form_Load();
    auto muestra = v.Proc().Lee->Contadores;
    v.Proc().Lee->Contadores = [&](int p, bool grabada) {
        muestra(p, grabada);
        if (!grabada) return;
        // What the label now shows.
        std::printf("G %d %s\n", p, qPrintable(v.lblPuerto[size_t(p)]->text().section('/', 1).chopped(1)));
        std::fflush(stdout);
    };
    std::printf("LISTO\n");
    std::fflush(stdout);
    QCoreApplication::exec();
}

TEST(EstacionMuerte, NothingCountedIsLostWhenTheStationIsKilled) {
    test::PlantaEstacion planta;
    const QString dir = planta.p.Dir();
    CreaBaseAdquisicion(dir + "TavConf2012.mdb", "");
    {
        ado::Connection cat, tav;
        cat.Open(planta.ctx.Cnx.StrCnxConf);
        tav.Open(ConnStr(planta.ctx.Cnx, kJet4, dir + "TavConf2012.mdb"));
        cat.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI) VALUES "
                    "('BAL', 'RS-232', '9600', 'N', '8', '1', '13')");
        for (int p = 1; p <= kPuertos; ++p) {
            tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (?, 'B', 'BAL', -1)", {p});
            tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (?, 1, '')", {p});
            tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Forma, Maqui, Produ, Carac, DTMP) VALUES "
                        "(?, 1, 1, 'ANA', 'F1', ?, 'P1', 'DIAM', 0)",
                        {p, Maquina(p)});
            QDir().mkpath(dir + "F1/" + Maquina(p));
            CreaModeloHoja(RutaHoja(dir, p));
            ado::Connection h;
            h.Open(ConnStr(ConexionRec{}, kJet4, RutaHoja(dir, p)));
            h.Execute("ALTER TABLE Datos ADD [DIAM] DOUBLE");
        }
    }
    std::vector<std::unique_ptr<test::ParPty>> pares;
    QStringList ptys;
    for (int p = 1; p <= kPuertos; ++p) {
        pares.push_back(std::make_unique<test::ParPty>());
        ASSERT_TRUE(pares.back()->Listo());
        ptys << pares.back()->A();
    }

    std::mt19937 azar(41);
    std::uniform_int_distribution<int> momento(20, 400);
    std::array<int, kPuertos + 1> enviado{};   // the last value sent on each port
    for (int ronda = 0; ronda < 3; ++ronda) {
        QProcess hijo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KSTR_HIJO_PLANTA", dir);
        env.insert("KSTR_HIJO_PTYS", ptys.join(';'));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        hijo.setProcessEnvironment(env);
        hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=EstacionHija.RunsUntilKilled"});
        ASSERT_TRUE(hijo.waitForStarted(10000));
        QByteArray salida;
        for (int i = 0; i < 600 && !salida.contains("LISTO\n"); ++i) {
            hijo.waitForReadyRead(100);
            salida += hijo.readAllStandardOutput();
        }
        ASSERT_TRUE(salida.contains("LISTO\n")) << hijo.readAllStandardError().toStdString();
        salida.clear();

        // Every port writes its next values at full speed until the drawn number of counts.
        const int hasta = momento(azar);
        std::array<long, kPuertos + 1> contado{};
        int cuentas = 0;
        for (int vuelta = 0; cuentas < hasta && vuelta < 3000; ++vuelta) {
            for (int p = 1; p <= kPuertos; ++p) {
                QByteArray d;
                for (int k = 0; k < 3; ++k) d += QByteArray::number(++enviado[size_t(p)]) + "\r";
                ASSERT_TRUE(pares[size_t(p - 1)]->EscribeB(d));
            }
            hijo.waitForReadyRead(5);
            salida += hijo.readAllStandardOutput();
            qsizetype fin;
            while ((fin = salida.indexOf('\n')) >= 0) {
                const QList<QByteArray> c = salida.left(fin).split(' ');
                salida.remove(0, fin + 1);
                if (c.size() == 3 && c[0] == "G") {
                    contado[size_t(c[1].toInt())] = c[2].toLong();
                    ++cuentas;
                }
            }
        }
        ASSERT_GE(cuentas, hasta) << "the station recorded too little";
        hijo.kill();
        ASSERT_TRUE(hijo.waitForFinished(10000));

        for (int p = 1; p <= kPuertos; ++p) {
            const QString ruta = RutaHoja(dir, p);
            EXPECT_EQ(Integridad(ruta), "ok") << p;
            const std::vector<int> v = Valores(ruta);
            // This round's counts are at least what the label showed; values only rise.
            EXPECT_TRUE(std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end())
                << "port " << p;
            static std::array<size_t, kPuertos + 1> antes{};
            EXPECT_GE(long(v.size() - antes[size_t(p)]), contado[size_t(p)]) << "port " << p << " round " << ronda;
            antes[size_t(p)] = v.size();
        }
    }
}
