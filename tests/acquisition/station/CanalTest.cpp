// The channel set-up editor offscreen over a real plant: the tree and the page from the
// station's record sets, the pick lists from a small catalog, the save with the plant rules
// of the customer profiles and the operator question, and the deletion, as the station window
// opens it.
#include "acquisition/station/Canal.h"
#include "acquisition/station/Vat.h"
#include "acquisition/station/VatProc.h"
#include "acquisition/ApoyoEstacion.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/ApoyoGrid.h"
#include "support/EsperaQue.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct Editor : ::testing::Test, test::PlantaEstacion {
    void SetUp() override {
        ctx.EnArranque = false;
        CreaBaseAdquisicion(Ruta("TavConf2012.mdb"), "");
        cat.Open(ctx.Cnx.StrCnxConf);
        tav.Open(ConnStr(ctx.Cnx, kJet4, Ruta("TavConf2012.mdb")));
    }

    void Secuencia(int p, int c, int s, const QString& opera = {}, const QString& carac = {}) {
        tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Carac) VALUES (?, ?, ?, ?, ?)",
                    {p, c, s, opera, carac});
    }
    void Carga() {
        vat = std::make_unique<VatProc>(ctx);
        ASSERT_TRUE(vat->IniArch());
        vat->IniSecue();
    }
    std::unique_ptr<Canal> Abre(int p) {
        auto w = std::make_unique<Canal>(ctx, *vat, p);
        w->Form_Load();
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    static void Foco(QWidget* w) {
        w->setFocus();
        QCoreApplication::processEvents();
    }
    QStringList Tav(const QString& sql) {
        ado::Recordset rs;
        rs.Open(sql, tav);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fila;
            for (int i = 0; i < rs.FieldCount(); ++i) fila << rs.Value(i).toString();
            r << fila.join("|");
        }
        return r;
    }
    int Filas(const QString& tabla) { return Tav("SELECT count(*) FROM " + tabla).value(0).toInt(); }
    // The keys the pick grid lists, in order.
    static QStringList Claves(Canal& w) {
        QStringList r;
        FuenteRecordset& f = w.Data1.Fuente();
        f.TraeTodo();
        for (int i = 0; i < f.Filas(); ++i) r << f.Valor(i, 0).toString();
        return r;
    }
    static void ClicFila(Canal& w, int fila) {
        auto* p = w.DBGrid1->findChild<QTableView*>("Panel0");
        ASSERT_NE(p, nullptr);
        QTest::mouseClick(p->viewport(), Qt::LeftButton, {}, p->visualRect(p->model()->index(fila, 0)).center());
    }
    // Runs `f` on the editor once the station window has shown it modally.
    static void EnElEditor(std::function<void(Canal&)> f) {
        auto* t = new QTimer;
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, [t, f] {
            if (auto* c = qobject_cast<Canal*>(QApplication::activeModalWidget())) {
                t->stop();
                t->deleteLater();
                f(*c);
            }
        });
        t->start();
    }
    // A small catalog: users, their stations, machines (with "***"), products, a format.
    void Catalogo() {
        for (auto [k, d] : {std::pair{"ADMIN", "Administración"}, {"ANA", "Ana Pérez"}, {"BETO", "Beto Gil"}})
            cat.Execute("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES (?, ?)", {k, QString::fromUtf8(d)});
        cat.Execute("INSERT INTO EST (ESTCLAVE, ESTDESC1) VALUES ('E1', 'Línea uno'), ('E2', 'Línea dos')");
        cat.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('ANA', 'E1'), ('ANA', 'E2'), ('BETO', 'E2')");
        cat.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1) VALUES ('M1', 'Prensa'), ('M2', 'Torno')");
        cat.Execute("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', '***'), ('E1', 'M1'), ('E1', 'M2')");
        cat.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1) VALUES ('***', 'Todos'), ('P1', 'Tapa'), ('P2', 'Frasco')");
        cat.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', '***'), ('M1', 'P2'), ('M1', 'P1')");
        cat.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1) VALUES ('F1', 'Envasado')");
        cat.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')");
        cat.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1) VALUES ('PESO', 'Peso'), ('LOTE', 'Lote'), ('CAJA', 'Caja')");
        cat.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', 'PESO', 2), ('F1', 'LOTE', 1), "
                    "('F1', 'CAJA', 3)");
        cat.Execute("INSERT INTO INS (INSCLAVE, INSDESCR, INSTIPOC) VALUES ('BAL', 'Balanza de mesa', 'RS-232')");
    }

    ado::Connection cat, tav;
    std::unique_ptr<VatProc> vat;
};

