#include "converter/schema/CorridaServidor.h"

#include <QTime>

namespace kstr {

void FinCorrida(ProgresoMigracion& progreso, bool completa) {
    progreso.Archivo(QTime::currentTime().toString("hh:mm:ss") + (completa ? " FIN" : " Detenido"));
    progreso.Registros(QString());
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
