// The Brevia customer profile over a real plant: labels typed into the keyboard box set a
// channel up and ask for its value, values go into their label's rows of a real sheet file,
// limits ask for a remark, derived characteristics follow and every value is spoken (to a
// player that records, on a clock that runs in no time).
#include "acquisition/station/Brevia.h"
#include "acquisition/station/Vat.h"
#include "acquisition/station/VatLee.h"
#include "acquisition/station/VatProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "core/instrument/PuertosInstalacion.h"
#include "platform/ado/Recordset.h"
#include "platform/ports/PuertoSerie.h"
#include "support/EsperaQue.h"
#include "support/ParPty.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <cmath>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

class RelojBrevia : public Reloj {
public:
    double SegundosDelDia() const override { return std::fmod(t, 86400); }
    QDateTime Ahora() const override { return QDateTime(dia, QTime(0, 0)).addMSecs(qint64(t * 1000)); }
    void Pausa(double s, bool) override { t += s; }
    QDate dia{2026, 5, 14};
    double t = 36000;
};

class Grabadora : public Reproductor {
public:
    void Cierra() override {}
    void Abre(const QString& ruta) override { abierto = QFileInfo(ruta).completeBaseName(); }
    void Toca() override { palabras << abierto; }
    QStringList palabras;
    QString abierto;
};

struct Perfil : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ctx.EnArranque = false;
        ctx.RelojPropio = &reloj;
        ctx.ReproductorPropio = &voz;
        ctx.Inst.PerfilCliente = "Brevia";
        ctx.Turnos.Filas = {{"1", 700, "07:00"}, {"2", 1500, "15:00"}, {"3", 2300, "23:00"}, {"1", 2400, "24:00"}};
        CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
        cat.Open(ctx.Cnx.StrCnxConf);
        tav.Open(ConnStr(ctx.Cnx, kJet4, Ruta("TavConf2012.mdb")));
        p.Escribe("Brevia/TABLA_SAP_PROCESO.TXT", test::Lineas({"\"SAP100\",\"P1\"", "\"SAP200\",\"P2\""}));
        p.Escribe("Brevia/PASOMAQUINA.TXT", test::Lineas({"\"L2\",\"F1\",3", "\"L3\",\"F1\",0", "\"L2\",\"F2\",2"}));
        Forzosa(false);
        for (const auto& [f, c] : {std::pair{"F1", "DIAM"}, {"F1", "ALTO"}, {"F1", "ASP"}, {"F1", "CONS"}, {"F1", "SAB"}})
            cat.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC) VALUES (?, ?)", {f, c});
        for (const char* f : {"F1", "F2"}) cat.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', ?)", {f});
        tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Uno', 'NADA', 0)");
    }
    // Item 166 of GRAFPARM.ZUL: the remark must be given.
    void Forzosa(bool si) {
        QStringList items;
        for (int i = 1; i <= 166; ++i) items << (i == 166 ? (si ? "-1" : "0") : "0");
        p.Escribe("ZUL/GRAFPARM.ZUL", test::Lineas(items));
    }
    // Channel c of port 1, sequence 1, with the three label characteristics.
    void Canal(int c, const QString& carac, const QStringList& adic = {"TARIMA", "CODIGO", "CADUC"}) {
        tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, ?, '')", {c});
        tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, EAdic1, "
                    "EAdic2, EAdic3, EAVal1, EAVal2, EAVal3, DTMP) VALUES (1, ?, 1, 'ANA', 'E1', 'F1', 'x', 'x', ?, ?, "
                    "?, ?, 'x', 'x', 'x', 60)",
                    {c, carac, adic.value(0), adic.value(1), adic.value(2)});
    }
    void Limites(const QString& carac, const QString& anali, const QString& limit, double linfn, double lsupn,
                 double linfe = -1000, double lsupe = 1000) {
        cat.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLINFE, CXPLSUPE, CXPLINFN, "
                    "CXPLSUPN, CXPLINFC, CXPLSUPC) VALUES ('L2', 'P1', ?, ?, ?, ?, ?, ?, ?, -5000, 5000)",
                    {carac, anali, limit, linfe, lsupe, linfn, lsupn});
    }
    QString Hoja(const QString& forma = "F1") {
        QDir().mkpath(Ruta(forma + "/L2"));
        const QString ruta = Ruta(forma + "/L2/P1.MDB");
        CreaModeloHoja(ruta);
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ruta));
        for (const char* d : {"[DIAM] DOUBLE", "[ALTO] DOUBLE", "[ASP] DOUBLE", "[CONS] TEXT(14)", "[SAB] TEXT(14)",
                              "[TARIMA] TEXT(14)", "[CODIGO] TEXT(30)", "[CADUC] TEXT(14)"})
            c.Execute(QString("ALTER TABLE Datos ADD ") + d);
        return ruta;
    }
    // Rows of a sheet as "columns..." joined by "|", nulls as "-".
    QStringList Filas(const QString& ruta, const QString& cols) {
        ado::Connection c;
        c.Open(ConnStr(ctx.Cnx, kJet4, ruta));
        ado::Recordset rs;
        rs.Open("SELECT " + cols + " FROM Datos ORDER BY N", c);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList f;
            for (int i = 0; i < rs.FieldCount(); ++i) f << (rs.Value(i).isNull() ? "-" : rs.Value(i).toString());
            r << f.join("|");
        }
        return r;
    }
    QStringList Fila(int c, const QString& cols) {
        ado::Recordset rs;
        rs.Open("SELECT " + cols + " FROM COMCONFI WHERE Puert = 1 AND Canal = ? AND Secue = 1", tav, {c});
        QStringList f;
        for (int i = 0; i < rs.FieldCount(); ++i) f << rs.Value(i).toString();
        return f;
    }
    std::unique_ptr<Vat> Carga() {
        auto v = std::make_unique<Vat>(ctx);
        v->Form_Load();
        return v;
    }
    // The channel and the label typed into the keyboard box, each closed with Enter.
    static void Teclea(Vat& v, const QString& canal, const QString& etiqueta) {
        for (const QString& t : {canal, etiqueta}) {
            v.txtKeyb->setText(t);
            v.txtKeyb_KeyPress();
        }
    }
    QStringList Entradas() const {
        QStringList r;
        for (const auto& m : ui.Mostrados)
            if (m.tipo == InteraccionGuion::Tipo::Entrada) r << m.titulo + "::" + m.texto;
        return r;
    }
    int Beeps() const {
        int n = 0;
        for (const auto& m : ui.Mostrados) n += m.tipo == InteraccionGuion::Tipo::Beep;
        return n;
    }

    RelojBrevia reloj;
    Grabadora voz;
    ado::Connection cat, tav;
};

