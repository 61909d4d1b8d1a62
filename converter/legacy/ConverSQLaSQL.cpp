// Page "SQL" of the converter window: its button runs the upgrade of server catalogs on the
// page's fields; the work is ConvertirSQL's.
#include "converter/legacy/Conver.h"
#include "converter/legacy/ConverSQLProgreso.h"
#include "converter/schema/ConvierteSQL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace kstr {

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
    ProgresoPagina progreso(*this, 1, [this](bool si) { cmdConvertirSQL->setEnabled(!si); });
    PonEnCorrida(true);
    ConvertirSQL(pg, cnSQL_, progreso, reporte_, ui_);
    PonEnCorrida(false);
}

}  // namespace kstr
