#include "core/instrument/PuertosInstalacion.h"

#include "platform/ports/PuertoSerie.h"

namespace kstr {

void AplicaPuertosSerie(const InstalacionRec& inst) {
    if (inst.PuertosSerie.empty()) {
        PuertoSerie::PonResolutor({});
        return;
    }
    PuertoSerie::PonResolutor([m = inst.PuertosSerie](int n) {
        const auto it = m.find(n);
        return it != m.end() ? it->second : "/dev/ttyS" + QString::number(n - 1);
    });
}

}  // namespace kstr
