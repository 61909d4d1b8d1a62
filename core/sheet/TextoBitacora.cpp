#include "core/sheet/TextoBitacora.h"


namespace kstr {

namespace {

// Position of `signo` + `clave` as a whole key in `texto` from `desde`, -1 when none.
qsizetype BuscaClave(const QString& texto, QChar signo, const QString& clave, qsizetype desde = 0) {
    if (clave.isEmpty()) return -1;
    const QString marca = signo + clave;
    for (qsizetype i = texto.indexOf(marca, desde); i >= 0; i = texto.indexOf(marca, i + 1)) {
        const qsizetype fin = i + marca.size();
        if (fin >= texto.size() || texto[fin] == ' ') return i;
    }
    return -1;
}

// First of the characters `signos` in `texto` from `desde`; the text's size when none.
qsizetype Siguiente(const QString& texto, const QString& signos, qsizetype desde) {
    for (qsizetype i = desde; i < texto.size(); ++i)
        if (signos.contains(texto[i])) return i;
    return texto.size();
}

}  // namespace

QString FirmadoPor(const QString& texto, const QString& clave) {
    const qsizetype i = BuscaClave(texto, '$', clave);
    if (i < 0) return QString();
    const qsizetype desde = i + 1 + clave.size() + 1;
    qsizetype fin = texto.indexOf(' ', desde);
    if (fin < 0) fin = texto.size();
    return texto.mid(desde, fin - desde);
}

QString PonEntradaBitacora(const QString& texto, const QString& clave, const QString& entrada) {
    const QString t = entrada.trimmed();
    const qsizetype i = BuscaClave(texto, '@', clave);
    if (i < 0) {
        const QString base = texto.trimmed();
        const QString nueva = "@" + clave + " " + t;
        return base.isEmpty() ? nueva : base + " " + nueva;
    }
    const qsizetype marca = i + 1 + clave.size();
    const QString antes = texto.left(marca).trimmed();
    const QString despues = texto.mid(Siguiente(texto, "@$*", marca)).trimmed();
    return (antes + " " + t + " " + despues).trimmed();
}

QString AgregaFirmaBitacora(const QString& texto, const QString& clave, const QString& firmante, const QString& fecha) {
    const QString firma = "$" + clave + " " + firmante.trimmed() + " " + fecha;
    const QString base = texto.trimmed();
    return base.isEmpty() ? firma : base + " " + firma;
}

}  // namespace kstr
