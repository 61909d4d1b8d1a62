#include "mainwin/AuditoriaProc.h"

#include "core/db/Dialecto.h"
#include "platform/ErrorVB.h"

#include <QStringList>

namespace kstr {

namespace {
QString Claves(const EstadoHoja& h) { return h.Formato.trimmed() + "_" + h.Maquina.trimmed() + "_" + h.Producto.trimmed(); }
}  // namespace

QString ConsultaLogAuditoria(const QString& tipo, const EstadoHoja& h) {
    if (tipo == kJet4) return "Select CSTR(FECHA) as sFECHA, * from Log";
    return "Select CONVERT(VARCHAR, FECHA, 113) AS sFECHA, * from " + TablaSQL(tipo, "Log_" + Claves(h));
}

QString ConsultaAudit(const QString& tipo, const EstadoHoja& h) {
    if (tipo == kJet4) return "Select CStr(COALESCE(Fecha, '1980-01-01 00:00:00')) as sFecha, * from Audit";
    return "Select CONVERT(VARCHAR, COALESCE(FECHA, CONVERT(DATETIME, '19800101')), 113) AS sFecha, * from " +
           TablaSQL(tipo, "Audit_" + Claves(h));
}

QString OrdenTrasClic(const QString& orden, const QString& campo) {
    const QString nombre = campo.compare("sFECHA", Qt::CaseInsensitive) == 0 ? QString("FECHA") : campo;
    QString dir = " ASC";
    if (orden.contains(nombre, Qt::CaseInsensitive)) dir = orden.endsWith("ASC") ? " DESC" : " ASC";
    return " order by " + nombre + dir;
}

FiltroLista ArmaFiltro(std::vector<CeldaFiltro>& celdas, const QString& tipo) {
    FiltroLista f;
    QStringList donde, texto;
    for (CeldaFiltro& c : celdas) {
        const QString t = c.texto.trimmed();
        if (t.isEmpty() || t == "%") continue;
        const QString campo = CampoSQL(tipo, c.campo);
        switch (c.clase) {
        case CeldaFiltro::Fecha: break;
        case CeldaFiltro::Numero: {
            bool ok = false;
            const double x = t.toDouble(&ok);
            texto << c.campo + " = " + t;
            if (!ok) throw ErrorVB(err::TipoNoCoincide, "Type mismatch: " + texto.join(" AND "), "kstr");
            donde << campo + " = ?";
            f.params << x;
            break;
        }
        case CeldaFiltro::Texto:
            if (t.size() == 1) c.texto = t + "%";
            donde << campo + " LIKE ?";
            f.params << c.texto.trimmed() + "%";
            texto << c.campo + " LIKE '" + c.texto.trimmed().replace("'", "''") + "%'";
            break;
        }
    }
    f.donde = donde.join(" AND ");
    f.texto = texto.join(" AND ");
    return f;
}

QString ConsultaFiltrada(const QString& base, const FiltroLista& f, const QString& orden) {
    return "Select * from (" + base + ") T" + (f.donde.isEmpty() ? QString() : " where " + f.donde) + orden;
}

QString ArchivoExportaAuditoria(const QString& dirPrograma, int cual, const QDateTime& ahora) {
    return dirPrograma + (cual == 0 ? "RA_Log_" : "RA_Audit_") + ahora.toString("yyMMdd_hhmmss") + ".xls";
}

}  // namespace kstr
