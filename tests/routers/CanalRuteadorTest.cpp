// The channel editors of the three routers and their chooser of the configuration database,
// on a real plant: the pick lists narrowed key by key (bound, "***" left out, the language's
// descriptions), what a picked row puts into its field, the save with keys cut to their widths,
// the carry-over questions and their transaction, the window offscreen, and TavDirec.ZUL
// rewritten by the chooser.
#include "acquisition/processing/TavConfigProc.h"
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "platform/Texto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "routers/ApoyoRuteador.h"
#include "routers/CanalRuteador.h"
#include "routers/ConfigRuteadorProc.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// Fixture for the editor and chooser tests. Planta has to run first: it starts the router behind k
// and fills cadena, which the editors are built with. Tav, Campo and Filas each open a connection
// of their own, so the tests compare what the database holds and not what an editor keeps in
// memory.
struct EditorRuteador : ::testing::Test, test::PlantaRuteador {
    // The catalog the lists read, and four channels of each router: 1 to 3 on M1, 4 on M2.
    void Planta(TipoRuteador tipo) {
        CreaCanalesEjemplo(TavConf(), QString());
        // A failed assertion here leaves only Planta, not the test that called it, which is why
        // the looping tests ask HasFatalFailure() right after the call.
        ASSERT_TRUE(Arranca(tipo)) << ui.Textos().join("|").toStdString();
        k->EnArranque = false;
        cadena = ConnStr(ConexionRec{}, kJet4, TavConf());
        auto c = Tav();
        // The channel table's name comes from the router just started, so the same statements, and
        // later Campo, serve all three routers.
        const QString t = "[" + k->Datos.modelo->canales + "]";
        // Channel 1 stays, with the source fields of the sample. The others are removed and
        // inserted anew, so a test may call Planta once per case without clashing with, or
        // inheriting, the rows of the case before.
        c->Execute("DELETE FROM " + t + " WHERE PUERT > 1");
        c->Execute("UPDATE " + t + " SET Opera = 'OP1', Estac = 'E1', Maqui = 'M1', Produ = 'P1' WHERE PUERT = 1");
        // Channels 2 and 3 share M1, so a save of 2 can be carried to 3; channel 4 on M2 is the
        // one that must stay untouched.
        for (int p = 2; p <= 4; ++p)
            c->Execute("INSERT INTO " + t + " (PUERT, Descr, Opera, Estac, Maqui, Produ, RELOJ) VALUES (?, 'C', 'OP1', 'E1', ?, 'P1', 1)",
                       {p, p == 4 ? "M2" : "M1"});
        // The catalog is inserted once per test: a second Planta in the same test would add every
        // key and link again and double the rows of the lists.
        if (catalogo) return;
        catalogo = true;
        ado::Connection conf;
        conf.Open(k->Cnx.StrCnxConf);
        for (const QVariantList& u : {QVariantList{"OP1", "Juan"}, QVariantList{"OP2", "Ana"}})
            conf.Execute("INSERT INTO USU (USUCLAVE, USUDESCR) VALUES (?, ?)", u);
        conf.Execute("INSERT INTO EST (ESTCLAVE, ESTDESC1, ESTDESC2) VALUES ('E1', 'Línea uno', 'Line one')");
        conf.Execute("INSERT INTO EST (ESTCLAVE, ESTDESC1, ESTDESC2) VALUES ('E2', 'Línea dos', 'Line two')");
        // Each operator gets one station, so a list for OP1 that also showed E2 would mean the
        // link was not applied.
        conf.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OP1', 'E1')");
        conf.Execute("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES ('OP2', 'E2')");
        // "***" is given both a catalog row and a link, so when a list lacks it the query left it
        // out; it is not missing for want of data.
        for (const char* m : {"M1", "M2", "***"}) {
            conf.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1, MAQDESC2) VALUES (?, ?, ?)",
                         {m, QString("Máquina ") + m, QString("Machine ") + m});
            conf.Execute("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', ?)", {m});
        }
        for (const char* p : {"P1", "P2", "***"}) {
            conf.Execute("INSERT INTO PRO (PROCLAVE, PRODESC1, PRODESC2) VALUES (?, ?, ?)",
                         {p, QString("Producto ") + p, QString("Product ") + p});
            conf.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES ('M1', ?)", {p});
        }
        conf.Execute("INSERT INTO FRM (FRMCLAVE, FRMDESC1, FRMDESC2) VALUES ('F1', 'Formato uno', 'Format one')");
        conf.Execute("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES ('P1', 'F1')");
        conf.Execute("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2) VALUES ('DIAM', 'Diámetro', 'Diameter')");
        conf.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC) VALUES ('F1', 'DIAM', 1)");
    }
    std::unique_ptr<ado::Connection> Tav() {
        auto c = std::make_unique<ado::Connection>();
        c->Open(ConnStr(ConexionRec{}, kJet4, TavConf()));
        return c;
    }
    QString Campo(int puerto, const QString& campo) {
        auto c = Tav();
        ado::Recordset rs;
        rs.Open("SELECT * FROM [" + k->Datos.modelo->canales + "] WHERE PUERT = ?", *c, {puerto});
        return rs.Eof() ? QString("<none>") : rs.Value(campo).toString();
    }
    // The rows a list holds, as "key|description".
    QStringList Filas(const ListaCanal& l) {
        ado::Connection conf;
        conf.Open(k->Cnx.StrCnxConf);
        ado::Recordset rs;
        // Runs the list's own statement with its bound values against the configuration database.
        // The description is taken from the last column, and only the key is trimmed.
        rs.Open(l.sql, conf, l.parametros);
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) r << rs.Value(l.clave).toString().trimmed() + "|" + rs.Value(l.columnas.back().campo).toString();
        return r;
    }
    QString cadena;
    bool catalogo = false;
};

