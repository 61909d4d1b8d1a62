// The road of a reading at the station over a real plant: records cut from real pseudo
// terminals (socat) and real TCP on 127.0.0.1, each reading filed under its set-up, shown in its
// port's monitor, counted and written into a real sheet file.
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

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Lectura : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ctx.EnArranque = false;
        ctx.Turnos.Filas = {{"1", 700, "07:00"}, {"2", 1500, "15:00"}, {"3", 2300, "23:00"}, {"1", 2400, "24:00"}};
        CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
        cat.Open(ctx.Cnx.StrCnxConf);
        tav.Open(ConnStr(ctx.Cnx, kJet4, Ruta("TavConf2012.mdb")));
    }
    void TearDown() override { AplicaPuertosSerie(InstalacionRec{}); }

    void Mapea(std::map<int, QString> m) {
        InstalacionRec r;
        for (int n = 1; n <= 20; ++n) r.PuertosSerie[n] = "/dev/kstr-sin-puerto-" + QString::number(n);
        for (auto& [n, d] : m) r.PuertosSerie[n] = d;
        AplicaPuertosSerie(r);
    }
    void Ins(const QString& clave, const QString& tipo, const std::map<QString, QVariant>& mas = {}) {
        QStringList cols{"INSCLAVE", "INSTIPOC", "INSBAUDI", "INSPARID", "INSBDATO", "INSBPARO", "INSTERMI"},
            marcas{"?", "?", "?", "?", "?", "?", "?"};
        QVariantList v{clave, tipo, "9600", "N", "8", "1", "13"};
        for (const auto& [c, x] : mas) {
            const qsizetype i = cols.indexOf(c);
            if (i >= 0) v[i] = x;
            else cols << c, marcas << "?", v << x;
        }
        cat.Execute("INSERT INTO INS (" + cols.join(",") + ") VALUES (" + marcas.join(",") + ")", v);
    }
    void Puerto(int p, const QString& conex, int open, const QString& descr) {
        tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (?, ?, ?, ?)", {p, descr, conex, open});
    }
    // Sequence s of port p, channel c, into sheet F1/M1/P1 unless said otherwise.
    void Secuencia(int p, int c, int s, const QString& carac = "DIAM", double dtmp = 60, const QString& adic = {},
                   const QString& val = {}, const QString& maq = "M1") {
        if (Tav(QString("SELECT count(*) FROM COMCANALES WHERE Puert = %1 AND Canal = %2").arg(p).arg(c)).toInt() == 0)
            tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (?, ?, '')", {p, c});
        tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, EAdic1, "
                    "EAVal1, DTMP) VALUES (?, ?, ?, 'ANA', 'E1', 'F1', ?, 'P1', ?, ?, ?, ?)",
                    {p, c, s, maq, carac, adic, val, dtmp});
    }
    // The sheet of F1/M1/P1 with a numeric DIAM and ALTO and a text LOTE.
    QString Hoja(const QString& maq = "M1") {
        QDir().mkpath(Ruta("F1/" + maq));
        const QString ruta = Ruta("F1/" + maq + "/P1.MDB");
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ruta));
        c.Execute("ALTER TABLE Datos ADD [DIAM] DOUBLE");
        c.Execute("ALTER TABLE Datos ADD [ALTO] DOUBLE");
        c.Execute("ALTER TABLE Datos ADD [LOTE] TEXT(14)");
        return ruta;
    }
    // The rows of a sheet: "N:TURNO:OPERADOR:DIAM:ALTO:LOTE" each.
    QStringList Filas(const QString& ruta) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ruta));
        ado::Recordset rs;
        rs.Open("SELECT N, TURNO, OPERADOR, DIAM, ALTO, LOTE, FECHA FROM Datos ORDER BY N", c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < 6; ++i) f << (rs.Value(i).isNull() ? "-" : rs.Value(i).toString());
            EXPECT_FALSE(rs.Value(6).isNull());
            r << f.join(":");
        }
        return r;
    }
    QVariant Tav(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, tav);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    std::unique_ptr<Vat> Carga() {
        auto v = std::make_unique<Vat>(ctx);
        v->resize(v->size());
        v->Form_Load();
        return v;
    }
    // Port 2 open on `par` with instrument `codigo`, its channel 1 into DIAM of F1/M1/P1
    // (`hoja`), one row a reading.
    std::unique_ptr<Vat> Balanza(test::ParPty& par, QString& hoja, const std::map<QString, QVariant>& ins = {}) {
        Mapea({{2, par.A()}});
        Ins("BAL", "RS-232", ins);
        Puerto(2, "BAL", -1, "Balanza");
        Secuencia(2, 1, 1, "DIAM", 0);
        hoja = Hoja();
        auto v = Carga();
        EXPECT_TRUE(v->Comm[2]->EstaAbierto());
        return v;
    }
    // The monitor lines of port p, right-trimmed.
    static QStringList Lineas(Vat& v, int p) {
        QStringList r;
        for (const QString& l : v.Text1[size_t(p)]->toPlainText().split('\n', Qt::SkipEmptyParts)) {
            EXPECT_EQ(l.size(), 95) << l.toStdString();
            QString t = l;
            while (t.endsWith(' ')) t.chop(1);
            r << t;
        }
        return r;
    }
    // The value and flags of a reading's line, from position 83.
    static QStringList Valores(Vat& v, int p) {
        QStringList r;
        for (const QString& l : Lineas(v, p)) r << l.mid(82);
        return r;
    }

    ado::Connection cat, tav;
};

}  // namespace

TEST(LineaMonitor, FlagsFollowTheLimitsAndAlwaysShow) {
    ConfSecueRec l;
    l.LInfC = 0, l.LSupC = 50, l.LInfE = 5, l.LSupE = 15, l.LInfN = 8, l.LSupN = 12;
    struct Caso {
        double v;
        const char* banderas;
    } casos[] = {{13, " *"}, {16, " ! *"}, {60, " ?"}, {8, ""}, {12, ""}, {4, " ! *"}, {-1, " ?"}};
    for (const auto& c : casos) EXPECT_EQ(Banderas(c.v, l), c.banderas) << c.v;

    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString linea = LineaMonitor(7, 2, t, "ANA", "F1", "M1", "PRODUCTO-LARGO-XYZ", "DIAM", "12.345678901234", " ! *");
    EXPECT_EQ(linea.left(82), " 07/02 2026/03/04 05:06:07  ANA      F1       M1       PRODUCTO-LARGO-X DIAM      ");
    // The value gives way so that its flags stay within the 95 characters shown.
    EXPECT_EQ(linea.mid(82), "12.345678 ! *");
    EXPECT_EQ(linea.size(), 95);
    EXPECT_EQ(LineaMonitor(1, 1, t, "", "", "", "", "", "13", "").mid(82), "13");
}

