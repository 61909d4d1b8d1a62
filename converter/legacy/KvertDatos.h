#pragma once
// Page "MDB Data": the legacy sheet files of a plant turned into 2012 sheets, the sheets that
// exist already renumbered, and the exchanged day and month of converted sheets put right.
// Every file is an embedded sheet under the folder of KSTR2012.MDB (format/machine/product).
// Failures of one sheet are written into the report and end that sheet only; the run goes on.
#include "converter/schema/ReporteKvert.h"
#include "core/sheet/EstadoHoja.h"
#include "platform/Interaccion.h"

#include <QString>
#include <functional>

namespace kstr {

// What a run of the page reads and where it shows its progress. The callbacks may be empty.
struct EntradaDatosKvert {
    QString carpeta;       // the folder of KSTR2012.MDB and of the sheets (any ending)
    QString clave;         // database password of KSTR2012.MDB and of every sheet
    QString dirPrograma;   // ends in "/": the model MDBBASICA.MDB (made when missing)
    Interaccion* ui = nullptr;
    const ReporteKvert* reporte = nullptr;
    std::function<void(const QString& formato, const QString& producto, const QString& maquina)> claves;
    std::function<void(const QString&)> lblFile, lblCuantos, lblRegs;
    std::function<void()> eventos;   // lets the window repaint
    // Called before each data record an import writes (record number); tests stop there.
    std::function<void(long)> registro;
};

struct CuentaDatos {
    long configurados = 0;   // product-machine links met (every machine met, for orphans)
    long procesados = 0;     // sheets renumbered or converted
    bool completa = false;   // the run reached its end
};

// The conversion run. Without `huerfanos`: the machines linked to each product in PXM, with
// the report's start and end blocks and the closing message. With it: every machine of MAQ,
// nothing counted but the combinations, no report block and no message.
CuentaDatos MDBData(const EntradaDatosKvert& e, bool huerfanos);

// Imports the legacy files of one sheet into the new sheet file `archD` (which does not
// exist) with the columns h.Columnas (Clave, Anali, Largo 9/14/30). The rows go into a work
// file beside it that takes the name `archD` only once every record is in; the old files are
// renamed (.11D/.11B, .15D/.15B) only then. True when the sheet was made.
bool ExportarMDBData(const EntradaDatosKvert& e, EstadoHoja& h, const QString& archD, const QString& oldArchD,
                     const QString& oldArchB);

// Renumbers an existing sheet through the work table DatosRenum2 with exactly the key PKey_N
// and the index Fecha_N; a failure is written into the report ("Exit Sub"). True when done.
bool RenumeraHojaKvert(const EntradaDatosKvert& e, const QString& archivo);

// The date correction: in every sheet of a format, product (the generic one included) and
// machine (every one of MAQ) that exists and carries no correction mark, the rows dated from
// 1 April 2012 on whose day and month are both 12 or less get them exchanged (year and time
// kept); the sheet then gets the mark, a change-log row, in the same transaction. Answers
// the combinations met.
long CorrigeFechas(const EntradaDatosKvert& e);

inline const QString kMarcaFechas = "Kvert2012. Fechas corregidas (día y mes)";

}  // namespace kstr
