#include "mainwin/ArranqueDesatendido.h"

#include <cstdio>

namespace kstr {

bool ModoDesatendido(ModoComando modo) {
    return modo == ModoComando::Bitacoras || modo == ModoComando::Defectos || modo == ModoComando::Habilidad;
}

namespace {
void AlError(const QString& linea) {
    const QByteArray b = ("kstr2012: " + linea + "\n").toLocal8Bit();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    std::fflush(stderr);
}
}  // namespace

QString InteraccionDesatendida::Linea(const QString& texto) {
    QStringList partes;
    for (const QString& l : QString(texto).replace("\r\n", "\n").split('\n'))
        if (!l.trimmed().isEmpty()) partes << l.trimmed();
    return partes.join(" / ");
}

Respuesta InteraccionDesatendida::Mensaje(const QString& texto, int estilo, const QString& titulo) {
    AlError(Linea(texto));
    return InteraccionGuion::Mensaje(texto, estilo, titulo);
}

void InteraccionDesatendida::MensajeTemporal(const QString& texto, int icono, double segundos) {
    AlError(Linea(texto));
    InteraccionGuion::MensajeTemporal(texto, icono, segundos);
}

ResultadoEntrada InteraccionDesatendida::Entrada(const SolicitudEntrada& s) {
    AlError(Linea(s.prompt));
    return InteraccionGuion::Entrada(s);
}

}  // namespace kstr
