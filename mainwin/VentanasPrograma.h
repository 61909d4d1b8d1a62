#pragma once
// The windows the start-up and the main window hand over to, provided by the libraries that
// build them: the catalog configurator, the reports, the dialogs and the main window, and the
// operations of the main window that later code provides (chart launcher, plant map, row
// tools ...). Each program's main() registers what it links in its context's registry; a
// window or operation that is not registered is not in this build, and the menu entries that
// lead to it stay disabled.
#include <QString>
#include <QVariantHash>
#include <functional>
#include <map>

class QWidget;

namespace kstr {

struct KstrContexto;

inline const QString kVentanaConfigurador = "KTC";
inline const QString kVentanaBitacoras = "RBitaco";
inline const QString kVentanaDefectos = "RDefect";
inline const QString kVentanaHabilidad = "RHabilid";
inline const QString kVentanaPrincipal = "KSTRMain";

// The main window's operations by name (each menu entry of an operation carries its name).
namespace op {
inline const QString ComboForm_Close = QStringLiteral("ComboForm_Close");
inline const QString CerrarHojaDatos = QStringLiteral("CerrarHojaDatos");
inline const QString Timer2 = QStringLiteral("Timer2");
inline const QString MFixCar1 = QStringLiteral("MFixCar1");
inline const QString Mbuscar = QStringLiteral("Mbuscar");
inline const QString ActualizaT = QStringLiteral("ActualizaT");
inline const QString ActualizaG = QStringLiteral("ActualizaG");
inline const QString ConstruyeMapa = QStringLiteral("ConstruyeMapa");
inline const QString ComAbre = QStringLiteral("ComAbre");
inline const QString ComPideAutoDato = QStringLiteral("ComPideAutoDato");
inline const QString MGrafUsu = QStringLiteral("MGrafUsu");
inline const QString BotonGraf = QStringLiteral("BotonGraf");
inline const QString AjustaMapa = QStringLiteral("AjustaMapa");
inline const QString MRecalc = QStringLiteral("MRecalc");
inline const QString MBorrar = QStringLiteral("MBorrar");
inline const QString MInsertar = QStringLiteral("MInsertar");
inline const QString MOrdenar = QStringLiteral("MOrdenar");
inline const QString MRS232 = QStringLiteral("MRS232");
inline const QString MSerial = QStringLiteral("MSerial");
inline const QString MRespaldo = QStringLiteral("MRespaldo");
inline const QString MImpPorta = QStringLiteral("MImpPorta");
inline const QString MCopiar = QStringLiteral("MCopiar");
inline const QString MuestraGraf = QStringLiteral("MuestraGraf");
inline const QString MMapa = QStringLiteral("MMapa");
}  // namespace op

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

    void Registra(const QString& nombre, Modal f);
    void RegistraConMiembros(const QString& nombre, ModalMiembros f);
    void RegistraAccion(const QString& nombre, Accion f);
    void RegistraPrincipal(Principal f);
    // Removes a window or operation of that name (kVentanaPrincipal the main window).
    void Quita(const QString& nombre);
    // nullptr when the window is not in this build.
    const Modal* Busca(const QString& nombre) const;
    const Principal* BuscaPrincipal() const;
    const ModalMiembros* BuscaConMiembros(const QString& nombre) const;
    const Accion* BuscaAccion(const QString& nombre) const;

private:
    std::map<QString, Modal> modales_;
    std::map<QString, ModalMiembros> conMiembros_;
    std::map<QString, Accion> acciones_;
    Principal principal_;
};

}  // namespace kstr