QStringList Nodos(QTreeWidgetItem* n) {
    QStringList r{n->text(0)};
    for (int i = 0; i < n->childCount(); ++i)
        for (const QString& s : Nodos(n->child(i))) r << "  " + s;
    return r;
}

}  // namespace

TEST_F(Editor, TheTreeListsThePortsChannelsAndSequencesAndANodeShowsItsSequence) {
    Secuencia(1, 3, 1, "TRES1");
    Secuencia(1, 3, 2, "TRES2");
    Secuencia(1, 5, 1, "CINCO");
    Secuencia(1, 12, 3, "DOCE");
    Secuencia(2, 1, 1, "OTRO");
    Carga();
    auto w = Abre(1);
    ASSERT_EQ(w->Tree->topLevelItemCount(), 1);
    EXPECT_EQ(Nodos(w->Tree->topLevelItem(0)),
              (QStringList{"Canales", "  Canal 3", "    Secue 3 - 1", "    Secue 3 - 2", "  Canal 5", "    Secue 5 - 1",
                           "  Canal 12", "    Secue 12 - 3"}));
    EXPECT_EQ(w->txtCanal->text(), "1");
    EXPECT_EQ(w->txtSecue->text(), "1");

    // A click on the node of channel 12, sequence 3 shows it.
    w->Tree->topLevelItem(0)->child(2)->setExpanded(true);
    QTreeWidgetItem* doce = w->Tree->topLevelItem(0)->child(2)->child(0);
    QTest::mouseClick(w->Tree->viewport(), Qt::LeftButton, {}, w->Tree->visualItemRect(doce).center());
    EXPECT_EQ(w->txtCanal->text(), "12");
    EXPECT_EQ(w->txtSecue->text(), "3");
    EXPECT_EQ(w->txtOpera->text(), "DOCE");
    w->Tree_EligeNodo("Secue 3 - 2");
    EXPECT_EQ(w->txtOpera->text(), "TRES2");

    // The root and the channel nodes, and a channel that reads 0 or no number, change nothing.
    for (const QString nodo : {"Canales", "Canal 5"}) {
        w->Tree_EligeNodo(nodo);
        EXPECT_EQ(w->txtCanal->text(), "3");
    }
    for (const QString canal : {"0", "A", "", "-1"}) {
        w->txtCanal->setText(canal);
        EXPECT_EQ(w->txtOpera->text(), "TRES2") << canal.toStdString();
    }
    EXPECT_TRUE(ctx.RsConfi.Filter().isEmpty());
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Editor, APageShowsPortChannelAndSequenceAndAMissingSequenceEmptiesOnlyItsFields) {
    tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex) VALUES (1, 'Calibre', 'BAL'), (2, NULL, 'NADA')");
    tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, 1, 'Diámetro')");
    tav.Execute("INSERT INTO COMCONFI (Puert, Canal, Secue, Opera, Estac, Maqui, Produ, Forma, Carac, EAdic1, EAVal1, "
                "EAdic2, EAVal2) VALUES (1, 1, 1, 'ANA', 'E1', 'M1', 'P1', 'F1', 'PESO', 'LOTE', 'A17', NULL, NULL)");
    Secuencia(1, 1, 9, "BETO");
    Carga();
    auto w = Abre(1);
    EXPECT_EQ(w->windowTitle(), ctx.Lang.T(26, 43) + " COM1");
    EXPECT_EQ(w->lblCampo[clave::Opera]->text(), ctx.Lang.T(16, 0));
    EXPECT_EQ(w->cmdAceptar->text(), ctx.Lang.T(22, 0));
    EXPECT_EQ(w->txtPuerto->text(), "Calibre");
    EXPECT_EQ(w->txtConex->text(), "BAL");
    EXPECT_EQ(w->txtDescr->text(), "Diámetro");
    EXPECT_EQ(w->Label2->text(), "/ 2");
    EXPECT_EQ(w->Pagina().Clave, (std::array<QString, 6>{"ANA", "E1", "M1", "P1", "F1", "PESO"}));
    EXPECT_EQ(w->txtEAdic[0]->text() + w->txtEAVal[0]->text() + w->txtEAdic[1]->text(), "LOTEA17");
    EXPECT_TRUE(w->DBGrid1->isHidden());

    // The limits are the widths of the set-up columns.
    EXPECT_EQ(w->txtPuerto->maxLength(), 40);
    EXPECT_EQ(w->txtDescr->maxLength(), 30);
    EXPECT_EQ(w->txtCanal->maxLength(), 2);
    EXPECT_EQ(w->txtEstac->maxLength(), 4);
    EXPECT_EQ(w->txtProdu->maxLength(), 16);
    EXPECT_EQ(w->txtEAdic[2]->maxLength(), 8);
    EXPECT_EQ(w->txtEAVal[2]->maxLength(), 14);

    // Sequence 2 (the renumbered 9) and a sequence without a row.
    w->txtSecue->setText("2");
    EXPECT_EQ(w->txtOpera->text(), "BETO");
    w->txtSecue->setText("7");
    const PaginaCanal p = w->Pagina();
    EXPECT_EQ(p.Clave, (std::array<QString, 6>{}));
    EXPECT_EQ(p.EAdic, (std::array<QString, 3>{}));
    EXPECT_EQ(p.EAVal, (std::array<QString, 3>{}));
    EXPECT_EQ(p.Puerto + "|" + p.Conex + "|" + p.Descr, "Calibre|BAL|Diámetro");
    EXPECT_EQ(w->Proc().OperaAnterior(), "");

    // A port without rows: the root alone, channel 1 and sequence 1 on an empty page.
    auto otro = Abre(4);
    EXPECT_EQ(Nodos(otro->Tree->topLevelItem(0)), QStringList{"Canales"});
    EXPECT_EQ(otro->txtPuerto->text() + otro->txtConex->text() + otro->txtOpera->text(), "");
    EXPECT_EQ(otro->Label2->text(), "/ 0");
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Editor, PickListsOfferTheRowsOfTheFieldAboveAndTakeARowAsTheUserMovesOrClicks) {
    Catalogo();
    Carga();
    auto w = Abre(1);
    w->txtOpera->setText("ana ");
    Foco(w->txtOpera);
    EXPECT_EQ(w->SeccionActiva, "USU");
    EXPECT_FALSE(w->DBGrid1->isHidden());
    EXPECT_EQ(Claves(*w), (QStringList{"ADMIN", "ANA", "BETO"}));
    EXPECT_EQ(w->lblD1->text(), ctx.Lang.T(20, 43) + ":");
    EXPECT_EQ(w->DBGrid1->Col(0).Titulo(), ctx.Lang.T(8, 44));
    // The list stands on the typed key and takes it with its description.
    EXPECT_EQ(w->DBGrid1->Fila(), 1);
    EXPECT_EQ(w->txtOpera->text(), "ANA");
    EXPECT_EQ(w->lblOpera->text(), "Ana Pérez");
    // Arrow keys in the list change the operator and its label at each row.
    Foco(w->DBGrid1);
    test::Pulsa(w->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(w->txtOpera->text() + "|" + w->lblOpera->text(), "BETO|Beto Gil");
    test::Pulsa(w->DBGrid1, Qt::Key_Up);
    test::Pulsa(w->DBGrid1, Qt::Key_Up);
    EXPECT_EQ(w->txtOpera->text() + "|" + w->lblOpera->text(), "ADMIN|Administración");

    // Each list follows the field above it; "***" is never offered.
    struct Caso {
        QLineEdit* campo;
        QString arriba, seccion;
        QStringList claves;
    };
    w->txtOpera->setText("ANA");
    w->txtEstac->setText("E1");
    w->txtMaqui->setText("M1");
    w->txtProdu->setText("P1");
    w->txtForma->setText("F1 ");
    for (const Caso& c : {Caso{w->txtEstac, "ANA", "EXU", {"E1", "E2"}}, Caso{w->txtMaqui, "E1", "MXE", {"M1", "M2"}},
                          Caso{w->txtProdu, "M1", "PXM", {"P1", "P2"}}, Caso{w->txtForma, "P1", "FXP", {"F1"}},
                          Caso{w->txtCarac, "F1", "CXF", {"LOTE", "PESO", "CAJA"}},
                          Caso{w->txtEAdic[0], "F1", "ADI1", {"CAJA", "LOTE", "PESO"}}}) {
        Foco(w->txtCanal);
        Foco(c.campo);
        EXPECT_EQ(w->SeccionActiva, c.seccion);
        EXPECT_EQ(Claves(*w), c.claves) << c.seccion.toStdString();
        EXPECT_TRUE(w->lblD1->text().contains(" " + c.arriba + ":")) << w->lblD1->text().toStdString();
    }
    EXPECT_EQ(w->lblDesc[clave::Estac]->text(), "Línea uno");
    EXPECT_EQ(w->lblDesc[clave::Forma]->text(), "Envasado");

    // An additional characteristic changes only on a click, to the key padded to its width.
    Foco(w->DBGrid1);
    test::Pulsa(w->DBGrid1, Qt::Key_Down);
    EXPECT_EQ(w->txtEAdic[0]->text(), "");
    ClicFila(*w, 1);
    EXPECT_EQ(w->txtEAdic[0]->text(), "LOTE    ");

    // The channel field hides the list.
    Foco(w->txtCanal);
    EXPECT_EQ(w->SeccionActiva, "CANAL");
    EXPECT_TRUE(w->DBGrid1->isHidden());

    // A quote or a pattern typed breaks no query: "%" matches every user.
    for (auto [texto, claves] : {std::pair{QString("O'H"), QStringList{}}, {QString("%"), {"E1", "E2", "E2"}},
                                 {QString("A_A"), {"E1", "E2"}}}) {
        w->txtOpera->setText(texto);
        Foco(w->txtCanal);
        Foco(w->txtEstac);
        EXPECT_EQ(Claves(*w), claves) << texto.toStdString();
    }
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();

    // A list that cannot be read is told, naming its field.
    cat.Execute("DROP TABLE EXU");
    Foco(w->txtCanal);
    Foco(w->txtEstac);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Canal. txtEstac_GotFocus.\n\n")) << ui.Mostrados[0].texto.toStdString();
}

TEST_F(Editor, ASaveStoresThePickedConnectionKeyAloneAndTwiceLeavesOneRowEach) {
    Catalogo();
    Carga();
    for (int vez = 0; vez < 2; ++vez) {
        auto w = Abre(2);
        // A change of channel or sequence loads the page: they come first.
        w->txtCanal->setText("3");
        w->txtSecue->setText("1");
        Foco(w->txtConex);
        EXPECT_EQ(w->SeccionActiva, "CNX");
        EXPECT_EQ(w->DBGrid1->Col(0).Titulo(), ctx.Lang.T(1, 61) + " (8)");
        EXPECT_EQ(w->DBGrid1->Col(0).LimiteCaracteres(), 8);
        EXPECT_EQ(w->DBGrid1->Col(1).Titulo(), ctx.Lang.T(2, 61) + " (40)");
        EXPECT_FALSE(w->DBGrid1->PermiteEditar());   // the catalog is not written
        ClicFila(*w, 0);
        EXPECT_EQ(w->txtConex->text(), "BAL     : Balanza de mesa");
        w->txtPuerto->setText(" Mesa ");
        w->txtDescr->setText(" Alto ");
        w->txtOpera->setText(" ANA ");
        w->txtEAdic[0]->setText("LOTE    ");
        w->txtEAVal[0]->setText(" x ");
        QTest::mouseClick(w->cmdAceptar, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Accepted);
    }
    EXPECT_EQ(Tav("SELECT Puert, Descr, Conex FROM COMPUERTOS"), QStringList{"2|Mesa|BAL     "});
    EXPECT_EQ(Tav("SELECT Puert, Canal, Descr FROM COMCANALES"), QStringList{"2|3| Alto "});
    EXPECT_EQ(Tav("SELECT Puert, Canal, Secue, Opera, Estac, EAdic1, EAVal1 FROM COMCONFI"),
              QStringList{"2|3|1|ANA||LOTE| x "});
    EXPECT_EQ(ctx.Tablas.Puerto[2].Descr, "Mesa");
    EXPECT_EQ(ctx.Tablas.Puerto[2].Conex, "BAL");
    // The station's record sets were reopened on what was stored.
    EXPECT_EQ(ctx.RsConfi.RecordCount(), 1);
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();

    // A connection typed by hand is stored as typed, cut to the column.
    CanalProc proc(ctx, *vat, 2);
    PaginaCanal p;
    ASSERT_TRUE(proc.ActPant(3, 1, p));
    p.Canal = "3";
    p.Secue = "1";
    p.Conex = "TIMER de pruebas";
    EXPECT_EQ(proc.Graba(p), Grabacion::Grabada);
    EXPECT_EQ(Tav("SELECT Conex FROM COMPUERTOS"), QStringList{"TIMER de"});
}

TEST_F(Editor, TheCorvenaRulesStopTheSaveWithTheirWarningAndCorrectTheField) {
    Carga();
    struct Caso {
        QString perfil, canal, secue, estac, carac, adic1, adic2;
        QString aviso, campo, corregido;   // campo: "estac", "carac", "adic1", "adic2"
    };
    const QString tarsel = "Corvena Tarsel", quimbalto = "Corvena Quimbalto";
    const Caso casos[] = {
        {tarsel, "2", "1", "U4", "PESO", "LOTE", "FECHAET", "La estación esperada en este canal es la U1", "estac", "U1"},
        {tarsel, "2", "3", "U1", "PESO", "LOTE", "FECHAET", "Solo se aceptan las secuencias 1 ó 2", "", ""},
        {tarsel, "2", "1", "U1  ", "peso", "LOTE", "FECHAET", "La característica de la secuencia 1 debe ser PESO", "carac",
         "PESO"},
        {tarsel, "15", "1", "ST", "PESO", "lote", "FECHAET",
         "La primera característica adicional de la secuencia 1 debe ser LOTE", "adic1", "LOTE"},
        {tarsel, "1", "1", "U6", "PESO", "LOTE", "", "La segunda característica adicional de la secuencia 1 debe ser FECHAET",
         "adic2", "FECHAET"},
        {tarsel, "3", "2", "U4", "PESO", "", "", "La característica de la secuencia 2 debe ser CAJA", "carac", "CAJA"},
        {tarsel, "6", "1", "", "PESO", "LOTE", "FECHAET", "El canal 6 está reservado para la Base de Radio", "", ""},
        {tarsel, "5", "1", "", "PESO", "LOTE", "FECHAET", "Solo se aceptan los canales 1, 2, 3, 4, 7, 8, 13, 14 y 15", "",
         ""},
        {quimbalto, "2", "1", "U1", "PESO", "LOTE", "FECHAET", "Solo se aceptan los canales 10 al 14", "", ""},
        {quimbalto, "10", "2", "VL", "CAJA", "LOTE", "",
         "La primera característica adicional de la secuencia 2 debe ser LORIGEN", "adic1", "LORIGEN"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aviso.toStdString());
        ctx.Inst.PerfilCliente = c.perfil;
        ui.Limpia();
        CanalProc proc(ctx, *vat, 1);
        PaginaCanal p;
        p.Canal = c.canal;
        p.Secue = c.secue;
        p.Clave[clave::Estac] = c.estac;
        p.Clave[clave::Carac] = c.carac;
        p.EAdic = {c.adic1, c.adic2, ""};
        EXPECT_EQ(proc.Graba(p), Grabacion::Detenida);
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        EXPECT_EQ(ui.Mostrados[0].texto, c.aviso);
        EXPECT_EQ(ui.Mostrados[0].titulo, c.perfil);
        EXPECT_EQ(ui.Mostrados[0].estilo, mb::OK | mb::Exclamation);
        const std::map<QString, QString> campos = {{"estac", p.Clave[clave::Estac]}, {"carac", p.Clave[clave::Carac]},
                                                   {"adic1", p.EAdic[0]}, {"adic2", p.EAdic[1]}};
        if (!c.campo.isEmpty()) {
            EXPECT_EQ(campos.at(c.campo), c.corregido);
        }
        EXPECT_EQ(Filas("COMPUERTOS") + Filas("COMCANALES") + Filas("COMCONFI"), 0);
        // With the field corrected, a second click stores (when the field was the only fault).
        if (c.campo == "estac") {
            ui.Limpia();
            EXPECT_EQ(proc.Graba(p), Grabacion::Grabada);
            EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
            EXPECT_EQ(Tav("SELECT Canal, Secue, Estac FROM COMCONFI"), QStringList{"2|1|U1"});
            tav.Execute("DELETE FROM COMCONFI");
            tav.Execute("DELETE FROM COMCANALES");
            tav.Execute("DELETE FROM COMPUERTOS");
            ASSERT_TRUE(vat->IniArch());
        }
    }
}

TEST_F(Editor, BreviaAsksWhenTheOperatorChangedAndYesGivesItToEverySequence) {
    ctx.Inst.PerfilCliente = "Brevia";
    Secuencia(1, 1, 1, "ANA");
    Secuencia(1, 2, 1, "ANA");
    Secuencia(3, 1, 1, "BETO");
    Carga();
    const QString pregunta = "El Operador cambió. ¿Desea cambiarlo en el resto de conexiones y canales?";
    const auto graba = [&](int c, int s, const QString& opera) {
        CanalProc proc(ctx, *vat, 1);
        PaginaCanal p;
        EXPECT_TRUE(proc.ActPant(c, s, p));
        p.Canal = QString::number(c);
        p.Secue = QString::number(s);
        p.Clave[clave::Opera] = opera;
        return proc.Graba(p);
    };
    // Only blanks differ: no question.
    EXPECT_EQ(graba(1, 1, "  ANA "), Grabacion::Grabada);
    EXPECT_TRUE(ui.Mostrados.empty());
    // No stores this sequence alone.
    ui.Responde(Respuesta::No);
    EXPECT_EQ(graba(1, 1, "ana"), Grabacion::Grabada);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].texto, pregunta);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::YesNo | mb::Question | mb::DefaultButton2);
    EXPECT_EQ(Tav("SELECT Opera FROM COMCONFI ORDER BY Puert, Canal"), (QStringList{"ana", "ANA", "BETO"}));
    // A sequence without a row, saved with an operator: Yes gives it to every sequence.
    ui.Limpia();
    ui.Responde(Respuesta::Yes);
    EXPECT_EQ(graba(4, 1, "CARLOS"), Grabacion::Grabada);
    EXPECT_TRUE(ui.Mostro(pregunta));
    EXPECT_EQ(Tav("SELECT DISTINCT Opera FROM COMCONFI"), QStringList{"CARLOS"});
    EXPECT_EQ(Filas("COMCONFI"), 4);
}

