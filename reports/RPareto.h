#pragma once
// The free Pareto report of the grid's characteristic: the selected samples grouped by a
// chosen key column cut to a range of characters, each group's total against the total of a
// size column, largest first.
#include "reports/ReporteHoja.h"

class QComboBox;
class QLineEdit;

namespace kstr {

class RPareto : public ReporteHoja {
    Q_OBJECT
public:
    RPareto(KstrContexto& ctx, KSTRMain& principal);
    QComboBox *ComboClave, *ComboTamano;
    QLineEdit* txtNivel;

protected:
    bool Puede() override;
    QString Columnas() const override;
    void Cuerpo(QTextStream& f, ado::Recordset& rs) override;
};

}  // namespace kstr
