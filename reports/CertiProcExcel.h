#pragma once
// The workbook certificate: the user variables a workbook template declares by its defined
// names ("VU_" + variable, in the workbook's order of names).
#include <QString>
#include <QStringList>

namespace kstr {

class Certifi;

// The variables of the workbook `ruta`; ErrorVB when it cannot be read.
QStringList VariablesLibro(const QString& ruta);
// The workbook certificate of the window's chosen template: filling a workbook is not
// available yet, the window says so and nothing is written.
void CertificadoLibro(Certifi& w);

}  // namespace kstr
