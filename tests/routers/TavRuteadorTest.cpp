// A router's main window offscreen on a real acquisition configuration database: the grid of
// each router's channels, its captions and columns, its edits stored into the tables, the
// buttons held back while a cell is edited, the channel editor's pause, and the failures of
// the load: a wrong password, a damaged file, a database that does not exist.
#include "acquisition/station/Tav.h"
#include "core/db/ArchivoClave.h"
#include "core/db/Conexion.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/widgets/grid/DBGrid.h"
#include "routers/ApoyoRuteador.h"
#include "routers/TavRuteador.h"
#include "support/EsperaQue.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

struct VentanaRuteador : ::testing::Test, test::PlantaRuteador {
    VentanaRuteador() { QCoreApplication::setApplicationVersion("5.0.12"); }
    ~VentanaRuteador() override { QCoreApplication::setApplicationVersion(QString()); }

    // The router started on the plant with its sample channel, and its window loaded.
    TavRuteador& Ventana(TipoRuteador tipo, bool canales = true) {
        if (canales) CreaCanalesEjemplo(TavConf(), claveTav);
        w.reset();
        EXPECT_TRUE(Arranca(tipo)) << ui.Textos().join("|").toStdString();
        k->EnArranque = false;
        w = std::make_unique<TavRuteador>(*k);
        w->Form_Load();
        return *w;
    }
    std::unique_ptr<ado::Connection> Tav() {
        auto c = std::make_unique<ado::Connection>();
        ConexionRec r;
        r.ClaveBD = claveTav;
        c->Open(ConnStr(r, kJet4, TavConf()));
        return c;
    }
    QVariant Uno(const QString& sql) {
        auto c = Tav();
        ado::Recordset rs;
        rs.Open(sql, *c);
        return rs.Eof() ? QVariant() : rs.Value(0);
    }
    int Columna(const QString& campo) {
        for (int i = 0; i < w->DBGrid1->Columnas(); ++i)
            if (w->DBGrid1->Col(i).CampoDatos().compare(campo, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QString claveTav;
    std::unique_ptr<TavRuteador> w;
};

QString Nombre(TipoRuteador t) { return Datos(t).programa; }

}  // namespace

TEST_F(VentanaRuteador, EachRouterShowsItsSampleChannel) {
    for (TipoRuteador tipo : TiposRuteador()) {
        SCOPED_TRACE(Nombre(tipo).toStdString());
        TavRuteador& v = Ventana(tipo);
        EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
        const DatosRuteador& d = Datos(tipo);
        EXPECT_EQ(v.objectName(), d.ventana);
        EXPECT_EQ(v.windowTitle(), k->T(0) + " v.5.12");
        EXPECT_FALSE(k->T(0).isEmpty());
        ASSERT_EQ(v.DBGrid1->Filas(), 1);
        EXPECT_EQ(v.DBGrid1->TextoMostrado(0, Columna("Carac")).trimmed(), "DIAM");
        EXPECT_EQ(v.DBGrid1->TextoMostrado(0, Columna("INTER")), "1");
        EXPECT_EQ(v.bArchConf->text(), "TavConf2012.mdb");
        EXPECT_EQ(v.cmdAbre->text(), k->T(2));
        EXPECT_EQ(v.cmdConf->text(), k->T(4));
        EXPECT_EQ(v.SSTab1->tabText(0), k->T(5));
        EXPECT_EQ(v.SSTab1->tabText(1), k->T(6));
        EXPECT_EQ(int(v.bReloj.size()) - 1, d.modelo->numRelojes);
        EXPECT_EQ(v.bReloj[1]->toolTip(), d.consejosReloj ? k->T(8) + " 1" : QString());
        for (size_t i = 1; i < v.Reloj.size(); ++i) {
            EXPECT_FALSE(v.Reloj[i]->isActive());
            EXPECT_EQ(v.Reloj[i]->interval(), 60000);
        }
        // Captions and widths from the differences table, in its order; the clock key hidden.
        for (size_t n = 0; n < d.columnas.size(); ++n) {
            const ColumnaRuteador& c = d.columnas[n];
            const int i = Columna(c.campo);
            ASSERT_EQ(i, int(n)) << c.campo.toStdString();
            if (c.oculta) {
                EXPECT_FALSE(v.DBGrid1->Col(i).Visible());
                continue;
            }
            EXPECT_EQ(v.DBGrid1->Col(i).Titulo(), k->T(c.item)) << c.campo.toStdString();
            EXPECT_FALSE(v.DBGrid1->Col(i).Titulo().isEmpty()) << c.campo.toStdString();
            EXPECT_EQ(v.DBGrid1->Col(i).Ancho(), c.ancho) << c.campo.toStdString();
        }
        // The SQL router leaves the capture-control column as the query names it, at the end.
        if (tipo == TipoRuteador::SQL) {
            EXPECT_EQ(Columna("CoCap"), int(d.columnas.size()));
            EXPECT_EQ(v.DBGrid1->Col(Columna("CoCap")).Titulo(), "CoCap");
        }
        EXPECT_EQ(v.DBGrid1->Columnas(), int(d.columnas.size()) + (tipo == TipoRuteador::SQL ? 1 : 0));
        // The key widths of the current catalog.
        EXPECT_EQ(k->AnchoClave[3], 16);
        EXPECT_TRUE(v.DBGrid1->PermiteEditar());
        // While polling runs the grid is read-only and the button says stop.
        k->Sondeando = true;
        v.Reinicia();
        EXPECT_FALSE(v.DBGrid1->PermiteEditar());
        EXPECT_EQ(v.cmdAbre->text(), k->T(3));
    }
}

TEST_F(VentanaRuteador, AChannelWithoutItsClockRowOnlyInTheExcelGrid) {
    CreaCanalesEjemplo(TavConf(), "");
    {
        auto c = Tav();
        for (const auto& m : ModelosRuteador())
            c->Execute("INSERT INTO " + m.canales + " (PUERT, Descr, RELOJ) VALUES (2, 'Sin reloj', 9)");
        c->Execute("DELETE FROM XLSRELOJ WHERE CLAVE = 9");
        c->Execute("DELETE FROM SQLRELOJ WHERE CLAVE = 9");
    }
    for (auto [tipo, filas] : {std::pair{TipoRuteador::Excel, 2}, {TipoRuteador::SQL, 1}, {TipoRuteador::DDE, 1}}) {
        TavRuteador& v = Ventana(tipo, false);
        ASSERT_EQ(v.DBGrid1->Filas(), filas) << Nombre(tipo).toStdString();
        if (filas == 2) {
            EXPECT_EQ(v.DBGrid1->TextoMostrado(1, Columna("Descr")), "Sin reloj");
            EXPECT_EQ(v.DBGrid1->TextoMostrado(1, Columna("INTER")), "");
        }
    }
}

TEST_F(VentanaRuteador, EditsAreStoredInTheChannelAndClockTables) {
    TavRuteador& v = Ventana(TipoRuteador::Excel);
    FuenteFilas* f = v.DBGrid1->Fuente();
    ASSERT_NE(f, nullptr);
    f->PonValor(0, f->IndiceCampo("Descr"), "Diámetro nuevo");
    f->PonValor(0, f->IndiceCampo("INTER"), 7);
    f->PonValor(0, f->IndiceCampo("RELOJ"), 10);
    EXPECT_EQ(Uno("SELECT Descr FROM XLSCONFI WHERE PUERT = 1").toString(), QString::fromUtf8("Diámetro nuevo"));
    EXPECT_EQ(Uno("SELECT INTER FROM XLSRELOJ WHERE CLAVE = 1").toInt(), 7);
    EXPECT_EQ(Uno("SELECT RELOJ FROM XLSCONFI WHERE PUERT = 1").toInt(), 10);
    // The grid shows what was stored, the clock the channel now names.
    EXPECT_EQ(v.DBGrid1->TextoMostrado(0, Columna("Descr")), QString::fromUtf8("Diámetro nuevo"));
    EXPECT_EQ(v.DBGrid1->TextoMostrado(0, Columna("INTER")), "");
    // An empty number is stored as Null, rows are neither added nor deleted here.
    f->PonValor(0, f->IndiceCampo("RELOJ"), "");
    EXPECT_TRUE(Uno("SELECT RELOJ FROM XLSCONFI WHERE PUERT = 1").isNull());
    EXPECT_THROW(f->AgregaFila(), ErrorVB);
    EXPECT_THROW(f->BorraFila(0), ErrorVB);
    EXPECT_EQ(Uno("SELECT COUNT(*) FROM XLSCONFI").toInt(), 1);
    // An interval cannot be given to a channel whose clock has no row.
    EXPECT_THROW(f->PonValor(0, f->IndiceCampo("INTER"), 3), ErrorVB);
}

TEST_F(VentanaRuteador, EditingACellHoldsTheButtonsUntilTheRowMoves) {
    CreaCanalesEjemplo(TavConf(), "");
    {
        auto c = Tav();
        c->Execute("INSERT INTO XLSCONFI (PUERT, Descr, RELOJ) VALUES (2, 'Segundo', 1)");
    }
    TavRuteador& v = Ventana(TipoRuteador::Excel, false);
    v.show();
    ASSERT_EQ(v.DBGrid1->Filas(), 2);
    ASSERT_TRUE(v.DBGrid1->MueveA(0, Columna("Descr")));
    ASSERT_TRUE(v.DBGrid1->Edita());
    EXPECT_FALSE(v.cmdConf->isEnabled());
    EXPECT_FALSE(v.cmdAbre->isEnabled());
    // Another column of the same row: still held.
    ASSERT_TRUE(v.DBGrid1->MueveA(0, Columna("Hoja")));
    EXPECT_FALSE(v.cmdConf->isEnabled());
    // Another row: given back.
    ASSERT_TRUE(v.DBGrid1->MueveA(1, Columna("Hoja")));
    EXPECT_TRUE(v.cmdConf->isEnabled());
    EXPECT_TRUE(v.cmdAbre->isEnabled());
}

TEST_F(VentanaRuteador, TheChannelEditorsPauseLetsTheWindowGoOnAndReloadsOnTheSameRow) {
    CreaCanalesEjemplo(TavConf(), "");
    {
        auto c = Tav();
        for (int p = 2; p <= 3; ++p) c->Execute("INSERT INTO SQLCONFI (PUERT, Descr, RELOJ) VALUES (?, 'C', 1)", {p});
    }
    TavRuteador& v = Ventana(TipoRuteador::SQL, false);
    ASSERT_EQ(v.DBGrid1->Filas(), 3);
    ASSERT_TRUE(v.DBGrid1->PonFila(1));
    int editado = -1;
    v.EditorCanal = [&](int puerto) {
        editado = puerto;
        auto c = Tav();
        c->Execute("UPDATE SQLCONFI SET Descr = 'Editado' WHERE PUERT = ?", {puerto});
    };
    v.cmdConf_Click();
    EXPECT_EQ(editado, 2);
    // The click has returned: the pause runs on the event loop, the pointer busy meanwhile.
    EXPECT_TRUE(v.EsperandoEditor());
    EXPECT_EQ(ui.nivelOcupado, 1);
    bool otroTimer = false;
    QTimer::singleShot(0, [&] { otroTimer = true; });
    ESPERA_QUE(otroTimer);
    EXPECT_TRUE(v.EsperandoEditor());
    ASSERT_TRUE(test::EsperaQue([&] { return !v.EsperandoEditor(); }, TavRuteador::kEsperaEditorMs * 5));
    EXPECT_EQ(ui.nivelOcupado, 0);
    EXPECT_EQ(v.DBGrid1->Fila(), 1);
    EXPECT_EQ(v.DBGrid1->TextoMostrado(1, Columna("Descr")), "Editado");
}

TEST_F(VentanaRuteador, AWrongStoredPasswordIsAskedOnceForTheWholeRun) {
    // Both databases carry the password; the stored one is wrong.
    claveTav = "Buena-7";
    QFile::remove(Ruta("KSTR2012.MDB"));
    CreaBaseConfiguracion(Ruta("KSTR2012.MDB"), claveTav);
    GrabaArchivoClave(Zul() + "KSTRPASS.ZUL", "Mala-1");
    ui.Escribe(claveTav);
    TavRuteador& v = Ventana(TipoRuteador::Excel);
    ASSERT_EQ(ui.Mostrados.size(), 1u) << ui.Textos().join("|").toStdString();
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Entrada);
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith("\n" + k->Lang.T(81, 0)));
    EXPECT_FALSE(ui.Mostrados[0].texto.contains("Mala-1"));
    EXPECT_EQ(k->Cnx.ClaveBD, claveTav);
    EXPECT_EQ(v.DBGrid1->Filas(), 1);
    // A later load and the configuration database need no other prompt.
    ui.Limpia();
    v.Reinicia();
    ado::Connection cnx;
    EXPECT_TRUE(OpenDBOK(*k, k->Cnx.StrCnxConf, cnx));
    EXPECT_TRUE(ui.Mostrados.empty()) << ui.Textos().join("|").toStdString();
}

