#pragma once
// Tells whether another instance of a program runs on the same plant folder. The first
// instance listens on a local socket named after the program, the user and the folder; a
// later one finds it by connecting. A socket left by a crashed instance is taken over.
#include <QString>
#include <memory>

class QLocalServer;

namespace kstr {

class InstanciaUnica {
public:
    InstanciaUnica(const QString& programa, const QString& dirPrograma);
    ~InstanciaUnica();
    InstanciaUnica(const InstanciaUnica&) = delete;
    InstanciaUnica& operator=(const InstanciaUnica&) = delete;

    // True when another instance already runs; otherwise this one becomes the running one.
    bool HayOtra();
    const QString& Nombre() const { return nombre_; }

private:
    QString nombre_;
    std::unique_ptr<QLocalServer> servidor_;
};

}  // namespace kstr
