#pragma once
// Page "SQL" without its widgets: a 2012 server catalog completed with the sixth and seventh
// language columns, or a 2005 or 2008 server installation copied into new 2012 catalogs (the
// configuration, then every data sheet its links name). Keys reach SQL bound, table names
// quoted; failures are shown, never written into the report by this unit.
#include "converter/schema/ConexionesKvert.h"
#include "converter/schema/PaginaMigracion.h"
#include "converter/schema/ReporteKvert.h"
#include "platform/Interaccion.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <array>
#include <optional>

namespace kstr {

struct PaginaServidorSQL {
    QString dirPrograma;     // ends in "/": the 2012 model KSTR2012.MDB (made when missing)
    int version = 2008;      // 2005, 2008 or 2012: optSQLVersion
    // Index 0 the old installation, 1 the 2012 one.
    std::array<CamposServidor, 2> servidor;
    std::array<QString, 2> txtSQLCatalog;   // configuration catalogs; data catalogs + "DATA"
    std::array<QString, 2> txtFecha;        // date formats (only index 1 is used)
    QString cboProvider;     // of page "MDB <--> SQL"
    bool chkDelete = false;  // of page "MDB <--> SQL"
    QString txtMDBPass;      // of page "MDB <--> SQL": the model's database password
    QString txtFormato, txtProceso, txtMaquina;   // the sheet in hand, written by the walk
};

// What a run of the page keeps: the window connection (open on the new catalog after a 2012
// run, closed after a 2005/2008 run that reached its end) and the answer to appending.
struct EstadoSQL {
    EstadoSQL(PaginaServidorSQL& p, ProgresoMigracion& g, const ReporteKvert& r, Interaccion& i)
        : pg(p), progreso(g), reporte(r), ui(i) {}
    PaginaServidorSQL& pg;
    ProgresoMigracion& progreso;
    const ReporteKvert& reporte;
    Interaccion& ui;
    ado::Connection& ventana() { return *ventana_; }
    ado::Connection* ventana_ = nullptr;
    std::optional<bool> agregar;   // asked once per run
};

// "Convertir" of page "SQL" on the window connection `ventana`: 2012 adds the language
// columns the new catalog lacks; 2005/2008 make sure both new catalogs exist, copy the
// configuration and every (format, product, machine) of the old links, counting them in
// lblCuantos. The end label is "<time> FIN", or "<time> Detenido" when the run stopped.
// Answers true when the run reached its end.
bool ConvertirSQL(PaginaServidorSQL& pg, ado::Connection& ventana, ProgresoMigracion& progreso, const ReporteKvert& reporte,
                  Interaccion& ui);

// "CONF" or "DATOS" (exactly; any other text does nothing) of a 2005/2008 run, the old
// configuration catalog open on st.ventana(). Answers true when the copy was made.
bool ExportarSQLaSQL(const QString& modo, EstadoSQL& st);

}  // namespace kstr
