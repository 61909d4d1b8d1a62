/*
 * Gives the server runs their common steps: the nested walk over the linked sheets of a
 * configuration catalog, the closing labels and two confirmation dialogs. The walk hands data over
 * through the page object: it writes the three keys there and then calls back, so the callback
 * reads its sheet from the page and not from arguments. The append question keeps its answer in an
 * optional owned by the caller, whose lifetime sets how long that answer holds.
 */
#include "converter/schema/CorridaServidor.h"

#include "platform/ado/Recordset.h"

#include <QLocale>
#include <QTime>

namespace kstr {

// For a format with products "***" and P1, where P1 lists machines M1 and M2, `hoja` runs twice,
// with counts 1 and 2; the count goes on across formats.
void RecorreHojasEnlazadas(ado::Connection& conf, PaginaMigracion& p, ProgresoMigracion& progreso,
                           const std::function<void()>& hoja, QString& consulta,
                           const std::function<void()>& alFormato) {
    long cuantos = 0;
    ado::Recordset frm;
    // Each query text is stored before its Open, so an error thrown there leaves the failing
    // statement with the caller.
    consulta = "Select * from FRM Order by FRMCLAVE";
    for (frm.Open(consulta, conf); !frm.Eof(); frm.MoveNext()) {
        p.txtFormato = frm.Value("FRMCLAVE").toString().trimmed();
        if (alFormato) alFormato();
        ado::Recordset fxp;
        consulta = "Select * from FXP where FXPFORMA=?";
        for (fxp.Open(consulta, conf, {p.txtFormato}); !fxp.Eof(); fxp.MoveNext()) {
            const QString producto = fxp.Value("FXPPRODU").toString().trimmed();
            if (producto == "***") continue;
            p.txtProceso = producto;
            ado::Recordset pxm;
            consulta = "Select * from PXM where PXMPRODU=?";
            for (pxm.Open(consulta, conf, {p.txtProceso}); !pxm.Eof(); pxm.MoveNext()) {
                const QString maquina = pxm.Value("PXMMAQUI").toString().trimmed();
                if (maquina == "***") continue;
                p.txtMaquina = maquina;
                progreso.Claves(p.txtFormato, p.txtProceso, p.txtMaquina);
                progreso.Cuantos(QString::number(++cuantos));
                progreso.Eventos();
                hoja();
            }
        }
    }
}

void FinCorrida(ProgresoMigracion& progreso, bool completa) {
    // the same "hh:mm:ss" as the converter's other pages
    progreso.Archivo(QTime::currentTime().toString("hh:mm:ss") + (completa ? " FIN" : " Detenido"));
    progreso.Registros(QString());
}

bool ConfirmaFechas(Interaccion& ui, const QDateTime& inicio, const QDateTime& fin, const QString& titulo) {
    // The C locale keeps the month names independent of the system's language.
    const QLocale c = QLocale::c();
    return ui.Mensaje("Confirme que las fechas sean correctas:\n\nDel " + c.toString(inicio, "yyyy-MMM-d hh:mm:ss") +
                          " al " + c.toString(fin, "yyyy-MMM-d hh:mm:ss"),
                      mb::OKCancel | mb::Question, titulo) == Respuesta::OK;
}

bool AgregaFilas(Interaccion& ui, std::optional<bool>& respuesta, const QString& destino, const QString& titulo) {
    // An empty optional means not asked yet; a No is stored as false, so it too keeps the question
    // from coming back.
    if (!respuesta)
        respuesta = ui.Mensaje("El destino ya tiene datos:\n" + destino +
                                   "\n\nSin \"Eliminar datos previos\" las filas se agregan a las que tiene "
                                   "(las muestras con números nuevos). ¿Agregarlas?",
                               mb::YesNo + mb::Question + mb::DefaultButton2, titulo) == Respuesta::Yes;
    return *respuesta;
}

}  // namespace kstr
