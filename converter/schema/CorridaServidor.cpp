#include "converter/schema/CorridaServidor.h"

#include <QLocale>
#include <QTime>

namespace kstr {

void FinCorrida(ProgresoMigracion& progreso, bool completa) {
    progreso.Archivo(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat) + (completa ? " FIN" : " Detenido"));
    progreso.Registros(QString());
}

bool ConfirmaFechas(Interaccion& ui, const QDateTime& inicio, const QDateTime& fin, const QString& titulo) {
    const QLocale c = QLocale::c();
    return ui.Mensaje("Confirme que las fechas sean correctas:\n\nDel " + c.toString(inicio, "yyyy-MMM-d hh:mm:ss") +
                          " al " + c.toString(fin, "yyyy-MMM-d hh:mm:ss"),
                      mb::OKCancel | mb::Question, titulo) == Respuesta::OK;
}

bool AgregaFilas(Interaccion& ui, std::optional<bool>& respuesta, const QString& destino, const QString& titulo) {
    if (!respuesta)
        respuesta = ui.Mensaje("El destino ya tiene datos:\n" + destino +
                                   "\n\nSin \"Eliminar datos previos\" las filas se agregan a las que tiene "
                                   "(las muestras con números nuevos). ¿Agregarlas?",
                               mb::YesNo + mb::Question + mb::DefaultButton2, titulo) == Respuesta::Yes;
    return *respuesta;
}

}  // namespace kstr