// Plays the grid's current row for TomaFila. The map is captured by value, so the reader outlives
// the braces it was built from. Names are looked up in upper case, so the map's keys must be
// written that way; an unknown field gives an invalid QVariant.
CanalProc::LectorFila Fila(std::map<QString, QVariant> valores) {
    return [valores](const QString& campo) {
        const auto i = valores.find(campo.toUpper());
        return i == valores.end() ? QVariant() : i->second;
    };
}

}  // namespace

TEST_F(EditorRuteador, TheListsNarrowKeyByKeyInTheRoutersLanguage) {
    struct Caso {
        TipoRuteador tipo;
        int idioma;
        QString seccion;
        QString titulo;
        QStringList filas;
    } casos[] = {
        {TipoRuteador::Excel, 1, "USU", "Operadores:", {"OP1|Juan", "OP2|Ana"}},
        {TipoRuteador::Excel, 1, "EXU", "Estaciones del operador OP1: ", {"E1|Línea uno"}},
        {TipoRuteador::Excel, 2, "EXU", "Stations of operator OP1: ", {"E1|Line one"}},
        // "***" links stand for every key: no key to pick.
        {TipoRuteador::SQL, 1, "MXE", "Máquinas de la estación E1: ", {"M1|Máquina M1", "M2|Máquina M2"}},
        {TipoRuteador::SQL, 2, "PXM", "Products of machine M1: ", {"P1|Product P1", "P2|Product P2"}},
        {TipoRuteador::SQL, 1, "CXF", "Características del formato F1:", {"DIAM|Diámetro"}},
        // The DDE editor: fixed Spanish headings, language-1 descriptions.
        {TipoRuteador::DDE, 2, "EXU", "Estaciones de OP1: ", {"E1|Línea uno"}},
        {TipoRuteador::DDE, 2, "FXP", "Formatos de P1: ", {"F1|Formato uno"}},
        {TipoRuteador::DDE, 2, "CXF", "Características de F1:", {"DIAM|Diámetro"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(Datos(c.tipo).programa.toStdString() + " " + c.seccion.toStdString() + " " + std::to_string(c.idioma));
        Planta(c.tipo);
        if (HasFatalFailure()) return;
        // Set after Planta, which starts the router again for each case, and before the editor is
        // built.
        k->Lang.Idioma = c.idioma;
        CanalRuteadorProc proc(*k, cadena, 1);
        FichaCanal f = proc.ActPant();
        // Planta gives the channel no format, so the parent key of the CXF list is put in by hand.
        // The other lists narrow by the channel's stored keys: PXM takes M1, finds three links,
        // drops "***" and leaves P1 and P2.
        f.Clave[clave::Forma] = "F1";
        const ListaCanal l = proc.Lista(c.seccion, f);
        EXPECT_EQ(l.titulo, c.titulo);
        EXPECT_EQ(Filas(l), c.filas);
    }
}

TEST_F(EditorRuteador, AnEmptyOrHostileParentKeyListsNothingAndNeverReachesTheQueryText) {
    Planta(TipoRuteador::Excel);
    CanalRuteadorProc proc(*k, cadena, 1);
    FichaCanal f;
    // The catalog does hold machines for E1, so an empty result means something. Joined into the
    // statement, the quoted text would make the condition true for every link and fill the list;
    // as a bound value it is merely a station that matches nothing.
    for (const QString& estacion : {QString(), QString("' or '1'='1")}) {
        f.Clave[clave::Estac] = estacion;
        const ListaCanal l = proc.Lista("MXE", f);
        EXPECT_FALSE(l.sql.contains("1'='1"));
        EXPECT_TRUE(Filas(l).isEmpty());
    }
}

TEST_F(EditorRuteador, APickedKeyIsPaddedAndSavedCutToItsWidth) {
    Planta(TipoRuteador::Excel);
    CanalRuteadorProc proc(*k, cadena, 1);
    FichaCanal f = proc.ActPant();
    EXPECT_EQ(f.Fuente, (std::vector<QString>{"Lecturas.xlsx", "Hoja1", "B2"}));
    // The 8 is the width the key is padded to: "OP1" plus five blanks, then ": " and the
    // description.
    ASSERT_TRUE(proc.TomaFila("USU", Fila({{"USUCLAVE", "OP1"}, {"USUDESCR", "Juan"}}), 8, f));
    EXPECT_EQ(f.Clave[clave::Opera], "OP1     : Juan");
    // The product is cut at 16, so the saved key ends at P and loses QRST. The operator is cut at
    // 8, which drops the description and keeps the padding.
    f.Clave[clave::Produ] = "ABCDEFGHIJKLMNOPQRST";   // 20 characters
    // A clock that is no number is stored as 0.
    f.Reloj = "x";
    f.Fuente[0] = "  Otro.xlsx  ";
    f.CoCap = true;
    ASSERT_TRUE(proc.Graba(f)) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(Campo(1, "Opera"), "OP1     ");
    EXPECT_EQ(Campo(1, "Produ"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Campo(1, "RELOJ"), "0");
    EXPECT_EQ(Campo(1, "Libro"), "Otro.xlsx");
    // Campo returns text, and QVariant reads "", "0" and "false" as false and other text as true,
    // so the check does not depend on how the driver spells a true value.
    EXPECT_TRUE(QVariant(Campo(1, "CoCap")).toBool());
}

TEST_F(EditorRuteador, AChangedOperatorAndProductAreCarriedToTheMachineOnlyOnYes) {
    struct Caso {
        TipoRuteador tipo;
        // Answers are used up in order, operator first and product second. No then Yes must leave
        // channel 3 with OP1 and P2, which shows that the two questions are independent.
        std::vector<Respuesta> respuestas;
        // Left empty where the wording is not compared; for the DDE editor the test checks
        // separately that nothing was shown.
        QStringList preguntas;
        QString operaOtros, produOtros;
    } casos[] = {
        {TipoRuteador::Excel,
         {Respuesta::Yes, Respuesta::Yes},
         {"El Operador cambió a OP2. ¿Desea cambiarlo en el resto de los puertos de la máquina M1?",
          "El Proceso cambió  a P2. ¿Desea cambiarlo en el resto de los puertos de la máquina M1?"},
         "OP2",
         "P2"},
        {TipoRuteador::SQL, {Respuesta::No, Respuesta::Yes}, {}, "OP1", "P2"},
        {TipoRuteador::Excel, {Respuesta::No, Respuesta::No}, {}, "OP1", "P1"},
        // The DDE editor asks nothing and changes no other channel.
        {TipoRuteador::DDE, {}, {}, "OP1", "P1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(Datos(c.tipo).programa.toStdString());
        Planta(c.tipo);
        if (HasFatalFailure()) return;
        CanalRuteadorProc proc(*k, cadena, 2);
        FichaCanal f = proc.ActPant();
        f.Clave[clave::Opera] = "OP2     : Ana";
        f.Clave[clave::Produ] = "P2";
        // Cleared before the answers are queued, so that Textos() holds only what this save shows.
        ui.Limpia();
        for (Respuesta r : c.respuestas) ui.Responde(r);
        ASSERT_TRUE(proc.Graba(f)) << ui.Textos().join("|").toStdString();
        // No answer left over proves that each expected question was really asked.
        EXPECT_EQ(ui.Pendientes(), 0u);
        if (!c.preguntas.isEmpty()) {
            EXPECT_EQ(ui.Textos(), c.preguntas);
        }
        if (c.tipo == TipoRuteador::DDE) {
            EXPECT_TRUE(ui.Textos().isEmpty());
        }
        // The edited channel takes its new keys whatever the answers were. Trimmed because keys
        // are stored padded to their width.
        EXPECT_EQ(Campo(2, "Opera").trimmed(), "OP2");
        EXPECT_EQ(Campo(2, "Produ").trimmed(), "P2");
        EXPECT_EQ(Campo(3, "Opera").trimmed(), c.operaOtros);
        EXPECT_EQ(Campo(3, "Produ").trimmed(), c.produOtros);
        // Another machine's channel is never touched.
        EXPECT_EQ(Campo(4, "Opera").trimmed(), "OP1");
        EXPECT_EQ(Campo(4, "Produ").trimmed(), "P1");
    }
}

TEST_F(EditorRuteador, AFailedSaveLeavesEveryRowAsItWasAndSaysWhy) {
    Planta(TipoRuteador::Excel);
    // Key widths of a catalog wider than the channel table's column.
    k->AnchoClave[clave::Produ] = 20;
    CanalRuteadorProc proc(*k, cadena, 2);
    FichaCanal f = proc.ActPant();
    f.Clave[clave::Opera] = "OP2";
    // With the width raised to 20 this key is no longer cut to 16 and reaches the database whole,
    // where the column refuses it.
    f.Clave[clave::Produ] = "ABCDEFGHIJKLMNOPQRST";
    f.Descr = "Cambiada";
    // Yes to both questions brings channel 3 into the save. The new operator would fit its column,
    // so finding OP1 still in both rows shows that the whole transaction was undone, not just the
    // product.
    ui.Responde(Respuesta::Yes);
    ui.Responde(Respuesta::Yes);
    EXPECT_FALSE(proc.Graba(f));
    ASSERT_FALSE(ui.Mostrados.empty());
    // The questions are recorded too, so the error is the last thing shown.
    const auto& m = ui.Mostrados.back();
    EXPECT_TRUE(m.texto.startsWith("ExcelCanal. CmdAceptar.\n\n")) << m.texto.toStdString();
    EXPECT_EQ(m.tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(m.segundos, 5);
    for (int p : {2, 3}) {
        EXPECT_EQ(Campo(p, "Opera").trimmed(), "OP1");
        EXPECT_EQ(Campo(p, "Produ").trimmed(), "P1");
    }
    EXPECT_EQ(Campo(2, "Descr"), "C");
}

TEST_F(EditorRuteador, TheWindowPicksFromItsListAndSaves) {
    Planta(TipoRuteador::Excel);
    CanalRuteador w(*k, cadena, 1);
    ASSERT_TRUE(w.Form_Load());
    EXPECT_EQ(w.windowTitle(), "Configuración de Conexión y Canal 1");
    EXPECT_EQ(w.findChild<QLabel*>("lbl_txtCelda")->text(), "Celda:");
    EXPECT_EQ(w.txtFuente.at(2)->text(), "B2");
    // The window is never shown, so isVisible() would be false throughout; isVisibleTo asks
    // whether the grid would appear if its window did.
    EXPECT_FALSE(w.DBGrid1->isVisibleTo(&w));
    w.Elige("USU");
    EXPECT_TRUE(w.DBGrid1->isVisibleTo(&w));
    EXPECT_EQ(w.lblD1->text(), "Operadores:");
    ASSERT_EQ(w.DBGrid1->Filas(), 2);
    // The channel's own operator is found and taken.
    EXPECT_EQ(w.DBGrid1->Fila(), 0);
    // Moving to a row is enough to put it into the field, with no further confirmation.
    ASSERT_TRUE(w.DBGrid1->PonFila(1));
    EXPECT_EQ(w.txtClave[clave::Opera]->text(), "OP2     : Ana");
    // One answer is enough: only the operator changed, so nothing is asked about the product.
    ui.Responde(Respuesta::No);
    w.cmdAceptar_Click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Campo(1, "Opera"), "OP2     ");
}

// ------------------------------------------------------------------ the chooser

TEST_F(EditorRuteador, TheChooserPutsTheCheckedDatabaseFirst) {
    for (TipoRuteador tipo : {TipoRuteador::Excel, TipoRuteador::SQL}) {
        SCOPED_TRACE(Datos(tipo).programa.toStdString());
        Planta(tipo);
        if (HasFatalFailure()) return;
        for (const char* n : {"a.mdb", "b.mdb", "c.mdb"}) CreaCanalesEjemplo(p.Ruta(n), QString());
        const QString zul = p.Zul() + "TavDirec.ZUL";
        // The second entry is written B.MDB while the pick is b.mdb. They must count as one file:
        // the entry moves to the front in the picked spelling and is not listed twice.
        GrabaTavDirec(zul, {p.Ruta("a.mdb"), p.Ruta("B.MDB"), p.Ruta("c.mdb")});
        const QStringList lista = ListaConfRuteador(*k);
        QString ruta;
        ASSERT_TRUE(AceptaConfRuteador(*k, p.Ruta("b.mdb"), lista, ruta)) << ui.Textos().join("|").toStdString();
        EXPECT_EQ(ruta, p.Ruta("b.mdb"));
        QStringList esperadas{p.Ruta("b.mdb"), p.Ruta("a.mdb"), p.Ruta("c.mdb")};
        // Except for Excel, the file is filled up with empty lines to six entries, here three
        // paths and three blanks.
        if (tipo != TipoRuteador::Excel) esperadas << "" << "" << "";
        QFile f(zul);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(f.readAll()), esperadas.join("\r\n") + "\r\n");
    }
}

TEST_F(EditorRuteador, TheChooserRefusesADatabaseWithoutTheClockTableAndKeepsTheFile) {
    Planta(TipoRuteador::DDE);
    const QString otra = p.Ruta("sinreloj.mdb");
    CreaCanalesEjemplo(otra, QString());
    {
        // The inner block closes this connection before the chooser opens the same database.
        ado::Connection c;
        c.Open(ConnStr(ConexionRec{}, kJet4, otra));
        c.Execute("DROP TABLE DDERELOJ");
    }
    const QString zul = p.Zul() + "TavDirec.ZUL";
    QFile a(zul);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    // The bytes are kept to show that a refusal leaves the list file exactly as it was, order and
    // line ends included.
    const QByteArray antes = a.readAll();
    a.close();
    QString ruta;
    ui.Limpia();
    EXPECT_FALSE(AceptaConfRuteador(*k, otra, ListaConfRuteador(*k), ruta));
    ASSERT_FALSE(ui.Mostrados.empty());
    // The message names the refused database first, then gives the router's own reason, and waits
    // for the user instead of closing by itself.
    EXPECT_EQ(ui.Mostrados.back().texto, otra + "\n\n" + RechazoConfRuteador(*k));
    EXPECT_EQ(ui.Mostrados.back().tipo, InteraccionGuion::Tipo::Mensaje);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), antes);
    // A text that names no ".mdb" takes the program folder's database.
    EXPECT_TRUE(AceptaConfRuteador(*k, p.Dir(), ListaConfRuteador(*k), ruta));
    // Given only the folder, the chooser accepts and returns the full path of the database it
    // settled on.
    EXPECT_EQ(ruta, p.Dir() + "TavConf2012.mdb");
}