const char* const kEtiqueta = "L2 0815 0311 SAP100";

}  // namespace

TEST_F(Perfil, ALabelSetsTheChannelUpAndItsExpiryTakesTheRightYear) {
    Canal(5, "DIAM");
    Limites("DIAM", "V", "B", 10, 20);
    auto v = Carga();
    EXPECT_EQ(v->height(), 9540 / 15);
    EXPECT_EQ(v->lblBarCode->text(), "Canal");
    v->txtKeyb->setText("5");
    v->txtKeyb_KeyPress();
    EXPECT_EQ(v->lblBarCode->text(), "Máquina Hora Caducidad(mmdd) Código");
    v->txtKeyb->setText(kEtiqueta);
    v->txtKeyb_KeyPress();   // channel 5 only sets up
    EXPECT_EQ(v->lblBarCode->text(), "Canal");
    EXPECT_EQ(Fila(5, "Maqui, Produ, Forma, EAVal1, EAVal2, EAVal3"),
              (QStringList{"L2", "P1", "F1", "L2 0815 031126", "SAP100", "031126"}));
    const ConfSecueRec& l = ctx.Tablas.Secue(1, 5, 1);
    EXPECT_EQ(l.LInfN, 10);
    EXPECT_EQ(l.LSupN, 20);
    EXPECT_TRUE(Entradas().isEmpty());

    // In November an expiry of January to March is of next year; an unknown code stays as it is.
    reloj.dia = QDate(2026, 11, 3);
    Teclea(*v, "5", "L2 0815 0311 ZZZ9");
    EXPECT_EQ(Fila(5, "Produ, EAVal1, EAVal3"), (QStringList{"ZZZ9", "L2 0815 031127", "031127"}));
    // Unknown CXP row: no limits.
    EXPECT_EQ(ctx.Tablas.Secue(1, 5, 1).LSupN, 99999999);
    // An expiry of another length is kept; a pallet text longer than its column is cut.
    Teclea(*v, "5", "L2 0815 03112026 SAP100");
    EXPECT_EQ(Fila(5, "EAVal1, EAVal3"), (QStringList{"L2 0815 031120", "03112026"}));

    // Two blanks only: the box, nothing changes.
    ui.Limpia();
    Teclea(*v, "5", "L2 0815 0311");
    EXPECT_EQ(ui.Textos(), (QStringList{"Lectura incorrecta \nL2 0815 0311"}));
    EXPECT_EQ(Fila(5, "Produ, EAVal3"), (QStringList{"P1", "03112026"}));

    // A channel beyond a 16-bit number: the label's error box.
    ui.Limpia();
    Teclea(*v, "99999999999", kEtiqueta);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. Configura.\n\nTAV2012\n6.- Overflow")) << ui.Textos()[0].toStdString();

    // Lower-case letters beep twice each and are dropped.
    ui.Limpia();
    v->txtKeyb->setText("5x");
    v->txtKeyb_KeyPress();
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(ui.Textos(),
              (QStringList{"Lectura Incorrecta\n5x\n\nSolo se permiten 0123456789 -ABCDEFGHIJKLMNOPQRSTUVWXYZ"}));
    EXPECT_EQ(v->lblBarCode->text(), "Máquina Hora Caducidad(mmdd) Código");
    EXPECT_EQ(v->Perfil().CanalLeido, "5");
}

