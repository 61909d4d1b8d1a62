// What tells the three routers apart, as data; the shift lookup; the routers' tables in the
// acquisition configuration database and the sample plant's channels.
#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "core/db/PlantaEjemplo.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "routers/Ruteador.h"

#include <QTemporaryDir>
#include <memory>
#include <gtest/gtest.h>

using namespace kstr;

namespace {

// The caller owns the open connection; the tests below keep it for as long as they use a reference
// to it.
std::unique_ptr<ado::Connection> Abre(const QString& ruta) {
    auto c = std::make_unique<ado::Connection>();
    c->Open(ConnStr(ConexionRec{}, kJet4, ruta));
    return c;
}

// Gives the first column of the first row, or a null QVariant when there is no row. Such a null
// turns into 0 or an empty string, so a missing row does not fail by itself in toInt or toString.
QVariant Uno(ado::Connection& c, const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, c);
    return rs.Eof() ? QVariant() : rs.Value(0);
}

}  // namespace

TEST(Ruteadores, TheDifferencesOfTheThreeRouters) {
    // The rows below are filled by position: a field added or moved here shifts each value after
    // it in all of them.
    struct Caso {
        TipoRuteador tipo;
        QString programa, ventana, canales, relojes;
        int tabla, numRelojes;
        bool uneTodos, baseAntigua, instanciaUnica;
        int msPortada;
        double aviso, error;
        bool rehusaCierre, avisaRuta, consejos;
        QString caracter, corrijala;
    } casos[] = {
        {TipoRuteador::Excel, "TavExcel2012", "TavExcel", "XLSCONFI", "XLSRELOJ", 65, 10, true, true, false, 2500, 5, 5,
         true, false, true, "El caracter [%1] no es admitido", "corrijala"},
        {TipoRuteador::SQL, "TavSQL2012", "TavSQL", "SQLCONFI", "SQLRELOJ", 62, 5, false, false, false, 2500, 5, 6, true,
         false, true, "El caracter [%1] no es admitido", QString::fromUtf8("corríjala")},
        {TipoRuteador::DDE, "TavDDE2012", "TavDDE", "DDECONFI", "DDERELOJ", 50, 5, false, false, true, 3000, 0, 0, false,
         true, false, "Character [%1] is not allowed", "corrijala"},
    };
    // A router added to the list without a row here fails at once instead of going untested.
    ASSERT_EQ(std::size(casos), TiposRuteador().size());
    for (const auto& c : casos) {
        const DatosRuteador& d = Datos(c.tipo);
        // Names the router in a failure, since the checks in the loop share their lines.
        SCOPED_TRACE(c.programa.toStdString());
        EXPECT_EQ(d.tipo, c.tipo);
        EXPECT_EQ(d.programa, c.programa);
        EXPECT_EQ(d.ventana, c.ventana);
        EXPECT_EQ(d.modelo->canales, c.canales);
        EXPECT_EQ(d.modelo->relojes, c.relojes);
        EXPECT_EQ(d.tablaIdioma, c.tabla);
        EXPECT_EQ(d.modelo->numRelojes, c.numRelojes);
        EXPECT_EQ(d.uneTodos, c.uneTodos);
        EXPECT_EQ(d.baseAntigua, c.baseAntigua);
        EXPECT_EQ(d.instanciaUnica, c.instanciaUnica);
        EXPECT_EQ(d.msPortada, c.msPortada);
        EXPECT_EQ(d.segundosAviso, c.aviso);
        EXPECT_EQ(d.segundosError, c.error);
        EXPECT_EQ(d.rehusaCierre, c.rehusaCierre);
        EXPECT_EQ(d.avisaRutaAlAbrir, c.avisaRuta);
        EXPECT_EQ(d.consejosReloj, c.consejos);
        EXPECT_EQ(d.avisoCaracter, c.caracter);
        EXPECT_EQ(d.corrijala, c.corrijala);
        // Every source column is a column of the router's channel table.
        const TablaModelo* t = TablaDelModelo(d.modelo->canales);
        // Stops the test before the null pointer would be used in the loop below.
        ASSERT_NE(t, nullptr);
        for (const QString& o : d.origen) {
            bool hay = false;
            // The names are compared with their exact case, so a source column spelled otherwise
            // counts as absent.
            for (const auto& col : t->columnas) hay = hay || col.nombre == o;
            EXPECT_TRUE(hay) << o.toStdString();
        }
    }
}

