/*
 * Fills the shared report window with a table of subgroup means, deviations and ranges. The base
 * calls Puede first, then opens the rows with the column that Columnas names, and Cuerpo passes
 * them through CalculaXSR to EscribeXSR. Puede's range check on ColAbs is what lets the other two
 * index the column array unchecked.
 */
#include "reports/RepoXSR.h"

#include "reports/ReportesHojaProc.h"

namespace kstr {

RepoXSR::RepoXSR(KstrContexto& ctx, KSTRMain& principal) : ReporteHoja(ctx, principal, "RepoXSR", 35) {}

bool RepoXSR::Puede() {
    if (ColAbs < 1 || ColAbs > ctx_.Hoja.NumColumnas()) return false;
    const ColCarac& c = ctx_.Hoja.Columnas[size_t(ColAbs)];
    const QString a = c.Anali.trimmed();
    if (a == "V" || a == "A") return true;
    ctx_.ui->MensajeTemporal(c.Clave.trimmed() + "\n" + ctx_.Lang.T(18, 13), mb::Information, 3);
    return false;
}

QString RepoXSR::Columnas() const { return ctx_.Hoja.Columnas[size_t(ColAbs)].Clave.trimmed(); }

void RepoXSR::Cuerpo(QTextStream& f, ado::Recordset& rs) {
    const ColCarac& c = ctx_.Hoja.Columnas[size_t(ColAbs)];
    std::array<QString, 9> titulos;
    for (int j = 1; j <= 8; ++j) titulos[size_t(j)] = TituloEmpacado(Texto(3, 35), j);
    f << "<p></p>\r\n<table border=1 cellpadding=5>\r\n";
    // Without a statistics pattern the figures get one decimal more than the data, so Decim 2
    // gives "0.000".
    const QString formato = c.FmtEstad.trimmed().isEmpty() ? (c.Decim + 1 > 0 ? "0." + QString(c.Decim + 1, '0') : "0")
                                                          : c.FmtEstad.trimmed();
    EscribeXSR(f, CalculaXSR(rs, c.Clave.trimmed(), c.TSubG), titulos, Texto(1, 35), Texto(2, 35), formato);
}

}  // namespace kstr
