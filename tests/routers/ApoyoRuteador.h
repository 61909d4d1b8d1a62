#pragma once
// A temporary plant for a router: the station's (the shipped settings, a configuration
// database of kind Jet on the plant folder, TavDirec.ZUL naming TavConf2012.mdb there), the
// router's start run on it, and its sample channel.
#include "acquisition/ApoyoEstacion.h"
#include "core/db/PlantaEjemplo.h"
#include "routers/Arranque.h"
#include "routers/RuteadorContexto.h"

#include <memory>

namespace kstr::test {

struct PlantaRuteador : PlantaEstacion {
    // The router's start on the plant, answered from the script; false when it would end.
    bool Arranca(TipoRuteador tipo, InstanciaUnica* instancia = nullptr) {
        k = std::make_unique<RuteadorContexto>(ui, tipo);
        proc = std::make_unique<TavCaratProc>(*k);
        return proc->Carga(p.Dir(), instancia, VarianteDe(k->Datos));
    }
    QString TavConf() const { return p.Ruta("TavConf2012.mdb"); }
    std::unique_ptr<RuteadorContexto> k;
    std::unique_ptr<TavCaratProc> proc;
};

// A UTF-16LE file with the byte-order mark and CR LF line ends.
inline QByteArray Unicode(const QStringList& lineas) {
    QByteArray b("\xFF\xFE", 2);
    for (const QString& l : lineas) {
        const QString t = l + "\r\n";
        b.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    }
    return b;
}

}  // namespace kstr::test