TEST(CortaRegistro, TheStationDropsEveryControlCharacterButTheSeparatorItKeeps) {
    struct Caso {
        QByteArray entrada;
        OpcionesCorte o;
        const char* registro;
    } casos[] = {
        {"a\tb\x1b" "c\x02" "d\r", OpcionesCorte{}, "a b\x1b" "cd"},            // the main program's capture
        {"a\tb\x1b" "c\x02" "d\r", OpcionesCorte::Estacion(), "abcd"},          // the station
        {"a\tb\x1b" "c\x02" "d\r", OpcionesCorte::Estacion(9), "a\tbcd"},       // a tab separator kept
    };
    for (const auto& c : casos) {
        QString r;
        qsizetype sig = 0;
        ASSERT_TRUE(CortaRegistro(c.entrada, 0, 13, c.o, r, sig));
        EXPECT_EQ(r, QString::fromLatin1(c.registro));
        EXPECT_EQ(sig, c.entrada.size());
    }
    QString r;
    qsizetype sig = 0;
    EXPECT_FALSE(CortaRegistro("abc", 0, 13, OpcionesCorte::Estacion(), r, sig));
}

TEST_F(Lectura, SerialRecordsBecomeReadingsInOrderAndFillTheSheet) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{2, par.A()}});
    Ins("BAL", "RS-232");
    Puerto(2, "BAL", -1, "Balanza");
    Secuencia(2, 1, 1, "DIAM", 60, "LOTE", "A17");
    const QString hoja = Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto());
    ASSERT_EQ(v->SSTab1->currentIndex(), 1);

    // Two records in one burst, the second with control characters; a lone end character.
    ASSERT_TRUE(par.EscribeB("12,5\r1\x02" "4\r\r"));
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 4) << ctx.Tablas.Recibidas[2] << " " << ctx.Tablas.Grabadas[2] << ui.Textos().join("|").toStdString() << Lineas(*v, 2).join("|").toStdString();
    EXPECT_EQ(Valores(*v, 2), (QStringList{"12,5", "14"}));
    EXPECT_TRUE(Lineas(*v, 2)[0].startsWith(" 01/01 "));
    EXPECT_EQ(Lineas(*v, 2)[0].mid(27, 55).simplified(), "ANA F1 M1 P1 DIAM");
    // The first reading adds a row with its shift and operator and LOTE fills it; the second
    // finds DIAM taken and adds the next one.
    EXPECT_EQ(Filas(hoja), (QStringList{"1:" + TurnoDe(ctx.Turnos, QTime::currentTime()).trimmed() + ":ANA:12.5:-:A17",
                                        "2:" + TurnoDe(ctx.Turnos, QTime::currentTime()).trimmed() + ":ANA:14:-:A17"}));
    EXPECT_EQ(v->lblPuerto[2]->text(), "Balanza (2/4)");
    EXPECT_EQ(v->lblRec->text(), "2 " + ctx.Lang.T(5, 43));
    EXPECT_EQ(v->lblGra->text(), "4 " + ctx.Lang.T(6, 43));

    // A record without its end character is taken after the silence, with a beep.
    ui.Limpia();
    ASSERT_TRUE(par.EscribeB("9"));
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 6);
    EXPECT_EQ(Valores(*v, 2).back(), "9");
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_EQ(ui.Mostrados.back().tipo, InteraccionGuion::Tipo::Beep);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, TcpKeepsControlCharactersAndATemplateGivesItsChannels) {
    QTcpServer conPlantilla, crudo;
    ASSERT_TRUE(conPlantilla.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(crudo.listen(QHostAddress::LocalHost));
    Ins("TEMP", "TCP/IP",
        {{"INSRMTIP", "127.0.0.1"},
         {"INSTCPPR", int(conPlantilla.serverPort())},
         {"INSTABLA", "<TID>\n<sep_char>59\n<label>uno\n<channel_id>7\n<start>16\n<length>2\n<column>ALTO\n"
                      "<label>dos\n<channel_id>\n<start>1\n<length>15\n<column>LOTE\n</tid>"}});
    Ins("CRUDO", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", int(crudo.serverPort())}});
    Puerto(3, "TEMP", -1, "Plantilla");
    Puerto(4, "CRUDO", -1, "Crudo");
    Secuencia(3, 7, 1, "X");
    Secuencia(3, 1, 1, "X");
    Secuencia(4, 1, 1, "LOTE", 60, {}, {}, "M2");
    const QString hoja = Hoja(), otra = Hoja("M2");
    auto v = Carga();
    ESPERA_QUE(ctx.Tablas.Puerto[3].Abierto && ctx.Tablas.Puerto[4].Abierto);
    QTcpSocket* a = nullptr;
    QTcpSocket* b = nullptr;
    ESPERA_QUE((a = a ? a : conPlantilla.nextPendingConnection()) && (b = b ? b : crudo.nextPendingConnection()));
    a->write("ab;12");
    b->write("x\x02y");
    ESPERA_QUE(ctx.Tablas.Grabadas[3] == 2 && ctx.Tablas.Grabadas[4] == 1);
    // The separator stands for blanks up to column 15; channel id "7" is channel 07, none 01;
    // each item's column names the characteristic it is written into.
    EXPECT_EQ(Valores(*v, 3), (QStringList{"12", "ab"}));
    EXPECT_TRUE(Lineas(*v, 3)[0].startsWith(" 07/01 "));
    EXPECT_TRUE(Lineas(*v, 3)[1].startsWith(" 01/01 "));
    EXPECT_EQ(Tav("SELECT group_concat(Carac) FROM (SELECT Carac FROM COMCONFI WHERE Puert = 3 ORDER BY Canal)").toString(),
              "LOTE,ALTO");
    const QString turno = TurnoDe(ctx.Turnos, QTime::currentTime()).trimmed();
    EXPECT_EQ(Filas(hoja), QStringList{"1:" + turno + ":ANA:-:12:ab             "});
    EXPECT_EQ(Filas(otra), QStringList{"1:" + turno + ":ANA:-:-:x\x02y"});
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, SequencesCycleAMissingSetUpIsShownAndCountedAndNoNumberDoesNothing) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 1, 2, "ALTO", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    v->SSTab1->setCurrentIndex(1);
    VatLee& l = *v->Proc().Lee;
    for (const char* d : {"0110", "0111", "0112", "0113", "0114"}) l.Procesa(2, {}, {}, d);
    QStringList sec;
    for (const QString& x : Lineas(*v, 2)) sec << x.mid(1, 5);
    EXPECT_EQ(sec, (QStringList{"01/01", "01/02", "01/01", "01/02", "01/01"}));
    EXPECT_EQ(Filas(hoja).size(), 3);   // DTMP 0: DIAM, ALTO into one row; each DIAM a new one
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 5);

    // A channel without rows: its line, counted, nothing written, sequence 1 again.
    l.Procesa(2, {}, {}, "0599");
    l.Procesa(2, {}, {}, "0598");
    const QStringList x = Lineas(*v, 2);
    EXPECT_EQ(x[5], " 05/01 La configuración del canal 5 secuencia 1 no existe." + QString(22, ' ') + "0599");
    EXPECT_EQ(x[6].left(7), " 05/01 ");
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 7);
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 5);
    EXPECT_EQ(v->lblPuerto[2]->text(), "Dos (7/5)");

    // Channel 0 or no number: nothing at all.
    for (const char* d : {"0012", "ab12", ""}) l.Procesa(2, {}, {}, d);
    EXPECT_EQ(Lineas(*v, 2).size(), 7);
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 7);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, OutsideTheCaptureLimitsItIsShownCountedAndNotWritten) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ConfSecueRec& c = ctx.Tablas.Secue(2, 1, 1);
    c.LInfC = 0, c.LSupC = 50, c.LInfE = 5, c.LSupE = 15, c.LInfN = 8, c.LSupN = 12;
    for (const char* d : {"0113", "0116", "0160", "018"}) v->Proc().Lee->Procesa(2, {}, {}, d);
    EXPECT_EQ(Valores(*v, 2), (QStringList{"13 *", "16 ! *", "60 ?", "8"}));
    QStringList diam;
    for (const QString& f : Filas(hoja)) diam << f.section(':', 3, 3);
    EXPECT_EQ(diam, (QStringList{"13", "16", "8"}));
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 4);
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 3);
    // One beep for 60; no prompt or box outside the customer profile.
    int beeps = 0;
    for (const auto& m : ui.Mostrados) beeps += m.tipo == InteraccionGuion::Tipo::Beep;
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, ValuesAreReadAsTheMainProgramReadsThemAndNoneIsStoredAsZero) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 2, 1, "LOTE", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    VatLee& l = *v->Proc().Lee;
    for (const char* d : {"0112,5", "01abc", "01", "01 -3.5x"}) l.Procesa(2, {}, {}, d);
    l.Procesa(2, {}, {}, "02abc");   // a text column takes it as it is
    QStringList f;
    for (const QString& x : Filas(hoja)) f << x.section(':', 3, 3) + "/" + x.section(':', 5, 5);
    EXPECT_EQ(f, (QStringList{"12.5/-", "-3.5/abc"}));
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 3);
    const QStringList x = Lineas(*v, 2);
    EXPECT_TRUE(x[2].startsWith(" 01/01 " + ctx.TextoO(94, 43, "Valor sin número, no se graba:") + " abc"));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, AMissingSheetIsOneLineAndAKeyThatIsNoColumnIsRefused) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0, {}, {}, "SINMAQ");
    Secuencia(2, 2, 1, "DIAM", 0, {}, {}, "M2");
    Secuencia(2, 3, 1, "DIAM] = 0; DROP TABLE Datos; --", 0);
    QDir().mkpath(Ruta("F1/M2"));
    ado::CreaBaseArchivo(Ruta("F1/M2/P1.MDB"), QString());   // a file without its sample table
    const QString hoja = Hoja();
    auto v = Carga();
    VatLee& l = *v->Proc().Lee;
    l.Procesa(2, {}, {}, "0112");
    l.Procesa(2, {}, {}, "0212");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    const QStringList x = Lineas(*v, 2);
    ASSERT_EQ(x.size(), 4);
    EXPECT_EQ(x[1], " 01/01 " + ctx.Lang.T(9, 43) + " " + ctx.Cnx.DirDatos + "F1/SINMAQ");
    EXPECT_EQ(x[3], "Invalid name: Datos_F1_M2_P1");
    l.Procesa(2, {}, {}, "0312");
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. GrabaKSTR(F1, M1, P1, DIAM] = 0; DROP TABLE Datos; --")) << ui.Textos()[0].toStdString();
    EXPECT_TRUE(Filas(hoja).isEmpty());
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 0);
}

