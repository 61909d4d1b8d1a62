#pragma once
// What the shared message windows and the two small settings dialogs compute, without
// widgets: the reaction texts of a characteristic, the cells of a table message, the shift
// table built from four start times and the grid's status colours.
#include "mainwin/Contexto.h"
#include "platform/ado/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace kstr {

// ---- reaction texts ----

// The four reaction-text keys of a characteristic, as its column record holds them.
struct ClavesAviso {
    QString InfOp, Avi01, Avi02, Avi03;
};
struct TextoAviso {
    QString Titulo;
    QString Texto;
};
// The texts of the kinds whose flag is raised, in the order information, limits, runs,
// adherence: each its TEX row's seven pieces joined and two CR LF, or "TEX. NoMatch. " and
// the key. The caption is `titulo` with a blank and each key appended. Lowers AvisoInfo once
// its text is in. Database errors reach the caller.
TextoAviso ArmaAviso(KstrContexto& ctx, ado::Connection& cnx, const ClavesAviso& claves, const QString& titulo);

// ---- table message ----

constexpr int kColumnasAviso2 = 7;
using FilaAviso2 = std::array<QString, kColumnasAviso2>;
// The rows of a table message: one per line ending in a line feed (text after the last one is
// ignored), then one empty row. Up to five tab-ended fields go to columns 1..5, the rest of
// the line to column 6; column 0 stays empty.
std::vector<FilaAviso2> FilasAviso2(const QString& mensaje);

// ---- shift dialog ----

// The shift table for the start times hhnn typed in the four boxes (keys "1".."4"): the last
// shift runs past midnight. None when no box is filled, when a filled box follows an empty
// one, when a box is not a time of day, or when the starts are out of order.
std::optional<TurnosRec> TurnosDeInicios(const std::array<QString, 4>& cajas);

// ---- grid status colours ----

// Row backgrounds 1..5 and cell text colours 1..5 after "Reset" (index 0 unused).
extern const std::array<uint32_t, 6> kFondosIniciales;
extern const std::array<uint32_t, 6> kFrentesIniciales;
// Palette record 18 holding the ten colours (colours 1..5 and 11..15, the rest 0); the record
// number and `base.Registro` are kept.
PaletaRec PaletaDeEstados(const PaletaRec& base, const std::array<uint32_t, 6>& fondos,
                          const std::array<uint32_t, 6>& frentes);

}  // namespace kstr