TEST_F(Perfil, ANewLabelAddsTheMachineStepsRowsAndTheNextCharacteristicFillsThem) {
    Canal(1, "DIAM");
    Canal(2, "ALTO");
    Limites("DIAM", "V", "B", 10, 20);
    const QString hoja = Hoja();
    auto v = Carga();
    // Outside the control limits: the remark, on the first row only.
    ui.Escribe("25");
    ui.Escribe("PIEZA CAIDA");
    Teclea(*v, "1", kEtiqueta);
    const QStringList e = Entradas();
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0], "DIAM::Meta el dato de DIAM para\nMáquina \tL2\nProducto \tSAP100\nCaducidad \t031126\nTarima \t\tL2 "
                    "0815 031126");
    EXPECT_EQ(e[1].section("::", 1), "Valor Fuera de Límites.\nCaracterística: DIAM\nValor: 25\nLímites de Control: 10 - "
                                     "20\n\nObservación:");
    const QString cols = "FECHA, TURNO, OPERADOR, BITACORA, DIAM, ALTO, TARIMA, CODIGO, CADUC";
    QStringList f = Filas(hoja, cols);
    ASSERT_EQ(f.size(), 3);
    const QString fecha = QDateTime(QDate(2026, 5, 14), QTime(10, 0, 0)).toString(Qt::ISODate);
    EXPECT_TRUE(f[0].startsWith(fecha)) << f[0].toStdString();
    EXPECT_EQ(f[0].section('|', 1), "2|ANA|@DIAM PIEZA CAIDA|25|-|L2 0815 031126|SAP100|031126");
    EXPECT_EQ(f[1].section('|', 1), "2|ANA|-|25|-|L2 0815 031126|SAP100|031126");
    EXPECT_EQ(f[2], f[1]);
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 3);
    // The reading was spoken; the channel points at no label again.
    EXPECT_EQ(voz.palabras, (QStringList{"VEINTICINCO"}));
    EXPECT_EQ(Fila(1, "Forma, Maqui, Produ, EAVal1, EAVal2, EAVal3, Carac, Opera, EAdic1, DTMP"),
              (QStringList{"x", "x", "x", "x", "x", "x", "DIAM", "ANA", "TARIMA", "60"}));

    // The next characteristic of the label fills all three rows without a question.
    ui.Limpia();
    ui.Escribe("7.5");
    Teclea(*v, "2", kEtiqueta);
    f = Filas(hoja, "DIAM, ALTO");
    EXPECT_EQ(f, (QStringList{"25|7.5", "25|7.5", "25|7.5"}));
    EXPECT_EQ(Entradas().size(), 1);
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 6);
    // The label also went over to the product's other format F2, whose sheet is not there.
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Perfil, AValueTheLabelAlreadyHoldsAsksTheOperator) {
    Canal(1, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("12");
    Teclea(*v, "1", kEtiqueta);
    ASSERT_EQ(Filas(hoja, "DIAM").size(), 3);

    // Empty and other answers ask again; R marks the old rows and adds a new set.
    ui.Limpia();
    for (const char* a : {"13", "", "X", "reanalizar"}) ui.Escribe(a);
    Teclea(*v, "1", kEtiqueta);
    QStringList e = Entradas();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[1], "Etiqueta existente::TARIMA = L2 0815 031126\nCODIGO = SAP100\nCADUC = 031126\n\nYa existe el dato "
                    "DIAM = 12\nEl nuevo dato es 13\n\n¿(S)ustituir, (D)uplicar, (R)eanalizar o (I)gnorar?");
    EXPECT_EQ(e[2], e[1]);
    EXPECT_EQ(e[3], e[1]);
    EXPECT_EQ(Filas(hoja, "DIAM, BITACORA"), (QStringList{"12| @DIAM <RA> 13", "12| @DIAM <RA> 13", "12| @DIAM <RA> 13",
                                                          "13|-", "13|-", "13|-"}));
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 9);

    // I writes and shows nothing.
    ui.Limpia();
    ui.Escribe("14");
    ui.Escribe("i");
    Teclea(*v, "1", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "DIAM").size(), 6);
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 9);

    // S replaces the value in every row of the label, the older set included.
    ui.Escribe("15");
    ui.Escribe("S");
    Teclea(*v, "1", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "DIAM"), (QStringList(6, "15")));
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 15);
}