// From Estac to Inter the three grids use the same caption items, 17 to 24, and CoCap has 25 where
// it exists. The columns that name the source differ: three in Excel and two in the others. Only
// the SQL grid has no CoCap.
TEST(Ruteadores, GridColumnsCaptionsAndWidths) {
    // field, item, width; hidden columns have item -1.
    using Col = std::tuple<QString, int, double>;
    const std::map<TipoRuteador, std::vector<Col>> esperado = {
        {TipoRuteador::Excel,
         {{"Puert", 13, 600}, {"Descr", 14, 2250}, {"Libro", 15, 3300}, {"Hoja", 16, 1500}, {"Celda", 26, 1200},
          {"Estac", 17, 1200}, {"Maqui", 18, 1200}, {"Produ", 19, 1200}, {"Forma", 20, 1200}, {"Carac", 21, 1200},
          {"Opera", 22, 1200}, {"Reloj", 23, 660}, {"Inter", 24, 660}, {"CoCap", 25, 840}, {"Clave", -1, 0}}},
        {TipoRuteador::SQL,
         {{"Puert", 13, 600}, {"Descr", 14, 2250}, {"SQLCS", 15, 3450}, {"SQLRS", 16, 6300}, {"Estac", 17, 1200},
          {"Maqui", 18, 1200}, {"Produ", 19, 1200}, {"Forma", 20, 1200}, {"Carac", 21, 1200}, {"Opera", 22, 1200},
          {"Reloj", 23, 660}, {"Inter", 24, 660}, {"Clave", -1, 0}}},
        {TipoRuteador::DDE,
         {{"Puert", 13, 600}, {"Descr", 14, 1800}, {"DDETo", 15, 2700}, {"DDEIt", 16, 1200}, {"Estac", 17, 1200},
          {"Maqui", 18, 1200}, {"Produ", 19, 1200}, {"Forma", 20, 1200}, {"Carac", 21, 1200}, {"Opera", 22, 1200},
          {"Reloj", 23, 660}, {"Inter", 24, 660}, {"CoCap", 25, 900}, {"Clave", -1, 0}}},
    };
    for (const auto& [tipo, cols] : esperado) {
        const auto& c = Datos(tipo).columnas;
        // The sizes must agree before the loop, which uses the same index in both lists. They are
        // 15 columns for Excel, 13 for SQL and 14 for DDE.
        ASSERT_EQ(c.size(), cols.size()) << Datos(tipo).programa.toStdString();
        for (size_t i = 0; i < c.size(); ++i) {
            EXPECT_EQ(c[i].campo, std::get<0>(cols[i]));
            EXPECT_EQ(c[i].item, std::get<1>(cols[i])) << c[i].campo.toStdString();
            EXPECT_EQ(c[i].ancho, std::get<2>(cols[i])) << c[i].campo.toStdString();
            // The hidden flag is checked against the item number, so a column without a caption
            // cannot stay visible.
            EXPECT_EQ(c[i].oculta, std::get<1>(cols[i]) < 0);
        }
    }
}

// The narrower widths need both conditions: the router that knows the older catalog and the
// catalog's name KSTR2001. If either is missing the present widths hold, as for SQL and DDE on
// that same catalog.
TEST(Ruteadores, KeyWidthsOfTheOlderCatalogOnlyInTheExcelRouter) {
    using A = std::array<int, 6>;
    const A actual{8, 4, 8, 16, 8, 8}, antigua{6, 2, 8, 10, 6, 6};
    EXPECT_EQ(AnchosClave(Datos(TipoRuteador::Excel), "KSTR2001"), antigua);
    EXPECT_EQ(AnchosClave(Datos(TipoRuteador::Excel), "KSTR2012"), actual);
    EXPECT_EQ(AnchosClave(Datos(TipoRuteador::Excel), ""), actual);   // a server installation
    EXPECT_EQ(AnchosClave(Datos(TipoRuteador::SQL), "KSTR2001"), actual);
    EXPECT_EQ(AnchosClave(Datos(TipoRuteador::DDE), "KSTR2001"), actual);
}

