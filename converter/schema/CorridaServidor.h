#pragma once
// What the runs of the server pages share: the page kept busy while one works, the labels it
// ends with, and the question asked before rows are added to a target that holds some.
#include "converter/schema/PaginaMigracion.h"
#include "platform/Interaccion.h"

#include <QString>
#include <optional>

namespace kstr {

// The page's buttons disabled for the life of the object.
class PaginaOcupada {
public:
    explicit PaginaOcupada(ProgresoMigracion& p) : p_(p) { p_.Ocupada(true); }
    ~PaginaOcupada() { p_.Ocupada(false); }
    PaginaOcupada(const PaginaOcupada&) = delete;
    PaginaOcupada& operator=(const PaginaOcupada&) = delete;

private:
    ProgresoMigracion& p_;
};

// lblFile shows the time of day and " FIN" after a run that reached its end, " Detenido"
// after one that stopped; lblRegs is emptied.
void FinCorrida(ProgresoMigracion& progreso, bool completa);

// True when rows may be added to `destino`, which holds some (they would be doubled, the
// samples with new numbers): asked once per run, the answer kept in `respuesta`.
bool AgregaFilas(Interaccion& ui, std::optional<bool>& respuesta, const QString& destino, const QString& titulo);

}  // namespace kstr