TEST_F(Perfil, AFillWritesOnlyTheRowsStillEmpty) {
    Canal(2, "ALTO");
    const QString hoja = Hoja();
    ado::Connection c;
    c.Open(ConnStr(ctx.Cnx, kJet4, hoja));
    // An older row of the label holds ALTO, the newest does not.
    for (const QVariant& alto : {QVariant(9.5), QVariant()})
        c.Execute("INSERT INTO Datos (FECHA, TURNO, OPERADOR, ALTO, TARIMA, CODIGO, CADUC) VALUES (?, 1, 'ANA', ?, "
                  "'L2 0815 031126', 'SAP100', '031126')",
                  {QDateTime(QDate(2026, 5, 14), QTime(9, 0)), alto});
    auto v = Carga();
    ui.Escribe("7");
    Teclea(*v, "2", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "ALTO"), (QStringList{"9.5", "7"}));
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 1);
}

TEST_F(Perfil, DerivedCharacteristicsFollowASPAndTheLabelIsReset) {
    Canal(1, " ASP ");
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("3");
    Teclea(*v, "1", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "ASP, CONS, SAB"), (QStringList(3, "3|A_C5Z|A_S5Z")));
    EXPECT_EQ(ctx.Tablas.Grabadas[1], 9);
    EXPECT_EQ(Fila(1, "Forma, Maqui, Produ, EAVal1, EAVal2, EAVal3, Carac, EAdic3"),
              (QStringList{"x", "x", "x", "x", "x", "x", " ASP ", "CADUC"}));

}

TEST_F(Perfil, LowerCaseASPMakesNoDerivedWrite) {
    Canal(2, "asp");
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("4");
    Teclea(*v, "2", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "ASP, CONS, SAB"), (QStringList(3, "4|-|-")));
}

