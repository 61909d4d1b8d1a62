#include "platform/Interaccion.h"

#include <algorithm>

namespace kstr {

std::vector<Respuesta> BotonesDe(int estilo) {
    switch (estilo & 7) {
        case mb::OKCancel: return {Respuesta::OK, Respuesta::Cancel};
        case mb::AbortRetryIgnore: return {Respuesta::Abort, Respuesta::Retry, Respuesta::Ignore};
        case mb::YesNoCancel: return {Respuesta::Yes, Respuesta::No, Respuesta::Cancel};
        case mb::YesNo: return {Respuesta::Yes, Respuesta::No};
        case mb::RetryCancel: return {Respuesta::Retry, Respuesta::Cancel};
        default: return {Respuesta::OK};
    }
}

Respuesta RespuestaPredeterminada(int estilo) {
    auto b = BotonesDe(estilo);
    size_t i = (estilo & mb::DefaultButton3) ? 2 : (estilo & mb::DefaultButton2) ? 1 : 0;
    return b[std::min(i, b.size() - 1)];
}

// ---- scripted answers ----

Respuesta InteraccionGuion::Mensaje(const QString& texto, int estilo, const QString& titulo) {
    Mostrados.push_back({Tipo::Mensaje, texto, titulo, estilo, 0});
    auto botones = BotonesDe(estilo);
    while (!respuestas_.empty()) {
        Respuesta r = respuestas_.front();
        respuestas_.pop_front();
        if (std::find(botones.begin(), botones.end(), r) != botones.end()) return r;
        // An answer the box does not offer is a scripting slip: fall back to the default.
        break;
    }
    return RespuestaPredeterminada(estilo);
}

ResultadoEntrada InteraccionGuion::Entrada(const SolicitudEntrada& s) {
    Mostrados.push_back({Tipo::Entrada, s.prompt, s.titulo, s.passwordChar.isEmpty() ? 0 : 1, 0});
    if (entradas_.empty()) return {};
    auto r = entradas_.front();
    entradas_.pop_front();
    return r;
}

void InteraccionGuion::MensajeTemporal(const QString& texto, int icono, double segundos) {
    Mostrados.push_back({Tipo::Temporal, texto, QString(), icono, segundos});
}

std::optional<QString> InteraccionGuion::Archivo(const SolicitudArchivo& s) {
    Mostrados.push_back({Tipo::Archivo, s.titulo, s.filtro, s.guardar ? 1 : 0, 0});
    if (archivos_.empty()) return std::nullopt;
    auto r = archivos_.front();
    archivos_.pop_front();
    return r;
}

std::optional<QColor> InteraccionGuion::Color(const QColor& inicial) {
    Mostrados.push_back({Tipo::Color, inicial.name(), QString(), 0, 0});
    if (colores_.empty()) return std::nullopt;
    auto r = colores_.front();
    colores_.pop_front();
    return r;
}

std::optional<FuenteElegida> InteraccionGuion::Fuente(const FuenteElegida& inicial) {
    Mostrados.push_back({Tipo::Fuente, inicial.nombre, QString(), 0, inicial.puntos});
    if (fuentes_.empty()) return std::nullopt;
    auto r = fuentes_.front();
    fuentes_.pop_front();
    return r;
}

void InteraccionGuion::Beep() { Mostrados.push_back({Tipo::Beep, QString(), QString(), 0, 0}); }

QStringList InteraccionGuion::Textos() const {
    QStringList l;
    for (const auto& m : Mostrados)
        if (m.tipo == Tipo::Mensaje || m.tipo == Tipo::Temporal) l << m.texto;
    return l;
}

bool InteraccionGuion::Mostro(const QString& fragmento) const {
    for (const auto& m : Mostrados)
        if (m.texto.contains(fragmento)) return true;
    return false;
}

}  // namespace kstr
