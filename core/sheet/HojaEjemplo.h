#pragma once
// The sample data sheet of the sample plant: format F1 on machine M1 for product P1, a few
// hundred plausible samples over four weeks and three shifts, so a new user sees data when
// the format opens.
#include <QDate>
#include <QString>

namespace kstr {

// Creates DirDatos + "F1/M1/P1.mdb" with subgroups of five samples per shift on the six
// working days of the four weeks before `hasta`; the same `semilla` and `hasta` give the same
// rows. An existing file is left untouched (answers false); true when the sheet was made.
// Throws ErrorVB on failure, removing a half-made file.
bool CreaHojaEjemplo(const QString& dirDatos, const QString& claveBD, const QDate& hasta, quint32 semilla = 2012);

}  // namespace kstr