// The hour is read as a number, and the first row whose end lies above it gives the shift. The end
// itself belongs to the next row: 559 is below 600 and gives 3, while 600 passes on to the row
// ending at 1400 and gives 1.
TEST(Ruteadores, ShiftLookup) {
    TurnosRec t;
    // The rows must come in rising order of their end for the first match to be right. Shift 3
    // crosses midnight and so has two rows, one ending at 600 and one at 2400.
    for (auto [clave, fin] : {std::pair{"3", 600}, {"1", 1400}, {"2", 2200}, {"3", 2400}}) t.Filas.push_back({clave, fin, {}});
    const std::pair<const char*, const char*> casos[] = {
        {"0559", "3"}, {"0600", "1"}, {"1359", "1"}, {"2359", "3"}, {"2400", " "},
        {"0000", "3"}, {"2200", "3"}, {"abcd", "3"},   // not a number: counts as 0
        {"99999999999", " "},
    };
    // 2400 and the eleven-digit number lie above no row's end but reach or pass the last one, so
    // they get a blank, not the last shift.
    for (auto [hora, turno] : casos) EXPECT_EQ(BuscaTurno(t, hora), turno) << hora;
    EXPECT_EQ(BuscaTurno(TurnosRec{}, "0800"), " ");   // no rows: always a blank
}

// The Excel router lists a channel even when its clock has no row, with a null interval. The SQL
// and DDE routers list only channels whose clock row exists, so channels 2 and 3 drop out there.
TEST(Ruteadores, ChannelsListedByEachRoutersJoin) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/TavConf2012.mdb";
    CreaBaseAdquisicion(ruta, "");
    auto cp = Abre(ruta);
    ado::Connection& c = *cp;
    for (TipoRuteador tipo : TiposRuteador()) {
        const auto& m = *Datos(tipo).modelo;
        // Channel 1 on clock 2, channel 2 on a clock that has no row, channel 3 never polled.
        for (auto [puerto, reloj] : {std::pair{3, 0}, {1, 2}, {2, 7 + m.numRelojes}})
            c.Execute("INSERT INTO " + m.canales + " (PUERT, Descr, RELOJ) VALUES (?, ?, ?)", {puerto, "C", reloj});
        // Only clock 2 gets an interval, so the 15 shown beside channel 1 can have come only
        // through the join.
        c.Execute("UPDATE " + m.relojes + " SET INTER = 15 WHERE CLAVE = 2");
        ado::Recordset rs;
        rs.Open(ConsultaCanales(Datos(tipo)), c);
        QStringList filas;
        for (; !rs.Eof(); rs.MoveNext())
            filas << rs.Value("PUERT").toString() + ":" + (rs.Value("INTER").isNull() ? "-" : rs.Value("INTER").toString());
        if (tipo == TipoRuteador::Excel) EXPECT_EQ(filas.join(" "), "1:15 2:- 3:-");
        else EXPECT_EQ(filas.join(" "), "1:15") << Datos(tipo).programa.toStdString();
    }
}

