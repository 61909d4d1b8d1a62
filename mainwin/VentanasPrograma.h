#pragma once
// The windows the start-up and the main window hand over to, provided by the libraries that
// build them: the catalog configurator, the reports, the dialogs and the main window, and the
// operations of the main window that later code provides (chart launcher, plant map, row
// tools ...). Each program's main() registers what it links; a window or operation that is
// not registered is not in this build, and the menu entries that lead to it stay disabled.
#include <QString>
#include <QVariantHash>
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

    // Shows a window modally after setting its members by name (KTCCxP's KTCtxtMaqui ...).
    using ModalMiembros = std::function<void(KstrContexto& ctx, const QVariantHash& miembros)>;
    // An operation of the main window: run with the window and an entry index (the chart
    // number of a chart entry, else 0).
    using Accion = std::function<void(QWidget* principal, int indice)>;

    static void Registra(const QString& nombre, Modal f);
    static void RegistraConMiembros(const QString& nombre, ModalMiembros f);
    static void RegistraAccion(const QString& nombre, Accion f);
    static void RegistraPrincipal(Principal f);
    // Removes a window or operation of that name (kVentanaPrincipal the main window).
    static void Quita(const QString& nombre);
    // nullptr when the window is not in this build.
    static const Modal* Busca(const QString& nombre);
    static const Principal* BuscaPrincipal();
    static const ModalMiembros* BuscaConMiembros(const QString& nombre);
    static const Accion* BuscaAccion(const QString& nombre);
};

}  // namespace kstr
