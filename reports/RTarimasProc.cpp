#include "reports/RTarimasProc.h"

#include "core/base/Rutinas.h"
#include "core/output/Salida.h"
#include "platform/ErrorVB.h"

#include <algorithm>

namespace kstr::cli {

OrdenTarimas OrdenDe(const QString& ordenado) {
    if (ordenado == "SSCC") return OrdenTarimas::SSCC;
    if (ordenado == "MAQUINA") return OrdenTarimas::Maquina;
    return OrdenTarimas::Ninguno;
}

QString LineaTarima(const Tarima& t, OrdenTarimas o) {
    if (o == OrdenTarimas::Ninguno) return QString();
    QString columnas;
    for (const QVariant& v : t.Valores) columnas += AjustaAncho(v.isNull() ? QString() : v.toString(), 14) + " ";
    QString cola = AjustaAncho(t.Producto, 16) + "    " + t.Fecha.toString("dd/MM/yyyy hh:mm:ss") + " ";
    if (!t.Bitacora.isNull()) cola += AjustaRenglon(LimpiaTexto(t.Bitacora.toString()).trimmed(), 50).left(50);
    const QString maquina = AjustaAncho(t.Maquina, 8) + " ";
    return o == OrdenTarimas::SSCC ? columnas + maquina + cola : maquina + columnas + cola;
}

void OrdenaTarimas(QStringList& lineas) {
    std::stable_sort(lineas.begin(), lineas.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

QStringList CuerpoTarimas(const TextosTarimas& x, OrdenTarimas o, const QStringList& ordenadas) {
    QStringList l{x.Titulo, QString(), x.Estacion + "     " + x.DescEstacion,
                  x.Formato.isEmpty() && x.DescFormato.isEmpty() ? QString() : x.Formato + " " + x.DescFormato,
                  x.Filtro + " " + x.Columnas};
    const QString raya(159, '-');
    if (o == OrdenTarimas::SSCC) {
        const QString p = "!------------- !------------- !------------- !------------- !------- !---------------    "
                          "!------------------ !-------------------------------------------------";
        l << "Ordenadas por SSCC" << "!*" << raya << QString() << "@" + p
          << "@        SSCC       CADUCIDAD     CODIGO         DISPOSICION   MAQUINA    PRODUCTO             FECHA  "
             "            BITACORA"
          << "@!*"
          << "@-------------- -------------- -------------- -------------- -------- ----------------    "
             "------------------- --------------------------------------------------"
          << "@" + p;
    } else if (o == OrdenTarimas::Maquina) {
        const QString p = "!------- !------------- !------------- !------------- !------------- !---------------    "
                          "!------------------ !-------------------------------------------------";
        l << "Ordenadas por MAQUINA" << "!*" << raya << QString() << "@" + p
          << "@MAQUINA         SSCC        CADUCIDAD     CODIGO          DISPOSICION    PRODUCTO             FECHA  "
             "            BITACORA"
          << "@!*"
          << "@-------- -------------- -------------- -------------- -------------- ----------------    "
             "------------------- --------------------------------------------------"
          << "@" + p;
    }
    l << ordenadas << "!*" << (o == OrdenTarimas::Ninguno ? QString() : raya)
      << QString::number(ordenadas.size()) + " Registros";
    return l;
}

ResultadoTarimas BitacoProc(const EntornoCliente& e, const PedidoTarimas& p) {
    ResultadoTarimas r;
    const EntornoHoja& eh = e.Hoja;
    for (const QString& f : p.Formatos) {
        const QString formato = f.trimmed();
        try {
            ado::Recordset frm;
            frm.Open("Select * from FRM where FRMCLAVE=?", *eh.CnxConf, {formato});
            if (frm.Eof()) continue;
            const int d = frm.IndiceCampo("FRMDESC" + QString::number(p.Idioma));
            r.Formato = formato;
            r.DescFormato = d >= 0 ? NullVacio(frm.Value(d)).trimmed() : QString();
            r.HayFormato = true;
            frm.Close();
            HojaCliente hc(e);
            if (hc.Formato(formato) == 0)
                eh.ui->Mensaje(eh.T(41, 0) + " " + formato + "\n" + eh.T(36, 0), mb::Exclamation);
            const QStringList productos =
                EnAlcance(*eh.CnxConf, "Select FXPPRODU from FXP where FXPFORMA=? order by FXPPRODU", formato, p.Productos);
            for (const QString& producto : productos) {
                const QStringList maquinas = EnAlcance(
                    *eh.CnxConf, "Select PXMMAQUI from PXM where PXMPRODU=? order by PXMMAQUI", producto, p.Maquinas);
                for (const QString& maquina : maquinas) {
                    if (eh.Avance) eh.Avance(eh.T(23, 0) + ".. " + formato + "\\" + maquina + "\\" + producto);
                    if (!hc.Abre(maquina, producto)) continue;
                    const std::vector<int> elegidas = hc.Elegidas();
                    ado::Recordset rs = hc.Consulta(p.Desde, p.Hasta, p.Caducidad);
                    const int iF = rs.IndiceCampo("FECHA"), iB = rs.IndiceCampo("BITACORA");
                    std::vector<int> campos;
                    for (int c : elegidas) campos.push_back(rs.IndiceCampo(hc.Hoja().Columnas[size_t(c)].Clave));
                    for (; !rs.Eof(); rs.MoveNext()) {
                        Tarima t;
                        for (int i : campos) t.Valores << (i >= 0 ? rs.Value(i) : QVariant());
                        t.Maquina = maquina, t.Producto = producto;
                        t.Fecha = iF >= 0 ? rs.Value(iF).toDateTime() : QDateTime();
                        t.Bitacora = iB >= 0 ? rs.Value(iB) : QVariant();
                        r.Lineas << LineaTarima(t, p.Orden);
                    }
                    rs.Close();
                    hc.Cierra();
                }
            }
        } catch (const std::exception& x) {
            eh.ui->Mensaje(TextoError(p.Lugar + ". BitacoProcDeta.", x), mb::Critical);
        }
    }
    if (eh.Avance) eh.Avance(QString());
    OrdenaTarimas(r.Lineas);
    return r;
}

}  // namespace kstr::cli
