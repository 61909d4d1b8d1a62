#pragma once
// What the audit-trail window reads, without widgets: the queries of the change log and of
// the deleted rows of the open sheet, their filters, the change log's sort, and the export
// file's name. Nothing here writes to the sheet: rows of the audit table without a date are
// shown dated 1 January 1980 by the query alone.
#include "core/sheet/EstadoHoja.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <vector>

namespace kstr {

// The change log as listed: its date as text (sFECHA) and every column.
QString ConsultaLogAuditoria(const QString& tipo, const EstadoHoja& h);
// The deleted rows: the date as text (sFecha, 1980-01-01 when it is empty) and every column.
QString ConsultaAudit(const QString& tipo, const EstadoHoja& h);
inline const QString kOrdenAudit = " order by Fecha, N";
inline const QString kOrdenLogInicial = " order by FECHA DESC";

// The sort text after a click on the header of field `campo` ("sFECHA" counts as FECHA):
// the other direction when the sort is already on that name, else ascending.
QString OrdenTrasClic(const QString& orden, const QString& campo);

// One filter cell of a list.
struct CeldaFiltro {
    QString campo;
    enum Clase { Numero, Fecha, Texto } clase = Texto;
    QString texto;   // as typed; a one-character text of a text column gets "%" appended
};
// The condition of the filter cells (those neither blank nor "%"), joined by AND, with its
// parameters: numbers compare equal, dates give no condition, texts match their beginning.
// A number column whose filter is not a number throws ErrorVB 13 naming the filter.
struct FiltroLista {
    QString donde;
    QVariantList params;
    QString texto;   // readable form, for messages
};
FiltroLista ArmaFiltro(std::vector<CeldaFiltro>& celdas, const QString& tipo);

// The list's query `base` with the filter and the order applied.
QString ConsultaFiltrada(const QString& base, const FiltroLista& f, const QString& orden);

// The proposed export file: program folder + "RA_Log_" (cual 0) or "RA_Audit_" (1) + the
// date and time as yymmdd_hhmmss + ".xls".
QString ArchivoExportaAuditoria(const QString& dirPrograma, int cual, const QDateTime& ahora);

}  // namespace kstr
