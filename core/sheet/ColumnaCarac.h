#pragma once
// The column record of each characteristic of the open sheet: found in the catalog for the
// machine and product (falling back to machine "***", product "***", then both), or given
// the defaults when the catalog has no row for it.
#include "core/sheet/EstadoHoja.h"

namespace kstr {

namespace ado {
class Recordset;
}

// Fills entry `col` from the first CXP row found for (product, machine), (product, "***"),
// ("***", machine), ("***", "***") and the column's Clave; with none, the defaults and an
// empty Origen. Reads e.CnxConf, e.Visores, e.DirPrograma, e.ui. Needs the layout fields of
// the entry and the limit history loaded. A col outside h.Columnas is reported and thrown.
void CargaCarac(EstadoHoja& h, int col, const QString& producto, const QString& maquina, const EntornoHoja& e);
// The same as CargaCarac for every column of `h`, reading the rows of all of them in one
// query (a batch of kColumnasPorConsulta columns each).
void CargaCaracDeUnaVez(EstadoHoja& h, const QString& producto, const QString& maquina, const EntornoHoja& e);
// Fills entry `col` from the current row of an open CXP record set. A value that is null or
// of the wrong kind leaves its field as it was; any other failure is reported ("Module1.
// frmInicializa.") and ends the filling with what was set so far.
void frmInicializa(EstadoHoja& h, int col, ado::Recordset& rs, const EntornoHoja& e);
// The defaults of a characteristic without catalog row; layout fields, CpMin, Replica and the
// instrument fields are left as they are.
void CaracDefecto(ColCarac& c);

// Display format of a value and of a statistic for `decim` decimals.
QString FmtDatoDe(int decim);
QString FmtEstadDe(int decim);
// Key names sent after a value is entered (CXPEQOP4) and after it is retyped (CXPEQOP3).
QString TeclaFinalDe(const QString& codigo);
QString ReplicaDe(const QString& codigo);
// Reaction text or document: a file name gets the folder KTViewer.ZUL gives its extension
// (case aside), else the program folder; a text without "." (a text-block key) stays.
QString RutaDocumento(const QString& texto, const VisoresRec& visores, const QString& dirPrograma);
// Range-chart limits from the control limits and the subgroup size (LimSupR, LimInfR >= 0).
void LimitesRango(ColCarac& c);

// The layout fields of a column from its format row: width class and characters from
// CXFANCHO (null = 1; 1, 2, 3 give 9, 14, 30; anything else leaves 0 and 0).
void AnchoDeClase(ColCarac& c, const QVariant& cxfAncho);

}  // namespace kstr