TEST_F(Lectura, ASetUpTableWithoutTheThirdPairIsRepairedAndTheNextReadingRecorded) {
    tav.Execute("ALTER TABLE COMCONFI DROP COLUMN EAdic3");
    tav.Execute("ALTER TABLE COMCONFI DROP COLUMN EAVal3");
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Limpia();
    v->Proc().Lee->Procesa(2, {}, {}, "0112");
    ASSERT_EQ(ui.Textos().size(), 1) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. Procesa.\n\n"));
    EXPECT_TRUE(ui.Textos()[0].endsWith("\n\nFields COMConfi EAdic3 and EAVal3 will be created next."));
    EXPECT_TRUE(ctx.CnConf && ctx.CnConf->IsOpen());
    EXPECT_TRUE(ctx.RsConfi.IsOpen());
    EXPECT_GE(ctx.RsConfi.IndiceCampo("EAVal3"), 0);
    ui.Limpia();
    v->Proc().Lee->Procesa(2, {}, {}, "0113");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    // The value read before the missing column was met stays written.
    ASSERT_EQ(Filas(hoja).size(), 2);
    EXPECT_EQ(Filas(hoja)[0].section(':', 3, 3), "12");
    EXPECT_EQ(Filas(hoja)[1].section(':', 3, 3), "13");
}

TEST_F(Lectura, AnOpenTimerPortGivesOneReadingPerTickAndAClosedOneNone) {
    Puerto(5, "TIMER", -1, "Reloj");
    Puerto(6, "TIMER", 0, "Parado");
    auto v = Carga();
    ASSERT_TRUE(ctx.Tablas.Puerto[5].Abierto);
    VatLee& l = *v->Proc().Lee;
    l.Timer2_Timer();
    l.Timer2_Timer();
    EXPECT_EQ(ctx.Tablas.Recibidas[5], 2);
    EXPECT_EQ(ctx.Tablas.Recibidas[6], 0);
    EXPECT_EQ(l.Timer2.interval(), 7500);
    EXPECT_TRUE(l.Timer2.isActive());
}