TEST_F(Editor, AFailedSaveStoresNothingAndNumbersOutsideTheTablesAreRefused) {
    Carga();
    CanalProc proc(ctx, *vat, 3);
    PaginaCanal p;
    ASSERT_TRUE(proc.ActPant(1, 1, p));
    p.Puerto = "Nueva";
    p.Conex = "BAL";
    p.Canal = "1";
    p.Secue = "1";
    // The value is wider than its column: the port and channel rows written before go too.
    p.EAVal[0] = QString(20, 'x');
    EXPECT_EQ(proc.Graba(p), Grabacion::Fallida);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.startsWith("Canal. CmdAceptar.\n\n")) << ui.Mostrados[0].texto.toStdString();
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
    EXPECT_EQ(Filas("COMPUERTOS") + Filas("COMCANALES") + Filas("COMCONFI"), 0);
    EXPECT_EQ(ctx.Tablas.Puerto[3].Descr, "");
    EXPECT_EQ(ctx.RsPuertos.RecordCount(), 0);

    for (auto [canal, secue, aviso] : {std::tuple{"0", "1", 120}, {"", "1", 120}, {"5", "51", 121}, {"5", "-1", 121}}) {
        ui.Limpia();
        p = PaginaCanal{};
        p.Canal = canal;
        p.Secue = secue;
        EXPECT_EQ(proc.Graba(p), Grabacion::Detenida) << canal << "/" << secue;
        EXPECT_EQ(ui.Textos(), QStringList{ctx.TextoO(aviso, 43, "?")});
    }
    EXPECT_EQ(Filas("COMPUERTOS") + Filas("COMCANALES") + Filas("COMCONFI"), 0);

    // In the window the failure leaves the page open.
    ui.Limpia();
    auto w = Abre(3);
    w->txtEAVal[0]->setMaxLength(40);
    w->txtEAVal[0]->setText(QString(20, 'x'));
    QTest::mouseClick(w->cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.Mostro("Canal. CmdAceptar."));

    // Without the configuration database the save says so.
    ui.Limpia();
    ctx.CnConf.reset();
    p = PaginaCanal{};
    p.Canal = p.Secue = "1";
    EXPECT_EQ(proc.Graba(p), Grabacion::Fallida);
    EXPECT_TRUE(ui.Mostro(ctx.Lang.T(122, 43))) << ui.Textos().join("|").toStdString();
}

