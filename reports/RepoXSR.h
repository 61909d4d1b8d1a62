#pragma once
// The means, ranges and deviations report of the grid's characteristic: its subgroups (or
// single values) with mean, deviation, range and moving range, and two summary rows.
#include "reports/ReporteHoja.h"

namespace kstr {

class RepoXSR : public ReporteHoja {
    Q_OBJECT
public:
    RepoXSR(KstrContexto& ctx, KSTRMain& principal);

protected:
    bool Puede() override;
    QString Columnas() const override;
    void Cuerpo(QTextStream& f, ado::Recordset& rs) override;
};

}  // namespace kstr
