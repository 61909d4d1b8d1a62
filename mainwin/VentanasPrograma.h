#pragma once
// The windows the start-up hands over to, provided by the libraries that build them: the
// catalog configurator, the three unattended reports and the main window. Each program's
// main() registers what it links; a window that is not registered is not in this build.
#include <QString>
#include <functional>

class QWidget;

namespace kstr {

struct KstrContexto;

inline const QString kVentanaConfigurador = "KTC";
inline const QString kVentanaBitacoras = "RBitaco";
inline const QString kVentanaDefectos = "RDefect";
inline const QString kVentanaHabilidad = "RHabilid";
inline const QString kVentanaPrincipal = "KSTRMain";

class VentanasPrograma {
public:
    // Shows a window modally and returns when it closes. `parametro` is KTC.Comando for the
    // configurator and Modo ("AUTO") for the reports.
    using Modal = std::function<void(KstrContexto& ctx, const QString& parametro)>;
    // Creates the main window (shown by the caller, deleted when it closes).
    using Principal = std::function<QWidget*(KstrContexto& ctx)>;

    static void Registra(const QString& nombre, Modal f);
    static void RegistraPrincipal(Principal f);
    static void Quita(const QString& nombre);   // kVentanaPrincipal removes the main window
    // nullptr when the window is not in this build.
    static const Modal* Busca(const QString& nombre);
    static const Principal* BuscaPrincipal();
};

}  // namespace kstr