TEST_F(Editor, APageLoadOnAConfiWithoutTheThirdAdditionalColumnsAddsThem) {
    tav.Execute("ALTER TABLE COMCONFI DROP COLUMN EAVal3");
    tav.Execute("ALTER TABLE COMCONFI DROP COLUMN EAdic3");
    Secuencia(1, 1, 1, "ANA");
    Carga();
    auto w = Abre(1);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    const QString m = ui.Mostrados[0].texto;
    EXPECT_TRUE(m.startsWith("Canal. ActPant.\n\n3265.- ")) << m.toStdString();
    EXPECT_TRUE(m.endsWith("\nFields COMConfi EAdic3 and EAVal3 will be created next.")) << m.toStdString();
    QStringList columnas;
    for (const auto& c : tav.Columnas("COMCONFI")) columnas << c.nombre;
    EXPECT_TRUE(columnas.contains("EAdic3") && columnas.contains("EAVal3")) << columnas.join(",").toStdString();
    // The record sets reopened: the next load shows the sequence.
    ui.Limpia();
    w->txtSecue->setText("2");
    w->txtSecue->setText("1");
    EXPECT_EQ(w->txtOpera->text(), "ANA");
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(Editor, DeletingASequenceLeavesTheStationRenumberingTheRest) {
    tav.Execute("INSERT INTO COMPUERTOS (Puert, Descr, Conex, [Open]) VALUES (1, 'Uno', 'NADA', 0)");
    tav.Execute("INSERT INTO COMCANALES (Puert, Canal, Descr) VALUES (1, 3, '')");
    for (int s : {1, 2, 3}) Secuencia(1, 3, s, "S" + QString::number(s));
    Vat v(ctx);
    v.Form_Load();
    ASSERT_EQ(ctx.Tablas.Canal(1, 3).NumSecues, 3);
    const QString pregunta = ctx.Lang.T(18, 43) + " 2 " + ctx.Lang.T(19, 43) + " 3?";

    // No keeps the row; a sequence without a row deletes nothing and leaves the window open.
    EnElEditor([&](Canal& c) {
        c.txtCanal->setText("3");
        c.txtSecue->setText("2");
        ui.Responde(Respuesta::No);
        QTest::mouseClick(c.bEliminar, Qt::LeftButton);
        EXPECT_TRUE(ui.Mostro(pregunta));
        c.txtSecue->setText("7");
        ui.Responde(Respuesta::Yes);
        QTest::mouseClick(c.bEliminar, Qt::LeftButton);
        EXPECT_TRUE(c.isVisible());
        c.txtSecue->setText("2");
        ui.Responde(Respuesta::Yes);
        QTest::mouseClick(c.bEliminar, Qt::LeftButton);
    });
    v.cmdConf_Click();
    EXPECT_EQ(Tav("SELECT Secue, Opera FROM COMCONFI ORDER BY Secue"), (QStringList{"1|S1", "2|S3"}));
    EXPECT_EQ(ctx.Tablas.Canal(1, 3).NumSecues, 2);
    EXPECT_EQ(Filas("COMCANALES"), 1);

    QString visto;
    EnElEditor([&](Canal& c) {
        c.txtCanal->setText("3");
        visto = c.Label2->text() + " " + c.txtOpera->text();
        QTest::mouseClick(c.cmdCancelar, Qt::LeftButton);
    });
    v.cmdConf_Click();
    EXPECT_EQ(visto, "/ 2 S1");
    EXPECT_EQ(Tav("SELECT count(*) FROM COMCONFI"), QStringList{"2"});
}