TEST(Ruteadores, TablesMadeWhenADatabaseLacksThem) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/TavConf2012.mdb";
    CreaBaseAdquisicion(ruta, "");
    auto cp = Abre(ruta);
    ado::Connection& c = *cp;
    // A new database holds them with their clock rows 1..n and no interval.
    for (const auto& m : ModelosRuteador()) {
        // The row count and the highest key are both n here, and no interval is set: a clock does
        // not run until someone gives it one.
        EXPECT_EQ(Uno(c, "SELECT COUNT(*) FROM " + m.relojes).toInt(), m.numRelojes) << m.relojes.toStdString();
        EXPECT_EQ(Uno(c, "SELECT MAX(CLAVE) FROM " + m.relojes).toInt(), m.numRelojes);
        EXPECT_EQ(Uno(c, "SELECT COUNT(*) FROM " + m.relojes + " WHERE INTER IS NOT NULL").toInt(), 0);
    }
    // The text columns hold what the channel editors let through.
    const std::map<QString, int> anchos = {{"Descr", 50}, {"Libro", 100}, {"Hoja", 40}, {"Celda", 20}, {"Estac", 4},
                                           {"Maqui", 8},  {"Produ", 16},  {"Forma", 8}, {"Carac", 8},  {"Opera", 8}};
    // The widths are minimums, hence GE and not EQ: a wider column is fine, but a narrower one
    // could not hold a text the editor accepts. Columns outside the map are passed over.
    for (const auto& col : c.Columnas("XLSCONFI"))
        if (anchos.count(col.nombre)) {
            EXPECT_GE(col.tamano, anchos.at(col.nombre)) << col.nombre.toStdString();
        }
    for (const auto& [tabla, campo, ancho] :
         {std::tuple{"SQLCONFI", "SQLCS", 80}, {"SQLCONFI", "SQLRS", 80}, {"DDECONFI", "DDETo", 80}, {"DDECONFI", "DDEIt", 20}})
        for (const auto& col : c.Columnas(tabla))
            if (col.nombre == campo) {
                EXPECT_GE(col.tamano, ancho) << campo;
            }

    // Missing tables come back; one that exists keeps its rows.
    c.Execute("INSERT INTO SQLCONFI (PUERT, Descr, RELOJ) VALUES (4, 'Queda', 1)");
    // Leaves the table in place with one row less. The later count of 4 shows that an existing
    // table is not topped up.
    c.Execute("DELETE FROM SQLRELOJ WHERE CLAVE = 5");
    c.Execute("DROP TABLE XLSRELOJ");
    c.Execute("DROP TABLE DDECONFI");
    // Returns the names of the tables it had to make, and only those. They come in the order of
    // the models, not in that of the DROP statements.
    EXPECT_EQ(AseguraTablasRuteadores(c), QStringList({"XLSRELOJ", "DDECONFI"}));
    // A clock table that is made again gets its rows back too, ten for Excel.
    EXPECT_EQ(Uno(c, "SELECT COUNT(*) FROM XLSRELOJ").toInt(), 10);
    EXPECT_EQ(Uno(c, "SELECT COUNT(*) FROM SQLRELOJ").toInt(), 4);
    EXPECT_EQ(Uno(c, "SELECT Descr FROM SQLCONFI WHERE PUERT = 4").toString(), "Queda");
    // With all tables present a second call makes nothing, so it can run at each start.
    EXPECT_TRUE(AseguraTablasRuteadores(c).isEmpty());
    // The station's own tables are there too.
    EXPECT_FALSE(c.Columnas("COMCONFI").empty());
}

// The count returned is of channels added: three for the new database, one per router, and none on
// the second call, which must not duplicate them.
TEST(Ruteadores, TheSamplePlantGivesEachRouterOneChannel) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/TavConf2012.mdb";
    // Made with the database when it is missing, once.
    EXPECT_EQ(CreaCanalesEjemplo(ruta, "clave"), 3);
    EXPECT_EQ(CreaCanalesEjemplo(ruta, "clave"), 0);
    ado::Connection c;
    ConexionRec r;
    // The file was made with this password and has to be opened with the same one.
    r.ClaveBD = "clave";
    c.Open(ConnStr(r, kJet4, ruta));
    for (TipoRuteador tipo : TiposRuteador()) {
        const DatosRuteador& d = Datos(tipo);
        ado::Recordset rs;
        rs.Open(ConsultaCanales(d), c);
        // Guards the reads below, which need a current row.
        ASSERT_FALSE(rs.Eof()) << d.programa.toStdString();
        EXPECT_EQ(rs.Value("PUERT").toInt(), 1);
        // The keys are trimmed before the comparison because they may come padded to their
        // column's width.
        EXPECT_EQ(rs.Value("Maqui").toString().trimmed() + "/" + rs.Value("Produ").toString().trimmed() + "/" +
                      rs.Value("Forma").toString().trimmed() + "/" + rs.Value("Carac").toString().trimmed(),
                  "M1/P1/F1/DIAM");
        EXPECT_EQ(rs.Value("INTER").toInt(), 1);
        // Each router's source columns must hold some text, because a channel without one cannot
        // be taken for polling.
        for (const QString& o : d.origen) EXPECT_FALSE(rs.Value(o).toString().isEmpty()) << o.toStdString();
        // After one step the list must be at its end, which makes it exactly one channel for each
        // router.
        rs.MoveNext();
        EXPECT_TRUE(rs.Eof());
    }
}