TEST_F(VentanaRuteador, AnEmptyAnswerToThePasswordGivesUpSilently) {
    claveTav = "Buena-7";
    CreaCanalesEjemplo(TavConf(), claveTav);
    ASSERT_TRUE(Arranca(TipoRuteador::DDE));
    ui.Limpia();
    ui.CancelaEntrada();
    TavRuteadorProc proc(*k);
    EXPECT_FALSE(proc.Reinicia());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Entrada);
    EXPECT_EQ(proc.RsConfig(), nullptr);
    EXPECT_EQ(k->Cnx.ClaveBD, "");
}

TEST_F(VentanaRuteador, ADatabaseThatDoesNotExistIsToldAndEndsTheRouter) {
    p.Escribe("ZUL/TavDirec.ZUL", test::Lineas({p.Dir() + "falta/TavConf2012.mdb"}));
    for (auto [tipo, palabra] : {std::pair{TipoRuteador::Excel, "corrijala"}, {TipoRuteador::SQL, "corríjala"},
                                 {TipoRuteador::DDE, "corrijala"}}) {
        ASSERT_TRUE(Arranca(tipo));
        ui.Limpia();
        TavRuteadorProc proc(*k);
        EXPECT_THROW(proc.Reinicia(), FinEstacion);
        ASSERT_EQ(ui.Mostrados.size(), 1u);
        const QString t = ui.Mostrados[0].texto;
        EXPECT_TRUE(t.startsWith(Datos(tipo).ventana + ". Reinicia.\n\n")) << t.toStdString();
        EXPECT_TRUE(t.endsWith(QString::fromUtf8("Si la ruta de acceso está equivocada por favor ") + QString::fromUtf8(palabra) +
                               " en el archivo " + Zul() + "TavDirec.ZUL\n"))
            << t.toStdString();
        EXPECT_EQ(ui.Mostrados[0].estilo, mb::Critical);
        EXPECT_FALSE(QFile::exists(p.Dir() + "falta/TavConf2012.mdb"));
    }
    // Without TavDirec.ZUL the load is told and ends; the router goes on.
    QFile::remove(Zul() + "TavDirec.ZUL");
    ui.Limpia();
    TavRuteadorProc proc(*k);
    EXPECT_FALSE(proc.Reinicia());
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].estilo, mb::Exclamation);
}

