// Page "MDB <--> SQL" of the converter window: its fields handed to the runs of the two
// directions and the orphan walk, their progress shown on the page.
#include "converter/legacy/Conver.h"
#include "converter/legacy/ConverSQLProgreso.h"

#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/MigraSQLaMDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace kstr {

// The window is held by reference and must outlive this object. The busy switch comes in as a
// function because PonEnCorrida is private to Conver.
ProgresoPagina::ProgresoPagina(Conver& v, int indice, std::function<void(bool)> ocupada)
    : v_(v), i_(size_t(indice)), ocupada_(std::move(ocupada)) {}

void ProgresoPagina::Cuantos(const QString& t) { v_.lblCuantos[i_]->setText(t); }
void ProgresoPagina::Archivo(const QString& t) { v_.lblFile[i_]->setText(t); }
void ProgresoPagina::Registros(const QString& t) { v_.lblRegs[i_]->setText(t); }

// The index chooses only the labels; the keys go to the boxes of page "MDB <--> SQL" whatever its
// value.
void ProgresoPagina::Claves(const QString& f, const QString& p, const QString& m) {
    v_.txtFormato->setText(f);
    v_.txtProceso->setText(p);
    v_.txtMaquina->setText(m);
}

void ProgresoPagina::Ocupada(bool si) { ocupada_(si); }
void ProgresoPagina::Eventos() { QCoreApplication::processEvents(); }

// Takes a copy of the fields, so a run does not read the widgets again. The text boxes are passed
// as typed, with no checking here.
PaginaMigracion Conver::PaginaSQL() const {
    PaginaMigracion p;
    p.dirPrograma = dirPrograma_;
    p.txtMDBRuta = txtMDBRuta->text();
    p.txtMDBPass = txtMDBPass->text();
    p.cboProvider = cboProvider->currentText();
    p.servidor = {txtSQLServidor[2]->text(), txtSQLUser[2]->text(), txtSQLPass[2]->text()};
    p.txtSQLCatalog = txtSQLCatalog[2]->text();
    p.txtFecha = txtFecha[2]->text();
    p.chkConfi = chkConfi->isChecked();
    p.chkDatos = chkDatos->isChecked();
    p.chkDelete = chkDelete->isChecked();
    p.txtFecIni = txtFecIni->text();
    p.txtFecFin = txtFecFin->text();
    p.direccion = opMDBaSQL->isChecked()   ? DireccionMigracion::MDBaSQL
                  : opSQLaMDB->isChecked() ? DireccionMigracion::SQLaMDB
                                           : DireccionMigracion::Ninguna;
    p.txtFormato = txtFormato->text();
    p.txtProceso = txtProceso->text();
    p.txtMaquina = txtMaquina->text();
    p.FiltroFechas = filtroFechas_;
    return p;
}

// The page is read before the run and the busy state is set around it. The job may change the copy
// it receives, but of those changes only the date filter is kept.
void Conver::CorreMigracion(const std::function<void(PaginaMigracion&, ProgresoMigracion&)>& corrida) {
    if (enCorrida_) return;
    PaginaMigracion p = PaginaSQL();
    ProgresoPagina s(*this, 2, [this](bool si) { PonEnCorrida(si); });
    PonEnCorrida(true);
    corrida(p, s);
    PonEnCorrida(false);
    // The filter went in with PaginaSQL and comes back here, so a later run, the orphan walk
    // included, starts from the one left by the run before it.
    filtroFechas_ = p.FiltroFechas;
}

void Conver::cmdMDBSQL_Click() {
    CorreMigracion([this](PaginaMigracion& p, ProgresoMigracion& s) {
        // With no direction chosen neither call is made, and the controls are simply enabled
        // again.
        if (p.direccion == DireccionMigracion::MDBaSQL) MigrarMDBaSQL(p, s, reporte_, ui_);
        if (p.direccion == DireccionMigracion::SQLaMDB) MigrarSQLaMDB(p, s, reporte_, ui_);
    });
}

void Conver::cmdMDBaSQLPRex_Click() {
    CorreMigracion([this](PaginaMigracion& p, ProgresoMigracion& s) { MigrarHuerfanosMDBaSQL(p, s, reporte_, ui_); });
}

}  // namespace kstr
