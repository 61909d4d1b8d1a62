/*
 * Builds a small demonstration plant in new databases. When the configuration file is missing,
 * CreaPlantaEjemplo creates it and has Llena insert the plant in one transaction; for the work
 * database it adds no rows of its own. CreaCanalesEjemplo works on a separate acquisition
 * database, and its channel rows name keys that Llena inserts (E1, M1, P1, F1, DIAM), so a key
 * changed in one place must be changed in the other.
 */
#include "core/db/PlantaEjemplo.h"

#include "core/db/Conexion.h"
#include "core/db/Esquema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QFileInfo>

namespace kstr {

namespace {
// Rights of the administrator: every right but monitor mode.
const char* kPoderAdmin = "11011101011111000000";

// Expects empty catalog tables: several updates at the end have no WHERE and would overwrite every
// row of their table. They also rely on the inserts above having run, since an UPDATE adds no row.
// The transaction belongs to the caller.
void Llena(ado::Connection& c, const QString& hashAdmin) {
    auto x = [&](const QString& sql, const QVariantList& p) { c.Execute(sql, p); };
    x("INSERT INTO USU (USUCLAVE, USUDESCR, USUCONTR, USUPODER, USUGRAFI, USUREPOR) VALUES (?, ?, ?, ?, ?, ?)",
      {kUsuarioAdministrador, "Administrador", hashAdmin, kPoderAdmin, QString(30, '1'), QString(8, '1')});
    x("INSERT INTO EST (ESTCLAVE, ESTDESC1, ESTDESC2) VALUES (?, ?, ?)", {"E1", "Estación 1", "Station 1"});
    struct M { const char *clave, *es, *en; } maquinas[] = {
        {"***", "Cualquier máquina", "Any machine"}, {"M1", "Torno 1", "Lathe 1"}, {"M2", "Torno 2", "Lathe 2"}};
    for (const auto& m : maquinas)
        x("INSERT INTO MAQ (MAQCLAVE, MAQDESC1, MAQDESC2) VALUES (?, ?, ?)", {m.clave, m.es, m.en});
    struct P { const char *clave, *es, *en; } productos[] = {
        {"***", "Cualquier producto", "Any product"}, {"P1", "Eje 10 mm", "Shaft 10 mm"}, {"P2", "Eje 12 mm", "Shaft 12 mm"}};
    for (const auto& p : productos)
        x("INSERT INTO PRO (PROCLAVE, PRODESC1, PRODESC2) VALUES (?, ?, ?)", {p.clave, p.es, p.en});
    x("INSERT INTO FRM (FRMCLAVE, FRMDESC1, FRMDESC2) VALUES (?, ?, ?)", {"F1", "Control dimensional", "Dimensional check"});
    // The numbers run upper, middle, lower, while the ESP insert below binds them lower, middle,
    // upper. A field moved here would swap limits without any error, as all six are doubles.
    struct C { const char *clave, *es, *en, *unidad, *analisis, *limite; double sup, med, inf, supN, medN, infN; } cars[] = {
        {"DIAM", "Diámetro", "Diameter", "mm", "V", "B", 10.05, 10.0, 9.95, 10.012, 10.0, 9.988},
        {"LARGO", "Largo", "Length", "mm", "V", "B", 50.2, 50.0, 49.8, 50.06, 50.0, 49.94},
        {"PESO", "Peso", "Weight", "g", "V", "B", 31.0, 30.0, 29.0, 30.3, 30.05, 29.8},
        {"RAYAS", "Piezas rayadas", "Scratched parts", "pz", "A", "S", 2.0, 0.0, 0.0, 2.1, 0.35, 0.0},
    };
    int posicion = 0;
    for (const auto& k : cars) {
        x("INSERT INTO CAR (CARCLAVE, CARDESC1, CARDESC2, CARUNIDM) VALUES (?, ?, ?, ?)", {k.clave, k.es, k.en, k.unidad});
        x("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', ?, ?, 1)", {k.clave, ++posicion});
        // '***' is the catch-all key inserted in MAQ and PRO, so one row per characteristic stands
        // for both machines and both products. The last two values depend on the analysis: "V"
        // binds 5 and 3, as for DIAM, and "A" binds 1 and 0, as for RAYAS.
        x("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI, CXPLIMIT, CXPLSUPE, CXPLMEDE, CXPLINFE, "
          "CXPTSUBG, CXPDECIM) VALUES ('***', '***', ?, ?, ?, ?, ?, ?, ?, ?)",
          {k.clave, k.analisis, k.limite, k.sup, k.med, k.inf, QString(k.analisis) == "V" ? 5 : 1,
           QString(k.analisis) == "V" ? 3 : 0});
        // The limits in force since the plant started.
        x("INSERT INTO ESP (ESPMAQUI, ESPPRODU, ESPCARAC, ESPFECHA, ESPLINFE, ESPLMEDE, ESPLSUPE, ESPLINFN, ESPLMEDN, "
          "ESPLSUPN) VALUES ('***', '***', ?, '2020-01-01 00:00:00', ?, ?, ?, ?, ?, ?)",
          {k.clave, k.inf, k.med, k.sup, k.infN, k.medN, k.supN});
    }
    x("INSERT INTO EXU (EXUUSUAR, EXUESTAC) VALUES (?, 'E1')", {kUsuarioAdministrador});
    for (const char* m : {"M1", "M2"}) {
        x("INSERT INTO MXE (MXEESTAC, MXEMAQUI) VALUES ('E1', ?)", {m});
        for (const char* p : {"P1", "P2"}) x("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, ?)", {m, p});
    }
    for (const char* p : {"P1", "P2"}) x("INSERT INTO FXP (FXPPRODU, FXPFORMA) VALUES (?, 'F1')", {p});
    // The lists open on the sample sheet (format F1 of product P1 on machine M1).
    x("UPDATE USU SET USUESTAC = 'E1' WHERE USUCLAVE = ?", {kUsuarioAdministrador});
    x("UPDATE EST SET ESTMAQUI = 'M1' WHERE ESTCLAVE = 'E1'", {});
    x("UPDATE MAQ SET MAQPRODU = 'P1', MAQFORMA = 'F1' WHERE MAQCLAVE = 'M1'", {});
    // The plant map: pictures of the image folder and the place of each item on them.
    x("UPDATE EST SET ESTMAPA = 'Estacion.jpg'", {});
    x("UPDATE MAQ SET MAQMAPA = 'Maquina.jpg'", {});
    x("UPDATE PRO SET PROMAPA = 'Producto.jpg'", {});
    x("UPDATE EXU SET EXUCOORX = 12, EXUCOORY = 14", {});
    x("UPDATE MXE SET MXECOORX = 16, MXECOORY = 30 WHERE MXEMAQUI = 'M1'", {});
    x("UPDATE MXE SET MXECOORX = 36, MXECOORY = 30 WHERE MXEMAQUI = 'M2'", {});
    x("UPDATE PXM SET PXMCOORX = 20, PXMCOORY = 40 WHERE PXMPRODU = 'P1'", {});
    x("UPDATE PXM SET PXMCOORX = 60, PXMCOORY = 40 WHERE PXMPRODU = 'P2'", {});
    // Where each characteristic is measured on the product's picture (the annotated picture).
    struct L { const char* clave; int x, y; } lugares[] = {
        {"DIAM", 50, 50}, {"LARGO", 10, 15}, {"PESO", 70, 20}, {"RAYAS", 20, 80}};
    // CXPCARAC alone picks one row, because each characteristic was inserted once, under '***'.
    for (const L& l : lugares) x("UPDATE CXP SET CXPCOORX = ?, CXPCOORY = ? WHERE CXPCARAC = ?", {l.x, l.y, l.clave});
}
}  // namespace

int CreaCanalesEjemplo(const QString& ruta, const QString& claveBD) {
    if (!QFileInfo::exists(ruta)) CreaBaseAdquisicion(ruta, claveBD);
    ado::Connection c;
    ConexionRec r;
    r.ClaveBD = claveBD;
    c.Open(ConnStr(r, kJet4, ruta));
    // Comes before BeginTrans, so it is not part of what the rollback below undoes; the COUNT on
    // each router's table needs the tables to exist.
    AseguraTablasRuteadores(c);
    // Where each router reads the value: a cell, a query, a DDE item.
    const std::vector<std::pair<QStringList, QVariantList>> origen = {
        {{"Libro", "Hoja", "Celda"}, {"Lecturas.xlsx", "Hoja1", "B2"}},
        {{"SQLCS", "SQLRS"}, {"DSN=Medidas", "SELECT DIAM FROM LECTURAS ORDER BY FECHA DESC"}},
        {{"DDETo", "DDEIt"}, {"Medidor|Diametro", "R1C1"}}};
    int hechos = 0;
    c.BeginTrans();
    try {
        // origen is indexed with the same k, so its three entries must stand in the order of
        // ModelosRuteador(), one for each model; operator[] does not check the range.
        for (size_t k = 0; k < ModelosRuteador().size(); ++k) {
            const ModeloRuteador& m = ModelosRuteador()[k];
            ado::Recordset rs;
            rs.Open("SELECT COUNT(*) FROM [" + m.canales + "]", c);
            // Skipping here also leaves the router's clock alone, and makes a second run answer 0
            // while the sample rows remain.
            if (rs.Value(0).toInt() > 0) continue;
            QStringList campos{"PUERT", "Descr"};
            QVariantList valores{1, "Diámetro M1/P1"};
            campos << origen[k].first;
            valores << origen[k].second;
            campos << QStringList{"Estac", "Maqui", "Produ", "Forma", "Carac", "Opera", "RELOJ", "CoCap"};
            valores << QVariantList{"E1", "M1", "P1", "F1", "DIAM", kUsuarioAdministrador, 1, false};
            // Names and values grow in step, and the marks are counted from the names: the first
            // router has 2 + 3 + 8 = 13 columns, the others 12. Table and column names cannot be
            // bound as parameters, so they are joined into the text in brackets.
            c.Execute("INSERT INTO [" + m.canales + "] ([" + campos.join("], [") + "]) VALUES (" +
                          QStringList(campos.size(), "?").join(", ") + ")",
                      valores);
            c.Execute("UPDATE [" + m.relojes + "] SET [INTER] = 1 WHERE [CLAVE] = 1", {});
            ++hechos;
        }
        c.CommitTrans();
    } catch (...) {
        // A failure at one router also undoes the channels added for the earlier ones, and the
        // error goes on to the caller in place of a count.
        c.RollbackTrans();
        throw;
    }
    return hechos;
}

int CreaPlantaEjemplo(const QString& rutaConf, const QString& rutaWork, const QString& claveBD, const QString& hashAdmin) {
    int hechos = 0;
    if (!QFileInfo::exists(rutaConf)) {
        // The file and its tables must be there before the connection opens on it and Llena
        // inserts.
        CreaBaseConfiguracion(rutaConf, claveBD);
        ConexionRec r;
        r.ClaveBD = claveBD;
        ado::Connection c;
        c.Open(ConnStr(r, kJet4, rutaConf));
        c.BeginTrans();
        Llena(c, hashAdmin);
        c.CommitTrans();
        ++hechos;
    }
    if (!QFileInfo::exists(rutaWork)) {
        CreaBaseTrabajo(rutaWork, claveBD);
        ++hechos;
    }
    return hechos;
}

}  // namespace kstr