TEST_F(VentanaRuteador, OpenDBOKOnAMissingFileIsSilentInTheExcelAndSqlRoutersAndEndsTheDdeRouter) {
    const QString falta = ConnStr(ctx.Cnx, kJet4, p.Dir() + "falta.mdb");
    for (TipoRuteador tipo : {TipoRuteador::Excel, TipoRuteador::SQL}) {
        ASSERT_TRUE(Arranca(tipo));
        k->EnArranque = false;
        ui.Limpia();
        QString cadena = falta;
        ado::Connection c;
        EXPECT_FALSE(OpenDBOK(*k, cadena, c));
        EXPECT_TRUE(ui.Mostrados.empty()) << Nombre(tipo).toStdString();
    }
    ASSERT_TRUE(Arranca(TipoRuteador::DDE));
    k->EnArranque = false;
    ui.Limpia();
    QString cadena = falta;
    ado::Connection c;
    EXPECT_THROW(OpenDBOK(*k, cadena, c), FinEstacion);
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_TRUE(ui.Mostrados[0].texto.endsWith("TavDirec.ZUL\n"));
    // The Excel and SQL routers' other failures close by themselves after 5 seconds.
    ASSERT_TRUE(Arranca(TipoRuteador::Excel));
    ui.Limpia();
    QString otra = ConnStr(ctx.Cnx, "[INFORMIX10]", "KSTR2012");
    EXPECT_FALSE(OpenDBOK(*k, otra, c));
    ASSERT_EQ(ui.Mostrados.size(), 1u);
    EXPECT_EQ(ui.Mostrados[0].tipo, InteraccionGuion::Tipo::Temporal);
    EXPECT_EQ(ui.Mostrados[0].segundos, 5);
}

