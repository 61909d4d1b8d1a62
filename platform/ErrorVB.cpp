#include "platform/ErrorVB.h"

namespace kstr {

QString TextoError(const QString& lugar, const ErrorVB& e, const QString& extra) {
    QString t = lugar + "\n\n" + e.Fuente() + "\n" + QString::number(e.Numero()) + ".- " + e.Descripcion();
    if (!extra.isEmpty()) t += "\n\n" + extra;
    return t;
}

QString TextoError(const QString& lugar, const std::exception& e, const QString& extra) {
    if (auto vb = dynamic_cast<const ErrorVB*>(&e)) return TextoError(lugar, *vb, extra);
    return TextoError(lugar, ErrorVB(err::SinNumero, QString::fromUtf8(e.what()), "kstr"), extra);
}

}  // namespace kstr