TEST_F(Lectura, AFormatMachineOrProductReadingSetsTheChannelAndIsNotCounted) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    auto v = Carga();
    PuertoDecodifica& d = ctx.Tablas.Lectura[2];
    d.UsaTID = true;
    d.Plantilla.Items = {ItemTID{}, ItemTID{}};
    d.Plantilla.Items[0].Columna = "@PRODU";
    d.Plantilla.Items[1].Columna = "@MAQUI";
    VatLee& l = *v->Proc().Lee;
    l.ItemPlantilla = 1;
    l.Procesa(2, {}, {}, "01  P7  ");
    l.ItemPlantilla = 2;
    l.Procesa(2, {}, {}, "01   ");
    EXPECT_EQ(Tav("SELECT Produ || '|' || Maqui FROM COMCONFI WHERE Puert = 2").toString(), "P7|XXX");
    EXPECT_TRUE(Lineas(*v, 2).isEmpty());
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 0);
}

TEST_F(Lectura, AFillingMachineCountsItsContainersAsksForTheirWeightAndRecordsIt) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{3, par.A()}});
    Ins("MTSX", "RS-232");
    Puerto(3, "MTSX", -1, "Llenadora");
    Secuencia(3, 1, 1, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[3]->EstaAbierto());
    VatLee& lee = *v->Proc().Lee;
    QTimer* ciclo = lee.CommTimer[3];
    ASSERT_NE(ciclo, nullptr);
    EXPECT_EQ(ciclo->interval(), 0);
    EXPECT_FALSE(ciclo->isActive());
    QByteArray pedido;   // what the machine is sent
    const auto espera_pedidos = [&](int n) {
        return test::EsperaQue([&] { return (pedido += par.LeeB(20)).count("AR365\r\n") >= n; });
    };

    // The first container starts the cycle, the second asks for a weight.
    ASSERT_TRUE(par.EscribeB("TAH\r\n"));
    ESPERA_QUE(v->lblEnvase[3]->text() == "Llenando Envase 1");
    EXPECT_TRUE(ciclo->isActive());
    EXPECT_EQ(ciclo->interval(), 60000);
    ASSERT_TRUE(par.EscribeB("TAH\r\n"));
    ESPERA_QUE(v->lblEnvase[3]->text() == "Llenando Envase 2");
    ASSERT_TRUE(espera_pedidos(1));
    EXPECT_EQ(pedido, "AR365\r\n");

    // A weight within the cycle is recorded from position 6 and the count stays.
    ASSERT_TRUE(par.EscribeB("AB   12.5\r\n"));
    ESPERA_QUE(ctx.Tablas.Grabadas[3] == 1);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Peso Neto 1 " + QRegularExpression::escape(QLocale().toString(12.5)) + "$")
                    .match(v->lblPeso[3]->text())
                    .hasMatch())
        << v->lblPeso[3]->text().toStdString();
    EXPECT_EQ(lee.Envases[3], 2);
    EXPECT_EQ(v->lblEnvase[3]->text(), "Llenando Envase 2");

    // The cycle's tick (shortened here from its minute): one container more, one request, and
    // it stops; the weight that follows ends the batch.
    ciclo->setInterval(10);
    ESPERA_QUE(!ciclo->isActive());
    ASSERT_TRUE(espera_pedidos(2));
    EXPECT_EQ(pedido, "AR365\r\nAR365\r\n");
    EXPECT_EQ(lee.Envases[3], 3);
    EXPECT_EQ(v->lblEnvase[3]->text(), "Llenando Envase 2");
    ASSERT_TRUE(par.EscribeB("AB   13\r\n"));
    ESPERA_QUE(ctx.Tablas.Grabadas[3] == 2);
    EXPECT_TRUE(v->lblPeso[3]->text().endsWith(" Peso Neto 2 13")) << v->lblPeso[3]->text().toStdString();
    EXPECT_EQ(lee.Envases[3], 0);
    EXPECT_EQ(v->lblEnvase[3]->text(), "Llenando Envase 0");

    // A line without its line feed within 2 s is dropped; lines of one burst go in order.
    ASSERT_TRUE(par.EscribeB("AB   14"));
    ESPERA_QUE(lee.Pendiente(3));
    ESPERA_QUE(!lee.Pendiente(3));
    ASSERT_TRUE(par.EscribeB("5\r\nTAH\r\nAB   16\r\n"));
    ESPERA_QUE(ctx.Tablas.Grabadas[3] == 3);
    EXPECT_EQ(Valores(*v, 3), (QStringList{"12.5", "13", "16"}));
    EXPECT_EQ(lee.Envases[3], 1);
    EXPECT_TRUE(ciclo->isActive());
    const QString turno = TurnoDe(ctx.Turnos, QTime::currentTime()).trimmed();
    EXPECT_EQ(Filas(hoja), (QStringList{"1:" + turno + ":ANA:12.5:-:-", "2:" + turno + ":ANA:13:-:-",
                                        "3:" + turno + ":ANA:16:-:-"}));
    EXPECT_EQ(pedido + par.LeeB(50), "AR365\r\nAR365\r\n");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, TheFillingMachineKeyOnAnotherPortIsToldInItsMonitorAndReadsNothing) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{5, par.A()}});
    Ins("MTSX", "RS-232");
    Puerto(5, "MTSX", -1, "Llenadora");
    Secuencia(5, 1, 1, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[5]->EstaAbierto());
    ASSERT_TRUE(par.EscribeB("TAH\r\nAB   12\r\n"));
    ESPERA_QUE(!Lineas(*v, 5).isEmpty());
    EXPECT_EQ(Lineas(*v, 5).first(), " " + ctx.Lang.T(95, 43));
    EXPECT_FALSE(v->Proc().Lee->Pendiente(5));
    EXPECT_EQ(ctx.Tablas.Recibidas[5], 0);
    EXPECT_TRUE(Filas(hoja).isEmpty());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

