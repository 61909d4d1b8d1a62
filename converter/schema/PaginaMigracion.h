#pragma once
// What the page "MDB <--> SQL" holds for a run of either direction, without its widgets, and
// the sink through which a run shows its progress there. The window copies its controls into
// a PaginaMigracion before a run and shows what the sink receives; tests fill both directly.
#include "converter/schema/ConexionesKvert.h"

#include <QString>

namespace kstr {

enum class DireccionMigracion { Ninguna, MDBaSQL, SQLaMDB };

struct PaginaMigracion {
    QString dirPrograma;       // ends in "/": the report and ZUL/KTOdbc.ZUL live there
    QString txtMDBRuta;        // folder of KSTR2012.MDB and of the sheet folders (any ending)
    QString txtMDBPass;        // database password of KSTR2012.MDB and of every sheet
    QString cboProvider;       // "SQLSERVER", "SYBASE9"; any other text is refused
    CamposServidor servidor;   // server, user and password of the page
    QString txtSQLCatalog;     // configuration catalog; the data catalog is this + "DATA"
    QString txtFecha;          // date format of the server's date texts ("yyyymmdd hh:mm:ss")
    bool chkConfi = false;     // "Migrar Configuración"
    bool chkDatos = false;     // "Migrar Datos Muestrales"
    bool chkDelete = false;    // "Eliminar datos previos"
    QString txtFecIni, txtFecFin;   // first and last sample date, as typed
    DireccionMigracion direccion = DireccionMigracion::Ninguna;
    // The sheet in hand: written by the walks (and echoed through the sink), read by the
    // table exports.
    QString txtFormato, txtProceso, txtMaquina;
    // The sample-date filter of the last run that migrated sheets; kept between runs as the
    // window keeps it.
    QString FiltroFechas;
};

// Where a run shows its progress. Every call comes from the window's thread.
class ProgresoMigracion {
public:
    virtual ~ProgresoMigracion() = default;
    virtual void Cuantos(const QString& texto) = 0;     // lblCuantos: sheets started
    virtual void Archivo(const QString& texto) = 0;     // lblFile: table in hand, "<time> FIN"
    virtual void Registros(const QString& texto) = 0;   // lblRegs: rows copied
    // The sheet in hand, echoed into txtFormato, txtProceso and txtMaquina.
    virtual void Claves(const QString& formato, const QString& producto, const QString& maquina) = 0;
    // True while a run works: the page's buttons are disabled meanwhile.
    virtual void Ocupada(bool si) = 0;
    // Lets the window handle its pending events (repaint) between sheets and rows.
    virtual void Eventos() {}
};

// The page's buttons disabled for the life of the object: a run of either direction holds
// one from its first step, so that every way out of the run frees the page again.
class PaginaOcupada {
public:
    explicit PaginaOcupada(ProgresoMigracion& p) : p_(p) { p_.Ocupada(true); }
    ~PaginaOcupada() { p_.Ocupada(false); }
    PaginaOcupada(const PaginaOcupada&) = delete;
    PaginaOcupada& operator=(const PaginaOcupada&) = delete;

private:
    ProgresoMigracion& p_;
};

// A sink that shows nothing and keeps the last texts (tests, runs without a window).
class ProgresoGuardado : public ProgresoMigracion {
public:
    void Cuantos(const QString& t) override { cuantos = t; }
    void Archivo(const QString& t) override { archivo = t; }
    void Registros(const QString& t) override { registros = t; }
    void Claves(const QString& f, const QString& p, const QString& m) override {
        formato = f;
        producto = p;
        maquina = m;
    }
    void Ocupada(bool si) override {
        ocupada = si;
        if (si) ++corridas;
    }

    QString cuantos, archivo, registros, formato, producto, maquina;
    bool ocupada = false;
    int corridas = 0;   // times the page was made busy
};

}  // namespace kstr
