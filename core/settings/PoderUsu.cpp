#include "core/settings/PoderUsu.h"

namespace kstr {

bool PosicionActiva(const QString& cadena, int posicion) {
    return posicion >= 1 && posicion <= cadena.size() && cadena[posicion - 1] == QLatin1Char('1');
}

PoderUsu PoderDeCadena(const QString& c, double twmod) {
    PoderUsu p;
    p.Configurar = PosicionActiva(c, 1);
    p.Varios = PosicionActiva(c, 2);
    p.Poder4 = PosicionActiva(c, 4);
    p.Modifica = PosicionActiva(c, 5);
    p.Captura = PosicionActiva(c, 6);
    p.ConfGraf = PosicionActiva(c, 8);
    p.Monitor = PosicionActiva(c, 9);
    p.Imprime = PosicionActiva(c, 10);
    p.Administra = PosicionActiva(c, kPosicionAdministra);
    p.EditaMapa = PosicionActiva(c, 12);
    p.Firma = PosicionActiva(c, 13);
    p.Selecciona = PosicionActiva(c, 14);
    p.TWMod = twmod;
    return p;
}

}  // namespace kstr