namespace {

// A clock that stands at the time of day it is given.
class RelojFijo : public Reloj {
public:
    double SegundosDelDia() const override { return t; }
    QDateTime Ahora() const override { return QDateTime(QDate::currentDate(), QTime(0, 0)).addMSecs(qint64(t * 1000)); }
    void Pausa(double s, bool eventos) override { RelojDelSistema().Pausa(s, eventos); }
    double t = 36000;
};

// What end B of a pty receives, each piece with the moment it was seen.
struct Recibido {
    QByteArray todo;
    std::vector<std::pair<qint64, QByteArray>> piezas;
    QElapsedTimer reloj;
    Recibido() { reloj.start(); }
    bool Hasta(test::ParPty& par, const QByteArray& fin, int ms = 5000) {
        return test::EsperaQue(
            [&] {
                const QByteArray d = par.LeeB(10);
                if (!d.isEmpty()) piezas.emplace_back(reloj.elapsed(), d), todo += d;
                return todo.endsWith(fin);
            },
            ms);
    }
    // When `texto` had arrived whole.
    qint64 Cuando(const QByteArray& texto) const {
        QByteArray hasta;
        for (const auto& [t, d] : piezas)
            if ((hasta += d).contains(texto)) return t;
        return -1;
    }
};

}  // namespace

TEST_F(Lectura, BinaryRecordsAreTheRawBytesOnSerialAsOnTcp) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Mapea({{2, par.A()}});
    Ins("TLOAD", "RS-232");
    Puerto(2, "TLOAD", -1, "Celda");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 2, 1, "ALTO", 0);
    Secuencia(2, 3, 1, "LOTE", 0);
    Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto());
    // NUL bytes and codes below 32 stay; no end character is looked for. A record is 12
    // bytes: two frames in one write are two records.
    const QByteArray r("\xA0\x86\x01\x00\xE8\x03\x00\x00\x9C\xFF\xFF\xFF", 12);
    ASSERT_TRUE(par.EscribeB(r + r));
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 6);

    // The same instrument over TCP.
    v->Proc().AbreCierra(2);
    cat.Execute("UPDATE INS SET INSTIPOC = 'TCP/IP', INSRMTIP = '127.0.0.1', INSTCPPR = ? WHERE INSCLAVE = 'TLOAD'",
                {int(servidor.serverPort())});
    v->Proc().AbreCierra(2);
    ASSERT_TRUE(ctx.Tablas.Puerto[2].Abierto);
    QTcpSocket* s = nullptr;
    ESPERA_QUE((s = s ? s : servidor.nextPendingConnection()));
    s->write(r + r);
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 12);
    QStringList valores, canales;
    for (const QString& l : Lineas(*v, 2)) canales << l.mid(1, 5);
    for (int k = 0; k < 4; ++k) valores << "1" << "10" << "-1";
    EXPECT_EQ(Valores(*v, 2), valores);
    EXPECT_EQ(canales.size(), 12);
    for (int k = 0; k < canales.size(); ++k) EXPECT_EQ(canales[k], QString("0%1/01").arg(k % 3 + 1));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, ADl10CloseRecordClosesThePortAsItsButtonDoes) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    Mapea({{2, par.A()}});
    Ins("DL-10", "RS-232");
    Puerto(2, "DL-10", -1, "Calibre");
    Secuencia(2, 1, 1, "DIAM", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto());
    ASSERT_TRUE(par.EscribeB("12.5\r9\r13.5\r"));
    ESPERA_QUE(ctx.Tablas.Puerto[2].Abierto == 0);
    EXPECT_FALSE(v->Comm[2]->EstaAbierto());
    EXPECT_EQ(v->LED[2]->palette().color(QPalette::Window), Vat::Rojo());
    EXPECT_EQ(Tav("SELECT [Open] FROM COMPUERTOS WHERE Puert = 2").toInt(), 0);
    // The reading before the close was recorded; what came after it is dropped.
    EXPECT_EQ(Valores(*v, 2), QStringList{"12.5"});
    EXPECT_EQ(Filas(hoja).size(), 1);
    EXPECT_FALSE(v->Proc().Lee->Pendiente(2));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, AWeighingIndicatorIsSentItsParametersThroughItsPort) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Mapea({{2, par.A()}});
    Ins("GSE01", "RS-232");
    Ins("GSE02", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", int(servidor.serverPort())}});
    Puerto(2, "GSE01", -1, "Bascula");
    Puerto(3, "GSE02", -1, "Bascula red");
    Secuencia(2, 4, 1, "DIAM", 0, "LOTE", "A17");
    Secuencia(2, 4, 2, "ALTO", 0);
    Secuencia(3, 3, 1, "DIAM", 0, "LOTE", "B'2");
    tav.Execute("UPDATE COMCONFI SET EAVal2 = 'L2'");
    cat.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1, PRODESC2) VALUES ('P1', 'Piña 1°', 'Pineapple')");
    cat.Execute("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES ('ANA', 'Ana Pérez')");
    // The limits only for any machine: found on the second try.
    cat.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLINFE, CXPLSUPE, CXPLINFN, "
                "CXPLSUPN, CXPLINFC, CXPLSUPC) VALUES ('***', 'P1', 'DIAM', 'V', 'B', 2.5, 13.75, 0, 50, -100, 100)");
    const QString hoja = Hoja();
    auto v = Carga();
    ESPERA_QUE(ctx.Tablas.Puerto[2].Abierto && ctx.Tablas.Puerto[3].Abierto);
    QTcpSocket* s = nullptr;
    ESPERA_QUE((s = s ? s : servidor.nextPendingConnection()));
    VatLee& lee = *v->Proc().Lee;
    std::vector<int> demoras;
    const auto demora = lee.Demora;
    lee.Demora = [&](int ms, std::function<void()> f) {
        demoras.push_back(ms);
        demora(ms, std::move(f));
    };

    // GSE01: channel n + 1; "+++", 1 s later the dial text, 0.5 s later the command.
    const QByteArray orden1 = "80.3P=\"P1\"%o80.4P=\"Pina 1_\"%o80.5P=\"A17\"%o80.6P=\"L2\"%o80.7P=\"ANA\"%o"
                              "80.8P=\"Ana Perez\"%o80.10P=\"Pineapple\"%o11%^";
    Recibido serie;
    ASSERT_TRUE(par.EscribeB("A03\r"));
    ASSERT_TRUE(serie.Hasta(par, "11%^")) << serie.todo.toStdString();
    EXPECT_EQ(serie.todo, "+++ATDT003, WR, CN\r" + orden1);
    EXPECT_EQ(demoras, (std::vector<int>{1000, 500}));
    EXPECT_GE(serie.Cuando("ATDT") - serie.Cuando("+++"), 900);
    EXPECT_GE(serie.Cuando("11%^") - serie.Cuando("CN\r"), 400);
    EXPECT_TRUE(ctx.RsConfi.Filter().isEmpty());

    // GSE02 on TCP: channel n, with the limits in the regional decimal sign.
    const QString coma = QLocale().decimalPoint();
    s->write("A03");
    QByteArray red;
    ESPERA_QUE((red += s->readAll()).endsWith("%^"));
    EXPECT_EQ(red, "+++ATDT003, WR, CN\r80.3P=\"P1\"%o80.4P=\"Pina 1_\"%o80.5P=\"B'2\"%o80.6P=\"L2\"%o80.7P=\"ANA\"%o"
                   "80.8P=\"Ana Perez\"%o80.10P=\"Pineapple\"%o80.12P=\"2" +
                       A1252(coma) + "500\"%o80.13P=\"13" + A1252(coma) + "750\"%o11%^");

    // No first sequence: the box, and nothing is sent at all.
    ui.Limpia();
    s->write("A07");
    ESPERA_QUE(!ui.Textos().isEmpty());
    EXPECT_EQ(ui.Textos(), QStringList{"GSEArmaComando.\nPuert = 3 and Canal = 7 and Secue = 1\nNot Found"});
    EXPECT_TRUE(ctx.RsConfi.Filter().isEmpty());
    QTest::qWait(1700);
    EXPECT_TRUE(s->readAll().isEmpty());

    // "B" records bring two readings on the channel.
    ui.Limpia();
    ASSERT_TRUE(par.EscribeB("B03,12.5,13.5\r"));
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 2);
    EXPECT_EQ(Valores(*v, 2), (QStringList{"12.5", "13.5"}));
    EXPECT_TRUE(Lineas(*v, 2)[0].startsWith(" 04/01 "));
    EXPECT_TRUE(Lineas(*v, 2)[1].startsWith(" 04/02 "));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, TimeWindowsFollowTheStationsClockAndUnreadableRecordsAreToldInTheMonitor) {
    test::ParPty par, otro;
    ASSERT_TRUE(par.Listo() && otro.Listo());
    Mapea({{2, par.A()}, {5, otro.A()}});
    RelojFijo reloj;
    ctx.RelojPropio = &reloj;
    Ins("DP310", "RS-232");
    Ins("MIG-1", "RS-232");
    Puerto(2, "DP310", -1, "Durometro S=2 P=10");
    Puerto(5, "MIG-1", -1, "Mux");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 1, 2, "ALTO", 0);
    Secuencia(5, 7, 1, "DIAM", 0);
    Hoja();
    auto v = Carga();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto() && v->Comm[5]->EstaAbierto());

    // Inside the window (36001 s: 1 of every 10): the record starts at sequence 1 again.
    ctx.Tablas.Canal(2, 1).SecueActual = 1;
    reloj.t = 36001;
    ASSERT_TRUE(par.EscribeB("*T1/570, 12.5,13.5\r"));
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 2);
    QStringList sec;
    for (const QString& l : Lineas(*v, 2)) sec << l.mid(1, 5);
    EXPECT_EQ(sec, (QStringList{"01/01", "01/02"}));
    // Outside it nothing is taken.
    reloj.t = 36004.6;
    ASSERT_TRUE(par.EscribeB("*T1/570, 14\r"));
    // A whole record is read at once: nothing is left pending once it has come.
    QTest::qWait(300);
    ESPERA_QUE(!v->Proc().Lee->Pendiente(2));
    reloj.t = 36010;
    ASSERT_TRUE(par.EscribeB("*T1/570, 15\r"));
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 3);
    EXPECT_EQ(Valores(*v, 2), (QStringList{"12.5", "13.5", "15"}));

    // A multiplexer record whose status matches no group: one line, nothing filed; the next
    // record is read.
    ASSERT_TRUE(otro.EscribeB("AB1   2  1.5\rAB1   ;  2.5\r"));
    ESPERA_QUE(ctx.Tablas.Recibidas[5] == 1);
    const QStringList l = Lineas(*v, 5);
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], " Registro no leído de MIG-1: \"AB1   2  1.5\" (canal desconocido)");
    EXPECT_TRUE(l[1].startsWith(" 07/01 "));
    EXPECT_EQ(Valores(*v, 5).back(), "2.5");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

