#pragma once
// The computation of the annotated picture, without widgets: where the product picture lands
// under the header, the statistics of each characteristic over the slice, the caption,
// state and colours of its label, and the unfolding and folding of a clicked label.
#include "core/sheet/EstadoHoja.h"
#include "core/stats/Estimadores.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace kstr {

// The picture's place in page units as last painted.
struct LugarPicture {
    double Izq = 0, Arr = 0, Ancho = 0, Alto = 0;
};
// AjustaPicture's rule on an output of `anchoTw` x `altoTw` twips scaled `escalaAncho` x
// `escalaAlto`, for a picture of `w` x `h` twips and the free area from `y0` down. A picture
// without size fills the free area.
LugarPicture AjustaPicture(double anchoTw, double altoTw, double escalaAncho, double escalaAlto, double w, double h,
                           int y0);

// What a label of one column shows and what its click unfolds.
struct EstadisticaMapa {
    QString Anali;               // "V", "A", "D" or another kind
    ResultadoHabilidad H;        // "V", "A"
    double Cp = 0, Cpk = 0;      // from the within sigma
    ConteoAR AR;                 // "D"
    QString Primero;             // other kinds: the value of the first row of the slice
};
// The statistics of a numeric column (non-null values in row order) or an accept/reject one.
EstadisticaMapa EstadisticaNumerica(std::span<const double> valores, const ColCarac& c, double lse, double lie,
                                    const EntornoDat& e);
EstadisticaMapa EstadisticaAR(std::span<const std::optional<QString>> textos);

// Caption after a draw (the characteristic's key, ": " and its value) and state: 1 out of
// control, 2 out of specification (limits at `fecha` of column `col`), 8 a kind that is
// neither numeric nor accept/reject.
struct LeyendaMapa {
    QString Caption;
    int Estado = 0;
};
LeyendaMapa LeyendaDe(const EstadisticaMapa& m, const ColCarac& c, const TablaSpecsRec& specs, int col,
                      const QDateTime& fecha);
// Background and text colours of a state: `fondo` and `frente` the status colours 1..5.
struct ColoresMapa {
    uint32_t Fondo = 0, Texto = 0;
};
ColoresMapa ColoresDe(int estado, const QString& etapa, const std::array<uint32_t, 6>& fondo,
                      const std::array<uint32_t, 6>& frente);
// The caption a click gives a label that shows `actual`: folded (one line) it unfolds into the
// key and the statistics, one a line; unfolded it folds back.
QString ClicEtiqueta(const QString& actual, const EstadisticaMapa& m, const ColCarac& c);

// The number formats of a column: its data format and its statistics format.
QString FormatoDato(const ColCarac& c);
QString FormatoLargo(const ColCarac& c);

}  // namespace kstr
