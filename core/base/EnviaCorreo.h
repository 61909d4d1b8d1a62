#pragma once
// Unattended mail: one message to one address, sent the way the mail window does it in its
// "AUTO" mode (subject, body and sending method from the template block `Content` of
// KTMail.xml, `Param1` in place of the block's first "%1"). Each program holds one (in its
// context); the mail code registers the sender at start; until one is registered every
// message is kept here and a line in the log says that mail is not configured. Callers never
// put a password into a message.
#include <QString>
#include <functional>
#include <vector>

namespace kstr {

struct CorreoAuto {
    QString Para;
    QString Content;
    QString Param1;
};

class EnviaCorreo {
public:
    using Envio = std::function<void(const CorreoAuto&)>;
    // Sets the sender (an empty function removes it).
    void Registra(Envio f);
    bool Configurado() const;
    // Hands the message to the sender; a failed send is the sender's to show, never the caller's.
    void Envia(const CorreoAuto& c);
    // Messages that found no sender, oldest first.
    const std::vector<CorreoAuto>& NoEnviados() const;
    void OlvidaNoEnviados();

private:
    Envio emisor_;
    std::vector<CorreoAuto> pendientes_;
};

}  // namespace kstr
