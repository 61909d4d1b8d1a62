#include "converter/legacy/CompletaCatalogo.h"

#include "converter/schema/ConexionesKvert.h"
#include "core/db/Dialecto.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <map>

namespace kstr {

namespace {

void Avisa(const ProgresoKvert& p, const QString& texto) {
    if (p) p(texto);
}

QDateTime Dia(int anio, int mes, int dia) { return QDateTime(QDate(anio, mes, dia), QTime(0, 0)); }

// Closes the connection however the routine ends.
struct Abierta {
    ado::Connection cnx;
    Abierta(const QString& ruta, const QString& clave) { cnx.Open(ConnStrJET(ruta, clave)); }
    ~Abierta() { cnx.Close(); }
};

QStringList Distintos(ado::Connection& cnx, const QString& sql) {
    QStringList r;
    ado::Recordset rs;
    rs.Open(sql, cnx);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant& v = rs.Value(0);
        if (!v.isNull()) r << v.toString();
    }
    rs.Close();
    return r;
}

}  // namespace

QString LimpiaCarClave(const QString& clave) { return LimpiaCampo(clave, ReglaLimpia::ClaveCatalogo); }

std::optional<QString> CorrigeFormula(const QString& formula) {
    const QString f = formula.trimmed().toUpper();
    const qsizetype i = f.indexOf(',');
    if (i < 0) return std::nullopt;
    const qsizetype j = f.indexOf(',', i + 1);
    if (j < 0) return std::nullopt;
    QString funcion;
    if (f.contains(",SMAX")) funcion = "MAXV(";
    else if (f.contains(",SMIN")) funcion = "MINV(";
    else if (f.contains(",SPRO")) funcion = "AVGV(";
    else return std::nullopt;
    return funcion + f.left(i) + "," + f.mid(i + 1, j - i - 1) + ")";
}

QString HoraProgreso() { return QTime::currentTime().toString("hh:mm:ss"); }

void RellenaNuevos(const QString& ruta, const QString& clave, const ProgresoKvert& progreso) {
    Avisa(progreso, HoraProgreso() + " Configurando Características del Producto.");
    Abierta a(ruta, clave);
    ado::Connection& cnx = a.cnx;
    const QDateTime monitor = Dia(2011, 8, 8);
    GuardaPorPasos(cnx, [&] {
        cnx.Execute("INSERT INTO PXM (PXMMAQUI, PXMPRODU, PXMCOORX, PXMCOORY, PXMDISPO, PXMFIMON, PXMMONID)"
                    " SELECT '***', PROCLAVE, 10, 10, 0, ?, 7 FROM PRO WHERE NOT EXISTS"
                    " (SELECT 1 FROM PXM WHERE PXMMAQUI = '***' AND PXMPRODU = PRO.PROCLAVE)",
                    {monitor});
        cnx.Execute("INSERT INTO MAQ (MAQCLAVE, MAQDESC1, MAQDESC2, MAQMAPA) SELECT '***', ?, ?, 'BLANK.JPG'"
                    " WHERE NOT EXISTS (SELECT 1 FROM MAQ WHERE MAQCLAVE = '***')",
                    {QString("Máquina Genérica"), QString("Generic Machine")});
        cnx.Execute("UPDATE CXP SET CXPLMEDE = (CXPLINFE + CXPLSUPE) / 2, CXPLIMIT = 'B'"
                    " WHERE CXPLINFE <> 0 AND CXPLSUPE <> 0");
        cnx.Execute("UPDATE CXP SET CXPLMEDE = 0, CXPLIMIT = 'B' WHERE CXPLINFE = 0 AND CXPLSUPE = 0");
        cnx.Execute("UPDATE CXP SET CXPLMEDE = CXPLINFE, CXPLIMIT = 'I' WHERE CXPLINFE <> 0 AND CXPLSUPE = 0");
        cnx.Execute("UPDATE CXP SET CXPLMEDE = CXPLSUPE, CXPLIMIT = 'S' WHERE CXPLINFE = 0 AND CXPLSUPE <> 0");
        Avisa(progreso, HoraProgreso() + " Actualizando ESP");
        cnx.Execute("DELETE FROM ESP");
        cnx.Execute(SQLTablaESP("?"), {Dia(2000, 1, 1)});
        cnx.Execute("UPDATE PXM SET PXMFIMON = ?", {monitor});
    });
}

QStringList CorrigeInvalidos(const QString& ruta, const QString& clave, const ProgresoKvert& progreso) {
    Avisa(progreso, HoraProgreso() + " Corrigiendo caracteres inválidos.");
    Abierta a(ruta, clave);
    ado::Connection& cnx = a.cnx;
    struct Columna {
        const char* tabla;
        const char* campo;
    };
    static const Columna columnas[] = {{"CAR", "CARCLAVE"}, {"CXF", "CXFCARAC"}, {"CXP", "CXPCARAC"}, {"ESP", "ESPCARAC"}};

    // Every key of the four columns and what it becomes; two keys that would become one (the
    // catalog compares keys case aside) are found before anything is renamed.
    std::map<QString, QString> cambios;
    QHash<QString, QString> destinoDe;   // upper-cased new key -> the key it comes from
    QStringList choques;
    QStringList todas;
    for (const auto& c : columnas)
        todas << Distintos(cnx, QString("SELECT DISTINCT %1 FROM %2").arg(c.campo, c.tabla));
    todas.removeDuplicates();
    for (const QString& k : todas) {
        const QString n = LimpiaCarClave(k);
        if (n != k) cambios[k] = n;
        const QString u = n.toUpper();
        auto it = destinoDe.find(u);
        if (it == destinoDe.end()) destinoDe.insert(u, k);
        else if (it.value() != k)
            choques << "Las claves \"" + it.value() + "\" y \"" + k + "\" quedarían iguales (\"" + n + "\").";
    }
    // The renaming is whole or not at all, so the links always match their characteristics.
    if (choques.isEmpty() && !cambios.empty()) {
        cnx.BeginTrans();
        try {
            for (const auto& c : columnas)
                for (const auto& [viejo, nuevo] : cambios)
                    cnx.Execute(QString("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(c.tabla, c.campo), {nuevo, viejo});
            cnx.CommitTrans();
        } catch (...) {
            cnx.RollbackTrans();
            throw;
        }
    }
    GuardaPorPasos(cnx, [&] {
        Avisa(progreso, HoraProgreso() + " Corrigiendo fórmulas inválidas.");
        const QStringList formulas =
            Distintos(cnx, "SELECT DISTINCT CXPFORMU FROM CXP WHERE CXPFORMU <> '' ORDER BY CXPFORMU");
        for (const QString& f : formulas) {
            const auto nueva = CorrigeFormula(f);
            if (!nueva) continue;
            Avisa(progreso, f.trimmed().toUpper() + " -> " + *nueva);
            cnx.Execute("UPDATE CXP SET CXPFORMU = ? WHERE CXPFORMU = ?", {*nueva, f});
        }
    });
    return choques;
}

}  // namespace kstr
