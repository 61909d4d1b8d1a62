#include "platform/InstanciaUnica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace kstr {

InstanciaUnica::InstanciaUnica(const QString& programa, const QString& dirPrograma) {
    QString carpeta = QDir::cleanPath(QDir(dirPrograma).absolutePath());
    QByteArray clave = (programa + "\n" + qEnvironmentVariable("USER") + "\n" + carpeta).toUtf8();
    nombre_ = programa + "-" + QCryptographicHash::hash(clave, QCryptographicHash::Sha1).toHex().left(16);
}

InstanciaUnica::~InstanciaUnica() = default;

bool InstanciaUnica::HayOtra() {
    if (servidor_ && servidor_->isListening()) return false;
    {
        QLocalSocket s;
        s.connectToServer(nombre_);
        if (s.waitForConnected(500)) {
            s.disconnectFromServer();
            return true;
        }
    }
    servidor_ = std::make_unique<QLocalServer>();
    servidor_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor_->listen(nombre_)) {
        // Nobody answered: the name is left over from an instance that ended without closing.
        QLocalServer::removeServer(nombre_);
        servidor_->listen(nombre_);
    }
    return false;
}

}  // namespace kstr
