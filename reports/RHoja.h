#pragma once
// The data-sheet report: the selected samples with the chosen columns and, on request, the
// logbook, followed by a summary per column and the capability figures (ReportesHojaProc).
#include "reports/ReporteHoja.h"
#include "reports/ReportesHojaProc.h"

class QCheckBox;

namespace kstr {

class RHoja : public ReporteHoja {
    Q_OBJECT
public:
    RHoja(KstrContexto& ctx, KSTRMain& principal);
    QCheckBox *chkDatos, *chkBitacora, *chkResumen, *chkSumas, *chkCp, *chkPp;
    OpcionesRHoja Opciones() const;

protected:
    bool ConColumna() const override { return false; }
    void Cuerpo(QTextStream& f, ado::Recordset& rs) override;
};

}  // namespace kstr