TEST_F(Perfil, ALowerControlLimitAsksARemarkAndASpecialSampleStaysInItsFormat) {
    Forzosa(true);
    Canal(1, "DIAM");
    Limites("DIAM", "V", "I", 12, 20, 11, 30);
    const QString hoja = Hoja("F1");
    const QString otra = Hoja("F2");
    auto v = Carga();
    v->chkEspecial->setChecked(true);
    for (const char* a : {"11.5", "no", "MEDIDA REPETIDA"}) ui.Escribe(a);
    Teclea(*v, "1", kEtiqueta);
    const QStringList e = Entradas();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[1].section("::", 1), "Valor Fuera de Límites.\nCaracterística: DIAM\nValor: 11.5\nLímite de Control "
                                     "Mínimo: 12\n\nObservación:");
    EXPECT_EQ(e[2], e[1]);
    EXPECT_EQ(Filas(hoja, "BITACORA").value(0), "@DIAM <ME> MEDIDA REPETIDA");
    EXPECT_EQ(ui.Textos(), (QStringList{"La muestra es Especial y solo fue grabada en F1"}));
    EXPECT_TRUE(Filas(otra, "N").isEmpty());
    EXPECT_EQ(voz.palabras, (QStringList{"ONCE", "PUNTO", "CINCO"}));

    // Not special: the label goes over to F2 (machine step 2 there), without the value.
    v->chkEspecial->setChecked(false);
    ui.Limpia();
    ui.Escribe("13");
    Teclea(*v, "1", "L2 0816 0312 SAP100");
    EXPECT_EQ(Filas(otra, "DIAM, TARIMA, BITACORA"), (QStringList(2, "-|L2 0816 031226|-")));
    // Outside the specification limits: after the remark prompt, the critical box.
    ui.Limpia();
    ui.Escribe("31");
    Teclea(*v, "1", "L2 0817 0312 SAP100");
    EXPECT_TRUE(ui.Mostro("Límites de Especificación: 11 - 30")) << ui.Textos().join("|").toStdString();
}

TEST_F(Perfil, ASetUpWithoutLabelKeysIsRefusedByOneMonitorLine) {
    Canal(1, "DIAM", {});
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("12");
    Teclea(*v, "1", kEtiqueta);
    EXPECT_TRUE(Filas(hoja, "N").isEmpty());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
    EXPECT_TRUE(v->Text1[1]->toPlainText().contains(" 01/01 La secuencia no tiene características de etiqueta"));
}

