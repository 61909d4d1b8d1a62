// Page "SQL" of the converter window: its button runs the upgrade of server catalogs on the
// page's fields; the work is ConvertirSQL's.
#include "converter/legacy/Conver.h"
#include "converter/schema/ConvierteSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

namespace {

// The progress labels of one array index of the window, and the sheet key boxes.
class ProgresoVentana : public ProgresoMigracion {
public:
    ProgresoVentana(Conver& v, int i) : v_(v), i_(size_t(i)) {}
    void Cuantos(const QString& t) override { v_.lblCuantos[i_]->setText(t); }
    void Archivo(const QString& t) override { v_.lblFile[i_]->setText(t); }
    void Registros(const QString& t) override { v_.lblRegs[i_]->setText(t); }
    void Claves(const QString& f, const QString& p, const QString& m) override {
        v_.txtFormato->setText(f);
        v_.txtProceso->setText(p);
        v_.txtMaquina->setText(m);
    }
    void Ocupada(bool si) override { v_.cmdConvertirSQL->setEnabled(!si); }
    void Eventos() override { QCoreApplication::processEvents(); }

private:
    Conver& v_;
    size_t i_;
};

}  // namespace

void Conver::cmdConvertirSQL_Click() {
    if (enCorrida_) return;
    PaginaServidorSQL pg;
    pg.dirPrograma = dirPrograma_;
    pg.version = optSQLVersion[0]->isChecked() ? 2005 : optSQLVersion[2]->isChecked() ? 2012 : 2008;
    for (size_t i = 0; i < 2; ++i) {
        pg.servidor[i] = {txtSQLServidor[i]->text().trimmed(), txtSQLUser[i]->text().trimmed(), txtSQLPass[i]->text()};
        pg.txtSQLCatalog[i] = txtSQLCatalog[i]->text().trimmed();
        pg.txtFecha[i] = txtFecha[i]->text();
    }
    pg.cboProvider = cboProvider->currentText();
    pg.chkDelete = chkDelete->isChecked();
    pg.txtMDBPass = txtMDBPass->text();
    ProgresoVentana progreso(*this, 1);
    PonEnCorrida(true);
    ConvertirSQL(pg, cnSQL_, progreso, reporte_, ui_);
    PonEnCorrida(false);
}

}  // namespace kstr