// ------------------------------------------------------------------ no reading is lost

namespace {

// The DIAM column of a sheet, in row order.
QStringList Diametros(const QString& ruta, const TavContexto& ctx) {
    ado::Connection c;
    c.Open(ConnStr(ctx.Cnx, kJet4, ruta));
    ado::Recordset rs;
    rs.Open("SELECT DIAM FROM Datos ORDER BY N", c);
    QStringList r;
    for (; !rs.Eof(); rs.MoveNext()) r << (rs.Value(0).isNull() ? "-" : QString::number(rs.Value(0).toDouble(), 'f', 3));
    return r;
}

// `n` records of 7 bytes, "dd.ddd\r", the k-th 10 + k/1000 (port `base` adds base to it).
QByteArray Rafaga(int n, int base = 0) {
    QByteArray b;
    for (int k = 0; k < n; ++k) b += QByteArray::number(10 + base + k / 1000.0, 'f', 3) + "\r";
    return b;
}

QStringList Esperados(int n, int base = 0) {
    QStringList r;
    for (int k = 0; k < n; ++k) r << QString::number(10 + base + k / 1000.0, 'f', 3);
    return r;
}

}  // namespace

TEST(PartePaquete, EachWholeRecordOfAnArrivalIsOneRecordAndTheRestAnother) {
    struct Caso {
        QByteArray d;
        int fin, binarios;
        QList<QByteArray> registros;
    } casos[] = {
        {"30.010\r\n30.020\r\n30.030\r\n", 13, 0, {"30.010\r\n", "30.020\r\n", "30.030\r\n"}},
        {"1\r2\r3", 13, 0, {"1\r", "2\r", "3"}},
        {"sin fin", 13, 0, {"sin fin"}},
        {"a\nb\n", 10, 0, {"a\n", "b\n"}},
        {"\r", 13, 0, {"\r"}},
        {QByteArray("\x01\x0d\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e", 18), 13, 12,
         {QByteArray("\x01\x0d\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08", 12), QByteArray("\x09\x0a\x0b\x0c\x0d\x0e", 6)}},
    };
    for (const Caso& c : casos) {
        const std::vector<QByteArray> r = PartePaquete(c.d, c.fin, c.binarios);
        EXPECT_EQ(QList<QByteArray>(r.begin(), r.end()), c.registros) << c.d.toStdString();
    }
}