TEST_F(Perfil, TheColourChannelReadsTheLastLineOfItsResultFile) {
    p.Escribe("CMC/resultado.txt", test::Lineas({"MUESTRA 1 0.80", "MUESTRA 2 1.25"}));
    ctx.Inst.ArchivoCMC = Ruta("CMC/resultado.txt");
    Canal(38, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    Teclea(*v, "38", kEtiqueta);
    EXPECT_EQ(ui.Textos().value(0), "Registro: MUESTRA 2 1.25\nValor CMC: 1.25");
    EXPECT_EQ(Filas(hoja, "DIAM"), (QStringList(3, "1.25")));
    // Without the file: the error box of the label, nothing more.
    ctx.Inst.ArchivoCMC = Ruta("CMC/no-existe.txt");
    ui.Limpia();
    Teclea(*v, "38", kEtiqueta);
    EXPECT_TRUE(ui.Textos().value(0).startsWith("Vat. Configura.\n\n")) << ui.Textos().join("|").toStdString();
}

TEST_F(Perfil, AMissingCustomerFileEndsTheLoadAndOtherProfilesRunNoneOfIt) {
    QFile::remove(Ruta("Brevia/PASOMAQUINA.TXT"));
    {
        Vat v(ctx);
        EXPECT_THROW(v.Form_Load(), FinEstacion);
        ASSERT_EQ(ui.Textos().size(), 1);
        EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. Form_Load.\n\n" + ctx.Cnx.DirConf +
                                              "Brevia/Tabla_SAP_Proceso. Leyendo ...\nTabla_SAP_Proceso. Leído.\n"
                                              "PasoMaquina. Leyendo ...\n"))
            << ui.Textos()[0].toStdString();
    }
    ui.Limpia();
    ctx.Inst.PerfilCliente.clear();
    Canal(1, "DIAM");
    tav.Execute("UPDATE COMCONFI SET Forma = 'F1', Maqui = 'L2', Produ = 'P1'");
    const QString hoja = Hoja();
    auto v = Carga();
    EXPECT_EQ(v->height(), 8745 / 15);
    Teclea(*v, "1", kEtiqueta);   // the box does nothing
    v->Proc().Lee->Procesa(1, {}, {}, "0125");
    EXPECT_EQ(Filas(hoja, "DIAM, TARIMA"), (QStringList{"25|x"}));
    EXPECT_EQ(Fila(1, "Forma"), (QStringList{"F1"}));
    EXPECT_TRUE(voz.palabras.isEmpty());
    EXPECT_TRUE(ui.Textos().isEmpty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Perfil, TheSpokenValueKeepsItsSignAndADecimalComma) {
    Canal(1, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("-12,5");
    Teclea(*v, "1", kEtiqueta);
    EXPECT_EQ(Filas(hoja, "DIAM"), (QStringList(3, "-12.5")));
    EXPECT_EQ(voz.palabras, (QStringList{"MENOS", "DOCE", "PUNTO", "CINCO"}));
    // A value without a number is not stored in a numeric column (one monitor line) and is
    // spoken as CERO.
    voz.palabras.clear();
    ui.Escribe("ABC");
    Teclea(*v, "1", "L2 0815 0312 SAP100");
    EXPECT_EQ(Filas(hoja, "DIAM").size(), 3);
    EXPECT_TRUE(v->Text1[1]->toPlainText().contains(" 01/01 Valor sin número, no se graba: ABC"));
    EXPECT_EQ(voz.palabras, (QStringList{"CERO"}));
}

TEST_F(Perfil, WithoutALabelConditionTheWriterFillsTheNewestRowInItsWindow) {
    const QString hoja = Hoja();
    auto v = Carga();
    Brevia& b = v->Perfil();
    EscrituraBrevia w{"F1", "L2", "P1", {}, {}, "ANA", "DIAM", "4.5", {"TARIMA", "", ""}, {"T1", "", ""}, 60};
    QString bitaco = "NOTA";
    int code = -1;
    long cuenta = 0;
    b.GrabaKSTRBrevia(w, bitaco, {}, code, cuenta);
    // A new row with the logbook text; the time-window write keeps the text.
    EXPECT_EQ(bitaco, "NOTA");
    w.Carac = "ALTO";
    w.Valor = "2";
    b.GrabaKSTRBrevia(w, bitaco, {}, code, cuenta);   // fills the same row, logbook untouched
    EXPECT_EQ(Filas(hoja, "DIAM, ALTO, TARIMA, BITACORA"), (QStringList{"4.5|2|T1|@DIAM NOTA"}));
    reloj.t += 61;
    w.Carac = "DIAM";
    b.GrabaKSTRBrevia(w, bitaco, {}, code, cuenta);   // older than the window: a new row
    EXPECT_EQ(Filas(hoja, "DIAM").size(), 2);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cuenta, 3);
    // An unknown column: the writer's box, code 6, nothing written.
    w.Carac = "NOEXISTE";
    b.GrabaKSTRBrevia(w, bitaco, {}, code, cuenta);
    EXPECT_EQ(code, 6);
    ASSERT_EQ(ui.Textos().size(), 1);
    EXPECT_TRUE(ui.Textos()[0].startsWith("Vat. GrabaKSTRBrevia (F1, L2, P1)\n")) << ui.Textos()[0].toStdString();
    EXPECT_EQ(cuenta, 3);
    // A machine folder missing: its code, no box.
    w.Maqui = "L9";
    b.GrabaKSTRBrevia(w, bitaco, {}, code, cuenta);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(ui.Textos().size(), 1);
}

namespace {
// Answers the value box only after an instrument has sent a reading meanwhile.
class UiConLectura : public InteraccionGuion {
public:
    ResultadoEntrada Entrada(const SolicitudEntrada& s) override {
        if (alPreguntar) std::exchange(alPreguntar, nullptr)();
        return InteraccionGuion::Entrada(s);
    }
    std::function<void()> alPreguntar;
};
}  // namespace

