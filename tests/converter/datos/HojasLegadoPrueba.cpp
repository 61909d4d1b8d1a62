/*
 * Builds a small sample plant on disk for the converter to work on: a configuration database, two
 * legacy sheets with logbooks and one sheet that is already a database. The catalog rows come
 * first, then the byte files made by the header's layout functions, then the model sheet. The keys
 * must agree throughout, since each sheet's path repeats the format, machine and product inserted
 * in the catalog (F1/M1/P1).
 */
#include "tests/converter/datos/HojasLegadoPrueba.h"

#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "platform/ErrorVB.h"
#include "platform/ado/Connection.h"

namespace kstr::prueba::legado {

void HojaModelo(const QString& ruta, const QString& clave, const QStringList& sql) {
    QDir().mkpath(QFileInfo(ruta).path());
    CreaModeloHoja(ruta);
    ado::Connection s;
    // The model is opened with an empty password; the next line sets `clave` through this same
    // connection, which then runs the statements.
    s.Open(ConnStrJET(ruta, QString()));
    s.PonClaveArchivo(clave);
    for (const QString& q : sql) s.Execute(q);
}

void EscribePlantaHojas(const QString& carpeta, const QString& clave) {
    const QString dir = carpeta.endsWith('/') ? carpeta : carpeta + "/";
    QDir().mkpath(dir);
    CreaBaseConfiguracion(dir + "KSTR2012.MDB", clave);
    {
        ado::Connection c;
        c.Open(ConnStrJET(dir + "KSTR2012.MDB", clave));
        c.Execute("INSERT INTO FRM (FRMCLAVE) VALUES ('F1')");
        c.Execute("INSERT INTO PRO (PROCLAVE) VALUES ('P1')");
        c.Execute("INSERT INTO FXP (FXPFORMA, FXPPRODU) VALUES ('F1', 'P1')");
        int i = 0;
        for (const char* k : {"PESO", "LOTE"}) {
            c.Execute("INSERT INTO CAR (CARCLAVE) VALUES (?)", {k});
            // `++i` numbers the positions from 1: PESO gets 1 and LOTE gets 2, the same order as
            // the slots in `rs` below.
            c.Execute("INSERT INTO CXF (CXFFORMA, CXFCARAC, CXFPOSIC, CXFANCHO) VALUES ('F1', ?, ?, 1)", {k, ++i});
        }
        c.Execute("INSERT INTO CXP (CXPMAQUI, CXPPRODU, CXPCARAC, CXPANALI) VALUES ('***', '***', 'PESO', 'V')");
        for (const char* m : {"M1", "M2", "M3"}) {
            c.Execute("INSERT INTO MAQ (MAQCLAVE) VALUES (?)", {m});
            c.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU) VALUES (?, 'P1')", {m});
        }
    }
    const std::vector<Ranura> rs = {{"PESO"}, {"LOTE"}};
    // Each `valores` list follows the order of `rs`. The note "2" points at logbook record 2, the
    // first text, because the logbook's header is record 1.
    bool ok = Escribe(dir + "F1/M1/P1.d", ArchivoDatos(Capa::L011, "011", rs,
                                                       {{"0504121030", '1', "ANA", "2", {"10.5", "L-1"}},
                                                        {"0504121130", '2', "LUIS", "0", {"10.7", "L-2"}}}));
    ok = ok && Escribe(dir + "F1/M1/P1.b", ArchivoBitacora(Capa::L011, {"*revisado   "}));
    ok = ok && Escribe(dir + "F1/M2/P1.d", ArchivoDatos(Capa::L015, "015", rs,
                                                         {{"201204061030", 'D', "EVA", "2", {"11.1", "L-3"}},
                                                          {"201204061130", 'N', "EVA", "0", {"11.2", "L-4"}},
                                                          {"201204061230", '3', "EVA", "0", {"11.3", "L-5"}}}));
    ok = ok && Escribe(dir + "F1/M2/P1.b", ArchivoBitacora(Capa::L015, {"cambio de turno"}));
    if (!ok) throw ErrorVB(err::ErrorES, "the legacy files of " + dir + " could not be written");
    // The rows go in as N 7, 3, 9, dated 2, 1 and 3 March, so insertion order is neither number
    // nor date order. LOTE is left null.
    HojaModelo(dir + "F1/M3/P1.mdb", clave,
               {"ALTER TABLE Datos ADD [PESO] DOUBLE", "ALTER TABLE Datos ADD [LOTE] TEXT(14)",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, PESO) VALUES (7, '2024-03-02 08:00:00', 1, 'b', 2)",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, PESO) VALUES (3, '2024-03-01 08:00:00', 1, 'a', 1)",
                "INSERT INTO Datos (N, FECHA, TURNO, OPERADOR, PESO) VALUES (9, '2024-03-03 08:00:00', 1, 'c', 3)"});
}

}  // namespace kstr::prueba::legado
