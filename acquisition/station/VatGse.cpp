#include "acquisition/station/VatGse.h"

#include "acquisition/station/Tav.h"
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"
#include "platform/ado/FiltroAcotado.h"

#include <QLocale>

namespace kstr {

namespace {

QString Literal(const QString& v) { return "'" + QString(v).replace("'", "''") + "'"; }

// A value the command carries; null is a failure.
QString Valor(const ado::Recordset& rs, const QString& campo) {
    const QVariant v = rs.Value(campo);
    if (!v.isValid() || v.isNull()) throw ErrorVB(err::UsoNoValidoDeNull, "Invalid use of Null: " + campo, "TAV2012");
    return v.toString().trimmed();
}

double Numero(const ado::Recordset& rs, const QString& campo) {
    const QVariant v = rs.Value(campo);
    if (!v.isValid() || v.isNull()) throw ErrorVB(err::UsoNoValidoDeNull, "Invalid use of Null: " + campo, "TAV2012");
    return v.toDouble();
}

// "#0.000" with the regional decimal sign.
QString Limite(double v) { return FormatoVB(v, "#0.000").replace('.', QLocale().decimalPoint()); }

}  // namespace

QString GSEArmaComando(TavContexto& ctx, int puerto, int canal, const QString& codigo) {
    if (codigo != "GSE01" && codigo != "GSE02") return {};
    const auto noHallado = [&](const QString& que) {
        ctx.ui->Mensaje("GSEArmaComando.\n" + que + "\nNot Found");
        return QString();
    };
    ado::Recordset& rs = ctx.RsConfi;
    const QString filtro = QString("Puert = %1 and Canal = %2 and Secue = 1").arg(puerto).arg(canal);
    if (!rs.IsOpen()) return noHallado(filtro);
    ado::FiltroAcotado acotado(rs, filtro);
    if (rs.Bof() && rs.Eof()) return noHallado(filtro);
    rs.MoveFirst();
    const QString produ = Valor(rs, "Produ"), opera = Valor(rs, "Opera"), maqui = Valor(rs, "Maqui"),
                  carac = Valor(rs, "Carac");

    ado::Connection cnx;
    QString strCnx = ctx.Cnx.StrCnxConf;
    if (!OpenDBOK(ctx, strCnx, cnx)) return {};
    ado::Recordset pro, usu, cxp;
    pro.Open("Select PROCLAVE, PRODESC1, PRODESC2 from PRO where PROCLAVE = ?", cnx, {produ});
    if (pro.Eof())
        return noHallado("Select PROCLAVE, PRODESC1, PRODESC2 from PRO where PROCLAVE = " + Literal(produ));
    usu.Open("Select USUCLAVE, USUDESCR from USU where USUCLAVE = ?", cnx, {opera});
    if (usu.Eof()) return noHallado("Select USUCLAVE, USUDESCR from USU where USUCLAVE = " + Literal(opera));
    // The machine and product of the set-up, then any machine, any product, both.
    const std::pair<QString, QString> intentos[] = {{maqui, produ}, {"***", produ}, {maqui, "***"}, {"***", "***"}};
    QString consulta;
    for (const auto& [m, r] : intentos) {
        consulta = "Select CXPLINFE, CXPLSUPE from CXP where CXPMAQUI = " + Literal(m) +
                   " and CXPPRODU = " + Literal(r) + " and CXPCARAC = " + Literal(carac);
        cxp.Open("Select CXPLINFE, CXPLSUPE from CXP where CXPMAQUI = ? and CXPPRODU = ? and CXPCARAC = ?", cnx,
                 {m, r, carac});
        if (!cxp.Eof()) break;
        cxp.Close();
    }
    if (!cxp.IsOpen()) return noHallado(consulta);

    QString orden;
    const auto campo = [&](const char* etiqueta, const QString& v) { orden += etiqueta + ("\"" + v + "\"%o"); };
    campo("80.3P=", produ);
    campo("80.4P=", Valor(pro, "PRODESC1"));
    campo("80.5P=", Valor(rs, "EAVal1"));
    campo("80.6P=", Valor(rs, "EAVal2"));
    campo("80.7P=", opera);
    campo("80.8P=", Valor(usu, "USUDESCR"));
    campo("80.10P=", Valor(pro, "PRODESC2"));
    if (codigo == "GSE02") {
        campo("80.12P=", Limite(Numero(cxp, "CXPLINFE")));
        campo("80.13P=", Limite(Numero(cxp, "CXPLSUPE")));
    }
    orden += "11%^";
    return QuitaAcentos(orden);
}

}  // namespace kstr