TEST(PerfilPuertos, ReadingsWaitInTheirPortWhileALabelIsApplied) {
    test::ParPty par;
    ASSERT_TRUE(par.Listo());
    UiConLectura ui;
    test::PlantaEstacion planta;
    TavContexto& ctx = planta.ctx;
    ctx.ui = &ui;
    ctx.EnArranque = false;
    ctx.Inst.PerfilCliente = "Brevia";
    ctx.Turnos.Filas = {{"1", 2400, "24:00"}};
    Grabadora voz;
    ctx.ReproductorPropio = &voz;
    planta.p.Escribe("Brevia/TABLA_SAP_PROCESO.TXT", test::Lineas({"\"SAP100\",\"P1\""}));
    planta.p.Escribe("Brevia/PASOMAQUINA.TXT", test::Lineas({"\"L2\",\"F1\",1"}));
    InstalacionRec r;
    r.PuertosSerie[2] = par.A();
    AplicaPuertosSerie(r);
    CreaBaseAdquisicion(planta.Ruta("TavConf2012.mdb"), "");
    {
        ado::Connection cat, tav;
        cat.Open(ctx.Cnx.StrCnxConf);
        cat.Execute("INSERT INTO INS (INSCLAVE, INSTIPOC, INSBAUDI, INSPARID, INSBDATO, INSBPARO, INSTERMI) VALUES "
                    "('BAL', 'RS-232', '9600', 'N', '8', '1', '13')");
        tav.Open(ConnStr(ctx.Cnx, kJet4, planta.Ruta("TavConf2012.mdb")));
        tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Uno', 'NADA', 0), "
                    "(2, 'Dos', 'BAL', -1)");
        tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, 1, ''), (2, 1, '')");
        tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Forma, Maqui, Produ, Carac, EAdic1, "
                    "EAVal1, DTMP) VALUES (1, 1, 1, 'ANA', 'E1', 'F1', 'x', 'x', 'DIAM', 'TARIMA', 'x', 60), "
                    "(2, 1, 1, 'ANA', 'E1', 'F9', 'x', 'x', 'ALTO', 'TARIMA', 'x', 60)");
    }
    auto v = std::make_unique<Vat>(ctx);
    v->Form_Load();
    ASSERT_TRUE(v->Comm[2]->EstaAbierto());
    v->SSTab1->setCurrentIndex(0);
    bool esperaba = false;
    ui.alPreguntar = [&] {
        ASSERT_TRUE(par.EscribeB("3\r"));
        ASSERT_TRUE(test::EsperaQue([&] { return v->Proc().Lee->Pendiente(2); }));
        QTest::qWait(300);   // a few retries of the port, still held
        esperaba = ctx.Tablas.Recibidas[2] == 0;
    };
    ui.Escribe("12");
    for (const char* t : {"1", kEtiqueta}) {
        v->txtKeyb->setText(t);
        v->txtKeyb_KeyPress();
    }
    EXPECT_TRUE(esperaba);
    EXPECT_EQ(ctx.Tablas.Recibidas[1], 1);
    // Once the label's reading is done, the port's reading follows.
    ESPERA_QUE(ctx.Tablas.Recibidas[2] == 1);
    AplicaPuertosSerie(InstalacionRec{});
}

TEST_F(Perfil, ATextValueIsUpperCasedAndOnlyAnRAsksForARemark) {
    Canal(1, "CONS");
    Limites("CONS", "D", "B", 0, 0);
    const QString hoja = Hoja();
    auto v = Carga();
    ui.Escribe("r");
    ui.Escribe("REPETIR");
    Teclea(*v, "1", kEtiqueta);
    ASSERT_EQ(Entradas().size(), 2);
    EXPECT_EQ(Entradas()[1].section("::", 1), "Valor Fuera de Límites.\nCaracterística: CONS\nValor: r\n\n\nObservación:");
    ui.Limpia();
    ui.Escribe("a");
    Teclea(*v, "1", "L2 0815 0312 SAP100");
    EXPECT_EQ(Entradas().size(), 1);
    EXPECT_EQ(Filas(hoja, "CONS, BITACORA"), (QStringList{"R|@CONS REPETIR", "R|-", "R|-", "A|-", "A|-", "A|-"}));
}

TEST_F(Perfil, ADatedReadingIsRecordedAtItsInstrumentsTime) {
    Canal(1, "DIAM");
    const QString hoja = Hoja();
    auto v = Carga();
    Teclea(*v, "1", kEtiqueta);   // no value typed: the channel waits for its instrument
    ASSERT_TRUE(Filas(hoja, "N").isEmpty());
    v->Proc().Lee->Procesa(1, "20260102", "0930", "0112.5");
    const QStringList f = Filas(hoja, "FECHA, DIAM");
    ASSERT_FALSE(f.isEmpty());
    // The label's rows (its machine's three steps) at the instrument's time, not the clock's.
    EXPECT_EQ(f.size(), 3);
    for (const QString& x : f)
        EXPECT_TRUE(x.startsWith("2026-01-02T09:30:00") && x.endsWith("|12.5")) << x.toStdString();
}
