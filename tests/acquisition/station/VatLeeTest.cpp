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
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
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