TEST_F(VentanaRuteador, ADamagedDatabaseIsRepairedBesideItselfAndTheGridLoads) {
    // Many channels, one of their pages wiped.
    CreaBaseAdquisicion(TavConf(), "");
    {
        auto c = Tav();
        c->BeginTrans();
        for (int n = 1; n <= 300; ++n)
            c->Execute("INSERT INTO DDECONFI (PUERT, Descr, DDETo, RELOJ) VALUES (?, ?, ?, 1)",
                      {n, QString(50, 'd'), QString(80, 't')});
        c->CommitTrans();
        c->Execute("PRAGMA journal_mode=DELETE");
        ado::Recordset rs;
        rs.Open("SELECT pageno FROM dbstat WHERE name = 'DDECONFI' AND pagetype = 'leaf' ORDER BY pageno", *c);
        rs.Move(3);
        const qint64 pagina = rs.Value(0).toLongLong();
        rs.Close();
        c->Close();
        QFile f(TavConf());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((pagina - 1) * 4096);
        f.write(QByteArray(4096, '\0'));
    }
    const QByteArray danado = test::Bytes(TavConf());
    TavRuteador& v = Ventana(TipoRuteador::DDE, false);
    const QStringList guardados = QDir(p.Dir()).entryList({"TavConf2012.mdb.*.danado"}, QDir::Files);
    ASSERT_EQ(guardados.size(), 1) << ui.Textos().join("|").toStdString();
    // The original is kept as it was (its pages; the engine's opening rewrote the header's
    // journal mode and change counter).
    const QByteArray guardado = test::Bytes(p.Dir() + guardados[0]);
    ASSERT_EQ(guardado.size(), danado.size());
    EXPECT_TRUE(guardado.mid(100) == danado.mid(100));
    EXPECT_GT(v.DBGrid1->Filas(), 200);
    EXPECT_LT(v.DBGrid1->Filas(), 300);
    ASSERT_FALSE(ui.Mostrados.empty());
    EXPECT_TRUE(ui.Textos().join("|").contains(guardados[0]));
}

TEST_F(VentanaRuteador, TheEndTheSessionAsksForClosesEveryRoutersWindow) {
    // (The close box, which the Excel and SQL windows ignore, is driven on a real display by
    // the routers' road.)
    for (TipoRuteador tipo : TiposRuteador()) {
        TavRuteador& v = Ventana(tipo);
        v.show();
        v.Reloj[1]->start();
        v.Termina();
        EXPECT_FALSE(v.isVisible()) << Nombre(tipo).toStdString();
        EXPECT_FALSE(v.Reloj[1]->isActive());
    }
}
