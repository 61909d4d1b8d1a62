#pragma once
// The converter window's progress labels of one array index and its sheet key boxes as the
// sink of a run of the server pages ("MDB <--> SQL" index 2, "SQL" index 1).
#include "converter/legacy/Conver.h"
#include "converter/schema/PaginaMigracion.h"

#include <functional>

namespace kstr {

class ProgresoPagina : public ProgresoMigracion {
public:
    // `ocupada` receives the page made busy and free again; the window outlives the sink.
    ProgresoPagina(Conver& v, int indice, std::function<void(bool)> ocupada);

    void Cuantos(const QString& t) override;
    void Archivo(const QString& t) override;
    void Registros(const QString& t) override;
    void Claves(const QString& f, const QString& p, const QString& m) override;
    void Ocupada(bool si) override;
    void Eventos() override;

private:
    Conver& v_;
    size_t i_;
    std::function<void(bool)> ocupada_;
};

}  // namespace kstr