TEST_F(Lectura, ABurstBeyondTheBufferGivesEveryReadingInOrder) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    QString hoja;
    auto v = Balanza(par, hoja, {{"INSBUFFE", 1024}});
    const QByteArray rafaga = Rafaga(200);
    ASSERT_EQ(rafaga.size(), 1400);
    ASSERT_TRUE(par.EscribeB(rafaga));
    ASSERT_TRUE(test::EsperaQue([&] { return ctx.Tablas.Grabadas[2] >= 200; }, 60000))
        << ctx.Tablas.Grabadas[2] << " " << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Diametros(hoja, ctx), Esperados(200));
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 200);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, TwentyPortsBurstingAtOnceLoseNothing) {
    std::vector<std::unique_ptr<test::ParPty>> pares;
    std::map<int, QString> mapa;
    for (int p = 1; p <= 20; ++p) {
        pares.push_back(std::make_unique<test::ParPty>());
        ASSERT_TRUE(pares.back()->Listo());
        mapa[p] = pares.back()->A();
    }
    Mapea(mapa);
    Ins("BAL", "RS-232");
    std::vector<QString> hojas(21);
    for (int p = 1; p <= 20; ++p) {
        const QString m = QString("M%1").arg(p);
        Puerto(p, "BAL", -1, "B" + QString::number(p));
        Secuencia(p, 1, 1, "DIAM", 0, {}, {}, m);
        hojas[size_t(p)] = Hoja(m);
    }
    auto v = Carga();
    for (int p = 1; p <= 20; ++p) ASSERT_TRUE(v->Comm[size_t(p)]->EstaAbierto()) << p;
    for (int p = 1; p <= 20; ++p) ASSERT_TRUE(pares[size_t(p - 1)]->EscribeB(Rafaga(60, p)));
    const auto todas = [&] {
        long n = 0;
        for (int p = 1; p <= 20; ++p) n += ctx.Tablas.Grabadas[size_t(p)];
        return n;
    };
    ASSERT_TRUE(test::EsperaQue([&] { return todas() >= 1200; }, 120000)) << todas();
    for (int p = 1; p <= 20; ++p) EXPECT_EQ(Diametros(hojas[size_t(p)], ctx), Esperados(60, p)) << p;
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, AJoinedTcpPacketGivesEachOfItsRecords) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Ins("RED", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", int(servidor.serverPort())}});
    Puerto(2, "RED", -1, "Red");
    Secuencia(2, 1, 1, "DIAM", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ESPERA_QUE(ctx.Tablas.Puerto[2].Abierto);
    QTcpSocket* s = nullptr;
    ESPERA_QUE((s = s ? s : servidor.nextPendingConnection()));
    s->write("30.010\r\n30.020\r\n30.030\r\n");
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 3);
    s->write("30.040");   // no end character: one record as it came
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 4);
    EXPECT_EQ(Diametros(hoja, ctx), (QStringList{"30.010", "30.020", "30.030", "30.040"}));
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, RefusedInputsEachTellTheirLineAndNumbersAreReadWhole) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 2, 1, "DIAM", 0, "LOTE", "A17");   // with an additional pair
    const QString hoja = Hoja();
    {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, hoja));
        c.Execute("ALTER TABLE Datos ADD [CUENTA] SMALLINT");
    }
    Secuencia(2, 3, 1, "CUENTA", 0);
    auto v = Carga();
    VatLee& l = *v->Proc().Lee;
    const QString sinNumero = ctx.TextoO(94, 43, "");
    const QString noCabe = ctx.TextoO(144, 43, "");
    ASSERT_FALSE(sinNumero.isEmpty());
    ASSERT_FALSE(noCabe.isEmpty());
    struct Caso {
        QString dato;
        QString fila;    // DIAM stored, "" none
        QString linea;   // the line after the reading's own, "" none
    } casos[] = {
        {"011E3", "1000.000", ""},
        {"012.5e-1x", "0.250", ""},
        {"011.2.3", "1.200", ""},
        {"01-7,25", "-7.250", ""},
        {"01" + QString(5000, '9'), "", noCabe},
        {"011e999", "", noCabe},
        {"02abc", "", sinNumero},          // the pair's success hides nothing
        {"0340000", "", noCabe},           // more than the column holds
        {"0312", "", ""},
    };
    long grabadas = 0;
    for (const Caso& c : casos) {
        const qsizetype antes = Lineas(*v, 2).size(), filas = Diametros(hoja, ctx).size();
        const long cuenta = ctx.Tablas.Grabadas[2];
        l.Procesa(2, {}, {}, c.dato);
        const QStringList x = Lineas(*v, 2);
        const QStringList d = Diametros(hoja, ctx);
        if (c.fila.isEmpty()) EXPECT_TRUE(d.size() == filas || d.back() == "-") << c.dato.left(20).toStdString();
        else EXPECT_EQ(d.back(), c.fila) << c.dato.left(20).toStdString();
        if (c.linea.isEmpty()) EXPECT_EQ(x.size(), antes + 1) << c.dato.left(20).toStdString();
        else {
            ASSERT_EQ(x.size(), antes + 2) << c.dato.left(20).toStdString();
            EXPECT_TRUE(x.back().contains(c.linea)) << x.back().toStdString();
        }
        grabadas += ctx.Tablas.Grabadas[2] - cuenta;
    }
    // The pair of channel 2 is recorded (1), DIAM of 1E3 ... -7,25 (4) and CUENTA 12 (1).
    EXPECT_EQ(grabadas, 6);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, AReadingWithoutAPlaceIsToldAndCountedNeverRecorded) {
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    VatLee& l = *v->Proc().Lee;
    // A sequence above 50.
    ctx.Tablas.Canal(2, 9).NumSecues = 60;
    ctx.Tablas.Canal(2, 9).SecueActual = 50;
    l.Procesa(2, {}, {}, "0977");
    EXPECT_TRUE(Lineas(*v, 2).back().startsWith(" 09/51 " + ctx.TextoO(142, 43, "?") + " 77"))
        << Lineas(*v, 2).back().toStdString();
    // A reading while the set-up rows are closed.
    ctx.RsConfi.Close();
    l.Procesa(2, {}, {}, "0178");
    EXPECT_TRUE(Lineas(*v, 2).back().startsWith(" 01/01 " + ctx.TextoO(143, 43, "?") + " 78"))
        << Lineas(*v, 2).back().toStdString();
    EXPECT_EQ(ctx.Tablas.Grabadas[2], 0);
    EXPECT_EQ(ctx.Tablas.Recibidas[2], 2);
    EXPECT_TRUE(Filas(hoja).isEmpty());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, ARecordThatNeverEndsIsCutAndThePortGoesOn) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    QString hoja;
    auto v = Balanza(par, hoja);
    // 10,000 characters with line feeds only, then a record with its end.
    QByteArray largo;
    while (largo.size() < 10000) largo += "10.146\n";
    ASSERT_TRUE(par.EscribeB(largo));
    const QString aviso = ctx.TextoO(140, 43, "?");
    ESPERA_QUE(Lineas(*v, 2).filter(aviso).size() == 2);
    ASSERT_TRUE(par.EscribeB("\r7.5\r"));
    ESPERA_QUE(ctx.Tablas.Grabadas[2] >= 1);
    // What was left of the long record (under 4096 characters) ends at the first end
    // character and is one reading; the next record is its own.
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 2);
    EXPECT_EQ(Diametros(hoja, ctx).back(), "7.500");
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Lectura, ABusySheetKeepsTheReadingsUntilItIsFree) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    QString hoja;
    auto v = Balanza(par, hoja);
    // Another writer holds the sheet's write lock past the busy timeout.
    auto otro = std::make_unique<ado::Connection>();
    otro->Open(ConnStr(ctx.Cnx, kJet4, hoja));
    otro->BeginTransEscritura();
    otro->Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR) VALUES (?, 1, 'OTRO')", {QDateTime::currentDateTime()});
    QObject guarda;   // goes before `otro`: a test that ends early cancels the release
    QTimer::singleShot(8000, &guarda, [&] {
        otro->CommitTrans();
        otro->Close();
    });
    ASSERT_TRUE(par.EscribeB(Rafaga(30)));
    const QString espera = ctx.TextoO(145, 43, "?");
    ESPERA_QUE(Lineas(*v, 2).filter(espera).size() >= 1);
    ASSERT_TRUE(test::EsperaQue([&] { return ctx.Tablas.Grabadas[2] == 30; }, 40000)) << ctx.Tablas.Grabadas[2];
    QStringList d = Diametros(hoja, ctx);
    ASSERT_EQ(d.size(), 31);
    EXPECT_EQ(d.front(), "-");   // the other writer's row
    d.removeFirst();
    EXPECT_EQ(d, Esperados(30));
    EXPECT_EQ(v->Proc().Lee->EnEspera(2), 0u);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

