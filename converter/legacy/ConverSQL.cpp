// Page "MDB <--> SQL" of the converter window: its fields handed to the runs of the two
// directions and the orphan walk, their progress shown on the page.
#include "converter/legacy/Conver.h"

#include "converter/schema/MigraMDBaSQL.h"
#include "converter/schema/MigraSQLaMDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace kstr {

namespace {

// The page's labels and key boxes as a run's progress sink.
class ProgresoPagina : public ProgresoMigracion {
public:
    std::function<void(const QString&)> cuantos, archivo, registros;
    std::function<void(const QString&, const QString&, const QString&)> claves;
    std::function<void(bool)> ocupada;

    void Cuantos(const QString& t) override { cuantos(t); }
    void Archivo(const QString& t) override { archivo(t); }
    void Registros(const QString& t) override { registros(t); }
    void Claves(const QString& f, const QString& p, const QString& m) override { claves(f, p, m); }
    void Ocupada(bool si) override { ocupada(si); }
    void Eventos() override { QCoreApplication::processEvents(); }
};

}  // namespace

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

void Conver::CorreMigracion(const std::function<void(PaginaMigracion&, ProgresoMigracion&)>& corrida) {
    if (enCorrida_) return;
    PaginaMigracion p = PaginaSQL();
    ProgresoPagina s;
    s.cuantos = [this](const QString& t) { lblCuantos[2]->setText(t); };
    s.archivo = [this](const QString& t) { lblFile[2]->setText(t); };
    s.registros = [this](const QString& t) { lblRegs[2]->setText(t); };
    s.claves = [this](const QString& f, const QString& pr, const QString& m) {
        txtFormato->setText(f);
        txtProceso->setText(pr);
        txtMaquina->setText(m);
    };
    s.ocupada = [this](bool si) { PonEnCorrida(si); };
    PonEnCorrida(true);
    corrida(p, s);
    PonEnCorrida(false);
    filtroFechas_ = p.FiltroFechas;
}

void Conver::cmdMDBSQL_Click() {
    CorreMigracion([this](PaginaMigracion& p, ProgresoMigracion& s) {
        if (p.direccion == DireccionMigracion::MDBaSQL) MigrarMDBaSQL(p, s, reporte_, ui_);
        if (p.direccion == DireccionMigracion::SQLaMDB) MigrarSQLaMDB(p, s, reporte_, ui_);
    });
}

void Conver::cmdMDBaSQLPRex_Click() {
    CorreMigracion([this](PaginaMigracion& p, ProgresoMigracion& s) { MigrarHuerfanosMDBaSQL(p, s, reporte_, ui_); });
}

}  // namespace kstr
