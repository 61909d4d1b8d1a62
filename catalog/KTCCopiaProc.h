#pragma once
// What the copy of characteristic settings decides without a window: when paste acts, the
// two lines of the paste dialog, and the copy itself. The copy writes each source CXP row
// (one characteristic, or every characteristic of the source machine and product) over the
// target's row, every column but the three keys, creating the target row when it is missing,
// and adds one ESP row dated `hoy` with the source's limits for each row copied. The whole
// copy is one transaction: a failure leaves the catalog as it was and reaches the caller.
// Keys are compared without trailing blanks and bound as parameters; the column names
// written are those the CXP table itself gives.
#include "catalog/KTCCxPProc.h"

#include <QDate>
#include <QString>

namespace kstr {

namespace ado {
class Connection;
}

namespace ktccopia {

using ktccxp::Claves;

// Paste acts when the three source keys are set and one of them differs from the target's.
bool PegaActua(const Claves& origen, const Claves& destino);

// One line of the dialog: the caption, two blanks, machine, " \ ", product, " \ " and ".*"
// for every characteristic, else the characteristic.
QString Linea(const QString& rotulo, const Claves& k, bool todas);

// Copies the settings of `origen` onto `destino` (with `todas`, every characteristic of the
// source machine and product onto the same characteristic of the target machine and
// product; the target characteristic is not used). Answers the rows copied: 0 when the
// source has none.
int Copia(ado::Connection& cnx, const Claves& origen, const Claves& destino, bool todas, const QDate& hoy);

}  // namespace ktccopia
}  // namespace kstr
