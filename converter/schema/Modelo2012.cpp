/*
 * Builds the model configuration database: the empty structure is created first, then one INS row
 * is added per device code inside a single transaction. The statement that fills ESP from CXP is
 * only composed here; its caller runs it.
 */
#include "converter/schema/Modelo2012.h"

#include "converter/schema/ConexionesKvert.h"
#include "core/db/Esquema.h"
#include "core/instrument/Equipos.h"
#include "platform/ado/Connection.h"

#include <QFile>

namespace kstr {

QStringList CodigosModelo2012() {
    QStringList r;
    // A code known to both programs is kept once, compared after trimming, so the INS rows carry
    // no repeated key.
    for (auto p : {equipos::Programa::Principal, equipos::Programa::Estacion})
        for (const QString& c : equipos::CodigosConDecodificador(p))
            if (c.trimmed().size() <= 8 && !r.contains(c.trimmed())) r << c.trimmed();
    r.sort();
    return r;
}

void CreaModelo2012(const QString& ruta, const QString& clave) {
    CreaBaseConfiguracion(ruta, clave);
    try {
        ado::Connection c;
        c.Open(ConnStrJET(ruta, clave));
        c.BeginTrans();
        for (const QString& codigo : CodigosModelo2012())
            c.Execute("INSERT INTO INS (INSCLAVE, INSDESCR) VALUES (?, ?)", {codigo, codigo});
        c.CommitTrans();
    } catch (...) {
        // The connection belongs to the try block and is already destroyed here, so the files can
        // be deleted, along with SQLite's side files.
        for (const QString& f : {ruta, ruta + "-wal", ruta + "-shm", ruta + "-journal"}) QFile::remove(f);
        throw;
    }
}

QString SQLTablaESP(const QString& fecha) {
    // `fecha` is spliced in unquoted; CXPMEDIA feeds ESPLMEDN, the one pair whose names differ
    // beyond the prefix.
    return "INSERT INTO ESP SELECT CXP.CXPMAQUI AS ESPMAQUI, CXP.CXPPRODU AS ESPPRODU, CXP.CXPCARAC AS ESPCARAC, " +
           fecha +
           " AS ESPFECHA, CXP.CXPLINFE AS ESPLINFE, CXP.CXPLMEDE AS ESPLMEDE, CXP.CXPLSUPE AS ESPLSUPE, "
           "CXP.CXPLINFN AS ESPLINFN, CXP.CXPMEDIA AS ESPLMEDN, CXP.CXPLSUPN AS ESPLSUPN FROM CXP;";
}

}  // namespace kstr
