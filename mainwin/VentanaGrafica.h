#pragma once
// What the main window knows of a chart or analysis window, and the table from which the
// chart launcher makes them. Chart and analysis libraries implement VentanaGrafica in their
// windows and put a maker for each chart number they build into the launcher's table; a
// number without a maker opens nothing.
#include "core/base/Rutinas.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace kstr {

struct KstrContexto;

class VentanaGrafica {
public:
    virtual ~VentanaGrafica() = default;

    // The top-level window itself (closing it deletes it).
    virtual QWidget* Ventana() = 0;
    // Shows the window modeless, bringing it to the front when it is open, and draws the
    // chart of ColAbs from the context's RsHoja and SeleData. Reports its own failures. A
    // window whose picture gets the focus while SaltaRedibujo is up lowers it and skips
    // one redraw.
    virtual void Muestra() = 0;

    // The chart number the window was made for (1..29); the launcher finds it again by it.
    int16_t Tag = 0;
    // The characteristic shown, as its index in the sheet's columns (grid column minus 5).
    int16_t ColAbs = 0;
    // Sub-type of the windows that draw several kinds ("XRCOL", "ATP", "HEST" ...).
    QString TipGra;
    // Print-font properties, read and written by the print-font routines.
    FuenteVentana Fuente;
};

// Makers of chart windows by chart number.
class TablaGraficas {
public:
    // Makes (not shows) the window of chart `numero` for the main window `principal`.
    using Nueva = std::function<VentanaGrafica*(KstrContexto& ctx, QWidget* principal, int numero)>;
    // Shows a modal chart window (no characteristic) and returns when it closes.
    using Modal = std::function<void(KstrContexto& ctx, QWidget* principal)>;

    static constexpr int kNumeros = 29;

    // A maker replaces the one of that number; numbers outside 1..29 are ignored.
    void Registra(int numero, Nueva f);
    void RegistraModal(int numero, Modal f);
    void Quita(int numero);
    // nullptr when chart `numero` has no maker of that kind.
    const Nueva* BuscaNueva(int numero) const;
    const Modal* BuscaModal(int numero) const;

private:
    std::array<Nueva, kNumeros + 1> nuevas_{};
    std::array<Modal, kNumeros + 1> modales_{};
};

}  // namespace kstr
