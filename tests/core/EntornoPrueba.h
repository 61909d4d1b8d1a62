#pragma once
// A plant folder with the shipped tables, a scripted user and the two texts the file
// messages quote, for the statistics tests.
#include "core/sheet/OpenDat.h"
#include "support/Planta.h"

namespace kstr::test {

struct EntornoPrueba {
    explicit EntornoPrueba(bool vacia = false) : planta(vacia) {
        lang.Dimensiona(1, 10, 10);
        lang.Pon(1, 6, 5, "TEXTO6");
        lang.Pon(1, 7, 5, "TEXTO7");
        e.ui = &ui;
        e.Lang = &lang;
        e.DirParam = planta.Zul();
        e.Intentos = 3;
        e.EsperaMs = 20;
    }
    PlantaTemporal planta;
    InteraccionGuion ui;
    TablaIdioma lang;
    EntornoDat e;
};

}  // namespace kstr::test
