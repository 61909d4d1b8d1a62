#pragma once
// What the regression options dialog reads and writes, without widgets: the Y characteristics
// it lists, the stored Y index clamped on opening, and the lag typed (a number, rounded, 0
// when negative; kept for the run only).
#include "core/settings/Registros.h"
#include "core/sheet/EstadoHoja.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kstr {

struct ValoresDialRegr {
    QStringList Caracs;   // keys of the "V" and "A" columns, in column order
    int Carac = -1;       // entry of the stored Y
    QString Lag;
    int Idioma = 0;
};
ValoresDialRegr CargaDialRegr(GrafParmRec& g, const EstadoHoja& h);
// The lag of a typed text: nullopt when it is not a number.
std::optional<int16_t> LagDeTexto(const QString& texto);
// Stores language, Y index (unchanged when the key is not a column) and lag.
void AplicaDialRegr(const ValoresDialRegr& v, int16_t lag, GrafParmRec& g, const EstadoHoja& h, int idiomaInterfaz);

}  // namespace kstr