namespace {
// Scripted answers whose beep lets events run, as a box the operator has not closed yet.
struct UiQueEspera : InteraccionGuion {
    std::function<void()> AlBeep;
    void Beep() override {
        InteraccionGuion::Beep();
        if (auto f = std::exchange(AlBeep, nullptr)) f();
    }
};
}  // namespace

TEST_F(Lectura, AReadingThatArrivesWhileAnotherIsOpenWaitsForIt) {
    UiQueEspera espera;
    ctx.ui = &espera;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    Ins("RED", "TCP/IP", {{"INSRMTIP", "127.0.0.1"}, {"INSTCPPR", int(servidor.serverPort())}, {"INSTERMI", 59}});
    Puerto(2, "RED", -1, "Red");
    Secuencia(2, 1, 1, "DIAM", 0);
    Secuencia(2, 1, 2, "ALTO", 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ESPERA_QUE(ctx.Tablas.Puerto[2].Abierto);
    QTcpSocket* s = nullptr;
    ESPERA_QUE((s = s ? s : servidor.nextPendingConnection()));
    ConfSecueRec& c = ctx.Tablas.Secue(2, 1, 1);
    c.LInfC = 0, c.LSupC = 50;
    // While the first reading (outside its capture limits) holds its beep, the next one comes
    // and the poll ticks: neither is processed inside it.
    long dentro = -1;
    espera.AlBeep = [&] {
        s->write("12.5;");
        s->flush();
        // The socket raises no second event while its first one is handled.
        EXPECT_TRUE(test::EsperaQue([&] { return v->Proc().Lee->Pendiente(2) || v->Socket[2]->BytesRecibidos() > 0; }));
        v->Proc().Lee->Timer2_Timer();
        QTest::qWait(200);
        dentro = ctx.Tablas.Recibidas[2];
    };
    s->write("60;");
    ESPERA_QUE(ctx.Tablas.Grabadas[2] == 1);
    EXPECT_EQ(dentro, 1);
    // The second, afterwards, under its own sequence and set-up.
    const QStringList x = Lineas(*v, 2);
    ASSERT_EQ(x.size(), 2);
    EXPECT_TRUE(x[0].startsWith(" 01/01 ") && x[0].contains(" DIAM ") && x[0].endsWith(" ?")) << x[0].toStdString();
    EXPECT_TRUE(x[1].startsWith(" 01/02 ") && x[1].contains(" ALTO ") && x[1].contains("12.5")) << x[1].toStdString();
    EXPECT_EQ(Filas(hoja).size(), 1);
    EXPECT_EQ(Filas(hoja)[0].section(':', 3, 4), "-:12.5");
    EXPECT_TRUE(espera.Textos().isEmpty()) << espera.Textos().join("|").toStdString();
}

TEST_F(Lectura, ARowDatedAheadOfTheReadingBeyondItsWindowIsNotItsRow) {
    RelojFijo reloj;   // 10:00:00 today
    ctx.RelojPropio = &reloj;
    Puerto(2, "NADA", 0, "Dos");
    Secuencia(2, 1, 1, "DIAM", 60);
    Secuencia(2, 2, 1, "ALTO", 60);
    const QString hoja = Hoja();
    auto v = Carga();
    VatLee& l = *v->Proc().Lee;
    const QString hoy = QDate::currentDate().toString("yyyyMMdd");
    struct Caso {
        const char* hora;   // of the first reading, from a clock running fast
        int filas;
    } casos[] = {{"1002", 2}, {"1000", 1}};   // 2 min ahead: its own row; within 60 s: one row
    for (const Caso& c : casos) {
        ado::Connection x;
        x.Open(ConnStr(ctx.Cnx, kJet4, hoja));
        x.Execute("DELETE FROM Datos");
        x.Close();
        l.Procesa(2, hoy, c.hora, "0112");
        reloj.t += 1;
        l.Procesa(2, {}, {}, "0215");
        EXPECT_EQ(Filas(hoja).size(), c.filas) << c.hora << " " << Filas(hoja).join(" ").toStdString();
    }
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}
